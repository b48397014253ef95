/*
 * Encodes a text as UTF-8 bytes with libqrencode and copies its module matrix into a QrSymbol. A
 * failed encode leaves size at 0.
 */
#include "print/qr_code.h"

#include <qrencode.h>

namespace velmora::print {

QrSymbol EncodeQr(const QString& text) {
    QrSymbol symbol;
    const QByteArray bytes = text.toUtf8();
    // Version 0 lets libqrencode choose the smallest symbol that fits the data.
    QRcode* code = QRcode_encodeData(static_cast<int>(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                                     QR_ECLEVEL_M);
    if (code == nullptr) return symbol;
    symbol.size = code->width;
    symbol.dark.resize(static_cast<size_t>(code->width) * code->width);
    // In libqrencode's data, the lowest bit of each byte marks a dark module.
    for (size_t i = 0; i < symbol.dark.size(); ++i) symbol.dark[i] = (code->data[i] & 1) != 0;
    QRcode_free(code);
    return symbol;
}

QString QrTextOfCode(const QString& code) { return QStringLiteral("ID=") + code; }

}  // namespace velmora::print
