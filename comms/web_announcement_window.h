#pragma once
// TQV3WWW1F ("Δημοσίευση νέας Ανακοίνωσης στον Web Server"): a publishing
// login picks an HTML page, a picture and further files from his computer;
// they are sent to the server's publishing folder, the announcement is
// stored (WWW_ANAK) and the server is told to publish the page (27901).

#include <QString>
#include <QStringList>

#include "comms/comms_grid.h"
#include "dialogs/f102_form.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace velmora {

class LocalFilePane;
class Session;
class TETDTEdit;

class TQV3WWW1F : public TF102Form {
    Q_OBJECT
public:
    explicit TQV3WWW1F(Session& session, QWidget* parent = nullptr);

    // Dropping local files (folders are ignored) on the HTML or picture edit,
    // or on the further-files list.
    void DropOnHtml(const QStringList& names);
    void DropOnImage(const QStringList& names);
    void DropOnFiles(const QStringList& names);
    // Double-click or Enter on a local file: added to the further files once.
    void AddFurtherFile(const QString& name);
    // "ΟΚ": checks, sends the files, stores and publishes; false when it
    // stopped (the window stays open).
    bool PublishClick();

    static QString InsertSQL(const QString& user, const QString& title, const QString& html, const QString& image,
                             const QString& files, const QDate& expiry);
    QStringList FurtherFiles() const;

    LocalFilePane* LocalPane() const { return local_; }
    QLineEdit* edTitle() const { return edTitle_; }
    TETDTEdit* edExpiry() const { return edExpiry_; }
    QLineEdit* edHtml() const { return edHtml_; }
    QLineEdit* edImage() const { return edImage_; }
    QListWidget* lbFiles() const { return lbFiles_; }
    QPushButton* btnOK() const { return btnOK_; }

    UserPrompts prompts;

    static QString LocalFolderValue() { return QStringLiteral("WWWANAK_LocDir1"); }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DropOnEdit(QLineEdit* edit, const QStringList& names);

    Session& session_;
    bool opened_ = false;
    LocalFilePane* local_ = nullptr;
    QLineEdit* edTitle_ = nullptr;
    TETDTEdit* edExpiry_ = nullptr;
    QLineEdit* edHtml_ = nullptr;
    QLineEdit* edImage_ = nullptr;
    QListWidget* lbFiles_ = nullptr;
    QPushButton* btnOK_ = nullptr;
};

// Opens the window (the popup item "Ανακοίνωση για Web Server").
void ShowWebAnnouncement(Session& session);

}  // namespace velmora
