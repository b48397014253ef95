// Start-up of the domain: the session's records.
#include <gtest/gtest.h>

#include <stdexcept>

#include "domain/records.h"
#include "domain_test_support.h"

namespace velmora {
namespace {

// Init_DMALL builds the session's records and only then calls the shared-module step it is given.
// A second call keeps the existing records and their values but still runs the step, so the count
// reaches 2.
TEST(DomainStartupTest, InitMakesTheRecordsOnceThenRunsTheSharedModuleStep) {
    Session session;
    EXPECT_FALSE(DomainRecordsCreated(session));
    // Asking for a record before Init_DMALL throws std::logic_error instead of handing back an
    // empty record.
    EXPECT_THROW(DeptOb(session), std::logic_error);
    int sharedModuleSteps = 0;
    bool recordsBeforeTheStep = false;
    Init_DMALL(session, [&] {
        ++sharedModuleSteps;
        recordsBeforeTheStep = DomainRecordsCreated(session);
    });
    ASSERT_TRUE(DomainRecordsCreated(session));
    EXPECT_TRUE(recordsBeforeTheStep);
    EXPECT_EQ(DeptOb(session).table(), QStringLiteral("DEPT"));
    EXPECT_EQ(StudOb(session).table(), QStringLiteral("STUD"));
    EXPECT_EQ(StudOb(session).keyField(), QStringLiteral("ID"));
    DeptOb(session).SetValue(QStringLiteral("X"), QStringLiteral("kept"));
    Init_DMALL(session, [&] { ++sharedModuleSteps; });
    EXPECT_EQ(DeptOb(session).GetValue(QStringLiteral("X")), QStringLiteral("kept"));
    EXPECT_EQ(sharedModuleSteps, 2);

    // Another session has records of its own.
    Session other;
    // Records belong to one Session: the value stored in the first session does not show in
    // another, and Init_DMALL may be called without a step.
    Init_DMALL(other);
    EXPECT_EQ(DeptOb(other).GetValue(QStringLiteral("X")), QString());
}

}  // namespace
}  // namespace velmora
