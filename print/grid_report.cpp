/*
 * Prints a data grid. PrintGrid copies the grid's columns into a TMyRpt that is kept per grid as a
 * hidden child object. It lets TEdRptParamsF edit the titles, page type and options, then either
 * writes the dataset to a text file or lays out a banded report with GridReport and previews it.
 * Column positions are counted in characters by TMyRpt::ColumnStart and turned into millimetres
 * with the character width of the largest font step that fits the page. The state object lives as
 * long as its Qt parent, so options carry over between prints; titles are kept both as ';'-joined
 * text and as line lists, and ApplyTitles and Store keep the two in step.
 */
#include "print/grid_report.h"

#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QAbstractItemView>
#include <QButtonGroup>
#include <QVBoxLayout>

#include <cmath>

#include "data/dataset.h"
#include "data/data_hooks.h"
#include "print/dataset_rows.h"
#include "print/report_output.h"
#include "util/codepage.h"
#include "util/dates.h"
#include "util/errors.h"
#include "util/startup.h"
#include "util/strings.h"

namespace velmora::print {

namespace {

// A monospaced face with Greek letters stands in for the report font.
const QString kReportFamily = QStringLiteral("DejaVu Sans Mono");
const QString kLabelFamily = QStringLiteral("DejaVu Sans");
// Page margin in millimetres, used on all four sides and subtracted twice from the paper width to
// get the printable width.
constexpr double kMargin = 8;
const QString kSilver = QStringLiteral("silver");

// Function-local static hook, set by SetReportParamsHook; when it is set, PrintGrid passes it the
// dialog instead of running the dialog modally.
ReportParamsHook& ParamsHook() {
    static ReportParamsHook hook;
    return hook;
}

// The options a grid keeps, as a hidden child of the grid.
class GridReportState : public QObject {
public:
    // The object name is the key GridReportOptions searches for among the grid's direct children.
    explicit GridReportState(QObject* parent) : QObject(parent) { setObjectName(Name()); }
    static QString Name() { return QStringLiteral("velmora_grid_report_options"); }
    TMyRpt rpt;
};

}  // namespace

TMyRpt::TMyRpt() {
    // The top-right text starts as the report date caption; ApplyTitles with empty values keeps
    // all three texts and builds their line lists.
    topRightText = ReportDateCaption();
    ApplyTitles({}, {}, {});
}

// Splits on ';' and trims each part; an empty part becomes one space so it still takes a line: "A;
// ;B" gives "A", " ", "B".
QStringList SplitTitleLines(const QString& text) {
    QStringList lines;
    for (const QString& part : text.split(QLatin1Char(';'))) {
        const QString line = part.trimmed();
        lines.append(line.isEmpty() ? QStringLiteral(" ") : line);
    }
    return lines;
}

void TMyRpt::ApplyTitles(const QString& title, const QString& topLeft, const QString& topRight) {
    // "-" clears a text, an empty value keeps the current one, and anything else replaces it; all
    // three line lists are then rebuilt from the texts.
    auto apply = [](QString& text, const QString& value) {
        if (value == QLatin1String("-"))
            text.clear();
        else if (!value.isEmpty())
            text = value;
    };
    apply(titleText, title);
    apply(topLeftText, topLeft);
    apply(topRightText, topRight);
    titleLines = titleText.isEmpty() ? QStringList() : SplitTitleLines(titleText);
    topLeftLines = topLeftText.isEmpty() ? QStringList() : SplitTitleLines(topLeftText);
    topRightLines = topRightText.isEmpty() ? QStringList() : SplitTitleLines(topRightText);
}

// Returns 1-based character positions: -1 is the row-number column, 1 to count are fields, and any
// other n gives the last character used. With rowNumberWidth 4 and field widths 10 and 6, field 1
// starts at 6, field 2 at 6 + 1 + 10 = 17, and the total is 4 + 1 + 1 + 16 = 22. Each earlier
// field adds one separator character.
int TMyRpt::ColumnStart(int n) const {
    const int count = static_cast<int>(fields.size());
    if (count == 0) return 0;
    if (n == -1) return 1;
    if (n == 1) return rowNumberWidth + 2;
    if (n >= 2 && n <= count) {
        int start = rowNumberWidth + 2 + (n - 1);
        for (int i = 0; i < n - 1; ++i) start += fields[i].width;
        return start;
    }
    int total = rowNumberWidth + 1 + (count - 1);
    for (const RptSelFld& f : fields) total += f.width;
    return total;
}

// Each step is a point size, a line height and a character width in mm, largest first; the first
// step whose characters fit is used. On a 194 mm printable width, widths up to 92 get 10 pt, 100
// gets 9 pt, and anything above 184 gets nullopt.
std::optional<FontStep> FontForWidth(int width, double printable) {
    static const FontStep steps[] = {{10, 4.5, 2.108}, {9, 4.23, 1.902}, {8, 3.97, 1.687},
                                     {7, 3.44, 1.469}, {6, 2.38, 1.267}, {5, 2.38, 1.054}};
    for (const FontStep& step : steps)
        if (width <= printable / step.charWidth) return step;
    return std::nullopt;
}

// Types 0 to 3 are A4 portrait, A4 landscape, A3 portrait and A3 landscape, matching the dialog's
// buttons; odd values are landscape and values from 2 up are A3.
PageSetup PageOfType(int pageType) {
    PageSetup setup;
    setup.paper = pageType >= 2 ? PaperSize::A3 : PaperSize::A4;
    setup.orientation = pageType % 2 == 1 ? Orientation::Landscape : Orientation::Portrait;
    setup.margins = Margins{kMargin, kMargin, kMargin, kMargin};
    return setup;
}

QString TooWideText(int width) {
    return QStringLiteral("Πλάτος (") + QString::number(width) +
           QStringLiteral(" μεγαλύτερο από το μέγιστο επιτρεπόμενο (180)");
}

// Parses the total with StrFloat; an empty display format falls back to at most ten decimals.
QString TotalText(const QString& total, const QString& displayFormat) {
    return FormatNum(displayFormat.isEmpty() ? QStringLiteral("0.##########") : displayFormat, StrFloat(total));
}

std::optional<BandedReport> GridReport(const TMyRpt& rpt, const QList<Row>& rows, QString* error) {
    BandedReport r;
    r.setup = PageOfType(rpt.pageType);
    // The printable width depends on the page type, so a grid too wide for A4 portrait may still
    // fit in landscape or on A3.
    const double printable = r.setup.SizeMm().width() - 2 * kMargin;
    const int width = rpt.ColumnStart(0);
    const auto step = FontForWidth(width, printable);
    if (!step) {
        if (error) *error = TooWideText(width);
        return std::nullopt;
    }
    // The report's title is the title lines joined by spaces.
    r.title = rpt.titleLines.join(QLatin1Char(' ')).trimmed();
    const double lh = step->lineHeight, cw = step->charWidth;
    const FontSpec label{double(step->size), false, false, kLabelFamily};
    const FontSpec data{double(step->size), false, false, kReportFamily};

    // Title block: a report title, or a page header on every page.
    Band& t = rpt.repeatTitles ? r.pageHeader : r.titleBand;
    t.enabled = true;
    const int titleCount = static_cast<int>(rpt.titleLines.size());
    // The block is at least 3 lines high; otherwise it is the title lines plus the longer corner
    // list. With 2 titles, 1 left and 3 right lines, n = 5: the corners fill from row 0 and the
    // titles sit at rows 3 and 4.
    const int n = std::max<int>(3, titleCount + std::max(rpt.topLeftLines.size(), rpt.topRightLines.size()));
    t.heightMm = n * lh;
    for (int i = 0; i < rpt.topLeftLines.size(); ++i)
        t.Text({0.05, i * lh, printable / 2, lh}, rpt.topLeftLines[i], label, Align::Left, QStringLiteral("topLeft"));
    for (int i = 0; i < rpt.topRightLines.size(); ++i)
        t.Text({printable / 2, i * lh, printable / 2, lh}, rpt.topRightLines[i], label, Align::Right,
               QStringLiteral("topRight"));
    for (int k = 1; k <= titleCount; ++k)
        t.Text({0, (n + k - titleCount - 1) * lh, printable, lh}, rpt.titleLines[k - 1],
               FontSpec{double(step->size), true, false, kLabelFamily}, Align::Center, QStringLiteral("title"));
    // The record count, "#" and the row count, takes the block's last row at the right; it is
    // placed with empty text when the option is off.
    t.Text({printable - 40, (n - 1) * lh, 40, lh},
           rpt.recordCount ? QStringLiteral("#") + QString::number(rows.size()) : QString(), label, Align::Right,
           QStringLiteral("recordCount"));

    // Turns a character position into millimetres with a 2 mm indent: at 2.108 mm per character,
    // position 6 starts at 5 × 2.108 + 2 = 12.54 mm.
    auto left = [&](int column) { return (rpt.ColumnStart(column) - 1) * cw + 2; };
    Band& c = r.columnHeader;
    c.enabled = true;
    c.heightMm = lh + 0.2;
    // Silver, framed on its four sides.
    c.Fill({0, 0, printable, lh + 0.2}, kSilver, QStringLiteral("head.shade"));
    c.Frame({0, 0, printable, lh + 0.2}, 0.2).name = QStringLiteral("head.frame");
    Section s;
    s.detail.heightMm = lh + 0.2;
    // The row-number column is always four characters wide at position 1, whatever positive
    // rowNumberWidth holds.
    if (rpt.rowNumberWidth > 0) {
        c.Text({left(-1), 0.2, cw * 4, lh}, QStringLiteral("a/a"), label, Align::Right, QStringLiteral("head.#line"));
        s.detail.Field({left(-1), 0.2, cw * 4, lh}, QStringLiteral("#line"), data, Align::Right).name =
            QStringLiteral("value.#line");
    }
    for (int i = 0; i < rpt.fields.size(); ++i) {
        const RptSelFld& f = rpt.fields[i];
        // Fields with zero or negative width are left out of the header, detail and summary, but
        // ColumnStart still counts their width and separator.
        if (f.width <= 0) continue;
        const QRectF rect(left(i + 1), 0.2, cw * f.width, lh);
        const Align align = f.rightAligned ? Align::Right : Align::Left;
        c.Text(rect, f.caption, label, align, QStringLiteral("head.") + f.fieldName);
        s.detail.Field(rect, f.fieldName, data, align).name = QStringLiteral("value.") + f.fieldName;
    }
    s.detail.Rule(0, lh + 0.2, printable, 0.1);
    s.rows = rows;
    r.sections.append(s);

    // The summary: a silver label under each totalled column.
    for (int i = 0; i < rpt.fields.size(); ++i) {
        const RptSelFld& f = rpt.fields[i];
        qsizetype at = -1;
        // Matches a total field to the column by trimmed, case-insensitive name; the first match's
        // index picks the value from totalValues.
        for (qsizetype t = 0; t < rpt.totalFields.size() && at < 0; ++t)
            if (rpt.totalFields[t].trimmed().compare(f.fieldName, Qt::CaseInsensitive) == 0) at = t;
        if (at < 0 || f.width <= 0) continue;
        const QRectF rect(left(i + 1), 0.2, cw * f.width, lh);
        // The summary band is enabled only when at least one visible column has a total.
        r.summary.enabled = true;
        r.summary.heightMm = lh + 0.2;
        r.summary.Fill(rect, kSilver, QStringLiteral("total.shade.") + f.fieldName);
        r.summary.Text(rect, TotalText(rpt.totalValues.value(at), f.displayFormat), data,
                       f.rightAligned ? Align::Right : Align::Left, QStringLiteral("total.") + f.fieldName);
    }

    r.pageFooter.enabled = true;
    r.pageFooter.heightMm = lh + 1;
    // The footer holds only the page caption and the "#page" field, at the right edge.
    r.pageFooter.Text({printable - 40, 1, 30, lh}, QStringLiteral("Σελίδα :"), label, Align::Right);
    r.pageFooter.Field({printable - 10, 1, 10, lh}, QStringLiteral("#page"), label, Align::Right).name =
        QStringLiteral("page");
    return r;
}

QString ExportValue(const Dataset& dataset, int row, int field) {
    const QVariant v = dataset.CellValue(row, field);
    // Null or invalid cells export as empty text, as do booleans and fields of unknown type.
    if (v.isNull() || !v.isValid()) return {};
    switch (dataset.Field(field).type) {
        // Single quotes are doubled.
        case FieldType::kText: return v.toString().replace(QLatin1Char('\''), QStringLiteral("''"));
        case FieldType::kInteger: return QString::number(v.toLongLong());
        case FieldType::kReal: {
            const double x = v.toDouble();
            // Whole reals print as integers; other reals drop trailing zeros and then a trailing
            // comma, so a text such as "2,50" becomes "2,5".
            if (x == std::round(x)) return IntStr(static_cast<long long>(std::llround(x)));
            QString text = NumStr(x, 16);
            while (text.endsWith(QLatin1Char('0'))) text.chop(1);
            if (text.endsWith(QLatin1Char(','))) text.chop(1);
            return text;
        }
        case FieldType::kDateTime: return DateStrFmt(4, v.toDateTime().date());
        case FieldType::kBoolean: return {};
        case FieldType::kUnknown: break;
    }
    return {};
}

int ExportDatasetText(const QString& fileName, const Dataset& dataset, const QString& separator, bool toOem) {
    // A bare file name is placed in the export directory; a name with any directory part is used
    // as given.
    const QString path = QFileInfo(fileName).fileName() == fileName ? QDir(ExportDir()).filePath(fileName) : fileName;
    QFile file(path);
    // The file is truncated on open, so an empty dataset leaves an empty file and returns 0; a
    // failed open throws ActionError with the path and the error text.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ActionError(QStringLiteral("Δεν γράφεται το αρχείο ") + path + QStringLiteral(": ") + file.errorString());
    int written = 0;
    for (int row = 0; row < dataset.RecordCount(); ++row) {
        QString line;
        for (int f = 0; f < dataset.FieldCount(); ++f) {
            const FieldDef& def = dataset.Field(f);
            // Only visible fields of a known type are written, each followed by the separator, so
            // every line ends with one.
            if (!def.visible || def.type == FieldType::kUnknown) continue;
            line += ExportValue(dataset, row, f) + separator;
        }
        // Each line is encoded as Windows-1253, optionally converted to OEM 737, and ended with
        // CRLF; the return value counts rows.
        QByteArray bytes = EncodeWin1253(line);
        if (toOem) bytes = Win1253ToOem737(bytes);
        file.write(bytes + "\r\n");
        ++written;
    }
    return written;
}

// The widgets start from rpt's current values; rpt changes only through Store when OK is pressed,
// so Cancel leaves it untouched.
TEdRptParamsF::TEdRptParamsF(TMyRpt& rpt, QWidget* parent) : QDialog(parent), rpt_(rpt) {
    setObjectName(QStringLiteral("TEdRptParamsF"));
    setWindowTitle(QStringLiteral("Παράμετροι Εκτύπωσης"));
    auto* layout = new QVBoxLayout(this);
    // Each edit is a caption and a 60-pixel text box with one line per entry, aligned like the
    // part of the page it stands for.
    auto memo = [&](const QString& caption, const QStringList& lines, Qt::Alignment align) {
        layout->addWidget(new QLabel(caption, this));
        auto* edit = new QPlainTextEdit(lines.join(QLatin1Char('\n')), this);
        edit->setFixedHeight(60);
        QTextOption option = edit->document()->defaultTextOption();
        option.setAlignment(align);
        edit->document()->setDefaultTextOption(option);
        layout->addWidget(edit);
        return edit;
    };
    topL_ = memo(QStringLiteral("Εκτυπ. Κείμενο  Πάνω Αριστερά"), rpt.topLeftLines, Qt::AlignLeft);
    topR_ = memo(QStringLiteral("Εκτυπ. Κείμενο  Πάνω Δεξιά"), rpt.topRightLines, Qt::AlignRight);
    title_ = memo(QStringLiteral("Τίτλος Εκτύπωσης"), rpt.titleLines, Qt::AlignHCenter);
    auto* pages = new QHBoxLayout;
    auto* group = new QButtonGroup(this);
    const QStringList names = {QStringLiteral("A4 Portrait"), QStringLiteral("A4 Landscape"),
                               QStringLiteral("A3 Portrait"), QStringLiteral("A3 Landscape")};
    for (int i = 0; i < 4; ++i) {
        pageTypes_[i] = new QRadioButton(names[i], this);
        group->addButton(pageTypes_[i], i);
        pages->addWidget(pageTypes_[i]);
    }
    // The clamp keeps an out-of-range page type from indexing past the four buttons.
    pageTypes_[std::clamp(rpt.pageType, 0, 3)]->setChecked(true);
    layout->addLayout(pages);
    repeat_ = new QCheckBox(QStringLiteral("Επαναληψη τίτλων σε κάθε σελίδα"), this);
    repeat_->setChecked(rpt.repeatTitles);
    layout->addWidget(repeat_);
    pnl2_ = new QWidget(this);
    auto* options = new QHBoxLayout(pnl2_);
    rowNumbers_ = new QCheckBox(QStringLiteral("Εκτύπωση Α/Α"), pnl2_);
    rowNumbers_->setChecked(rpt.rowNumberWidth > 0);
    recordCount_ = new QCheckBox(QStringLiteral("Εκτύπωση Αριθμού Εγγραφών"), pnl2_);
    recordCount_->setChecked(rpt.recordCount);
    options->addWidget(rowNumbers_);
    options->addWidget(recordCount_);
    layout->addWidget(pnl2_);
    ascii_ = new QCheckBox(QStringLiteral("Εξαγωγή ASCII"), this);
    ascii_->setChecked(rpt.textExport);
    layout->addWidget(ascii_);
    pnlAscii_ = new QWidget(this);
    auto* export_ = new QHBoxLayout(pnlAscii_);
    export_->addWidget(new QLabel(QStringLiteral("Χαρακτ.Διαχ.Πεδίων : "), pnlAscii_));
    // An empty or tab separator is shown as the word "tab".
    separator_ = new QLineEdit(rpt.separator.isEmpty() || rpt.separator == QLatin1String("\t") ? QStringLiteral("tab")
                                                                                              : rpt.separator,
                               pnlAscii_);
    separator_->setToolTip(QStringLiteral("\"tab\" ή πραγματικοί χαρακτήρες"));
    export_->addWidget(separator_);
    oem_ = new QCheckBox(QStringLiteral("ANSI_2_OEM"), pnlAscii_);
    oem_->setChecked(rpt.toOem);
    export_->addWidget(oem_);
    layout->addWidget(pnlAscii_);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("ΟΚ"), this);
    ok->setObjectName(QStringLiteral("OKBtn2"));
    auto* cancel = new QPushButton(QStringLiteral("Άκυρο"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] {
        Store();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ascii_, &QCheckBox::toggled, this, [this] { ShowPanels(); });
    // Called once so the starting visibility follows the saved export option.
    ShowPanels();
}

void TEdRptParamsF::ShowPanels() {
    // The export panel takes the options panel's place while export is on.
    pnl2_->setVisible(!ascii_->isChecked());
    pnlAscii_->setVisible(ascii_->isChecked());
}

void TEdRptParamsF::Store() {
    // An empty box gives no lines rather than one empty line.
    auto lines = [](const QPlainTextEdit* edit) {
        QString text = edit->toPlainText();
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    };
    rpt_.topLeftLines = lines(topL_);
    rpt_.topRightLines = lines(topR_);
    rpt_.titleLines = lines(title_);
    // The texts are rejoined with ';' so a later ApplyTitles splits them into the same lines; an
    // empty line then comes back as a single space.
    rpt_.topLeftText = rpt_.topLeftLines.join(QLatin1Char(';'));
    rpt_.topRightText = rpt_.topRightLines.join(QLatin1Char(';'));
    rpt_.titleText = rpt_.titleLines.join(QLatin1Char(';'));
    for (int i = 0; i < 4; ++i)
        if (pageTypes_[i]->isChecked()) rpt_.pageType = i;
    rpt_.repeatTitles = repeat_->isChecked();
    // Turning on row numbers always sets a width of 4.
    rpt_.rowNumberWidth = rowNumbers_->isChecked() ? 4 : 0;
    rpt_.recordCount = recordCount_->isChecked();
    rpt_.textExport = ascii_->isChecked();
    const QString sep = separator_->text();
    // An empty separator, or "tab" in any case, becomes a tab character.
    rpt_.separator = sep.isEmpty() || sep.toUpper() == QLatin1String("TAB") ? QStringLiteral("\t") : sep;
    rpt_.toOem = oem_->isChecked();
}

TMyRpt& GridReportOptions(QObject* grid) {
    // Found by name: the state class has no meta-object of its own.
    auto* state = dynamic_cast<GridReportState*>(
        grid->findChild<QObject*>(GridReportState::Name(), Qt::FindDirectChildrenOnly));
    // The state is created on first use, so the returned reference stays valid while the grid
    // exists.
    if (state == nullptr) state = new GridReportState(grid);
    return state->rpt;
}

void SetReportParamsHook(ReportParamsHook hook) { ParamsHook() = std::move(hook); }

void PrintGrid(const GridPrintRequest& request) {
    auto* dataset = qobject_cast<Dataset*>(request.dataset);
    // Nothing is printed without columns, without an active, non-empty Dataset; plain grids skip
    // the message.
    if (request.columns.isEmpty() || dataset == nullptr || !dataset->Active() || dataset->IsEmpty()) {
        if (!request.plainGrid) DataShowMess(QStringLiteral("Δεν υπάρχουν στοιχεία για εκτύπωση!"));
        return;
    }
    // Options are kept on the grid when one is given, otherwise on the dataset.
    QObject* owner = request.grid != nullptr ? static_cast<QObject*>(request.grid) : request.dataset;
    TMyRpt& rpt = GridReportOptions(owner);
    // Fields are rebuilt on each print; a column whose field the dataset lacks gets an empty
    // display format.
    rpt.fields.clear();
    for (const ReportColumn& column : request.columns) {
        const int field = dataset->FindField(column.fieldName);
        rpt.fields.append(RptSelFld{column.title, column.fieldName, column.kind, column.width, column.rightAligned,
                                    field >= 0 ? dataset->Field(field).displayFormat : QString()});
    }
    rpt.ApplyTitles(request.title, request.titleL, request.titleR);
    // Totals are replaced only when the request carries some; otherwise earlier totals stay with
    // the options.
    if (!request.totalFields.isEmpty()) {
        rpt.totalFields = request.totalFields;
        rpt.totalValues = request.totalValues;
    }
    {
        // A cancel only leaves the options as they were; the report goes on.
        TEdRptParamsF dialog(rpt, request.grid);
        if (ParamsHook())
            ParamsHook()(dialog);
        else
            dialog.exec();
    }
    // The text export writes "ascii.txt" into the export directory and ends the print without a
    // report.
    if (rpt.textExport) {
        ExportDatasetText(QStringLiteral("ascii.txt"), *dataset, rpt.separator, rpt.toOem);
        return;
    }
    QStringList names;
    for (const RptSelFld& f : rpt.fields) names.append(f.fieldName);
    QString error;
    // Rows are read only for the report's field names; a grid too wide for every font step shows
    // the width message instead of a preview.
    const auto report = GridReport(rpt, RowsOf(*dataset, names), &error);
    if (!report) {
        DataShowMess(error);
        return;
    }
    ShowReport(report->Layout(), Destination::Preview, request.grid);
}

}  // namespace velmora::print
