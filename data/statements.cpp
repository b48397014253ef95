/*
 * Runs statements on a session's socket through TETASTA query datasets. OpenQuery is the single
 * path that opens a dataset; OpenSQL sets the text and calls it. Each Select helper builds a
 * temporary query with NewQuery, opens it, and reads the first row or every row. The temporary
 * queries are owned by unique_ptr, so they are freed on return and also when a DbError passes
 * through.
 */
#include "data/statements.h"

#include <cmath>

#include "data/comma_text.h"
#include "data/data_hooks.h"
#include "data/dataset_utils.h"
#include "data/db_error.h"
#include "data/field_access.h"
#include "data/session.h"
#include "util/dates.h"
#include "util/startup.h"

namespace velmora {

std::unique_ptr<TETASTA> NewQuery(const Session& session) {
    auto query = std::make_unique<TETASTA>();
    query->SetSocket(session.Socket());
    query->Close();
    query->SetSQL(QString());
    return query;
}

void FreeQuery(std::unique_ptr<TETASTA>& query) {
    if (!query) return;
    query->Close();
    query.reset();
}

bool OpenSQL(TETASTA& dataset, const QString& sql) {
    dataset.Close();
    dataset.SetSQL(sql);
    return OpenQuery(dataset);
}

bool OpenQuery(TETASTA& dataset) {
    dataset.Close();
    // An unnamed dataset is given a name here, so every dataset opened through this routine
    // carries one.
    if (dataset.objectName().isEmpty()) dataset.setObjectName(QStringLiteral("ON_THE_FLY"));
    ClientSocket* socket = dataset.socket();
    // With no socket, nothing is sent and the answer is false, the same answer as an empty result.
    if (socket == nullptr) return false;
    dataset.SetFetchMemos(true);
    if (!socket->IsActive()) socket->Activate();
    if (DebugLevel > 0) DataShowSQLText(dataset.SQL());
    SqlWaitCursor cursor;
    try {
        dataset.Open();
    } catch (const DbError&) {
        // The cursor is restored before the SQL window appears, and the same error is then
        // rethrown to the caller.
        cursor.Restore();
        DataShowSQLText(dataset.SQL());
        throw;
    }
    // True only when at least one row came back; an open but empty result gives false.
    return !dataset.IsEmpty();
}

int RowCount(const Dataset& dataset) { return dataset.Active() ? dataset.RecordCount() : 0; }

void ExecStatement(const Session& session, const QString& sql, bool commit) {
    ClientSocket* socket = session.Socket();
    // Unlike in OpenQuery, a missing socket here is an error rather than a false answer.
    if (socket == nullptr) throw DbError(QStringLiteral("Δεν υπάρχει σύνδεση με τον διακομιστή."));
    if (!socket->IsActive()) socket->Activate();
    SqlWaitCursor cursor;
    socket->ExecuteStatement(sql);
    // The commit is a second statement on the same socket, sent only after the first one returned;
    // an exception from the first skips it.
    if (commit) socket->ExecuteStatement(QStringLiteral("commit"));
}

void ExecSQLText(const Session& session, const QString& sql) { ExecStatement(session, sql, false); }

void Commit(const Session& session) { ExecSQLText(session, QStringLiteral("commit")); }

QVariant SelectValue(const Session& session, const QString& sql, const QString& column) {
    auto query = NewQuery(session);
    OpenSQL(*query, sql);
    // '#' (blanks around it allowed) answers the row count, 0 for an empty result, and is checked
    // before the empty-row test.
    if (column.trimmed() == QLatin1String("#")) return RowCount(*query);
    if (IsEmptyDS(*query)) return QVariant();
    return FieldValue(*query, column);
}

QString SelectStr(const Session& session, const QString& sql) {
    auto query = NewQuery(session);
    // With no row the answer is the empty default. Column '0' is the first column, counting from
    // 0.
    if (!OpenSQL(*query, sql)) return QString();
    return FieldStr(*query, QStringLiteral("0"));
}

double SelectFloat(const Session& session, const QString& sql) {
    auto query = NewQuery(session);
    if (!OpenSQL(*query, sql)) return 0;
    return FieldFloat(*query, QStringLiteral("0"));
}

// Rounds the float answer, so no row or NULL gives 0.
int SelectInt(const Session& session, const QString& sql) { return RoundInt(SelectFloat(session, sql)); }

QDateTime SelectDate(const Session& session, const QString& sql) {
    auto query = NewQuery(session);
    if (!OpenSQL(*query, sql)) return QDateTime();
    return FieldDate(*query, QStringLiteral("0"));
}

int SelectList(const Session& session, const QString& sql, const QString& column, QStringList* list) {
    auto query = NewQuery(session);
    // OpenSQL's answer is not checked here; ColumnValues reads whatever the opened dataset holds.
    OpenSQL(*query, sql);
    return ColumnValues(*query, column, list);
}

QString SelectCommaText(const Session& session, const QString& sql, const QString& column) {
    QStringList list;
    SelectList(session, sql, column, &list);
    return CommaText(list);
}

}  // namespace velmora
