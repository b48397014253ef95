#pragma once
// The first window: the entry button and the connection messages.

#include <QString>
#include <QWidget>

class QFrame;
class QPlainTextEdit;
class QPushButton;

namespace velmora {

class TFirstF : public QWidget {
    Q_OBJECT
public:
    explicit TFirstF(QWidget* parent = nullptr);
    ~TFirstF() override;

    // The window that exists now; null when none.
    static TFirstF* Instance();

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

    QFrame* pnl1_;
    QPushButton* but1_;
    QPlainTextEdit* infoMemo_;
};

}  // namespace velmora
