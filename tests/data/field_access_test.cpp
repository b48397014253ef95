/*
 * Tests the helpers that read and write the current row's fields by name or column number in
 * string, integer, real, date, boolean and multi-line forms, with their defaults for NULL and
 * unreadable values and the way setters report errors. Messages meant for the user are collected
 * through SetShowMessHook into shown, and TearDown removes the hook and sets DebugLevel back to 0
 * so no test leaks into the next.
 */
#include <gtest/gtest.h>

#include "data/data_hooks.h"
#include "data/db_error.h"
#include "data/field_access.h"
#include "data_test_support.h"
#include "util/startup.h"
#include "util/strings.h"

namespace velmora {
namespace {

class FieldAccessTest : public ::testing::Test {
protected:
    // The second row is all NULL; FLAG and NOTE are added after MakeStudents has already opened
    // ds.
    void SetUp() override {
        TestApp();
        MakeStudents(ds, {{Int(12), "Πέτρος", 7.25, QDateTime(QDate(2024, 2, 29), QTime(10, 30))},
                          {Null(), Null(), Null(), Null()}});
        ds.AddField(FieldDef("FLAG", FieldType::kText, 1));
        ds.AddField(FieldDef("NOTE", FieldType::kText, 200));
        SetShowMessHook([this](const QString& text) { shown.append(text); });
    }
    void TearDown() override {
        SetShowMessHook(nullptr);
        DebugLevel = 0;
    }
    Dataset ds;
    QStringList shown;
};

// A digit name that is not a field is read as a column number, and a width cuts or pads with
// spaces; reals read with a comma decimal and date-times as dd/MM/yyyy hh:mm:ss.
TEST_F(FieldAccessTest, ReadsByNameOrColumnNumber) {
    EXPECT_EQ(FieldStr(ds, QStringLiteral(" name ")), QStringLiteral("Πέτρος"));
    EXPECT_EQ(FieldStr(ds, QStringLiteral("0")), QStringLiteral("12"));
    EXPECT_EQ(FieldStr(ds, QStringLiteral("2")), QStringLiteral("7,25"));
    EXPECT_EQ(FieldStr(ds, QStringLiteral("NAME"), 3), QStringLiteral("Πέτ"));
    EXPECT_EQ(FieldStr(ds, QStringLiteral("ID"), 4), QStringLiteral("12  "));
    EXPECT_EQ(FieldStr(ds, QStringLiteral("SEEN")), QStringLiteral("29/02/2024 10:30:00"));
    // a digit name that is neither a field nor a column of the result
    EXPECT_THROW(FieldStr(ds, QStringLiteral("9")), DbError);
    EXPECT_THROW(FieldStr(ds, QStringLiteral("NOPE")), DbError);
}

// Any row's value without moving to it, in the value's own text (not the
// field's display format).
TEST_F(FieldAccessTest, RowValuesAreReadWithoutMoving) {
    Dataset rows;
    MakeStudents(rows, {{Int(12), "Πέτρος", 7.25, Null()}, {Null(), Null(), Null(), Null()},
                        {Int(13), "8,5", 3.0, Null()}});
    const struct {
        int row;
        const char* field;
        const char* text;
        double number;
    } cases[] = {
        {0, "ID", "12", 12},
        {0, "name", "Πέτρος", 0},     // a text that is not a number
        {0, " GRADE ", "7,25", 7.25},
        {1, "ID", "", 0},              // NULL
        {1, "GRADE", "", 0},
        {2, "NAME", "8,5", 8.5},       // a number held as text, read with ","
        {-1, "ID", "", 0},             // rows out of range
        {3, "ID", "", 0},
        {0, "NOPE", "", 0},            // a field the dataset lacks
    };
    // Out-of-range rows, NULLs and unknown fields give empty text and 0; RowFloat reads the text
    // "8,5" as 8.5 but a non-numeric text as 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " of row " + std::to_string(c.row));
        EXPECT_EQ(RowText(rows, c.row, QString::fromUtf8(c.field)), QString::fromUtf8(c.text));
        EXPECT_DOUBLE_EQ(RowFloat(rows, c.row, QString::fromUtf8(c.field)), c.number);
    }
    EXPECT_EQ(rows.RecNo(), 0) << "reading moved nowhere";
    // FieldNameAt gives an empty QString for -1 and for FieldCount, one past the last field.
    EXPECT_EQ(FieldNameAt(rows, 0), QStringLiteral("ID"));
    EXPECT_EQ(FieldNameAt(rows, 3), QStringLiteral("SEEN"));
    EXPECT_EQ(FieldNameAt(rows, -1), QString());
    EXPECT_EQ(FieldNameAt(rows, rows.FieldCount()), QString());
}

// FieldInt reads GRADE 7.25 as 7. For NULL or unconvertible text FieldIntNull gives NoInt where
// FieldInt gives 0, and a NULL date formats as ten spaces, the width of dd/MM/yyyy.
TEST_F(FieldAccessTest, TypedReadsOfValuesAndNulls) {
    EXPECT_EQ(FieldInt(ds, QStringLiteral("ID")), 12);
    EXPECT_EQ(FieldIntNull(ds, QStringLiteral("ID")), 12);
    EXPECT_EQ(FieldInt(ds, QStringLiteral("GRADE")), 7);
    EXPECT_DOUBLE_EQ(FieldFloat(ds, QStringLiteral("GRADE")), 7.25);
    EXPECT_EQ(FieldDate(ds, QStringLiteral("SEEN")), QDateTime(QDate(2024, 2, 29), QTime(10, 30)));
    EXPECT_EQ(FieldDateText(ds, QStringLiteral("SEEN")), QStringLiteral("29/02/2024"));
    EXPECT_FALSE(FieldIsNull(ds, QStringLiteral("id")));
    EXPECT_EQ(FieldIntNull(ds, QStringLiteral("NAME")), NoInt);  // unreadable
    EXPECT_EQ(FieldInt(ds, QStringLiteral("NAME")), 0);

    ds.Next();
    EXPECT_TRUE(FieldIsNull(ds, QStringLiteral("ID")));
    EXPECT_EQ(FieldStr(ds, QStringLiteral("NAME")), QString());
    EXPECT_EQ(FieldIntNull(ds, QStringLiteral("ID")), NoInt);
    EXPECT_EQ(FieldInt(ds, QStringLiteral("ID")), 0);
    EXPECT_EQ(FieldFloat(ds, QStringLiteral("GRADE")), 0.0);
    EXPECT_FALSE(FieldDate(ds, QStringLiteral("SEEN")).isValid());
    EXPECT_EQ(FieldDateText(ds, QStringLiteral("SEEN")), QString(10, QLatin1Char(' ')));
    EXPECT_FALSE(FieldBool(ds, QStringLiteral("FLAG")));
}

// On a closed dataset readers return empty values instead of throwing, even for unknown names.
TEST_F(FieldAccessTest, ReadsOnAClosedDatasetAreEmpty) {
    ds.Close();
    EXPECT_EQ(FieldStr(ds, QStringLiteral("NOPE")), QString());
    EXPECT_FALSE(FieldValue(ds, QStringLiteral("ID")).isValid());
    EXPECT_EQ(FieldIntNull(ds, QStringLiteral("ID")), NoInt);
    EXPECT_TRUE(IsEmptyDS(ds));
}

// SetFieldStr returns false rather than throwing while browsing, stores NULL for empty text, and
// shows nothing on success.
TEST_F(FieldAccessTest, SetFieldStrStoresNullForEmptyText) {
    EXPECT_FALSE(SetFieldStr(ds, QStringLiteral("NAME"), QStringLiteral("Χ")));  // browsing
    EXPECT_EQ(FieldStr(ds, QStringLiteral("NAME")), QStringLiteral("Πέτρος"));
    ds.Edit();
    EXPECT_TRUE(SetFieldStr(ds, QStringLiteral("NAME"), QString()));
    EXPECT_TRUE(FieldIsNull(ds, QStringLiteral("NAME")));
    EXPECT_TRUE(SetFieldStr(ds, QStringLiteral("ID"), QStringLiteral("44")));
    EXPECT_EQ(FieldInt(ds, QStringLiteral("ID")), 44);
    EXPECT_TRUE(shown.isEmpty());
}

// A failed conversion and an unknown field each return false and show one message naming the
// field.
TEST_F(FieldAccessTest, SetFieldStrReportsItsOwnErrors) {
    ds.Edit();
    EXPECT_FALSE(SetFieldStr(ds, QStringLiteral("ID"), QStringLiteral("abc")));
    EXPECT_FALSE(SetFieldStr(ds, QStringLiteral("NOPE"), QStringLiteral("1")));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Σφάλμα κατα την μεταβολή τιμής. Πεδίο : ID"),
                                  QStringLiteral("Σφάλμα κατα την μεταβολή τιμής. Πεδίο : NOPE")}));
}

// Setters return false while browsing, and SetFieldDate also for an invalid QDate; SetFieldBool on
// the integer ID stores 1, which FieldBool reads as true.
TEST_F(FieldAccessTest, SettersOfNumbersAndDates) {
    EXPECT_FALSE(SetFieldInt(ds, QStringLiteral("ID"), 5));
    EXPECT_FALSE(SetFieldDate(ds, QStringLiteral("SEEN"), QDate(2024, 1, 1)));
    ds.Edit();
    EXPECT_TRUE(SetFieldInt(ds, QStringLiteral("ID"), 5));
    EXPECT_TRUE(SetFieldFloat(ds, QStringLiteral("GRADE"), 9.5));
    EXPECT_TRUE(SetFieldDate(ds, QStringLiteral("SEEN"), QDate(2024, 1, 1)));
    EXPECT_FALSE(SetFieldDate(ds, QStringLiteral("SEEN"), QDate()));
    EXPECT_EQ(FieldDateText(ds, QStringLiteral("SEEN")), QStringLiteral("01/01/2024"));
    EXPECT_TRUE(SetFieldBool(ds, QStringLiteral("FLAG"), true));
    EXPECT_TRUE(FieldBool(ds, QStringLiteral("FLAG")));
    EXPECT_TRUE(SetFieldBool(ds, QStringLiteral("ID"), true));
    EXPECT_EQ(FieldInt(ds, QStringLiteral("ID")), 1);
    EXPECT_TRUE(FieldBool(ds, QStringLiteral("ID")));

    // SetFieldInt lets its error go on, with a message only when debugging
    EXPECT_THROW(SetFieldInt(ds, QStringLiteral("NOPE"), 1), DbError);
    EXPECT_TRUE(shown.isEmpty());
    // With DebugLevel 1 the same throw also shows one message.
    DebugLevel = 1;
    EXPECT_THROW(SetFieldInt(ds, QStringLiteral("NOPE"), 1), DbError);
    EXPECT_EQ(shown.size(), 1);
    // SetFieldDate answers false instead
    EXPECT_FALSE(SetFieldDate(ds, QStringLiteral("NAME2"), QDate(2024, 1, 1)));
    EXPECT_EQ(shown.size(), 2);
}

// SetFieldLines joins the items with CRLF, so the empty third item leaves the text ending in CRLF;
// FieldLines drops that final empty piece and returns 2, and the dataset stays in edit.
TEST_F(FieldAccessTest, LinesInAndOut) {
    ds.Edit();
    EXPECT_TRUE(SetFieldLines(ds, QStringLiteral("NOTE"), {QStringLiteral("α"), QStringLiteral("β"), QString()}));
    EXPECT_EQ(FieldStr(ds, QStringLiteral("NOTE")), QStringLiteral("α\r\nβ\r\n"));
    QStringList lines;
    EXPECT_EQ(FieldLines(ds, QStringLiteral("NOTE"), &lines), 2);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("α"), QStringLiteral("β")}));
    EXPECT_TRUE(IsEditing(ds));
}

}  // namespace
}  // namespace velmora
