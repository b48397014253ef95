#pragma once
// What the main window's buttons open: the windows of the window libraries
// (student/, desk/, later staff/ and print/), installed into the session by the
// program (app/window_libraries.cpp), so the shell never names them.

#include <QString>

#include <functional>

namespace velmora {

// The windows the role buttons and menu items open. The declaration button
// goes through the domain's OpenDeclaration, which opens the window the
// session holds (ClientSession::SetDeclarationOpener).
enum class MainAction {
    kMyGrades,          // btnShowMyDEGS (students only)
    kOldDeclarations,   // btnViewDhloseis (students only)
    kDeptProgramme,     // btnShowDeptPrg
    kLabGroups,         // BitBtn3
    kMyClasses,         // MyClasses
    kAnnouncements,     // btnAnakoin
    kWebAnnouncements,  // popup item 2
    kRemoteFiles,       // popup item 3
    kSecretariatDesk,   // btnDesk (secretariat logins only)
};

// What the opened window gets.
struct MainActionArgs {
    QString login;      // LoginUser
    QString deptCode;   // first two characters of the login
    QString regPeriod;  // REG_PERIOD of the current department record
    QString remoteDir;  // RemoteDirName
};

using MainActionHandler = std::function<void(const MainActionArgs&)>;

}  // namespace velmora
