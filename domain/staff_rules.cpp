/*
 * Text and SQL helpers for the teachers' windows: class lists, group texts, paper grades, group
 * teacher lists and grade delivery. Group texts are comma lists parsed by CommaItems. The dialog
 * helpers decide whether to ask, what to offer and what to answer, and GroupCondition turns the
 * chosen text into SQL. Teacher lists in CLGRP.STAFFIDS end each code with ";"; MyClassesSQL
 * searches them through LikeContainsPattern, and the list helpers edit them. The delivery helpers
 * name the DT and DTDEG columns of a kind and compare a dd/MM/yyyy deadline with a given day.
 */
#include "domain/staff_rules.h"

#include <cmath>

#include "util/strings.h"

namespace velmora {

namespace {

// The escape character must itself be escaped wherever it appears in the searched text.
const QChar kLikeEscape = u'!';

// Splits on commas, trims each item and drops the empty ones: " A, ,B " gives A and B.
QStringList CommaItems(const QString& text) {
    QStringList items;
    for (const QString& item : text.split(u',')) {
        const QString t = item.trimmed();
        if (!t.isEmpty()) items.append(t);
    }
    return items;
}

}  // namespace

QString LikeContainsPattern(const QString& text) {
    QString escaped;
    for (const QChar c : text) {
        // Example: "T_1;" becomes "T!_1;" and the pattern '%T!_1;%' escape '!', so "_" no longer
        // matches an arbitrary character.
        if (c == u'%' || c == u'_' || c == kLikeEscape) escaped += kLikeEscape;
        escaped += c;
    }
    return SQLQuote(u'%' + escaped + u'%') + QStringLiteral(" escape ") + SQLQuote(QString(kLikeEscape));
}

QString MyClassesSQL(const QString& login, bool onlyActive) {
    // Searching for the login followed by ";" keeps code TM1 from matching the entry "TM12;",
    // since that entry does not contain "TM1;".
    QString sql = QStringLiteral(
                      "select c1.*, F_DEPT_SNAME(c1.DEPTID) as FDEPTSNAME, F_PERDSC(c1.PERID, c1.DEPTID) as FPERDSC   "
                      ",F_CLGRP_GET1(ID) as cALLGRP, F_CLGRP_GET1(ID,1,") +
                  SQLQuote(login) + QStringLiteral(") as cEDGRP ") + QStringLiteral("  from CLASS c1 ") +
                  QStringLiteral(" where (STAFFID=") + SQLQuote(login) +
                  QStringLiteral("  or c1.ID in (select CLID from CLGRP where STAFFIDS like ") +
                  LikeContainsPattern(login + u';') + QStringLiteral(") )");
    if (onlyActive) sql += QStringLiteral(" and c1.ISACTIVE='1' ");
    return sql + QStringLiteral(" order by ID");
}

QString GroupCondition(const QString& groups, const QString& column) {
    // "*" means every student of the class, so, like an empty text, it adds no condition.
    if (groups.trimmed() == QLatin1String("*")) return {};
    const QStringList items = CommaItems(groups);
    if (items.isEmpty()) return {};
    if (items.size() == 1) return QStringLiteral(" (") + column + u'=' + SQLQuote(items[0]) + QStringLiteral(") ");
    QStringList quoted;
    for (const QString& item : items) quoted.append(SQLQuote(item));
    return QStringLiteral(" ( ") + column + QStringLiteral(" IN ( ") + quoted.join(u',') + QStringLiteral(" ) ) ");
}

GroupChoice ChooseGroupsWithoutDialog(const QString& allGroups, const QString& myGroups) {
    const QString all = allGroups.trimmed();
    const QString mine = myGroups.trimmed();
    // With allGroups "1" and the teacher's text "*" or "1", the answer is "*". A single group name
    // (no comma, not "*") is chosen directly. Anything else, such as "A,B", or "*" with allGroups
    // other than "1", leaves the choice to the dialog.
    if (all == QLatin1String("1") && (mine == QLatin1String("*") || mine == QLatin1String("1"))) return {true, "*"};
    if (mine != QLatin1String("*") && !mine.isEmpty() && !mine.contains(u',')) return {true, mine};
    return {};
}

QString AllMyGroupsItem() { return QStringLiteral("Όλα όσα με αφορούν"); }

QStringList GroupDialogItems(const QString& allGroups, const QString& myGroups) {
    QStringList items{AllMyGroupsItem()};
    // A teacher whose text is "*" is offered the class's groups from allGroups; any other teacher
    // is offered only his own.
    items += CommaItems(myGroups.trimmed() != QLatin1String("*") ? myGroups : allGroups);
    return items;
}

QString GroupDialogAnswer(const QString& myGroups, bool firstChecked, const QStringList& checkedGroups) {
    // The first item stands for all of the teacher's groups, so his own text (possibly "*") is
    // returned unchanged and any other checked items are ignored.
    if (firstChecked) return myGroups;
    return checkedGroups.join(u',');
}

QStringList StaffIdsList(const QString& staffIds) {
    QStringList codes;
    for (const QString& code : staffIds.split(u';')) {
        if (!code.trimmed().isEmpty()) codes.append(code.trimmed());
    }
    return codes;
}

// The code is trimmed and ended with ";", keeping the format that StaffIdsList splits and
// MyClassesSQL searches.
QString AddStaffId(const QString& staffIds, const QString& code) { return staffIds + code.trimmed() + u';'; }

QString RemoveStaffId(const QString& staffIds, const QString& code) {
    if (code.trimmed().isEmpty()) return staffIds;
    QString result = staffIds;
    return result.remove(code.trimmed() + u';');
}

// Only kinds 1 to 3 have grade columns; the delivery columns below also accept kind 0.
QString GradeColumn(int kind) { return kind >= 1 && kind <= 3 ? QStringLiteral("DEG") + QString::number(kind) : QString(); }

QString StudentCodeOfNumber(const QString& classCode, const QString& typed) {
    bool ok = false;
    // Example: for class "AB123", typing " 42 " gives "AB" followed by 42 in five digits. Text
    // that is not an integer, or is 0 or less, gives empty.
    const qlonglong number = typed.trimmed().toLongLong(&ok);
    if (!ok || number <= 0) return {};
    return classCode.left(2) + IntStrZ(number, 5);
}

QString RepeatMark(double declarationCount) { return declarationCount >= 2 ? QStringLiteral("*") : QString(); }

double ReadPaperGrade(const QString& typed) {
    QString t = typed.trimmed();
    t.replace(u',', u'.');
    bool ok = false;
    const double value = t.toDouble(&ok);
    // Infinities and NaN also become 0, which PaperGradeAllowed then rejects.
    return ok && std::isfinite(value) ? value : 0;
}

bool PaperGradeAllowed(double grade) { return grade > 0 && grade <= 10; }

QString PaperGradeLiteral(double grade) {
    // Example: 6.25 prints as "6.250000" and loses zeros down to "6.25"; 10 prints as "10.000000"
    // and stops at "10.0".
    QString text = QString::number(grade, 'f', 6);
    while (text.endsWith(u'0') && !text.endsWith(QLatin1String(".0"))) text.chop(1);
    return text;
}

QString InvalidGradeText() { return QStringLiteral("Άκυρος Βαθμός!"); }

QString StudentNotInClassText(const QString& student, const QString& classCode) {
    return QStringLiteral("Ο κωδικός σπουδαστή ") + student + QStringLiteral(" δεν βρέθηκε στην τάξη ") + classCode;
}

QString FinalizeQuestionText() {
    return QStringList{QStringLiteral("Οριστικοποίηση Βαθμολογίας"), QStringLiteral("----------------------------------"),
                       QStringLiteral("Με την εργασία αυτή, οι προσωρινοί βαθμοί που έχετε εισάγει μέχρι τώρα "
                                      "καταχωρούνται"),
                       QStringLiteral("στο βαθμολόγιο της τάξης. Όταν ολοκληρωθούν όλες οι εργασίες που αφορούν"),
                       QStringLiteral("το βαθμολόγια τότε θα πρέπει να πρέπει να \"παραδοθεί\" η βαθμολογία."),
                       QStringLiteral("Συνέχεια?")}
        .join(u'\n');
}

// Uses the same range check as DeadlineColumn, so a kind yields both DTn and DTDEGn, or neither.
QString DeliveryColumn(int kind) { return kind >= 0 && kind <= 3 ? QStringLiteral("DT") + QString::number(kind) : QString(); }

QString DeadlineColumn(int kind) {
    return kind >= 0 && kind <= 3 ? QStringLiteral("DTDEG") + QString::number(kind) : QString();
}

QString DeliverySQL(int kind, const QString& classCode) {
    // The stamp is the server's SYSDATE, not the day the client passes to DeliveryDeadlinePassed.
    return QStringLiteral("update CLASS set ") + DeliveryColumn(kind) + QStringLiteral("=SYSDATE where ID=") +
           SQLQuote(classCode);
}

bool DeliveryDeadlinePassed(const QString& deadline, const QDate& today) {
    // Only the first ten characters are parsed, so a time part after the date is ignored.
    const QDate day = QDate::fromString(deadline.left(10), QStringLiteral("dd/MM/yyyy"));
    // An empty or unreadable deadline counts as already passed.
    if (!day.isValid()) return true;
    return today > day;
}

QString DeliveryDeadlineText(const QDate& today) {
    return QStringLiteral("Η τρέχουσα ημερομηνία (") + today.toString(QStringLiteral("dd/MM/yyyy")) +
           QStringLiteral(") είναι μεγαλύτερη από την προθεσμία παράδοσης.\n") +
           QStringLiteral("Επικοινωνήστε με την γραμματεία του τμήματος για την διευθέτηση");
}

QString MissingGradesQuestionText(int missing, int students) {
    return QStringLiteral("Προσοχή! Λείπουν βαθμοί: %1 από τους %2 σπουδαστές της τάξης δεν έχουν βαθμό.\nΣυνέχεια?")
        .arg(missing)
        .arg(students);
}

QString DeliveryQuestionText() {
    return QStringList{QStringLiteral("Παράδοση Βαθμολογίας"), QStringLiteral("----------------------------------------"),
                       QStringLiteral("Προσοχή! Μετά την παράδοση της βαθμολογίας δεν θα μπορείτε να κάνετε"),
                       QStringLiteral("άλλες αλλαγές στην βαθμολογία για την περίοδο που παραδίδετε."),
                       QStringLiteral("Μετά την παράδοση της τελικής βαθμολογίας δεν θα μπορείτε να κάνετε "),
                       QStringLiteral("αλλαγές στην βαθμολογία οποιασδήποτε περιόδου."), QStringLiteral("Συνέχεια?")}
        .join(u'\n');
}

QString DeliveryDoneText() {
    return QStringLiteral(
        "Η παράδοση έγινε ηλεκτρονικά! Εκτυπώστε την βαθμολογία, υπογράψτε (αν απαιτείται) και προσκομίστε την "
        "στη Γραμματεία του τμήματος.");
}

QString OnlyDelivererText(const QString& staff) {
    return QStringLiteral("Μόνο ο χρήστης με κωδικό ") + staff + QStringLiteral(" μπορεί να παραδώσει βαθμολογία!");
}

bool MayGradeRow(bool responsible, const QSet<QString>& myGroups, const QString& rowGroup) {
    // The row's group is trimmed before the lookup, so myGroups must hold trimmed names. An
    // ungrouped row matches only when myGroups contains the empty string.
    return responsible || myGroups.contains(rowGroup.trimmed());
}

QString NotHisStudentText(const QString& classCode) {
    return QStringLiteral("Δεν είστε διδάσκων της τάξης ") + classCode + QStringLiteral(" για τον σπουδαστή αυτό.");
}

QString OnlyResponsibleText(const QString& staff) {
    return QStringLiteral("Την εργασία αυτή μπορεί να εκτελέσει μόνον ο υπεύθυνος του μαθήματος (") + staff +
           QStringLiteral(")");
}

QString FinalNotDeliveredText() {
    return QStringLiteral(
        "Δεν έχει \"παραδοθεί\"/οριστικοποιηθεί η τελική βαθμολογία!.\nΠρέπει πρώτα να επιλέξετε \"Παράδοση "
        "Βαθμολογίας\"/Τελικής Βαθμολογίας και στην συνέχεια να προχωρήσετε στην Οριστική Εκτύπωση Βαθμολογίου");
}

QString NoDeclaredStudentText(const QString& student) {
    return QStringLiteral("Δεν υπάρχει δηλωμένος σπουδαστής με κωδικό ") + student + QStringLiteral("!!!");
}

}  // namespace velmora
