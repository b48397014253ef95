/*
 * Tests the message window TzzErrorF and the calls that show it. Prepare sets the caption, text,
 * height, scroll bars and buttons from the text and its MessageKind; ShowMess, AskConfirm and the
 * numbered ShowMessNo calls show it modally. AnswerWith schedules an answer and copies into a Seen
 * what the shown window held, so tests check it after the blocking call returns. NumberedMessages
 * reloads the program's message table around each test, and the last test checks that
 * SaveMessageCopy writes mess.txt into the directory named by TEMP.
 */
#include <ostream>
#include "dialogs/message_table.h"
#include "dialogs/message_window.h"
#include "util/startup.h"
#include "widget_test_support.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using testing::ClickButton;
using testing::PressKey;
using testing::WhenModalShows;

// What the shown window looked like when the test answered it.
struct Seen {
    QString caption;
    QString text;
    int height = 0;
    bool cancelVisible = false;
};

// seen must outlive the blocking show call that follows, which holds for a local of the calling
// test.
void AnswerWith(std::function<void(QWidget*)> answer, Seen* seen) {
    WhenModalShows([answer = std::move(answer), seen](QWidget* modal) {
        auto* window = qobject_cast<TzzErrorF*>(modal);
        ASSERT_NE(window, nullptr);
        seen->caption = window->windowTitle();
        seen->text = window->M1()->toPlainText();
        seen->height = window->height();
        // isVisible is true only while the window is shown, so it is read here inside the loop;
        // tests that only call Prepare use isHidden instead.
        seen->cancelVisible = window->CancelBtn()->isVisible();
        answer(modal);
    });
}

struct SizeCase {
    int lines;
    int height;
    bool scrollBars;
};
// Failures name the case, not its bytes.
void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.lines << " lines -> " << c.height << " px" << (c.scrollBars ? " with scroll bars" : "");
}

class MessageWindowSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(MessageWindowSize, HeightAndScrollBarsFollowTheLineCount) {
    const SizeCase c = GetParam();
    QStringList lines;
    for (int i = 0; i < c.lines; ++i) lines.append(QStringLiteral("line %1").arg(i + 1));
    TzzErrorF window;
    window.Prepare(lines.join(QLatin1Char('\n')), MessageKind::Message);
    EXPECT_EQ(window.LineCount(), c.lines);
    EXPECT_EQ(window.height(), c.height);
    const Qt::ScrollBarPolicy expected = c.scrollBars ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    EXPECT_EQ(window.M1()->verticalScrollBarPolicy(), expected);
    EXPECT_EQ(window.M1()->horizontalScrollBarPolicy(), expected);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Μήνυμα Lines=%1").arg(c.lines));
}

// The height is 16 px per line plus 60, kept between 120 and 400: 3 lines give 108 and are raised
// to 120, 20 give 380, and 30 give 540 and are cut to 400; scroll bars turn on from 21 lines.
INSTANTIATE_TEST_SUITE_P(Lines, MessageWindowSize,
                         ::testing::Values(SizeCase{0, 120, false}, SizeCase{1, 120, false}, SizeCase{3, 120, false},
                                           SizeCase{4, 124, false}, SizeCase{20, 380, false}, SizeCase{21, 396, true},
                                           SizeCase{30, 400, true}, SizeCase{200, 400, true}));

TEST(MessageWindow, LineFeedsSplitTheTextIntoMemoLines) {
    Seen seen;
    AnswerWith([](QWidget* m) { ClickButton(m, QStringLiteral("OKBtn")); }, &seen);
    ShowMess(QStringLiteral("a\nb"));
    EXPECT_EQ(seen.caption, QStringLiteral("Μήνυμα Lines=2"));
    EXPECT_EQ(seen.text, QStringLiteral("a\nb"));
    EXPECT_FALSE(seen.cancelVisible);
    // MessageLines treats \r\n like \n and drops the empty line after a final line feed, but keeps
    // an empty line between two others.
    EXPECT_EQ(MessageLines(QStringLiteral("a\r\nb\n")), (QStringList{"a", "b"}));
    EXPECT_EQ(MessageLines(QStringLiteral("a\n\nb")), (QStringList{"a", "", "b"}));
}

TEST(MessageWindow, ShownWindowHasTheComputedHeight) {
    Seen seen;
    AnswerWith([](QWidget* m) { ClickButton(m, QStringLiteral("OKBtn")); }, &seen);
    ShowMess(QStringLiteral("one line"));
    // One line gives the least height; the thirty-line message below is cut to the 400 px most.
    EXPECT_EQ(seen.height, 120);
    QStringList thirty;
    for (int i = 0; i < 30; ++i) thirty.append(QString::number(i));
    AnswerWith([](QWidget* m) { ClickButton(m, QStringLiteral("OKBtn")); }, &seen);
    ShowMess(thirty.join(QLatin1Char('\n')));
    EXPECT_EQ(seen.height, 400);
}

TEST(MessageWindow, MessageCentresItsOnlyButton) {
    TzzErrorF window;
    window.Prepare(QStringLiteral("x"), MessageKind::Message);
    EXPECT_TRUE(window.CancelBtn()->isHidden());
    // A message hides Cancel and puts OK at half the client width less half its own width.
    EXPECT_EQ(window.OKBtn()->x(), TzzErrorF::kClientWidth / 2 - window.OKBtn()->width() / 2);
    EXPECT_EQ(window.OKBtn()->text(), QStringLiteral("ΟΚ"));
}

// The checker's report opens with a ruler of 57 "=": it stays one line, and
// the window grows to hold it, its only button still in the middle.
TEST(MessageWindow, ARulerLineDoesNotWrap) {
    // The window must be exposed before the text layout has its lines, so the check below runs
    // after show and the wait.
    const QString report = QString(57, QLatin1Char('=')) +
                           QStringLiteral("\nΦοιτητής : DE00002-Παπαδόπουλος Γεώργιος 061<5>\n") +
                           QStringLiteral("=============== Σφάλματα που εντοπίστηκαν ===============\n") +
                           QString(61, QLatin1Char('-')) + QStringLiteral("\n\n");
    TzzErrorF window;
    window.Prepare(report, MessageKind::Message);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QTextDocument* document = window.M1()->document();
    // One layout line per block means no line was wrapped.
    for (int block = 0; block < document->blockCount(); ++block)
        EXPECT_EQ(document->findBlockByNumber(block).layout()->lineCount(), 1)
            << document->findBlockByNumber(block).text().toStdString();
    EXPECT_GE(window.width(), TzzErrorF::kClientWidth);
    // The button is centred on the grown width, not on kClientWidth.
    EXPECT_EQ(window.OKBtn()->x(), window.width() / 2 - window.OKBtn()->width() / 2);
    // The window was shown outside any modal loop, so it is hidden here by hand.
    window.hide();
}

TEST(MessageWindow, QuestionShowsBothButtonsWithOkAsDefault) {
    TzzErrorF window;
    window.Prepare(QStringLiteral("a\nb"), MessageKind::Question);
    EXPECT_FALSE(window.CancelBtn()->isHidden());
    // OK is the default button, which is why Return confirms in the cases below.
    EXPECT_TRUE(window.OKBtn()->isDefault());
    EXPECT_EQ(window.CancelBtn()->text(), QStringLiteral("Άκυρο"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Ερώτηση Lines=2"));
}

struct AnswerCase {
    const char* name;
    std::function<void(QWidget*)> answer;
    bool confirmed;
};
// Failures name the case, not its bytes.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class AskConfirmAnswers : public ::testing::TestWithParam<AnswerCase> {};

// AskConfirm returns true only for OK or Return on the default button; Cancel, Escape and the
// close box all give false, and the window always shows Cancel.
TEST_P(AskConfirmAnswers, OnlyOkConfirms) {
    const AnswerCase& c = GetParam();
    Seen seen;
    AnswerWith(c.answer, &seen);
    EXPECT_EQ(AskConfirm(QStringLiteral("Συνέχεια?")), c.confirmed);
    EXPECT_EQ(seen.caption, QStringLiteral("Ερώτηση Lines=1"));
    EXPECT_TRUE(seen.cancelVisible);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AskConfirmAnswers,
    ::testing::Values(AnswerCase{"OkButton", [](QWidget* m) { ClickButton(m, QStringLiteral("OKBtn")); }, true},
                      AnswerCase{"EnterOnDefault", [](QWidget* m) { PressKey(m, Qt::Key_Return); }, true},
                      AnswerCase{"CancelButton", [](QWidget* m) { ClickButton(m, QStringLiteral("CancelBtn")); },
                                 false},
                      AnswerCase{"Escape", [](QWidget* m) { PressKey(m, Qt::Key_Escape); }, false},
                      AnswerCase{"CloseBox", [](QWidget* m) { m->close(); }, false}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

class NumberedMessages : public ::testing::Test {
protected:
    // Destroying first means RegisterProgramMessages fills an empty table, so no duplicate reports
    // come from texts left by another test.
    void SetUp() override {
        DestroyMessageTable();
        RegisterProgramMessages();
    }
    void TearDown() override {
        // Tests set DebugLevel to 1, which would add number prefixes in later tests.
        DebugLevel = 0;
        DestroyMessageTable();
    }

    // Escape ends both messages and questions, so one answer serves every call; the function
    // returns the text the window showed.
    QString Shown(const std::function<void()>& show) {
        Seen seen;
        AnswerWith([](QWidget* m) { PressKey(m, Qt::Key_Escape); }, &seen);
        show();
        return seen.text;
    }
};

TEST_F(NumberedMessages, ShowsTheTextsOfTheTable) {
    EXPECT_EQ(Shown([] { ShowMessNo(5); }), QStringLiteral("Λάθος Αριθμητική Τιμή"));
    DebugLevel = 1;
    EXPECT_EQ(Shown([] { ShowMessNo(5); }), QStringLiteral("005Λάθος Αριθμητική Τιμή"));
}

TEST_F(NumberedMessages, FormatsArgumentsAndNamesUnknownNumbers) {
    EXPECT_EQ(Shown([] { ShowMessNoFmt(16, {QStringLiteral("300")}); }),
              QStringLiteral("Το πλάτος εκτύπωσης (300) ξεπερνά τα καθορισμένα (στις παραμέτρους εκτυπωτή) όρια!"));
    EXPECT_EQ(Shown([] { ShowMessNo(17); }), QStringLiteral("Αριθμός : 017"));
}

TEST_F(NumberedMessages, DuplicateNumbersAreReportedInTheWindowOnceInstalled) {
    // Once this reporter is installed a duplicate number opens the message window, which Shown
    // answers; the first text stays in the table.
    RegisterMessageWindowReporter();
    const QString text = Shown([] { AddMess(5, QStringLiteral("άλλο")); });
    EXPECT_EQ(text, QStringLiteral("Δύο Messages με το ίδιο Νο : 5 old=<Λάθος Αριθμητική Τιμή>. New=<άλλο>"));
    EXPECT_EQ(MessText(5), QStringLiteral("Λάθος Αριθμητική Τιμή"));
    // Without this, a later duplicate would open a window that no test answers.
    SetDuplicateMessageReporter([](const QString&) {});
}

TEST(MessageCopy, WritesMessTxtIntoTheTemporaryDirectory) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray oldTemp = qgetenv("TEMP");
    qputenv("TEMP", dir.path().toUtf8());
    // The second call writes to the same path, and the file then holds only its lines, each ending
    // in a line feed.
    const QString first = SaveMessageCopy({QStringLiteral("παλιό")});
    const QString path = SaveMessageCopy({QStringLiteral("α"), QStringLiteral("β")});
    // TEMP is restored before any ASSERT can leave the test early.
    qputenv("TEMP", oldTemp);
    EXPECT_EQ(first, path);
    EXPECT_EQ(path, dir.filePath(QStringLiteral("mess.txt")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("α\nβ\n"));
}

}  // namespace
}  // namespace velmora
