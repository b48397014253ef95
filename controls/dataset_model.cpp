/*
 * Presents a Dataset as a flat table model: one row per record and one column per visible field,
 * mapped through columns_. Inserts, removals and resets rebuild the whole model; a row change
 * repaints only that row. ValueText turns values into display text: dates, and numbers with a
 * comma for the decimal point. Optional hooks may rewrite the text or supply styling roles. Edits
 * go through setData to WriteCell, which puts the dataset into edit on the row and converts typed
 * dates; DbError and std::exception errors are shown in a message and not thrown on.
 */
#include "controls/dataset_model.h"

#include "data/dataset.h"
#include "data/db_error.h"
#include "dialogs/message_window.h"
#include "util/dates.h"
#include "util/strings.h"

#include <QDateTime>

namespace velmora {

DatasetModel::DatasetModel(QObject* parent) : QAbstractTableModel(parent) {}

void DatasetModel::SetDataset(Dataset* dataset) {
    // Old connections are dropped so a previous dataset's signals no longer reach this model.
    for (const auto& c : connections_) disconnect(c);
    connections_.clear();
    dataset_ = dataset;
    if (dataset) {
        connections_.append(connect(dataset, &Dataset::reset, this, &DatasetModel::Reset));
        connections_.append(connect(dataset, &Dataset::rowInserted, this, &DatasetModel::Reset));
        connections_.append(connect(dataset, &Dataset::rowRemoved, this, &DatasetModel::Reset));
        // Any other state change repaints every cell.
        connections_.append(connect(dataset, &Dataset::stateChanged, this, [this] {
            // Cancelling an insert takes its row away again.
            if (dataset_ && dataset_->RecordCount() != rowCount())
                Reset();
            else if (columnCount() > 0 && rowCount() > 0)
                emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        }));
        connections_.append(connect(dataset, &Dataset::rowChanged, this, [this](int row) {
            if (row >= 0 && row < rowCount() && columnCount() > 0)
                emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        }));
        // Forwarded so the grid can follow the dataset's record.
        connections_.append(connect(dataset, &Dataset::currentRowChanged, this, &DatasetModel::datasetRowChanged));
    }
    Reset();
}

void DatasetModel::Reset() {
    beginResetModel();
    columns_.clear();
    if (dataset_)
        for (int f = 0; f < dataset_->FieldCount(); ++f)
            if (dataset_->Field(f).visible) columns_.append(f);
    endResetModel();
}

void DatasetModel::RefreshColumns() { Reset(); }

// Returns -1 for a column out of range.
int DatasetModel::ColumnField(int column) const { return columns_.value(column, -1); }

// Returns -1 when the field has no column, including field -1 from a failed FindField.
int DatasetModel::FieldColumn(int field) const { return static_cast<int>(columns_.indexOf(field)); }

int DatasetModel::FieldColumn(const QString& fieldName) const {
    return dataset_ ? FieldColumn(dataset_->FindField(fieldName)) : -1;
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
    // A closed dataset shows no rows, although its columns can remain.
    if (parent.isValid() || !dataset_ || !dataset_->Active()) return 0;
    return dataset_->RecordCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QString DatasetModel::ValueText(const QVariant& value, int fieldType, const QString& displayFormat) {
    if (!value.isValid() || value.isNull()) return {};
    switch (static_cast<FieldType>(fieldType)) {
        case FieldType::kDateTime: {
            const QDateTime dt = value.toDateTime();
            // A display format without hours ("dd/mm/yyyy") shows the day only.
            const bool dateOnly =
                !displayFormat.isEmpty() && !displayFormat.contains(QLatin1Char('h'), Qt::CaseInsensitive);
            // A value at exactly midnight also shows only its date.
            return dt.time() == QTime(0, 0) || dateOnly ? DateStr(dt.date()) : DateTimeStr(dt);
        }
        case FieldType::kInteger:
        case FieldType::kReal:
            // A display format takes precedence for both integer and real fields.
            if (!displayFormat.isEmpty()) return FormatNum(displayFormat, value.toDouble());
            if (static_cast<FieldType>(fieldType) == FieldType::kReal) {
                QString text = QString::number(value.toDouble(), 'f', 10);
                // Example: 12.5 gives "12.5000000000", then "12.5", then "12,5". 3.0 loses its dot
                // as well and gives "3". The dot test keeps "100" from being trimmed.
                while (text.contains(QLatin1Char('.')) &&
                       (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
                    text.chop(1);
                return text.replace(QLatin1Char('.'), QLatin1Char(','));
            }
            return value.toString();
        default: return value.toString();
    }
}

QString DatasetModel::CellText(int row, int field) const {
    if (!dataset_) return {};
    const FieldDef& def = dataset_->Field(field);
    QString text = ValueText(dataset_->CellValue(row, field), static_cast<int>(def.type), def.displayFormat);
    // The hook gets the last word on the displayed text.
    if (displayTextHook) text = displayTextHook(row, field, text);
    return text;
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    if (!dataset_ || !index.isValid()) return {};
    const int field = ColumnField(index.column());
    if (field < 0 || index.row() >= rowCount()) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole: return CellText(index.row(), field);
        case Qt::EditRole: {
            const FieldDef& def = dataset_->Field(field);
            // The edit text ignores the display format, so the editor gets the plain value.
            return ValueText(dataset_->CellValue(index.row(), field), static_cast<int>(def.type), QString());
        }
        case Qt::TextAlignmentRole:
            return QVariant::fromValue((IsNumericField(dataset_->Field(field).type) ? Qt::AlignRight : Qt::AlignLeft) |
                                       Qt::AlignVCenter);
        default:
            if (cellStyleHook) return cellStyleHook(index.row(), field, role);
            return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || !dataset_) return {};
    const int field = ColumnField(section);
    if (field < 0) return {};
    const FieldDef& def = dataset_->Field(field);
    return def.displayLabel.isEmpty() ? def.name : def.displayLabel;
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (dataset_ && !dataset_->ReadOnly) f |= Qt::ItemIsEditable;
    return f;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !dataset_ || dataset_->ReadOnly || !index.isValid()) return false;
    const int field = ColumnField(index.column());
    if (field < 0) return false;
    // On an error false is returned and the message is shown.
    try {
        return WriteCell(index, field, value);
    } catch (const DbError& e) {
        ShowMess(e.message());
    } catch (const std::exception& e) {
        ShowMess(QString::fromUtf8(e.what()));
    }
    return false;
}

bool DatasetModel::WriteCell(const QModelIndex& index, int field, const QVariant& value) {
    // While another row is being edited the dataset does not move, so the check below rejects the
    // write.
    if (dataset_->RecNo() != index.row() && !dataset_->IsEditing()) dataset_->MoveTo(index.row());
    if (dataset_->RecNo() != index.row()) return false;
    if (!dataset_->IsEditing()) dataset_->Edit();
    QVariant v = value;
    // Typed date text is converted: empty text becomes null and a parsed date becomes midnight of
    // that day. Text that does not parse goes on as a string.
    if (dataset_->Field(field).type == FieldType::kDateTime && v.typeId() == QMetaType::QString) {
        const QString text = v.toString().trimmed();
        QDate d;
        if (text.isEmpty())
            v = QVariant();
        else if (ParseDate(text, d, false))
            v = QDateTime(d, QTime(0, 0));
    }
    // An empty string is stored as null.
    if (v.typeId() == QMetaType::QString && v.toString().isEmpty()) v = QVariant();
    dataset_->SetValue(field, v);
    emit dataChanged(index, index);
    return true;
}

}  // namespace velmora
