#include "app/window_libraries.h"

#include "comms/announcement_windows.h"
#include "comms/remote_files_window.h"
#include "comms/web_announcement_window.h"
#include "desk/desk_window.h"
#include "personnel/staff_windows.h"
#include "shell/connection.h"
#include "shell/main_actions.h"
#include "staff/my_classes.h"
#include "staff/staff_windows.h"
#include "print/declaration_print.h"
#include "print/grade_sheet.h"
#include "print/grid_report.h"
#include "print/string_grid_print.h"
#include "controls/print_hooks.h"
#include "student/declaration_window.h"
#include "student/grades_window.h"
#include "student/history_window.h"
#include "student/labgroups_window.h"
#include "student/programme_window.h"
#include "student/student_windows.h"

namespace velmora {

namespace {

// student/: the grade, history, programme and laboratory-group buttons, and
// the declaration entry's window.
void RegisterStudentWindows(ClientSession& session) {
    session.SetMainActionHandler(MainAction::kMyGrades,
                                 [&session](const MainActionArgs& args) { OpenMyGrades(session, args.login); });
    session.SetMainActionHandler(MainAction::kOldDeclarations,
                                 [&session](const MainActionArgs& args) { OpenOldDeclarations(session, args.login); });
    session.SetMainActionHandler(MainAction::kDeptProgramme, [&session](const MainActionArgs& args) {
        ShowStudyProgramme(session, args.deptCode);
    });
    session.SetMainActionHandler(MainAction::kLabGroups, [&session](const MainActionArgs& args) {
        ShowGroupedClasses(session, args.login, args.regPeriod);
    });
    session.SetDeclarationOpener([&session](const QString& student, const QString& registration) {
        ShowCourseDeclaration(session, student, registration);
    });
}

// staff/: the teacher's classes, from which grade entry, delivery and the
// laboratory groups open.
void RegisterStaffWindows(ClientSession& session) {
    session.SetMainActionHandler(MainAction::kMyClasses, [&session](const MainActionArgs&) { ShowMyClasses(session); });
    // My classes posts an announcement about a class's course (comms/), and
    // the group editor picks teachers from the staff list (personnel/).
    session.Windows().newClassAnnouncement = [](Session& on, const QString& login, const QString& course,
                                                const QString& classCode) {
        NewAnnouncement(on, 1, login, course, classCode, 1);
    };
    session.Windows().pickStaff = [](Session& on) { return PickStaff(on, QStringLiteral("1"), QString()); };
}

// desk/: the secretariat's desk (its button shows for secretariat logins).
void RegisterDeskWindows(ClientSession& session) {
    session.SetMainActionHandler(MainAction::kSecretariatDesk,
                                 [&session](const MainActionArgs&) { ShowSecretariatDesk(session); });
}

// comms/: the staff button "Ανακοινώσεις" and the popup items of the web
// announcements and the remote files.
void RegisterCommsWindows(ClientSession& session) {
    session.SetMainActionHandler(MainAction::kAnnouncements,
                                 [&session](const MainActionArgs&) { ShowAnnouncements(session); });
    session.SetMainActionHandler(MainAction::kRemoteFiles,
                                 [&session](const MainActionArgs& args) { ShowRemoteFiles(session, args.remoteDir); });
    session.SetMainActionHandler(MainAction::kWebAnnouncements,
                                 [&session](const MainActionArgs&) { ShowWebAnnouncement(session); });
}

// print/: the declaration print-out and the grade sheets, which the
// student's and the teacher's windows reach through the session.
void RegisterPrintOuts(ClientSession& session) {
    session.Services().showDeclPrint = print::ShowDeclPrint;
    session.Services().printGradeSheet = print::PrintGradeSheet;
    // The grids' print-outs (the hooks are the program's, not a session's).
    SetGridPrintHook(print::PrintGrid);
    SetStringGridPrintHook(print::PrintStringGrid);
}

}  // namespace

void RegisterWindowLibraries(ClientSession& session) {
    RegisterStudentWindows(session);
    RegisterStaffWindows(session);
    RegisterDeskWindows(session);
    RegisterCommsWindows(session);
    RegisterPrintOuts(session);
}

}  // namespace velmora
