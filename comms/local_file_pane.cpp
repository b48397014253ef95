/*
 * Implements the local file pane: a drive combo of roots, an up button, a read-only path field and
 * a flat list of the current folder's entries. The current folder lives in folder_, and every move
 * (drive choice, up, Enter or double-click on a folder, reload) goes through LoadFolder, which
 * rebuilds the list from disk. Files activated by Enter or double-click leave through
 * fileActivated, and the owning window reads the selection back through SelectedFiles. Free
 * helpers here give the shared column titles, a list's wanted width and the per-user setting that
 * keeps a window's local folder.
 */
#include "comms/local_file_pane.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QSettings>
#include <QStorageInfo>
#include <QToolButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "comms/file_list_item.h"
#include "dialogs/f102_form.h"
#include "dialogs/image_holder.h"
#include "domain/remote_file_rules.h"
#include "util/dates.h"

namespace velmora {

QStringList FileListTitles() {
    return {QStringLiteral("Όνομα Αρχείου"), QStringLiteral("(KB)"), QStringLiteral("Ημ/νία Μεταβολής"),
            QStringLiteral("Ιδιότητες")};
}

// Example: with a 7-pixel digit, 16-pixel icons, a 17-pixel scroll bar and a 1-pixel frame, the
// width is (81 + 4) × 7 + 16 + 17 + 2 = 630 pixels.
int FileListWantedWidth(const QTreeWidget& list) {
    const int digit = list.fontMetrics().horizontalAdvance(QLatin1Char('0'));
    constexpr int kChars = 32 + 6 + 19 + 24;
    // Each column's margins take about a character.
    return (kChars + 4) * digit + list.iconSize().width() + list.verticalScrollBar()->sizeHint().width() +
           2 * list.frameWidth();
}

namespace {
// Every call opens the same per-user INI store, so a folder written by StoreLocalFolder is read
// back by LocalFolderSetting in a later session.
QSettings UserSettings() { return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Kelvox")); }
// Every window's value name gets the same fixed prefix, so each window keeps its own folder under
// one store.
QString SettingName(const QString& valueName) { return QStringLiteral("QV3STUD") + valueName; }
}  // namespace

QString LocalFolderSetting(const QString& valueName) {
    // An unset key gives an empty string, which OpenStoredFolder treats as no kept folder.
    return UserSettings().value(SettingName(valueName)).toString();
}

void StoreLocalFolder(const QString& valueName, const QString& folder) {
    QSettings settings = UserSettings();
    settings.setValue(SettingName(valueName), folder);
    settings.sync();
}

LocalFilePane::LocalFilePane(QWidget* parent) : QWidget(parent) {
    cbDrive_ = new QComboBox(this);
    cbDrive_->setObjectName(QStringLiteral("cbDrive"));
    // The combo is filled before its signal is connected, so the first current-index change does
    // not reach DriveChosen.
    cbDrive_->addItems(Roots());
    sbUp_ = new QToolButton(this);
    sbUp_->setObjectName(QStringLiteral("sbUp"));
    sbUp_->setToolTip(QStringLiteral("Επάνω"));
    if (TxImgF* images = ImgF()) sbUp_->setIcon(images->Picture(TxImgF::Image::kUpFolder));
    else sbUp_->setText(QStringLiteral(".."));
    edPath_ = new QLineEdit(this);
    edPath_->setObjectName(QStringLiteral("edLocalPath"));
    edPath_->setReadOnly(true);
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("lvLocal"));
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setHeaderLabels(FileListTitles());
    list_->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    // Sorting stays off because LoadFolder sorts the items itself before adding them.
    list_->setSortingEnabled(false);
    // The pane filters the list's key presses so that Backspace and Enter move between folders
    // instead of reaching the list.
    list_->installEventFilter(this);
    list_->setProperty("tag", kKeepEnterTag);  // Enter opens the entry
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) { Activate(item); });
    connect(sbUp_, &QToolButton::clicked, this, [this] { GoUp(); });
    connect(cbDrive_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) { DriveChosen(i); });

    auto* top = new QHBoxLayout;
    top->addWidget(cbDrive_, 1);
    top->addWidget(sbUp_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(edPath_);
    layout->addWidget(list_, 1);
}

// Starts with "/", adds each valid, ready volume outside the kernel and runtime trees, then the
// home folder; duplicates are skipped, so "/" appears once even though the root volume reports it
// too.
QStringList LocalFilePane::Roots() {
    QStringList roots{QStringLiteral("/")};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady()) continue;
        const QString root = volume.rootPath();
        // Kernel and runtime file systems are no place for a user's files.
        if (root.startsWith(QLatin1String("/proc")) || root.startsWith(QLatin1String("/sys")) ||
            root.startsWith(QLatin1String("/dev")) || root.startsWith(QLatin1String("/run")))
            continue;
        if (!roots.contains(root)) roots.append(root);
    }
    const QString home = QDir::homePath();
    if (!roots.contains(home)) roots.append(home);
    return roots;
}

void LocalFilePane::OpenStoredFolder(const QString& folder) {
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        // The longest root the folder lies under is its "drive".
        int best = 0;
        for (int i = 0; i < cbDrive_->count(); ++i) {
            const QString root = cbDrive_->itemText(i);
            if ((folder == root || folder.startsWith(JoinPath(root, QString()))) &&
                root.size() >= cbDrive_->itemText(best).size())
                best = i;
        }
        // Signals are blocked so that setting the drive here does not call DriveChosen, which
        // could list the root before the kept folder.
        const QSignalBlocker block(cbDrive_);
        cbDrive_->setCurrentIndex(best);
        LoadFolder(folder);
    } else {
        // A missing or empty kept folder falls back to the root the combo shows, the first one on
        // a fresh window.
        LoadFolder(cbDrive_->currentText());
    }
}

void LocalFilePane::DriveChosen(int index) {
    // Building the window fills the combo before this is connected and
    // places it on the kept folder's drive with its signals blocked, so every
    // change that reaches here is the user's.
    const QString root = cbDrive_->itemText(index);
    // A drive that already holds the current folder leaves the listing as it is; any other drive
    // opens at its root.
    if (!(folder_ == root || folder_.startsWith(JoinPath(root, QString())))) LoadFolder(root);
}

void LocalFilePane::LoadFolder(const QString& folder) {
    // folder_ and the path field take the name even when the folder does not exist, so GoUp and
    // Reload work from the name asked for.
    folder_ = folder;
    edPath_->setText(folder);
    list_->clear();
    // Clearing comes first, so a missing folder leaves an empty list.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
    // The wait cursor is set only after the early return, so each set is matched by the restore at
    // the end.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    QList<QTreeWidgetItem*> items;
    items.reserve(entries.size());
    for (const QFileInfo& info : entries)
        items.append(new FileListItem(info.fileName(), info.isDir(), info.isDir() ? -1 : info.size(),
                                      info.lastModified()));
    std::sort(items.begin(), items.end(),
              [](QTreeWidgetItem* a, QTreeWidgetItem* b) { return *static_cast<FileListItem*>(a) < *b; });
    list_->addTopLevelItems(items);
    // Each column is fitted to its widest entry once all the items are in.
    for (int c = 0; c < list_->columnCount(); ++c) list_->resizeColumnToContents(c);
    QGuiApplication::restoreOverrideCursor();
}

void LocalFilePane::GoUp() { LoadFolder(ParentFolder(folder_)); }

QStringList LocalFilePane::SelectedFiles() const {
    QStringList names;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        // Within this file only LoadFolder adds items, each a FileListItem, which this cast relies
        // on.
        auto* item = static_cast<FileListItem*>(list_->topLevelItem(i));
        if (item->isSelected() && !item->IsFolder()) names.append(item->Name());
    }
    return names;
}

// Matching is exact, case included, unlike the sort; names not in the list are ignored.
void LocalFilePane::Select(const QStringList& names) {
    list_->clearSelection();
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        auto* item = static_cast<FileListItem*>(list_->topLevelItem(i));
        if (names.contains(item->Name())) item->setSelected(true);
    }
}

QStringList LocalFilePane::EntryNames() const {
    QStringList names;
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
        names.append(static_cast<FileListItem*>(list_->topLevelItem(i))->Name());
    return names;
}

// A folder opens in the pane; a file is only announced, and the window decides what to do with it.
void LocalFilePane::Activate(QTreeWidgetItem* item) {
    if (item == nullptr) return;
    auto* entry = static_cast<FileListItem*>(item);
    if (entry->IsFolder())
        LoadFolder(JoinPath(folder_, entry->Name()));
    else
        emit fileActivated(entry->Name());
}

// Backspace and Enter are consumed so the list does not also act on them; other keys and other
// watched objects go to the base filter.
bool LocalFilePane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Backspace) {
            GoUp();
            return true;
        }
        // Enter acts on the current item, which need not be selected, not on the selection.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Activate(list_->currentItem());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace velmora
