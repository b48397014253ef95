/*
 * Builds the one QApplication lazily from function-local statics, so argc and argv outlive it, and
 * switches to the Greek locale once.
 */
#include "tests/support/test_application.h"

#include <QApplication>

#include <string>

#include "util/startup.h"

namespace velmora::testing {

QApplication& TestApplication(const char* programName) {
    static std::string name = programName;
    static int argc = 1;
    static char* argv[] = {name.data(), nullptr};
    static auto* app = [] {
        auto* made = new QApplication(argc, argv);
        UseGreekLocale();  // as the program does
        return made;
    }();
    return *app;
}

}  // namespace velmora::testing
