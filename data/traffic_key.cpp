/*
 * Builds the traffic cipher from the named parameter. Its text is encoded as Windows-1253 bytes,
 * unscrambled into the key text, and given to wire::TrafficCipher. A missing or empty parameter
 * gives null.
 */
#include "data/traffic_key.h"

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>

#include "util/codepage.h"
#include "util/startup.h"
#include "wire/traffic_cipher.h"

namespace velmora {

std::unique_ptr<wire::TrafficCipher> TrafficCipherFromParams() {
    const QString scrambled = NamedParam(QStringLiteral("QV3EP_ASTA_CipherKey"), QString());
    if (scrambled.isEmpty()) return nullptr;
    const QByteArray bytes = EncodeWin1253(scrambled);
    const std::string keyText = wire::UnscrambleKeyText(std::string_view(bytes.constData(), bytes.size()));
    return std::make_unique<wire::TrafficCipher>(keyText);
}

}  // namespace velmora
