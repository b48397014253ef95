/*
 * Plain functions over plain structs: they total the declared courses and map the saved TELIKO
 * state to and from the two ticks. They also apply the tick, change and filter rules, find the
 * first row lacking a textbook, build the statement block that turns the saved rows into the
 * working ones, and produce the limit report lines. Nothing here reads a dataset or a session.
 * DeclarationChangeBlock spots changed rows by comparing StateOfTicks of the current ticks with
 * the saved state.
 */
#include "domain/declaration_rules.h"

#include <QSet>

#include <cmath>

#include "util/strings.h"

namespace velmora {

namespace {

// Rounds half away from zero, e.g. 12.5 shows as "13", so report lines show whole numbers.
QString Whole(double x) { return QString::number(std::llround(x)); }

}  // namespace

DeclSums SumCourses(const std::vector<DeclCourse>& courses) {
    DeclSums sums;
    // Sets make the course counts distinct by MASTID: two parts with MASTID "X" count as one
    // course, while their units, workload and hours still add per row. A MASTID seen in both kinds
    // counts in both sets.
    QSet<QString> mastersCompulsory;
    QSet<QString> mastersOther;
    for (const DeclCourse& c : courses) {
        if (c.compulsory) {
            sums.unitsCompulsory += c.units;
            sums.workloadCompulsory += c.workload;
            sums.hoursCompulsory += c.hours;
            mastersCompulsory.insert(c.master);
        } else {
            sums.unitsOther += c.units;
            sums.workloadOther += c.workload;
            sums.hoursOther += c.hours;
            mastersOther.insert(c.master);
        }
    }
    sums.coursesCompulsory = static_cast<int>(mastersCompulsory.size());
    sums.coursesOther = static_cast<int>(mastersOther.size());
    return sums;
}

QString StateOfTicks(const Ticks& ticks) {
    // "Final exam only" takes precedence, so {attend off, finalOnly on} still saves "1".
    if (ticks.finalOnly) return QStringLiteral("1");
    if (ticks.attend) return QStringLiteral("0");
    return QString();
}

Ticks TicksOfState(const QString& state) {
    // Any saved value other than "" and "1" (e.g. "0" or "2") shows attendance alone.
    if (state.isEmpty()) return {false, false};
    if (state == QLatin1String("1")) return {true, true};
    return {true, false};
}

Ticks ApplyTickRules(const Ticks& edited, bool finalOnlyWasOff) {
    Ticks ticks = edited;
    // Order matters: the first rule can turn attendance on before the second checks it. {attend
    // off, finalOnly on} with finalOnlyWasOff gives both on; without it (attendance just unticked)
    // it gives both off.
    if (ticks.finalOnly && finalOnlyWasOff) ticks.attend = true;
    if (!ticks.attend) ticks.finalOnly = false;
    return ticks;
}

bool MayChangeRow(bool finalized, int eligibility, bool declared) {
    if (finalized) return false;
    // An unknown eligibility code (NoInt) counts as 0, so such a row may change only if it is
    // already declared.
    const int code = eligibility == NoInt ? 0 : eligibility;
    return code >= 1 || declared;
}

bool FilterAdmits(DeclFilter filter, int eligibility, bool attend) {
    switch (filter) {
        // NoInt is excluded before the comparison, so a row with an unknown code never shows as
        // allowed.
        case DeclFilter::kAllowed: return eligibility != NoInt && eligibility > 0;
        case DeclFilter::kDeclared: return attend;
        case DeclFilter::kAll: break;
    }
    // kAll admits every row, and so does any value outside the three filters.
    return true;
}

QString FirstMissingTextbook(const std::vector<TextbookRow>& rows) {
    for (const TextbookRow& row : rows) {
        // A row counts as declared with either tick on.
        const bool declared = row.ticks.attend || row.ticks.finalOnly;
        if (declared && row.needsTextbook && row.textbook.isEmpty()) return row.key;
    }
    return QString();
}

QString DeclarationChangeBlock(const QString& registration, const QString& student,
                               const std::vector<DeclRowChange>& rows) {
    QString block;
    for (const DeclRowChange& row : rows) {
        const QString state = StateOfTicks(row.ticks);
        // A row is skipped only when both its state and its textbook equal the saved ones.
        if (state == row.savedState && row.textbook == row.savedTextbook) continue;
        // Branch order: an empty state deletes the row, a saved state updates it, and otherwise a
        // new row is inserted.
        if (state.isEmpty()) {
            // The registration goes into the statement as given, without quotes; the class,
            // student, state and textbook are quoted with SQLQuote.
            block += QStringLiteral(" delete from CLASSD where STREG=") + registration + QStringLiteral(" and CLID=") +
                     SQLQuote(row.classId) + QStringLiteral(" ;");
        } else if (!row.savedState.isEmpty()) {
            block += QStringLiteral(" update CLASSD set COMM=COMM ") + QStringLiteral(" , TELIKO =") + SQLQuote(state) +
                     QStringLiteral(" , MEDID =") + SQLQuote(row.textbook) + QStringLiteral(" where STREG=") +
                     registration + QStringLiteral(" and CLID=") + SQLQuote(row.classId) + QStringLiteral(" ;");
        } else {
            block += QStringLiteral(" insert into CLASSD(STREG,STID,CLID,TELIKO, MEDID) values (") + registration +
                     QStringLiteral(",") + SQLQuote(student) + QStringLiteral(",") + SQLQuote(row.classId) +
                     QStringLiteral(",") + SQLQuote(state) + QStringLiteral(",") + SQLQuote(row.textbook) +
                     QStringLiteral(" ) ; ");
        }
    }
    return block;
}

QStringList LimitFindings(const DeclSums& sums, const DeclLimit& limit) {
    QStringList lines;
    // The rounded limit text is reused by every line that reports the first limit.
    const QString l = Whole(limit.limit);
    switch (limit.kind) {
        case 1: {
            const double hours = sums.hoursCompulsory + sums.hoursOther;
            // Only totals strictly above the limit are reported: 30 hours against a limit of 30
            // gives no line.
            if (hours > limit.limit)
                lines.append(QStringLiteral("Ώρες :") + Whole(hours) + QStringLiteral(" υπερβαίνουν το όριο : ") + l);
            break;
        }
        case 2: {
            const double work = sums.workloadCompulsory + sums.workloadOther;
            if (work > limit.limit)
                lines.append(QStringLiteral("Φόρτος Εργασίας :") + Whole(work) +
                             QStringLiteral(" υπερβαίνει το όριο : ") + l);
            break;
        }
        case 3:
            if (sums.coursesCompulsory > limit.limit)
                lines.append(QStringLiteral("Αριθμός Υποχρεωτικών Μαθημάτων :") +
                             QString::number(sums.coursesCompulsory) + QStringLiteral(" υπερβαίνει το όριο : ") + l);
            // A second limit of 0 or less leaves the other courses unchecked.
            if (limit.secondLimit > 0 && sums.coursesOther > limit.secondLimit)
                lines.append(QStringLiteral("Αριθμός Προαιρετικών Μαθημάτων :") + QString::number(sums.coursesOther) +
                             QStringLiteral(" υπερβαίνει το όριο : ") + Whole(limit.secondLimit));
            break;
        case 4:
            if (sums.hoursCompulsory > limit.limit)
                lines.append(QStringLiteral("Ώρες Υποχρ.Μαθημάτων :") + Whole(sums.hoursCompulsory) +
                             QStringLiteral(" υπερβαίνει το όριο : ") + l);
            break;
        case 5:
            if (sums.unitsCompulsory > limit.limit)
                lines.append(QStringLiteral("Διδ.Μον. Υποχρ.Μαθημάτων :") + Whole(sums.unitsCompulsory) +
                             QStringLiteral(" υπερβαίνει το όριο : ") + l);
            break;
        // Kinds outside 1..5 report nothing.
        default: break;
    }
    return lines;
}

}  // namespace velmora
