// velmora: the desktop client of the student-records system. This is the
// composition root: it makes the application, installs the windows behind
// the data layer and every window library, then shows the first window.
#include "app/window_libraries.h"
#include "dialogs/data_windows.h"
#include "shell/entry_points.h"
#include "shell/first_window.h"
#include "shell/records.h"

int main(int argc, char** argv) {
    velmora::VelmoraApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    velmora::InstallDataLayerWindows();
    velmora::TFirstF first;
    velmora::CreateDMALLF();
    velmora::RegisterWindowLibraries();
    first.show();
    return app.exec();
}
