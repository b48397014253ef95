#pragma once
// How user actions end: the silent abort, the error box, and the guard every
// entry point (button, menu item, window show) runs its work in, so that a
// refused statement, a dropped connection or a refusal never escapes into
// the event loop.

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

class QWidget;

namespace velmora {

// Ends the current action without a message (the refusal was shown already).
class SilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "silent abort"; }
};

// The platform's error box: a refused statement shows the server's text here.
void ShowErrorBox(const QString& text);

// Runs an action; DbError shows its text in the error box, ActionError in
// the message window, SilentAbort ends it quietly, any other exception shows
// its text in the error box. True when the action ran to its end.
bool RunEntryPoint(const std::function<void()>& action);

// The application object: the last line of defence for an exception that a
// handler let through (handled as RunEntryPoint does).
class VelmoraApplication : public QApplication {
    Q_OBJECT
public:
    VelmoraApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace velmora
