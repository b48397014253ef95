/*
 * Drives the input dialogs ChooseOption, ChooseOptionText, AskString and ShowSQLText through their
 * blocking modal loops. Each test first schedules an answer with WhenModalShows, then makes the
 * call that opens the dialog. The answer runs inside the dialog, looks at it, then presses keys or
 * clicks to end it. Parameterised cases hold the answer and the value the call must return, and
 * PrintTo makes failures show only the case name. The SQL tests also cover the shared non-modal
 * window from CreateSQLWindow, which ShowSQLText refreshes and answers with 2 instead of waiting.
 */
#include <ostream>
#include "dialogs/input_dialogs.h"
#include "widget_test_support.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using testing::ClickButton;
using testing::PressKey;
using testing::TypeText;
using testing::WhenModalShows;

struct OptionCase {
    const char* name;
    QStringList items;
    // The 1-based line given to ChooseOption: 0 selects nothing on show, and a number past the
    // list, such as 5 of three, falls back to the first line, row 0.
    int preselect;
    int selectedRowOnShow;  // -1: none
    std::function<void(TGetOptF*)> answer;
    // The value ChooseOption returns: the 1-based line chosen, or -1 when the dialog is left with
    // Escape; a digit key answers its own number even past the list, so 7 returns 7 with three
    // items.
    int expected;
};
// Failures name the case, not its bytes.
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

class ChooseOptionAnswers : public ::testing::TestWithParam<OptionCase> {};

TEST_P(ChooseOptionAnswers, AnswersByKeysAndClicks) {
    const OptionCase& c = GetParam();
    // -2 is below every value currentRow can report (it gives -1 for no row), so if the show
    // callback never ran, a case expecting a row fails here instead of passing by accident.
    int rowOnShow = -2;
    bool selectedOnShow = false;
    WhenModalShows([&](QWidget* m) {
        auto* dialog = qobject_cast<TGetOptF*>(m);
        ASSERT_NE(dialog, nullptr);
        rowOnShow = dialog->LB1()->currentRow();
        // Cases with nothing preselected check only that no item is selected, not the current row.
        selectedOnShow = !dialog->LB1()->selectedItems().isEmpty();
        c.answer(dialog);
    });
    // The call blocks in the dialog's event loop; the callback above runs inside that loop and
    // must end it, or the support code fails the test after about ten seconds.
    EXPECT_EQ(ChooseOption(nullptr, c.items, QStringLiteral("Επίλεξτε:"), c.preselect), c.expected);
    if (c.selectedRowOnShow < 0) {
        EXPECT_FALSE(selectedOnShow);
    } else {
        EXPECT_EQ(rowOnShow, c.selectedRowOnShow);
        EXPECT_TRUE(selectedOnShow);
    }
}

const QStringList kThree = {QStringLiteral("Ονοματεπώνυμο"), QStringLiteral("Αριθμό Μητρώου"),
                            QStringLiteral("Τελικό Βαθμό")};

// Keys go to the list widget itself, where the dialog is expected to take digits, Enter and
// Escape.
void Key(TGetOptF* d, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(d->LB1(), static_cast<Qt::Key>(key), mods);
}

// Traces: preselect 2 shows row 1 selected and Return answers 2; from preselect 1 (row 0), two
// Down presses reach row 2 and keypad Enter answers 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseOptionAnswers,
    ::testing::Values(
        OptionCase{"PreselectBeyondTheListStartsOnTheFirstAndADigitAnswersItself", kThree, 5, 0,
                   [](TGetOptF* d) { Key(d, Qt::Key_7); }, 7},
        OptionCase{"EnterAnswersThePreselectedLine", kThree, 2, 1, [](TGetOptF* d) { Key(d, Qt::Key_Return); }, 2},
        OptionCase{"EnterAfterMovingDown", kThree, 1, 0,
                   [](TGetOptF* d) {
                       Key(d, Qt::Key_Down);
                       Key(d, Qt::Key_Down);
                       // Keypad Enter carries KeypadModifier, so this checks it is treated like
                       // Return.
                       Key(d, Qt::Key_Enter, Qt::KeypadModifier);
                   },
                   3},
        OptionCase{"KeypadDigit", kThree, 1, 0, [](TGetOptF* d) { Key(d, Qt::Key_3, Qt::KeypadModifier); }, 3},
        OptionCase{"EnterWithNothingSelectedDoesNothing", kThree, 0, -1,
                   [](TGetOptF* d) {
                       Key(d, Qt::Key_Return);
                       // With no line selected, Return must leave the dialog open, so Escape is
                       // needed to end its loop with -1.
                       EXPECT_TRUE(d->isVisible());
                       Key(d, Qt::Key_Escape);
                   },
                   -1},
        OptionCase{"Escape", kThree, 1, 0, [](TGetOptF* d) { Key(d, Qt::Key_Escape); }, -1},
        OptionCase{"ZeroIsNotAChoice", kThree, 1, 0,
                   [](TGetOptF* d) {
                       Key(d, Qt::Key_0);
                       // A 0 key is not taken as an answer; the dialog stays open until Escape.
                       EXPECT_TRUE(d->isVisible());
                       Key(d, Qt::Key_Escape);
                   },
                   -1},
        OptionCase{"CloseRequestIsIgnored", kThree, 1, 0,
                   [](TGetOptF* d) {
                       // The dialog must refuse a close request; the digit 2 then answers it.
                       d->close();
                       EXPECT_TRUE(d->isVisible());
                       Key(d, Qt::Key_2);
                   },
                   2},
        OptionCase{"DoubleClick", kThree, 1, 0,
                   [](TGetOptF* d) {
                       QListWidget* list = d->LB1();
                       // item(2) is the third line, so the double-click must answer 3.
                       const QRect r = list->visualItemRect(list->item(2));
                       // The view only takes a double-click on the item it saw pressed.
                       QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
                       QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
                       // The press and release above make the view see this item pressed first.
                       QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
                   },
                   3}),
    [](const ::testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

// With no items both calls return -1 without opening a dialog, so no answer is scheduled here; a
// dialog that did open would block the test.
TEST(ChooseOption, EmptyListAnswersWithoutShowing) {
    EXPECT_EQ(ChooseOption(nullptr, {}, QStringLiteral("x"), 1), -1);
    EXPECT_EQ(ChooseOptionText(nullptr, QString(), QStringLiteral("x"), 1), -1);
}

// Three items show, with the spaces around each bar removed, and Return answers the preselected
// first line with 1.
TEST(ChooseOption, TextIsSplitAtBarsAndTrimmed) {
    QStringList items;
    WhenModalShows([&](QWidget* m) {
        auto* d = qobject_cast<TGetOptF*>(m);
        for (int i = 0; i < d->LB1()->count(); ++i) items.append(d->LB1()->item(i)->text());
        Key(d, Qt::Key_Return);
    });
    EXPECT_EQ(ChooseOptionText(nullptr, QStringLiteral("Μόνιμος Καθηγητής| Έκτακτος Καθηγητής |Διοικητικός"),
                               QStringLiteral("Επίλεξτε:"), 1),
              1);
    EXPECT_EQ(items, (QStringList{"Μόνιμος Καθηγητής", "Έκτακτος Καθηγητής", "Διοικητικός"}));
}

struct TextCase {
    const char* name;
    // 0 stands for no maximum, which the dialog turns into 255.
    int maxLength;
    const char* preset;
    const char* typed;
    // Each case ends the dialog a different way; every way must still return the edit's text.
    std::function<void(QWidget*)> close;
    const char* expected;
};
// Failures name the case, not its bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class AskStringAnswers : public ::testing::TestWithParam<TextCase> {};

TEST_P(AskStringAnswers, ReturnsTheEditsTextHoweverClosed) {
    const TextCase& c = GetParam();
    QString caption;
    WhenModalShows([&](QWidget* m) {
        caption = m->windowTitle();
        auto* edit = qobject_cast<TGetInpStrF*>(m)->ED1();
        edit->setFocus();
        // Moving the cursor to the end makes typing append to the preset, so "12" and "34" give
        // "1234".
        edit->end(false);
        QTest::keyClicks(edit, QString::fromUtf8(c.typed));
        c.close(m);
    });
    // The prompt passed to AskString becomes the window title, which the callback recorded.
    const QString answer = AskString(c.maxLength, QStringLiteral("Αριθμός Μητρώου Σπουδαστή. πχ 1234 (αριθμός)"),
                                     QString::fromUtf8(c.preset));
    EXPECT_EQ(answer, QString::fromUtf8(c.expected));
    EXPECT_EQ(caption, QStringLiteral("Αριθμός Μητρώου Σπουδαστή. πχ 1234 (αριθμός)"));
}

// With a maximum of 5 the edit keeps only the first five typed characters, and Escape or the close
// box still return what was typed.
INSTANTIATE_TEST_SUITE_P(
    Cases, AskStringAnswers,
    ::testing::Values(TextCase{"OkKeepsTheTyping", 5, "12", "34",
                               [](QWidget* m) { ClickButton(m, QStringLiteral("OKBtn2")); }, "1234"},
                      TextCase{"MaximumLengthCutsTheTyping", 5, "", "1234567",
                               [](QWidget* m) { PressKey(m, Qt::Key_Return); }, "12345"},
                      TextCase{"CloseBoxStillReturnsTheText", 5, "9", "8", [](QWidget* m) { m->close(); }, "98"},
                      TextCase{"EscapeStillReturnsTheText", 0, "", "abc",
                               [](QWidget* m) { PressKey(m, Qt::Key_Escape); }, "abc"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(AskString, NoMaximumMeans255) {
    WhenModalShows([](QWidget* m) {
        // A maximum of 0 leaves the edit with 255 characters as its limit.
        EXPECT_EQ(qobject_cast<TGetInpStrF*>(m)->ED1()->maxLength(), 255);
        m->close();
    });
    AskString(0, QStringLiteral("x"), QString());
}

// ShowSQLText joins the lines with newlines into M1; OK splits the edited text back into lines,
// and Cancel leaves them untouched.
TEST(ShowSQLText, ModalWindowCopiesTheEditedTextBackOnOk) {
    QStringList lines = {QStringLiteral("select 1"), QStringLiteral("from DUAL")};
    WhenModalShows([](QWidget* m) {
        auto* window = qobject_cast<TSQLShowF*>(m);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("SQLShowF"));
        EXPECT_EQ(window->M1()->toPlainText(), QStringLiteral("select 1\nfrom DUAL"));
        window->M1()->setPlainText(QStringLiteral("select 2\nfrom DUAL"));
        ClickButton(m, QStringLiteral("OKBut"));
    });
    EXPECT_EQ(ShowSQLText(lines), QDialog::Accepted);
    EXPECT_EQ(lines, (QStringList{"select 2", "from DUAL"}));

    WhenModalShows([](QWidget* m) {
        qobject_cast<TSQLShowF*>(m)->M1()->setPlainText(QStringLiteral("changed"));
        ClickButton(m, QStringLiteral("CancelBut"));
    });
    // The Cancel round edits M1 too, so the unchanged lines show that rejecting discards the edit.
    EXPECT_EQ(ShowSQLText(lines), QDialog::Rejected);
    EXPECT_EQ(lines, (QStringList{"select 2", "from DUAL"}));
}

// Once CreateSQLWindow has made the window, further calls return that same window, and ShowSQLText
// only refills it, shows it without modality and returns 2 at once, so no answer is scheduled.
TEST(ShowSQLText, ExistingWindowIsRefreshedWithoutWaiting) {
    TSQLShowF* window = CreateSQLWindow();
    EXPECT_EQ(CreateSQLWindow(), window);
    QStringList lines = {QStringLiteral("select * from STUD")};
    EXPECT_EQ(ShowSQLText(lines), 2);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->M1()->toPlainText(), QStringLiteral("select * from STUD"));
    lines = {QStringLiteral("select 3")};
    EXPECT_EQ(ShowSQLText(lines), 2);
    EXPECT_EQ(window->M1()->toPlainText(), QStringLiteral("select 3"));
    // After destroying, SQLWindow is null again, so ShowSQLText goes back to the modal dialog the
    // previous test answers.
    DestroySQLWindow();
    EXPECT_EQ(SQLWindow(), nullptr);
}

}  // namespace
}  // namespace velmora
