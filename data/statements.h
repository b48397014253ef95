#pragma once
// The routines every window runs statements with: open (with the wait
// cursor, and the SQL window on failure), execute, commit, and the
// single-value and list queries on temporary query datasets.
//
// Every routine runs on the socket of the session it is given; a dataset
// carries its own socket. Nothing falls back on a program-wide connection.
//
// Errors: a refused statement throws DbError with the server's text; the
// temporary datasets are freed first.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

#include "data/query_dataset.h"

namespace velmora {

class Session;

// A query dataset bound to the session's socket, closed, with no text.
std::unique_ptr<TETASTA> NewQuery(const Session& session);
// Closes and frees; nothing for none.
void FreeQuery(std::unique_ptr<TETASTA>& query);

// Closes the dataset, sets its text and opens it; true when it has a row.
bool OpenSQL(TETASTA& dataset, const QString& sql);
// The one routine that opens a statement: false without sending anything
// when the dataset has no socket; DbError with the server's text when refused (the
// statement is then shown in the SQL window); true when a row came back.
bool OpenQuery(TETASTA& dataset);
// 0 for a closed or empty dataset.
int RowCount(const Dataset& dataset);

// Executes a statement that returns no rows, then "commit" when asked.
void ExecStatement(const Session& session, const QString& sql, bool commit);
void ExecSQLText(const Session& session, const QString& sql);
void Commit(const Session& session);

// The column (a name, or a number counted from 0) of the first row; NULL
// when there is no row. The column "#" gives the number of rows.
QVariant SelectValue(const Session& session, const QString& sql, const QString& column);
QString SelectStr(const Session& session, const QString& sql);     // empty for NULL or no row
double SelectFloat(const Session& session, const QString& sql);    // 0 for NULL or no row
int SelectInt(const Session& session, const QString& sql);         // SelectFloat rounded
QDateTime SelectDate(const Session& session, const QString& sql);  // invalid for NULL or no row
// The column's text of every row, line i for row i ("*" or "@": all columns
// joined with "|"); answers the number of lines. The list may be null.
int SelectList(const Session& session, const QString& sql, const QString& column, QStringList* list);
// SelectList as comma text.
QString SelectCommaText(const Session& session, const QString& sql, const QString& column);

}  // namespace velmora
