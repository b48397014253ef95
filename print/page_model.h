#pragma once
// The banded report engine's layout half: a report is a set of bands
// (title, page header and footer, column header, detail, sub-detail, group
// header, summary) whose elements are laid out into pages of positioned
// items, in millimetres. The page model is plain data, so tests read what a
// paper holds without painting it; report_painter.h paints it.

#include <QHash>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>

namespace velmora::print {

enum class PaperSize { A4, A3 };
enum class Orientation { Portrait, Landscape };

struct Margins {
    double left = 10, top = 10, right = 10, bottom = 10;  // mm
};

struct PageSetup {
    PaperSize paper = PaperSize::A4;
    Orientation orientation = Orientation::Portrait;
    Margins margins;

    QSizeF SizeMm() const;     // the whole sheet as printed (turned for landscape)
    QRectF ContentMm() const;  // the sheet inside the margins
};

struct FontSpec {
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    QString family;  // empty: the engine's sans-serif face with Greek glyphs

    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

enum class Align { Left, Center, Right };

enum class ItemKind {
    Text,   // one line of text in its box, aligned; cut at the box
    Rule,   // a horizontal line along the top of its box, `pen` mm thick
    Frame,  // a rectangle's outline
    Fill,   // a rectangle filled with `color`, drawn under what follows it
    QrCode  // the QR symbol of `text`, filling its (square) box
};

// One thing on a page, at an absolute place on the sheet.
struct PageItem {
    ItemKind kind = ItemKind::Text;
    QRectF rectMm;
    QString text;
    FontSpec font;
    Align align = Align::Left;
    double pen = 0.2;  // mm, for rules and frames
    QString name;      // the element's name, for finding it
    bool wrap = false; // a text broken into lines at word ends within its box
    QString color;     // fills: a colour name ("silver") or "#rrggbb"
};

struct Page {
    QList<PageItem> items;

    // The texts of the page's text items, in order.
    QStringList Texts() const;
    // The first item of that name; null when none.
    const PageItem* Find(const QString& name) const;
    QList<const PageItem*> FindAll(const QString& name) const;
};

struct PageModel {
    PageSetup setup;
    QString title;  // the document's title (preview caption, print queue)
    QList<Page> pages;

    // Every text item's text of every page, in order.
    QStringList AllTexts() const;
    bool HasText(const QString& text) const;
};

// ---- Bands

enum class BandKind { Title, PageHeader, PageFooter, ColumnHeader, Detail, SubDetail, GroupHeader, Summary };

// One element of a band, placed relative to the band's top-left corner
// (the left content margin). A text takes `text`, or the value of `field`
// from the band's row (or the report's values) when `field` is set. The
// fields "#page" and "#pages" are the page number and count, "#line" the
// running number of the band's row.
struct BandElement {
    ItemKind kind = ItemKind::Text;
    QRectF rectMm;
    QString text;
    QString field;
    FontSpec font;
    Align align = Align::Left;
    double pen = 0.2;
    QString name;
    bool visible = true;
    bool wrap = false;
    QString color;
};

struct Band {
    BandKind kind = BandKind::Detail;
    double heightMm = 5;
    bool enabled = true;
    QList<BandElement> elements;

    BandElement& Add(const BandElement& element);
    // Shorthands: a text, a field, a rule across the band's top, a frame.
    BandElement& Text(const QRectF& rect, const QString& text, const FontSpec& font = {}, Align align = Align::Left,
                      const QString& name = {});
    BandElement& Field(const QRectF& rect, const QString& field, const FontSpec& font = {}, Align align = Align::Left);
    BandElement& Rule(double x, double y, double width, double pen = 0.2);
    BandElement& Frame(const QRectF& rect, double pen = 0.3);
    BandElement& Fill(const QRectF& rect, const QString& color, const QString& name = {});
    // The element of that name; throws std::out_of_range when none.
    BandElement& Element(const QString& name);
};

using Row = QHash<QString, QString>;

// A run of detail rows: an optional group header printed before them (and
// again at the top of each page they continue on), the detail band once
// per row.
struct Section {
    Band header{BandKind::GroupHeader, 0, false, {}};
    Band detail{BandKind::Detail, 5, true, {}};
    QList<Row> rows;
    bool startsPage = false;  // begins on a fresh page
};

class BandedReport {
public:
    PageSetup setup;
    QString title;
    // Values every band may name (labels filled before printing).
    Row values;

    Band titleBand{BandKind::Title, 0, false, {}};
    Band pageHeader{BandKind::PageHeader, 0, false, {}};
    Band columnHeader{BandKind::ColumnHeader, 0, false, {}};
    QList<Section> sections;
    Band summary{BandKind::Summary, 0, false, {}};
    Band pageFooter{BandKind::PageFooter, 0, false, {}};
    // Print the page header on the first page too.
    bool headerOnFirstPage = true;

    // Lays the bands out into pages: the page header on top of each page,
    // the title under it on the first, the column header under those, the
    // sections' rows
    // (a row that does not fit starts a new page), the summary, and the
    // page footer at the foot of each page. A band taller than a page is
    // cut at the page's foot rather than looping.
    PageModel Layout() const;
};

}  // namespace velmora::print
