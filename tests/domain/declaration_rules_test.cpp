// The declaration rules without a server: worked examples, one table per rule.
#include <gtest/gtest.h>

#include <QString>

#include <ostream>

#include "domain/declaration_rules.h"
#include "domain_test_support.h"
#include "util/strings.h"

namespace velmora {

// Readable values in failure messages.
void PrintTo(const Ticks& t, std::ostream* os) {
    *os << "{attend=" << t.attend << ", finalOnly=" << t.finalOnly << '}';
}
// googletest finds these overloads by argument lookup in this namespace and uses them to print
// sums and ticks when an expectation fails, compulsory values before the others.
void PrintTo(const DeclSums& s, std::ostream* os) {
    *os << "{units " << s.unitsCompulsory << '+' << s.unitsOther << ", hours " << s.hoursCompulsory << '+'
        << s.hoursOther << ", workload " << s.workloadCompulsory << '+' << s.workloadOther << ", courses "
        << s.coursesCompulsory << '+' << s.coursesOther << '}';
}

namespace {

// The expected texts are Greek, so literals go through UTF-8 to compare equal with the code's
// QStrings.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Units, workload and hours are summed separately for compulsory and other courses. Courses are
// counted by code, so M1's two parts count once. Compulsory units are 5 + 1.5 + 6 = 12.5, workload
// 3 + 1 + 4 = 8 and hours 4 + 2 + 5 = 11. An empty list gives a default-built DeclSums.
TEST(DeclarationTotals, SplitByCompulsoryAndCountWholeCourses) {
    // Two parts (theory, lab) of the compulsory course M1, one compulsory
    // M2, and two optional courses O1, O2.
    const std::vector<DeclCourse> courses = {
        {5.0, 3, 4, true, S("M1")},  {1.5, 1, 2, true, S("M1")},  {6.0, 4, 5, true, S("M2")},
        {3.0, 2, 3, false, S("O1")}, {2.5, 1, 2, false, S("O2")},
    };
    DeclSums expected;
    expected.unitsCompulsory = 12.5;
    expected.workloadCompulsory = 8;
    expected.hoursCompulsory = 11;
    expected.coursesCompulsory = 2;
    expected.unitsOther = 5.5;
    expected.workloadOther = 3;
    expected.hoursOther = 5;
    expected.coursesOther = 2;
    EXPECT_EQ(SumCourses(courses), expected);
    EXPECT_EQ(SumCourses({}), DeclSums{});
}

// No tick is saved as "", attendance alone as "0" and both ticks as "1", and each of these reads
// back the same way.
TEST(DeclarationTicks, StateAndTicksBothWays) {
    const struct {
        Ticks ticks;
        const char* state;
    } cases[] = {
        {{false, false}, ""},
        {{true, false}, "0"},
        {{true, true}, "1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StateOfTicks(c.ticks), S(c.state));
        EXPECT_EQ(TicksOfState(S(c.state)), c.ticks) << c.state;
    }
    // "Final exam only" alone is saved as "1" (and reads back with both).
    EXPECT_EQ(StateOfTicks({false, true}), S("1"));
    // Any other saved value is an attendance.
    EXPECT_EQ(TicksOfState(S("2")), (Ticks{true, false}));
}

// finalOnlyWasOff tells whether final-exam-only was off before the edit. Turning it on also ticks
// attendance. If it was already on and attendance is now off, both ticks clear.
TEST(DeclarationTicks, RulesWhenAnEditIsPosted) {
    const struct {
        Ticks edited;
        bool finalOnlyWasOff;
        Ticks posted;
        const char* why;
    } cases[] = {
        {{false, true}, true, {true, true}, "ticking final exam only ticks attendance"},
        {{false, true}, false, {false, false}, "attendance taken off clears final exam only"},
        {{true, true}, false, {true, true}, "both stay"},
        {{true, false}, true, {true, false}, "attendance alone stays"},
        {{false, false}, true, {false, false}, "nothing stays nothing"},
    };
    for (const auto& c : cases) EXPECT_EQ(ApplyTickRules(c.edited, c.finalOnlyWasOff), c.posted) << c.why;
}

// A finalized row can never change. Otherwise a positive eligibility allows a change, while -1 or
// NoInt allow one only on a row that is already declared, so the student can still take it off.
TEST(DeclarationRows, WhoMayChangeARowAndWhatAFilterShows) {
    const struct {
        bool finalized;
        int eligibility;
        bool declared;
        bool mayChange;
    } changes[] = {
        {false, 1, false, true},    {false, 3, false, true}, {false, 0, false, false},
        {false, -1, false, false},  {false, -1, true, true}, {false, NoInt, false, false},
        {false, NoInt, true, true}, {true, 1, false, false}, {true, -1, true, false},
    };
    for (const auto& c : changes)
        EXPECT_EQ(MayChangeRow(c.finalized, c.eligibility, c.declared), c.mayChange)
            << c.finalized << ' ' << c.eligibility << ' ' << c.declared;

    // kAllowed shows only a positive eligibility, even for a declared row. kDeclared shows only
    // declared rows, whatever their eligibility.
    const struct {
        DeclFilter filter;
        int eligibility;
        bool attend;
        bool shown;
    } filters[] = {
        {DeclFilter::kAll, -3, false, true},     {DeclFilter::kAllowed, 1, false, true},
        {DeclFilter::kAllowed, 0, true, false},  {DeclFilter::kAllowed, NoInt, false, false},
        {DeclFilter::kDeclared, -1, true, true}, {DeclFilter::kDeclared, 2, false, false},
    };
    for (const auto& c : filters)
        EXPECT_EQ(FilterAdmits(c.filter, c.eligibility, c.attend), c.shown)
            << static_cast<int>(c.filter) << ' ' << c.eligibility << ' ' << c.attend;
}

// A row counts when either tick is set, it needs a textbook and it has none. Row 104, with
// final-exam-only alone, is the first such row and hides 105. With no such row the result is an
// empty QString.
TEST(DeclarationTextbooks, TheFirstDeclaredRowWithoutItsTextbook) {
    const std::vector<TextbookRow> rows = {
        {S("101"), {false, false}, true, QString()},  // not declared
        {S("102"), {true, false}, false, QString()},  // needs none
        {S("103"), {true, false}, true, S("M7")},     // has one
        {S("104"), {false, true}, true, QString()},   // final exam only, none
        {S("105"), {true, false}, true, QString()},
    };
    EXPECT_EQ(FirstMissingTextbook(rows), S("104"));
    EXPECT_EQ(FirstMissingTextbook({rows[0], rows[1], rows[2]}), QString());
}

// Each row carries its code, its saved state and saved textbook, its ticks now and its textbook
// now. A newly ticked row is inserted with its state and textbook. A row whose state or textbook
// changed is updated. A row whose ticks were cleared is deleted. Unchanged and never-declared rows
// write nothing, so a block of only those is empty.
TEST(DeclarationSaving, OneStatementPerChangedRow) {
    const std::vector<DeclRowChange> rows = {
        {S("DE10101"), QString(), QString(), {true, false}, QString()},   // newly declared
        {S("DE10102"), S("0"), QString(), {true, true}, S("M1")},         // to final exam, with a textbook
        {S("DE10103"), S("1"), S("M2"), {false, false}, S("M2")},         // taken off
        {S("DE10104"), S("0"), S("M3"), {true, false}, S("M3")},          // unchanged
        {S("DE10105"), QString(), QString(), {false, false}, QString()},  // never declared
    };
    EXPECT_EQ(DeclarationChangeBlock(S("42"), S("DE00002"), rows),
              S(" insert into CLASSD(STREG,STID,CLID,TELIKO, MEDID) values (42,'DE00002','DE10101','0','' ) ; "
                " update CLASSD set COMM=COMM  , TELIKO ='1' , MEDID ='M1' where STREG=42 and CLID='DE10102' ;"
                " delete from CLASSD where STREG=42 and CLID='DE10103' ;"));
    EXPECT_EQ(DeclarationChangeBlock(S("42"), S("DE00002"), {rows[3], rows[4]}), QString());
}

// Every text value has its single quotes doubled, so the student, class and textbook stay
// literals. The registration number goes in unquoted.
TEST(DeclarationSaving, QuotesEveryText) {
    const std::vector<DeclRowChange> rows = {{S("X' or '1'='1"), QString(), QString(), {true, false}, S("a'b")}};
    EXPECT_EQ(
        DeclarationChangeBlock(S("7"), S("O'NEIL"), rows),
        S(" insert into CLASSD(STREG,STID,CLID,TELIKO, MEDID) values (7,'O''NEIL','X'' or ''1''=''1','0','a''b' ) ; "));
}

// The first field picks what is checked: 1 is total hours (20 + 6 = 26), 2 is total workload
// (30.6, shown as 31), 3 is the course counts with the second limit for other courses, 4 is
// compulsory hours and 5 is compulsory units (24.5, shown as 25). Kinds 0 and 9 find nothing.
TEST(DeclarationChecker, LimitsOfTheDepartment) {
    DeclSums sums;
    sums.hoursCompulsory = 20;
    sums.hoursOther = 6;
    sums.workloadCompulsory = 28.6;
    sums.workloadOther = 2;
    sums.unitsCompulsory = 24.5;
    sums.coursesCompulsory = 7;
    sums.coursesOther = 3;
    const struct {
        DeclLimit limit;
        QStringList lines;
    } cases[] = {
        {{1, 25, 0}, {S("Ώρες :26 υπερβαίνουν το όριο : 25")}},
        {{1, 26, 0}, {}},  // at the limit is allowed
        {{2, 30, 0}, {S("Φόρτος Εργασίας :31 υπερβαίνει το όριο : 30")}},
        {{3, 6, 2},
         {S("Αριθμός Υποχρεωτικών Μαθημάτων :7 υπερβαίνει το όριο : 6"),
          S("Αριθμός Προαιρετικών Μαθημάτων :3 υπερβαίνει το όριο : 2")}},
        {{3, 7, 0}, {}},  // no second limit: other courses are not counted
        {{4, 19, 0}, {S("Ώρες Υποχρ.Μαθημάτων :20 υπερβαίνει το όριο : 19")}},
        {{5, 24, 0}, {S("Διδ.Μον. Υποχρ.Μαθημάτων :25 υπερβαίνει το όριο : 24")}},
        {{0, 1, 1}, {}},
        {{9, 1, 1}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LimitFindings(sums, c.limit), c.lines) << c.limit.kind << '/' << c.limit.limit;
}

}  // namespace
}  // namespace velmora
