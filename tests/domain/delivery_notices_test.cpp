// The line of new grades a student's main window shows.
#include <gtest/gtest.h>

#include "domain/delivery_notices.h"

namespace velmora {
namespace {

// Kinds 1 to 3 and 0 have their own words. Any other kind, such as 4 or -1, gives an empty word.
TEST(NewGradesLineTest, KindWordsAreTheDeliveryWindowsOwn) {
    const struct {
        int kind;
        const char* word;
    } cases[] = {{1, "Πρόοδος"}, {2, "Α' Εξεταστική"}, {3, "Β' Εξεταστική"}, {0, "Τελική Βαθμολογία"}, {4, ""},
                 {-1, ""}};
    for (const auto& c : cases) EXPECT_EQ(DeliveryKindWord(c.kind), QString::fromUtf8(c.word)) << c.kind;
}

// No courses give an empty line. The course name's trailing blank is trimmed. A course is listed
// once for each kind, in the given order, joined by ", ". A kind with no word (9) leaves the bare
// name.
TEST(NewGradesLineTest, TheLineNamesEachCourseWithItsKind) {
    EXPECT_EQ(NewGradesLine({}), QString());
    EXPECT_EQ(NewGradesLine({{QStringLiteral("Φυσική Ι "), 2}}),
              QStringLiteral("Νέοι βαθμοί: Φυσική Ι (Α' Εξεταστική)"));
    EXPECT_EQ(
        NewGradesLine(
            {{QStringLiteral("Μαθηματικά Ι"), 1}, {QStringLiteral("Μαθηματικά Ι"), 0}, {QStringLiteral("Χημεία"), 9}}),
        QStringLiteral("Νέοι βαθμοί: Μαθηματικά Ι (Πρόοδος), Μαθηματικά Ι (Τελική Βαθμολογία), Χημεία"));
}

}  // namespace
}  // namespace velmora
