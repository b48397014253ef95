#pragma once
// Small modal dialogs that ask one thing: a line of text (TGetInpStrF), one
// choice of a short list (TGetOptF), and the SQL text window (TSQLShowF).

#include <QDialog>
#include <QString>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;

namespace velmora {

class TGetInpStrF : public QDialog {
    Q_OBJECT
public:
    explicit TGetInpStrF(QWidget* parent = nullptr);
    QLineEdit* ED1() const { return ed1_; }
    QPushButton* OKBtn2() const { return okBtn2_; }

private:
    QLineEdit* ed1_ = nullptr;
    QPushButton* okBtn2_ = nullptr;
};

// The edit's text when the dialog closes, whichever way it is closed.
// maxLength <= 0 allows 255 characters.
QString AskString(int maxLength, const QString& caption, const QString& preset);

class TGetOptF : public QDialog {
    Q_OBJECT
public:
    explicit TGetOptF(QWidget* parent = nullptr);

    // Fills the list; preselect is 1-based (0: no line selected).
    void SetItems(const QStringList& items, int preselect);
    QListWidget* LB1() const { return lb1_; }
    // The answer: a line number from 1, a digit typed, or -1.
    int Answer() const { return answer_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool HandleKey(QKeyEvent* event);
    void Finish(int answer);

    QListWidget* lb1_ = nullptr;
    int answer_ = -1;
};

// -1 for an empty list (nothing shown) and for Esc.
int ChooseOption(QWidget* owner, const QStringList& items, const QString& caption, int preselect);
// The items are the "|"-separated parts of text, trimmed.
int ChooseOptionText(QWidget* owner, const QString& text, const QString& caption, int preselect);

class TSQLShowF : public QDialog {
    Q_OBJECT
public:
    explicit TSQLShowF(QWidget* parent = nullptr);
    void SetLines(const QStringList& lines);
    QStringList Lines() const;
    QPlainTextEdit* M1() const { return m1_; }

private:
    QPlainTextEdit* m1_ = nullptr;
};

// Shows the lines. When the SQL window already exists it is refreshed and
// shown without waiting (answer 2); otherwise a window is made and shown
// modally, OK copying the edited text back into lines (answer
// QDialog::Accepted or QDialog::Rejected).
int ShowSQLText(QStringList& lines);
// Makes the lasting SQL window (data layer start-up); later ShowSQLText
// calls refresh it. DestroySQLWindow drops it again.
TSQLShowF* CreateSQLWindow();
TSQLShowF* SQLWindow();
void DestroySQLWindow();

}  // namespace velmora
