// When grades of a class may still change: active flag, state, deliveries
// and deadlines against today.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "domain/grade_deadlines.h"
#include "domain_test_support.h"
#include "util/dates.h"

namespace velmora {
namespace {

// Today is fixed so that every deadline is judged against a known day, not the clock.
const QDate kToday(2026, 12, 13);

// Day(-1) is the day before kToday, written by DateStr, so expected messages match the text the
// rule quotes.
QString Day(int offset) { return DateStr(kToday.addDays(offset)); }

// An active class in grading with nothing delivered and no deadlines.
ClassGradeFacts OpenClass() {
    // Both the active flag and the state are strings, and "1" is the value that lets grading go
    // on.
    ClassGradeFacts facts;
    facts.isActive = QStringLiteral("1");
    facts.state = QStringLiteral("1");
    return facts;
}

// Each row holds the grade kind that is checked and the expected answer. The message stays empty
// when change is allowed and for the refused kinds 0 and 4.
struct Case {
    const char* what;
    ClassGradeFacts facts;
    int kind;
    bool allowed;
    QString message;
};

// Every case starts from OpenClass, so a case differs from an open class only by what change sets.
ClassGradeFacts With(std::function<void(ClassGradeFacts&)> change) {
    ClassGradeFacts facts = OpenClass();
    change(facts);
    return facts;
}

std::vector<Case> Cases() {
    // The delivery carries a time of day, and the expected messages quote it unchanged.
    const QString deliveredAt = Day(-3) + QStringLiteral(" 10:15:00");
    return {
        {"nothing set", OpenClass(), 1, true, {}},
        {"kind 3, nothing set", OpenClass(), 3, true, {}},
        {"inactive", With([](auto& f) { f.isActive = QStringLiteral("0"); }), 1, false, InactiveClassText()},
        {"active flag empty", With([](auto& f) { f.isActive.clear(); }), 2, false, InactiveClassText()},
        {"state 2", With([](auto& f) { f.state = QStringLiteral("2"); }), 1, false,
         QStringLiteral("Η κατάσταση της τάξης (2)  δεν επιτρέπει αλλαγές στην βαθμολογία!")},
        {"state 0", With([](auto& f) { f.state = QStringLiteral("0"); }), 1, false,
         ClassStateText(QStringLiteral("0"))},
        {"inactive comes before state", With([](auto& f) {
             // The class is both inactive and in a refusing state. Only the inactive text is
             // expected, so the active flag is checked first.
             f.isActive = QStringLiteral("0");
             f.state = QStringLiteral("2");
         }),
         1, false, InactiveClassText()},
        {"kind 4", OpenClass(), 4, false, {}},
        {"kind 0", OpenClass(), 0, false, {}},
        {"state refuses before the kind", With([](auto& f) { f.state = QStringLiteral("2"); }), 4, false,
         ClassStateText(QStringLiteral("2"))},
        {"kind 2 delivered", With([&](auto& f) { f.delivered[2] = deliveredAt; }), 2, false,
         QStringLiteral("Η βαθμολογία έχει παραδοθεί στις ") + deliveredAt +
             QStringLiteral(". Δεν επιτρέπονται αλλαγές!")},
        {"kind 1 open beside a delivered kind 2",
         With([&](auto& f) {
             // A delivery of kind 2 does not close kind 1, whose own deadline is today.
             f.delivered[2] = deliveredAt;
             f.deadlines[1] = Day(0);
         }),
         1,
         true,
         {}},
        {"final grades delivered", With([&](auto& f) { f.delivered[0] = deliveredAt; }), 3, false,
         QStringLiteral("Η οριστική βαθμολογία έχει παραδοθεί στις ") + deliveredAt +
             QStringLiteral(". Δεν επιτρέπονται αλλαγές!")},
        {"own delivery comes before the final one", With([&](auto& f) {
             // The final delivery in slot 0 and kind 1's own delivery are both set. The message
             // names kind 1's delivery, so it is checked first.
             f.delivered[0] = Day(-1);
             f.delivered[1] = deliveredAt;
         }),
         1, false, KindDeliveredText(deliveredAt)},
        {"deadline yesterday", With([](auto& f) { f.deadlines[1] = Day(-1); }), 1, false,
         QStringLiteral("Η προθεσμία παράδοσης της βαθμολογίας ήταν ") + Day(-1) +
             QStringLiteral(". Δεν επιτρέπονται αλλαγές!")},
        {"deadline today", With([](auto& f) { f.deadlines[1] = Day(0); }), 1, true, {}},
        {"deadline tomorrow", With([](auto& f) { f.deadlines[3] = Day(1); }), 3, true, {}},
        {"deadline with a time of day", With([](auto& f) { f.deadlines[2] = Day(-1) + QStringLiteral(" 23:59:00"); }),
         2, false, DeadlinePassedText(Day(-1))},
        {"another kind's deadline passed", With([](auto& f) { f.deadlines[2] = Day(-10); }), 1, true, {}},
        {"final deadline passed does not close a kind", With([](auto& f) { f.deadlines[0] = Day(-10); }), 2, true, {}},
        {"delivery date before 1900 reads as none",
         With([](auto& f) { f.delivered[1] = QStringLiteral("30/12/1899"); }),
         1,
         true,
         {}},
    };
}

// Both allowed and message are compared for every row, and c.what names the failing row.
TEST(GradeChangeRuleTest, TableOfClassRows) {
    for (const Case& c : Cases()) {
        // kToday is passed in, so a deadline equal to it still allows change, while one a day
        // earlier refuses it.
        const GradeChangeAnswer answer = ClassGradeChangeAnswer(c.facts, c.kind, kToday);
        EXPECT_EQ(answer.allowed, c.allowed) << c.what;
        EXPECT_EQ(answer.message, c.message) << c.what;
    }
}

TEST(GradeChangeRuleTest, KindLevelCheckIgnoresActiveFlagAndState) {
    // Default facts have an empty active flag and state, which the class-level check refuses as
    // inactive.
    ClassGradeFacts facts;  // neither active nor in state 1
    EXPECT_TRUE(KindChangeAnswer(facts, 2, kToday).allowed);
    facts.deadlines[2] = Day(-1);
    // Only the deadline refuses here, with the same text as the class-level check.
    EXPECT_EQ(KindChangeAnswer(facts, 2, kToday).message, DeadlinePassedText(Day(-1)));
}

// The time part is dropped and the earlier date wins. For example, 07/03/2026 09:00:00 against
// 06/03/2026 gives 06/03/2026, and two empty inputs give an empty text.
TEST(GradeChangeRuleTest, AllowDateIsTheEarlierOfDeliveryAndDeadline) {
    EXPECT_EQ(AllowDateText(QString(), QString()), QString());
    EXPECT_EQ(AllowDateText(QStringLiteral("05/03/2026 12:00:00"), QString()), QStringLiteral("05/03/2026"));
    EXPECT_EQ(AllowDateText(QString(), QStringLiteral("06/03/2026")), QStringLiteral("06/03/2026"));
    EXPECT_EQ(AllowDateText(QStringLiteral("07/03/2026 09:00:00"), QStringLiteral("06/03/2026")),
              QStringLiteral("06/03/2026"));
    EXPECT_EQ(AllowDateText(QStringLiteral("01/03/2026"), QStringLiteral("06/03/2026")), QStringLiteral("01/03/2026"));
}

}  // namespace
}  // namespace velmora
