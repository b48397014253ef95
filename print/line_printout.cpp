/*
 * Lays a stream of text lines into character-mode pages in the text printer's buffer and appends
 * each finished page to the page file as one fixed-size record; FinishPrintOut then sends that
 * file to the report engine or the page preview. The calls go in order: construct (opens the
 * file), set the titles, column headers and footers, BeginPrintOut, then AddLine repeatedly, and
 * finally FinishPrintOut. The first page's headers are laid lazily by the first AddLine.
 * FinishPrintOut writes no page itself, so the last page reaches the file only if EndPage (or
 * WritePage) ran before it.
 */
#include "print/line_printout.h"

#include <QCoreApplication>
#include <QDir>

#include "data/data_hooks.h"
#include "print/page_preview.h"
#include "print/print_destination.h"
#include "print/printer_settings.h"
#include "print/report_output.h"
#include "print/string_grid_print.h"
#include "util/codepage.h"
#include "util/errors.h"
#include "util/startup.h"

namespace velmora::print {

namespace {

// Fills the program-wide record from the settings and returns it; the delegating constructor then
// copies it into params_.
const TPrinterParams& LoadedPrinterParams() {
    LoadPrinterParams(GlobalPrinterParams());
    return GlobalPrinterParams();
}

}  // namespace

TLINEPrintOut::TLINEPrintOut(const QString& pageFilePath) : TLINEPrintOut(LoadedPrinterParams(), pageFilePath) {}

TLINEPrintOut::TLINEPrintOut(const TPrinterParams& params, const QString& pageFilePath)
    : params_(params), pageType_(params.PaperType - 1) {
    pageFile_.setFileName(pageFilePath.isEmpty() ? QDir::current().filePath(PageFileName()) : pageFilePath);
    if (!pageFile_.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ActionError(QStringLiteral("Δεν γράφεται το αρχείο ") + pageFile_.fileName() + QStringLiteral(": ") +
                          pageFile_.errorString());
}

TLINEPrintOut::~TLINEPrintOut() = default;

// Example: " ab " in width 5 trims to "ab", leaving 3 blanks: 1 goes left and 2 go right, giving "
// ab  ".
QString TLINEPrintOut::Centred(const QString& text, int width) {
    const QString t = text.trimmed().left(width);
    const int blanks = width - static_cast<int>(t.size());
    const int left = blanks / 2;
    return QString(left, QLatin1Char(' ')) + t + QString(blanks - left, QLatin1Char(' '));
}

bool TLINEPrintOut::BeginPrintOut(int width, int top, int titleCount, int colHeaderCount, int footerCount,
                                  bool pageBreaks, bool askDestination, bool separators, bool pageHeader,
                                  QIODevice* printerOutput) {
    pageType_ = params_.PaperType - 1;
    // The dialog is asked for only while the destination is still the screen (1).
    if (destination_ == 1 && askDestination) destination_ = AskPrintDestination(width, titles_[0], pageType_);
    QCoreApplication::processEvents();
    separator_ = QByteArray(width, char(146));
    pageBreaks_ = pageBreaks;
    separators_ = separators;
    pageHeader_ = pageHeader;
    width_ = width;
    top_ = top;
    // The counts are clamped to 0..15 to match the 15-slot title, header and footer arrays.
    titleCount_ = std::clamp(titleCount, 0, 15);
    colHeaderCount_ = std::clamp(colHeaderCount, 0, 15);
    footerCount_ = std::clamp(footerCount, 0, 15);
    // Example with top 0, 2 titles, 1 column header and separators: firstDetail_ is 6. The page
    // header is on row 1, the titles on rows 2-3, the separators on rows 4 and 6 around the header
    // on row 5, and the details start on row 7.
    firstDetail_ = top + titleCount_ + colHeaderCount_ + 1 + (separators ? 2 : 0);
    linesOnPage_ = totalLines_ = 0;
    pageNumber_ = 1;
    // When the printer refuses the job, linesPerPage_ and detailPerPage_ are left unset.
    if (!printer_.StartJob(params_, width, printerOutput)) return false;
    linesPerPage_ = printer_.LinesPerPage();
    // Example: 66 lines, firstDetail_ 6 and 1 footer give 58 detail lines (rows 7..64). That
    // leaves row 65 for the closing separator and row 66 for the footer.
    detailPerPage_ = linesPerPage_ - firstDetail_ - footerCount_ - 1;
    return true;
}

void TLINEPrintOut::AddLine(const QString& text) {
    NextLine();
    printer_.PutText(1, firstDetail_ + linesOnPage_, text);
}

void TLINEPrintOut::NextLine() {
    // The linesOnPage_ > 0 test keeps a page with no room for details from breaking again on every
    // line.
    if (pageBreaks_ && linesOnPage_ >= detailPerPage_ && linesOnPage_ > 0) NewPage();
    if (linesOnPage_ == 0 && pageNumber_ == 1) {
        // The first page's headers are laid out when its first line comes.
        PrintTitles();
        PrintColHeaders();
        // After a page's headers are laid, pageNumber_ already holds the next page's number.
        ++pageNumber_;
    }
    ++linesOnPage_;
    ++totalLines_;
}

void TLINEPrintOut::NewPage() {
    EndPage();
    StartPage();
}

void TLINEPrintOut::EndPage() {
    // The closing separator goes just below the last detail line, so a short last page is closed
    // where its text ends.
    if (separators_ && closingSeparator_) printer_.PutTextBytes(1, linesOnPage_ + firstDetail_ + 1, separator_);
    PrintFooters();
    WritePage();
}

void TLINEPrintOut::StartPage() {
    linesOnPage_ = 0;
    PrintTitles();
    PrintColHeaders();
    ++pageNumber_;
}

void TLINEPrintOut::WritePage() {
    // A short write throws; after each page the file is flushed and the buffer cleared.
    if (pageFile_.write(printer_.Page().ToRecord()) != kPageRecordSize)
        throw ActionError(QStringLiteral("Δεν γράφεται το αρχείο ") + pageFile_.fileName());
    pageFile_.flush();
    ++pagesWritten_;
    printer_.ClearPage();
}

bool TLINEPrintOut::TitlesBold() const {
    const bool dotMatrix = params_.PrinterType == 1 || params_.PrinterType == 2;
    // Example: printer type 1, paper type 1 and width 120 count as condensed, so the titles print
    // plain.
    const bool condensed = (params_.PaperType == 1 && width_ > 95) || (params_.PaperType == 2 && width_ > 159);
    return !(dotMatrix && condensed);
}

void TLINEPrintOut::PrintTitles() {
    if (pageHeader_) {
        printer_.PutText(1, 1, pageTitle_);
        const QString page = QStringLiteral("Σελίδα :") + QString::number(pageNumber_);
        // Right-aligned: in width 80 the 9-character "Σελίδα :3" starts at column 70.
        printer_.PutText(width_ - static_cast<int>(page.size()) - 1, 1, page);
    }
    for (int i = 1; i <= titleCount_; ++i) {
        QString text = titles_[i - 1];
        if (!text.isEmpty() && centreTitles_) text = Centred(text, width_);
        if (TitlesBold())
            printer_.PutTextAttr(1, top_ + i + 1, text, true, false, false);
        else
            printer_.PutText(1, top_ + i + 1, text);
    }
}

void TLINEPrintOut::PrintColHeaders() {
    const int a = top_ + titleCount_ + 2;
    if (separators_)
        printer_.PutTextBytes(1, a, separator_);
    else
        printer_.PutText(1, a, QString());
    for (int i = 1; i <= colHeaderCount_; ++i)
        if (!colHeaders_[i - 1].isEmpty()) printer_.PutText(1, a + i, colHeaders_[i - 1]);
    if (separators_) printer_.PutTextBytes(1, a + colHeaderCount_ + 1, separator_);
}

void TLINEPrintOut::PrintFooters() {
    // The footers sit on fixed rows below the full detail area, however few lines the page holds.
    for (int i = 1; i <= footerCount_; ++i)
        if (!footers_[i - 1].isEmpty())
            printer_.PutTextAttr(1, firstDetail_ + detailPerPage_ + i + 1, Centred(footers_[i - 1], width_), true, false,
                                 false);
}

void TLINEPrintOut::FinishPrintOut() {
    // A second call does nothing.
    if (finished_) return;
    finished_ = true;
    const QString path = pageFile_.fileName();
    // The file is closed so that everything written is complete before it is read back.
    pageFile_.close();
    if (params_.WinPrint == 1) {
        QString error;
        const auto report = PageFileReport(ReadPageFile(path), pageType_, width_, linesPerPage_, &error, params_.NLQ);
        if (!report) {
            DataShowMess(error);
            return;
        }
        BandedReport r = *report;
        r.title = titles_[0].trimmed();
        // Destination 2 prints; any other value previews.
        ShowReport(r.Layout(), destination_ == 2 ? print::Destination::Printer : print::Destination::Preview);
        return;
    }
    {
        // The preview is destroyed at the closing brace, before EndJob runs.
        TPPreview1F preview(printer_, path, titles_[0], destination_);
        if (destination_ == 2)
            preview.PrintAllPages();  // not shown
        else
            RunPagePreview(preview);
    }
    printer_.EndJob(destination_ == 2);
}

}  // namespace velmora::print
