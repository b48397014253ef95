#pragma once
// The first window: the entry button and the connection messages.

#include <QString>
#include <QWidget>

class QFrame;
class QPlainTextEdit;
class QPushButton;

namespace velmora {

class ClientSession;

// The first window of a session: its button opens the main window.
class TFirstF : public QWidget {
    Q_OBJECT
public:
    explicit TFirstF(ClientSession& session, QWidget* parent = nullptr);
    ~TFirstF() override;

    static QString VersionText();  // "V 1.4.0.0"

    QFrame* pnl1() const { return pnl1_; }
    QPushButton* but1() const { return but1_; }
    QPlainTextEdit* InfoMemo() const { return infoMemo_; }

    // Replaces the memo's text with the connection log.
    void ShowConnLog();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void but1Click();

    ClientSession& session_;
    QFrame* pnl1_;
    QPushButton* but1_;
    QPlainTextEdit* infoMemo_;
};

}  // namespace velmora
