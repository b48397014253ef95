#pragma once
// The message window: every message and question of the program goes
// through the one modal window TzzErrorF.

#include <QDialog>
#include <QString>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace velmora {

// Kinds of the message window.
enum class MessageKind { Message = 1, Question = 2 };

class TzzErrorF : public QDialog {
    Q_OBJECT
public:
    explicit TzzErrorF(QWidget* parent = nullptr);

    // Puts the text into the memo (a line feed starts a new line) and
    // lays the window out for the kind: caption, buttons, height, scroll bars.
    void Prepare(const QString& text, MessageKind kind);

    int LineCount() const { return lineCount_; }
    QPlainTextEdit* M1() const { return m1_; }
    QPushButton* OKBtn() const { return okBtn_; }
    QPushButton* CancelBtn() const { return cancelBtn_; }
    QToolButton* SBEdit1() const { return sbEdit1_; }

    // Height of the window for a line count: 16 per line + 60, kept to 120..400.
    static int HeightForLines(int lines);
    // Scroll bars are shown from this many lines on.
    static constexpr int kScrollBarLines = 21;
    // The width of the window, unless a line of the text needs more (up to
    // the screen's width), so that a ruler line of "=" does not wrap.
    static constexpr int kClientWidth = 582;
    // The width the text's longest line needs in the memo's font.
    int WidthForLines(const QStringList& lines) const;
    static constexpr int kPanelHeight = 32;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SBEdit1Click();
    void CentreOkButton();

    QPlainTextEdit* m1_ = nullptr;
    QWidget* panel1_ = nullptr;
    QToolButton* sbEdit1_ = nullptr;
    QPushButton* okBtn_ = nullptr;
    QPushButton* cancelBtn_ = nullptr;
    MessageKind kind_ = MessageKind::Message;
    int lineCount_ = 0;
    int clientWidth_ = kClientWidth;
};

// The lines of a message as the memo holds them: split at line feeds; a
// final line feed does not start an empty line.
QStringList MessageLines(const QString& text);

// Writes the lines to "mess.txt" in the temporary directory (replacing an
// earlier copy) and answers its path; empty when the file cannot be written.
QString SaveMessageCopy(const QStringList& lines);

// Builds the window, beeps, shows it modally and answers
// QDialog::Accepted (OK) or QDialog::Rejected (Cancel, Esc, close box).
int ShowMessageWindow(const QString& text, MessageKind kind);

void ShowMess(const QString& text);
bool AskConfirm(const QString& text);  // true on OK
void ShowMessNo(int number);
void ShowMessNoFmt(int number, const QStringList& args);
// The message shown for a window that is not part of this build.
QString WindowNotAvailableText(const QString& caption);

// Start-up step of the shell: duplicate message numbers are reported in the
// message window from now on.
void RegisterMessageWindowReporter();

}  // namespace velmora
