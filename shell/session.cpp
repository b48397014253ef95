/*
 * Reads five server help texts in one select into the session; ShowServerText shows one of them in
 * the message window.
 */
#include "shell/session.h"

#include <array>
#include <memory>

#include "data/field_access.h"
#include "data/statements.h"
#include "dialogs/message_window.h"
#include "util/strings.h"

namespace velmora {

void LoadServerTexts(Session& session) {
    auto query = NewQuery(session);
    const QString statement = QStringLiteral(
        "select FX_GetMess(3002) M3002,  FX_GetMess(3003) M3003,  FX_GetMess(3004) M3004,  "
        "FX_GetMess(3005) M3005,  FX_GetMess(3001) M3001 from DUAL ");
    // When OpenSQL returns false, the function returns before SetServerTexts, so the earlier texts
    // stay.
    if (!OpenSQL(*query, statement)) return;
    std::array<QString, 5> texts;
    // Text number n comes from column M(3000+n) and goes to slot n-1; for example, M3001 fills
    // slot 0 and M3005 fills slot 4.
    for (int number = 1; number <= 5; ++number)
        texts[static_cast<std::size_t>(number - 1)] = FieldStr(*query, QStringLiteral("M%1").arg(3000 + number));
    session.SetServerTexts(texts);
}

void ShowServerText(const Session& session, int number) { ShowMess(session.ServerText(number)); }

}  // namespace velmora
