/*
 * Helpers for the widget tests. A global gtest environment makes one QApplication for the whole
 * run and sets the Greek locale. WhenModalShows notes the modal window active when it is called,
 * then starts Poll on a zero-delay timer. Poll looks every 10 ms, for up to 1000 tries, for
 * another visible modal window, runs the action on it and arms a ten-second check that closes it
 * if still open. The pending counter, read by ModalActionPending, counts actions scheduled but not
 * yet run or given up.
 */
#include "widget_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include "util/startup.h"

namespace velmora::testing {

namespace {

class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // QApplication keeps using argc and argv for its whole life, so they are static rather
        // than locals of SetUp.
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "velmora_widget_tests";
            static char* argv[] = {name, nullptr};
            app_ = std::make_unique<QApplication>(argc, argv);
            UseGreekLocale();  // as the program does
        }
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};

// gtest takes ownership of the environment, and it is registered during static initialisation,
// before the tests run.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

int pending = 0;

// Polls for the modal window; gives up after about ten seconds so that a
// test whose window never shows fails instead of hanging.
void Poll(QPointer<QWidget> before, std::function<void(QWidget*)> action, int triesLeft) {
    QWidget* modal = QApplication::activeModalWidget();
    // Comparing with before skips a modal window that was already open when the action was
    // scheduled, so only a newly opened one is answered.
    if (modal && modal != before && modal->isVisible()) {
        --pending;
        QPointer<QWidget> answered = modal;
        action(modal);
        // A window the action failed to close would hang the test.
        QTimer::singleShot(10000, [answered] {
            if (answered && answered->isVisible()) {
                ADD_FAILURE() << "the modal window was not answered";
                answered->close();
                // For a dialog, reject also ends its exec() loop in case close alone did not.
                if (auto* dialog = qobject_cast<QDialog*>(answered.data())) dialog->reject();
            }
        });
        return;
    }
    // pending is lowered on this path too, so a window that never shows does not leave an action
    // counted as waiting.
    if (triesLeft <= 0) {
        --pending;
        ADD_FAILURE() << "no modal window showed";
        if (modal) modal->close();
        return;
    }
    // 1000 tries of 10 ms give the roughly ten seconds the timeout allows.
    QTimer::singleShot(10, [before, action = std::move(action), triesLeft]() mutable {
        Poll(before, std::move(action), triesLeft - 1);
    });
}

}  // namespace

void WhenModalShows(std::function<void(QWidget* modal)> action) {
    ++pending;
    QPointer<QWidget> before = QApplication::activeModalWidget();
    // A zero-delay timer fires only once control is back in an event loop, normally the one the
    // dialog's exec() is about to start.
    QTimer::singleShot(0, [before, action = std::move(action)]() mutable { Poll(before, std::move(action), 1000); });
}

bool ModalActionPending() { return pending > 0; }

static QWidget* KeyTarget(QWidget* modal) {
    QWidget* focus = QApplication::focusWidget();
    // The focused widget is used only when it is the window or lies inside it; otherwise keys go
    // to the window itself.
    if (focus && (focus == modal || modal->isAncestorOf(focus))) return focus;
    return modal;
}

void PressKey(QWidget* modal, int key, Qt::KeyboardModifiers mods) {
    QTest::keyClick(KeyTarget(modal), static_cast<Qt::Key>(key), mods);
}

void TypeText(QWidget* modal, const QString& text) { QTest::keyClicks(KeyTarget(modal), text); }

void ClickButton(QWidget* modal, const QString& objectName) {
    auto* button = modal->findChild<QAbstractButton*>(objectName);
    if (!button) {
        ADD_FAILURE() << "no button " << objectName.toStdString();
        // Closing the window ends its loop, so a misspelled button name fails the test without
        // hanging it.
        modal->close();
        return;
    }
    button->click();
}

void ShowActive(QWidget* w) {
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w)) ADD_FAILURE() << "window did not become active";
}

}  // namespace velmora::testing
