#pragma once
// Where the grids hand their print-outs, field-display changes and string
// grid print-outs. The print library installs the real routines; until then
// the print defaults tell the user that printing is not available yet, and
// the data grids use their own field-display editor.

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractItemView;
class QObject;
class QTableWidget;

namespace velmora {

// One column of a grid report.
struct ReportColumn {
    QString title;  // the field's display label
    QString fieldName;
    QChar kind;     // 'N' numeric, 'D' date/time, 'C' anything else
    int width = 0;  // characters
    bool rightAligned = false;

    friend bool operator==(const ReportColumn&, const ReportColumn&) = default;
};

struct GridPrintRequest {
    QAbstractItemView* grid = nullptr;
    QObject* dataset = nullptr;  // the grid's velmora::Dataset
    QList<ReportColumn> columns;
    QString title;           // zRPTTitle
    QString titleL;          // zRPTTitleL
    QString titleR;          // zRPTTitleR
    bool plainGrid = false;  // TETDBG rather than TETwwDBGrid
    // The fields to total and their totals (one text each, same order);
    // empty when the grid totals nothing.
    QStringList totalFields;
    QStringList totalValues;
};

using GridPrintHook = std::function<void(const GridPrintRequest&)>;
// The field-display editor for a grid's dataset.
using VisibleFieldsHook = std::function<void(QAbstractItemView* grid, QObject* dataset)>;
// A string grid print-out: the column list ("0;1;2"), the totalled columns
// in the same form, and the title.
using StringGridPrintHook =
    std::function<void(QTableWidget* grid, const QString& columns, const QString& totals, const QString& title)>;

void SetGridPrintHook(GridPrintHook hook);          // empty: back to the default
void SetVisibleFieldsHook(VisibleFieldsHook hook);  // empty: the grid's own editor
void SetStringGridPrintHook(StringGridPrintHook hook);

bool HasVisibleFieldsHook();

void RunGridPrintHook(const GridPrintRequest& request);
void RunVisibleFieldsHook(QAbstractItemView* grid, QObject* dataset);
void RunStringGridPrintHook(QTableWidget* grid, const QString& columns, const QString& totals, const QString& title);

// What the defaults show.
QString PrintingNotAvailableText();

}  // namespace velmora
