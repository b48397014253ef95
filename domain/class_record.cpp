/*
 * Loads one CLASS row, adds the three _ALLOWDT dates on every load, and packs the row's flags and
 * dates into ClassGradeFacts for the grade-deadline rules. ClassGradeChangeAllowed reloads the row
 * by code. An inactive class, or one whose state is not open, is answered by
 * ClassGradeChangeAnswer; any other class goes to KindChangeAllowed, which judges against the
 * server's day. Answer shows a refusal's message only when it has one. The caption and group
 * queries read their text straight from the server.
 */
#include "domain/class_record.h"

#include "data/data_hooks.h"
#include "data/db_error.h"
#include "data/field_access.h"
#include "data/sql_helpers.h"
#include "data/statements.h"
#include "util/strings.h"

namespace velmora {

namespace {

// Builds a numbered field name, e.g. Numbered("DT", 2) gives "DT2".
QString Numbered(const char* name, int n) { return QString::fromLatin1(name) + QString::number(n); }

bool Answer(const GradeChangeAnswer& answer) {
    if (!answer.allowed && !answer.message.isEmpty()) DataShowMess(answer.message);
    return answer.allowed;
}

}  // namespace

TCLASSOb::TCLASSOb() : TETInfoOb(QStringLiteral("CLASS"), QStringLiteral("ID")) {}

// Only kinds 1..3 get an _ALLOWDT value, each from its own DTn and DTDEGn pair; kind 0 has none.
void TCLASSOb::AfterLoad() {
    for (int n = 1; n <= 3; ++n) {
        SetValue(Numbered("_ALLOWDT", n), AllowDateText(GetValue(Numbered("DT", n)), GetValue(Numbered("DTDEG", n))));
    }
}

ClassGradeFacts TCLASSOb::Facts() const {
    ClassGradeFacts facts;
    facts.isActive = GetValue(QStringLiteral("ISACTIVE"));
    facts.state = GetValue(QStringLiteral("STATE"));
    // Unlike AfterLoad, this reads kind 0 too, so delivered and deadlines must hold four entries
    // (0..3).
    for (int n = 0; n <= 3; ++n) {
        facts.delivered[n] = GetValue(Numbered("DT", n));
        facts.deadlines[n] = GetValue(Numbered("DTDEG", n));
    }
    return facts;
}

bool TCLASSOb::KindChangeAllowed(Session& session, int kind) const {
    // A kind outside 1..3 is refused without a message, before any facts are read or the server is
    // asked for its date.
    if (kind < 1 || kind > 3) return false;
    return Answer(KindChangeAnswer(Facts(), kind, ServerDay(session)));
}

bool ClassGradeChangeAllowed(Session& session, const QString& classCode, const QString& staff, int kind) {
    Q_UNUSED(staff);
    TCLASSOb record;
    try {
        record.LoadByKey(session, classCode, true);
    } catch (const DbError&) {
        // The query layer has shown the failure; with no row the class
        // reads as inactive below.
    }
    const ClassGradeFacts facts = record.Facts();
    // Both ISACTIVE and STATE must be "1" to reach the per-kind check; otherwise the class-level
    // answer decides, given no date.
    if (facts.isActive != QLatin1String("1") || facts.state != QLatin1String("1")) {
        return Answer(ClassGradeChangeAnswer(facts, kind, QDate()));
    }
    return record.KindChangeAllowed(session, kind);
}

QString FailedClassCaption() { return QStringLiteral("????????????"); }

QString ClassCaption(const Session& session, const QString& classCode) {
    const QString sql =
        QStringLiteral("select c1.*, F_PERDSC(c1.PERID, c1.DEPTID) as FPERDSC from CLASS c1 where ID=") +
        SQLQuote(classCode);
    const QString separator = QStringLiteral(" # ");
    try {
        auto query = NewQuery(session);
        OpenSQL(*query, sql);
        // The caption joins three parts with " # ", e.g. "C1 # Algebra # <period>".
        return classCode + separator + FieldStr(*query, QStringLiteral("NAME")) + separator +
               FieldStr(*query, QStringLiteral("FPERDSC"));
    } catch (const DbError&) {
        return FailedClassCaption();
    }
}

QString ClassGroupsText(const Session& session, const QString& classCode) {
    return SelectCommaText(
        session,
        QStringLiteral("select GRP from CLGRP where CLID=") + SQLQuote(classCode) + QStringLiteral(" order by GRP"),
        QStringLiteral("GRP"));
}

}  // namespace velmora
