// Reason texts of the eligibility codes and the declaration entry's refusals.
#include <gtest/gtest.h>

#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QSet>

#include "domain/eligibility.h"
#include "domain_test_support.h"
#include "util/strings.h"

namespace velmora {
namespace {

// The codes the database's eligibility function can answer, read from its
// definition (db/migrations), so a code added there without a text here is
// caught.
QList<int> DatabaseEligibilityCodes() {
    // The path is fixed at compile time from VELMORA_SOURCE_DIR, so the migration is read from the
    // source tree. A file that cannot be opened yields an empty list, which then fails the size
    // assertion in the test below.
    QFile file(QStringLiteral(VELMORA_SOURCE_DIR "/db/migrations/0003_routines.sql"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromUtf8(file.readAll());
    // The body is taken to start at the function's own name, matched case-insensitively, so a
    // different spelling of the keyword still finds it.
    const qsizetype start = text.indexOf(QStringLiteral("FUNCTION dt.f_stud_class_candhl"), 0, Qt::CaseInsensitive);
    if (start < 0) return {};
    // The body ends at the first "$$;" after the start. When there is none, mid() with -1 takes
    // the rest of the text.
    const qsizetype end = text.indexOf(QStringLiteral("$$;"), start);
    const QString body = text.mid(start, end < 0 ? -1 : end - start);
    QList<int> codes;
    // Only literal integer returns such as "RETURN -22;" are matched, negatives included. A return
    // of an expression or a variable adds no code.
    QRegularExpression returns(QStringLiteral("RETURN\\s+(-?\\d+)\\s*;"), QRegularExpression::CaseInsensitiveOption);
    for (auto it = returns.globalMatch(body); it.hasNext();) {
        const int code = it.next().captured(1).toInt();
        // Duplicates are dropped and the codes keep the order of their first appearance.
        if (!codes.contains(code)) codes.append(code);
    }
    return codes;
}

TEST(CanDhlMessTest, EveryCodeTheDatabaseSendsIsExplained) {
    const QList<int> codes = DatabaseEligibilityCodes();
    // At least ten codes are expected. Fewer means the function was not found, or the pattern no
    // longer matches how it returns.
    ASSERT_GE(codes.size(), 10) << "eligibility function not found in the migrations";
    QSet<QString> texts;
    for (const int code : codes) {
        // The code is wrapped as a double in the QVariant, in the form the server sends numbers.
        const QString reason = EligibilityReason(QVariant(static_cast<double>(code)));
        if (code >= 0) {
            EXPECT_TRUE(reason.isEmpty()) << code;  // may be declared: nothing to explain
            continue;
        }
        EXPECT_FALSE(reason.trimmed().isEmpty()) << code;
        // A text starting with the fallback prefix means the code reached the default branch
        // instead of a text of its own.
        EXPECT_FALSE(reason.startsWith(QStringLiteral("Σφάλμα CanDhlMess:"))) << code << " has no text of its own";
        // Each negative code must have a distinct text, so two codes can still be told apart on
        // screen.
        EXPECT_FALSE(texts.contains(reason)) << code << " shares its text with another code";
        texts.insert(reason);
    }
}

TEST(CanDhlMessTest, ACodeWithoutATextIsShownWithItsNumber) {
    // The fallback is the prefix with the number appended, for example -7 gives the prefix
    // followed by "-7".
    for (const int code : {-7, -10, -24, NoInt})
        EXPECT_EQ(CanDhlMess(code), QStringLiteral("Σφάλμα CanDhlMess:") + QString::number(code)) << code;
}

TEST(CanDhlMessTest, ReasonOfACodeAsTheServerSentIt) {
    // A real 1.0 and an integer 0 both read as codes that may be declared, so the reason is empty.
    EXPECT_EQ(EligibilityReason(QVariant(1.0)), QString());
    EXPECT_EQ(EligibilityReason(QVariant(0)), QString());
    EXPECT_EQ(EligibilityReason(QVariant(-22.0)), QStringLiteral("Εκτός Ημ/νιών Εγγραφών"));
    EXPECT_EQ(EligibilityReason(QVariant::fromValue<qlonglong>(-3)), QStringLiteral("Αλυσίδα! "));
    // An empty QVariant is answered with the fallback for -3299.
    EXPECT_EQ(EligibilityReason(QVariant()), QStringLiteral("Σφάλμα CanDhlMess:-3299"));
}

TEST(DeclarationRefusalTest, Texts) {
    EXPECT_EQ(OnlyStudentsDeclareText(), QStringLiteral("Μόνο οι σπουδαστές μπορούν να κάνουν δήλωση μαθημάτων!"));
    EXPECT_EQ(OnlyActiveStudentsDeclareText(),
              QStringLiteral("Μόνο οι ενεργοί σπουδαστές μπορούν να κάνουν δήλωση μαθημάτων!"));
    // Dates appear as dd/MM/yyyy. Invalid dates leave both sides of the dash empty.
    EXPECT_EQ(DeclarationsClosedText(QDate(2026, 9, 1), QDate(2026, 9, 21)),
              QStringLiteral("Οι δηλώσεις γίνονται μόνο το χρονικό διάστημα 01/09/2026-21/09/2026."));
    EXPECT_EQ(DeclarationsClosedText(QDate(), QDate()),
              QStringLiteral("Οι δηλώσεις γίνονται μόνο το χρονικό διάστημα -."));
}

}  // namespace
}  // namespace velmora
