#pragma once
// A period as the period edit and the date range dialog hand it around: two
// dates, or a marker that stands for "no date" or "any date" instead.
//
// The numeric codes -131 and -132 are kept for code that stores or compares
// them; in the client a marker period is {marker, null, null}. A null QDate
// is the "0" date: (null, null) with no marker means no period at all.

#include <QDate>

namespace velmora {

enum class DateMarker {
    None = 0,
    NoDate = -131,   // "Χωρίς Ημ/νία": the column must be empty
    AnyDate = -132,  // "Οποιαδήποτε": the column must not be empty
};

struct DatePeriod {
    DateMarker marker = DateMarker::None;
    QDate first;
    QDate second;

    static DatePeriod Range(const QDate& first, const QDate& second) { return {DateMarker::None, first, second}; }
    static DatePeriod Marked(DateMarker marker) { return {marker, QDate(), QDate()}; }

    bool IsMarker() const { return marker != DateMarker::None; }
    bool IsEmpty() const { return !IsMarker() && first.isNull() && second.isNull(); }
    // The legacy code of the first date: -131, -132, or 0 for a date range.
    int MarkerCode() const { return static_cast<int>(marker); }

    friend bool operator==(const DatePeriod&, const DatePeriod&) = default;
};

}  // namespace velmora
