/*
 * Builds SQL text fragments: quoted date literals, WHERE conditions from user filter strings, and
 * date-range conditions. It also reads the server's date through a cache kept in the Session, with
 * force to read it again. Set_BeginTans_EndTrans puts a user-stamping begin/end block on a socket.
 * ExecStamped wraps a statement in whatever stamp texts the session's socket holds, so they should
 * be set first.
 */
#include "data/sql_helpers.h"

#include <QStringList>

#include "data/client_socket.h"
#include "data/session.h"
#include "data/statements.h"
#include "util/dates.h"
#include "util/startup.h"
#include "util/strings.h"

namespace velmora {

namespace {

// The filter is trimmed and each '*' becomes '_' before the last character is checked. "ab*c="
// gives "ab_c%", "abc/" gives "%abc%", "abc\" gives "%abc", "abc" gives "abc%", and empty gives
// "%".
QString LikePattern(const QString& filter) {
    QString text = TrimStr(filter);
    text.replace(QLatin1Char('*'), QLatin1Char('_'));
    if (text.isEmpty()) return QStringLiteral("%");
    const QChar last = text.back();
    const QString before = text.left(text.size() - 1);
    if (last == QLatin1Char('=')) return before + QLatin1Char('%');
    if (last == QLatin1Char('/')) return QLatin1Char('%') + before + QLatin1Char('%');
    if (last == QLatin1Char('\\')) return QLatin1Char('%') + before;
    return text + QLatin1Char('%');
}

}  // namespace

QString SqlDate(const QDate& date) {
    // An invalid date, or one whose day serial is 0, gives the empty literal ''.
    if (!date.isValid() || DaySerial(date) == 0) return QStringLiteral("''");
    return SQLQuote(DateStr(date));
}

QString SqlDate(const QDateTime& date) { return SqlDate(date.isValid() ? date.date() : QDate()); }

QString SqlDate(double serial) {
    if (serial == 0) return QStringLiteral("''");
    return SqlDate(SerialToDateTime(serial).date());
}

QDateTime ServerDate(Session& session, bool force) {
    // The select runs only when nothing valid is cached or force is set. If it yields an invalid
    // date, the next call tries again.
    if (!session.CachedServerDate().isValid() || force)
        session.SetCachedServerDate(SelectDate(session, QStringLiteral("select SYSDATE from DUAL")));
    return session.CachedServerDate();
}

QDate ServerDay(Session& session, bool force) {
    const QDateTime dt = ServerDate(session, force);
    return dt.isValid() ? dt.date() : QDate();
}

QString AndCond(const QString& cond, const QString& more) {
    if (cond.isEmpty()) return more;
    if (more.isEmpty()) return cond;
    return cond + QStringLiteral(" AND ") + more;
}

// "--" gives " (COL IS NuLL)" and "+" gives " (COL IS NOT NuLL)". A leading "--" on other text
// negates it, so "--A~B" gives " NOT( (COL>=A) AND (COL<=B) )" with A and B passed through
// SQLQuote. "~" alone, and "--~", give no condition at all.
QString FilterCond(const QString& filter, const QString& column) {
    if (filter.isEmpty()) return QString();
    QString cond;
    if (filter == QLatin1String("--")) {
        cond = QLatin1Char('(') + column + QStringLiteral(" IS NuLL)");
    } else if (filter == QLatin1String("+")) {
        cond = QLatin1Char('(') + column + QStringLiteral(" IS NOT NuLL)");
    } else {
        QString rest = filter;
        bool negated = false;
        if (rest.startsWith(QLatin1String("--"))) {
            rest = rest.mid(2);
            negated = true;
        }
        const qsizetype tilde = rest.indexOf(QLatin1Char('~'));
        if (tilde >= 0) {
            const QString low = rest.left(tilde);
            const QString high = rest.mid(tilde + 1);
            // An empty bound on one side leaves that side open, so "A~" means ">= A".
            if (low.isEmpty() && high.isEmpty()) return QString();
            if (high.isEmpty()) {
                cond = QLatin1Char('(') + column + QStringLiteral(">=") + SQLQuote(low) + QLatin1Char(')');
            } else if (low.isEmpty()) {
                cond = QLatin1Char('(') + column + QStringLiteral("<=") + SQLQuote(high) + QLatin1Char(')');
            } else {
                cond = QStringLiteral("( (") + column + QStringLiteral(">=") + SQLQuote(low) +
                       QStringLiteral(") AND (") + column + QStringLiteral("<=") + SQLQuote(high) +
                       QStringLiteral(") )");
            }
        } else {
            cond =
                QLatin1Char('(') + column + QStringLiteral(" LIKE ") + SQLQuote(LikePattern(rest)) + QLatin1Char(')');
        }
        if (negated) cond = QStringLiteral("NOT") + cond;
    }
    // Every condition starts with a space so it can follow the " OR" or " AND" joiner directly.
    if (!cond.startsWith(QLatin1Char(' '))) cond.prepend(QLatin1Char(' '));
    return cond;
}

QString FilterToWhere(const QString& filter, const QString& column) {
    if (filter.isEmpty()) return QString();
    QStringList pieces;
    QString word;
    // '^' wins over '&': a filter that holds both is split only on '^', and the '&' stays inside a
    // piece that then becomes a LIKE pattern.
    if (filter.contains(QLatin1Char('^'))) {
        pieces = filter.split(QLatin1Char('^'));
        word = QStringLiteral(" OR");
    } else if (filter.contains(QLatin1Char('&'))) {
        pieces = filter.split(QLatin1Char('&'));
        word = QStringLiteral(" AND");
    } else {
        pieces = {filter};
    }
    // Only conditions are joined: a piece that gives none (an empty one
    // after the last separator) must not leave a dangling joining word.
    QStringList conditions;
    for (const auto& piece : pieces) {
        const QString cond = FilterCond(piece, column);
        if (!cond.isEmpty()) conditions.append(cond);
    }
    const QString joined = conditions.join(word);
    // When no piece gives a condition, the result is empty instead of " () ".
    if (TrimStr(joined).isEmpty()) return QString();
    return QStringLiteral(" (") + joined + QStringLiteral(") ");
}

QString DateRangeCond(const QString& column, double d1, double d2) {
    // d2 is ignored when d1 is a marker. When one date is 0 or both are equal, an equality test is
    // built on the non-zero date.
    if (d1 == 0 && d2 == 0) return QString();
    if (d1 == kNoDateMarker) return QStringLiteral(" (") + column + QStringLiteral(" IS NULL) ");
    if (d1 == kAnyDateMarker) return QStringLiteral(" (") + column + QStringLiteral(" IS NOT NULL) ");
    if (d1 == 0 || d2 == 0 || d1 == d2) {
        return QLatin1Char('(') + column + QLatin1Char('=') + SqlDate(d1 != 0 ? d1 : d2) + QLatin1Char(')');
    }
    // The bounds are put in order, so d1=45000 and d2=44990 give >= the date of 44990 and <= the
    // date of 45000.
    const double lo = d1 < d2 ? d1 : d2;
    const double hi = d1 < d2 ? d2 : d1;
    return QStringLiteral("( (") + column + QStringLiteral(">=") + SqlDate(lo) + QStringLiteral(") AND (") + column +
           QStringLiteral("<=") + SqlDate(hi) + QStringLiteral(") )");
}

QString DateRangeCond(const QString& column, const QDate& d1, const QDate& d2) {
    // An invalid QDate counts as 0, which leaves that end open.
    const double s1 = d1.isValid() ? static_cast<double>(DaySerial(d1)) : 0;
    const double s2 = d2.isValid() ? static_cast<double>(DaySerial(d2)) : 0;
    return DateRangeCond(column, s1, s2);
}

QString DateRangeCond(const QString& column, const DatePeriod& period) {
    // The marker code goes in as d1 with d2 at 0, so the marker tests at the top of the double
    // overload decide the condition.
    if (period.IsMarker()) return DateRangeCond(column, static_cast<double>(period.MarkerCode()), 0.0);
    return DateRangeCond(column, period.first, period.second);
}

void Set_BeginTans_EndTrans(ClientSocket* socket) {
    Trace(QStringLiteral("In Set_BeginTans_EndTrans "));
    QString user;
    QString address;
    if (socket != nullptr) {
        user = socket->UserName();
        address = socket->LocalAddress();
    }
    // When the socket gives no local address, the host name is used instead.
    if (address.isEmpty()) address = ClientSocket::LocalHostName();
    const QString begin = QStringLiteral("BEGIN P1.USRID:=") + SQLQuote(user) + QLatin1Char(';') +
                          QStringLiteral("P1.USRIP:=") + SQLQuote(address) + QLatin1Char(';');
    // The end block resets P1.USRID and P1.USRIP to NULL and commits. With a null socket, the
    // texts are built but stored nowhere.
    const QString end = QStringLiteral(" P1.USRID:=NULL; P1.USRIP:=NULL; COMMIT; END;");
    if (socket != nullptr) {
        socket->SetStampTexts(begin, end);
        socket->SetSQLTransactionStart(begin);
        // The " ; " prefix ends the statement placed between the transaction start and end.
        socket->SetSQLTransactionEnd(QStringLiteral(" ; ") + end);
    }
    Trace(QStringLiteral("Out Set_BeginTans_EndTrans "));
}

QString StampedText(const QString& begin, const QString& end, const QString& statement, int semicolon) {
    if (statement.isEmpty()) return QString();
    // With begin B, end E, statement "X" and semicolon 1, this gives "B   X;  E". Any other
    // semicolon value adds no ';'.
    return begin + QStringLiteral("   ") + statement + (semicolon == 1 ? QStringLiteral(";") : QString()) +
           QStringLiteral("  ") + end;
}

void ExecStamped(const Session& session, const QString& statement, int semicolon) {
    const ClientSocket* socket = session.Socket();
    // Without a socket the statement is sent with no stamp texts. An empty statement sends
    // nothing.
    const QString text = socket != nullptr ? StampedText(socket->StampBegin(), socket->StampEnd(), statement, semicolon)
                                           : StampedText(QString(), QString(), statement, semicolon);
    if (text.isEmpty()) return;
    ExecSQLText(session, text);
}

}  // namespace velmora
