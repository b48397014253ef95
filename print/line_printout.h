#pragma once
// The line print-out: a stream of text lines laid into character-mode pages
// (page header with the page number, centred titles, boxed column headers,
// detail lines, footers, page breaks from the paper length) in the text
// printer's page buffer; each finished page is appended to the page file
// ("Pout.prn") as one page record.

#include <QFile>
#include <QString>
#include <QStringList>

#include "print/text_printer.h"

class QIODevice;

namespace velmora::print {

class TLINEPrintOut {
public:
    // Opens (truncates) the page file; empty path: "Pout.prn" in the current directory.
    explicit TLINEPrintOut(const TPrinterParams& params, const QString& pageFilePath = {});
    virtual ~TLINEPrintOut();

    // Texts of the slots, 1..15.
    void SetTitle(int i, const QString& text) { titles_[i - 1] = text; }
    void SetColHeader(int i, const QString& text) { colHeaders_[i - 1] = text; }
    void SetFooter(int i, const QString& text) { footers_[i - 1] = text; }
    void SetPageTitle(const QString& text) { pageTitle_ = text; }

    // False when the text printer refuses the width (the print-out is abandoned).
    bool BeginPrintOut(int width, int top, int titleCount, int colHeaderCount, int footerCount, bool pageBreaks,
                       bool separators, bool pageHeader, QIODevice* printerOutput = nullptr);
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
    bool pageBreaks_ = false, separators_ = false, pageHeader_ = false;
    bool centreTitles_ = true, closingSeparator_ = true;
    int width_ = 0, top_ = 0, titleCount_ = 0, colHeaderCount_ = 0, footerCount_ = 0;
    int firstDetail_ = 0, detailPerPage_ = 0, linesPerPage_ = 0;
    int linesOnPage_ = 0, totalLines_ = 0, pageNumber_ = 1, pagesWritten_ = 0;
};

}  // namespace velmora::print
