/*
 * Runs every user action inside one guard that turns its exceptions into the error box, the
 * message window or nothing, and sends every event the application delivers through that same
 * guard.
 */
#include "shell/entry_points.h"

#include <QMessageBox>

#include "data/db_error.h"
#include "dialogs/message_window.h"
#include "util/errors.h"
#include "util/startup.h"

namespace velmora {

void ShowErrorBox(const QString& text) {
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), text);
}

bool RunEntryPoint(const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const SilentAbort&) {
    } catch (const DbError& e) {
        ShowErrorBox(e.message());
    } catch (const ActionError& e) {
        ShowMess(e.message());
    } catch (const std::exception& e) {
        ShowErrorBox(QString::fromLocal8Bit(e.what()));
    }
    // Reached only after a caught exception, SilentAbort included, so callers get false.
    return false;
}

VelmoraApplication::VelmoraApplication(int& argc, char** argv) : QApplication(argc, argv) { UseGreekLocale(); }

bool VelmoraApplication::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    // If delivering the event throws, the text is shown and the event counts as not handled,
    // because handled keeps its false.
    RunEntryPoint([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

}  // namespace velmora
