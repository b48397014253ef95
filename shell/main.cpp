// velmora: the desktop client of the student-records system.
#include "dialogs/image_holder.h"
#include "shell/entry_points.h"
#include "shell/first_window.h"
#include "shell/records.h"

#ifdef VELMORA_STUDENT_WINDOWS
#include "student/declaration_window.h"
#include "student/student_windows.h"
#endif

// The application object has to exist before any widget. The name set next is the title
// ShowErrorBox gives its boxes.
int main(int argc, char** argv) {
    velmora::VelmoraApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    velmora::TFirstF first;
    velmora::CreateDMALLF();
    velmora::CreateImgF();
#ifdef VELMORA_STUDENT_WINDOWS
    velmora::RegisterStudentWindows();
    velmora::RegisterDeclarationWindow();
#endif
    // Shown after the registrations. exec runs until the last window closes.
    first.show();
    return app.exec();
}
