#include "shell/session.h"

#include <array>
#include <memory>

#include "data/field_access.h"
#include "data/statements.h"
#include "dialogs/message_window.h"
#include "domain/records.h"
#include "util/strings.h"

namespace velmora {

QString LoginUser;
int UserCategory = kNoUserCategory;
bool LoggedIn = false;
QString RemoteDirName;

namespace {

std::unique_ptr<TQV3InfoOb>& InfoObRef() {
    static std::unique_ptr<TQV3InfoOb> object;
    return object;
}

std::array<QString, 5>& Texts() {
    static std::array<QString, 5> texts;
    return texts;
}

}  // namespace

TQV3InfoOb::TQV3InfoOb() : TETInfoOb(QString(), QStringLiteral("ID")) {}

QString TQV3InfoOb::TableOf(int category) {
    switch (category) {
        case kCategoryStaff: return QStringLiteral("STAFF");
        case kCategoryStudent: return QStringLiteral("STUD");
        case kCategoryOther: return QStringLiteral("ST_MISC");
        default: return QString();
    }
}

QString TQV3InfoOb::CategoryText(int category) {
    switch (category) {
        case kCategoryStaff: return QStringLiteral("Προσωπ.ΤΕΙ");
        case kCategoryStudent: return QStringLiteral("Σπουδαστής");
        case kCategoryOther: return QStringLiteral("Διάφοροι");
        default: return QString();
    }
}

bool TQV3InfoOb::LoadByKey(const QString& key, bool force) {
    const QString table = TableOf(UserCategory);
    SetTable(table, QStringLiteral("ID"));
    if (table.isEmpty()) {
        SetValue(QStringLiteral("_Kat"), QString());
        SetValue(QStringLiteral("_Name"), QString());
        return true;
    }
    TETInfoOb::LoadByKey(key, force);
    const QString first = UserCategory == kCategoryOther ? GetValue(QStringLiteral("NAME")) : GetValue(QStringLiteral("EPI"));
    SetValue(QStringLiteral("_Kat"), CategoryText(UserCategory));
    SetValue(QStringLiteral("_Name"), first + QLatin1Char(' ') + GetValue(QStringLiteral("ONO")));
    return true;
}

TQV3InfoOb* QV3InfoOb() { return InfoObRef().get(); }
void CreateQV3InfoOb() { InfoObRef() = std::make_unique<TQV3InfoOb>(); }

QString UserFullName() { return QV3InfoOb() != nullptr ? QV3InfoOb()->GetValue(QStringLiteral("_Name")) : QString(); }

bool LoadUserInfo() {
    if (UserCategory < 0) return false;
    if (QV3InfoOb() == nullptr) CreateQV3InfoOb();
    QV3InfoOb()->LoadByKey(LoginUser, true);
    if (UserCategory == kCategoryStudent && DomainRecordsCreated()) DeptOb().LoadByKey(LoginUser.left(2), true);
    return true;
}

QString ServerText(int number) {
    if (number < 1 || number > 5) return QString();
    return Texts()[static_cast<std::size_t>(number - 1)];
}

QString ServerTextsStatement() {
    return QStringLiteral(
        "select FX_GetMess(3002) M3002,  FX_GetMess(3003) M3003,  FX_GetMess(3004) M3004,  "
        "FX_GetMess(3005) M3005,  FX_GetMess(3001) M3001 from DUAL ");
}

void LoadServerTexts() {
    auto query = NewQuery();
    if (!OpenSQL(*query, ServerTextsStatement())) return;
    auto& texts = Texts();
    texts[0] = FieldStr(*query, QStringLiteral("M3001"));
    texts[1] = FieldStr(*query, QStringLiteral("M3002"));
    texts[2] = FieldStr(*query, QStringLiteral("M3003"));
    texts[3] = FieldStr(*query, QStringLiteral("M3004"));
    texts[4] = FieldStr(*query, QStringLiteral("M3005"));
}

void ShowServerText(int number) { ShowMess(ServerText(number)); }

}  // namespace velmora
