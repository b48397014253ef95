/*
 * Tests the numbered message table: AddMess stores texts by number, MessText, MessTextNo and
 * MessTextNoFmt look them up, and FormatMessage fills %s places. The fixture destroys the table
 * and resets the global DebugLevel around each test. It also routes duplicate-number reports into
 * a list so they can be checked rather than shown. RegisterProgramMessages loads the program's own
 * texts before the lookup tests.
 */
#include "dialogs/message_table.h"
#include "util/startup.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

class MessageTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A table left by an earlier test would keep its numbers and break the duplicate and
        // fallback checks.
        DestroyMessageTable();
        DebugLevel = 0;
        SetDuplicateMessageReporter([this](const QString& text) { reports.append(text); });
    }
    void TearDown() override {
        DestroyMessageTable();
        DebugLevel = 0;
        // The reporter set in SetUp captures this fixture, so it is swapped for one that captures
        // nothing before the fixture goes away.
        SetDuplicateMessageReporter([](const QString&) {});
    }
    QStringList reports;
};

TEST_F(MessageTableTest, BeforeCreationTextNamesTheNumber) { EXPECT_EQ(MessText(5), "MessNo:5"); }

TEST_F(MessageTableTest, RegisteredTextsAndNumberFallbacks) {
    RegisterProgramMessages();
    struct Case {
        int number;
        int debugLevel;
        QString expected;
    };
    const Case cases[] = {
        {5, 0, "Λάθος Αριθμητική Τιμή"},
        {6, 0, "Υποχρεωτικό Πεδίο !"},
        {23, 0, "Δεν έχετε εξουσιοδότηση να εκτελέσετε την εργασία αυτή!"},
        {5, 1, "005Λάθος Αριθμητική Τιμή"},
        {17, 0, "Αριθμός : 017"},
        {17, 1, "Αριθμός : 017"},    // the debug prefix is only for found texts
        {1234, 0, "Αριθμός : ***"},  // four digits do not fit three places
    };
    for (const auto& c : cases) {
        DebugLevel = c.debugLevel;
        // MessTextNo pads the number to three places: 17 gives "017", and level 1 puts "005"
        // before text 5, while 1234 is too wide and shows "***".
        EXPECT_EQ(MessTextNo(c.number), c.expected) << c.number << " level " << c.debugLevel;
    }
    // Once the table exists, MessText gives an empty string for a number not in it.
    EXPECT_EQ(MessText(17), "");
}

TEST_F(MessageTableTest, FormattedMessageFillsPlaceholders) {
    RegisterProgramMessages();
    EXPECT_EQ(MessTextNoFmt(16, {"300"}),
              "Το πλάτος εκτύπωσης (300) ξεπερνά τα καθορισμένα (στις παραμέτρους εκτυπωτή) όρια!");
    DebugLevel = 1;
    EXPECT_EQ(MessTextNoFmt(16, {"80"}).left(3), "016");
    // An unknown number gets the numbered fallback and its arguments are not used.
    EXPECT_EQ(MessTextNoFmt(99, {"x"}), "Αριθμός : 099");
}

TEST_F(MessageTableTest, DuplicateKeepsFirstTextAndReportsIt) {
    // AddMess returns the 1-based position of a new entry.
    EXPECT_EQ(AddMess(100, "first"), 1);
    EXPECT_EQ(AddMess(101, "second"), 2);
    EXPECT_EQ(AddMess(100, "again"), 0);  // index of the existing entry
    EXPECT_EQ(MessText(100), "first");
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.first(), "Δύο Messages με το ίδιο Νο : 100 old=<first>. New=<again>");
}

TEST_F(MessageTableTest, EmptyTextIsStoredAsUnderscore) {
    AddMess(7, "");
    EXPECT_EQ(MessText(7), "_");
}

// %% gives one %, a %s without an argument becomes empty, extra arguments are dropped and a lone
// trailing % stays.
TEST(FormatMessageTest, Placeholders) {
    struct Case {
        QString format;
        QStringList args;
        QString expected;
    };
    const Case cases[] = {
        {"a %s b %s", {"1", "2"}, "a 1 b 2"}, {"100%% %s", {"x"}, "100% x"},
        {"%s and %s", {"only"}, "only and "}, {"no placeholders", {"x"}, "no placeholders"},
        {"trailing %", {}, "trailing %"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatMessage(c.format, c.args), c.expected) << c.format.toStdString();
}

}  // namespace
}  // namespace velmora
