#pragma once
// A plain picker of a staff member (code and name, filtered by what the
// teacher types), used by the group teachers' "+" when the program installs
// no staff list of its own.

#include <QDialog>
#include <QString>

class QLineEdit;

namespace velmora {

class Session;
class StaffGrid;
class TETASTA;

class TxPickStaffF : public QDialog {
    Q_OBJECT
public:
    explicit TxPickStaffF(Session& session, QWidget* parent = nullptr);
    ~TxPickStaffF() override;

    // The staff whose name (capitals without accents) or code begins with
    // the text; all of them for an empty text.
    void LoadStaff(const QString& typed);
    QString ChosenCode() const;

    QLineEdit* edFilter() const { return edFilter_; }
    TETASTA* Staff() const { return q1_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    Session& session_;
    TETASTA* q1_;
    StaffGrid* grid_;
    QLineEdit* edFilter_;
    bool shown_ = false;
};

// The chosen staff code; empty when cancelled.
QString PickStaffMember(Session& session);

}  // namespace velmora
