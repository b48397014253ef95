/*
 * Opens the course declaration for a logged-in student. OpenDeclaration refuses, each time with a
 * message, users who are not students, departments whose declarations are closed (except for the
 * test login named by a parameter), and users whose state is not "1". It then looks up the
 * student's STUDREG row for the department's REG_PERIOD. When there is none, it inserts one
 * through NewRegistration and reads it back. Finally it hands the login and the row ID to the
 * window opener the caller supplies.
 */
#include "domain/registration.h"

#include <QVariant>

#include "data/data_hooks.h"
#include "data/sql_helpers.h"
#include "data/statements.h"
#include "domain/eligibility.h"
#include "domain/records.h"
#include "util/startup.h"
#include "util/strings.h"

namespace velmora {

namespace {

// Reads STUDREG.ID for the student and period as text; callers take an empty result as "no
// registration yet".
QString RegistrationOf(const Session& session, const QString& student, const QString& period) {
    return VarStr(SelectValue(session, QStringLiteral("select ID from STUDREG where STID=") + SQLQuote(student) +
                                  QStringLiteral(" and PERID=") + SQLQuote(period),
                              QStringLiteral("ID")));
}

bool IsDeclarationTestLogin(const QString& login) {
    const QString testLogin = TrimStr(NamedParam(QString::fromLatin1(kDeclarationTestLoginParam), QString()));
    // Both sides are trimmed or upper-cased before comparing, so case does not matter; an unset or
    // blank parameter matches no login at all.
    return !testLogin.isEmpty() && UpStr(testLogin) == UpStr(login);
}

}  // namespace

bool NewRegistration(const Session& session, const QString& student, const QString& period, const QDate& date) {
    // The date goes into the insert as a literal with its trailing comma. Without a valid date,
    // the server's TRUNC(SYSDATE) takes its place, so the row carries the day without a time.
    const QString datePart = date.isValid() ? SqlDate(date) + QLatin1Char(',') : QStringLiteral("TRUNC(SYSDATE),");
    if (SelectInt(session, QStringLiteral("select State from STUD where ID=") + SQLQuote(student)) != 1) return false;
    // The new row's SEM is one past the student's highest so far, and its DEPTID is the first two
    // characters of the student code.
    const int last = SelectInt(session, QStringLiteral("select MAX(SEM) from STUDREG where STID=") + SQLQuote(student));
    ExecStatement(session, QStringLiteral("insert into STUDREG(DEPTID,STID,DT,PERID,FINALIZED,SEM) values (") +
                      SQLQuote(student.left(2)) + QLatin1Char(',') + SQLQuote(student) + QLatin1Char(',') + datePart +
                      SQLQuote(period) + QLatin1Char(',') + QStringLiteral("'0'") + QLatin1Char(',') +
                      QString::number(last + 1) + QLatin1Char(')'),
                  true);
    return true;
}

QString DeclarationWindowMissingText() {
    return QStringLiteral("Η καταχώρηση της δήλωσης μαθημάτων δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση.");
}

bool OpenDeclaration(Session& session, const QString& login, Category category, const QString& userState,
                     const DeclarationWindowOpener& opener) {
    // The checks run in a fixed order: category, then the department's open period, then the
    // user's state. Only the first failing one is reported.
    if (category != Category::Student) {
        DataShowMess(OnlyStudentsDeclareText());
        return false;
    }
    const QString dept = login.left(2);
    TDeptOb& deptOb = DeptOb(session);
    // The department is loaded before the closed check so that its HMERDHL and HMERDHL2 dates can
    // appear in the refusal message.
    deptOb.LoadByKey(session, dept, false);
    // A result from F_DEPT_CANDHL other than 0 counts as closed; the test login skips this query
    // entirely.
    if (!IsDeclarationTestLogin(login) &&
        SelectInt(session, QStringLiteral("select F_DEPT_CANDHL (") + SQLQuote(dept) + QStringLiteral(") from DUAL")) != 0) {
        DataShowMess(DeclarationsClosedText(deptOb.GetDate(QStringLiteral("HMERDHL")),
                                            deptOb.GetDate(QStringLiteral("HMERDHL2"))));
        return false;
    }
    if (userState != QLatin1String("1")) {
        DataShowMess(OnlyActiveStudentsDeclareText());
        return false;
    }
    const QString period = deptOb.GetValue(QStringLiteral("REG_PERIOD"));
    QString registration = RegistrationOf(session, login, period);
    // A missing row is created and then read again for its ID, because the insert does not return
    // it. A refused insert, or a row that is still missing, ends silently with false.
    if (registration.isEmpty()) {
        if (!NewRegistration(session, login, period)) return false;
        registration = RegistrationOf(session, login, period);
        if (registration.isEmpty()) return false;
    }
    // By this point the registration row may already have been created, even though no window
    // opens.
    if (!opener) {
        DataShowMess(DeclarationWindowMissingText());
        return false;
    }
    opener(login, registration);
    return true;
}

}  // namespace velmora
