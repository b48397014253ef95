#pragma once
// A dataset's rows as the report engine's rows: field name → text as the
// grids show it.

#include <QStringList>

#include "print/page_model.h"

namespace velmora {
class Dataset;
}

namespace velmora::print {

// Every row (in the dataset's order) with the named fields, or all fields
// when none are named; a named field the dataset lacks is empty.
QList<Row> RowsOf(const Dataset& dataset, const QStringList& fields = {});

}  // namespace velmora::print
