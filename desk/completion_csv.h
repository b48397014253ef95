#pragma once
// The delivery completion list as a CSV file: UTF-8 with a byte-order mark
// (so spreadsheet programs read the Greek), fields separated by ";" (the
// separator they expect where "," is the decimal comma), CRLF line ends,
// a field in double quotes when it holds ";", a quote or a line break
// (quotes doubled). The first line holds the titles.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace velmora {

class Dataset;

QString CsvField(const QString& text);
QString CsvLine(const QStringList& fields);

// One column of the file: the dataset's field and its title.
struct CsvColumn {
    QString field;
    QString title;
};

// Every row of the dataset, each value as the grid shows it (its display
// format); fields the dataset lacks are left empty.
QByteArray DatasetCsv(const Dataset& dataset, const QList<CsvColumn>& columns);

}  // namespace velmora
