#pragma once
// The keyboard base window of the data windows and most dialogs: Enter moves
// to the next field, Esc cancels pending edits or closes, F10 posts pending
// edits or closes with OK, F7 runs the lookup, Ctrl with the paging keys
// moves the navigation dataset.

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QKeyEvent;

namespace velmora {

class FormDataset;

// Controls whose dynamic property "tag" holds this value keep their own Enter.
constexpr int kKeepEnterTag = 3990;

class TF102Form : public QDialog {
    Q_OBJECT
public:
    explicit TF102Form(QWidget* parent = nullptr);
    ~TF102Form() override;

    // Object names of the lookup controls separated by ";", compared
    // case-insensitively.
    void SetLookupControls(const QString& names);
    QString LookupControls() const { return lookupControls_; }
    bool IsLookupControl(const QWidget* w) const;

    // The datasets of the window in the order they were created on it. The
    // window does not own them. Datasets that are QObject children of the
    // window are registered by themselves when it shows, in child order.
    void RegisterDataset(FormDataset* dataset);
    void DiscoverDatasets();
    void UnregisterDataset(FormDataset* dataset);
    const QList<FormDataset*>& Datasets() const { return datasets_; }

    // The dataset moved by Ctrl+PageUp/PageDown/Home/End; none by default.
    void SetNavigationDataset(FormDataset* dataset) { navigation_ = dataset; }
    FormDataset* NavigationDataset() const { return navigation_; }

    static QString UnsavedChangesQuestion();

    // In slot order.
    virtual void DoEscape();
    virtual void DoLookup();
    virtual void DoF8();
    virtual void DoSave();
    virtual void DoF12();
    virtual void ExtraAction1();
    virtual void ExtraAction2();
    virtual void LookupHook();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void childEvent(QChildEvent* event) override;

    // The window's key handling before the focused control sees the key;
    // true when the key is used up.
    virtual bool PreviewKey(QWidget* focused, QKeyEvent* event);

private:
    void WatchTree(QObject* root);
    FormDataset* FirstEditing() const;

    QString lookupControls_;
    QStringList lookupNames_;
    QList<FormDataset*> datasets_;
    FormDataset* navigation_ = nullptr;
};

}  // namespace velmora
