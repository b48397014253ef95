#pragma once
// The string grid's print-out: the grid's rows as a ruled table of text
// lines through the line print-out, and the page file rendered through the
// report engine for the preview or a printer.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "print/page_model.h"
#include "print/text_printer.h"

class QTableWidget;

namespace velmora {
class TETSG;
}

namespace velmora::print {

struct GridLines {
    int width = 0;
    QString header;
    QStringList lines;  // detail lines, then the totals block when any
};
// The lines of a string grid (row 0 the titles).
GridLines StringGridLines(const TETSG& grid);

// The page file's pages as a report: one line a band, each page record on
// its own page; none (with the reason) when the width is too wide. font is
// the settings' NLQ field: 0 the bold typewriter face, 1 the plain console
// face (one monospaced face with Greek letters stands in for both).
std::optional<BandedReport> PageFileReport(const QList<TPrintPage>& pages, int pageType, int width, int linesPerPage,
                                           QString* error = nullptr, int font = 0);
QList<TPrintPage> ReadPageFile(const QString& path);

// The string grid print-out (the controls' string grid print hook).
void PrintStringGrid(QTableWidget* grid, const QString& columns, const QString& totals, const QString& title);

}  // namespace velmora::print
