// Reason texts of the eligibility codes and the declaration entry's refusals.
#include <gtest/gtest.h>

#include "domain/eligibility.h"
#include "domain_test_support.h"
#include "util/strings.h"

namespace velmora {
namespace {

TEST(CanDhlMessTest, EveryCodeHasItsText) {
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        {-1, "Περασμένο μάθημα"},
        {-2, "Δεν διδάσκεται την περίοδο αυτή  (CLASS)"},
        {-3, "Αλυσίδα! "},
        {-4, "Μη ενεργός φοιτητής"},
        {-5, "Η τάξη είναι σε εξέλιξη (STATE<>0)"},
        {-6, ">του τυπικού εξαμήνου"},
        {-11, "Άκυρος Κωδικός Φοιτητή"},
        {-12, "Άκυρος Κωδικός Μαθήματος (DEPTPRG)"},
        {-13, "Άκυρος Κωδικός Περιόδου  (PERIOD)"},
        {-14, "Ο φοιτητής δεν έχει εγγραφή (STUDREG)"},
        {-15, "Η περίοδος της εγγραφής δεν είναι η τρέχουσα (STUDREG)"},
        {-21, "Δεν έχει καθοριστεί Περίοδος Εγγραφών και Ημερομηνίες στα στοιχεία τμήματος"},
        {-22, "Εκτός Ημ/νιών Εγγραφών"},
        {-23, "Μάθημα Άλλης Κατεύθυνσης"},
        {-7, "Σφάλμα CanDhlMess:-7"},
        {-10, "Σφάλμα CanDhlMess:-10"},
        {-24, "Σφάλμα CanDhlMess:-24"},
        {NoInt, "Σφάλμα CanDhlMess:-3299"},
    };
    for (const Case& c : cases) EXPECT_EQ(CanDhlMess(c.code), QString::fromUtf8(c.text)) << c.code;
}

TEST(CanDhlMessTest, ReasonOfACodeAsTheServerSentIt) {
    EXPECT_EQ(EligibilityReason(QVariant(1.0)), QString());
    EXPECT_EQ(EligibilityReason(QVariant(0)), QString());
    EXPECT_EQ(EligibilityReason(QVariant(-22.0)), QStringLiteral("Εκτός Ημ/νιών Εγγραφών"));
    EXPECT_EQ(EligibilityReason(QVariant::fromValue<qlonglong>(-3)), QStringLiteral("Αλυσίδα! "));
    EXPECT_EQ(EligibilityReason(QVariant()), QStringLiteral("Σφάλμα CanDhlMess:-3299"));
}

TEST(DeclarationRefusalTest, Texts) {
    EXPECT_EQ(OnlyStudentsDeclareText(), QStringLiteral("Μόνο οι σπουδαστές μπορούν να κάνουν δήλωση μαθημάτων!"));
    EXPECT_EQ(OnlyActiveStudentsDeclareText(),
              QStringLiteral("Μόνο οι ενεργοί σπουδαστές μπορούν να κάνουν δήλωση μαθημάτων!"));
    EXPECT_EQ(DeclarationsClosedText(QDate(2026, 9, 1), QDate(2026, 9, 21)),
              QStringLiteral("Οι δηλώσεις γίνονται μόνο το χρονικό διάστημα 01/09/2026-21/09/2026."));
    EXPECT_EQ(DeclarationsClosedText(QDate(), QDate()), QStringLiteral("Οι δηλώσεις γίνονται μόνο το χρονικό διάστημα -."));
}

}  // namespace
}  // namespace velmora
