#pragma once
// The communication windows against a real records server: a staff member
// (or a student) logged in as the shell would do it, with the windows'
// messages and questions answered by the test.

#include <QStringList>

#include <deque>
#include <string>

#include "tests/student/views_support.h"

namespace velmora::testing {

class CommsTest : public StudentViewsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Logs the role's demo login in with its category and remote folder, as
    // the login step does; the login code.
    QString LogIn(const std::string& role);

    // Answers to the yes/no questions, in order (no answer left: "no").
    std::deque<bool> answers;
    QStringList questions;

    // The folder the screenshots go to.
    static QString ArtifactDir();
    // Saves what the window shows, under the folder above.
    static QString SaveShot(QWidget& window, const QString& name);
};

}  // namespace velmora::testing
