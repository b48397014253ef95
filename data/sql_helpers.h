#pragma once
// SQL text helpers: date literals, the server's date, conditions built from
// what users type into search boxes and date-period edits, and the
// user-stamped block that tells the server who made a change.

#include <QDate>
#include <QDateTime>
#include <QString>

#include "util/date_period.h"

namespace velmora {

class Session;

class ClientSocket;

// Markers of the period edits, in the first date: no date / any date.
constexpr double kNoDateMarker = -131;
constexpr double kAnyDateMarker = -132;

// 'dd/mm/yyyy' (the date without its time), or '' for no date.
QString SqlDate(const QDate& date);
QString SqlDate(const QDateTime& date);
QString SqlDate(double serial);  // a day count; 0 is no date

// "select SYSDATE from DUAL", read once per session and kept until forced.
QDateTime ServerDate(Session& session, bool force = false);
QDate ServerDay(Session& session, bool force = false);

// cond + " AND " + more, or the one that is not empty.
QString AndCond(const QString& cond, const QString& more);

// One condition on a text column from a search-box filter: "--" is NULL,
// "+" not NULL, "--" before anything negates it, "lo~hi" a range, and
// otherwise a LIKE pattern ("*" one character; ending "=" begins with, "/"
// contains, "\" ends with, else begins with). Values go in as quoted
// literals. Empty when the filter gives no condition; otherwise the
// condition starts with a blank.
QString FilterCond(const QString& filter, const QString& column);
// Filters joined by "^" (any) or "&" (all); " (" + conditions + ") " or
// empty.
QString FilterToWhere(const QString& filter, const QString& column);

// A condition on a date column from the two dates of a period edit (day
// counts; 0 for none, the markers above in the first).
QString DateRangeCond(const QString& column, double d1, double d2);
QString DateRangeCond(const QString& column, const QDate& d1, const QDate& d2);
// The period of a period edit (its marker, else its two dates).
QString DateRangeCond(const QString& column, const DatePeriod& period);

// Builds the begin and end texts of the user-stamped block from the socket's
// user name and local address (the local host name when there is none) and
// gives them to the socket (StampBegin, StampEnd, and its transaction
// texts). Without a socket nothing is set.
void Set_BeginTans_EndTrans(ClientSocket* socket);

// The text ExecStamped sends: begin text + three blanks + statement
// (+ ";" when semicolon is 1) + two blanks + end text; empty for an empty
// statement.
QString StampedText(const QString& begin, const QString& end, const QString& statement, int semicolon);
// Runs the statement in the user-stamped block of the session's socket
// (whose COMMIT ends it).
void ExecStamped(const Session& session, const QString& statement, int semicolon);

}  // namespace velmora
