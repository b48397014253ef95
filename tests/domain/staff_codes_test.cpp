// The staff list's and editor's rules, case by case.

#include <gtest/gtest.h>

#include "domain/staff_codes.h"

#include <map>

namespace velmora {
namespace {

// A code is the prefix plus five zero-padded digits, one above the highest: "TE00041" gives
// "TE00042". An empty or unreadable highest code starts again at 00001, and a number past 99999
// turns the digits into asterisks.
TEST(StaffCodes, NextCodeAfterTheHighest) {
    struct Case {
        QString prefix, highest, next;
    };
    const Case cases[] = {
        {"TE", "TE00041", "TE00042"}, {"TM", "", "TM00001"},       {"TD", "TD00009", "TD00010"},
        {"TM", "TMxx", "TM00001"},    {"TE", "TE99999", "TE*****"}, {"TM", "TM00099", "TM00100"},
    };
    for (const auto& c : cases) EXPECT_EQ(NextStaffCode(c.prefix, c.highest), c.next) << c.highest.toStdString();
    EXPECT_EQ(HighestStaffCodeSQL("TE"), "select MAX(ID) from STAFF where ID like 'TE%'");
    // Categories 1, 2 and 3 map to TM, TE and TD, and 0 has no prefix.
    EXPECT_EQ(StaffPrefix(1), "TM");
    EXPECT_EQ(StaffPrefix(3), "TD");
    EXPECT_EQ(StaffPrefix(0), "");
}

// The three checks stand for TM, TE and TD in that order. All checked or none checked means no
// filter and category 0, one check gives an equality and its category, and two give an IN list but
// category 0.
TEST(StaffCodes, CategoryConditionAndCategoryOfChecks) {
    struct Case {
        std::array<bool, 3> checked;
        QString condition;
        int category;
    };
    const Case cases[] = {
        {{true, true, true}, "", 0},
        {{false, false, false}, "", 0},
        {{true, false, false}, " (s.KAT='TM') ", 1},
        {{false, true, false}, " (s.KAT='TE') ", 2},
        {{false, false, true}, " (s.KAT='TD') ", 3},
        {{true, false, true}, " ( s.KAT IN ( 'TM','TD' ) ) ", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StaffCategoryCondition("s.KAT", c.checked), c.condition);
        EXPECT_EQ(StaffCategoryOfChecks(c.checked), c.category);
    }
}

// The checks stop at the first refusal and report its field: EPI, then ONO (a lone space counts as
// empty), then AT's presence, format and duplicate, where a leading "*" skips the last two. The
// tax number and AMIKA are optional, but their spaces are stripped before the format and duplicate
// tests, so "090 000 045" meets the taken "090000045".
TEST(StaffCodes, RecordChecksInTheirOrder) {
    // Values other records of the same prefix already hold.
    const std::map<QString, QString> taken = {
        {"AT", "Λ999999"}, {"AFM", "090000045"}, {"AMIKA", "1234567"}};
    // A value counts as a duplicate only when it equals exactly what that column already holds.
    auto duplicate = [&](const QString& column, const QString& value) {
        auto it = taken.find(column);
        return it != taken.end() && it->second == value;
    };
    struct Case {
        StaffRecordFields f;
        QString refusal, field;
    };
    const QString good = "Λ123456";
    const Case cases[] = {
        {{"TM1", "", "Ν", good, "", ""}, "Υποχρεωτικό Πεδίο !", "EPI"},
        {{"TM1", "Ε", " ", good, "", ""}, "Υποχρεωτικό Πεδίο !", "ONO"},
        {{"TM1", "Ε", "Ν", "", "", ""}, "Υποχρεωτικό Πεδίο !", "AT"},
        {{"TM1", "Ε", "Ν", "123", "", ""}, "Εσφαλμένος ή μη συμπληρωμένος Αριθμός Ταυτότητας", "AT"},
        {{"TM1", "Ε", "Ν", "Λ999999", "", ""}, "Υπάρχουν άλλες εγγραφές με τον ίδιο Αριθμό Ταυτότητας", "AT"},
        {{"TM1", "Ε", "Ν", "*ΣΤΡ123", "", ""}, "", ""},  // "*": neither format nor duplicate test
        {{"TM1", "Ε", "Ν", good, "", ""}, "", ""},       // no tax number is accepted
        {{"TM1", "Ε", "Ν", good, "123456789", ""}, "Εσφαλμένος ή μη συμπληρωμένος ΑΦΜ", "AFM"},
        {{"TM1", "Ε", "Ν", good, "12345", ""}, "Εσφαλμένος ή μη συμπληρωμένος ΑΦΜ", "AFM"},
        {{"TM1", "Ε", "Ν", good, "090 000 045", ""}, "Υπάρχουν άλλες εγγραφές με τον ίδιο ΑΦΜ", "AFM"},
        {{"TM1", "Ε", "Ν", good, "*ΔενΥπάρχει", ""}, "", ""},
        {{"TM1", "Ε", "Ν", good, "", " 123 4567 "}, "Υπάρχουν άλλες εγγραφές με τον ίδιο Α.Μ. ΙΚΑ", "AMIKA"},
        {{"TM1", "Ε", "Ν", good, "", "7654321"}, "", ""},
    };
    for (const auto& c : cases) {
        const StaffCheck check = CheckStaffRecord(c.f, duplicate);
        EXPECT_EQ(check.refusal, c.refusal) << c.f.idCard.toStdString() << "/" << c.f.taxNumber.toStdString();
        EXPECT_EQ(check.field, c.field) << c.f.idCard.toStdString();
    }
    // The check also returns the tax number with its spaces removed, in the form that gets stored.
    EXPECT_EQ(CheckStaffRecord({"TM1", "Ε", "Ν", good, "090 000 045", " 12 3"}, [](auto&, auto&) { return false; })
                  .taxNumber,
              "090000045");
}

// The duplicate count looks only at IDs with the record's two-letter prefix and leaves the record
// itself out; the same-name test doubles single quotes and compares both names upper-cased.
TEST(StaffCodes, DuplicateAndSameNameStatements) {
    EXPECT_EQ(StaffDuplicateSQL("TE00042", "AFM", "090000045"),
              "select count(*) as RES from STAFF  where ID like 'TE%' and ID<>'TE00042' and AFM='090000045'");
    EXPECT_EQ(SameNameSQL("Παπα'δης", "Νίκος"),
              "select count(*) from STAFF where UPPER(EPI)=UPPER('Παπα''δης') and UPPER(ONO)=UPPER('Νίκος') ");
}

}  // namespace
}  // namespace velmora
