#pragma once
// Comma text of a list: items joined with ","; an item that is empty or holds
// a blank, a comma or a double quote is written in double quotes with its
// double quotes doubled.

#include <QString>
#include <QStringList>

namespace velmora {

QString CommaText(const QStringList& items);
QStringList FromCommaText(const QString& text);

}  // namespace velmora
