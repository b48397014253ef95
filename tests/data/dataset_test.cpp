/*
 * Checks the in-memory Dataset through its public calls: navigation with Bof and Eof, the browse,
 * edit and insert states, conversion of assigned values, before and after hooks, sorting, Locate,
 * filter expressions and the Qt signals that views listen to. Each test starts from the fixture's
 * three rows, so indexes 0 to 2 and the names Άλφα, Βήτα and Γάμμα are fixed, and the Greek names
 * also exercise non-ASCII text. Calls that break a rule are expected to throw DbError rather than
 * return a status.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "data/db_error.h"
#include "data/dataset.h"
#include "data_test_support.h"

namespace velmora {
namespace {

class DatasetTest : public ::testing::Test {
protected:
    // TestApp runs first so that a QCoreApplication exists before any Dataset work; its static
    // object means every test reuses the same instance.
    void SetUp() override {
        TestApp();
        // Row 1 has a NULL GRADE, which the sort tests rely on as the lowest key, and every SEEN
        // is NULL.
        MakeStudents(ds,
                     {{Int(1), "Άλφα", 7.5, Null()}, {Int(2), "Βήτα", Null(), Null()}, {Int(3), "Γάμμα", 5.0, Null()}});
    }
    // Reads column 1 of each row by index through CellValue, so the check neither moves nor
    // depends on the current row; with a filter on, the count and indexes cover only the visible
    // rows.
    QStringList Names() {
        QStringList names;
        for (int r = 0; r < ds.RecordCount(); ++r) names.append(ds.CellValue(r, 1).toString());
        return names;
    }
    Dataset ds;
};

// FieldIndex trims and ignores case, so " name " finds NAME; an unknown name gives -1 from
// FindField but throws from FieldIndex.
TEST_F(DatasetTest, OpensInBrowseStateAtTheFirstRow) {
    EXPECT_EQ(ds.state(), Dataset::State::kBrowse);
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(ds.RecNo(), 0);
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(ds.FieldIndex(QStringLiteral(" name ")), 1);
    EXPECT_EQ(ds.FindField(QStringLiteral("NOPE")), -1);
    EXPECT_THROW(ds.FieldIndex(QStringLiteral("NOPE")), DbError);
}

// The loop ends when Next is called on the last row: Eof turns true and RecNo stays at 2 instead
// of going past the end. Prior on the first row likewise sets Bof and keeps RecNo at 0, and Last
// alone sets Eof.
TEST_F(DatasetTest, WalksTheRowsWithBofAndEof) {
    QStringList seen;
    for (ds.First(); !ds.Eof(); ds.Next()) seen.append(ds.Value(1).toString());
    EXPECT_EQ(seen, Names());
    EXPECT_EQ(ds.RecNo(), 2);
    ds.Prior();
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_FALSE(ds.Bof());
    ds.First();
    ds.Prior();
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.RecNo(), 0);
    ds.Last();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 2);
}

// SetValue converts text to the field type, reading "6,5" with a comma decimal as 6.5; OldValue
// still reports the stored NULL until Post copies the buffer into row 1 and afterPost runs once.
TEST_F(DatasetTest, EditAndPostStoresTheBuffer) {
    int posts = 0;
    ds.afterPost = [&](Dataset&) { ++posts; };
    ds.MoveTo(1);
    ds.Edit();
    EXPECT_EQ(ds.state(), Dataset::State::kEdit);
    EXPECT_TRUE(ds.IsEditing());
    ds.SetValue(QStringLiteral("GRADE"), QStringLiteral("6,5"));
    EXPECT_EQ(ds.Value(2).toDouble(), 6.5);
    EXPECT_TRUE(ds.OldValue(2).isNull());
    ds.Post();
    EXPECT_EQ(ds.state(), Dataset::State::kBrowse);
    EXPECT_EQ(ds.CellValue(1, 2).toDouble(), 6.5);
    EXPECT_EQ(posts, 1);
}

// Cancel on an edit restores the stored value; on an insert it removes the blank row that Insert
// had already added at index 1, so the count goes 3, 4, 3 and the order is as before.
TEST_F(DatasetTest, CancelDropsAnEditAndAnInsert) {
    ds.Edit();
    ds.SetValue(1, QStringLiteral("Χ"));
    ds.Cancel();
    EXPECT_EQ(ds.Value(1).toString(), QStringLiteral("Άλφα"));
    ds.MoveTo(1);
    ds.Insert();
    EXPECT_EQ(ds.state(), Dataset::State::kInsert);
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_EQ(ds.RecNo(), 1);
    ds.Cancel();
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(Names(), (QStringList{"Άλφα", "Βήτα", "Γάμμα"}));
}

// Insert at row 1 pushes Βήτα down to index 2, while Append adds after the last row and leaves
// RecNo on it (4); ID was never set there, so it stays NULL.
TEST_F(DatasetTest, InsertGoesBeforeTheCurrentRowAndAppendAtTheEnd) {
    ds.MoveTo(1);
    ds.Insert();
    ds.SetValue(0, Int(10));
    ds.SetValue(1, QStringLiteral("Νέος"));
    ds.Post();
    ds.Append();
    ds.SetValue(1, QStringLiteral("Τελευταίος"));
    ds.Post();
    EXPECT_EQ(Names(), (QStringList{"Άλφα", "Νέος", "Βήτα", "Γάμμα", "Τελευταίος"}));
    EXPECT_EQ(ds.RecNo(), 4);
    EXPECT_TRUE(ds.CellValue(4, 0).isNull());
}

// Moving while in edit posts the buffer instead of dropping it, so GRADE 9.0 is stored in row 0.
TEST_F(DatasetTest, MovingAwayPostsThePendingEdit) {
    ds.Edit();
    ds.SetValue(2, 9.0);
    ds.Next();
    EXPECT_EQ(ds.state(), Dataset::State::kBrowse);
    EXPECT_EQ(ds.CellValue(0, 2).toDouble(), 9.0);
}

// After deleting row 1 the cursor stays at index 1, now Γάμμα; deleting the last row moves it to
// the new last row, and deleting the only row leaves RecNo -1, where another Delete throws.
// beforeDelete still sees the row in place.
TEST_F(DatasetTest, DeleteRemovesTheCurrentRowAndRunsItsHooks) {
    QStringList events;
    ds.beforeDelete = [&](Dataset& d) { events.append("before:" + d.Value(1).toString()); };
    ds.afterDelete = [&](Dataset&) { events.append("after"); };
    ds.MoveTo(1);
    ds.Delete();
    EXPECT_EQ(Names(), (QStringList{"Άλφα", "Γάμμα"}));
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(events, (QStringList{"before:Βήτα", "after"}));
    ds.Last();
    ds.Delete();
    EXPECT_EQ(ds.RecNo(), 0);
    ds.Delete();
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_EQ(ds.RecNo(), -1);
    EXPECT_THROW(ds.Delete(), DbError);
}

// A throwing beforePost leaves the dataset in edit with its buffer, so the caller can still
// Cancel; a throwing beforeDelete keeps all three rows.
TEST_F(DatasetTest, ABeforeHookThatThrowsStopsTheOperation) {
    ds.beforePost = [](Dataset&) { throw DbError(QStringLiteral("refused")); };
    ds.beforeDelete = [](Dataset&) { throw DbError(QStringLiteral("refused")); };
    ds.Edit();
    ds.SetValue(1, QStringLiteral("Χ"));
    EXPECT_THROW(ds.Post(), DbError);
    EXPECT_EQ(ds.state(), Dataset::State::kEdit);
    ds.Cancel();
    EXPECT_THROW(ds.Delete(), DbError);
    EXPECT_EQ(ds.RecordCount(), 3);
}

// SetValue and Post while browsing throw, as do text that does not convert and changes on a
// ReadOnly dataset; a closed dataset refuses Edit too.
TEST_F(DatasetTest, RefusesChangesWhereTheyDoNotBelong) {
    EXPECT_THROW(ds.SetValue(1, QStringLiteral("Χ")), DbError);  // browsing
    EXPECT_THROW(ds.Post(), DbError);
    ds.Edit();
    EXPECT_THROW(ds.SetValue(0, QStringLiteral("abc")), DbError);  // not an integer
    EXPECT_THROW(ds.SetValue(3, QStringLiteral("32/13/2024")), DbError);
    ds.Cancel();
    ds.ReadOnly = true;
    EXPECT_THROW(ds.Edit(), DbError);
    EXPECT_THROW(ds.Append(), DbError);
    EXPECT_THROW(ds.Delete(), DbError);
    ds.Close();
    EXPECT_THROW(ds.Edit(), DbError);
}

// Assigned text is cut to the size of 20, a real assigned to an integer is rounded (4.6 becomes
// 5), day-first text "05/03/2024" becomes midnight of 5 March, and an empty QString stores NULL.
TEST_F(DatasetTest, ConvertsAndCutsAssignedValues) {
    ds.Edit();
    ds.SetValue(1, QStringLiteral("123456789012345678901234"));
    EXPECT_EQ(ds.Value(1).toString().size(), 20);
    ds.SetValue(0, 4.6);
    EXPECT_EQ(ds.Value(0).toLongLong(), 5);
    ds.SetValue(3, QStringLiteral("05/03/2024"));
    EXPECT_EQ(ds.Value(3).toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    ds.SetValue(0, QString());
    EXPECT_TRUE(ds.IsNull(0));
}

// onFieldChange runs once the buffer already holds the new value, so reading it back gives 8.25.
TEST_F(DatasetTest, FieldChangeHookSeesTheNewValue) {
    QString seen;
    ds.onFieldChange = [&](Dataset& d, int field) { seen = d.Field(field).name + "=" + d.Value(field).toString(); };
    ds.Edit();
    ds.SetValue(2, 8.25);
    EXPECT_EQ(seen, QStringLiteral("GRADE=8.25"));
}

// SortBy reorders the rows but keeps the cursor on the same record: Γάμμα starts at index 2 and
// ends at 1. NULL comes first ascending and last descending.
TEST_F(DatasetTest, SortsInMemoryKeepingTheCurrentRow) {
    ds.MoveTo(2);  // Γάμμα
    ds.SortBy(QStringLiteral("GRADE"));
    EXPECT_EQ(Names(), (QStringList{"Βήτα", "Γάμμα", "Άλφα"}));  // NULL first
    EXPECT_EQ(ds.Value(1).toString(), QStringLiteral("Γάμμα"));
    ds.SortBy(QStringLiteral("GRADE"), false);
    EXPECT_EQ(Names(), (QStringList{"Άλφα", "Γάμμα", "Βήτα"}));
    ds.SortBy(QStringLiteral("NAME"));
    EXPECT_EQ(Names(), (QStringList{"Άλφα", "Βήτα", "Γάμμα"}));
    EXPECT_THROW(ds.SortBy(QStringLiteral("NOPE")), DbError);
}

// Δέλτα and Γάμμα both have 5.0; the sort keeps Γάμμα, which came first, ahead of it.
TEST_F(DatasetTest, SortKeepsTheOrderOfEqualRows) {
    ds.Append();
    ds.SetValue(1, QStringLiteral("Δέλτα"));
    ds.SetValue(2, 5.0);
    ds.Post();
    ds.SortBy(QStringLiteral("GRADE"));
    EXPECT_EQ(Names(), (QStringList{"Βήτα", "Γάμμα", "Δέλτα", "Άλφα"}));
}

// Locate moves only on a match. Matching is exact and case-sensitive by default, so "γάμμα" fails;
// options {true, false} make it case-insensitive and {false, true} accept a prefix. "2" matches ID
// 2, text that does not convert just fails, a NULL key matches a NULL field, and only an unknown
// field throws.
TEST_F(DatasetTest, LocateFindsTheFirstMatchOrDoesNotMove) {
    ds.MoveTo(2);
    EXPECT_TRUE(ds.Locate(QStringLiteral("ID"), QStringLiteral("2")));
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_FALSE(ds.Locate(QStringLiteral("NAME"), QStringLiteral("γάμμα")));
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_TRUE(ds.Locate(QStringLiteral("NAME"), QStringLiteral("γάμμα"), {true, false}));
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_TRUE(ds.Locate(QStringLiteral("NAME"), QStringLiteral("Άλ"), {false, true}));
    EXPECT_EQ(ds.RecNo(), 0);
    EXPECT_TRUE(ds.Locate(QStringList{"ID", "GRADE"}, QVariantList{Int(2), Null()}));
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_FALSE(ds.Locate(QStringList{"ID", "GRADE"}, QVariantList{Int(2), 1.0}));
    EXPECT_FALSE(ds.Locate(QStringLiteral("ID"), QStringLiteral("not a number")));
    EXPECT_THROW(ds.Locate(QStringLiteral("NOPE"), Int(1)), DbError);
}

// SetFilter only stores the expression until SetFiltered(true) hides rows, and a new expression
// set while filtered applies at once. The last three expressions throw from SetFilter itself: one
// joins and with or, one names an unknown field, one leaves a quote open.
TEST_F(DatasetTest, FilterShowsOnlyMatchingRowsWhileSwitchedOn) {
    ds.SetFilter(QStringLiteral("GRADE >= 5 and ID <> 1"));
    EXPECT_EQ(ds.RecordCount(), 3);
    ds.SetFiltered(true);
    EXPECT_EQ(Names(), (QStringList{"Γάμμα"}));
    ds.SetFilter(QStringLiteral("NAME = 'Βήτα' or ID=1"));
    EXPECT_EQ(Names(), (QStringList{"Άλφα", "Βήτα"}));
    ds.SetFiltered(false);
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_THROW(ds.SetFilter(QStringLiteral("ID = 1 and ID = 2 or ID = 3")), DbError);
    EXPECT_THROW(ds.SetFilter(QStringLiteral("NOPE = 1")), DbError);
    EXPECT_THROW(ds.SetFilter(QStringLiteral("ID = 'x")), DbError);
}

// Exactly two stateChanged are expected across the four calls, and rowRemoved carries the index of
// the removed row, 1.
TEST_F(DatasetTest, SignalsTellViewsWhatChanged) {
    QSignalSpy state(&ds, &Dataset::stateChanged);
    QSignalSpy current(&ds, &Dataset::currentRowChanged);
    QSignalSpy removed(&ds, &Dataset::rowRemoved);
    ds.Edit();
    ds.Cancel();
    ds.Next();
    ds.Delete();
    EXPECT_EQ(state.count(), 2);
    EXPECT_GE(current.count(), 1);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).toInt(), 1);
}

// Navigation, IsEditing and Post called through the FormDataset reference reach the same cursor
// and state as the Dataset itself.
TEST_F(DatasetTest, AFormWalksItThroughTheFormInterface) {
    FormDataset& form = ds;
    form.Last();
    EXPECT_EQ(ds.RecNo(), 2);
    ds.Edit();
    ds.SetValue(2, 1.5);
    EXPECT_TRUE(form.IsEditing());
    form.Post();
    EXPECT_FALSE(form.IsEditing());
    form.First();
    EXPECT_EQ(ds.RecNo(), 0);
}

}  // namespace
}  // namespace velmora
