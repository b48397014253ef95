/*
 * Paints a page model whose items are positioned in millimetres onto any QPainter device, scaling
 * by the device's dots per millimetre. The same page painter serves the printer, the preview and
 * the PDF writer. ShowReport tries its routes in order: an installed hook, then the preview
 * dialog, which repaints on request, then a PDF file when no printer exists, and otherwise the
 * default printer. LayoutOf gives each device a zero-margin layout, because the model places items
 * on the whole sheet.
 */
#include "print/report_output.h"

#include <QDir>
#include <QFileDialog>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

#include "data/data_hooks.h"
#include "print/qr_code.h"

namespace velmora::print {

namespace {

// An empty std::function means reports go to the real destinations.
ReportOutputHook& OutputHook() {
    static ReportOutputHook hook;
    return hook;
}

// DejaVu Sans carries the Greek letters on every Debian machine.
const QString kDefaultFamily = QStringLiteral("DejaVu Sans");

QPageLayout LayoutOf(const PageSetup& setup) {
    // Any paper other than A3 becomes A4.
    const QPageSize size(setup.paper == PaperSize::A3 ? QPageSize::A3 : QPageSize::A4);
    return QPageLayout(size,
                       setup.orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void PaintPage(const Page& page, QPainter& painter, double dotsPerMm) {
    // At 300 dpi, dotsPerMm is about 11.81, so a 10 mm wide item becomes about 118 dots.
    auto toDevice = [dotsPerMm](const QRectF& mm) {
        return QRectF(mm.left() * dotsPerMm, mm.top() * dotsPerMm, mm.width() * dotsPerMm, mm.height() * dotsPerMm);
    };
    for (const PageItem& item : page.items) {
        const QRectF rect = toDevice(item.rectMm);
        switch (item.kind) {
            case ItemKind::Text: {
                if (item.text.isEmpty()) break;
                QFont font(item.font.family.isEmpty() ? kDefaultFamily : item.font.family);
                font.setPointSizeF(item.font.pointSize);
                font.setBold(item.font.bold);
                font.setItalic(item.font.italic);
                painter.setFont(font);
                painter.setPen(Qt::black);
                // Text is always centred vertically. The wrap flag decides between word wrapping
                // and a single clipped line.
                int flags = Qt::AlignVCenter | (item.wrap ? Qt::TextWordWrap : Qt::TextSingleLine);
                flags |= item.align == Align::Right ? Qt::AlignRight
                         : item.align == Align::Center ? Qt::AlignHCenter
                                                       : Qt::AlignLeft;
                painter.drawText(rect, flags, item.text);
                break;
            }
            case ItemKind::Rule:
                // The pen width is given in millimetres. A rule is drawn along the top edge of its
                // rectangle only, so the height is ignored.
                painter.setPen(QPen(Qt::black, item.pen * dotsPerMm));
                painter.drawLine(rect.topLeft(), rect.topRight());
                break;
            case ItemKind::Fill:
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor(item.color));
                painter.drawRect(rect);
                break;
            case ItemKind::Frame:
                painter.setPen(QPen(Qt::black, item.pen * dotsPerMm));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(rect);
                break;
            case ItemKind::QrCode: {
                const QrSymbol symbol = EncodeQr(item.text);
                if (symbol.size == 0) break;
                // Four light modules round the symbol, as readers expect.
                const double side = std::min(rect.width(), rect.height());
                // The eight extra modules are the quiet zone on both sides. For a 25-module symbol
                // in a 330-dot square, each module is 10 dots.
                const double module = side / (symbol.size + 8);
                // The symbol is anchored at the top-left corner, so in a non-square rectangle the
                // extra space falls to the right or at the bottom.
                const QPointF origin = rect.topLeft() + QPointF(4 * module, 4 * module);
                painter.setPen(Qt::NoPen);
                painter.setBrush(Qt::black);
                for (int y = 0; y < symbol.size; ++y)
                    for (int x = 0; x < symbol.size; ++x)
                        if (symbol.Dark(x, y))
                            // A hair wider than the module, so neighbours leave no seam.
                            painter.drawRect(QRectF(origin.x() + x * module, origin.y() + y * module,
                                                    module * 1.02, module * 1.02));
                // Resets the brush so that later frames and fills start from no brush.
                painter.setBrush(Qt::NoBrush);
                break;
            }
        }
    }
}

}  // namespace

void PaintPages(const PageModel& model, QPainter& painter, QPrinter* printer) {
    // The horizontal DPI scales both axes.
    const double dotsPerMm = painter.device()->logicalDpiX() / 25.4;
    for (int p = 0; p < model.pages.size(); ++p) {
        // Without a printer, no new page is started, so every page is painted onto the one device.
        if (p > 0 && printer != nullptr) printer->newPage();
        PaintPage(model.pages[p], painter, dotsPerMm);
    }
}

bool WritePdf(const PageModel& model, const QString& path, QString* error) {
    QPdfWriter writer(path);
    writer.setPageLayout(LayoutOf(model.setup));
    // At this resolution, dotsPerMm is computed from writer.resolution() below, so millimetre
    // positions map to the same places on the PDF sheet.
    writer.setResolution(300);
    writer.setTitle(model.title);
    writer.setCreator(QStringLiteral("Velmora"));
    QPainter painter;
    // Fails, for example, when the path cannot be written. The reason is only reported when a
    // string is supplied.
    if (!painter.begin(&writer)) {
        if (error) *error = QStringLiteral("Δεν γράφεται το αρχείο ") + path;
        return false;
    }
    const double dotsPerMm = writer.resolution() / 25.4;
    for (int p = 0; p < model.pages.size(); ++p) {
        if (p > 0) writer.newPage();
        PaintPage(model.pages[p], painter, dotsPerMm);
    }
    painter.end();
    return true;
}

void SetReportOutputHook(ReportOutputHook hook) { OutputHook() = std::move(hook); }

bool HavePrinter() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

QString AskPdfFileName(const QString& title, QWidget* parent) {
    QString name = title;
    // Characters that file names reject become "_", so "Sales 1/2" gives "Sales 1_2.pdf".
    name.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|]")), QStringLiteral("_"));
    // The toolkit's own dialog, the same on every desktop.
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Αποθήκευση εκτύπωσης ως PDF"),
                                        QDir::home().filePath(name + QStringLiteral(".pdf")),
                                        QStringLiteral("PDF (*.pdf)"), nullptr, QFileDialog::DontUseNativeDialog);
}

void ShowReport(const PageModel& model, Destination destination, QWidget* parent) {
    // When a hook is installed, nothing is painted or shown.
    if (OutputHook()) {
        OutputHook()(model, destination);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    // With full-page mode the painter's origin is the sheet corner, which matches the zero-margin
    // layout.
    printer.setFullPage(true);
    printer.setPageLayout(LayoutOf(model.setup));
    printer.setDocName(model.title);
    if (destination == Destination::Preview) {
        QPrintPreviewDialog preview(&printer, parent);
        preview.setWindowTitle(model.title);
        // The lambda holds model by reference, which stays valid because exec() blocks until the
        // dialog closes. Page setup is reapplied on each repaint, so the sheet matches the model
        // whatever the dialog changed.
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&model](QPrinter* target) {
            target->setFullPage(true);
            target->setPageLayout(LayoutOf(model.setup));
            QPainter painter(target);
            PaintPages(model, painter, target);
        });
        preview.exec();
        return;
    }
    if (!HavePrinter()) {
        const QString path = AskPdfFileName(model.title, parent);
        // An empty path means the user cancelled, and nothing is written or shown.
        if (path.isEmpty()) return;
        QString error;
        if (!WritePdf(model, path, &error)) DataShowMess(error);
        return;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        DataShowMess(QStringLiteral("Ο εκτυπωτής δεν είναι διαθέσιμος."));
        return;
    }
    PaintPages(model, painter, &printer);
    painter.end();
}

}  // namespace velmora::print
