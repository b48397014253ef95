#pragma once
// The local pane of the two-pane file windows (remote files, web
// announcements): a "drive" combo with the file-system roots and the home
// folder, an up-folder button, the folder's path and its entries (folders
// first, then by name without regard to case).

#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace velmora {

// The columns of both panes' lists.
QStringList FileListTitles();
// The width a list wants in its font: a name of 32 characters with its
// icon, the size, the date and time, a type of 24 characters, and a
// vertical scroll bar.
int FileListWantedWidth(const QTreeWidget& list);
// The per-user setting that keeps a window's local folder.
QString LocalFolderSetting(const QString& valueName);
void StoreLocalFolder(const QString& valueName, const QString& folder);

class LocalFilePane : public QWidget {
    Q_OBJECT
public:
    explicit LocalFilePane(QWidget* parent = nullptr);

    // Opens the folder the window kept: when it exists its root is chosen
    // in the drive combo; otherwise the chosen root is opened.
    void OpenStoredFolder(const QString& folder);
    // Lists a folder; one that does not exist leaves the list empty.
    void LoadFolder(const QString& folder);
    void Reload() { LoadFolder(folder_); }
    void GoUp();
    QString Folder() const { return folder_; }
    // The selected files' names (folders are left out).
    QStringList SelectedFiles() const;
    // Selects the entries with these names.
    void Select(const QStringList& names);
    QStringList EntryNames() const;

    QComboBox* cbDrive() const { return cbDrive_; }
    QToolButton* sbUp() const { return sbUp_; }
    QLineEdit* edPath() const { return edPath_; }
    QTreeWidget* List() const { return list_; }

    // The roots the drive combo offers: "/", the mounted file systems and the
    // home folder.
    static QStringList Roots();

signals:
    // Double-click or Enter on a file.
    void fileActivated(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Activate(QTreeWidgetItem* item);
    void DriveChosen(int index);

    QString folder_;
    QComboBox* cbDrive_;
    QToolButton* sbUp_;
    QLineEdit* edPath_;
    QTreeWidget* list_;
};

}  // namespace velmora
