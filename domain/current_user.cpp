/*
 * Keeps the logged-in user's record as one object owned by the session; the table behind it is
 * chosen again at each load from the session's user category. LoadUserInfo creates the object on
 * first use and loads the user's row by login. For a student, it also loads the department row
 * keyed by the login's first two characters, but only once the domain records exist. Each load
 * adds a category caption and a display name to the row.
 */
#include "domain/current_user.h"

#include <memory>

#include "domain/records.h"

namespace velmora {

// The table starts empty; LoadByKey sets it from the category each time.
TQV3InfoOb::TQV3InfoOb() : TETInfoOb(QString(), QStringLiteral("ID")) {}

QString TQV3InfoOb::TableOf(Category category) {
    switch (category) {
        case Category::Staff: return QStringLiteral("STAFF");
        case Category::Student: return QStringLiteral("STUD");
        case Category::Other: return QStringLiteral("ST_MISC");
        default: return QString();
    }
}

QString TQV3InfoOb::CategoryText(Category category) {
    switch (category) {
        case Category::Staff: return QStringLiteral("Προσωπ.ΤΕΙ");
        case Category::Student: return QStringLiteral("Σπουδαστής");
        case Category::Other: return QStringLiteral("Διάφοροι");
        default: return QString();
    }
}

bool TQV3InfoOb::LoadByKey(const Session& session, const QString& key, bool force) {
    const Category category = session.UserCategory();
    const QString table = TableOf(category);
    // The table is set even when empty, so a table from an earlier category does not carry over.
    SetTable(table, QStringLiteral("ID"));
    if (table.isEmpty()) {
        SetValue(QStringLiteral("_Kat"), QString());
        SetValue(QStringLiteral("_Name"), QString());
        return true;
    }
    TETInfoOb::LoadByKey(session, key, force);
    // ST_MISC rows take their first name from NAME, the others from EPI; e.g. EPI "Anna" and ONO
    // "Pappa" give _Name "Anna Pappa".
    const QString first =
        category == Category::Other ? GetValue(QStringLiteral("NAME")) : GetValue(QStringLiteral("EPI"));
    SetValue(QStringLiteral("_Kat"), CategoryText(category));
    SetValue(QStringLiteral("_Name"), first + QLatin1Char(' ') + GetValue(QStringLiteral("ONO")));
    return true;
}

// Null both when no record is set and when the session holds a record of another type.
TQV3InfoOb* QV3InfoOb(const Session& session) { return dynamic_cast<TQV3InfoOb*>(session.UserRecord()); }

void CreateQV3InfoOb(Session& session) { session.SetUserRecord(std::make_unique<TQV3InfoOb>()); }

bool LoadUserInfo(Session& session) {
    if (!IsUserCategory(session.UserCategory())) return false;
    // Created once per session; later logins reuse and reload the same object.
    if (QV3InfoOb(session) == nullptr) CreateQV3InfoOb(session);
    QV3InfoOb(session)->LoadByKey(session, session.LoginUser(), true);
    if (session.IsStudent() && DomainRecordsCreated(session))
        DeptOb(session).LoadByKey(session, session.LoginUser().left(2), true);
    return true;
}

}  // namespace velmora
