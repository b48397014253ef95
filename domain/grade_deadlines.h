#pragma once
// When the grades of a class may still be changed from the client: the
// class must be active and in state "1", the grades of the kind not
// delivered, the final grades not delivered, and the kind's deadline not
// passed (a deadline of today still allows changes). The database checks
// the same rule again whatever statement arrives.
//
// Grade kinds: 1 progress test (DEG1), 2 first exam period (DEG2), 3 second
// exam period (DEG3); kind 0 stands for the final grades (DT0, DTDEG0).

#include <QDate>
#include <QString>

#include <array>

namespace velmora {

// The columns of a CLASS row the rule reads, as the record object keeps
// them (dates as "dd/mm/yyyy", with " hh:mm:ss" when they carry a time).
struct ClassGradeFacts {
    QString isActive;                  // ISACTIVE
    QString state;                     // STATE
    std::array<QString, 4> delivered;  // DT0..DT3
    std::array<QString, 4> deadlines;  // DTDEG0..DTDEG3
};

// The answer of a check, with the message to show when it refuses (empty
// for a silent refusal).
struct GradeChangeAnswer {
    bool allowed = false;
    QString message;
};

// The date from which changes of a kind stop: the earlier of its delivery
// and its deadline, taking only the dates that are set, as "dd/mm/yyyy";
// empty when neither is.
QString AllowDateText(const QString& delivered, const QString& deadline);

// The kind-level part of the rule (delivery, final delivery, deadline).
GradeChangeAnswer KindChangeAnswer(const ClassGradeFacts& facts, int kind, const QDate& today);
// The whole rule: active flag, state, then the kind-level part.
GradeChangeAnswer ClassGradeChangeAnswer(const ClassGradeFacts& facts, int kind, const QDate& today);

// The refusal texts.
QString InactiveClassText();
QString ClassStateText(const QString& state);
QString KindDeliveredText(const QString& delivered);
QString FinalDeliveredText(const QString& delivered);
QString DeadlinePassedText(const QString& allowDate);

}  // namespace velmora
