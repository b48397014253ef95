/*
 * Turns a string-grid control into fixed-width text lines for the line print-out, and turns a
 * binary page file into a banded report. StringGridLines pads each cell to its column width with
 * "|" after it and appends a totals block, and PrintStringGrid feeds those lines to TLINEPrintOut.
 * ReadPageFile splits the file into fixed-size records decoded by TPrintPage::FromRecord.
 * PageFileReport then builds one section per page, with a monospaced font sized from the paper and
 * the line width.
 */
#include "print/string_grid_print.h"

#include <QDir>
#include <QFile>

#include "controls/string_grid.h"
#include "data/data_hooks.h"
#include "print/line_printout.h"
#include "print/report_output.h"
#include "util/codepage.h"
#include "util/dates.h"
#include "util/errors.h"
#include "util/startup.h"
#include "util/strings.h"

namespace velmora::print {

namespace {

QString PadLeft(const QString& text, int width) {
    // Text that is too long is cut to its leading characters: "12345" in width 3 gives "123".
    return text.size() >= width ? text.left(width) : QString(width - text.size(), QLatin1Char(' ')) + text;
}
QString PadRight(const QString& text, int width) {
    return text.size() >= width ? text.left(width) : text + QString(width - text.size(), QLatin1Char(' '));
}

QString NumericCell(const TETSG& grid, int column, const QString& text, int width) {
    const QString format = grid.ColumnFormat(column);
    // Without a column format, the raw text is trimmed. With one, the parsed number is formatted
    // again.
    const QString shown = format.isEmpty() ? text.trimmed() : FormatNum(format, StrFloat(text));
    return PadLeft(shown, width);
}

// The box codes as the page is drawn on paper.
QString BoxCodesAsText(const QByteArray& line) {
    QByteArray bytes = line;
    // Replaces the listed byte values with ASCII "+" or "|", or with another byte, before the
    // single-byte decoding.
    for (char& c : bytes) {
        switch (static_cast<unsigned char>(c)) {
            case 168: case 144: case 141: case 145: case 147: case 130: case 142: case 143: case 167: c = '+'; break;
            case 129: c = '|'; break;
            case 146: c = char(151); break;
            default: break;
        }
    }
    return DecodeWin1253(bytes);
}

}  // namespace

GridLines StringGridLines(const TETSG& grid) {
    GridLines out;
    const int columns = grid.columnCount();
    QList<int> widths;
    // Negative column widths count as 0.
    for (int c = 0; c < columns; ++c) widths.append(std::max(0, grid.ColumnChars(c)));
    // Each column adds one separator, so widths 5 and 8 give a line width of 15.
    for (int w : widths) out.width += w + 1;
    for (int c = 0; c < columns; ++c) {
        // Right-aligned and numeric headers are padded on the left, and all others on the right.
        const bool left = grid.IsRightAlign(c) || grid.IsNumeric(c);
        const QString t = grid.Cell(c, 0);
        out.header += (left ? PadLeft(t, widths[c]) : PadRight(t, widths[c])) + QLatin1Char('|');
    }
    QList<double> totals(columns, 0);
    bool anyTotal = false;
    // Row 0 holds the headers. Data rows start at 1.
    for (int row = 1; row < grid.rowCount(); ++row) {
        QString line;
        for (int c = 0; c < columns; ++c) {
            const QString text = grid.Cell(c, row);
            line += (grid.IsNumeric(c) ? NumericCell(grid, c, text, widths[c]) : PadRight(text, widths[c])) +
                    QLatin1Char('|');
            if (grid.IsTotal(c)) {
                anyTotal = true;
                // Sums the parsed cell text of every column marked as a total, whether or not it
                // is numeric.
                totals[c] += StrFloat(text);
            }
        }
        out.lines.append(line);
    }
    if (anyTotal) {
        const QString rule(out.width, QLatin1Char('-'));
        // The totals line is blank apart from the totals, each placed at its column's offset. With
        // widths 5 and 8 and a total in column 1, the total starts at 6.
        QString line(out.width, QLatin1Char(' '));
        int start = 0;
        for (int c = 0; c < columns; ++c) {
            if (grid.IsTotal(c)) line.replace(start, widths[c], NumericCell(grid, c, NumStr(totals[c], 2), widths[c]));
            start += widths[c] + 1;
        }
        // A rule, the totals line and a rule are appended after the data lines.
        out.lines += {rule, line, rule};
    }
    return out;
}

QList<TPrintPage> ReadPageFile(const QString& path) {
    QList<TPrintPage> pages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return pages;
    while (true) {
        const QByteArray record = file.read(kPageRecordSize);
        // A short trailing record ends reading. Records that FromRecord rejects are skipped.
        if (record.size() < kPageRecordSize) break;
        if (const auto page = TPrintPage::FromRecord(record)) pages.append(*page);
    }
    return pages;
}

std::optional<BandedReport> PageFileReport(const QList<TPrintPage>& pages, int pageType, int width, int linesPerPage,
                                           QString* error, int fontKind) {
    BandedReport r;
    r.setup.paper = pageType >= 2 ? PaperSize::A3 : PaperSize::A4;
    // pageType 0 and 1 give A4, 2 and 3 give A3. Odd values give landscape.
    r.setup.orientation = pageType % 2 == 1 ? Orientation::Landscape : Orientation::Portrait;
    r.setup.margins = Margins{10, 10, 10, 7};
    const QSizeF size = r.setup.SizeMm();
    struct Step {
        int upTo, font;
    };
    static const QList<Step> a4p = {{80, 11}, {90, 10}, {102, 9}, {105, 8}, {148, 7}, {152, 6}, {160, 5}};
    static const QList<Step> w297 = {{105, 12}, {118, 11}, {132, 10}, {150, 9}, {152, 8}, {212, 7}, {255, 6}};
    static const QList<Step> w420 = {{152, 12}, {170, 11}, {188, 10}, {218, 9}, {255, 7}};
    // A sheet width of 210 mm picks a4p, 297 picks w297, and any other width picks w420.
    const QList<Step>& steps = size.width() == 210 ? a4p : size.width() == 297 ? w297 : w420;
    int font = 0;
    // The first step whose upTo is at least the width gives the font. A width of 95 on a 210 mm
    // wide sheet gives 9.
    for (const Step& s : steps)
        if (width <= s.upTo) {
            font = s.font;
            break;
        }
    if (font == 0) {
        if (error) *error = QStringLiteral("Υπερβολικό πλάτος εκτύπωσης : ") + QString::number(width);
        return std::nullopt;
    }
    // Band heights in hundredths of an inch: 10 or 11 on a 210 mm high
    // page, 14 or 16 on the taller ones, so a page's lines fit the sheet.
    const int band = size.height() == 210 ? (linesPerPage > 66 ? 10 : 11) : (linesPerPage > 66 ? 14 : 16);
    // Band 10 caps the font at 7 and band 11 at 9. Bands 14 and 16 cap it at 14. For a 210 mm high
    // sheet with 72 lines and width 140, the band is 10, so the w297 step's 9 is reduced to 7.
    const int cap = band == 10 ? 7 : band == 11 ? 9 : band <= 13 ? 10 : 14;
    font = std::min(font, cap);
    const double bandMm = band * 0.254;  // hundredths of an inch
    // The font is bold unless fontKind is 1.
    const FontSpec face{double(font), fontKind != 1, false, QStringLiteral("DejaVu Sans Mono")};
    for (const TPrintPage& page : pages) {
        Section s;
        // Each page file page starts a new paper page.
        s.startsPage = true;
        s.detail.heightMm = bandMm;
        BandElement text;
        // One text element spans the content width and is bound to the "TEXT" field of each row.
        text.rectMm = QRectF(0, 0, r.setup.ContentMm().width(), bandMm);
        text.field = QStringLiteral("TEXT");
        text.font = face;
        text.name = QStringLiteral("line");
        s.detail.Add(text);
        for (int i = 0; i < page.lineCount; ++i)
            s.rows.append(Row{{QStringLiteral("TEXT"), BoxCodesAsText(page.text[i])}});
        // Empty trailing lines are dropped.
        while (!s.rows.isEmpty() && s.rows.last().value(QStringLiteral("TEXT")).trimmed().isEmpty()) s.rows.removeLast();
        r.sections.append(s);
    }
    return r;
}

// Any table that is not a TETSG is ignored. The columns and totals arguments are not used.
void PrintStringGrid(QTableWidget* table, const QString& /*columns*/, const QString& /*totals*/, const QString& title) {
    auto* grid = qobject_cast<TETSG*>(table);
    if (grid == nullptr) return;
    try {
        TLINEPrintOut out;  // loads the printer settings
        // A grid with only its header row prints no body.
        if (grid->rowCount() >= 2) {
            const GridLines lines = StringGridLines(*grid);
            out.SetTitle(1, title);
            out.SetColHeader(1, lines.header);
            // A width the printer cannot take abandons the print-out (message shown).
            if (!out.BeginPrintOut(lines.width, 0, 1, 1, 0, true, true, true, true)) return;
            for (const QString& line : lines.lines) out.AddLine(line);
            out.WritePage();  // the last page: no closing separator, no footers
        }
        // An empty grid still shows its (empty) page file.
        out.FinishPrintOut();
    } catch (const ActionError& e) {
        DataShowMess(e.message());
    }
}

}  // namespace velmora::print
