/*
 * Tests the date popup (TgDateuF, opened by PickDate) and the date range dialog (TGetDateFmToF,
 * opened by AskDateRange) by driving real modal windows. Each test hands WhenModalShows a handler
 * for the modal window that the following call opens. The handler works that window's widgets and
 * closes it, and the test then checks the returned bool and the date or DatePeriod written back.
 * The CalendarPopup fixture pins today to 5 March 2003 and turns on four-digit years, and its
 * TearDown restores the real today and switches four-digit years off. FitPopupPosition is checked
 * on its own as plain arithmetic.
 */
#include <ostream>
#include "dialogs/date_dialogs.h"
#include "dialogs/date_edit.h"
#include "util/dates.h"
#include "widget_test_support.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using testing::ClickButton;
using testing::PressKey;
using testing::WhenModalShows;

// An anchor point given to FitPopupPosition and the top-left corner it must return.
struct FitCase {
    QPoint anchor;
    QPoint expected;
};
// Failures name the case, not its bytes.
void PrintTo(const FitCase& c, std::ostream* os) { *os << "anchor (" << c.anchor.x() << ", " << c.anchor.y() << ")"; }

class PopupPosition : public ::testing::TestWithParam<FitCase> {};

TEST_P(PopupPosition, OpensBelowOrAboveAndStaysOnTheScreen) {
    const FitCase c = GetParam();
    // The popup is 200 by 150 on an 800 by 600 screen. It opens 16 pixels below the anchor when
    // its bottom still fits: 434 + 16 + 150 = 600. Otherwise its bottom ends 2 pixels above the
    // anchor: 435 - 150 - 2 = 283. When the popup would run past the right edge it is shifted
    // left: 601 + 200 passes 800, and the expected x is 598.
    EXPECT_EQ(FitPopupPosition(c.anchor, 200, 150, QSize(800, 600)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PopupPosition,
                         ::testing::Values(FitCase{{10, 100}, {10, 116}},    // room below
                                           FitCase{{600, 100}, {600, 116}},  // just fits on the right
                                           FitCase{{601, 100}, {598, 116}},  // moved left
                                           FitCase{{10, 434}, {10, 450}},    // just room below
                                           FitCase{{10, 435}, {10, 283}}));  // opens above

class CalendarPopup : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed today is why NoDateStartsOnToday expects 5 March 2003 and the calendar-button
        // test expects 5 April 2003.
        SetTodayForTesting(QDate(2003, 3, 5));
        SetFourDigitYears(true);
    }
    void TearDown() override {
        // Both settings are set through free functions rather than on an object, so they are
        // undone here before later tests run.
        RefreshToday();
        SetFourDigitYears(false);
    }
};

void CalendarKey(QWidget* modal, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // The calendar's day grid is its QTableView child, so keys are sent there, as they would be to
    // a user's focused grid.
    auto* view = qobject_cast<TgDateuF*>(modal)->CAL()->findChild<QTableView*>();
    QTest::keyClick(view, static_cast<Qt::Key>(key), mods);
}

// One PickDate run: the starting date, the handler that works the popup, and the expected return
// value and date afterwards.
struct PickCase {
    const char* name;
    QDate start;
    std::function<void(QWidget*)> answer;
    bool confirmed;
    QDate expected;
};
// Failures name the case, not its bytes.
void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }

class PickDateAnswers : public CalendarPopup, public ::testing::WithParamInterface<PickCase> {};

TEST_P(PickDateAnswers, MovesAndConfirms) {
    const PickCase& c = GetParam();
    QDate d = c.start;
    WhenModalShows(c.answer);
    // d is written only on confirmation. The Escape and Cancel cases move the calendar with
    // PageDown first, yet still expect the untouched start.
    EXPECT_EQ(PickDate(nullptr, d), c.confirmed);
    EXPECT_EQ(d, c.expected);
}

const QDate k10May2003(2003, 5, 10);

INSTANTIATE_TEST_SUITE_P(
    Cases, PickDateAnswers,
    ::testing::Values(PickCase{"OkKeepsTheDate", k10May2003,
                               [](QWidget* m) { ClickButton(m, QStringLiteral("OKBtn")); }, true, k10May2003},
                      PickCase{"NoDateStartsOnToday", QDate(),
                               [](QWidget* m) { ClickButton(m, QStringLiteral("OKBtn")); }, true, QDate(2003, 3, 5)},
                      PickCase{"PageDownIsNextMonth", k10May2003,
                               [](QWidget* m) {
                                   CalendarKey(m, Qt::Key_PageDown);
                                   ClickButton(m, QStringLiteral("OKBtn"));
                               },
                               true, QDate(2003, 6, 10)},
                      PickCase{"PageUpIsPreviousMonth", k10May2003,
                               [](QWidget* m) {
                                   CalendarKey(m, Qt::Key_PageUp);
                                   ClickButton(m, QStringLiteral("OKBtn"));
                               },
                               true, QDate(2003, 4, 10)},
                      PickCase{"AltPageDownIsNextYear", k10May2003,
                               [](QWidget* m) {
                                   CalendarKey(m, Qt::Key_PageDown, Qt::AltModifier);
                                   ClickButton(m, QStringLiteral("OKBtn"));
                               },
                               true, QDate(2004, 5, 10)},
                      PickCase{"AltPageUpIsPreviousYear", k10May2003,
                               [](QWidget* m) {
                                   CalendarKey(m, Qt::Key_PageUp, Qt::AltModifier);
                                   ClickButton(m, QStringLiteral("OKBtn"));
                               },
                               true, QDate(2002, 5, 10)},
                      PickCase{"YearAndMonthButtons", k10May2003,
                               [](QWidget* m) {
                                   // For each step, every tool button whose text matches is
                                   // clicked. Years go -2 then +1 and months +1 then -2, so 10 May
                                   // 2003 ends on 10 April 2002.
                                   for (const char* text : {"<<", "<<", ">", "<", "<", ">>"})
                                       for (auto* b : m->findChildren<QToolButton*>())
                                           if (b->text() == QLatin1String(text)) b->click();
                                   ClickButton(m, QStringLiteral("OKBtn"));
                               },
                               true, QDate(2002, 4, 10)},
                      PickCase{"DoubleClickConfirms", k10May2003,
                               [](QWidget* m) {
                                   // A double-click on the current cell confirms by itself, with
                                   // no OK click, and keeps the date the popup opened on.
                                   auto* view = qobject_cast<TgDateuF*>(m)->CAL()->findChild<QTableView*>();
                                   const QRect cell = view->visualRect(view->currentIndex());
                                   QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
                               },
                               true, k10May2003},
                      PickCase{"EscapeLeavesTheDate", k10May2003,
                               [](QWidget* m) {
                                   CalendarKey(m, Qt::Key_PageDown);
                                   PressKey(m, Qt::Key_Escape);
                               },
                               false, k10May2003},
                      PickCase{"CancelLeavesTheDate", k10May2003,
                               [](QWidget* m) {
                                   CalendarKey(m, Qt::Key_PageDown);
                                   ClickButton(m, QStringLiteral("CancelBtn"));
                               },
                               false, k10May2003}),
    [](const ::testing::TestParamInfo<PickCase>& info) { return std::string(info.param.name); });

TEST_F(CalendarPopup, WeeksStartOnSundayAndWeekendsShowInRed) {
    TgDateuF dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Επιλογή Ημερομηνίας"));
    // Sunday comes first in the week, and the label cases below show Sunday and Saturday in red.
    EXPECT_EQ(dialog.CAL()->firstDayOfWeek(), Qt::Sunday);
    // The calendar names its months in Greek.
    dialog.SetDate(QDate(2003, 1, 5));
    auto* month = dialog.CAL()->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text(), QStringLiteral("Ιανουάριος"));
    struct Case {
        QDate date;
        const char* text;
        QColor colour;
    };
    // 5 and 11 January 2003 are a Sunday and a Saturday, so their labels are red, and weekdays are
    // blue. The label joins the weekday name and the dd/MM/yyyy date with a comma.
    const Case cases[] = {{QDate(2003, 1, 5), "Κυριακή,05/01/2003", Qt::red},
                          {QDate(2003, 1, 6), "Δευτέρα,06/01/2003", Qt::blue},
                          {QDate(2003, 1, 10), "Παρασκευή,10/01/2003", Qt::blue},
                          {QDate(2003, 1, 11), "Σάββατο,11/01/2003", Qt::red}};
    for (const Case& c : cases) {
        dialog.SetDate(c.date);
        EXPECT_EQ(dialog.DayLabel()->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(dialog.DayLabel()->palette().color(QPalette::WindowText), c.colour) << c.text;
    }
}

TEST_F(CalendarPopup, AnchoredNearTheBottomOpensAboveTheAnchor) {
    const QSize screen = ScreenClientSize();
    QWidget holder;
    auto* edit = new QLineEdit(&holder);
    // The holder's top is 60 pixels above the bottom of the screen, too close for the popup to
    // open below the edit.
    holder.setGeometry(100, screen.height() - 60, 200, 40);
    testing::ShowActive(&holder);
    const QPoint anchor = edit->mapToGlobal(QPoint(0, 0));
    QRect popup;
    WhenModalShows([&](QWidget* m) {
        popup = m->frameGeometry();
        PressKey(m, Qt::Key_Escape);
    });
    QDate d(2003, 5, 10);
    PickDate(edit, d);
    // frameGeometry includes the window frame. Its outer bottom ends 2 pixels above the anchor,
    // the same gap FitPopupPosition gives in the 435 case.
    EXPECT_EQ(popup.top(), anchor.y() - popup.height() - 2);
    EXPECT_LT(popup.bottom(), anchor.y());
}

// ---- date range dialog

struct RangeCase {
    // Texts typed into ED1 and ED2, and the period that OK must produce from them.
    const char* name;
    const char* fromText;
    const char* toText;
    QDate first;
    QDate second;
};
// Failures name the case, not its bytes.
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class DateRangeAnswers : public CalendarPopup, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(DateRangeAnswers, OkReadsTheEdits) {
    const RangeCase& c = GetParam();
    // The wide 1990 to 2040 starting range shows that OK replaces the period outright.
    DatePeriod period = DatePeriod::Range(QDate(1990, 1, 1), QDate(2040, 1, 1));
    WhenModalShows([&](QWidget* m) {
        auto* d = qobject_cast<TGetDateFmToF*>(m);
        d->ED1()->setText(QString::fromUtf8(c.fromText));
        d->ED2()->setText(QString::fromUtf8(c.toText));
        ClickButton(m, QStringLiteral("OKBtn2"));
    });
    EXPECT_TRUE(AskDateRange(QStringLiteral("Περίοδος"), 0, period));
    EXPECT_EQ(period, DatePeriod::Range(c.first, c.second));
}

// An empty end copies the start, and a later start is swapped with the end. An empty start stays
// invalid instead of copying the end. 1/2/03 and 3.4.2003 show that short years and dots are read
// too.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateRangeAnswers,
    ::testing::Values(RangeCase{"EmptyEndTakesTheStart", "10/05/2003", "", QDate(2003, 5, 10), QDate(2003, 5, 10)},
                      RangeCase{"LaterStartIsSwapped", "20/05/2003", "10/05/2003", QDate(2003, 5, 10),
                                QDate(2003, 5, 20)},
                      RangeCase{"InOrder", "1/2/03", "3.4.2003", QDate(2003, 2, 1), QDate(2003, 4, 3)},
                      RangeCase{"EmptyStartStaysEmpty", "", "10/05/2003", QDate(), QDate(2003, 5, 10)},
                      RangeCase{"BothEmptyIsNoPeriod", "", "", QDate(), QDate()}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

TEST_F(CalendarPopup, RangeDialogShowsMarkersAsTheirChoice) {
    struct Case {
        DatePeriod in;
        QString checked;
    };
    // Each marker period checks its own radio button, and a real range checks the range choice. OK
    // with no edits hands the same period back.
    const Case cases[] = {{DatePeriod::Marked(DateMarker::NoDate), QStringLiteral("Χωρίς Ημ/νία")},
                          {DatePeriod::Marked(DateMarker::AnyDate), QStringLiteral("Οποιαδήποτε")},
                          {DatePeriod::Range(QDate(2003, 5, 1), QDate(2003, 5, 9)), QStringLiteral("Χρον.Διαστ.")}};
    for (const Case& c : cases) {
        DatePeriod period = c.in;
        QString checked, ed1;
        WhenModalShows([&](QWidget* m) {
            for (auto* rb : m->findChildren<QRadioButton*>())
                if (rb->isChecked()) checked = rb->text();
            ed1 = qobject_cast<TGetDateFmToF*>(m)->ED1()->text();
            ClickButton(m, QStringLiteral("OKBtn2"));
        });
        EXPECT_TRUE(AskDateRange(QStringLiteral("x"), 0, period));
        EXPECT_EQ(checked, c.checked);
        EXPECT_EQ(period, c.in);
        if (!c.in.IsMarker()) {
            // The range's first date fills ED1 in full dd/MM/yyyy form.
            EXPECT_EQ(ed1, QStringLiteral("01/05/2003"));
        }
    }
}

TEST_F(CalendarPopup, RangeDialogMarkerChoicesKeepTheEndDate) {
    SetFourDigitYears(true);
    const std::pair<int, DateMarker> cases[] = {{1, DateMarker::NoDate}, {2, DateMarker::AnyDate}};
    for (const auto& [choice, marker] : cases) {
        DatePeriod period = DatePeriod::Range(QDate(2003, 5, 1), QDate(2003, 5, 9));
        WhenModalShows([choice](QWidget* m) {
            auto* d = qobject_cast<TGetDateFmToF*>(m);
            (choice == 1 ? d->NoDateChoice() : d->AnyDateChoice())->click();
            ClickButton(m, QStringLiteral("OKBtn2"));
        });
        EXPECT_TRUE(AskDateRange(QStringLiteral("x"), 0, period));
        EXPECT_EQ(period.marker, marker);
        EXPECT_EQ(period.MarkerCode(), static_cast<int>(marker));
        EXPECT_EQ(period.second, QDate(2003, 5, 9));
    }
}

TEST_F(CalendarPopup, RangeDialogCancelledLeavesThePeriod) {
    // Escape and CancelBtn2 both return false and leave the period as it was, even though ED1 was
    // changed.
    for (int way = 0; way < 2; ++way) {
        DatePeriod period = DatePeriod::Range(QDate(2003, 5, 1), QDate(2003, 5, 9));
        const DatePeriod before = period;
        WhenModalShows([way](QWidget* m) {
            qobject_cast<TGetDateFmToF*>(m)->ED1()->setText(QStringLiteral("1/1/2000"));
            if (way == 0)
                PressKey(m, Qt::Key_Escape);
            else
                ClickButton(m, QStringLiteral("CancelBtn2"));
        });
        EXPECT_FALSE(AskDateRange(QStringLiteral("x"), 0, period));
        EXPECT_EQ(period, before);
    }
}

TEST_F(CalendarPopup, RangeDialogStartKeyIsTypedIntoTheFirstDate) {
    SetFourDigitYears(true);
    DatePeriod period = DatePeriod::Range(QDate(2003, 5, 1), QDate(2003, 5, 9));
    QString typed, caption;
    WhenModalShows([&](QWidget* m) {
        auto* d = qobject_cast<TGetDateFmToF*>(m);
        // The start key replaces the date once the dialog has shown.
        EXPECT_TRUE(QTest::qWaitFor([d] { return d->ED1()->text().size() == 1; }, 2000));
        typed = d->ED1()->text();
        caption = d->windowTitle();
        // Typing on after the 7 gives 7/06/2003. That is later than the end date 9 May, so the two
        // are swapped, giving 9 May to 7 June.
        QTest::keyClicks(d->ED1(), QStringLiteral("/06/2003"));
        ClickButton(m, QStringLiteral("OKBtn2"));
    });
    // Qt::Key_7 is passed as the start key, and the title string becomes the window caption.
    EXPECT_TRUE(AskDateRange(QStringLiteral("Ημ/νία"), Qt::Key_7, period));
    EXPECT_EQ(typed, QStringLiteral("7"));
    EXPECT_EQ(caption, QStringLiteral("Ημ/νία"));
    EXPECT_EQ(period, DatePeriod::Range(QDate(2003, 5, 9), QDate(2003, 6, 7)));
}

TEST_F(CalendarPopup, RangeDialogRefusesAnUnreadableDate) {
    DatePeriod period = DatePeriod::Range(QDate(2003, 5, 1), QDate(2003, 5, 9));
    QString message;
    bool stillOpen = false;
    WhenModalShows([&](QWidget* m) {
        auto* d = qobject_cast<TGetDateFmToF*>(m);
        d->ED2()->setText(QStringLiteral("xx"));
        // This nested handler catches the message box that accept raises for ED2's unreadable
        // text.
        WhenModalShows([&](QWidget* box) {
            message = qobject_cast<QMessageBox*>(box)->text();
            qobject_cast<QMessageBox*>(box)->accept();
        });
        // accept is refused: the box is shown and the dialog stays visible, which stillOpen
        // records.
        d->accept();
        stillOpen = d->isVisible();
        // Cancel then closes the dialog, so AskDateRange returns false.
        ClickButton(m, QStringLiteral("CancelBtn2"));
    });
    EXPECT_FALSE(AskDateRange(QStringLiteral("x"), 0, period));
    EXPECT_EQ(message, QStringLiteral("Άκυρη Ημερομηνία"));
    EXPECT_TRUE(stillOpen);
}

TEST_F(CalendarPopup, RangeDialogCalendarButtonSetsTheDate) {
    SetFourDigitYears(true);
    DatePeriod period = DatePeriod::Marked(DateMarker::NoDate);
    WhenModalShows([&](QWidget* m) {
        auto* d = qobject_cast<TGetDateFmToF*>(m);
        d->ED2()->setText(QStringLiteral("20/03/2003"));
        WhenModalShows([](QWidget* calendar) {
            CalendarKey(calendar, Qt::Key_PageDown);
            ClickButton(calendar, QStringLiteral("OKBtn"));
        });
        // ChDT1 opens a calendar popup for the first date. It starts on today, 5 March, PageDown
        // moves it to 5 April, and OK writes that into ED1.
        d->ChDT1()->click();
        EXPECT_EQ(d->ED1()->text(), QStringLiteral("05/04/2003"));  // today + one month
        // Picking a date moves the dialog off the NoDate marker and onto the range choice.
        EXPECT_TRUE(d->RangeChoice()->isChecked());
        ClickButton(m, QStringLiteral("OKBtn2"));
    });
    EXPECT_TRUE(AskDateRange(QStringLiteral("x"), 0, period));
    // 5 April is later than 20 March, so the two edits are swapped into order.
    EXPECT_EQ(period, DatePeriod::Range(QDate(2003, 3, 20), QDate(2003, 4, 5)));
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST_F(CalendarPopup, RangeDialogEscapeWithAnUnreadableDateJustCloses) {
    DatePeriod period = DatePeriod::Range(QDate(2003, 5, 1), QDate(2003, 5, 9));
    int boxes = 0;
    WhenModalShows([&](QWidget* m) {
        auto* d = qobject_cast<TGetDateFmToF*>(m);
        // Focus and typed keys reach ED1 only once the dialog window is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        d->ED1()->setFocus();
        QTest::keyClicks(d->ED1(), QStringLiteral("xx"));
        // Any message box that would follow is counted and closed.
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++boxes;
                box->accept();
            }
        });
        // Escape must close the dialog without checking the unreadable text. The zero-delay timer
        // runs inside a message box's event loop if one opens, and finds nothing to count
        // otherwise.
        QTest::keyClick(d->ED1(), Qt::Key_Escape);
    });
    EXPECT_FALSE(AskDateRange(QStringLiteral("x"), 0, period));
    // Runs the timer if it has not fired yet, before boxes goes out of scope.
    QApplication::processEvents();
    EXPECT_EQ(boxes, 0);
}

}  // namespace
}  // namespace velmora
