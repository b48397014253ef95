// Reading a code from what the secretariat types or scans, and judging the
// paper by the database's record of it.
#include <gtest/gtest.h>

#include "domain/paper_codes.h"

namespace velmora {
namespace {

TEST(PaperCodesTest, TheCodeAndDigestAreReadFromTypedOrScannedText) {
    // The digest has 32 hexadecimal characters in mixed case, and it is expected back in lower
    // case.
    const QString digest = QStringLiteral("0123456789abcdef0123456789ABCDEF");
    const struct {
        QString text, code, digest;
    } cases[] = {
        {QStringLiteral("ACDE3479KL"), QStringLiteral("ACDE3479KL"), {}},
        {QStringLiteral("  acde3479kl \n"), QStringLiteral("ACDE3479KL"), {}},
        {QStringLiteral("ID=ACDE3479KL"), QStringLiteral("ACDE3479KL"), {}},
        // A ten-digit number before the code does not hide it.
        {QStringLiteral("DHL,DE00007,1234567890;ACDE3479KL;") + digest, QStringLiteral("ACDE3479KL"), digest.toLower()},
        // Only another ten-character word: taken, and the server will not know it.
        {QStringLiteral("1234567890"), QStringLiteral("1234567890"), {}},
        {QStringLiteral("ACDE3479K"), {}, {}},
        {QStringLiteral("ACDE3479KLM"), {}, {}},
        {QString(), {}, {}},
    };
    for (const auto& c : cases) {
        const PaperCodeInput input = ParsePaperText(c.text);
        EXPECT_EQ(input.code, c.code) << c.text.toStdString();
        EXPECT_EQ(input.digest, c.digest) << c.text.toStdString();
    }
}

TEST(PaperCodesTest, TheVerdictFollowsTheRecord) {
    // A found record keeps the digest it was printed with, plus the one it has now. They are equal
    // here.
    PaperRecord record;
    record.found = true;
    record.digest = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
    record.currentDigest = record.digest;
    PaperRecord changed = record;
    changed.currentDigest = QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
    const PaperCodeInput code{QStringLiteral("ACDE3479KL"), {}};
    const PaperCodeInput scanned{QStringLiteral("ACDE3479KL"), record.digest};
    const PaperCodeInput forged{QStringLiteral("ACDE3479KL"), QStringLiteral("cccccccccccccccccccccccccccccccc")};
    // The checks run in order. An empty code gives NoCode, and a record that was not found gives
    // Unknown.
    EXPECT_EQ(JudgePaper({}, record), PaperVerdict::NoCode);
    EXPECT_EQ(JudgePaper(code, PaperRecord{}), PaperVerdict::Unknown);
    // A code without a digest matches as long as the record has not changed since printing.
    EXPECT_EQ(JudgePaper(code, record), PaperVerdict::Matches);
    EXPECT_EQ(JudgePaper(scanned, record), PaperVerdict::Matches);
    // A digest that differs from the printed one marks the paper as forged.
    EXPECT_EQ(JudgePaper(forged, record), PaperVerdict::Forged);
    // When the record's current digest has moved away from the printed one, the paper is reported
    // as changed, even for a typed code.
    EXPECT_EQ(JudgePaper(code, changed), PaperVerdict::Changed);
    // Only the start of each verdict text is checked, so the wording after it can change.
    EXPECT_TRUE(PaperVerdictText(PaperVerdict::Unknown).startsWith(QStringLiteral("Άγνωστος κωδικός")));
    EXPECT_TRUE(PaperVerdictText(PaperVerdict::Forged).startsWith(QStringLiteral("Πλαστό έντυπο")));
}

TEST(PaperCodesTest, TheDescriptionNamesThePaper) {
    PaperRecord sheet;
    sheet.found = true;
    // Kind "GRD" is described as a grade sheet, using the class lines and the final delivery time.
    sheet.kind = QStringLiteral("GRD");
    sheet.login = QStringLiteral("TM00001");
    sheet.loginName = QStringLiteral("Παπαδόπουλος Γεώργιος");
    sheet.issued = QDateTime(QDate(2026, 2, 3), QTime(10, 15, 30));
    sheet.classCode = QStringLiteral("DE2511011");
    sheet.className = QStringLiteral("Μαθηματικά Ι");
    sheet.classPeriod = QStringLiteral("2025-2026 ΧΕΙΜΕΡΙΝΟ");
    sheet.finalDelivery = QDateTime(QDate(2026, 2, 2), QTime(9, 0, 0));
    // Date-times appear as dd/MM/yyyy HH:mm:ss. Each line pairs a code with its name.
    EXPECT_EQ(PaperDescription(sheet),
              (QStringList{QStringLiteral("Έντυπο: Βαθμολογία μαθήματος (Οριστική)"),
                           QStringLiteral("Τάξη: DE2511011 Μαθηματικά Ι, περίοδος 2025-2026 ΧΕΙΜΕΡΙΝΟ"),
                           QStringLiteral("Είδος: Τελική Βαθμολογία, παραδόθηκε στις 02/02/2026 09:00:00"),
                           QStringLiteral("Εκτυπώθηκε: 03/02/2026 10:15:30 από TM00001 Παπαδόπουλος Γεώργιος")}));
    PaperRecord declaration;
    declaration.found = true;
    // Kind "DHL" is described as a declaration, naming the student and the registration number
    // instead of a class.
    declaration.kind = QStringLiteral("DHL");
    declaration.login = declaration.student = QStringLiteral("DE00007");
    declaration.studentName = declaration.loginName = QStringLiteral("Αλεξίου Νίκος");
    declaration.registration = QStringLiteral("42");
    declaration.issued = QDateTime(QDate(2026, 1, 5), QTime(8, 0, 0));
    EXPECT_EQ(PaperDescription(declaration),
              (QStringList{QStringLiteral("Έντυπο: Δήλωση μαθημάτων"),
                           QStringLiteral("Σπουδαστής: DE00007 Αλεξίου Νίκος"), QStringLiteral("Δήλωση: αρ. 42"),
                           QStringLiteral("Εκτυπώθηκε: 05/01/2026 08:00:00 από DE00007 Αλεξίου Νίκος")}));
    // A record that was not found describes nothing, so the list is empty.
    EXPECT_TRUE(PaperDescription(PaperRecord{}).isEmpty());
}

}  // namespace
}  // namespace velmora
