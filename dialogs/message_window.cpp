/*
 * Builds and runs the one modal window for messages and questions. ShowMessageWindow creates a
 * fresh TzzErrorF and calls Prepare, which splits the text into lines and sizes the window from
 * the line count and the longest line. showEvent then centres the window, and exec answers
 * Accepted or Rejected. The tool button writes the memo's text to a UTF-8 file in the temporary
 * directory and asks the desktop to open it. RegisterMessageWindowReporter sends duplicate message
 * numbers to ShowMess.
 */
#include "dialogs/message_window.h"

#include "dialogs/message_table.h"
#include "util/startup.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QShowEvent>
#include <QStringConverter>
#include <QTextDocument>
#include <QFontMetrics>
#include <QTextStream>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

const QString kCaptionMessage = QStringLiteral("Μήνυμα");
const QString kCaptionQuestion = QStringLiteral("Ερώτηση");

}  // namespace

QStringList MessageLines(const QString& text) {
    if (text.isEmpty()) return {};
    // Example: "a\r\nb\r\n" splits into "a\r", "b\r" and "". The empty last part is dropped and
    // the returns are chopped, leaving two lines. A text of "\n" alone gives one empty line.
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() > 1 && lines.constLast().isEmpty()) lines.removeLast();
    // A carriage return before the line feed belongs to the line break.
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    return lines;
}

QString SaveMessageCopy(const QStringList& lines) {
    const QString path = QDir(TempDir()).filePath(QStringLiteral("mess.txt"));
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces mess.txt only on commit, so a failed write
    // keeps the old copy and answers an empty path.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return {};
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    for (const QString& line : lines) out << line << '\n';
    out.flush();
    if (!file.commit()) return {};
    return path;
}

TzzErrorF::TzzErrorF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("zzErrorF"));
    setWindowTitle(kCaptionMessage);

    m1_ = new QPlainTextEdit(this);
    m1_->setObjectName(QStringLiteral("M1"));
    m1_->setReadOnly(true);
    QPalette pal = m1_->palette();
    pal.setColor(QPalette::Base, Qt::green);  // lime
    pal.setColor(QPalette::Text, Qt::black);
    m1_->setPalette(pal);

    panel1_ = new QWidget(this);
    panel1_->setObjectName(QStringLiteral("Panel1"));
    panel1_->setFixedHeight(kPanelHeight);

    sbEdit1_ = new QToolButton(panel1_);
    sbEdit1_->setObjectName(QStringLiteral("SBEdit1"));
    sbEdit1_->setText(QStringLiteral("..."));
    sbEdit1_->setToolTip(QStringLiteral("Μεταφορά στο Σημειωματάριο"));
    sbEdit1_->setAutoRaise(true);
    sbEdit1_->setGeometry(4, 4, 24, 24);
    connect(sbEdit1_, &QToolButton::clicked, this, &TzzErrorF::SBEdit1Click);

    okBtn_ = new QPushButton(QStringLiteral("ΟΚ"), panel1_);
    okBtn_->setObjectName(QStringLiteral("OKBtn"));
    connect(okBtn_, &QPushButton::clicked, this, &QDialog::accept);

    cancelBtn_ = new QPushButton(QStringLiteral("Άκυρο"), panel1_);
    cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
    connect(cancelBtn_, &QPushButton::clicked, this, &QDialog::reject);

    const int buttonWidth = 75;
    const int buttonHeight = 25;
    // Positions are absolute within the panel for the default width: OK at 582 - 150 - 16 = 416
    // and Cancel at 582 - 75 - 8 = 499. Prepare moves both again for the actual width.
    okBtn_->setGeometry(kClientWidth - 2 * buttonWidth - 16, 4, buttonWidth, buttonHeight);
    cancelBtn_->setGeometry(kClientWidth - buttonWidth - 8, 4, buttonWidth, buttonHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m1_);
    layout->addWidget(panel1_);
    resize(kClientWidth, HeightForLines(0));
}

// Examples: 3 lines give 108, raised to 120; 10 lines give 220; 30 lines give 540, cut to 400.
int TzzErrorF::HeightForLines(int lines) { return std::clamp(lines * 16 + 60, 120, 400); }

int TzzErrorF::WidthForLines(const QStringList& lines) const {
    const QFontMetrics metrics = m1_->fontMetrics();
    int longest = 0;
    for (const QString& line : lines) longest = std::max(longest, metrics.horizontalAdvance(line));
    // The memo's frame, its document margins and the cursor's room.
    const int chrome = 2 * m1_->frameWidth() + 2 * static_cast<int>(m1_->document()->documentMargin()) + 8;
    // The cap is the screen's available width, but never below kClientWidth; with no primary
    // screen there is no cap at all.
    int width = std::max(kClientWidth, longest + chrome);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        width = std::min(width, std::max(kClientWidth, screen->availableGeometry().width()));
    return width;
}

void TzzErrorF::Prepare(const QString& text, MessageKind kind) {
    kind_ = kind;
    const QStringList lines = MessageLines(text);
    m1_->setPlainText(lines.join(QLatin1Char('\n')));
    lineCount_ = static_cast<int>(lines.size());

    QString caption;
    if (kind == MessageKind::Message) {
        cancelBtn_->hide();
        okBtn_->setDefault(true);
        // This centring uses the previous clientWidth_; the second call, after the width is
        // recomputed, puts OK in its final place.
        CentreOkButton();
        caption = kCaptionMessage;
    } else {
        cancelBtn_->show();
        okBtn_->setDefault(true);
        caption = kCaptionQuestion;
    }

    // Both policies follow the line count alone, so a short text with one very long line wraps
    // instead of scrolling.
    const bool scroll = lineCount_ >= kScrollBarLines;
    const Qt::ScrollBarPolicy policy = scroll ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    m1_->setVerticalScrollBarPolicy(policy);
    m1_->setHorizontalScrollBarPolicy(policy);
    // Without scroll bars long lines wrap so that nothing is cut off.
    m1_->setLineWrapMode(scroll ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);

    clientWidth_ = WidthForLines(lines);
    // The buttons keep their offsets from the right edge of the new width. This also undoes an
    // earlier centring when a window is prepared again as a question.
    okBtn_->move(clientWidth_ - 2 * okBtn_->width() - 16, okBtn_->y());
    cancelBtn_->move(clientWidth_ - cancelBtn_->width() - 8, cancelBtn_->y());
    if (kind == MessageKind::Message) CentreOkButton();
    // The size is fixed, so the user cannot resize the window; 30 lines at a width of 700 give a
    // window of 700 by 400.
    setFixedSize(clientWidth_, HeightForLines(lineCount_));
    setWindowTitle(caption + QStringLiteral(" Lines=") + QString::number(lineCount_));
}

void TzzErrorF::CentreOkButton() { okBtn_->move(clientWidth_ / 2 - okBtn_->width() / 2, okBtn_->y()); }

void TzzErrorF::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Each time the window is shown, its own rectangle is centred on the available area of the
        // primary screen.
        move(area.center() - rect().center());
    }
    okBtn_->setFocus();
}

void TzzErrorF::SBEdit1Click() {
    // The memo's text is split again at line feeds, so the file holds the lines as shown; nothing
    // opens when the copy could not be written.
    const QString path = SaveMessageCopy(m1_->toPlainText().split(QLatin1Char('\n')));
    if (!path.isEmpty()) QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

int ShowMessageWindow(const QString& text, MessageKind kind) {
    TzzErrorF window;  // owned by the application, not by the active window
    window.Prepare(text, kind);
    // The beep comes before exec, because exec blocks until OK, Cancel, Esc or the close box ends
    // the window.
    QApplication::beep();
    return window.exec();
}

void ShowMess(const QString& text) { ShowMessageWindow(text, MessageKind::Message); }

// Only OK counts as consent; Cancel, Esc and the close box all answer false.
bool AskConfirm(const QString& text) { return ShowMessageWindow(text, MessageKind::Question) == QDialog::Accepted; }

void ShowMessNo(int number) { ShowMess(MessTextNo(number)); }

void ShowMessNoFmt(int number, const QStringList& args) { ShowMess(MessTextNoFmt(number, args)); }

void RegisterMessageWindowReporter() { SetDuplicateMessageReporter(&ShowMess); }

QString WindowNotAvailableText(const QString& caption) {
    return QStringLiteral("Το παράθυρο «") + caption +
           QStringLiteral("» δεν είναι ακόμη διαθέσιμο σε αυτή την έκδοση.");
}

}  // namespace velmora
