#pragma once
// The class record (one CLASS row) with its grade-change check, and two
// small class queries of the staff windows: the caption line and the list
// of the class's laboratory groups.

#include <QString>

#include "data/info_object.h"
#include "data/session.h"
#include "domain/grade_deadlines.h"

namespace velmora {

// CLASS by its text key ID. Every load adds _ALLOWDT1.._ALLOWDT3: the date
// ("dd/mm/yyyy") from which grades of that kind may no longer change.
class TCLASSOb : public TETInfoOb {
public:
    TCLASSOb();

    ClassGradeFacts Facts() const;
    // Whether grades of the kind (1..3) may still change, judged on the
    // loaded row against the server's date of the run; shows the reason
    // when not (nothing for a kind outside 1..3).
    bool KindChangeAllowed(Session& session, int kind) const;

protected:
    void AfterLoad() override;
};

// Reads the class row anew and checks active flag, state and kind; shows
// at most one message. The staff code is not part of the check (the
// database checks who may grade).
bool ClassGradeChangeAllowed(Session& session, const QString& classCode, const QString& staff, int kind);

// code + " # " + NAME + " # " + the period's description; twelve question
// marks when the statement fails.
QString ClassCaption(const Session& session, const QString& classCode);
QString FailedClassCaption();

// The class's group names (CLGRP.GRP, in order) as comma text.
QString ClassGroupsText(const Session& session, const QString& classCode);

}  // namespace velmora
