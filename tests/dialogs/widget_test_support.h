#pragma once
// Helpers for widget tests: a QApplication for the whole test program, and
// answering a modal window from the test while its exec() runs.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <ostream>

namespace velmora::testing {

// Runs action on the next modal window that opens (one that is not already
// the active modal window now). The action runs inside that window's event
// loop; it answers the window (a click, a key, close()).
void WhenModalShows(std::function<void(QWidget* modal)> action);

// Whether an action scheduled with WhenModalShows has not run yet.
bool ModalActionPending();

// A key to the modal window's focused control (or to the window itself).
void PressKey(QWidget* modal, int key, Qt::KeyboardModifiers mods = Qt::NoModifier);
void TypeText(QWidget* modal, const QString& text);
// Clicks the push button or tool button of the window with that object name.
void ClickButton(QWidget* modal, const QString& objectName);

// Shows a top-level widget and waits until it is the active window.
void ShowActive(QWidget* w);

}  // namespace velmora::testing

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QDate& d, std::ostream* os) {
    *os << (d.isValid() ? d.toString(Qt::ISODate).toStdString() : std::string("<no date>"));
}
