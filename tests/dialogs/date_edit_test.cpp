/*
 * Tests TETDTEdit, a line edit holding a date, placed in a window beside a plain QLineEdit so that
 * the test can leave it by moving focus. The fixture pins today to 15 March 2003 with four-digit
 * years. TypeAndLeave replaces the text, tabs to the other edit and flushes events so the edit's
 * leave handling has run before any check. A readable text is stored as a date and shown again in
 * full; unreadable text raises an error box and keeps the focus; F2 and double-click open a
 * TgDateuF calendar.
 */
#include <ostream>
#include "dialogs/date_dialogs.h"
#include "dialogs/date_edit.h"
#include "util/dates.h"
#include "widget_test_support.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using testing::ClickButton;
using testing::WhenModalShows;

class DateEdit : public ::testing::Test {
protected:
    void SetUp() override {
        SetTodayForTesting(QDate(2003, 3, 15));
        SetFourDigitYears(true);
        auto* layout = new QVBoxLayout(&window);
        edit = new TETDTEdit(&window);
        other = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        testing::ShowActive(&window);
        // The edit starts with focus, so the first focus change in a test is a real leave.
        edit->setFocus();
    }
    void TearDown() override {
        RefreshToday();
        SetFourDigitYears(false);
    }
    // Types into the edit and tabs out of it.
    void TypeAndLeave(const QString& text) {
        edit->setFocus();
        // Selecting all makes the typed keys replace the old text; the empty case clears it with
        // Delete instead.
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, text);
        // Moving focus to other makes the edit lose focus, which is the leave these tests check.
        other->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }

    QWidget window;
    TETDTEdit* edit = nullptr;
    QLineEdit* other = nullptr;
};

struct LeaveCase {
    const char* typed;
    const char* shown;
    QDate value;
};
// Failures name the case, not its bytes.
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << "typed \"" << c.typed << "\""; }

class DateEditLeaving : public DateEdit, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(DateEditLeaving, ReadsTheTextAndShowsItInFull) {
    const LeaveCase& c = GetParam();
    edit->SetValue(QDate(2001, 1, 1));
    TypeAndLeave(QString::fromUtf8(c.typed));
    EXPECT_EQ(edit->text(), QString::fromUtf8(c.shown));
    EXPECT_EQ(edit->StoredValue(), c.value);
    // After a good read the text counts as unmodified and focus has moved on to other.
    EXPECT_FALSE(edit->isModified());
    EXPECT_EQ(QApplication::focusWidget(), other);
}

// 050399 reads as 5 March 1999. A lone 5 takes the month and year of today, giving 5 March 2003.
// The year 03 becomes 2003, and empty text stores no date.
INSTANTIATE_TEST_SUITE_P(Cases, DateEditLeaving,
                         ::testing::Values(LeaveCase{"050399", "05/03/1999", QDate(1999, 3, 5)},
                                           LeaveCase{"5", "05/03/2003", QDate(2003, 3, 5)},
                                           LeaveCase{"1.2.03", "01/02/2003", QDate(2003, 2, 1)},
                                           LeaveCase{"24/12/1998", "24/12/1998", QDate(1998, 12, 24)},
                                           LeaveCase{"", "", QDate()}));

TEST_F(DateEdit, UnreadableOrRefusedEmptyTextKeepsTheFocusAndTheValue) {
    struct Case {
        const char* typed;
        bool accept0;
    };
    // Unreadable text, an impossible day and month, and empty text while accept0 is false are all
    // refused.
    for (const Case& c : {Case{"abc", true}, Case{"32/13/2003", true}, Case{"", false}}) {
        edit->SetAccept0(c.accept0);
        edit->SetValue(QDate(2001, 1, 1));
        QString caption, text;
        WhenModalShows([&](QWidget* m) {
            caption = m->windowTitle();
            text = qobject_cast<QMessageBox*>(m)->text();
            qobject_cast<QMessageBox*>(m)->accept();
        });
        TypeAndLeave(QString::fromUtf8(c.typed));
        // The window is active again once the box has gone.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QApplication::processEvents();
        EXPECT_EQ(caption, QStringLiteral("ΣΦΑΛΜΑ!")) << c.typed;
        EXPECT_EQ(text, QStringLiteral("Άκυρη Ημερομηνία")) << c.typed;
        EXPECT_EQ(QApplication::focusWidget(), edit) << c.typed;
        // A refused text leaves the last good value in place.
        EXPECT_EQ(edit->StoredValue(), QDate(2001, 1, 1)) << c.typed;
    }
}

TEST_F(DateEdit, EscapeUndoesTypingAndOtherwisePassesOn) {
    edit->SetValue(QDate(2003, 5, 10));
    QTest::keyClicks(edit, QStringLiteral("9"));
    ASSERT_TRUE(edit->isModified());
    // Sending a self-made event lets the test read whether the edit accepted Escape.
    QKeyEvent undo(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(edit, &undo);
    EXPECT_TRUE(undo.isAccepted());
    EXPECT_EQ(edit->text(), QStringLiteral("10/05/2003"));
    EXPECT_FALSE(edit->isModified());

    // With nothing typed since, Escape is ignored so that it passes on to the window.
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(edit, &again);
    EXPECT_FALSE(again.isAccepted());  // left to the window
}

TEST_F(DateEdit, ShowsTwoDigitYearsWhileTheSwitchIsOff) {
    SetFourDigitYears(false);
    edit->SetValue(QDate(1999, 3, 5));
    EXPECT_EQ(edit->text(), QStringLiteral("05/03/99"));
    EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(Qt::blue));
}

TEST_F(DateEdit, ValueReadsTheTextAndShowsItAgain) {
    // Value parses the current text and rewrites it in full form. An unreadable text gives an
    // invalid date and empties the edit.
    edit->setText(QStringLiteral("7/8/02"));
    EXPECT_EQ(edit->Value(), QDate(2002, 8, 7));
    EXPECT_EQ(edit->text(), QStringLiteral("07/08/2002"));
    edit->setText(QStringLiteral("nonsense"));
    EXPECT_EQ(edit->Value(), QDate());
    EXPECT_EQ(edit->text(), QString());
}

TEST_F(DateEdit, TitleIsCutTo50AndBecomesTheHint) {
    // A 60-character title is cut to 50, and the tooltip repeats the cut title.
    edit->SetDTTitle(QString(60, QChar(u'Α')));
    EXPECT_EQ(edit->DTTitle().size(), 50);
    EXPECT_EQ(edit->toolTip(), edit->DTTitle());
}

TEST_F(DateEdit, F2AndDoubleClickOpenTheCalendarAtTheTypedDate) {
    for (int way = 0; way < 2; ++way) {
        edit->setText(QStringLiteral("10/05/2003"));
        QDate shownOnOpen;
        WhenModalShows([&](QWidget* m) {
            auto* calendar = qobject_cast<TgDateuF*>(m);
            // The calendar opens on the typed text even though that text was only set, never read
            // on leaving.
            shownOnOpen = calendar->Date();
            QTest::keyClick(calendar->CAL()->findChild<QTableView*>(), Qt::Key_PageDown);
            ClickButton(m, QStringLiteral("OKBtn"));
        });
        if (way == 0)
            QTest::keyClick(edit, Qt::Key_F2);
        else
            QTest::mouseDClick(edit, Qt::LeftButton);
        EXPECT_EQ(shownOnOpen, QDate(2003, 5, 10));
        // PageDown plus OK gives 10 June 2003, which is both stored and shown.
        EXPECT_EQ(edit->StoredValue(), QDate(2003, 6, 10));
        EXPECT_EQ(edit->text(), QStringLiteral("10/06/2003"));
    }
}

TEST_F(DateEdit, CalendarForAnEmptyEditStartsOnTodayAndCancelChangesNothing) {
    edit->SetValue(QDate());
    QDate shownOnOpen;
    WhenModalShows([&](QWidget* m) {
        shownOnOpen = qobject_cast<TgDateuF*>(m)->Date();
        ClickButton(m, QStringLiteral("CancelBtn"));
    });
    QTest::keyClick(edit, Qt::Key_F2);
    // An empty edit opens the calendar on today, 15 March 2003.
    EXPECT_EQ(shownOnOpen, QDate(2003, 3, 15));
    EXPECT_EQ(edit->text(), QString());
}

}  // namespace
}  // namespace velmora
