/*
 * Writes a dataset as a semicolon-separated CSV file. CsvField quotes single values and CsvLine
 * joins them and ends the line with CRLF. DatasetCsv writes a title line and then one line per
 * row, and puts the UTF-8 byte-order mark in front.
 */
#include "desk/completion_csv.h"

#include "controls/dataset_model.h"
#include "data/dataset.h"

namespace velmora {

QString CsvField(const QString& text) {
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')))
        return text;
    // Inner quotes are doubled, so the text a"b is written as "a""b".
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString CsvLine(const QStringList& fields) {
    QStringList out;
    for (const QString& field : fields) out.append(CsvField(field));
    return out.join(QLatin1Char(';')) + QStringLiteral("\r\n");
}

QByteArray DatasetCsv(const Dataset& dataset, const QList<CsvColumn>& columns) {
    QString text;
    QStringList titles;
    for (const CsvColumn& column : columns) titles.append(column.title);
    text += CsvLine(titles);
    QList<int> fields;
    // Field positions are looked up once. -1 marks a field the dataset lacks, and that field is
    // written as an empty value in every row.
    for (const CsvColumn& column : columns) fields.append(dataset.FindField(column.field));
    for (int row = 0; row < dataset.RecordCount(); ++row) {
        QStringList values;
        for (int f : fields) {
            if (f < 0) {
                values.append(QString());
                continue;
            }
            const FieldDef& def = dataset.Field(f);
            values.append(
                DatasetModel::ValueText(dataset.CellValue(row, f), static_cast<int>(def.type), def.displayFormat));
        }
        text += CsvLine(values);
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

}  // namespace velmora
