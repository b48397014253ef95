/*
 * Tests the free helpers that work across datasets: CopyFields and AppendRows from a Dataset into
 * a TETASTADS whose NAME holds only 12 characters, the readers ColumnValues, RowsText and
 * FillItemsFromDataSet that leave the cursor alone, CopyFieldDefs, query parameters set by name,
 * and the CommaText round trip. Texts show reals with a comma decimal and date-times as dd/MM/yyyy
 * hh:mm:ss.
 */
#include <gtest/gtest.h>

#include "data/comma_text.h"
#include "data/dataset_utils.h"
#include "data/db_error.h"
#include "data/field_access.h"
#include "data/query_dataset.h"
#include "data_test_support.h"

namespace velmora {
namespace {

class DatasetUtilsTest : public ::testing::Test {
protected:
    // Source row 1 has empty NAME and NULL GRADE and SEEN for the clearing cases; the first name
    // is longer than the target's 12 characters.
    void SetUp() override {
        TestApp();
        MakeStudents(source, {{Int(1), "Αναστασία Παπαδοπούλου", 7.5, QDateTime(QDate(2024, 5, 1), QTime(9, 0))},
                              {Int(2), "", Null(), Null()},
                              {Int(3), "Γιώργος", 5.0, Null()}});
        target.AddField(FieldDef("ID", FieldType::kInteger));
        target.AddField(FieldDef("NAME", FieldType::kText, 12));
        target.AddField(FieldDef("GRADE", FieldType::kReal));
        target.AddField(FieldDef("SEEN", FieldType::kDateTime));
        target.CreateDataSet();
    }
    Dataset source;
    TETASTADS target;
};

// CopyFields writes into the target's buffer, so Append comes before it and Post after; the copied
// name is cut to 12 characters.
TEST_F(DatasetUtilsTest, CopyFieldsCutsTextsToTheTargetSize) {
    target.Append();
    CopyFields(source, target);
    target.Post();
    EXPECT_EQ(FieldStr(target, QStringLiteral("NAME")), QStringLiteral("Αναστασία Πα"));
    EXPECT_EQ(FieldInt(target, QStringLiteral("ID")), 1);
    EXPECT_DOUBLE_EQ(FieldFloat(target, QStringLiteral("GRADE")), 7.5);
    EXPECT_EQ(FieldDate(target, QStringLiteral("SEEN")), QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
}

// Excluded names are given with the ";" separator and match case-insensitively, so NAME keeps its
// value and ID stays NULL because it was never set; GRADE is cleared by the NULL source. An empty
// source text then arrives as NULL too.
TEST_F(DatasetUtilsTest, CopyFieldsClearsForEmptySourcesAndSkipsExcludedNames) {
    target.Append();
    target.SetValue(1, QStringLiteral("κρατιέται"));
    target.SetValue(2, 3.0);
    source.MoveTo(1);
    CopyFields(source, target, QStringLiteral("name;id"), QStringLiteral(";"));
    EXPECT_EQ(FieldStr(target, QStringLiteral("NAME")), QStringLiteral("κρατιέται"));
    EXPECT_TRUE(FieldIsNull(target, QStringLiteral("ID")));
    EXPECT_TRUE(FieldIsNull(target, QStringLiteral("GRADE")));
    CopyFields(source, target);
    EXPECT_TRUE(FieldIsNull(target, QStringLiteral("NAME")));  // NULL, not an empty text
}

// The target has only ID, so copying the source's other fields throws.
TEST_F(DatasetUtilsTest, CopyFieldsNeedsTheTargetFields) {
    Dataset narrow;
    narrow.AddField(FieldDef("ID", FieldType::kInteger));
    narrow.Open();
    narrow.Append();
    EXPECT_THROW(CopyFields(source, narrow), DbError);
}

// AppendRows applies its own condition, not the source filter, then restores the source filter
// text, flag and current row. Rows 0 (7.5) and 2 (5.0) pass GRADE >= 5, giving 3 rows with the
// first. With no condition and 1 as the last argument the target stays at 3.
TEST_F(DatasetUtilsTest, AppendRowsKeepsTheTargetAndTheSourceState) {
    target.Append();
    target.SetValue(1, QStringLiteral("πριν"));
    target.Post();
    source.SetFilter(QStringLiteral("ID <> 2"));
    source.SetFiltered(false);
    source.MoveTo(2);
    AppendRows(target, source, QStringLiteral("GRADE >= 5"), 0);
    EXPECT_EQ(ColumnValues(target, QStringLiteral("NAME"), nullptr), 3);
    QStringList names;
    ColumnValues(target, QStringLiteral("NAME"), &names);
    EXPECT_EQ(names, (QStringList{"πριν", "Αναστασία Πα", "Γιώργος"}));
    EXPECT_EQ(source.Filter(), QStringLiteral("ID <> 2"));
    EXPECT_FALSE(source.Filtered());
    EXPECT_EQ(source.RecNo(), 2);
    EXPECT_EQ(source.RecordCount(), 3);

    AppendRows(target, source, QString(), 1);
    EXPECT_EQ(target.RecordCount(), 3);
}

// "*" joins all fields with "|", NULL and empty values leaving nothing between bars, while
// RowsText quotes in CommaText style; RecNo stays 1. FillItemsFromDataSet gives NAME, a tab, then
// ID per row.
TEST_F(DatasetUtilsTest, ColumnValuesAndRowsTextDoNotMove) {
    source.MoveTo(1);
    QStringList all;
    EXPECT_EQ(ColumnValues(source, QStringLiteral("*"), &all), 3);
    EXPECT_EQ(all.at(0), QStringLiteral("1|Αναστασία Παπαδοπούλου|7,5|01/05/2024 09:00:00"));
    EXPECT_EQ(all.at(1), QStringLiteral("2|||"));
    EXPECT_EQ(RowsText(source).at(0), QStringLiteral("1,\"Αναστασία Παπαδοπούλου\",\"7,5\",\"01/05/2024 09:00:00\""));
    EXPECT_EQ(source.RecNo(), 1);
    QStringList items;
    FillItemsFromDataSet(&items, source, QStringLiteral("NAME"), QStringLiteral("ID"));
    EXPECT_EQ(items.at(2), QStringLiteral("Γιώργος\t3"));
}

// CopyFieldDefs adds only fields the copy lacks, so NAME keeps size 5, and added fields take the
// source displayFormat and displayLabel; "*" appends the rest in source order, and a boolean field
// throws.
TEST_F(DatasetUtilsTest, CopyFieldDefsAddsMissingFieldsLikeTheSource) {
    source.FieldSettings(2).displayFormat = QStringLiteral("#0.00");
    source.FieldSettings(2).displayLabel = QStringLiteral("Βαθμός");
    Dataset copy;
    copy.AddField(FieldDef("NAME", FieldType::kText, 5));
    CopyFieldDefs(source, copy, QStringLiteral("NAME;GRADE"));
    ASSERT_EQ(copy.FieldCount(), 2);
    EXPECT_EQ(copy.Field(0).size, 5);  // kept as it was
    EXPECT_EQ(copy.Field(1).displayFormat, QStringLiteral("#0.00"));
    EXPECT_EQ(copy.Field(1).displayLabel, QStringLiteral("Βαθμός"));
    CopyFieldDefs(source, copy, QStringLiteral("*"));
    EXPECT_EQ(copy.FieldNames(), (QStringList{"NAME", "GRADE", "ID", "SEEN"}));

    Dataset odd;
    odd.AddField(FieldDef("B", FieldType::kBoolean));
    try {
        CopyFieldDefs(odd, copy, QStringLiteral("B"));
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Το FieldType δεν έχει καθοριστεί σωστά"));
    }
}

// Names are trimmed and a leading ":" dropped; each setter here returns true, and reading an unset
// name throws.
TEST(QueryParameters, AreSetByTrimmedName) {
    TestApp();
    TETASTA q;
    EXPECT_TRUE(SetParamStr(q, QStringLiteral(" STID "), QStringLiteral("Α'")));
    EXPECT_TRUE(SetParamInt(q, QStringLiteral("N"), 5));
    EXPECT_TRUE(SetParamFloat(q, QStringLiteral(":X"), 2.5));
    EXPECT_EQ(q.Param(QStringLiteral("STID")).toString(), QStringLiteral("Α'"));
    EXPECT_EQ(q.Param(QStringLiteral("N")).toLongLong(), 5);
    EXPECT_EQ(q.Param(QStringLiteral("X")).toDouble(), 2.5);
    EXPECT_THROW(q.Param(QStringLiteral("Y")), DbError);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// The items with a space, comma or quote and the empty one are quoted, inner quotes doubled, while
// "a" and the Greek word stay bare. A trailing comma reads back as a final empty item, and empty
// text as no items.
TEST(CommaText, QuotesOnlyWhatNeedsQuotesAndReadsItBack) {
    const QStringList items{"a", "b c", "", "x,y", "say \"hi\"", "Ελλάδα"};
    const QString text = CommaText(items);
    EXPECT_EQ(text, QStringLiteral("a,\"b c\",\"\",\"x,y\",\"say \"\"hi\"\"\",Ελλάδα"));
    EXPECT_EQ(FromCommaText(text), items);
    EXPECT_EQ(FromCommaText(QString()), QStringList());
    EXPECT_EQ(FromCommaText(QStringLiteral("a,")), (QStringList{"a", ""}));
}

}  // namespace
}  // namespace velmora
