#pragma once
// The small dialog TpWhereF in which the user chooses where a line
// print-out goes (screen or printer), its title and, when printing through
// Windows, its page type.

#include <QDialog>
#include <QString>

#include <functional>

class QLineEdit;
class QPushButton;

namespace velmora::print {

class RadioGroup;

class TpWhereF : public QDialog {
    Q_OBJECT
public:
    // pageType 0..3 (A4 portrait .. A3 landscape); winPrint shows the page types.
    TpWhereF(int maxLength, const QString& title, int pageType, bool winPrint, QWidget* parent = nullptr);

    QLineEdit* TitleED() const { return titleED_; }
    RadioGroup* pWhereRG() const { return whereRG_; }
    RadioGroup* rgPageType() const { return pageTypeRG_; }
    QPushButton* ParamsBut() const { return paramsBut_; }
    QPushButton* OKBtn2() const { return okBtn2_; }
    // Closed with Ctrl+Break: nothing the user chose is taken.
    bool Cancelled() const { return cancelled_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool CancelKey(QKeyEvent* event);

    QLineEdit* titleED_;
    RadioGroup* whereRG_;
    RadioGroup* pageTypeRG_;
    QPushButton* paramsBut_;
    QPushButton* okBtn2_;
    bool cancelled_ = false;
};

// Shows TpWhereF and answers the destination: 1 screen, 2 printer. Unless
// cancelled the title (cut to 255 characters) and the page type are
// replaced by what the user chose; cancelled answers 1 and leaves both.
int AskPrintDestination(int maxLength, QString& title, int& pageType);

// How the dialog is answered (tests): the hook gets the dialog instead of
// the user and closes it; empty: shown modally.
using PrintDestinationHook = std::function<void(TpWhereF& dialog)>;
void SetPrintDestinationHook(PrintDestinationHook hook);

}  // namespace velmora::print
