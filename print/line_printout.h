#pragma once
// The line print-out: a stream of text lines laid into character-mode pages
// (page header with the page number, centred titles, boxed column headers,
// detail lines, footers, page breaks from the paper length) in the text
// printer's page buffer; each finished page is appended to the page file
// ("Pout.prn") as one page record. Finishing the print-out hands the pages
// to their destination: the page preview or the printer port (character
// mode), or the report engine (printing through Windows).

#include <QFile>
#include <QString>
#include <QStringList>

#include "print/text_printer.h"

class QIODevice;

namespace velmora::print {

class TLINEPrintOut {
public:
    // Loads the printer settings (LoadPrinterParams into the program-wide
    // record) and opens (truncates) the page file; empty path: "Pout.prn" in
    // the current directory.
    explicit TLINEPrintOut(const QString& pageFilePath = {});
    // The same on given settings, the settings file left alone.
    explicit TLINEPrintOut(const TPrinterParams& params, const QString& pageFilePath = {});
    virtual ~TLINEPrintOut();

    // Texts of the slots, 1..15.
    void SetTitle(int i, const QString& text) { titles_[i - 1] = text; }
    void SetColHeader(int i, const QString& text) { colHeaders_[i - 1] = text; }
    void SetFooter(int i, const QString& text) { footers_[i - 1] = text; }
    void SetPageTitle(const QString& text) { pageTitle_ = text; }

    // False when the text printer refuses the width (the print-out is
    // abandoned). With askDestination, and the destination still the
    // screen, the user chooses it in TpWhereF (which may change title 1 and
    // the page type).
    bool BeginPrintOut(int width, int top, int titleCount, int colHeaderCount, int footerCount, bool pageBreaks,
                       bool askDestination, bool separators, bool pageHeader, QIODevice* printerOutput = nullptr);
    // Hands the pages written to their destination (once): through Windows
    // the page file drawn by the report engine to the preview or printer;
    // otherwise the page preview, shown (screen) or printing every page
    // unseen (printer), then the text printer's job ended.
    void FinishPrintOut();
    bool Finished() const { return finished_; }
    virtual void AddLine(const QString& text);
    virtual void NewPage();
    virtual void EndPage();
    virtual void StartPage();
    virtual void WritePage();

    int FirstDetailOffset() const { return firstDetail_; }
    int DetailLinesPerPage() const { return detailPerPage_; }
    int LinesPerPage() const { return linesPerPage_; }
    int PageNumber() const { return pageNumber_; }
    int PagesWritten() const { return pagesWritten_; }
    // 1 screen, 2 printer.
    int Destination() const { return destination_; }
    void SetDestination(int destination) { destination_ = destination; }
    // 0 A4 portrait, 1 A4 landscape, 2 A3 portrait, 3 A3 landscape.
    int PageType() const { return pageType_; }
    const TPrinterParams& Params() const { return params_; }
    QString Title(int i) const { return titles_[i - 1]; }
    QString PageFilePath() const { return pageFile_.fileName(); }
    TTextPrinter& Printer() { return printer_; }
    // The separator line: the width in box-drawing horizontal codes (146).
    const QByteArray& Separator() const { return separator_; }

    // A text trimmed and centred in the width (the extra blank on the right;
    // a longer text is cut).
    static QString Centred(const QString& text, int width);

protected:
    void NextLine();
    virtual void PrintTitles();
    virtual void PrintColHeaders();
    virtual void PrintFooters();

private:
    bool TitlesBold() const;

    TPrinterParams params_;
    TTextPrinter printer_;
    QFile pageFile_;
    QString titles_[15], colHeaders_[15], footers_[15];
    QString pageTitle_;
    QByteArray separator_;
    int destination_ = 1;
    int pageType_ = 0;
    bool finished_ = false;
    bool pageBreaks_ = false, separators_ = false, pageHeader_ = false;
    bool centreTitles_ = true, closingSeparator_ = true;
    int width_ = 0, top_ = 0, titleCount_ = 0, colHeaderCount_ = 0, footerCount_ = 0;
    int firstDetail_ = 0, detailPerPage_ = 0, linesPerPage_ = 0;
    int linesOnPage_ = 0, totalLines_ = 0, pageNumber_ = 1, pagesWritten_ = 0;
};

}  // namespace velmora::print
