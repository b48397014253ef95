#include "app/window_libraries.h"

#include "shell/connection.h"
#include "shell/main_actions.h"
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
    RegisterPrintOuts(session);
}

}  // namespace velmora
