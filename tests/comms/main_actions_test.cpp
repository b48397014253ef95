// The staff's button "Ανακοινώσεις" and the popup items of the main window
// open the communication windows once the program has installed them.

#include <QPlainTextEdit>
#include <QPushButton>

#include <filesystem>

#include "app/window_libraries.h"
#include "comms_support.h"
#include "dialogs/message_window.h"
#include "shell/connection.h"
#include "shell/main_window.h"
#include "staff/my_classes.h"

namespace velmora::testing {
namespace {

class CommsMainActionsTest : public CommsTest {
protected:
    std::unique_ptr<Session> MakeSession() override { return std::make_unique<ClientSession>(); }
    ClientSession& clientSession() { return static_cast<ClientSession&>(session()); }
    // The object name of the next modal window, which is then closed.
    QString OpenedBy(const std::function<void()>& action) {
        QString opened;
        DriveNextModal([this, &opened](QDialog* dialog) {
            if (auto* message = qobject_cast<TzzErrorF*>(dialog)) {
                // A message the window shows on opening: noted, answered.
                messages.append(message->M1()->toPlainText());
                dialog->reject();
                return false;
            }
            opened = dialog->objectName();
            dialog->reject();
            return true;
        });
        action();
        return opened;
    }
};

TEST_F(CommsMainActionsTest, TheButtonAndThePopupItemsOpenTheirWindows) {
    struct Case {
        std::string role;
        std::function<void(TMainF&)> action;
        QString window;
    };
    const Case cases[] = {
        {"teacher", [](TMainF& m) { m.btnAnakoin()->click(); }, "TQV3ANAKOINF"},
        {"teacher", [](TMainF& m) { m.PM1Click(3); }, "TxRemDir1F"},
        {"publisher", [](TMainF& m) { m.PM1Click(2); }, "TQV3WWW1F"},
    };
    std::filesystem::create_directories(foldersRoot() / "TM00001");
    std::filesystem::create_directories(foldersRoot() / "NETPOST");
    for (const auto& c : cases) {
        LogIn(c.role);
        RegisterWindowLibraries(clientSession());
        {
            TMainF main(clientSession());
            EXPECT_EQ(OpenedBy([&] { c.action(main); }), c.window) << c.role;
        }
        EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
        // The next login gets a session of its own, as after logging out.
        socket.reset();
        session_ = MakeSession();
    }
}

// My classes opens the announcement window of comms/ through the windows the
// program installs in the session; a session without them says so, and
// another session's installation does not reach it.
TEST_F(CommsMainActionsTest, MyClassesPostsAnAnnouncementThroughTheSessionsWindows) {
    LogIn("teacher");
    auto bare = std::make_unique<ClientSession>();
    bare->SetLoginUser(session().LoginUser());
    bare->SetSocket(session().Socket());
    RegisterWindowLibraries(clientSession());
    {
        TxQV3GroupsF window(session());
        window.show();
        ASSERT_FALSE(window.Classes()->IsEmpty());
        window.Classes()->First();
        EXPECT_EQ(OpenedBy([&] { window.AnnouncementClick(); }), QStringLiteral("TQV3InAnakoinF"));
        EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    }
    {
        TxQV3GroupsF window(*bare);
        window.show();
        ASSERT_FALSE(window.Classes()->IsEmpty());
        window.Classes()->First();
        window.AnnouncementClick();
        EXPECT_EQ(messages, QStringList{QStringLiteral("Το παράθυρο «Ανακοίνωση» δεν είναι ακόμη διαθέσιμο σε αυτή την έκδοση.")});
    }
}

}  // namespace
}  // namespace velmora::testing
