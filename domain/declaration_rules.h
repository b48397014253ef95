#pragma once
// The rules of the course declaration over plain values: the totals of the
// declared courses, the saved state of a row and its two tick boxes
// ("Δηλ" attendance, "Τελ" final exam only), the tick rules, which rows a
// filter shows and which may change, the textbook a declared class needs,
// the statements that turn the working ticks into the saved declaration,
// and the checker's limits rule. The declaration window and the checker
// only collect these values from their datasets and show the results.

#include <QString>
#include <QStringList>

#include <vector>

namespace velmora {

// ---- Totals

// The running sums of a declaration, split into compulsory (ISYPOXR "1")
// and other rows; the course counts are distinct whole courses (MASTID).
struct DeclSums {
    double unitsCompulsory = 0;
    double unitsOther = 0;
    double hoursCompulsory = 0;
    double hoursOther = 0;
    double workloadCompulsory = 0;
    double workloadOther = 0;
    int coursesCompulsory = 0;
    int coursesOther = 0;

    friend bool operator==(const DeclSums&, const DeclSums&) = default;
};

// One declared course as the totals see it.
struct DeclCourse {
    double units = 0;         // DIMO
    double workload = 0;      // FORTOSERG
    double hours = 0;         // HOURS
    bool compulsory = false;  // ISYPOXR is "1"
    QString master;           // MASTID: the whole course a part belongs to
};

DeclSums SumCourses(const std::vector<DeclCourse>& courses);

// ---- State and ticks

// The two tick boxes of a row.
struct Ticks {
    bool attend = false;     // C_DHL
    bool finalOnly = false;  // C_TELIKO

    friend bool operator==(const Ticks&, const Ticks&) = default;
};

// The saved state (CLASSD.TELIKO, read back as HASTEL): "1" final exam only,
// "0" attendance, empty for not declared.
QString StateOfTicks(const Ticks& ticks);
// The ticks a saved state shows: nothing for an empty state, both for "1",
// attendance alone for any other value.
Ticks TicksOfState(const QString& state);

// The ticks after an edit of a row is posted: ticking "final exam only"
// (that was off when the edit began) ticks attendance too; attendance off
// clears "final exam only".
Ticks ApplyTickRules(const Ticks& edited, bool finalOnlyWasOff);

// Whether the student may change a row: never in a finalised declaration;
// otherwise when the class is open to him (eligibility code 1 or more) or
// he has declared it already. An unknown code counts as 0.
bool MayChangeRow(bool finalized, int eligibility, bool declared);

// ---- The list filter ("Όλα τα μαθήματα", "Μόνο τα επιτρεπόμενα", "Μόνο τα δηλωμένα")

enum class DeclFilter { kAll = 0, kAllowed = 1, kDeclared = 2 };
// Whether a row shows under the filter: allowed rows have an eligibility
// code above 0, declared rows their attendance tick.
bool FilterAdmits(DeclFilter filter, int eligibility, bool attend);

// ---- Textbooks

struct TextbookRow {
    QString key;  // IDX
    Ticks ticks;
    bool needsTextbook = false;  // NEED_MED is "1"
    QString textbook;            // C_MEDID
};
// The key of the first declared row that needs a textbook and has none;
// empty when every declared row that needs one has it.
QString FirstMissingTextbook(const std::vector<TextbookRow>& rows);

// ---- Saving

// A row of the declaration: what is saved and what the student has now.
struct DeclRowChange {
    QString classId;     // CLASS.ID of the row
    QString savedState;  // HASTEL as read (see StateOfTicks)
    QString savedTextbook;
    Ticks ticks;       // now
    QString textbook;  // now
};
// The statements, one block, that bring the saved declaration (CLASSD rows
// of the registration) to the working one: a row no longer declared is
// deleted, a changed row updated, a newly declared row inserted. Empty when
// nothing changed. Texts are quoted, so no value can change a statement.
QString DeclarationChangeBlock(const QString& registration, const QString& student,
                               const std::vector<DeclRowChange>& rows);

// ---- The checker's limits rule

// The department's limit on a declaration (DEPT.CHK_DM, DM_FE, DM_FE_2):
// 1 hours, 2 workload, 3 compulsory courses (and, when the second limit is
// above 0, other courses), 4 hours of compulsory courses, 5 units of
// compulsory courses; any other kind checks nothing.
struct DeclLimit {
    int kind = 0;
    double limit = 0;
    double secondLimit = 0;
};
// The report lines of the limits the declaration's sums go over.
QStringList LimitFindings(const DeclSums& sums, const DeclLimit& limit);

}  // namespace velmora
