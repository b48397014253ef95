#pragma once
// Windows-1253 (Greek) and OEM 737 (Greek DOS) conversions.
//
// Text lives in QString; these bytes exist only at the boundaries: the wire,
// the page file, printer output and the legacy files. The tables are fixed
// here so that no platform codec is needed.
//
// Bytes that Windows-1253 leaves undefined (0x81, 0x88, 0x8A, 0x8C-0x90,
// 0x98, 0x9A, 0x9C-0x9F, 0xAA, 0xD2, 0xFF) decode to U+FFFD; characters with
// no Windows-1253 byte encode as '?'.

#include <QByteArray>
#include <QString>

namespace velmora {

constexpr char16_t kReplacementChar = 0xFFFD;

char16_t Win1253ToUnicode(unsigned char b);
char16_t Oem737ToUnicode(unsigned char b);

QString DecodeWin1253(const QByteArray& bytes);
QByteArray EncodeWin1253(const QString& text);  // '?' for characters outside the page

QString DecodeOem737(const QByteArray& bytes);

// Byte by byte, as the Windows ANSI-to-OEM conversion does: characters that
// the DOS page lacks become their nearest form (ΐ -> ϊ, typographic quotes
// and dashes -> ASCII ones) or '?'.
QByteArray Win1253ToOem737(const QByteArray& bytes);

}  // namespace velmora
