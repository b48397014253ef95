/*
 * Converts between a string list and one line of comma text. CommaText quotes only the items
 * NeedsQuotes picks and doubles their inner double quotes; FromCommaText reads a quoted item up to
 * its closing quote and a bare item up to the next comma.
 */
#include "data/comma_text.h"

namespace velmora {

namespace {
// Quoting an empty item keeps the one-item list {""} as "" rather than the empty text, which
// FromCommaText reads as no items at all.
bool NeedsQuotes(const QString& item) {
    if (item.isEmpty()) return true;
    for (const QChar c : item) {
        // Every code point up to 32 counts as blank, so control characters need quotes as well as
        // the space.
        if (c.unicode() <= 32 || c == QLatin1Char(',') || c == QLatin1Char('"')) return true;
    }
    return false;
}
}  // namespace

QString CommaText(const QStringList& items) {
    QStringList parts;
    for (const auto& item : items) {
        if (NeedsQuotes(item)) {
            QString quoted = item;
            quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            parts.append(QLatin1Char('"') + quoted + QLatin1Char('"'));
        } else {
            parts.append(item);
        }
    }
    return parts.join(QLatin1Char(','));
}

QStringList FromCommaText(const QString& text) {
    QStringList items;
    int i = 0;
    const int n = static_cast<int>(text.size());
    if (n == 0) return items;
    for (;;) {
        QString item;
        // Once the closing quote is read, anything up to the next comma is skipped, so "ab"x,c
        // reads as ab and c.
        if (i < n && text.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text.at(i) == QLatin1Char('"')) {
                    // A doubled quote inside a quoted item stands for one quote: "a""b" reads as
                    // a"b.
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text.at(i++);
            }
            while (i < n && text.at(i) != QLatin1Char(',')) ++i;
        } else {
            while (i < n && text.at(i) != QLatin1Char(',')) item += text.at(i++);
        }
        items.append(item);
        if (i >= n) break;
        ++i;  // the comma
        // A comma that ends the text adds one more empty item: "a," reads as a and an empty item.
        if (i >= n) {
            items.append(QString());
            break;
        }
    }
    return items;
}

}  // namespace velmora
