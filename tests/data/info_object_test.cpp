/*
 * Checks the info objects that copy one dataset row into NAME=value texts. A subclass hooks
 * AfterLoad to count loads and add a derived entry. Names are stored upper-cased and looked up
 * trimmed and case-insensitively, and the first entry of a name is the one read back. A dataset
 * with fields but no rows still lists every field with an empty value.
 */
#include <gtest/gtest.h>

#include "data/info_object.h"
#include "data_test_support.h"

namespace velmora {
namespace {

// Counts AfterLoad calls. The hook runs once the row's fields are stored, so it can read NAME and
// its COMPUTED entry lands after them in values().
class CountingInfoOb : public TETInfoOb {
public:
    CountingInfoOb() : TETInfoOb(QStringLiteral("student"), QStringLiteral("id")) {}
    int loads = 0;

protected:
    void AfterLoad() override {
        ++loads;
        SetValue(QStringLiteral("computed"), GetValue(QStringLiteral("NAME")) + QStringLiteral("!"));
    }
};

TEST(InfoObject, LoadsTheCurrentRowAsNamedTexts) {
    TestApp();
    Dataset ds;
    MakeStudents(ds, {{Int(4), "Ελένη", 8.5, QDateTime(QDate(2024, 9, 30), QTime(13, 45))}});
    CountingInfoOb ob;
    EXPECT_EQ(ob.table(), QStringLiteral("STUDENT"));
    EXPECT_EQ(ob.keyField(), QStringLiteral("ID"));
    ASSERT_TRUE(ob.LoadFromDataSetOb(&ds));
    EXPECT_EQ(ob.loads, 1);
    // The texts are formatted values, not raw ones: GRADE 8.5 reads 8,5 and SEEN carries the date
    // and time with seconds.
    EXPECT_EQ(ob.values(),
              (QStringList{"ID=4", "NAME=Ελένη", "GRADE=8,5", "SEEN=30/09/2024 13:45:00", "COMPUTED=Ελένη!"}));
    EXPECT_EQ(ob.GetValue(QStringLiteral(" name ")), QStringLiteral("Ελένη"));
    EXPECT_EQ(ob.GetDate(QStringLiteral("SEEN")), QDate(2024, 9, 30));
    EXPECT_EQ(ob.GetValue(QStringLiteral("MISSING")), QString());
    EXPECT_TRUE(ob.lastKey().isEmpty());
}

TEST(InfoObject, TheFirstLineOfANameWins) {
    TETBaseInfoOb ob;
    ob.SetValue(QStringLiteral("a"), QStringLiteral("1"));
    ob.SetValue(QStringLiteral("A"), QStringLiteral("2"));
    ob.SetDateValue(QStringLiteral("D"), QDate(2025, 1, 2));
    ob.SetDateValue(QStringLiteral("E"), QDate());
    EXPECT_EQ(ob.GetValue(QStringLiteral("A")), QStringLiteral("1"));
    EXPECT_EQ(ob.GetDate(QStringLiteral("D")), QDate(2025, 1, 2));
    EXPECT_FALSE(ob.GetDate(QStringLiteral("E")).isValid());
}

TEST(InfoObject, ARowlessDatasetGivesEmptyValues) {
    TestApp();
    Dataset ds;
    MakeStudents(ds, {});
    TETBaseInfoOb ob;
    ASSERT_TRUE(ob.LoadFromDataSet(&ds));
    EXPECT_EQ(ob.values(), (QStringList{"ID=", "NAME=", "GRADE=", "SEEN="}));
    Dataset noFields;
    EXPECT_FALSE(ob.LoadFromDataSet(&noFields));
    // A dataset without fields and a null pointer both fail, and after a failed load the list is
    // empty rather than still holding the four earlier names.
    EXPECT_FALSE(ob.LoadFromDataSet(nullptr));
    EXPECT_TRUE(ob.values().isEmpty());
}

}  // namespace
}  // namespace velmora
