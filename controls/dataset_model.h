#pragma once
// A table model over a dataset: one column per visible field, one row per
// row of the dataset (as filtered and sorted). Editing a cell puts the
// dataset in edit on that row.

#include "data/dataset.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QVariant>

#include <functional>

namespace velmora {

class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(QObject* parent = nullptr);

    void SetDataset(Dataset* dataset);
    Dataset* GetDataset() const { return dataset_; }

    // Field index of a column and the column of a field (-1 when hidden).
    int ColumnField(int column) const;
    int FieldColumn(int field) const;
    int FieldColumn(const QString& fieldName) const;

    // The text of a cell as the grid shows it.
    QString CellText(int row, int field) const;
    static QString ValueText(const QVariant& value, int fieldType, const QString& displayFormat);

    // Windows change how a cell shows: its text, and its colours.
    std::function<QString(int row, int field, const QString& text)> displayTextHook;
    std::function<QVariant(int row, int field, int role)> cellStyleHook;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // The visible fields may have changed (field-display editor).
    void RefreshColumns();

signals:
    void datasetRowChanged(int row);

private:
    void Reset();
    bool WriteCell(const QModelIndex& index, int field, const QVariant& value);

    QPointer<Dataset> dataset_;
    QList<int> columns_;  // field index per column
    QList<QMetaObject::Connection> connections_;
};

}  // namespace velmora
