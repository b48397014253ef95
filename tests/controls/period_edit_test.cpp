/*
 * Tests the date-period edit control: its starting period and display, the keys that set or shift
 * a period, how SetPeriod orders dates and keeps markers, and the period dialog opened by a digit,
 * F2 or a double-click. Every test runs on the PeriodEdit fixture, which pins today to a fixed
 * Wednesday and turns on four-digit years before it builds the control, so the expected dates and
 * texts are fixed. Dialog tests register a handler with WhenModalShows before the key or click
 * that opens the dialog, because the modal dialog holds that call until the handler closes it.
 */
#include <ostream>
#include "controls/period_edit.h"
#include "dialogs/date_dialogs.h"
#include "dialogs/date_edit.h"
#include "util/dates.h"
#include "../dialogs/widget_test_support.h"

#include <QApplication>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using testing::ClickButton;
using testing::WhenModalShows;

const QDate k15Mar2003(2003, 3, 15);
const QDate k20Apr2003(2003, 4, 20);

// Builds a shown, active window holding one focused TETDTPREdit, so that QTest key clicks reach
// the control.
class PeriodEdit : public ::testing::Test {
protected:
    void SetUp() override {
        // Ctrl+1 to Ctrl+3 build their period from this day and not from the period already set,
        // so their expected dates follow from 5 March 2003.
        SetTodayForTesting(QDate(2003, 3, 5));  // a Wednesday
        SetFourDigitYears(true);
        auto* layout = new QVBoxLayout(&window);
        edit = new TETDTPREdit(&window);
        layout->addWidget(edit);
        testing::ShowActive(&window);
        edit->setFocus();
    }
    // Today and the year width are set through global setters, so they are put back here;
    // otherwise later tests would see the pinned date and four-digit years.
    void TearDown() override {
        RefreshToday();
        SetFourDigitYears(false);
    }
    QWidget window;
    TETDTPREdit* edit = nullptr;
};

// With no period set the control shows 1990 to 2040, and SetzUseMonths switches the same period to
// month-abbreviation text.
TEST_F(PeriodEdit, StartsOnTheDefaultPeriod) {
    EXPECT_EQ(edit->text(), QStringLiteral("01/01/1990-01/01/2040"));
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_GE(edit->width(), 128);
    edit->SetzUseMonths(true);
    EXPECT_EQ(edit->text(), QStringLiteral("Ιαν 1990-Ιαν 2040"));
}

struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers mods;
    DatePeriod expected;
    const char* shown;
};
// Failures name the case, not its bytes.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name << " (key " << c.key << ", shows \"" << c.shown << "\")";
}

// Runs the fixture once for each KeyCase below; the fixture's SetUp still runs before every case.
class PeriodKeys : public PeriodEdit, public ::testing::WithParamInterface<KeyCase> {};

// Every case starts from 15/03/2003 to 20/04/2003, so both ends differ from the period that each
// key should produce.
TEST_P(PeriodKeys, SetThePeriod) {
    const KeyCase& c = GetParam();
    edit->SetPeriod(k15Mar2003, k20Apr2003);
    QTest::keyClick(edit, static_cast<Qt::Key>(c.key), c.mods);
    EXPECT_EQ(edit->Period(), c.expected);
    EXPECT_EQ(edit->text(), QString::fromUtf8(c.shown));
}

// Keypad minus and plus set the NoDate and AnyDate markers, while the main-keyboard minus (no
// KeypadModifier) leaves the range alone. Ctrl+Right on 15/03/2003-20/04/2003 moves each end a
// year on and to the first of its month, giving 01/03/2004-01/04/2004. Ctrl+1 gives the
// Sunday-to-Sunday week around today (02/03 to 09/03/2003). Ctrl+4 ends on 31/12/2040, not on the
// default's 01/01/2040.
INSTANTIATE_TEST_SUITE_P(
    Cases, PeriodKeys,
    ::testing::Values(
        KeyCase{"DeleteIsNoPeriod", Qt::Key_Delete, Qt::NoModifier, DatePeriod(), ""},
        KeyCase{"KeypadMinusIsNoDate", Qt::Key_Minus, Qt::KeypadModifier, DatePeriod::Marked(DateMarker::NoDate), "--"},
        KeyCase{"KeypadPlusIsAnyDate", Qt::Key_Plus, Qt::KeypadModifier, DatePeriod::Marked(DateMarker::AnyDate), "+"},
        KeyCase{"MainMinusDoesNothing", Qt::Key_Minus, Qt::NoModifier, DatePeriod::Range(k15Mar2003, k20Apr2003),
                "15/03/2003-20/04/2003"},
        KeyCase{"CtrlRightIsAYearOnAtTheMonthStart", Qt::Key_Right, Qt::ControlModifier,
                DatePeriod::Range(QDate(2004, 3, 1), QDate(2004, 4, 1)), "01/03/2004-01/04/2004"},
        KeyCase{"CtrlLeftIsAYearBack", Qt::Key_Left, Qt::ControlModifier,
                DatePeriod::Range(QDate(2002, 3, 1), QDate(2002, 4, 1)), "01/03/2002-01/04/2002"},
        KeyCase{"Ctrl1IsTheWeek", Qt::Key_1, Qt::ControlModifier,
                DatePeriod::Range(QDate(2003, 3, 2), QDate(2003, 3, 9)), "02/03/2003-09/03/2003"},
        KeyCase{"Ctrl2IsTheMonth", Qt::Key_2, Qt::ControlModifier,
                DatePeriod::Range(QDate(2003, 3, 1), QDate(2003, 3, 31)), "01/03/2003-31/03/2003"},
        KeyCase{"Ctrl3IsTheYear", Qt::Key_3, Qt::ControlModifier,
                DatePeriod::Range(QDate(2003, 1, 1), QDate(2003, 12, 31)), "01/01/2003-31/12/2003"},
        KeyCase{"Ctrl4IsEverything", Qt::Key_4, Qt::ControlModifier,
                DatePeriod::Range(QDate(1990, 1, 1), QDate(2040, 12, 31)), "01/01/1990-31/12/2040"}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// Ctrl+arrows shift only a date range; a marker period comes back unchanged.
TEST_F(PeriodEdit, CtrlArrowsLeaveMarkerPeriodsAlone) {
    edit->SetPeriod(DatePeriod::Marked(DateMarker::AnyDate));
    QTest::keyClick(edit, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(edit->Period(), DatePeriod::Marked(DateMarker::AnyDate));
}

// A range whose first date is later than its second is stored the other way round. A range with an
// invalid end also swaps, so the invalid QDate goes first. Markers and the empty period are stored
// as given.
TEST_F(PeriodEdit, SetPeriodSwapsALaterFirstDateButNotMarkers) {
    struct Case {
        DatePeriod in;
        DatePeriod stored;
        const char* shown;
    };
    const Case cases[] = {
        {DatePeriod::Range(QDate(2003, 5, 10), QDate(2003, 5, 1)),
         DatePeriod::Range(QDate(2003, 5, 1), QDate(2003, 5, 10)), "01/05/2003-10/05/2003"},
        {DatePeriod::Marked(DateMarker::NoDate), DatePeriod::Marked(DateMarker::NoDate), "--"},
        {DatePeriod::Range(QDate(2003, 5, 10), QDate()), DatePeriod::Range(QDate(), QDate(2003, 5, 10)), nullptr},
        {DatePeriod(), DatePeriod(), ""},
    };
    for (const Case& c : cases) {
        edit->SetPeriod(c.in);
        EXPECT_EQ(edit->Period(), c.stored);
        // A null shown text skips the text check; this is used for the range with an invalid date.
        if (c.shown) {
            EXPECT_EQ(edit->text(), QString::fromUtf8(c.shown));
        }
    }
    // After the loop the period is the empty one, whose marker code is 0; the NoDate marker
    // reports -131.
    EXPECT_EQ(edit->Period().MarkerCode(), 0);
    edit->SetPeriod(DatePeriod::Marked(DateMarker::NoDate));
    EXPECT_EQ(edit->Period().MarkerCode(), -131);
}

// The typed 9 becomes the start of the dialog's ED1. The handler then types "/04/2003" after it,
// so the stored start is 09/04/2003. The title given to SetDTPTitle becomes both the dialog
// caption and the control's tooltip.
TEST_F(PeriodEdit, DigitOpensTheRangeDialogWithTheDigitTyped) {
    edit->SetDTPTitle(QStringLiteral("Ημ/νία Ανακοίνωσης"));
    QString typed, caption;
    WhenModalShows([&](QWidget* m) {
        auto* d = qobject_cast<TGetDateFmToF*>(m);
        // The digit replaces the date once the dialog has shown (through the
        // event loop; a loaded machine is slower).
        EXPECT_TRUE(QTest::qWaitFor([d] { return d->ED1()->text() == QLatin1String("9"); }, 2000));
        typed = d->ED1()->text();
        caption = d->windowTitle();
        QTest::keyClicks(d->ED1(), QStringLiteral("/04/2003"));
        d->ED2()->setText(QStringLiteral("20/04/2003"));
        ClickButton(m, QStringLiteral("OKBtn2"));
    });
    QTest::keyClick(edit, Qt::Key_9, Qt::KeypadModifier);
    EXPECT_EQ(typed, QStringLiteral("9"));
    EXPECT_EQ(caption, QStringLiteral("Ημ/νία Ανακοίνωσης"));
    EXPECT_EQ(edit->Period(), DatePeriod::Range(QDate(2003, 4, 9), QDate(2003, 4, 20)));
    EXPECT_EQ(edit->toolTip(), QStringLiteral("Ημ/νία Ανακοίνωσης"));
}

TEST_F(PeriodEdit, F2AndDoubleClickOpenTheDialogAndCancelChangesNothing) {
    edit->SetPeriod(k15Mar2003, k20Apr2003);
    // The first pass opens the dialog with F2 and the second with a double-click. Both must show
    // the current start date in ED1, and Cancel must leave the period as it was.
    for (int way = 0; way < 2; ++way) {
        QString shownFrom;
        WhenModalShows([&](QWidget* m) {
            shownFrom = qobject_cast<TGetDateFmToF*>(m)->ED1()->text();
            ClickButton(m, QStringLiteral("CancelBtn2"));
        });
        if (way == 0)
            QTest::keyClick(edit, Qt::Key_F2);
        else
            QTest::mouseDClick(edit, Qt::LeftButton);
        EXPECT_EQ(shownFrom, QStringLiteral("15/03/2003"));
        EXPECT_EQ(edit->Period(), DatePeriod::Range(k15Mar2003, k20Apr2003));
    }
    // Choosing NoDateChoice and pressing OK replaces the range with the NoDate marker, shown as
    // "--".
    WhenModalShows([](QWidget* m) {
        qobject_cast<TGetDateFmToF*>(m)->NoDateChoice()->click();
        ClickButton(m, QStringLiteral("OKBtn2"));
    });
    QTest::keyClick(edit, Qt::Key_F2);
    EXPECT_EQ(edit->text(), QStringLiteral("--"));
    EXPECT_EQ(edit->Period().marker, DateMarker::NoDate);
}

}  // namespace
}  // namespace velmora
