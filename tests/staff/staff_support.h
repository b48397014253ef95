#pragma once
// The teaching staff's windows against a real records server: a teacher of
// the demo institute logged in as the shell would do it, the demo's classes
// in grading, and the screenshots (the rest is the shared window fixture's).

#include <QString>
#include <QWidget>

#include <string>

#include "controls/print_hooks.h"
#include "tests/support/window_fixture.h"

namespace velmora::testing {

class StaffWindowsTest : public WindowServerTest {
protected:
    void SetUp() override;

    // Logs the role's demo login in (a staff member) and loads his record.
    QString LogInTeacher(const std::string& role) { return LogInRole(role, Category::Staff); }

    // A class of the previous period in grading (state 1, active, deadlines
    // ahead, nothing delivered) of the responsible teacher; laboratory or
    // theory part.
    QString GradingClass(const QString& staff, bool lab);
};

// Saves the window's picture under the artifact folder.
void SaveScreenshot(QWidget& window, const QString& name);

}  // namespace velmora::testing
