#pragma once
// The page preview TPPreview1F of the character-mode path: the pages of a
// line print-out's page file shown one at a time as text, printed (one or
// all) through the text printer to the printer port.

#include <QDialog>
#include <QFile>
#include <QString>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace velmora::print {

class TTextPrinter;
struct TPrintPage;

// A page record's line as the preview shows it: Windows Greek, with the
// box-drawing codes as the DOS box characters they print as.
QString PreviewLineText(const QByteArray& line);

class TPPreview1F : public QDialog {
    Q_OBJECT
public:
    // Opens the page file for reading; destination 1 screen, 2 printer.
    TPPreview1F(TTextPrinter& printer, const QString& pageFilePath, const QString& title, int destination,
                QWidget* parent = nullptr);
    ~TPPreview1F() override;

    int PageCount() const { return count_; }
    int CurrentPage() const { return current_; }

    void PriorPage();
    void NextPage();
    // Each copies the page record into the text printer's buffer and prints it.
    void PrintCurrentPage();
    void PrintAllPages();

    QPlainTextEdit* aED() const { return aED_; }
    QLineEdit* NPageED() const { return nPageED_; }
    QLineEdit* PagesED() const { return pagesED_; }
    QPushButton* PriorBut() const { return priorBut_; }
    QPushButton* NextBut() const { return nextBut_; }
    QPushButton* PrintaPageBut() const { return printaPageBut_; }
    QPushButton* BitBtn2() const { return bitBtn2_; }
    QPushButton* CancelBtn() const { return cancelBtn_; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool HandleKey(QKeyEvent* event, bool inMemo);
    void Display(int page);
    void UpdateArrows();
    bool ReadPage(int page, TPrintPage& into);
    void PrintPage(int page);

    TTextPrinter& printer_;
    QFile pageFile_;
    QString title_;
    int destination_ = 1;
    int count_ = 0;
    int current_ = 0;
    bool shown_ = false;
    QPlainTextEdit* aED_;
    QLineEdit* nPageED_;
    QLineEdit* pagesED_;
    QPushButton* priorBut_;
    QPushButton* nextBut_;
    QPushButton* printaPageBut_;
    QPushButton* bitBtn2_;
    QPushButton* cancelBtn_;
};

// How a shown preview is run (tests): the hook gets the preview instead of
// the user; empty: shown modally.
using PagePreviewHook = std::function<void(TPPreview1F& preview)>;
void SetPagePreviewHook(PagePreviewHook hook);
// Runs a preview for destination 1 through the hook or modally.
void RunPagePreview(TPPreview1F& preview);

}  // namespace velmora::print
