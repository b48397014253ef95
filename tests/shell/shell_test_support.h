#pragma once
// Helpers of the shell tests: one application object, isolated per-user
// settings and start directory, and a driver that answers the modal windows
// (login dialog, message window, error box) while the program waits in them.

#include <QApplication>

#include "shell/entry_points.h"
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <ostream>
#include <utility>
#include <vector>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '[';
    for (qsizetype i = 0; i < list.size(); ++i) *os << (i ? ", " : "") << '"' << list[i].toStdString() << '"';
    *os << ']';
}

namespace velmora::testing {

QApplication& TestApp();

// A start directory with its own "NParams.dat" and per-user settings in a
// temporary folder; the base library starts again from scratch.
class ShellEnvironment {
public:
    ShellEnvironment();
    // Rewrites "NParams.dat" with these lines and starts the base library
    // afresh (the next main window reads them).
    void WriteNamedParams(const QStringList& lines);
    QString dir() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

// Answers modal windows as they become the active modal window: the message
// window (its text recorded, OK pressed), the error box (text recorded,
// closed), and windows of a class with a handler; a handler answers true
// once it is done with the window (else it is asked again on the next tick).
class ModalDriver : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<bool(QWidget*)>;
    ModalDriver();
    ~ModalDriver() override;

    void On(const char* className, Handler handler);
    // Fills the login dialog with these and presses OK; an empty user name
    // presses Cancel instead.
    void AnswerLogin(const QString& user, const QString& password);

    QStringList messages;    // texts of the message windows, in order
    QStringList errorBoxes;  // texts of the error boxes, in order
    int logins = 0;          // login dialogs answered

private:
    void Tick();

    QTimer timer_;
    std::vector<std::pair<QByteArray, Handler>> handlers_;
    QList<QPointer<QWidget>> done_;
    bool busy_ = false;
};

// Waits (event loop running) until the condition holds; false after the time.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs);

}  // namespace velmora::testing
