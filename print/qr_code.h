#pragma once
// The QR symbol of a text (libqrencode): a square of dark and light
// modules, painted as filled squares so that it stays sharp at any scale.

#include <QString>

#include <vector>

namespace velmora::print {

struct QrSymbol {
    int size = 0;             // modules per side; 0 when the text could not be encoded
    std::vector<bool> dark;   // size * size, row by row

    bool Dark(int x, int y) const { return dark[static_cast<size_t>(y) * size + x]; }
};

// Medium error correction, 8-bit mode (the text as UTF-8).
QrSymbol EncodeQr(const QString& text);

// The text a paper's QR code carries for a printed identification code:
// the printed label itself, "ID=" + code. The code's checker strips "ID=".
QString QrTextOfCode(const QString& code);

}  // namespace velmora::print
