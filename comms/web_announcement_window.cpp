/*
 * Implements the window that publishes an announcement: the local pane on the left, and on the
 * right the title, expiry date, HTML file, picture file and further files, filled by dragging
 * files from the local list or by activating them. PublishClick checks the fields, asking the user
 * where a rule can be waived, sends each listed file from the local folder to the publish folder
 * on the server, then inserts the announcement row, commits and sends the server a message. The
 * event filter routes drags, drops and the Delete key of the three file targets, and prompts let
 * tests answer in the user's place.
 */
#include "comms/web_announcement_window.h"

#include <QDate>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "comms/local_file_pane.h"
#include "data/client_socket.h"
#include "data/data_hooks.h"
#include "data/db_error.h"
#include "data/session.h"
#include "data/sql_helpers.h"
#include "data/statements.h"
#include "dialogs/date_edit.h"
#include "domain/announcement_rules.h"
#include "domain/remote_file_rules.h"
#include "util/strings.h"

namespace velmora {

namespace {
// Message code sent once the row is committed; kPublishFolder is the remote folder the files are
// put into.
inline constexpr int kPublishWebAnnouncements = 27901;
const QString kPublishFolder = QStringLiteral("NETPOST");
}  // namespace

TQV3WWW1F::TQV3WWW1F(Session& session, QWidget* parent) : TF102Form(parent), session_(session) {
    setObjectName(QStringLiteral("TQV3WWW1F"));
    setWindowTitle(QStringLiteral("Δημοσίευση νέας Ανακοίνωσης στον Web Server"));
    local_ = new LocalFilePane(this);
    // The local list is only a drag source; drops are handled by this window's event filter.
    local_->List()->setDragEnabled(true);
    local_->List()->setDragDropMode(QAbstractItemView::DragOnly);
    // Activating a file in the local pane adds it to the further files.
    connect(local_, &LocalFilePane::fileActivated, this, [this](const QString& name) { AddFurtherFile(name); });

    edTitle_ = new QLineEdit(this);
    edTitle_->setObjectName(QStringLiteral("edTitle"));
    edExpiry_ = new TETDTEdit(this);
    edExpiry_->setObjectName(QStringLiteral("edExpiry"));
    edHtml_ = new QLineEdit(this);
    edHtml_->setObjectName(QStringLiteral("edHtml"));
    edImage_ = new QLineEdit(this);
    edImage_->setObjectName(QStringLiteral("edImage"));
    lbFiles_ = new QListWidget(this);
    lbFiles_->setObjectName(QStringLiteral("lbFiles"));
    for (QWidget* target : std::initializer_list<QWidget*>{edHtml_, edImage_, lbFiles_}) {
        target->setAcceptDrops(true);
        // The window filters these targets' events so that it accepts drags only from the local
        // list.
        target->installEventFilter(this);
    }
    for (QLineEdit* e : {edHtml_, edImage_}) e->setReadOnly(true);
    // A list widget gets its drag and drop events on its viewport, so the viewport is filtered too
    // and mapped back to lbFiles_ in eventFilter.
    lbFiles_->viewport()->setAcceptDrops(true);
    lbFiles_->viewport()->installEventFilter(this);
    // btnOK_ is made after every filter is installed; eventFilter takes it being set as the sign
    // that all the widgets it touches exist.
    btnOK_ = new QPushButton(QStringLiteral("ΟΚ"), this);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnOK_->setMinimumHeight(36);
    connect(btnOK_, &QPushButton::clicked, this, [this] { PublishClick(); });

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("Τίτλος Ανακοίνωσης :"), edTitle_);
    form->addRow(QStringLiteral("Ημερομηνία Λήξης :"), edExpiry_);
    form->addRow(QStringLiteral("Αρχείο HTML :"), edHtml_);
    form->addRow(QStringLiteral("Αρχείο Εικόνας :"), edImage_);
    form->addRow(QStringLiteral("Επιπλέον αρχεία :"), lbFiles_);
    auto* right = new QVBoxLayout;
    right->addLayout(form, 1);
    right->addWidget(btnOK_);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(local_, 1);
    layout->addLayout(right, 1);
    resize(1000, 560);
}

void TQV3WWW1F::showEvent(QShowEvent* event) {
    TF102Form::showEvent(event);
    if (opened_) return;
    opened_ = true;
    // The computer's date, not the server's.
    edExpiry_->SetValue(QDate::currentDate().addDays(kAnnouncementDays));
    local_->OpenStoredFolder(LocalFolderSetting(LocalFolderValue()));
}

void TQV3WWW1F::done(int result) {
    StoreLocalFolder(LocalFolderValue(), local_->Folder());
    TF102Form::done(result);
}

void TQV3WWW1F::DropOnEdit(QLineEdit* edit, const QStringList& names) {
    bool tooLong = false;
    // JoinedWebFileNames reports an overlong name through tooLong; then the field keeps its old
    // text.
    const QString joined = JoinedWebFileNames(names, &tooLong);
    if (tooLong) {
        prompts.tell(WebFileNameTooLongText());
        return;
    }
    // An empty drop leaves the field as it was.
    if (!names.isEmpty()) edit->setText(joined);
}

void TQV3WWW1F::DropOnHtml(const QStringList& names) { DropOnEdit(edHtml_, names); }
void TQV3WWW1F::DropOnImage(const QStringList& names) { DropOnEdit(edImage_, names); }

void TQV3WWW1F::DropOnFiles(const QStringList& names) {
    // One overlong name rejects the whole drop, and nothing is added.
    if (AnyWebFileNameTooLong(names)) {
        prompts.tell(WebFileNameTooLongText());
        return;
    }
    lbFiles_->addItems(names);
}

void TQV3WWW1F::AddFurtherFile(const QString& name) {
    const QString trimmed = name.trimmed();
    // Blank names and names already listed are ignored, so activating a file twice adds it once.
    if (trimmed.isEmpty() || FurtherFiles().contains(trimmed)) return;
    lbFiles_->addItem(trimmed);
}

QStringList TQV3WWW1F::FurtherFiles() const {
    QStringList names;
    for (int i = 0; i < lbFiles_->count(); ++i) names.append(lbFiles_->item(i)->text());
    return names;
}

// Builds the insert of one announcement row: user, title, HTML name, picture name, file list and
// expiry date, in that column order.
QString TQV3WWW1F::InsertSQL(const QString& user, const QString& title, const QString& html, const QString& image,
                             const QString& files, const QDate& expiry) {
    return QStringLiteral("insert into WWW_ANAK (USR,TIT,HomePage,Img,fils,DTEND) values (") + SQLQuoteComma(user) +
           SQLQuoteComma(title) + SQLQuoteComma(html) + SQLQuoteComma(image) + SQLQuoteComma(files) +
           SqlDate(expiry) + QStringLiteral(") ");
}

// Returns true only after the row is inserted and committed; any failed check or refused question
// returns false with the window still open.
bool TQV3WWW1F::PublishClick() {
    const QString title = edTitle_->text();
    if (title.isEmpty()) {
        prompts.tell(QStringLiteral("Τίτλος : Υποχρεωτικό"));
        return false;
    }
    // The expiry is checked by its text, so a cleared date field stops publishing.
    if (edExpiry_->text().trimmed().isEmpty()) {
        prompts.tell(QStringLiteral("Ημερομηνία Λήξης. Υποχρεωτικό!"));
        return false;
    }
    const QString html = edHtml_->text();
    const QString image = edImage_->text();
    if (html.isEmpty()) {
        prompts.tell(QStringLiteral("Αρχείο HTML. Υποχρεωτικό!"));
        return false;
    }
    // A picture name with an unknown ending needs a yes, and so does having no picture at all.
    if (!image.isEmpty()) {
        if (!IsKnownPictureName(image) &&
            !prompts.ask(QStringLiteral("Το αρχείο εικόνας δεν έχει κάποια από τις γνωστές καταλήξεις "
                                        "(JPG,JPEG,GIF,BMP). Συνέχεια?")))
            return false;
    } else if (!prompts.ask(QStringLiteral("Δεν έχετε επιλέξει αρχίο εικόνας. Συνέχεια?"))) {
        return false;
    }
    if (!IsKnownHtmlName(html) &&
        !prompts.ask(QStringLiteral(
            "Το αρχείο HTML δεν έχει κάποια από τις γνωστές καταλήξεις (HTM,HTML). Συνέχεια?")))
        return false;
    try {
        // A title already in WWW_ANAK stops publishing before any file is sent.
        if (SelectInt(session_, QStringLiteral("select count(*) from WWW_ANAK where TIT=") + SQLQuote(title)) > 0) {
            prompts.tell(QStringLiteral("Υπάρχει ήδη Ανακοίνωση με τον τίτλο αυτό!"));
            return false;
        }
    } catch (const DbError& e) {
        DataShowMess(e.message());
        return false;
    }
    // Having no further files also needs a yes.
    if (lbFiles_->count() == 0 &&
        !prompts.ask(QStringLiteral("Δεν έχετε επιλέξει επιπλέον αρχεία για μεταφόρά. Συνέχεια?")))
        return false;
    // The list WithPublishedFiles builds from the further files, the picture and the HTML name
    // replaces the list widget's contents, is sent file by file and, joined with semicolons, is
    // stored in the row.
    const QStringList files = WithPublishedFiles(FurtherFiles(), image, html);
    lbFiles_->clear();
    lbFiles_->addItems(files);
    const QString fileList = files.join(QLatin1Char(';'));
    const QDate expiry = edExpiry_->Value();

    ClientSocket* socket = session_.Socket();
    for (const QString& name : files) {
        QFile file(JoinPath(local_->Folder(), name));
        try {
            // A file that cannot be opened, or no connection, is raised as DbError so the one
            // handler below reports it like a server refusal.
            if (!file.open(QIODevice::ReadOnly)) throw DbError(name + QStringLiteral(": ") + file.errorString());
            if (socket == nullptr) throw DbError(QStringLiteral("not connected"));
            // The remote name joins the publish folder and the file name with a backslash,
            // whatever the local separator.
            socket->PutFile(kPublishFolder + QLatin1Char('\\') + name, file.readAll());
        } catch (const DbError& e) {
            // The others are still sent; the server's reason is shown too.
            prompts.tell(QStringLiteral("Failed to send file to server.") + QLatin1Char('\n') + e.message());
        }
    }
    try {
        // The insert and commit run after the sends whatever their outcome; the publish message
        // follows only when there is a connection.
        ExecStatement(session_, InsertSQL(session_.LoginUser(), title, html, image, fileList, expiry), false);
        ExecStatement(session_, QStringLiteral("commit"), false);
        if (socket) socket->SendCodedMessage(kPublishWebAnnouncements, QString());
    } catch (const DbError& e) {
        // A database failure returns false and keeps the window open.
        DataShowMess(e.message());
        return false;
    }
    prompts.tell(QStringLiteral("Η μεταφορά έγινε"));
    accept();
    return true;
}

bool TQV3WWW1F::eventFilter(QObject* watched, QEvent* event) {
    // Events of the window itself come while it is still being built.
    if (btnOK_ == nullptr) return TF102Form::eventFilter(watched, event);
    // Events on the list's viewport are treated as the list's own.
    QWidget* target = watched == lbFiles_->viewport() ? lbFiles_ : qobject_cast<QWidget*>(watched);
    const bool dropTarget = target == edHtml_ || target == edImage_ || target == lbFiles_;
    if (dropTarget && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)) {
        auto* drag = static_cast<QDropEvent*>(event);
        // Only drags from the local list are accepted; any other goes to the base filter.
        if (drag->source() == local_->List()) {
            drag->acceptProposedAction();
            return true;
        }
    }
    if (dropTarget && event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        if (drop->source() == local_->List()) {
            // The drop takes the local list's selected files, not the dragged data, and
            // SelectedFiles leaves folders out.
            const QStringList names = local_->SelectedFiles();
            if (target == edHtml_) DropOnHtml(names);
            else if (target == edImage_) DropOnImage(names);
            else DropOnFiles(names);
            drop->acceptProposedAction();
            return true;
        }
    }
    // Delete clears a file field or removes the current further file; with no current item the
    // delete does nothing.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        if (target == edHtml_ || target == edImage_) {
            static_cast<QLineEdit*>(target)->clear();
            return true;
        }
        if (target == lbFiles_) {
            delete lbFiles_->currentItem();
            return true;
        }
    }
    return TF102Form::eventFilter(watched, event);
}

void ShowWebAnnouncement(Session& session) {
    TQV3WWW1F window(session);
    window.exec();
}

}  // namespace velmora
