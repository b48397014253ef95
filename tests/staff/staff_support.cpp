/*
 * Implements the staff fixture's setup and two helpers. GradingClass asks the records server for
 * the lowest-id class of one teacher that is ready for grading. SaveScreenshot writes a window's
 * picture as a PNG file under the artifact folder.
 */
#include "staff_support.h"

#include <QDir>

#include "staff/staff_windows.h"

namespace velmora::testing {

void StaffWindowsTest::SetUp() {
    WindowServerTest::SetUp();
}

// The five '_' in the like pattern match any five characters of prgid, so its sixth character
// picks the part: '2' for a laboratory, '1' for theory. The exists clause skips classes with no
// enrolled student. An empty answer means no class fits.
QString StaffWindowsTest::GradingClass(const QString& staff, bool lab) {
    return Admin(QStringLiteral("select min(c.id) from dt.class c where c.staffid = '") + staff +
                 QStringLiteral("' and c.state = 1 and c.isactive = '1' and c.dt1 is null and c.dt2 is null "
                                "and c.dt3 is null and c.dt0 is null and c.deptid = 'DE' and c.prgid like '_____") +
                 (lab ? QStringLiteral("2") : QStringLiteral("1")) +
                 QStringLiteral("' and exists (select 1 from dt.classd d where d.clid = c.id)"));
}

void SaveScreenshot(QWidget& window, const QString& name) {
    const QString dir = QStringLiteral(VELMORA_STAFF_ARTIFACT_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    // The picture's name ends with this prefix, which is "offscreen" unless the environment sets
    // it, so runs with different settings write different files.
    const QString prefix = qEnvironmentVariable("VELMORA_STAFF_ARTIFACT_PREFIX", QStringLiteral("offscreen"));
    EXPECT_TRUE(window.grab().save(dir + u'/' + name + u'-' + prefix + QStringLiteral(".png"), "PNG"));
}

}  // namespace velmora::testing
