#include "app/window_libraries.h"

#include "student/declaration_window.h"
#include "student/student_windows.h"

namespace velmora {

void RegisterWindowLibraries() {
    // student/: the grade, history, programme and laboratory-group buttons,
    // and the declaration entry's window.
    RegisterStudentWindows();
    RegisterDeclarationWindow();
}

}  // namespace velmora
