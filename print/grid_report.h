#pragma once
// Reports from grids: the columnar report a data grid prints from its
// visible columns and its dataset's rows (the report model TMyRpt with its
// options, kept per grid), the parameters dialog TEdRptParamsF, and the
// dataset's text export ("ascii.txt").

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "controls/print_hooks.h"
#include "print/page_model.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QWidget;

namespace velmora {
class Dataset;
}

namespace velmora::print {

// One printed column (TRptSelFld).
struct RptSelFld {
    QString caption;
    QString fieldName;
    QChar type;  // 'N', 'D' or 'C'
    int width = 0;  // characters
    bool rightAligned = false;
    QString displayFormat;  // the field's number format; empty: the general format
};

// The options of a grid's reports; the grid keeps one for its whole life.
struct TMyRpt {
    QList<RptSelFld> fields;
    QString titleText = QStringLiteral("------");
    QString topLeftText = QStringLiteral("!!509 ; !!502 ; !!503");
    QString topRightText;  // "Ημ/νία:" + today, set when made
    QStringList titleLines, topLeftLines, topRightLines;
    int rowNumberWidth = 0;  // 4 with row numbers
    bool recordCount = false;
    bool repeatTitles = false;
    int pageType = 0;  // 0 A4 portrait, 1 A4 landscape, 2 A3 portrait, 3 A3 landscape
    bool textExport = false;
    QString separator;
    bool toOem = false;
    // The fields to total and their totals (texts), from the grid.
    QStringList totalFields, totalValues;

    TMyRpt();
    // The grid's title properties: "-" clears a text, an empty one keeps it;
    // then the three texts are split into lines.
    void ApplyTitles(const QString& title, const QString& topLeft, const QString& topRight);
    // Column positions in characters from 1: -1 the row number column, 1..n
    // the fields, 0 (or above n) the total line width.
    int ColumnStart(int n) const;
};

// A text split at ";" with trimming, an empty line as " ".
QStringList SplitTitleLines(const QString& text);

struct FontStep {
    int size = 10;
    double lineHeight = 4.5;  // mm
    double charWidth = 2.108;  // mm
};
// The largest font whose characters fit a line of `width` characters into
// `printable` mm; none when even the smallest does not.
std::optional<FontStep> FontForWidth(int width, double printable);
PageSetup PageOfType(int pageType);  // 8 mm margins
// "Πλάτος (" + w + " μεγαλύτερο από το μέγιστο επιτρεπόμενο (180)"
QString TooWideText(int width);

// A column's total as the summary band shows it: read with StrFloat and
// formatted with the display format, or the general number format.
QString TotalText(const QString& total, const QString& displayFormat);

// The report over rows (field name → text as shown); none when too wide.
std::optional<BandedReport> GridReport(const TMyRpt& rpt, const QList<Row>& rows, QString* error = nullptr);

// The value of a field as the text export writes it.
QString ExportValue(const Dataset& dataset, int row, int field);
// Writes one line per row (every visible field of a supported type, each
// followed by the separator; CR LF) to the file in ExportDir(), converted
// to the DOS Greek page when asked, else in the Windows Greek page; the
// number of rows written.
int ExportDatasetText(const QString& fileName, const Dataset& dataset, const QString& separator, bool toOem);

// The report parameters dialog.
class TEdRptParamsF : public QDialog {
    Q_OBJECT
public:
    TEdRptParamsF(TMyRpt& rpt, QWidget* parent = nullptr);
    QPlainTextEdit* TopLM() const { return topL_; }
    QPlainTextEdit* TopRM() const { return topR_; }
    QPlainTextEdit* TitM() const { return title_; }
    QRadioButton* PageTypeButton(int type) const { return pageTypes_[type]; }
    QCheckBox* chRepeatTitles() const { return repeat_; }
    QCheckBox* chPrintAAs() const { return rowNumbers_; }
    QCheckBox* chRCPrint() const { return recordCount_; }
    QCheckBox* chASCII() const { return ascii_; }
    QLineEdit* edSEP() const { return separator_; }
    QCheckBox* chANSI_2_OEM() const { return oem_; }
    QWidget* Pnl2() const { return pnl2_; }
    QWidget* pnlASCII() const { return pnlAscii_; }
    // Stores the controls into the report (what OK does).
    void Store();

private:
    void ShowPanels();
    TMyRpt& rpt_;
    QPlainTextEdit* topL_;
    QPlainTextEdit* topR_;
    QPlainTextEdit* title_;
    QRadioButton* pageTypes_[4];
    QCheckBox* repeat_;
    QCheckBox* rowNumbers_;
    QCheckBox* recordCount_;
    QCheckBox* ascii_;
    QLineEdit* separator_;
    QCheckBox* oem_;
    QWidget* pnl2_;
    QWidget* pnlAscii_;
};

// The grids' print-out (installed as the controls' grid print hook).
void PrintGrid(const GridPrintRequest& request);
// The options a grid keeps (made on first use).
TMyRpt& GridReportOptions(QObject* grid);

// How the parameters dialog is answered (tests): empty shows it modally.
using ReportParamsHook = std::function<bool(TEdRptParamsF& dialog)>;
void SetReportParamsHook(ReportParamsHook hook);

}  // namespace velmora::print
