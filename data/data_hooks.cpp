#include "data/data_hooks.h"

#include "dialogs/input_dialogs.h"
#include "dialogs/message_window.h"

#include <QCoreApplication>
#include <QCursor>
#include <QApplication>
#include <QGuiApplication>
#include <QStringList>
#include <QtDebug>

namespace velmora {

namespace {
std::function<void(const QString&)>& ShowMessHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}
std::function<void(const QString&)>& ShowSQLTextHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}
}  // namespace

void SetShowMessHook(std::function<void(const QString&)> hook) { ShowMessHook() = std::move(hook); }
void SetShowSQLTextHook(std::function<void(const QString&)> hook) { ShowSQLTextHook() = std::move(hook); }

namespace {
bool HasWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }
}  // namespace

void DataShowMess(const QString& text) {
    if (ShowMessHook()) {
        ShowMessHook()(text);
    } else if (HasWidgets()) {
        ShowMess(text);
    } else {
        qWarning().noquote() << text;
    }
}

void DataShowSQLText(const QString& text) {
    if (ShowSQLTextHook()) {
        ShowSQLTextHook()(text);
    } else if (HasWidgets()) {
        QStringList lines = text.split(QLatin1Char('\n'));
        ShowSQLText(lines);
    }
}

SqlWaitCursor::SqlWaitCursor() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        set_ = true;
    }
}

SqlWaitCursor::~SqlWaitCursor() { Restore(); }

void SqlWaitCursor::Restore() {
    if (set_) {
        QGuiApplication::restoreOverrideCursor();
        set_ = false;
    }
}

}  // namespace velmora
