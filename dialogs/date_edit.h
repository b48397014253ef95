#pragma once
// The free-standing date edit TETDTEdit. It lives with the dialogs because
// the date range dialog is built from it, while the period edit and the
// data-bound date edit (controls/) use that dialog.

#include <QDate>
#include <QLineEdit>
#include <QString>

namespace velmora {

// Program-wide: dates shown as dd/mm/yyyy while on, dd/mm/yy while off.
// Off at start-up; the login switches it on.
bool FourDigitYears();
void SetFourDigitYears(bool on);
// The date in the form of the switch; empty for no date.
QString DisplayDate(const QDate& d);

class TETDTEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TETDTEdit(QWidget* parent = nullptr);

    // Reads the text (an empty or unreadable text gives no date), keeps it
    // and shows it again in the date form.
    QDate Value();
    void SetValue(const QDate& d);
    // The last value kept, without reading the text.
    QDate StoredValue() const { return value_; }

    QString DTTitle() const { return title_; }
    void SetDTTitle(const QString& title);  // first 50 characters; also the hint
    bool Accept0() const { return accept0_; }
    void SetAccept0(bool on) { accept0_ = on; }

    // Reads the text as on leaving the edit: true and the value shown in the
    // date form when it is a date (or empty with Accept0); otherwise the
    // "Άκυρη Ημερομηνία" box and false.
    bool CheckText();

    // The calendar pop-up for the current text; the picked date becomes the value.
    void OpenCalendar();

    static QString InvalidDateText();
    static QString InvalidDateCaption();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void ShowValue();

    QDate value_;
    QString title_;
    bool accept0_ = true;
    bool checking_ = false;
};

}  // namespace velmora
