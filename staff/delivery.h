#pragma once
// Grade delivery (TxParadoshBathmF, DeliverGrades): the responsible teacher
// stamps the delivery date of one kind of grade on the class, after which the
// kind no longer changes (the database refuses it as well).

#include <QString>

#include "dialogs/f102_form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace velmora {

class Session;
class TCLASSOb;
class GradeStatisticsPanel;

class TxParadoshBathmF : public TF102Form {
    Q_OBJECT
public:
    TxParadoshBathmF(Session& session, const QString& classCode, QWidget* parent = nullptr);
    ~TxParadoshBathmF() override;

    // "Περίοδου" / "Τελικής Βαθμολογίας (Εργαστήρια)".
    void ChoosePeriod();
    void ChooseFinal();
    // A kind of the period combo (item index 0..2).
    void ChooseKindItem(int index);
    // Shows the kind's deadline and delivery and enables the button when
    // the kind may be delivered; closes with Cancel past the deadline.
    void PrepareKind(int kind);
    // "Παράδοση": asks, stamps the delivery, closes with OK.
    void DeliverClick();
    // The stamp and, in the same block, the database's check that this very
    // block stamped the kind: an update the row rules leave without a row
    // (another teacher's class) is refused with the reason, not taken for
    // a delivery.
    static QString DeliveryBlockSQL(int kind, const QString& classCode);

    int ChosenKind() const { return kind_; }
    QLabel* lblCaption() const { return lblCaption_; }
    QWidget* TopPanel() const { return top_; }
    QWidget* MiddlePanel() const { return middle_; }
    QWidget* BottomPanel() const { return bottom_; }
    QRadioButton* rbPeriod() const { return rbPeriod_; }
    QRadioButton* rbFinal() const { return rbFinal_; }
    QComboBox* cbKind() const { return cbKind_; }
    QLineEdit* edDeadline() const { return edDeadline_; }
    QLineEdit* edDelivered() const { return edDelivered_; }
    QPushButton* btnDeliver() const { return btnDeliver_; }
    // The figures of the prepared kind (hidden before a kind is prepared).
    GradeStatisticsPanel* Statistics() const { return stats_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    Session& session_;
    QString classCode_;
    int kind_ = -1;
    TCLASSOb* record_;
    QLabel* lblCaption_;
    QWidget* top_;
    QWidget* middle_;
    QWidget* bottom_;
    QRadioButton* rbPeriod_;
    QRadioButton* rbFinal_;
    QComboBox* cbKind_;
    QLineEdit* edDeadline_;
    QLineEdit* edDelivered_;
    QPushButton* btnDeliver_;
    GradeStatisticsPanel* stats_;
    bool statsLoaded_ = false;
    bool shown_ = false;
};

// True when a delivery was made.
bool DeliverGrades(Session& session, const QString& classCode);

}  // namespace velmora
