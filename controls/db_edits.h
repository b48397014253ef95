#pragma once
// Edits bound to a field of a dataset: the data date edit TDBDTEdit, the
// data text edit TETDBEdit1, and the link that binds a mapped combo box to a
// field.

#include "data/dataset.h"

#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>

namespace velmora {

class TETwwDBCBox1;

// Follows one field of a dataset for a control: tells it when the shown
// value must change, and puts the dataset in edit for it.
class FieldLink : public QObject {
    Q_OBJECT
public:
    explicit FieldLink(QObject* parent = nullptr);
    void Bind(Dataset* dataset, const QString& fieldName);
    Dataset* GetDataset() const { return dataset_; }
    QString FieldName() const { return fieldName_; }
    int FieldIndex() const;  // -1 when unbound or missing
    bool ReadOnly = false;

    // The dataset is open on a row and the field can be written.
    bool CanModify() const;
    // Puts the dataset in edit when it is not; false when it cannot be.
    bool Edit();
    bool Editing() const;

signals:
    void valueChanged();  // show the field again
    void editingChanged(bool editing);

private:
    QPointer<Dataset> dataset_;
    QString fieldName_;
    QList<QMetaObject::Connection> connections_;
};

class TDBDTEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDBDTEdit(QWidget* parent = nullptr);

    void SetDataField(Dataset* dataset, const QString& fieldName);
    FieldLink* Link() const { return link_; }

    // Whether a typed character is taken: digits and , - . / (and control keys).
    static bool AcceptsChar(QChar c);

    // Writes the text into the field: a date is rewritten in the date form
    // first; an empty text clears the field; anything else is refused by
    // the field, the error shown and the text selected. False when refused.
    bool UpdateRecord();

    void OpenCalendar();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void ShowField();
    void ApplyLook();

    FieldLink* link_ = nullptr;
    bool writing_ = false;
};

class TETDBEdit1 : public QLineEdit {
    Q_OBJECT
public:
    explicit TETDBEdit1(QWidget* parent = nullptr);
    // Unbound, the edit is a plain edit (a search box).
    void SetDataField(Dataset* dataset, const QString& fieldName);
    FieldLink* Link() const { return link_; }
    // The edit's text becomes the field's value.
    bool UpdateRecord();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowField();
    FieldLink* link_ = nullptr;
};

// Binds a mapped combo box to a field: the field's value selects the item,
// and choosing an item writes its value into the field.
void BindComboToField(TETwwDBCBox1* box, Dataset* dataset, const QString& fieldName);

}  // namespace velmora
