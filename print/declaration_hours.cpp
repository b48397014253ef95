/*
 * Sorts per-semester hour sums into theory and laboratory rows, totals them, and turns a number
 * into printed text.
 */
#include "print/declaration_hours.h"

#include <numeric>

namespace velmora::print {

// Both totals start at index 1 and skip the unused cell 0.
int DeclHours::TheoryTotal() const { return std::accumulate(theory.begin() + 1, theory.end(), 0); }
int DeclHours::LabTotal() const { return std::accumulate(lab.begin() + 1, lab.end(), 0); }

DeclHours DeclHoursBySemester(const QList<SemesterHours>& rows) {
    DeclHours hours;
    for (const SemesterHours& row : rows) {
        if (row.kind != 0 && row.kind != 1) continue;
        auto& cells = row.kind == 0 ? hours.theory : hours.lab;
        // Semester 0, 8, 9 or any value past 7 lands in cell 9, so semesters 8 and 9 with 4 and 3
        // hours give cell 9 = 7.
        const int cell = row.semester >= 1 && row.semester <= 7 ? row.semester : 9;
        cells[cell] += row.hours;
    }
    return hours;
}

QString HoursText(int hours) { return hours == 0 ? QString() : QString::number(hours); }

}  // namespace velmora::print
