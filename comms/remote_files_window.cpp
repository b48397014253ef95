/*
 * Implements the remote files window: the local pane on the left, send and fetch buttons in the
 * middle, and on the right the remote folder's path, its total size, a delete button and the
 * remote listing. Each server exchange goes through the session's socket and is skipped when there
 * is none; server errors arrive as DbError and are shown through prompts, so tests can answer in
 * the user's place. A send or delete ends by reloading the remote listing, and a fetch that wrote
 * a file reloads the local pane. The first show fills both panes, and closing stores the local
 * folder for the next opening.
 */
#include "comms/remote_files_window.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "comms/file_list_item.h"
#include "comms/local_file_pane.h"
#include "controls/data_grid.h"
#include "data/client_socket.h"
#include "data/db_error.h"
#include "data/session.h"
#include "data/wire_values.h"
#include "dialogs/image_holder.h"
#include "domain/remote_file_rules.h"

namespace velmora {

namespace {

// Request codes sent through SendParamList: one lists the remote folder, the other deletes files.
inline constexpr int kListFolder = 27001;
inline constexpr int kDeleteFiles = 27088;

// Shows the picture when the image holder exists and the short fallback text otherwise, so the
// button shows something either way.
QPushButton* PictureButton(QWidget* parent, const QString& name, TxImgF::Image image, const QString& fallback,
                           const QString& hint) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    if (TxImgF* images = ImgF())
        button->setIcon(images->Picture(image));
    else
        button->setText(fallback);
    button->setToolTip(hint);
    button->setMinimumSize(40, 32);
    return button;
}

// Reads one column of a wire row as text: a missing column, a null cell or a cell of another type
// gives an empty string, so callers need no checks.
QString CellText(const std::vector<wire::Cell>& row, std::size_t column) {
    if (column >= row.size() || !row[column]) return {};
    if (const auto* text = std::get_if<std::string>(&*row[column])) return FromWireText(*text);
    return {};
}

}  // namespace

TxRemDir1F::TxRemDir1F(Session& session, const QString& remoteDir, QWidget* parent)
    : TF102Form(parent), session_(session), remoteDir_(remoteDir) {
    setObjectName(QStringLiteral("TxRemDir1F"));
    setWindowTitle(QStringLiteral("Τα απομακρυσμένα αρχεία μου"));

    local_ = new LocalFilePane(this);
    // Enter or double-click on a local file sends just that file.
    connect(local_, &LocalFilePane::fileActivated, this, [this](const QString& name) { SendFiles({name}); });

    btnSend_ = PictureButton(this, QStringLiteral("btnSend"), TxImgF::Image::kSend, QStringLiteral("→"),
                             QStringLiteral("Αποστολή"));
    btnGet_ = PictureButton(this, QStringLiteral("btnGet"), TxImgF::Image::kFetch, QStringLiteral("←"),
                            QStringLiteral("Λήψη"));
    connect(btnSend_, &QPushButton::clicked, this, [this] { SendFiles(local_->SelectedFiles()); });
    connect(btnGet_, &QPushButton::clicked, this, [this] { FetchFiles(SelectedRemote()); });

    edRemotePath_ = new QLineEdit(this);
    edRemotePath_->setObjectName(QStringLiteral("edRemotePath"));
    edRemotePath_->setReadOnly(true);
    edSize_ = new QLineEdit(this);
    edSize_->setObjectName(QStringLiteral("edSize"));
    edSize_->setReadOnly(true);
    edSize_->setAlignment(Qt::AlignRight);
    edSize_->setStyleSheet(QStringLiteral("QLineEdit { background: black; color: white; }"));
    edSize_->setMaximumWidth(110);
    btnDelete_ = PictureButton(this, QStringLiteral("btnDelete"), TxImgF::Image::kDelete, QStringLiteral("X"),
                               QStringLiteral("Διαγραφή Αρχείου/ων"));
    connect(btnDelete_, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    remote_ = new QTreeWidget(this);
    remote_->setObjectName(QStringLiteral("lvRemote"));
    remote_->setRootIsDecorated(false);
    remote_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    remote_->setHeaderLabels(FileListTitles());
    remote_->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    remote_->installEventFilter(this);
    remote_->setProperty("tag", kKeepEnterTag);
    // The null check guards the cast; the fetched file lands in the local pane's folder.
    connect(remote_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        if (item) FetchFiles({static_cast<FileListItem*>(item)->Name()});
    });

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(btnSend_);
    middle->addWidget(btnGet_);
    middle->addStretch();
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(new QLabel(QStringLiteral("Μέγεθος (ΚΒ) :"), this));
    sizeRow->addWidget(edSize_);
    sizeRow->addStretch();
    sizeRow->addWidget(btnDelete_);
    auto* right = new QVBoxLayout;
    right->addWidget(edRemotePath_);
    right->addLayout(sizeRow);
    right->addWidget(remote_, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(local_, 1);
    layout->addLayout(middle);
    layout->addLayout(right, 1);
    resize(1100, 640);
    // Both lists wide enough for their four columns, up to the screen's width.
    const QMargins margins = layout->contentsMargins();
    // Example: with a wanted list width of 630, a 40-pixel send button, 6-pixel spacing and
    // 9-pixel margins, the width asked for is 2 × 630 + 40 + 12 + 18 = 1330 and the height 640.
    GrowWindowOnScreen(*this, QSize(2 * FileListWantedWidth(*remote_) + btnSend_->sizeHint().width() +
                                        2 * layout->spacing() + margins.left() + margins.right(),
                                    640));
}

TxRemDir1F::~TxRemDir1F() = default;

void TxRemDir1F::showEvent(QShowEvent* event) {
    TF102Form::showEvent(event);
    // opened_ limits the listing and the folder loading to the first show, so showing the window
    // again keeps what it holds.
    if (opened_) return;
    opened_ = true;
    edRemotePath_->setText(RemoteFolderText(remoteDir_));
    local_->OpenStoredFolder(LocalFolderSetting(LocalFolderValue()));
    LoadRemoteList();
}

void TxRemDir1F::done(int result) {
    // The local folder is stored however the window closes, accepted or rejected.
    StoreLocalFolder(LocalFolderValue(), local_->Folder());
    TF102Form::done(result);
}

void TxRemDir1F::LoadRemoteList() {
    ClientSocket* socket = session_.Socket();
    if (socket == nullptr) return;
    ParamListResult answer;
    try {
        answer = socket->SendParamList(kListFolder, {QStringLiteral("0"), RemoteFolderText(remoteDir_)});
    } catch (const DbError& e) {
        // No listing: the previous one stays.
        prompts.tell(e.message());
        return;
    }
    // An answer whose first value is "Current", or one with no table, leaves the shown listing and
    // total untouched.
    if (answer.values.value(0) == QLatin1String("Current") || !answer.table) return;
    remote_->clear();
    // The total restarts at zero because it sums only the rows kept below.
    remoteBytes_ = 0;
    QList<QTreeWidgetItem*> items;
    for (const std::vector<wire::Cell>& row : answer.table->rows) {
        // Rows count only when IsDirectRemoteFile accepts columns 0 and 2 for this folder; column
        // 1 is the name shown, 3 the size and 4 the change time.
        if (!IsDirectRemoteFile(CellText(row, 0), CellText(row, 2), remoteDir_)) continue;
        std::int64_t bytes = 0;
        // A missing, null or non-integer size counts as 0 bytes; in the same way a date of another
        // type stays invalid and shows blank.
        if (row.size() > 3 && row[3])
            if (const auto* n = std::get_if<std::int64_t>(&*row[3])) bytes = *n;
        QDateTime changed;
        if (row.size() > 4 && row[4])
            if (const auto* d = std::get_if<wire::DateTime>(&*row[4])) changed = WireToDateTime(*d);
        remoteBytes_ += bytes;
        items.append(new FileListItem(CellText(row, 1), false, bytes, changed));
    }
    std::sort(items.begin(), items.end(),
              [](QTreeWidgetItem* a, QTreeWidgetItem* b) { return *static_cast<FileListItem*>(a) < *b; });
    remote_->addTopLevelItems(items);
    for (int c = 0; c < remote_->columnCount(); ++c) remote_->resizeColumnToContents(c);
    // Example: files of 1000 and 2500 bytes give remoteBytes_ 3500, which FileSizeText turns into
    // the size field's text.
    edSize_->setText(FileSizeText(remoteBytes_));
}

void TxRemDir1F::SendFiles(const QStringList& names) {
    ClientSocket* socket = session_.Socket();
    if (socket == nullptr || names.isEmpty()) return;
    // Each name is resolved in the local pane's folder and folders are skipped; a file that cannot
    // be opened or that the server refuses is reported, and the rest are still sent.
    for (const QString& name : names) {
        const QString path = JoinPath(local_->Folder(), name);
        if (QFileInfo(path).isDir()) continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            prompts.tell(SendFailedText() + QLatin1Char('\n') + name + QStringLiteral(": ") + file.errorString());
            continue;
        }
        try {
            // The whole file is read into memory and stored under the remote folder text followed
            // directly by the name.
            socket->PutFile(RemoteFolderText(remoteDir_) + name, file.readAll());
        } catch (const DbError& e) {
            // The server says why (quota, transfer limit, name).
            prompts.tell(SendFailedText() + QLatin1Char('\n') + e.message());
        }
    }
    // One reload after all the sends, even when every one failed.
    LoadRemoteList();
}

void TxRemDir1F::FetchFiles(const QStringList& names) {
    ClientSocket* socket = session_.Socket();
    if (socket == nullptr || names.isEmpty()) return;
    bool fetched = false;
    for (const QString& name : names) {
        try {
            // QSaveFile replaces the local file only on commit, so a failed write leaves any file
            // of that name as it was.
            const QByteArray content = socket->GetFile(RemoteFolderText(remoteDir_) + name);
            QSaveFile out(JoinPath(local_->Folder(), name));
            // A short write or failed commit is reported like a failed open, with QSaveFile's
            // error text, and the loop goes on with the next name.
            if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit()) {
                prompts.tell(GetFailedText() + QLatin1Char('\n') + name + QStringLiteral(": ") + out.errorString());
                continue;
            }
            fetched = true;
        } catch (const DbError& e) {
            prompts.tell(GetFailedText() + QLatin1Char('\n') + e.message());
        }
    }
    // The local pane is reloaded only when at least one file was written, so its selection
    // survives a fetch where all failed.
    if (fetched) local_->Reload();
}

void TxRemDir1F::DeleteSelected() {
    const QStringList names = SelectedRemote();
    if (names.isEmpty()) return;
    // The question gets the number of selected files; a no sends nothing.
    if (!prompts.ask(DeleteFilesQuestion(static_cast<int>(names.size())))) return;
    ClientSocket* socket = session_.Socket();
    if (socket == nullptr) return;
    try {
        // All names go in one request, joined with semicolons, together with the remote folder as
        // given to the window.
        socket->SendParamList(kDeleteFiles, {names.join(QLatin1Char(';')), remoteDir_});
    } catch (const DbError& e) {
        prompts.tell(e.message());
    }
    // The listing is reloaded even after an error, to show what the server still holds.
    LoadRemoteList();
}

// Names come in the list's shown order.
QStringList TxRemDir1F::RemoteNames() const {
    QStringList names;
    for (int i = 0; i < remote_->topLevelItemCount(); ++i)
        names.append(static_cast<FileListItem*>(remote_->topLevelItem(i))->Name());
    return names;
}

QStringList TxRemDir1F::SelectedRemote() const {
    QStringList names;
    for (int i = 0; i < remote_->topLevelItemCount(); ++i)
        if (remote_->topLevelItem(i)->isSelected())
            names.append(static_cast<FileListItem*>(remote_->topLevelItem(i))->Name());
    return names;
}

// Exact name matches only; names not in the list are ignored.
void TxRemDir1F::SelectRemote(const QStringList& names) {
    remote_->clearSelection();
    for (int i = 0; i < remote_->topLevelItemCount(); ++i)
        if (names.contains(static_cast<FileListItem*>(remote_->topLevelItem(i))->Name()))
            remote_->topLevelItem(i)->setSelected(true);
}

// Delete on the remote list asks and deletes, and the key is consumed whatever the answer.
bool TxRemDir1F::eventFilter(QObject* watched, QEvent* event) {
    if (watched == remote_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        DeleteSelected();
        return true;
    }
    return TF102Form::eventFilter(watched, event);
}

void ShowRemoteFiles(Session& session, const QString& remoteDir) {
    // An empty remote folder opens no window.
    if (remoteDir.isEmpty()) return;
    TxRemDir1F window(session, remoteDir);
    // exec runs the window modally, and it is destroyed when this function returns.
    window.exec();
}

}  // namespace velmora
