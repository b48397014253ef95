// The textbook choice of a declared class.
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

#include "controls/data_grid.h"
#include "data/query_dataset.h"
#include "student/student_windows.h"
#include "student/textbook_choice.h"
#include "views_support.h"

namespace velmora::testing {
namespace {

// Groups the textbook choice tests under one name; the student fixture does all of the set-up.
class TextbookTest : public StudentViewsTest {};

TEST_F(TextbookTest, ListsTheTextbooksOfTheClassStartingOnTheCurrentOne) {
    LogInStudent("student");
    // Opens the choice for class DE2613011 with M00019 given as the current textbook.
    TxPickMedF window(session(), QStringLiteral("DE2613011"), QStringLiteral("M00019"));
    window.show();
    QStringList ids = ColumnTexts(*window.List(), QStringLiteral("ID"));
    // The list is sorted first, because only the set of ids is checked here, not the window's row
    // order.
    ids.sort();
    EXPECT_EQ(ids, AdminRows(QStringLiteral("select medid from dt.med_distr where clid = 'DE2613011' order by 1")));
    // The class has exactly two textbooks, so 1 - current below is always the other row.
    ASSERT_EQ(ids.size(), 2);
    const int current = window.List()->RecNo();
    EXPECT_EQ(ColumnTexts(*window.List(), QStringLiteral("ID"))[current], QStringLiteral("M00019"));
    // Only the current textbook's title is highlighted.
    EXPECT_EQ(CellColour(*window.Grid(), current, QStringLiteral("DSC")), cell::kAqua);
    // Only the current row's DSC cell is aqua; the other row's DSC and the current row's ID have
    // no background.
    EXPECT_EQ(CellColour(*window.Grid(), 1 - current, QStringLiteral("DSC")), QColor());
    EXPECT_EQ(CellColour(*window.Grid(), current, QStringLiteral("ID")), QColor());
    EXPECT_EQ(ShownTitles(*window.Grid()),
              (QStringList{QStringLiteral("Κωδ"), QStringLiteral("Τίτλος"), QStringLiteral("Συγγραφέας"),
                           QStringLiteral("Εκδοτ_Οίκος"), QStringLiteral("Έκδοση"), QStringLiteral("Έτος"),
                           QStringLiteral("ISBN")}));
}

// Codes, titles, authors, years and ISBNs show whole. A publisher's name
// longer than the 12 characters of its column is the one cut (its hint
// shows it whole).
TEST_F(TextbookTest, TheColumnsShowTheirTextsWhole) {
    LogInStudent("student");
    // With an empty current textbook, every textbook of the class is still listed.
    TxPickMedF window(session(), QStringLiteral("DE2613011"), QString());
    window.show();
    ASSERT_GT(window.Grid()->model()->rowCount(), 0);
    QStringList cut = CutColumns(*window.Grid());
    // The publisher column is allowed to be cut, so it is removed before demanding an empty list.
    cut.removeAll(QStringLiteral("Εκδοτ_Οίκος"));
    EXPECT_EQ(cut, QStringList());
}

// These are the five ways to end the dialog: the first three choose, and escape and close cancel.
enum class Way { kButton, kEnter, kDoubleClick, kEscape, kClose };

// One case holds the class and current code the window opens with, an optional move, how the
// window is ended, and the expected answer and accept result.
struct PickCase {
    const char* name;
    const char* classCode;
    const char* current;
    const char* moveTo;  // textbook to make current first; empty: stay
    Way way;
    const char* answer;
    bool accepted;
};
// Prints only the case name, so gtest reports name the case instead of dumping the struct's bytes.
inline void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }

class TextbookPickTest : public TextbookTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(TextbookPickTest, AnswersTheChosenCodeOrNothing) {
    const PickCase& c = GetParam();
    LogInStudent("student");
    TxPickMedF window(session(), QString::fromLatin1(c.classCode), QString::fromLatin1(c.current));
    window.show();
    // An empty moveTo skips the move, so the row the window opened on stays current.
    if (*c.moveTo) {
        ASSERT_TRUE(window.List()->Locate(QStringLiteral("ID"), QString::fromLatin1(c.moveTo)));
    }
    switch (c.way) {
        case Way::kButton: window.btnChoose()->click(); break;
        case Way::kEnter: {
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(window.Grid(), &enter);
            break;
        }
        case Way::kDoubleClick:
            // Emits the grid's doubleClicked signal directly for the current row's first cell,
            // instead of synthesising mouse events.
            emit window.Grid()->doubleClicked(window.Grid()->model()->index(window.List()->RecNo(), 0));
            break;
        case Way::kEscape: {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(window.Grid(), &escape);
            break;
        }
        case Way::kClose: window.close(); break;
    }
    // Every way hides the window. The result tells choosing from cancelling, and a cancel must
    // leave Answer empty.
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result() == QDialog::Accepted, c.accepted);
    EXPECT_EQ(window.Answer(), QString::fromLatin1(c.answer));
}

// The name field becomes each test's name through the last lambda. The final case accepts on the
// button yet answers an empty code, because the class has no textbooks.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextbookPickTest,
    ::testing::Values(
        PickCase{"ButtonTakesTheCurrentRow", "DE2613011", "M00004", "M00019", Way::kButton, "M00019", true},
        PickCase{"EnterTakesTheCurrentRow", "DE2613011", "", "M00004", Way::kEnter, "M00004", true},
        PickCase{"DoubleClickTakesTheCurrentRow", "DE2613011", "M00004", "M00019", Way::kDoubleClick, "M00019", true},
        PickCase{"KeepingTheCurrentOne", "DE2613011", "M00004", "", Way::kButton, "M00004", true},
        PickCase{"EscapeAnswersNothing", "DE2613011", "M00004", "M00019", Way::kEscape, "", false},
        PickCase{"CloseBoxAnswersNothing", "DE2613011", "M00004", "M00019", Way::kClose, "", false},
        PickCase{"AClassWithoutTextbooksAnswersNothing", "DE2613012", "", "", Way::kButton, "", true}),
    [](const ::testing::TestParamInfo<PickCase>& info) { return std::string(info.param.name); });

// The keyboard base window sees a key first: Enter on the button moves on
// to the next control as in every base window; Enter in the list chooses.
TEST_F(TextbookTest, TheBaseWindowsKeysComeBeforeEnter) {
    LogInStudent("student");
    TxPickMedF window(session(), QStringLiteral("DE2613011"), QStringLiteral("M00004"));
    window.show();
    window.activateWindow();
    // Focus changes are only checked once the window is active, so the test waits for activation
    // before moving focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.btnChoose()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&window] { return window.btnChoose()->hasFocus(); }, 5000));
    // Enter on the focused button leaves the window open with no answer, and focus moves off the
    // button.
    QTest::keyClick(window.btnChoose(), Qt::Key_Return);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.Answer().isEmpty());
    EXPECT_FALSE(window.btnChoose()->hasFocus());
    window.Grid()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&window] { return window.Grid()->hasFocus(); }, 5000));
    // Enter in the grid accepts with the current row, which is M00004, the code the window opened
    // on.
    QTest::keyClick(window.Grid(), Qt::Key_Return);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(window.Answer(), QStringLiteral("M00004"));
}

TEST_F(TextbookTest, ChooseTextbookForReturnsTheChoiceOrEmpty) {
    LogInStudent("student");
    // The handler returns false until the list's dataset is active, so the timer keeps polling
    // until the window has loaded.
    DriveNextModal([](QDialog* dialog) {
        auto* window = qobject_cast<TxPickMedF*>(dialog);
        if (window == nullptr || !window->List()->Active()) return false;
        window->List()->Locate(QStringLiteral("ID"), QStringLiteral("M00019"));
        window->btnChoose()->click();
        return true;
    });
    // ChooseTextbookFor blocks in the modal window; the handler picks M00019 inside it, so the
    // call returns that code.
    EXPECT_EQ(ChooseTextbookFor(session(), QStringLiteral("DE2613011"), QStringLiteral("M00004")), QStringLiteral("M00019"));
    DriveNextModal([](QDialog* dialog) {
        auto* window = qobject_cast<TxPickMedF*>(dialog);
        if (window == nullptr || !window->List()->Active()) return false;
        // Rejecting the dialog makes ChooseTextbookFor return an empty string.
        window->reject();
        return true;
    });
    EXPECT_EQ(ChooseTextbookFor(session(), QStringLiteral("DE2613011"), QStringLiteral("M00004")), QString());
}

}  // namespace
}  // namespace velmora::testing
