/*
 * Gives the shell tests one application object for the whole run, a temporary folder per test for
 * settings and the start directory, and a driver that answers modal windows. TestApp creates the
 * application on first use and keeps it in a function-local static. The gtest environment
 * registered below destroys it after the last test. ModalDriver's timer fires every 20 ms and
 * looks at the active modal widget. It answers that widget while the code under test waits in its
 * modal loop. WaitFor keeps the event loop running so that the timer and the clicks it queues are
 * delivered.
 */
#include "shell_test_support.h"

#include <QTest>

#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTextStream>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

#include "dialogs/data_windows.h"
#include "dialogs/input_dialogs.h"
#include "dialogs/message_table.h"
#include "dialogs/message_window.h"
#include "shell/entry_points.h"
#include "shell/login_dialog.h"
#include "util/startup.h"

namespace velmora::testing {

namespace {

// The program's own application object; it lives from the first test to the end of the run and goes
// before the process exits (the platform's objects must not outlive it).
std::unique_ptr<VelmoraApplication>& AppRef() {
    // Null until TestApp first runs; being a function-local static, every caller shares the same
    // slot.
    static std::unique_ptr<VelmoraApplication> app;
    return app;
}

class ApplicationEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        // A run in which no test touched the application has nothing to tear down.
        if (!AppRef()) return;
        DestroySQLWindow();
        for (QWidget* w : QApplication::topLevelWidgets()) delete w;
        // Deletes requested with deleteLater are delivered here, while the application still
        // exists; after the reset below they could no longer run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppRef().reset();
    }
};

// Registered during static initialisation, so it is in place before RUN_ALL_TESTS; gtest owns and
// deletes the environment.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

}  // namespace

QApplication& TestApp() {
    if (!AppRef()) {
        // Static, because QApplication keeps referring to argc and argv for as long as it lives.
        static int argc = 1;
        static char name[] = "shell_tests";
        static char* argv[] = {name, nullptr};
        AppRef() = std::make_unique<VelmoraApplication>(argc, argv);
        // As the program does at start-up (app/main.cpp).
        InstallDataLayerWindows();
    }
    return *AppRef();
}

ShellEnvironment::ShellEnvironment() {
    TestApp();
    // INI-format user settings now resolve inside this test's temporary folder, so no test reads
    // or writes the real user's settings.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.path() + QStringLiteral("/settings"));
    // Each environment starts from an empty params file, even when the folder is new.
    WriteNamedParams({});
}

void ShellEnvironment::WriteNamedParams(const QStringList& lines) {
    QFile file(dir_.path() + QStringLiteral("/NParams.dat"));
    // If the file cannot be opened, nothing is written, but the start directory and the resets
    // below still happen.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QTextStream out(&file);
        for (const QString& line : lines) out << line << '\n';
    }
    file.close();
    SetStartDir(dir_.path());
    ResetBasuForTesting();
    DestroyMessageTable();
}

ModalDriver::ModalDriver() {
    // The polling period: a modal window waits at most about this long before it is answered.
    timer_.setInterval(20);
    connect(&timer_, &QTimer::timeout, this, &ModalDriver::Tick);
    timer_.start();
}

ModalDriver::~ModalDriver() { timer_.stop(); }

// Handlers are only appended; Tick scans them from the back, so the most recent handler for a
// class wins.
void ModalDriver::On(const char* className, Handler handler) { handlers_.emplace_back(className, std::move(handler)); }

void ModalDriver::AnswerLogin(const QString& user, const QString& password) {
    // The name must be the full meta-object class name, namespace included, because Tick matches
    // it with QObject::inherits.
    On("velmora::TValidate_dbOF", [this, user, password](QWidget* w) {
        auto* dialog = static_cast<TValidate_dbOF*>(w);
        ++logins;
        if (user.isEmpty()) {
            // The click is queued, so it runs from the dialog's own modal loop after Tick has
            // returned; an empty user still counts as a login.
            QTimer::singleShot(0, dialog->ExitBut(), &QPushButton::click);
            return true;
        }
        dialog->UserEdit()->setText(user);
        dialog->PasswordEdit()->setText(password);
        QTimer::singleShot(0, dialog->Validate(), &QPushButton::click);
        return true;
    });
}

void ModalDriver::Tick() {
    QWidget* modal = QApplication::activeModalWidget();
    // busy_ stops a second Tick from running while a handler's nested event loop keeps the timer
    // firing.
    if (modal == nullptr || busy_) return;
    // done_ holds QPointers, so a destroyed dialog reads as null and never matches a new dialog
    // created at the same address; each answered dialog is skipped until it closes.
    for (const auto& seen : done_) {
        if (seen == modal) return;
    }
    // The message window and QMessageBox are handled before the handlers are scanned, so a handler
    // registered for either class is never called.
    if (auto* message = qobject_cast<TzzErrorF*>(modal)) {
        done_.append(modal);
        messages.append(message->M1()->toPlainText());
        QTimer::singleShot(0, message->OKBtn(), &QPushButton::click);
        return;
    }
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        done_.append(modal);
        errorBoxes.append(box->text());
        QTimer::singleShot(0, box, &QMessageBox::accept);
        return;
    }
    for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it) {
        // inherits also matches subclasses of the named class.
        if (!modal->inherits(it->first.constData())) continue;
        busy_ = true;
        const bool finished = it->second(modal);
        busy_ = false;
        // A handler that returns false is not recorded, so the same window is offered to the
        // handlers again on the next tick.
        if (finished) done_.append(modal);
        return;
    }
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
    // The wait QTRY_* make; their failure report goes to QTest's log, which
    // a gtest program never reads, so the callers assert on the answer.
    return QTest::qWaitFor(condition, timeoutMs);
}

}  // namespace velmora::testing
