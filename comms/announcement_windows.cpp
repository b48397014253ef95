/*
 * Builds two modal windows over the ANAKOIN table: TQV3InAnakoinF inserts one announcement and
 * TQV3ANAKOINF searches and lists them. In the entry window, each combo choice updates aboutType_
 * or subject_ and reruns RunPanelLogic. RunPanelLogic asks PanelsFor which panels to enable, what
 * to preselect and where to put focus, and loads the course list when it is needed. SaveClick lets
 * PrepareAnnouncement refuse the entry or supply the subject and text, then runs the insert and a
 * commit. The list window turns its filters into one SELECT, opens it into a read-only dataset
 * shown in a grid, and opens a row's URL on double-click. NewAnnouncement and ShowAnnouncements
 * load the session's lookup lists before the constructors read them.
 */
#include "comms/announcement_windows.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "comms/comms_grid.h"
#include "controls/data_grid.h"
#include "controls/mapped_combo.h"
#include "controls/period_edit.h"
#include "data/data_hooks.h"
#include "data/db_error.h"
#include "data/lookup_tables.h"
#include "data/query_dataset.h"
#include "data/session.h"
#include "data/sql_helpers.h"
#include "data/statements.h"
#include "dialogs/date_edit.h"
#include "dialogs/message_window.h"
#include "domain/announcement_rules.h"
#include "util/startup.h"
#include "util/strings.h"

namespace velmora {

namespace {

// The announcement list's columns.
const QList<GridColumn>& AnnouncementListColumns() {
    // Each entry pairs an ANAKOIN field with its caption and a width. The static list is built
    // once and shared by the initial window widening and by each search result.
    static const QList<GridColumn> columns{{QStringLiteral("ID"), QStringLiteral("ID"), 5, {}},
                                           {QStringLiteral("APOSTID"), QStringLiteral("Αποστολέας"), 8, {}},
                                           {QStringLiteral("AFORAID"), QStringLiteral("Αφορά"), 6, {}},
                                           {QStringLiteral("DSC"), QStringLiteral("Κείμενο"), 60, {}},
                                           {QStringLiteral("URL"), QStringLiteral("link"), 50, {}},
                                           {QStringLiteral("DTEND"), QStringLiteral("Ημ.Λήξης"), 10, {}},
                                           // Wide enough for the time of entry as well as its day.
                                           {QStringLiteral("DTIN"), QStringLiteral("Ημ.Κατχ"), 19, {}}};
    return columns;
}
// The word-wrapped text gives way down to this many characters, so that the
// link and the dates stay in view on a smaller screen.
constexpr int kTextLeastChars = 30;

// A panel of one labelled row; its label right-aligned at a common width.
QWidget* LabelledPanel(QWidget* parent, const QString& name, const QString& caption, QWidget* field,
                       QWidget* extra = nullptr) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 2, 4, 2);
    auto* label = new QLabel(caption, panel);
    label->setMinimumWidth(90);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(label);
    // The field gets stretch 1 so it takes the width the label leaves. The optional extra widget,
    // such as the exit button, sits at the right end.
    row->addWidget(field, 1);
    if (extra) row->addWidget(extra);
    return panel;
}

}  // namespace

// ---- TQV3InAnakoinF

TQV3InAnakoinF::TQV3InAnakoinF(Session& session, int aboutType, const QString& sender, const QString& subject,
                               const QString& classCode, int linkFlag, QWidget* parent)
    : TF102Form(parent),
      session_(session),
      sender_(sender),
      subject_(subject),
      classCode_(classCode),
      aboutType_(aboutType),
      linkFlag_(linkFlag) {
    setObjectName(QStringLiteral("TQV3InAnakoinF"));
    setWindowTitle(QStringLiteral("Καταχώρηση νέας ανακοίνωσης"));

    edSender_ = new QLineEdit(this);
    edSender_->setObjectName(QStringLiteral("edSender"));
    // The box only shows the sender. The insert reads sender_, so any text in this box never
    // reaches the row.
    edSender_->setEnabled(false);
    btnExit_ = new QPushButton(QStringLiteral("Έξοδος"), this);
    btnExit_->setObjectName(QStringLiteral("btnExit"));
    connect(btnExit_, &QPushButton::clicked, this, &QDialog::reject);

    cbAfora_ = new TETwwDBCBox1(this);
    cbAfora_->setObjectName(QStringLiteral("cbAfora"));
    cbAfora_->SetDropDownList(true);
    // The items come from the session's lookup lists, which NewAnnouncement loads before it
    // constructs the window.
    cbAfora_->SetItems(session_.Lists().Items(QStringLiteral("dbc_ANAK_AFORA_TYPE")));
    cbDept_ = new TETwwDBCBox1(this);
    cbDept_->setObjectName(QStringLiteral("cbDept"));
    cbDept_->SetDropDownList(true);
    cbDept_->SetItems(session_.Lists().Items(QStringLiteral("dbc_DEPT1")));
    cbCourse_ = new TETwwDBCBox1(this);
    cbCourse_->setObjectName(QStringLiteral("cbCourse"));
    // No items are set here; LoadCourses fills this combo once PanelsFor reports that courses are
    // needed.
    cbCourse_->SetDropDownList(true);
    cbCourse_->setMaxVisibleItems(25);
    // Each choice rewrites aboutType_ or subject_ and reruns RunPanelLogic, so the panels always
    // follow the latest state.
    connect(cbAfora_, &TETwwDBCBox1::valueChosen, this, [this](const QString& v) { AboutTypeChosen(v); });
    connect(cbDept_, &TETwwDBCBox1::valueChosen, this, [this](const QString& v) { DepartmentChosen(v); });
    connect(cbCourse_, &TETwwDBCBox1::valueChosen, this, [this](const QString& v) { CourseChosen(v); });

    edTitle_ = new QLineEdit(this);
    edTitle_->setObjectName(QStringLiteral("edTitle"));
    mmText_ = new QPlainTextEdit(this);
    mmText_->setObjectName(QStringLiteral("mmText"));
    mmText_->setProperty("tag", kKeepEnterTag);  // Enter starts a new line here
    edURL_ = new QLineEdit(this);
    edURL_->setObjectName(QStringLiteral("edURL"));
    edExpiry_ = new TETDTEdit(this);
    edExpiry_->setObjectName(QStringLiteral("edExpiry"));
    edExpiry_->SetAccept0(true);
    btnSave_ = new QPushButton(QStringLiteral("Καταχώρηση"), this);
    btnSave_->setObjectName(QStringLiteral("btnSave"));
    btnSave_->setDefault(true);
    btnSave_->setMinimumHeight(40);
    connect(btnSave_, &QPushButton::clicked, this, [this] { SaveClick(); });

    auto* pnlSender = LabelledPanel(this, QStringLiteral("pnlSender"), QStringLiteral("Αποστολέας :"), edSender_,
                                    btnExit_);
    pnlAfora_ = LabelledPanel(this, QStringLiteral("pnlAfora"), QStringLiteral("Αφορά :"), cbAfora_);
    pnlDept_ = LabelledPanel(this, QStringLiteral("pnlDept"), QStringLiteral("Τμήμα :"), cbDept_);
    pnlCourse_ = LabelledPanel(this, QStringLiteral("pnlCourse"), QStringLiteral("Μάθημα :"), cbCourse_);

    pnlMain_ = new QWidget(this);
    pnlMain_->setObjectName(QStringLiteral("pnlMain"));
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("Σύντομος Τίτλος :"), edTitle_);
    form->addRow(QStringLiteral("Σύντομο κείμενο ανακοίνωσης :"), mmText_);
    form->addRow(QStringLiteral("URL :"), edURL_);
    form->addRow(QStringLiteral("Ημ. Λήξης :"), edExpiry_);
    auto* mainLayout = new QVBoxLayout(pnlMain_);
    mainLayout->addLayout(form);
    mainLayout->addWidget(btnSave_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnlSender);
    layout->addWidget(pnlAfora_);
    layout->addWidget(pnlDept_);
    layout->addWidget(pnlCourse_);
    // Stretch 1 gives the main panel any extra height, so the text box grows with the window.
    layout->addWidget(pnlMain_, 1);
    resize(640, 520);
}

// Selects active, non-master courses whose ID starts with the prefix, sorted by semester and then
// name. Each row yields the ID and a display text of ID, SEM and NAME joined by dashes. For
// example, prefix 12 becomes the quoted pattern 12% and matches every course ID beginning with 12.
QString TQV3InAnakoinF::CoursesSQL(const QString& prefix) {
    return QStringLiteral("select c1.ID, c1.ID||'-'||c1.SEM||'-'||c1.NAME from DEPTPRG c1  where ID like ") +
           SQLQuote(prefix + QLatin1Char('%')) + QStringLiteral("  and IsMast='0' and IsActive='1' ") +
           QStringLiteral(" order by SEM,NAME ");
}

// The values follow the column order. The first five each go through SQLQuoteComma, and the date
// comes last through SqlDate so no trailing comma remains. The type number is sent as quoted text.
QString TQV3InAnakoinF::InsertSQL(const QString& sender, int aboutType, const QString& subject, const QString& text,
                                  const QString& url, const QDate& expiry) {
    return QStringLiteral("insert into ANAKOIN (APOSTID,AFORA_TYPE,AFORAID,DSC,URL,DTEND) VALUES (") +
           SQLQuoteComma(sender) + SQLQuoteComma(QString::number(aboutType)) + SQLQuoteComma(subject) +
           SQLQuoteComma(text) + SQLQuoteComma(url) + SqlDate(expiry) + QStringLiteral(") ");
}

// The work below runs once, guarded by shown_. The expiry is proposed from the server's date, not
// the local clock. Both combos are cleared so nothing appears chosen.
void TQV3InAnakoinF::showEvent(QShowEvent* event) {
    TF102Form::showEvent(event);
    if (shown_) return;
    edSender_->setText(sender_);
    edExpiry_->SetValue(ProposedExpiry(ServerDate(session_).date()));
    cbDept_->setCurrentIndex(-1);
    cbCourse_->setCurrentIndex(-1);
    // shown_ must be set before RunPanelLogic, which returns at once while it is false.
    shown_ = true;
    RunPanelLogic();
    // The class page is proposed as the link only when linkFlag_ is 1, and only on the first show.
    if (linkFlag_ == 1) edURL_->setText(ClassPageLink(WebServerAddress(), classCode_));
}

// Replaces the course items with the query result and clears the selection. It sets coursesLoaded_
// so PanelsFor stops asking for courses, until DepartmentChosen clears the flag again.
void TQV3InAnakoinF::LoadCourses(const QString& prefix) {
    QStringList items;
    FillItemsFromSQL(session_, &items, CoursesSQL(prefix));
    cbCourse_->SetItems(items);
    cbCourse_->setCurrentIndex(-1);
    coursesLoaded_ = true;
}

void TQV3InAnakoinF::RunPanelLogic() {
    if (!shown_) return;
    // A first pass learns whether courses must be loaded and with which ID prefix. It passes false
    // for "subject is in the list" because the list may not be loaded yet.
    AnnouncementPanels p = PanelsFor(aboutType_, subject_, coursesLoaded_, false);
    if (p.needsCourses) {
        LoadCourses(p.coursePrefix);
    }
    // For the course type, a second pass runs once courses are loaded. It tells PanelsFor whether
    // subject_ matched a course, judged by a non-empty display text.
    if (aboutType_ == afora::kCourse) {
        const bool inList = !cbCourse_->DisplayTextOf(subject_).isEmpty();
        p = PanelsFor(aboutType_, subject_, true, inList);
    }
    // Every panel is disabled first, so a panel ends up enabled only when the final PanelsFor
    // result says so.
    for (QWidget* panel : {pnlAfora_, pnlDept_, pnlCourse_, pnlMain_}) panel->setEnabled(false);
    // The not-chosen type shows as a blank combo instead of its number.
    cbAfora_->SetValue(aboutType_ == afora::kNotChosen ? QString() : QString::number(aboutType_));
    pnlAfora_->setEnabled(p.aboutTypeEnabled);
    pnlCourse_->setVisible(p.courseVisible);
    pnlDept_->setEnabled(p.departmentEnabled);
    pnlCourse_->setEnabled(p.courseEnabled);
    pnlMain_->setEnabled(p.mainEnabled);
    if (!p.department.isEmpty()) cbDept_->SetValue(p.department);
    if (!p.course.isEmpty() && cbCourse_->Value() != p.course) cbCourse_->SetValue(p.course);
    switch (p.focus) {
        case AnnouncementFocus::kAboutType: cbAfora_->setFocus(); break;
        case AnnouncementFocus::kDepartment: cbDept_->setFocus(); break;
        case AnnouncementFocus::kCourse: cbCourse_->setFocus(); break;
        case AnnouncementFocus::kTitle: edTitle_->setFocus(); break;
    }
}

void TQV3InAnakoinF::AboutTypeChosen(const QString& value) {
    // StrInt returns NoInt for text that is not a number, such as an empty choice, and that case
    // becomes 0.
    aboutType_ = StrInt(value) == NoInt ? 0 : StrInt(value);
    RunPanelLogic();
}

void TQV3InAnakoinF::DepartmentChosen(const QString& value) {
    bool reload = false;
    // SubjectAfterDepartment derives the new subject from the old one and the chosen department.
    // When it sets reload, coursesLoaded_ is cleared so the next panel pass can load courses for
    // the new department.
    subject_ = SubjectAfterDepartment(subject_, value, &reload);
    if (reload) coursesLoaded_ = false;
    RunPanelLogic();
}

void TQV3InAnakoinF::CourseChosen(const QString& value) {
    subject_ = value;
    RunPanelLogic();
}

bool TQV3InAnakoinF::SaveClick() {
    const QDate expiry = edExpiry_->Value();
    // PrepareAnnouncement receives only whether the expiry is a valid date. It returns either a
    // refusal text or the subject and text to store.
    const AnnouncementToStore store =
        PrepareAnnouncement(aboutType_, subject_, edTitle_->text(), mmText_->toPlainText(), expiry.isValid());
    // For these three types subject_ becomes "-" here, before the refusal check. The inserted row
    // takes its subject from store.subject.
    if (aboutType_ == afora::kTeachingStaff || aboutType_ == afora::kStudents || aboutType_ == afora::kPersonnel)
        subject_ = QStringLiteral("-");
    if (!store.refusal.isEmpty()) {
        prompts.tell(store.refusal);
        if (store.focusTitle) edTitle_->setFocus();
        return false;
    }
    // The insert and the commit run as two statements. A DbError from either one shows its
    // message, returns false and leaves the window open.
    try {
        ExecStatement(session_,
                      InsertSQL(sender_, aboutType_, store.subject, store.text, edURL_->text(), expiry), false);
        ExecStatement(session_, QStringLiteral("commit"), false);
    } catch (const DbError& e) {
        DataShowMess(e.message());
        return false;
    }
    prompts.tell(QStringLiteral("Η καταχώρηση έγινε"));
    // accept closes the modal window with OK, ending the exec in NewAnnouncement.
    accept();
    return true;
}

void NewAnnouncement(Session& session, int aboutType, const QString& sender, const QString& subject,
                     const QString& classCode, int linkFlag) {
    // An empty sender opens no window at all.
    if (sender.isEmpty()) return;
    // The lookup lists must be loaded before the constructor reads the type and department items.
    session.Lists().Load(session);
    TQV3InAnakoinF window(session, aboutType, sender, subject, classCode, linkFlag);
    window.exec();
}

QString WebServerAddress() { return NamedParam(QStringLiteral("WWW_ServerURL"), QStringLiteral("http://localhost")); }

// ---- TQV3ANAKOINF

TQV3ANAKOINF::TQV3ANAKOINF(Session& session, QWidget* parent) : TF102Form(parent), session_(session) {
    setObjectName(QStringLiteral("TQV3ANAKOINF"));
    setWindowTitle(QStringLiteral("QV3ANAKOINF"));
    // This default can be replaced through the public member. OpenLinkOfRow calls it only when it
    // is set.
    linkOpener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

    cbAfora_ = new TETwwDBCBox1(this);
    cbAfora_->setObjectName(QStringLiteral("cbAfora"));
    cbAfora_->SetDropDownList(true);
    QStringList types = session_.Lists().Items(QStringLiteral("dbc_ANAK_AFORA_TYPE"));
    types.prepend(QStringLiteral("Όλους\t"));
    cbAfora_->SetItems(types);
    // Index 0 selects the prepended entry, so the window starts on it rather than on the first
    // lookup type.
    cbAfora_->setCurrentIndex(0);
    cbDept_ = new TETwwDBCBox1(this);
    cbDept_->setObjectName(QStringLiteral("cbDept"));
    cbDept_->SetDropDownList(true);
    cbDept_->SetItems(session_.Lists().Items(QStringLiteral("dbc_DEPT1")));
    cbDept_->setCurrentIndex(-1);
    edPeriod_ = new TETDTPREdit(this);
    edPeriod_->setObjectName(QStringLiteral("edPeriod"));
    edPeriod_->SetzUseMonths(false);
    chkActive_ = new QCheckBox(QStringLiteral("Μόνο όσες δεν έχουν λήξει"), this);
    chkActive_->setObjectName(QStringLiteral("chkActive"));
    chkActive_->setChecked(true);
    btnSearch_ = new QPushButton(QStringLiteral("Ανεύρεση"), this);
    btnSearch_->setObjectName(QStringLiteral("btnSearch"));
    btnSearch_->setToolTip(QStringLiteral("Εκτύπωση"));
    btnNew_ = new QPushButton(QStringLiteral("Νέα Ανακοίνωση"), this);
    btnNew_->setObjectName(QStringLiteral("btnNew"));
    btnNew_->setToolTip(QStringLiteral("Νέα Εγγραφή"));
    connect(btnSearch_, &QPushButton::clicked, this, [this] { SearchClick(); });
    connect(btnNew_, &QPushButton::clicked, this, [this] { NewClick(); });

    pnlDept_ = LabelledPanel(this, QStringLiteral("pnlDept"), QStringLiteral("Τμήμα :"), cbDept_);
    pnlDept_->setVisible(false);
    // Only types 1 and 2 show the department panel. Any type choice clears the department, so an
    // old department cannot linger into a later search.
    connect(cbAfora_, &TETwwDBCBox1::valueChosen, this, [this](const QString& value) {
        cbDept_->setCurrentIndex(-1);
        pnlDept_->setVisible(value == QLatin1String("1") || value == QLatin1String("2"));
    });

    list_ = new TETASTA(this);
    // The dataset reads through the session's socket and is read-only, so the grid cannot edit
    // announcements.
    list_->SetSocket(session_.Socket());
    list_->SetEditMode(QStringLiteral("Read Only"));
    grid_ = new TETwwDBGrid(this);
    grid_->setObjectName(QStringLiteral("DBG1"));
    grid_->SetDataset(list_);
    grid_->setWordWrap(true);
    // Rows are three text lines plus 6 pixels tall, so the word-wrapped text shows up to three
    // lines.
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().lineSpacing() * 3 + 6);
    grid_->SetYieldingColumn(QStringLiteral("DSC"), kTextLeastChars);
    connect(grid_, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { OpenLinkOfRow(index.row()); });

    auto* top = new QGridLayout;
    auto* aforaLabel = new QLabel(QStringLiteral("Αφορά :"), this);
    aforaLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    top->addWidget(aforaLabel, 0, 0);
    top->addWidget(cbAfora_, 0, 1);
    auto* periodLabel = new QLabel(QStringLiteral("Ημ/νία καταχώρησης :"), this);
    periodLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    top->addWidget(periodLabel, 0, 2);
    top->addWidget(edPeriod_, 0, 3);
    top->addWidget(chkActive_, 0, 4);
    top->addWidget(btnSearch_, 0, 5);
    top->addWidget(btnNew_, 0, 6);
    top->addWidget(pnlDept_, 1, 0, 1, 2);
    top->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    resize(1200, 640);
    // As wide as its columns want, up to the screen's width, before any row is read.
    WidenWindowToColumns(*this, *grid_, AnnouncementListColumns());
}

// The "where 1=1" lets each filter be appended with AND. For example, type 2, visible department
// 12 and the active box give AFORA_TYPE equal to 2, AFORAID like 12%, and DTEnd on or after today.
QString TQV3ANAKOINF::SearchSQL() const {
    QString sql = QStringLiteral("select c1.* from ANAKOIN c1 where 1=1 ");
    const QString type = cbAfora_->Value();
    if (!type.isEmpty()) sql += QStringLiteral(" AND ") + QStringLiteral("c1.AFORA_TYPE=") + SQLQuote(type);
    // Visibility is judged relative to this window, so it works before the window is shown. A
    // hidden panel's leftover value is then ignored.
    const QString dept = pnlDept_->isVisibleTo(const_cast<TQV3ANAKOINF*>(this)) ? cbDept_->Value() : QString();
    if (!dept.isEmpty()) sql += QStringLiteral(" AND ") + QStringLiteral("c1.AFORAID like ") + SQLQuote(dept + "%");
    // Expiry is compared with the database's own date, truncated to the day, so an announcement
    // ending today still counts as active.
    if (chkActive_->isChecked()) sql += QStringLiteral(" AND ") + QStringLiteral("c1.DTEnd>=TRUNC(SYSDATE)");
    const QString range = DateRangeCond(QStringLiteral("TRUNC(c1.DTIN)"), edPeriod_->Period());
    // A period that yields only blanks adds no date condition.
    if (!range.trimmed().isEmpty()) sql += QStringLiteral(" AND ") + range;
    // The newest entries come first.
    return sql + QStringLiteral(" order by c1.DTIN DESC");
}

void TQV3ANAKOINF::SearchClick() {
    try {
        // On a database error the message is shown and the grid columns are left as they were.
        OpenSQL(*list_, SearchSQL());
    } catch (const DbError& e) {
        DataShowMess(e.message());
        return;
    }
    // The column captions and widths are reapplied after each successful open.
    ShowCommsColumns(*grid_, AnnouncementListColumns());
}

// The logged-in user is the sender. No type, subject or class is preset, and no link is proposed.
// The list is not searched again after the window closes.
void TQV3ANAKOINF::NewClick() { NewAnnouncement(session_, afora::kNotChosen, session_.LoginUser(), {}, {}, 0); }

void TQV3ANAKOINF::OpenLinkOfRow(int row) {
    const int field = list_->FindField(QStringLiteral("URL"));
    // A row outside the dataset, or a result without a URL field, does nothing.
    if (row < 0 || row >= list_->RecordCount() || field < 0) return;
    const QString url = VarStr(list_->CellValue(row, field)).trimmed();
    if (url.isEmpty()) return;
    // A link that IsOpenableLink rejects is reported to the user instead of opened.
    if (!IsOpenableLink(url)) {
        prompts.tell(LinkNotOpenedText(url));
        return;
    }
    // The URL is parsed in strict mode before it is handed to linkOpener.
    if (linkOpener) linkOpener(QUrl(url, QUrl::StrictMode));
}

void ShowAnnouncements(Session& session) {
    // The lookup lists are loaded first because the constructor reads the type and department
    // items.
    session.Lists().Load(session);
    TQV3ANAKOINF window(session);
    window.exec();
}

}  // namespace velmora
