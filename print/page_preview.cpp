/*
 * Shows a page file of fixed-size print records one page at a time in a read-only text view, and
 * sends one page or every page to the text printer. The constructor builds the widgets and opens
 * the file, and it derives the page count from the file size. The first show either displays page
 * 1 or, for destination 2, prints everything and closes. Navigation and printing all go through
 * ReadPage, which seeks to a record by 1-based page number, and current_ moves only when a read
 * succeeds. Keys reach HandleKey both from the dialog and, through an event filter, from the memo.
 */
#include "print/page_preview.h"

#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "print/text_printer.h"
#include "util/codepage.h"
#include "util/errors.h"

namespace velmora::print {

namespace {

// One hook for the process, built on first use and empty until SetPagePreviewHook fills it.
PagePreviewHook& PreviewHook() {
    static PagePreviewHook hook;
    return hook;
}

QPushButton* Button(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Without this, a button that takes focus becomes the default and Enter presses it.
    button->setAutoDefault(false);
    return button;
}

QLineEdit* Counter(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setMaximumWidth(60);
    return edit;
}

}  // namespace

QString PreviewLineText(const QByteArray& line) {
    QString text;
    text.reserve(line.size());
    for (const char c : line) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes 129 to 168 are moved up by 50 and looked up in the OEM 737 table, so 129 becomes
        // 179 and 168 becomes 218; every other byte goes through the Windows-1253 table.
        text += b >= 129 && b <= 168 ? QChar(Oem737ToUnicode(static_cast<unsigned char>(b + 50)))
                                     : QChar(Win1253ToUnicode(b));
    }
    return text;
}

TPPreview1F::TPPreview1F(TTextPrinter& printer, const QString& pageFilePath, const QString& title, int destination,
                         QWidget* parent)
    : QDialog(parent), printer_(printer), pageFile_(pageFilePath), title_(title), destination_(destination) {
    setObjectName(QStringLiteral("TPPreview1F"));
    setWindowTitle(QStringLiteral("Προεπισκόπηση εκτύπωσης"));
    setWindowState(Qt::WindowMaximized);
    auto* layout = new QVBoxLayout(this);
    aED_ = new QPlainTextEdit(this);
    aED_->setObjectName(QStringLiteral("aED"));
    // What the user types is not kept: the memo only shows the page.
    aED_->setReadOnly(true);
    aED_->setLineWrapMode(QPlainTextEdit::NoWrap);
    aED_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    aED_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(15);
    aED_->setFont(font);
    layout->addWidget(aED_, 1);
    auto* panel = new QHBoxLayout;
    nPageED_ = Counter(QStringLiteral("NPageED"), this);
    pagesED_ = Counter(QStringLiteral("PagesED"), this);
    priorBut_ = Button(QStringLiteral("PriorBut"), QStringLiteral("&<"), this);
    nextBut_ = Button(QStringLiteral("NextBut"), QStringLiteral("&>"), this);
    printaPageBut_ = Button(QStringLiteral("PrintaPageBut"), QStringLiteral("Εκτ.Τρεχ-^P"), this);
    bitBtn2_ = Button(QStringLiteral("BitBtn2"), QStringLiteral("Εκτ.Όλων-^A"), this);
    cancelBtn_ = Button(QStringLiteral("CancelBtn"), QStringLiteral("Έξοδος"), this);
    panel->addWidget(new QLabel(QStringLiteral("Σελίδα :"), this));
    panel->addWidget(nPageED_);
    panel->addWidget(new QLabel(QStringLiteral("από :"), this));
    panel->addWidget(pagesED_);
    panel->addWidget(priorBut_);
    panel->addWidget(nextBut_);
    panel->addStretch();
    panel->addWidget(printaPageBut_);
    panel->addWidget(bitBtn2_);
    panel->addWidget(cancelBtn_);
    layout->addLayout(panel);
    connect(priorBut_, &QPushButton::clicked, this, [this] { PriorPage(); });
    connect(nextBut_, &QPushButton::clicked, this, [this] { NextPage(); });
    connect(printaPageBut_, &QPushButton::clicked, this, [this] { PrintCurrentPage(); });
    connect(bitBtn2_, &QPushButton::clicked, this, [this] { PrintAllPages(); });
    connect(cancelBtn_, &QPushButton::clicked, this, &QDialog::reject);
    aED_->installEventFilter(this);

    // The file is opened last, after the widgets exist; on failure the constructor throws
    // ActionError and the caller gets no dialog.
    if (!pageFile_.open(QIODevice::ReadOnly))
        throw ActionError(QStringLiteral("Δεν διαβάζεται το αρχείο ") + pageFile_.fileName() + QStringLiteral(": ") +
                          pageFile_.errorString());
    // Integer division drops a trailing partial record, so a file of two and a half records gives
    // 2 pages and an empty file gives 0.
    count_ = static_cast<int>(pageFile_.size() / kPageRecordSize);
}

TPPreview1F::~TPPreview1F() { pageFile_.close(); }

void TPPreview1F::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // This runs once, so a later show after hiding or minimising keeps the current page.
    if (shown_) return;
    shown_ = true;
    // Both arrows start disabled; UpdateArrows enables them only when there are at least two
    // pages.
    priorBut_->setEnabled(false);
    nextBut_->setEnabled(false);
    aED_->setEnabled(true);
    // Destination 2 prints every page and closes without displaying any.
    if (destination_ == 2) {
        PrintAllPages();
        close();
        return;
    }
    pagesED_->setText(QString::number(count_));
    // current_ is still 0, so this displays page 1; with no pages nothing is shown.
    NextPage();
}

bool TPPreview1F::ReadPage(int page, TPrintPage& into) {
    // The offset is computed in qint64 so that a large page number cannot overflow int. An
    // out-of-range page, a failed seek or an unparsable record answers false and leaves into
    // untouched.
    if (page < 1 || page > count_ || !pageFile_.seek(qint64(page - 1) * kPageRecordSize)) return false;
    const auto record = TPrintPage::FromRecord(pageFile_.read(kPageRecordSize));
    if (!record) return false;
    into = *record;
    return true;
}

void TPPreview1F::Display(int page) {
    TPrintPage record;
    if (!ReadPage(page, record)) return;
    // Set only after a successful read, so a failed read leaves the page, title and counter as
    // they were.
    current_ = page;
    setWindowTitle(QStringLiteral("Σελίδα : ") + QString::number(page) + QStringLiteral(" από : ") +
                   QString::number(count_));
    QStringList lines;
    // Only the first lineCount lines of the record are shown.
    for (int i = 0; i < record.lineCount; ++i) lines.append(PreviewLineText(record.text[i]));
    aED_->setPlainText(lines.join(QLatin1Char('\n')));
    nPageED_->setText(QString::number(page));
}

void TPPreview1F::UpdateArrows() {
    if (count_ <= 1) return;  // one page: the arrows stay as they are
    priorBut_->setEnabled(current_ > 1);
    nextBut_->setEnabled(current_ < count_);
}

void TPPreview1F::PriorPage() {
    // Bounds are checked here and again in ReadPage; the arrows are refreshed even when the page
    // did not change.
    if (current_ > 1) Display(current_ - 1);
    UpdateArrows();
}

void TPPreview1F::NextPage() {
    if (current_ < count_) Display(current_ + 1);
    UpdateArrows();
}

void TPPreview1F::PrintPage(int page) {
    TPrintPage record;
    // A page that cannot be read is skipped without a message.
    if (!ReadPage(page, record)) return;
    printer_.Page() = record;
    printer_.PrintPage();
}

void TPPreview1F::PrintCurrentPage() { PrintPage(current_); }

void TPPreview1F::PrintAllPages() {
    // Pages go out in order; an unreadable page is skipped and the rest still print.
    for (int page = 1; page <= count_; ++page) PrintPage(page);
}

bool TPPreview1F::HandleKey(QKeyEvent* event, bool inMemo) {
    // Esc in the memo closes the dialog here; for the other widgets the base keyPressEvent handles
    // Esc.
    if (inMemo && event->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    // Only with Ctrl alone held.
    if ((event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier)) !=
        Qt::ControlModifier)
        return false;
    // Ctrl+PageUp and Ctrl+PageDown page through, Ctrl+A prints all and Ctrl+P prints the current
    // page; true tells the caller the key was used.
    switch (event->key()) {
        case Qt::Key_PageUp: PriorPage(); return true;
        case Qt::Key_PageDown: NextPage(); return true;
        case Qt::Key_A: PrintAllPages(); return true;
        case Qt::Key_P: PrintCurrentPage(); return true;
        default: return false;
    }
}

void TPPreview1F::keyPressEvent(QKeyEvent* event) {
    if (HandleKey(event, false)) return;
    QDialog::keyPressEvent(event);
}

bool TPPreview1F::eventFilter(QObject* watched, QEvent* event) {
    // Keys reach the memo before the dialog, so the filter takes the shortcuts first; Ctrl+A, for
    // one, would otherwise select the memo's text.
    if (watched == aED_ && event->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(event), true))
        return true;
    return QDialog::eventFilter(watched, event);
}

void SetPagePreviewHook(PagePreviewHook hook) { PreviewHook() = std::move(hook); }

void RunPagePreview(TPPreview1F& preview) {
    // A hook replaces exec entirely, so whether the dialog is shown, and whether showEvent runs,
    // is up to the hook.
    if (PreviewHook())
        PreviewHook()(preview);
    else
        preview.exec();
}

}  // namespace velmora::print
