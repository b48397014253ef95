// Start-up of the domain: the run's records and the start-up trace.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

#include "domain/records.h"
#include "domain_test_support.h"
#include "util/startup.h"

namespace velmora {
namespace {

TEST(DomainStartupTest, InitMakesTheRecordsOnceAndRunsTheSharedModuleStep) {
    ResetDomainRecordsForTesting();
    EXPECT_FALSE(DomainRecordsCreated());
    EXPECT_THROW(DeptOb(), std::logic_error);
    int sharedModuleSteps = 0;
    Init_DMALL([&] { ++sharedModuleSteps; });
    ASSERT_TRUE(DomainRecordsCreated());
    EXPECT_EQ(DeptOb().table(), QStringLiteral("DEPT"));
    EXPECT_EQ(StudOb().table(), QStringLiteral("STUD"));
    EXPECT_EQ(StudOb().keyField(), QStringLiteral("ID"));
    DeptOb().SetValue(QStringLiteral("X"), QStringLiteral("kept"));
    Init_DMALL([&] { ++sharedModuleSteps; });
    EXPECT_EQ(DeptOb().GetValue(QStringLiteral("X")), QStringLiteral("kept"));
    EXPECT_EQ(sharedModuleSteps, 2);
    ResetDomainRecordsForTesting();
}

TEST(DomainStartupTest, InitWritesItsTraceAroundTheSharedModuleStep) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile params(dir.filePath(QStringLiteral("NParams.dat")));
    ASSERT_TRUE(params.open(QIODevice::WriteOnly));
    params.write("OVDEBUG0=1\n");
    params.close();
    const QString savedStartDir = StartDir();
    ResetBasuForTesting();
    SetStartDir(dir.path());
    LoadTheNamedParameters();
    ResetDomainRecordsForTesting();
    Init_DMALL([] { Trace(QStringLiteral("shared data module")); });
    ResetDomainRecordsForTesting();
    ResetBasuForTesting();
    SetStartDir(savedStartDir);

    QFile trace(dir.filePath(QStringLiteral("DEBUG0.txt")));
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    QStringList lines;
    for (const QString& line : QString::fromUtf8(trace.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        lines.append(line.section(QStringLiteral("- "), 1));  // without the time stamp
    }
    EXPECT_EQ(lines, (QStringList{QStringLiteral("START Init_DMALL"), QStringLiteral("Init_DMALL P01"),
                                  QStringLiteral("Init_DMALL P02"), QStringLiteral("Init_DMALL P03"),
                                  QStringLiteral("shared data module"), QStringLiteral("END Init_DMALL")}));
}

}  // namespace
}  // namespace velmora
