// velmora: the desktop client of the student-records system. This is the
// composition root: it makes the application and the session, installs the
// windows behind the data layer and every window library, then shows the
// first window.
#include "app/window_libraries.h"
#include "dialogs/data_windows.h"
#include "dialogs/image_holder.h"
#include "shell/connection.h"
#include "shell/entry_points.h"
#include "shell/first_window.h"
#include "shell/records.h"

int main(int argc, char** argv) {
    velmora::VelmoraApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    velmora::InstallDataLayerWindows();
    velmora::ClientSession session;
    velmora::TFirstF first(session);
    velmora::CreateDMALLF(session);
    velmora::CreateImgF();
    velmora::RegisterWindowLibraries(session);
    first.show();
    return app.exec();
}
