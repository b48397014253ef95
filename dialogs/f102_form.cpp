#include "dialogs/f102_form.h"

#include "data/form_dataset.h"
#include "dialogs/message_window.h"
#include "util/errors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QChildEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>

#include <exception>

namespace velmora {

TF102Form::TF102Form(QWidget* parent) : QDialog(parent) { installEventFilter(this); }

TF102Form::~TF102Form() {
    // QWidget deletes the children after this destructor has run; their
    // destroyed signals must not reach the dataset list, which is gone then.
    for (QObject* child : findChildren<QObject*>()) QObject::disconnect(child, &QObject::destroyed, this, nullptr);
}

QString TF102Form::UnsavedChangesQuestion() {
    return QStringLiteral("Προσοχή υπάρχουν στοιχεία που δεν έχουν καταχωρηθεί!. Συνέχεια?");
}

void TF102Form::SetLookupControls(const QString& names) {
    lookupControls_ = names;
    lookupNames_.clear();
    for (const QString& name : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty()) lookupNames_.append(trimmed);
    }
}

bool TF102Form::IsLookupControl(const QWidget* w) const {
    if (!w || w->objectName().isEmpty()) return false;
    return lookupNames_.contains(w->objectName(), Qt::CaseInsensitive);
}

void TF102Form::RegisterDataset(FormDataset* dataset) {
    if (dataset && !datasets_.contains(dataset)) datasets_.append(dataset);
}

void TF102Form::UnregisterDataset(FormDataset* dataset) {
    datasets_.removeAll(dataset);
    if (navigation_ == dataset) navigation_ = nullptr;
}

FormDataset* TF102Form::FirstEditing() const {
    for (FormDataset* ds : datasets_)
        if (ds->IsEditing()) return ds;
    return nullptr;
}

void TF102Form::DoEscape() {
    if (FormDataset* ds = FirstEditing()) {
        if (AskConfirm(UnsavedChangesQuestion())) ds->Cancel();
        return;
    }
    reject();
}

void TF102Form::DoLookup() { LookupHook(); }
void TF102Form::DoF8() {}

void TF102Form::DoSave() {
    if (FormDataset* ds = FirstEditing()) {
        ds->Post();
        return;
    }
    accept();
}

void TF102Form::DoF12() {}
void TF102Form::ExtraAction1() {}
void TF102Form::ExtraAction2() {}
void TF102Form::LookupHook() {}

void TF102Form::WatchTree(QObject* root) {
    if (!root->isWidgetType()) return;
    root->installEventFilter(this);
    for (QObject* child : root->children()) WatchTree(child);
}

void TF102Form::childEvent(QChildEvent* event) {
    QDialog::childEvent(event);
    if (event->added()) WatchTree(event->child());
}

void TF102Form::DiscoverDatasets() {
    // Datasets made with the window as their parent are its children in
    // creation order; registered ones keep their place.
    for (QObject* child : children())
        if (auto* dataset = dynamic_cast<FormDataset*>(child); dataset && !datasets_.contains(dataset)) {
            RegisterDataset(dataset);
            connect(child, &QObject::destroyed, this, [this, dataset] { UnregisterDataset(dataset); });
        }
}

void TF102Form::showEvent(QShowEvent* event) {
    DiscoverDatasets();
    // Controls may have been re-parented into the window after they were made.
    for (QObject* child : children()) WatchTree(child);
    QDialog::showEvent(event);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

bool TF102Form::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ChildAdded && watched != this) {
        WatchTree(static_cast<QChildEvent*>(event)->child());
        return false;
    }
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    // Pop-ups (a combo box's list, a calendar pop-up) keep their own keys.
    if (widget->window() != this) return false;
    // Each key is previewed once: by the focused control's filter, or by the
    // window's own when no control of the window has the focus.
    QWidget* focus = QApplication::focusWidget();
    const bool focusInside = focus && focus != this && isAncestorOf(focus);
    if (widget == this ? focusInside : widget != focus) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // An exception must not cross Qt's event dispatch: a refused post ends
    // here with its text shown, as an uncaught error is reported to the user.
    try {
        return PreviewKey(widget, key);
    } catch (const ActionError& e) {
        ShowMess(e.message());
    } catch (const std::exception& e) {
        ShowMess(QString::fromUtf8(e.what()));
    }
    return true;
}

namespace {

bool KeepsOwnEnter(const QWidget* w) {
    return qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w);
}

// A widget inside a grid or memo (its viewport, its cell editor) counts as it.
bool InsideOwnEnterControl(const QWidget* w, const QWidget* window) {
    for (const QWidget* p = w; p && p != window; p = p->parentWidget())
        if (KeepsOwnEnter(p)) return true;
    return false;
}

}  // namespace

bool TF102Form::PreviewKey(QWidget* focused, QKeyEvent* event) {
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const int key = event->key();

    if (mods == Qt::NoModifier) {
        switch (key) {
            case Qt::Key_Return:
            case Qt::Key_Enter: {
                if (focused->property("tag").toInt() == kKeepEnterTag) return false;
                if (IsLookupControl(focused)) {
                    auto* edit = qobject_cast<QLineEdit*>(focused);
                    if (!edit || !edit->text().isEmpty()) {
                        DoLookup();
                        return true;
                    }
                }
                if (focused == this || InsideOwnEnterControl(focused, this)) return false;
                focusNextPrevChild(true);
                return true;
            }
            case Qt::Key_Escape: DoEscape(); return true;
            case Qt::Key_F7: DoLookup(); return true;
            case Qt::Key_F8: DoF8(); return true;
            case Qt::Key_F10: DoSave(); return true;
            case Qt::Key_F12: DoF12(); return true;
            default: return false;
        }
    }

    if (mods == Qt::ControlModifier && navigation_) {
        switch (key) {
            case Qt::Key_PageUp: navigation_->Prior(); return true;
            case Qt::Key_PageDown: navigation_->Next(); return true;
            case Qt::Key_Home: navigation_->First(); return true;
            case Qt::Key_End: navigation_->Last(); return true;
            default: break;
        }
    }
    return false;
}

void TF102Form::keyPressEvent(QKeyEvent* event) {
    // Esc was handled by DoEscape already; the dialog must not close by itself.
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & ~Qt::KeypadModifier)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace velmora
