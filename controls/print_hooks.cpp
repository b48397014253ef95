/*
 * Holds three replaceable callbacks, each in a function-local static built on first use, and runs
 * them on request. The grid print and string grid print calls fall back to a message when no
 * callback is set. The field-display call does nothing in that case, and HasVisibleFieldsHook
 * tells a caller to use its own editor.
 */
#include "controls/print_hooks.h"

#include "dialogs/message_window.h"

namespace velmora {

namespace {

GridPrintHook& GridHook() {
    static GridPrintHook hook;
    return hook;
}

VisibleFieldsHook& FieldsHook() {
    static VisibleFieldsHook hook;
    return hook;
}

StringGridPrintHook& StringHook() {
    static StringGridPrintHook hook;
    return hook;
}

}  // namespace

QString PrintingNotAvailableText() {
    return QStringLiteral("Η εκτύπωση δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση.");
}

// Setting an empty function makes the checks below false again, which restores the default.
void SetGridPrintHook(GridPrintHook hook) { GridHook() = std::move(hook); }
void SetVisibleFieldsHook(VisibleFieldsHook hook) { FieldsHook() = std::move(hook); }
void SetStringGridPrintHook(StringGridPrintHook hook) { StringHook() = std::move(hook); }

bool HasVisibleFieldsHook() { return static_cast<bool>(FieldsHook()); }

void RunGridPrintHook(const GridPrintRequest& request) {
    if (GridHook())
        GridHook()(request);
    else
        ShowMess(PrintingNotAvailableText());
}

void RunVisibleFieldsHook(QAbstractItemView* grid, QObject* dataset) {
    if (FieldsHook()) FieldsHook()(grid, dataset);
}

void RunStringGridPrintHook(QTableWidget* grid, const QString& columns, const QString& totals, const QString& title) {
    if (StringHook())
        StringHook()(grid, columns, totals, title);
    else
        ShowMess(PrintingNotAvailableText());
}

}  // namespace velmora
