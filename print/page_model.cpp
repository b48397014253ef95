/*
 * Holds the page geometry, page and model lookups, band-building shorthands and the layouter that
 * turns a BandedReport into a PageModel. Layout runs a fresh Layouter: it opens the first page and
 * places the page header, title and column header there. It then places each section's header and
 * detail rows and the summary. Only after all pages exist does it place the page footers and
 * replace the page-count marker. A vertical cursor y_ (absolute mm) and top_ (where the body
 * starts below the headers) drive every fit decision.
 */
#include "print/page_model.h"

#include <stdexcept>

namespace velmora::print {

QSizeF PageSetup::SizeMm() const {
    // Example: A4 landscape is the portrait 210×297 turned, giving 297×210.
    const QSizeF portrait = paper == PaperSize::A3 ? QSizeF(297, 420) : QSizeF(210, 297);
    return orientation == Orientation::Landscape ? portrait.transposed() : portrait;
}

// With the default 10 mm margins, A4 portrait gives the content rectangle (10, 10, 190, 277).
QRectF PageSetup::ContentMm() const {
    const QSizeF size = SizeMm();
    return QRectF(margins.left, margins.top, size.width() - margins.left - margins.right,
                  size.height() - margins.top - margins.bottom);
}

QStringList Page::Texts() const {
    QStringList texts;
    // Rules, frames, fills and QR items are skipped, even when they carry text.
    for (const PageItem& item : items)
        if (item.kind == ItemKind::Text) texts.append(item.text);
    return texts;
}

// The pointer is into items and is valid only while that list is not changed.
const PageItem* Page::Find(const QString& name) const {
    for (const PageItem& item : items)
        if (item.name == name) return &item;
    return nullptr;
}

QList<const PageItem*> Page::FindAll(const QString& name) const {
    QList<const PageItem*> found;
    for (const PageItem& item : items)
        if (item.name == name) found.append(&item);
    return found;
}

QStringList PageModel::AllTexts() const {
    QStringList texts;
    for (const Page& page : pages) texts += page.Texts();
    return texts;
}

// Only a whole-text match counts.
bool PageModel::HasText(const QString& text) const { return AllTexts().contains(text); }

// The reference points into elements and may be invalidated by a later Add.
BandElement& Band::Add(const BandElement& element) {
    elements.append(element);
    return elements.last();
}

BandElement& Band::Text(const QRectF& rect, const QString& text, const FontSpec& font, Align align,
                        const QString& name) {
    BandElement e;
    e.rectMm = rect;
    e.text = text;
    e.font = font;
    e.align = align;
    e.name = name;
    return Add(e);
}

BandElement& Band::Field(const QRectF& rect, const QString& field, const FontSpec& font, Align align) {
    BandElement e;
    e.rectMm = rect;
    e.field = field;
    e.font = font;
    e.align = align;
    // The name is set to the field so that Element(field) finds it.
    e.name = field;
    return Add(e);
}

BandElement& Band::Rule(double x, double y, double width, double pen) {
    BandElement e;
    e.kind = ItemKind::Rule;
    e.rectMm = QRectF(x, y, width, 0);
    e.pen = pen;
    return Add(e);
}

BandElement& Band::Frame(const QRectF& rect, double pen) {
    BandElement e;
    e.kind = ItemKind::Frame;
    e.rectMm = rect;
    e.pen = pen;
    return Add(e);
}

BandElement& Band::Fill(const QRectF& rect, const QString& color, const QString& name) {
    BandElement e;
    e.kind = ItemKind::Fill;
    e.rectMm = rect;
    e.color = color;
    e.name = name;
    return Add(e);
}

// Returns the first element of that name.
BandElement& Band::Element(const QString& name) {
    for (BandElement& e : elements)
        if (e.name == name) return e;
    throw std::out_of_range("no band element " + name.toStdString());
}

namespace {

// A marker that "#pages" yields, because the count is unknown until every page is laid; Run
// replaces it at the end.
constexpr auto kPagesPlaceholder = "\x01pages\x01";

class Layouter {
public:
    explicit Layouter(const BandedReport& report) : r_(report), content_(report.setup.ContentMm()) {
        model_.setup = report.setup;
        model_.title = report.title;
    }

    PageModel Run() {
        NewPage();
        for (const Section& section : r_.sections) {
            // A section with neither band enabled is skipped whole, and its rows are not numbered.
            if (!section.detail.enabled && !section.header.enabled) continue;
            // startsPage breaks only if the body of the current page already holds something.
            if (section.startsPage && y_ > top_ + 1e-6) NewPage();
            const bool header = section.header.enabled;
            // A header with no room for its first row goes to the next page.
            const double firstRow = section.rows.isEmpty() || !section.detail.enabled ? 0 : section.detail.heightMm;
            if (header && !Fits(section.header.heightMm + firstRow)) NewPage();
            if (header) Place(section.header, {}, 0);
            int line = 0;
            for (const Row& row : section.rows) {
                // Rows are numbered even when the detail band is disabled.
                ++line;
                if (!section.detail.enabled) continue;
                if (!Fits(section.detail.heightMm)) {
                    NewPage();
                    // The group header is repeated at the top of each continuation page.
                    if (header) Place(section.header, {}, 0);
                }
                Place(section.detail, row, line);
            }
        }
        if (r_.summary.enabled) {
            if (!Fits(r_.summary.heightMm)) NewPage();
            Place(r_.summary, {}, 0);
        }
        const QString count = QString::number(model_.pages.size());
        for (int p = 0; p < model_.pages.size(); ++p) {
            Page& page = model_.pages[p];
            if (r_.pageFooter.enabled) {
                // Footers go at the content foot, the space that Bottom reserved.
                y_ = content_.bottom() - r_.pageFooter.heightMm;
                PlaceOn(page, r_.pageFooter, {}, 0, p + 1);
            }
            // Example: with 3 pages, every "#pages" text, footers included, becomes "3".
            for (PageItem& item : page.items) item.text.replace(QLatin1String(kPagesPlaceholder), count);
        }
        return model_;
    }

private:
    double Bottom() const { return content_.bottom() - (r_.pageFooter.enabled ? r_.pageFooter.heightMm : 0); }
    bool Fits(double height) const {
        // An empty page takes any band: a band taller than the page is cut.
        return y_ + height <= Bottom() + 1e-6 || y_ <= top_ + 1e-6;
    }

    void NewPage() {
        model_.pages.append(Page{});
        y_ = content_.top();
        const int number = static_cast<int>(model_.pages.size());
        // The page header is left off page 1 only when headerOnFirstPage is false.
        if (r_.pageHeader.enabled && (number > 1 || r_.headerOnFirstPage)) Place(r_.pageHeader, {}, 0);
        // The title stands under the first page's header, above the column header.
        if (number == 1 && r_.titleBand.enabled) Place(r_.titleBand, {}, 0);
        if (r_.columnHeader.enabled) Place(r_.columnHeader, {}, 0);
        top_ = y_;
    }

    void Place(const Band& band, const Row& row, int line) {
        PlaceOn(model_.pages.last(), band, row, line, static_cast<int>(model_.pages.size()));
        // y_ advances by the band's full height even when elements were cut.
        y_ += band.heightMm;
    }

    QString Value(const BandElement& e, const Row& row, int line, int page) const {
        // The order is the literal text, then the special fields, the row, and the report values.
        // A name found nowhere gives an empty text.
        if (e.field.isEmpty()) return e.text;
        if (e.field == QLatin1String("#page")) return QString::number(page);
        if (e.field == QLatin1String("#pages")) return QString::fromLatin1(kPagesPlaceholder);
        if (e.field == QLatin1String("#line")) return QString::number(line);
        const auto found = row.constFind(e.field);
        if (found != row.constEnd()) return *found;
        return r_.values.value(e.field);
    }

    void PlaceOn(Page& page, const Band& band, const Row& row, int line, int pageNumber) const {
        const double bottom = content_.bottom();
        for (const BandElement& e : band.elements) {
            if (!e.visible) continue;
            PageItem item;
            item.kind = e.kind;
            // Band-relative rectangles are moved to the left margin and the cursor.
            item.rectMm = e.rectMm.translated(content_.left(), y_);
            // Only the element's top is tested. Example: an element 3 mm down a band placed at 285
            // with bottom 287 starts at 288 and is dropped, while one straddling the bottom is
            // kept.
            if (item.rectMm.top() > bottom + 1e-6) continue;  // cut at the page's foot
            item.text = Value(e, row, line, pageNumber);
            item.font = e.font;
            item.align = e.align;
            item.pen = e.pen;
            item.name = e.name;
            item.wrap = e.wrap;
            item.color = e.color;
            page.items.append(item);
        }
    }

    const BandedReport& r_;
    const QRectF content_;
    PageModel model_;
    double y_ = 0;
    double top_ = 0;
};

}  // namespace

// Each call lays out anew and leaves the report unchanged.
PageModel BandedReport::Layout() const { return Layouter(*this).Run(); }

}  // namespace velmora::print
