#pragma once
// The hours table of a printed declaration: the declared hours per
// semester, theory and laboratory apart. A pure rule over plain values.

#include <QList>
#include <QString>

#include <array>

namespace velmora::print {

// One row of the per-semester sums: semester, kind (0 theory, 1
// laboratory) and hours.
struct SemesterHours {
    int semester = 0;
    int kind = 0;
    int hours = 0;
};

struct DeclHours {
    // Cells 1..10 of each row (index 0 unused): semesters 1 to 7 in their
    // own cells, every later (or unknown) semester added up in cell 9.
    std::array<int, 11> theory{};
    std::array<int, 11> lab{};

    int TheoryTotal() const;
    int LabTotal() const;
    int GrandTotal() const { return TheoryTotal() + LabTotal(); }
};

// Kinds other than 0 and 1 are left out.
DeclHours DeclHoursBySemester(const QList<SemesterHours>& rows);

// A cell or total as printed: empty for 0.
QString HoursText(int hours);

}  // namespace velmora::print
