/*
 * The first window: a fixed-height panel holding one wide button, above a read-only memo for
 * connection messages. Building it registers it as the session's first window and clears the
 * session's once-only start flag. Destroying it unregisters it only if it is still the registered
 * one. A click disables the button, opens the main window under RunEntryPoint, then enables the
 * button again and copies the session's connection log into the memo.
 */
#include "shell/first_window.h"

#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "shell/connection.h"
#include "shell/entry_points.h"
#include "shell/main_window.h"

namespace velmora {

TFirstF::TFirstF(ClientSession& session, QWidget* parent)
    : QWidget(parent),
      session_(session),
      pnl1_(new QFrame(this)),
      but1_(new QPushButton(pnl1_)),
      infoMemo_(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("FirstF"));
    setWindowTitle(QStringLiteral("Αρχική Φόρμα"));
    resize(480, 320);
    pnl1_->setObjectName(QStringLiteral("pnl1"));
    pnl1_->setFixedHeight(73);
    // The filter lets eventFilter widen the button whenever the panel is resized.
    pnl1_->installEventFilter(this);
    but1_->setObjectName(QStringLiteral("but1"));
    but1_->setText(QStringLiteral("Είσοδος στην εφαρμογή"));
    QFont font = but1_->font();
    font.setBold(true);
    font.setPointSize(16);
    but1_->setFont(font);
    // A starting size only; the panel's first resize event replaces the width.
    but1_->setGeometry(4, 4, 100, 65);
    infoMemo_->setObjectName(QStringLiteral("InfoMemo"));
    infoMemo_->setReadOnly(true);
    infoMemo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    infoMemo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    infoMemo_->setPlainText(QStringLiteral("Μηνύματα Σύνδεσης :\n"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnl1_);
    layout->addWidget(infoMemo_, 1);
    connect(but1_, &QPushButton::clicked, this, &TFirstF::but1Click);
    session_.SetFirstWindow(this);
    // Every first window starts the session libraries afresh on its first login.
    ClearInitSessionOnceFlag(session_);
}

TFirstF::~TFirstF() {
    // Another first window may have registered since, so the pointer is cleared only while it
    // still names this one.
    if (session_.FirstWindow() == this) session_.SetFirstWindow(nullptr);
}

QString TFirstF::VersionText() { return QStringLiteral("V 1.4.0.0"); }

void TFirstF::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Set on every show, so it replaces the title set in the constructor.
    setWindowTitle(QStringLiteral("Velmora ") + VersionText());
}

bool TFirstF::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pnl1_ && event->type() == QEvent::Resize) {
        // The button keeps 4 pixels to either side of the panel.
        but1_->setGeometry(4, 4, pnl1_->width() - 8, 65);
    }
    // The event is always passed on; the filter only watches it. For example, a panel 480 pixels
    // wide gives a button 472 pixels wide.
    return QWidget::eventFilter(watched, event);
}

void TFirstF::ShowConnLog() { infoMemo_->setPlainText(session_.ConnLog()); }

// ShowMainWindow blocks until the main window closes, so the button stays disabled for that whole
// time. The log is copied whether the action ended normally or threw.
void TFirstF::but1Click() {
    but1_->setEnabled(false);
    RunEntryPoint([this] { ShowMainWindow(session_); });
    but1_->setEnabled(true);
    but1_->setFocus();
    ShowConnLog();
}

}  // namespace velmora
