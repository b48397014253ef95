/*
 * Connects the data layer's hooks to the widget windows. It creates the SQL window, showing it
 * only when DebugLevel is above 0. It then forwards messages to ShowMess, passes SQL text to
 * ShowSQLText as lines split at each newline, and sets or restores the wait cursor.
 */
#include "dialogs/data_windows.h"

#include <QCursor>
#include <QGuiApplication>
#include <QStringList>

#include "data/data_hooks.h"
#include "dialogs/input_dialogs.h"
#include "dialogs/message_window.h"
#include "util/startup.h"

namespace velmora {

void InstallDataLayerWindows() {
    TSQLShowF* window = CreateSQLWindow();
    if (window != nullptr && DebugLevel > 0) window->show();
    SetShowMessHook([](const QString& text) { ShowMess(text); });
    SetShowSQLTextHook([](const QString& text) {
        QStringList lines = text.split(QLatin1Char('\n'));
        ShowSQLText(lines);
    });
    SetWaitCursorHooks([] { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); },
                       [] { QGuiApplication::restoreOverrideCursor(); });
}

}  // namespace velmora
