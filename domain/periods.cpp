/*
 * Reads and forms three-character period codes and the course and class codes built on them.
 * PerYear and PerKind decode the two parts of a period code, and most routines build on them.
 * PerSortKey combines the two, PerDigitCode rewrites the mark as a digit, and PrevPer steps back
 * one period in digit form, which PrevPerOfDept adjusts for calendar-year departments. The text
 * routines choose their words by IsCalendarDept and return fixed fallback strings instead of
 * failing; the course routines cut codes at fixed positions.
 */
#include "domain/periods.h"

#include "util/dates.h"
#include "util/strings.h"

namespace velmora {

namespace {

// Kind marks: the digit, the Latin look-alikes and the Greek letters.
const QString kKind1Marks = QStringLiteral("1Aa\u0391\u03B1");
// A mark in none of the three sets gives kind 0. Kind 3 has only the digit and the Greek letters,
// with no Latin look-alike.
const QString kKind2Marks = QStringLiteral("2Bb\u0392\u03B2");
const QString kKind3Marks = QStringLiteral("3\u0393\u03B3");

// The sentinel PrevPer returns when no previous period can be formed; PrevPerOfDept checks for it
// before adjusting.
const QString kNoPrevious = QStringLiteral("x?x");

// The two-digit year of the code, or -1 when it is not a whole number.
int TwoDigitYear(const QString& period) {
    bool ok = false;
    // "05Α" reads "05" as 5. A non-number such as "ab", or a negative value, gives -1.
    const int yy = TrimStr(period.left(2)).toInt(&ok);
    return ok && yy >= 0 ? yy : -1;
}

QString TwoDigitForm(int year) {
    // This reverses the century split, so 2004 gives "04" and 1999 gives "99"; arg pads the result
    // to two digits.
    const int yy = year >= 2000 ? year - 2000 : year - 1900;
    return QStringLiteral("%1").arg(yy, 2, 10, QLatin1Char('0'));
}

}  // namespace

bool IsCalendarDept(const QString& dept) {
    const QString up = UpStr(dept);
    return up == QLatin1String("DT") || up == QLatin1String("BP");
}

int PerYear(const QString& period) {
    const int yy = TwoDigitYear(period);
    return yy < 0 ? 0 : FullYear(yy);
}

int PerKind(const QString& period) {
    if (period.size() < 3) return 0;
    const QChar mark = period.at(2);
    int kind = 0;
    if (kKind1Marks.contains(mark)) kind = 1;
    if (kKind2Marks.contains(mark)) kind = 2;
    if (kKind3Marks.contains(mark)) kind = 3;
    return kind;
}

int PerSortKey(const QString& period) {
    const int year = PerYear(period);
    const int kind = PerKind(period);
    // "05Β" gives 2005 * 10 + 2 = 20052.
    return year == 0 || kind == 0 ? 0 : year * 10 + kind;
}

QString PerDigitCode(const QString& period) {
    const int kind = PerKind(period);
    // A code with no kind comes back unchanged. Otherwise only the year and the digit are kept:
    // "05Β" gives "052".
    if (kind < 1 || kind > 3) return period;
    return period.left(2) + QString::number(kind);
}

QString PrevPer(const QString& period) {
    // After PerDigitCode, every recognised kind sits in the third character as a digit, so the
    // test below can read it directly.
    const QString code = PerDigitCode(period).left(3);
    const int yy = TwoDigitYear(code);
    if (yy < 0) return kNoPrevious;
    const int year = FullYear(yy);
    const QChar mark = code.size() >= 3 ? code.at(2) : QChar();
    const int kind = mark >= QLatin1Char('0') && mark <= QLatin1Char('9') ? mark.digitValue() : 0;
    if (kind <= 0) return kNoPrevious;
    // A first period steps to the previous year's second: "051" gives "042", "001" gives "992",
    // and "053" gives "052".
    if (kind == 1) return TwoDigitForm(year - 1) + QLatin1Char('2');
    return TwoDigitForm(year) + QString::number(kind - 1);
}

QString PrevPerOfDept(const QString& dept, const QString& period) {
    const QString previous = PrevPer(period);
    // Only the first term of a calendar-year department changes: "051" with "DT" gives "043" in
    // place of "042".
    if (!IsCalendarDept(dept) || previous == kNoPrevious || PerKind(period) != 1) return previous;
    return previous.left(2) + QLatin1Char('3');
}

QString PerYearText(const QString& dept, const QString& period) {
    const int year = PerYear(period);
    // An unreadable year gives "@@". For "05Α", an academic-year department gets "2005-2006" and a
    // calendar-year department gets "2005".
    if (year == 0) return QStringLiteral("@@");
    if (IsCalendarDept(dept)) return QString::number(year);
    return QString::number(year) + QLatin1Char('-') + QString::number(year + 1);
}

QString PerYearLabel(const QString& dept, const QString& period) {
    // mid(2, 1) takes the mark as written, so the digit form gives "2005-2006(1)" where the letter
    // form gives "(Α)".
    return PerYearText(dept, period) + QLatin1Char('(') + period.mid(2, 1) + QLatin1Char(')');
}

QString PerName(const QString& dept, const QString& period) {
    const int kind = PerKind(period);
    if (IsCalendarDept(dept)) {
        switch (kind) {
            case 1: return QStringLiteral("ΠΡΩΤΟ");
            case 2: return QStringLiteral("ΔΕΥΤΕΡΟ");
            case 3: return QStringLiteral("ΤΡΙΤΟ");
            default: break;
        }
    } else {
        switch (kind) {
            case 1: return QStringLiteral("ΧΕΙΜΕΡΙΝΟ");
            case 2: return QStringLiteral("ΕΑΡΙΝΟ");
            default: break;
        }
    }
    // Also reached for kind 3 in an academic-year department.
    return QStringLiteral("@@@");
}

QString TermWord(const QString& dept) {
    return IsCalendarDept(dept) ? QStringLiteral("ΤΕΤΡΑΜΗΝΟ") : QStringLiteral("ΕΞΑΜΗΝΟ");
}

QString YearKindWord(const QString& dept) {
    return IsCalendarDept(dept) ? QStringLiteral("ΗΜΕΡΟΛΟΓΙΑΚΟ") : QStringLiteral("ΑΚΑΔΗΜΑΙΚΟ");
}

// "DN0910121" gives "DN" + "0121" = "DN0121"; mid takes at most twelve characters from position 6.
QString CourseOfClass(const QString& classCode) { return classCode.left(2) + classCode.mid(5, 12); }

QString MasterCourse(const QString& course) {
    if (course.size() <= 2) return QString();
    // "DN0121" gives "DN0120".
    return course.left(course.size() - 1) + QLatin1Char('0');
}

int CoursePart(const QString& course) {
    if (course.size() < 6) return NoInt;
    const QChar part = course.at(5);
    // The part digit is the character at index 5, so "DN0121" gives 1.
    return part >= QLatin1Char('0') && part <= QLatin1Char('9') ? part.digitValue() : NoInt;
}

// "DN0121" gives "0121".
QString CourseKey(const QString& course) { return course.mid(2); }

}  // namespace velmora
