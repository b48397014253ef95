// Query datasets without a server: the paths where the write is refused
// because no connection exists take the same road as a refusal by the
// server, so they show how refused posts and deletes are undone.
#include <gtest/gtest.h>

#include "data/client_socket.h"
#include "data/data_hooks.h"
#include "data/db_error.h"
#include "data/session.h"
#include "data/field_access.h"
#include "data/query_dataset.h"
#include "data/statements.h"
#include "data_test_support.h"

namespace velmora {
namespace {

// A query dataset holding rows as if they had been fetched.
class FetchedQuery : public TETASTA {
public:
    // Builds an ID/DSC dataset straight from value lists, marks it active and names QEDUG keyed by
    // ID, so Post and Delete have a table and key to compose statements for but no connection to
    // send them to.
    void LoadFetched(const QList<QVariantList>& rows) {
        AddField(FieldDef("ID", FieldType::kInteger));
        AddField(FieldDef("DSC", FieldType::kText, 40));
        std::vector<Row> stored;
        for (const auto& values : rows) stored.push_back(Row{0, values});
        LoadRows(std::move(stored));
        SetActiveState(true);
        SetUpdateTableName(QStringLiteral("QEDUG"));
        SetPrimeFields({QStringLiteral("ID")});
    }
};

// Each test starts from two fetched rows, Πρώτο at 0 and Δεύτερο at 1. Descriptions reads column 1
// of every row so a test can tell whether the rows were restored.
class QueryDatasetTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        q.LoadFetched({{Int(1), "Πρώτο"}, {Int(2), "Δεύτερο"}});
    }
    QStringList Descriptions() {
        QStringList out;
        for (int r = 0; r < q.RecordCount(); ++r) out.append(q.CellValue(r, 1).toString());
        return out;
    }
    FetchedQuery q;
};

// The mode text picks the update method. Read Only also sets ReadOnly so Edit throws, an unknown
// text throws DbError, and autocommit stays on through all of it.
TEST_F(QueryDatasetTest, EditModesSetTheUpdateMethod) {
    q.SetEditMode(QStringLiteral("Cached"));
    EXPECT_EQ(q.updateMethod(), umCached);
    EXPECT_FALSE(q.ReadOnly);
    q.SetEditMode(QStringLiteral("After Post"));
    EXPECT_EQ(q.updateMethod(), umAfterPost);
    EXPECT_EQ(q.EditMode(), QStringLiteral("After Post"));
    q.SetEditMode(QStringLiteral("Read Only"));
    EXPECT_TRUE(q.ReadOnly);
    EXPECT_THROW(q.Edit(), DbError);
    EXPECT_THROW(q.SetEditMode(QStringLiteral("Sometimes")), DbError);
    EXPECT_TRUE(q.zAutoCommit());
}

// In Cached mode the refused Post must drop the appended row, leave nothing pending and return to
// browse with the insert and revert flags cleared.
TEST_F(QueryDatasetTest, ARefusedCachedInsertIsTakenBackOutOfTheCache) {
    q.SetEditMode(QStringLiteral("Cached"));
    q.Append();
    q.SetValue(0, Int(3));
    q.SetValue(1, QStringLiteral("Τρίτο"));
    EXPECT_THROW(q.Post(), DbError);
    EXPECT_EQ(Descriptions(), (QStringList{"Πρώτο", "Δεύτερο"}));
    EXPECT_EQ(q.PendingUpdates(), 0);
    EXPECT_FALSE(q.Inserting());
    EXPECT_FALSE(q.Reverting());
    EXPECT_EQ(q.state(), Dataset::State::kBrowse);
}

// The edited row gets its fetched description back and nothing stays queued, so a later flush
// cannot resend the refused change.
TEST_F(QueryDatasetTest, ARefusedCachedEditGetsItsOldValuesBack) {
    q.SetEditMode(QStringLiteral("Cached"));
    q.MoveTo(1);
    q.Edit();
    q.SetValue(1, QStringLiteral("Άλλο"));
    EXPECT_THROW(q.Post(), DbError);
    EXPECT_EQ(Descriptions(), (QStringList{"Πρώτο", "Δεύτερο"}));
    EXPECT_EQ(q.PendingUpdates(), 0);
}

// Delete in Cached mode tries the write at once, so the refusal surfaces from Delete itself and
// the row comes back in its place with the deleting flag cleared.
TEST_F(QueryDatasetTest, ARefusedCachedDeletePutsTheRowBack) {
    q.SetEditMode(QStringLiteral("Cached"));
    q.MoveTo(0);
    EXPECT_THROW(q.Delete(), DbError);
    EXPECT_EQ(Descriptions(), (QStringList{"Πρώτο", "Δεύτερο"}));
    EXPECT_FALSE(q.Deleting());
    EXPECT_EQ(q.PendingUpdates(), 0);
}

// After Post differs from Cached here: the refusal leaves the dataset in edit with the typed
// value, so the user can retry or Cancel, and Cancel restores the fetched text.
TEST_F(QueryDatasetTest, ARefusedAfterPostUpdateKeepsTheEditOpen) {
    q.SetEditMode(QStringLiteral("After Post"));
    q.Edit();
    q.SetValue(1, QStringLiteral("Διορθωμένο"));
    EXPECT_THROW(q.Post(), DbError);
    EXPECT_EQ(q.state(), Dataset::State::kEdit);
    EXPECT_EQ(q.Value(1).toString(), QStringLiteral("Διορθωμένο"));
    EXPECT_FALSE(q.Inserting());
    q.Cancel();
    EXPECT_EQ(Descriptions(), (QStringList{"Πρώτο", "Δεύτερο"}));
}

TEST_F(QueryDatasetTest, ARefusedAfterPostDeleteKeepsTheRow) {
    q.SetEditMode(QStringLiteral("After Post"));
    EXPECT_THROW(q.Delete(), DbError);
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_FALSE(q.Deleting());
}

// With no prime fields the statement cannot be keyed, so Post throws while the dataset is still in
// edit and the pending count never rises.
TEST_F(QueryDatasetTest, APostWithoutAKeyIsRefusedBeforeAnythingIsStored) {
    q.SetEditMode(QStringLiteral("Cached"));
    q.SetPrimeFields({});
    q.Edit();
    q.SetValue(1, QStringLiteral("Χ"));
    EXPECT_THROW(q.Post(), DbError);
    EXPECT_EQ(q.state(), Dataset::State::kEdit);
    EXPECT_EQ(q.PendingUpdates(), 0);
}

// With no edit mode set, Post succeeds without a connection and the new text simply replaces the
// row.
TEST_F(QueryDatasetTest, ManualUpdatesStayOnTheClient) {
    q.Edit();
    q.SetValue(1, QStringLiteral("Τοπικό"));
    q.Post();
    EXPECT_EQ(Descriptions(), (QStringList{"Τοπικό", "Δεύτερο"}));
}

// Without a socket OpenSQL fails but still stores the SQL and names the query ON_THE_FLY.
// SelectStr and SelectInt answer empty and 0, while ExecSQLText throws DbError rather than
// returning a fallback.
TEST(OpenQuery, AnswersFalseWithoutASocket) {
    TestApp();
    const Session session;  // nobody connected
    TETASTA q;
    EXPECT_FALSE(OpenSQL(q, QStringLiteral("select 1 from DUAL")));
    EXPECT_EQ(q.SQL(), QStringLiteral("select 1 from DUAL"));
    EXPECT_EQ(q.objectName(), QStringLiteral("ON_THE_FLY"));
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(RowCount(q), 0);
    EXPECT_EQ(SelectStr(session, QStringLiteral("select 1 from DUAL")), QString());
    EXPECT_EQ(SelectInt(session, QStringLiteral("select 1 from DUAL")), 0);
    EXPECT_EQ(SelectValue(session, QStringLiteral("select 1 from DUAL"), QStringLiteral("#")).toInt(), 0);
    EXPECT_FALSE(SelectValue(session, QStringLiteral("select 1 from DUAL"), QStringLiteral("0")).isValid());
    EXPECT_THROW(ExecSQLText(session, QStringLiteral("commit")), DbError);
}

// CopyFrom must not fire the source's afterScroll while walking its rows, yet it leaves the
// handler in place, as the later Next proves. Column 2's display format is carried over but column
// 1's is not, while column 1's label and width and column 0's hidden state are.
TEST(ClientDataset, CopyTakesFieldsSettingsAndRowsWithoutScrollEvents) {
    TestApp();
    Dataset source;
    MakeStudents(source, {{Int(1), "α", 1.5, Null()}, {Int(2), "β", Null(), Null()}});
    source.FieldSettings(2).displayFormat = QStringLiteral("#0.0");
    source.FieldSettings(1).displayFormat = QStringLiteral("ignored");
    source.FieldSettings(1).displayLabel = QStringLiteral("Όνομα");
    source.FieldSettings(1).displayWidth = 7;
    source.FieldSettings(0).visible = false;
    int scrolls = 0;
    source.afterScroll = [&](Dataset&) { ++scrolls; };
    TETASTADS copy;
    copy.CopyFrom(source);
    EXPECT_EQ(scrolls, 0);
    ASSERT_TRUE(source.afterScroll);
    source.Next();
    EXPECT_EQ(scrolls, 1);
    ASSERT_EQ(copy.RecordCount(), 2);
    EXPECT_EQ(copy.CellValue(1, 1).toString(), QStringLiteral("β"));
    EXPECT_EQ(copy.Field(2).displayFormat, QStringLiteral("#0.0"));
    EXPECT_EQ(copy.Field(1).displayFormat, QString());
    EXPECT_EQ(copy.Field(1).displayLabel, QStringLiteral("Όνομα"));
    EXPECT_EQ(copy.Field(1).displayWidth, 7);
    EXPECT_FALSE(copy.Field(0).visible);
}

}  // namespace
}  // namespace velmora
