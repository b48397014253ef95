#pragma once
// TxRemDir1F ("Τα απομακρυσμένα αρχεία μου"): the user's own computer on the
// left, his folder on the records server on the right; files are sent,
// fetched and deleted there.

#include <QString>
#include <QStringList>

#include <cstdint>

#include "comms/comms_grid.h"
#include "dialogs/f102_form.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace velmora {

class LocalFilePane;
class Session;

class TxRemDir1F : public TF102Form {
    Q_OBJECT
public:
    TxRemDir1F(Session& session, const QString& remoteDir, QWidget* parent = nullptr);
    ~TxRemDir1F() override;

    // Asks the server for the listing (27001) and shows the files directly
    // in the remote folder; no answer keeps the previous listing.
    void LoadRemoteList();
    // Sends these local files (of the local folder) to the remote folder.
    void SendFiles(const QStringList& names);
    // Fetches these remote files into the local folder.
    void FetchFiles(const QStringList& names);
    // Asks, then deletes the selected remote files (27088).
    void DeleteSelected();

    QStringList RemoteNames() const;
    QStringList SelectedRemote() const;
    void SelectRemote(const QStringList& names);
    std::int64_t RemoteTotalBytes() const { return remoteBytes_; }

    LocalFilePane* LocalPane() const { return local_; }
    QTreeWidget* RemoteList() const { return remote_; }
    QLineEdit* edRemotePath() const { return edRemotePath_; }
    QLineEdit* edSize() const { return edSize_; }
    QPushButton* btnSend() const { return btnSend_; }
    QPushButton* btnGet() const { return btnGet_; }
    QPushButton* btnDelete() const { return btnDelete_; }

    UserPrompts prompts;

    static QString LocalFolderValue() { return QStringLiteral("REMDIR_LocDir1"); }
    static QString SendFailedText() { return QStringLiteral("Failed to send file to server."); }
    static QString GetFailedText() { return QStringLiteral("Failed to get file from server."); }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Session& session_;
    QString remoteDir_;
    bool opened_ = false;
    std::int64_t remoteBytes_ = 0;
    LocalFilePane* local_ = nullptr;
    QTreeWidget* remote_ = nullptr;
    QLineEdit* edRemotePath_ = nullptr;
    QLineEdit* edSize_ = nullptr;
    QPushButton* btnSend_ = nullptr;
    QPushButton* btnGet_ = nullptr;
    QPushButton* btnDelete_ = nullptr;
};

// Opens the window for the user's remote folder.
void ShowRemoteFiles(Session& session, const QString& remoteDir);

}  // namespace velmora
