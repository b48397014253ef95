/*
 * Builds three small dialogs and the free functions that run them. AskString and ChooseOption run
 * a dialog made on the stack modally and read it back after exec. The SQL window is either made
 * per call and run modally, or kept behind a guarded static pointer and shown without waiting.
 * TGetOptF sends keys from its list through the same HandleKey as its own keys, and every answer
 * goes through Finish, so answer_ is set before done returns.
 */
#include "dialogs/input_dialogs.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

// ---- text

TGetInpStrF::TGetInpStrF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("GetInpStrF"));
    ed1_ = new QLineEdit(this);
    ed1_->setObjectName(QStringLiteral("ED1"));
    ed1_->setMinimumWidth(300);
    okBtn2_ = new QPushButton(QStringLiteral("ΟΚ"), this);
    okBtn2_->setObjectName(QStringLiteral("OKBtn2"));
    okBtn2_->setDefault(true);
    connect(okBtn2_, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ed1_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okBtn2_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString AskString(int maxLength, const QString& caption, const QString& preset) {
    TGetInpStrF dialog;
    dialog.setWindowTitle(caption);
    // Zero or negative lengths become 255; the text is returned however the dialog closed, so the
    // result gives no sign of a cancel.
    dialog.ED1()->setMaxLength(maxLength <= 0 ? 255 : maxLength);
    dialog.ED1()->setText(preset);
    dialog.ED1()->selectAll();
    dialog.exec();
    return dialog.ED1()->text();
}

// ---- options

TGetOptF::TGetOptF(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("GetOptF"));
    lb1_ = new QListWidget(this);
    lb1_->setObjectName(QStringLiteral("LB1"));
    QPalette pal = lb1_->palette();
    pal.setColor(QPalette::Base, Qt::yellow);
    pal.setColor(QPalette::Text, Qt::black);
    lb1_->setPalette(pal);
    // The filter sees list keys before QListWidget uses them for keyboard search or item
    // activation.
    lb1_->installEventFilter(this);
    connect(lb1_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { Finish(lb1_->row(item) + 1); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lb1_);
    layout->setSizeConstraint(QLayout::SetFixedSize);  // not resizable
}

void TGetOptF::SetItems(const QStringList& items, int preselect) {
    lb1_->clear();
    lb1_->addItems(items);
    // Clearing the current row first means a preselect of 0 leaves no line selected, so Enter does
    // nothing until one is picked.
    lb1_->setCurrentRow(-1);
    lb1_->clearSelection();
    // A preselect past the end falls back to the first line, e.g. preselect 5 with 3 items selects
    // row 0.
    if (preselect > 0 && !items.isEmpty()) lb1_->setCurrentRow(items.size() >= preselect ? preselect - 1 : 0);
    // The list is sized for at most 20 rows of the first row's height; e.g. 30 items get the
    // height of 20 rows plus frame and margin.
    const int rows = static_cast<int>(std::min<qsizetype>(items.size(), 20));
    lb1_->setMinimumSize(280, rows * lb1_->sizeHintForRow(0) + 2 * lb1_->frameWidth() + 4);
}

void TGetOptF::Finish(int answer) {
    answer_ = answer;
    done(QDialog::Accepted);
}

bool TGetOptF::HandleKey(QKeyEvent* event) {
    const int key = event->key();
    const bool noShift = !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    if (!noShift) return false;
    if (key >= Qt::Key_1 && key <= Qt::Key_9) {
        // Key_1 to Key_9 follow Key_0 as consecutive codes, so the key 7 gives answer 7.
        Finish(key - Qt::Key_0);  // whether or not the list has that many lines
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        QListWidgetItem* item = lb1_->currentItem();
        // Enter is used up even with no selected line, so the dialog stays open.
        if (item && item->isSelected()) Finish(lb1_->row(item) + 1);
        return true;
    }
    if (key == Qt::Key_Escape) {
        // Esc and an answer are the only ways out, since closeEvent refuses every other close.
        answer_ = -1;
        done(QDialog::Rejected);
        return true;
    }
    return false;
}

bool TGetOptF::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lb1_ && event->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(event))) return true;
    return QDialog::eventFilter(watched, event);
}

void TGetOptF::keyPressEvent(QKeyEvent* event) {
    // Keys that arrive while the list lacks the focus get the same handling.
    if (!HandleKey(event)) QDialog::keyPressEvent(event);
}

void TGetOptF::closeEvent(QCloseEvent* event) {
    // No close box; Alt+F4 does not close the list either.
    event->ignore();
}

int ChooseOption(QWidget* owner, const QStringList& items, const QString& caption, int preselect) {
    if (items.isEmpty()) return -1;
    TGetOptF dialog(owner);
    dialog.setWindowTitle(caption);
    dialog.SetItems(items, preselect);
    dialog.exec();
    return dialog.Answer();
}

int ChooseOptionText(QWidget* owner, const QString& text, const QString& caption, int preselect) {
    QStringList items;
    // Empty text gives no items, and so -1, rather than the single empty item that split would
    // give.
    if (!text.isEmpty())
        for (const QString& part : text.split(QLatin1Char('|'))) items.append(part.trimmed());
    return ChooseOption(owner, items, caption, preselect);
}

// ---- SQL text

namespace {
QPointer<TSQLShowF>& LastingWindow() {
    static QPointer<TSQLShowF> window;
    return window;
}
}  // namespace

TSQLShowF::TSQLShowF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SQLShowF"));
    setWindowTitle(QStringLiteral("SQLShowF"));
    m1_ = new QPlainTextEdit(this);
    m1_->setObjectName(QStringLiteral("M1"));
    m1_->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKBut"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelBut"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m1_);
    layout->addLayout(buttons);
    resize(600, 400);
}

void TSQLShowF::SetLines(const QStringList& lines) { m1_->setPlainText(lines.join(QLatin1Char('\n'))); }

QStringList TSQLShowF::Lines() const { return m1_->toPlainText().split(QLatin1Char('\n')); }

TSQLShowF* CreateSQLWindow() {
    // QPointer reads null once the window is deleted, so a later call builds a fresh one.
    if (!LastingWindow()) LastingWindow() = new TSQLShowF;
    return LastingWindow();
}

TSQLShowF* SQLWindow() { return LastingWindow(); }

// With no window, data() is null and delete does nothing; afterwards the QPointer reads null.
void DestroySQLWindow() { delete LastingWindow().data(); }

int ShowSQLText(QStringList& lines) {
    if (TSQLShowF* lasting = LastingWindow()) {
        lasting->SetLines(lines);
        lasting->show();
        lasting->raise();
        lasting->repaint();
        // The lasting window is not modal, so edits made in it are never copied back into lines.
        return 2;
    }
    TSQLShowF window;
    window.SetLines(lines);
    const int result = window.exec();
    // Only OK copies the text back; Cancel leaves lines as given.
    if (result == QDialog::Accepted) lines = window.Lines();
    return result;
}

}  // namespace velmora
