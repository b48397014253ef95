#pragma once
// The student's windows against a real records server: a student logged in
// as the shell would do it, and the grid print-outs the windows hand on (the
// rest is the shared window fixture's).

#include <QList>
#include <QString>

#include <string>

#include "controls/print_hooks.h"
#include "tests/support/window_fixture.h"

namespace velmora::testing {

class StudentViewsTest : public WindowServerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Logs the role's demo login in and loads its records as the login step
    // does; the login code.
    QString LogInStudent(const std::string& role) { return LogInRole(role, Category::Student); }

    QList<GridPrintRequest> printed;
};

}  // namespace velmora::testing
