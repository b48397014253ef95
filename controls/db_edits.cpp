/*
 * Binds line edits and a mapped combo box to one dataset field through FieldLink. FieldLink turns
 * the dataset's reset, row and state signals into valueChanged and editingChanged, so each control
 * redraws from the field. Before a key or choice changes the text, the control calls Edit to put
 * the dataset in edit, and beeps if that fails. Text goes back through UpdateRecord on focus loss
 * or after the calendar; a refused value shows the error and reselects the text.
 */
#include "controls/db_edits.h"

#include "controls/mapped_combo.h"
#include "data/dataset.h"
#include "data/db_error.h"
#include "dialogs/date_dialogs.h"
#include "dialogs/date_edit.h"
#include "dialogs/message_window.h"
#include "util/dates.h"
#include "util/strings.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>

namespace velmora {

namespace {

// A DbError gives its own message; any other exception gives what().
QString ErrorText(const std::exception& e) {
    if (const auto* db = dynamic_cast<const DbError*>(&e)) return db->message();
    return QString::fromUtf8(e.what());
}

}  // namespace

// ---- field link

FieldLink::FieldLink(QObject* parent) : QObject(parent) {}

// Old connections are dropped first, so rebinding never leaves a control following two datasets.
// The name is stored trimmed and upper-cased for FindField. The closing emits redraw the control
// at once, even when the dataset is null.
void FieldLink::Bind(Dataset* dataset, const QString& fieldName) {
    for (const auto& c : connections_) disconnect(c);
    connections_.clear();
    dataset_ = dataset;
    fieldName_ = fieldName.trimmed().toUpper();
    if (dataset) {
        auto changed = [this] { emit valueChanged(); };
        connections_.append(connect(dataset, &Dataset::reset, this, changed));
        connections_.append(connect(dataset, &Dataset::currentRowChanged, this, changed));
        connections_.append(connect(dataset, &Dataset::rowChanged, this, changed));
        connections_.append(connect(dataset, &Dataset::stateChanged, this, [this] {
            emit editingChanged(Editing());
            emit valueChanged();
        }));
    }
    emit editingChanged(Editing());
    emit valueChanged();
}

int FieldLink::FieldIndex() const { return dataset_ ? dataset_->FindField(fieldName_) : -1; }

// All must hold: link and dataset writable, dataset open, field found, and a row to write, either
// the edited one or a current row (RecNo 0 or more).
bool FieldLink::CanModify() const {
    return dataset_ && !ReadOnly && !dataset_->ReadOnly && dataset_->Active() && FieldIndex() >= 0 &&
           (dataset_->IsEditing() || dataset_->RecNo() >= 0);
}

bool FieldLink::Editing() const { return dataset_ && dataset_->IsEditing(); }

// Returns the dataset's state after the call, so a dataset that will not enter edit gives false.
bool FieldLink::Edit() {
    if (!CanModify()) return false;
    if (!dataset_->IsEditing()) dataset_->Edit();
    return dataset_->IsEditing();
}

// ---- data date edit

TDBDTEdit::TDBDTEdit(QWidget* parent) : QLineEdit(parent) {
    link_ = new FieldLink(this);
    setReadOnly(true);
    // writing_ stops the dataset's change signals from redrawing the text while UpdateRecord
    // stores it.
    connect(link_, &FieldLink::valueChanged, this, [this] {
        if (!writing_) ShowField();
    });
    connect(link_, &FieldLink::editingChanged, this,
            [this](bool editing) { setReadOnly(!editing || link_->ReadOnly); });
}

void TDBDTEdit::SetDataField(Dataset* dataset, const QString& fieldName) {
    link_->Bind(dataset, fieldName);
    ApplyLook();
}

// Blue text with at least 64 pixels of width when FourDigitYears holds, red text otherwise; the
// base colour is reset to the default palette's.
void TDBDTEdit::ApplyLook() {
    if (FourDigitYears() && width() < 64) {
        setMinimumWidth(64);
        resize(64, height());
    }
    QPalette pal = palette();
    pal.setColor(QPalette::Text, FourDigitYears() ? Qt::blue : Qt::red);
    pal.setColor(QPalette::Base, QPalette().color(QPalette::Base));
    setPalette(pal);
}

// Empty when the field is missing, the dataset closed, or there is no current or edited row; null
// values also show empty. setModified(false) keeps focus-out from writing back a value that came
// from the dataset.
void TDBDTEdit::ShowField() {
    const int field = link_->FieldIndex();
    if (field < 0 || !link_->GetDataset()->Active() ||
        (link_->GetDataset()->RecNo() < 0 && !link_->GetDataset()->IsEditing())) {
        setText(QString());
        return;
    }
    const QVariant v = link_->GetDataset()->Value(field);
    setText(v.isValid() && !v.isNull() ? DisplayDate(v.toDateTime().date()) : QString());
    setModified(false);
}

bool TDBDTEdit::AcceptsChar(QChar c) {
    if (c.unicode() < 32) return true;
    return c.isDigit() || c == QLatin1Char(',') || c == QLatin1Char('-') || c == QLatin1Char('.') ||
           c == QLatin1Char('/');
}

// Returns true without writing when the field is missing or not in edit. Text ParseDate accepts is
// redisplayed in DisplayDate form and stored as a midnight QDateTime; other text is passed as a
// string; empty text stores an invalid QVariant.
bool TDBDTEdit::UpdateRecord() {
    const int field = link_->FieldIndex();
    if (field < 0 || !link_->Editing()) return true;
    const QString text = this->text().trimmed();
    QDate d;
    QVariant value;
    if (!text.isEmpty() && ParseDate(text, d, false)) {
        setText(DisplayDate(d));
        value = QDateTime(d, QTime(0, 0));
    } else if (!text.isEmpty()) {
        value = text;  // the field's own conversion decides
    }
    writing_ = true;
    try {
        link_->GetDataset()->SetValue(field, value);
    } catch (const std::exception& e) {
        writing_ = false;
        ShowMess(ErrorText(e));
        setFocus(Qt::OtherFocusReason);
        selectAll();
        return false;
    }
    writing_ = false;
    setModified(false);
    return true;
}

// Opens only once the dataset is in edit; a false PickDate leaves text and field unchanged,
// otherwise the date is written at once.
void TDBDTEdit::OpenCalendar() {
    if (!link_->Edit()) {
        QApplication::beep();
        return;
    }
    QDate d = ParseDateOr0(text());
    if (!PickDate(this, d)) return;
    setText(DisplayDate(d));
    UpdateRecord();
}

void TDBDTEdit::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = event->key();
    if (key == Qt::Key_F2 && mods == Qt::NoModifier) {
        OpenCalendar();
        event->accept();
        return;
    }
    // Esc puts the field's value back whether or not anything was typed
    // (the dataset may have changed under the text).
    if (key == Qt::Key_Escape && mods == Qt::NoModifier) {
        ShowField();
        selectAll();
        event->accept();
        return;
    }
    const QString typed = event->text();
    // Only characters of code 32 or more typed without Control are checked, so shortcuts such as
    // Ctrl+A pass.
    const bool printable = !typed.isEmpty() && typed.at(0).unicode() >= 32 && !(mods & Qt::ControlModifier);
    if (printable && !AcceptsChar(typed.at(0))) {
        QApplication::beep();
        event->accept();
        return;
    }
    // Keys that can alter the text, paste and cut included, need the dataset in edit; navigation
    // keys do not.
    const bool changes = printable || key == Qt::Key_Backspace || key == Qt::Key_Delete ||
                         (mods == Qt::ControlModifier && (key == Qt::Key_V || key == Qt::Key_X)) ||
                         (mods == Qt::ShiftModifier && key == Qt::Key_Insert);
    if (changes && !link_->Edit()) {
        QApplication::beep();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TDBDTEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    QLineEdit::mouseDoubleClickEvent(event);
    OpenCalendar();
}

void TDBDTEdit::focusInEvent(QFocusEvent* event) { QLineEdit::focusInEvent(event); }

void TDBDTEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Focus lost to another window or a popup such as the calendar does not write the field.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
    if (isModified()) UpdateRecord();
}

// ---- data text edit

TETDBEdit1::TETDBEdit1(QWidget* parent) : QLineEdit(parent) {
    link_ = new FieldLink(this);
    resize(width(), 19);
    connect(link_, &FieldLink::valueChanged, this, &TETDBEdit1::ShowField);
}

void TETDBEdit1::SetDataField(Dataset* dataset, const QString& fieldName) { link_->Bind(dataset, fieldName); }

// An unbound edit keeps its text, so it works as a plain edit; a bound one clears when there is no
// row.
void TETDBEdit1::ShowField() {
    const int field = link_->FieldIndex();
    if (field < 0) return;
    Dataset* ds = link_->GetDataset();
    if (!ds->Active() || (ds->RecNo() < 0 && !ds->IsEditing())) {
        setText(QString());
        return;
    }
    setText(VarStr(ds->Value(field)));
    setModified(false);
}

bool TETDBEdit1::UpdateRecord() {
    const int field = link_->FieldIndex();
    if (field < 0 || !link_->Editing()) return true;
    try {
        link_->GetDataset()->SetValue(field, text().isEmpty() ? QVariant() : QVariant(text()));
    } catch (const std::exception& e) {
        ShowMess(ErrorText(e));
        setFocus(Qt::OtherFocusReason);
        selectAll();
        return false;
    }
    setModified(false);
    return true;
}

void TETDBEdit1::keyPressEvent(QKeyEvent* event) {
    // Only printable keys on a bound field require edit; Edit is not called when the dataset is
    // already editing.
    if (link_->FieldIndex() >= 0 && !event->text().isEmpty() && event->text().at(0).unicode() >= 32 &&
        !link_->Editing() && !link_->Edit()) {
        QApplication::beep();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TETDBEdit1::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
    if (isModified()) UpdateRecord();
}

// ---- combo box

void BindComboToField(TETwwDBCBox1* box, Dataset* dataset, const QString& fieldName) {
    // The link is a child of the box and lives as long as it. Bind runs after both connections
    // exist, so its closing valueChanged already sets the box from the field.
    auto* link = new FieldLink(box);
    QObject::connect(link, &FieldLink::valueChanged, box, [box, link] {
        const int field = link->FieldIndex();
        Dataset* ds = link->GetDataset();
        if (field < 0 || !ds->Active() || (ds->RecNo() < 0 && !ds->IsEditing())) {
            box->SetValue(QString());
            return;
        }
        box->SetValue(VarStr(ds->Value(field)));
    });
    // On a refused value the box is set back to the field's stored value.
    QObject::connect(box, &TETwwDBCBox1::valueChosen, link, [box, link](const QString& value) {
        const int field = link->FieldIndex();
        if (field < 0) return;
        if (!link->Edit()) {
            QApplication::beep();
            return;
        }
        try {
            link->GetDataset()->SetValue(field, value.isEmpty() ? QVariant() : QVariant(value));
        } catch (const std::exception& e) {
            ShowMess(ErrorText(e));
            box->SetValue(VarStr(link->GetDataset()->Value(field)));
        }
    });
    link->Bind(dataset, fieldName);
}

}  // namespace velmora
