// The student buttons of the main window open these windows once they are
// registered.
#include <QLineEdit>
#include <QPushButton>

#include "data/query_dataset.h"
#include "app/window_libraries.h"
#include "shell/connection.h"
#include "shell/main_window.h"
#include "student/declaration_window.h"
#include "student/grades_window.h"
#include "student/history_window.h"
#include "student/labgroups_window.h"
#include "student/programme_window.h"
#include "student/student_windows.h"
#include "views_support.h"

namespace velmora::testing {
namespace {

// True once the window has read its rows.
bool Loaded(QDialog* dialog) {
    if (auto* w = qobject_cast<TQV3DEGF*>(dialog)) return !w->edCode()->text().isEmpty();
    if (auto* w = qobject_cast<TShowDhlOneF*>(dialog)) return w->Classes()->Active();
    if (auto* w = qobject_cast<TxSHOWDEPTPRGF*>(dialog)) return w->Programme()->Active();
    if (auto* w = qobject_cast<TxDHLGRPF*>(dialog)) return w->List()->Active();
    return true;
}

// The main window of the program's own session, with the window libraries
// installed as the program installs them.
class MainActionsTest : public StudentViewsTest {
protected:
    std::unique_ptr<Session> MakeSession() override { return std::make_unique<ClientSession>(); }
    ClientSession& clientSession() { return static_cast<ClientSession&>(session()); }
};

TEST_F(MainActionsTest, EachStudentButtonOpensItsWindowForTheLogin) {
    LogInStudent("student");
    RegisterWindowLibraries(clientSession());
    TMainF main(clientSession());
    struct Opened {
        QString window;
        int rows = -1;
    };
    const QList<std::pair<QPushButton*, QString>> buttons = {{main.btnShowMyDEGS(), QStringLiteral("TQV3DEGF")},
                                                             {main.btnViewDhloseis(), QStringLiteral("TShowDhlOneF")},
                                                             {main.btnShowDeptPrg(), QStringLiteral("TxSHOWDEPTPRGF")},
                                                             {main.BitBtn3(), QStringLiteral("TxDHLGRPF")}};
    for (const auto& [button, expected] : buttons) {
        Opened opened;
        DriveNextModal([&opened](QDialog* dialog) {
            if (!Loaded(dialog)) return false;
            opened.window = dialog->objectName();
            if (auto* groups = qobject_cast<TxDHLGRPF*>(dialog)) opened.rows = groups->List()->RecordCount();
            dialog->reject();
            return true;
        });
        button->click();
        EXPECT_EQ(opened.window, expected);
        // The lab groups list is of the department's current period.
        if (expected == QLatin1String("TxDHLGRPF")) {
            EXPECT_EQ(opened.rows, 2);
        }
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// The program's own wiring: the declaration button opens the student's
// declaration window through the session's declaration opener.
TEST_F(MainActionsTest, TheDeclarationButtonOpensTheStudentsDeclaration) {
    LogInStudent("student");
    RegisterWindowLibraries(clientSession());
    TMainF main(clientSession());
    QString opened;
    DriveNextModal([&opened](QDialog* dialog) {
        if (qobject_cast<TxDHLODH2F*>(dialog) == nullptr) {
            dialog->reject();  // the help text the window shows first
            return false;
        }
        opened = dialog->windowTitle();
        dialog->reject();
        return true;
    });
    main.btnInDhlosh()->click();
    EXPECT_TRUE(opened.startsWith(QStringLiteral("Καταχώρηση δήλωσης του φοιτητή :") + me)) << opened.toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace velmora::testing
