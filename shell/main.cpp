// velmora: the desktop client of the student-records system.
#include "shell/entry_points.h"
#include "shell/first_window.h"
#include "shell/records.h"

int main(int argc, char** argv) {
    velmora::VelmoraApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    velmora::TFirstF first;
    velmora::CreateDMALLF();
    first.show();
    return app.exec();
}
