/*
 * Two modal staff windows share the STAFF table. The list window builds a filtered, sorted query
 * from category boxes, surname and id-card text, and shows it in a grid. From a chosen row it
 * either returns the row's ID (picker mode) or opens the record editor through editStaff. The
 * editor loads one row by ID into its own dataset, copies fields into widgets in ShowRecord, and
 * copies them back in PutEditsIntoRecord before checking and posting. A user change to any widget
 * switches the record into edit mode, except while showing_ is set. When the editor is given the
 * list's dataset, it can step through the list's rows.
 */
#include "personnel/staff_windows.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "controls/data_grid.h"
#include "controls/dataset_model.h"
#include "controls/mapped_combo.h"
#include "data/data_hooks.h"
#include "data/db_error.h"
#include "data/field_access.h"
#include "data/lookup_tables.h"
#include "data/query_dataset.h"
#include "data/session.h"
#include "data/sql_helpers.h"
#include "data/statements.h"
#include "dialogs/date_edit.h"
#include "dialogs/input_dialogs.h"
#include "dialogs/message_window.h"
#include "domain/staff_codes.h"
#include "util/strings.h"

namespace velmora {

// By default tell shows a message, ask returns the user's confirmation, and choose shows a
// parentless option list starting at index 0. NewRecord reads a negative result from choose as no
// choice.
StaffPrompts::StaffPrompts()
    : tell([](const QString& text) { ShowMess(text); }),
      ask([](const QString& text) { return AskConfirm(text); }),
      choose([](const QStringList& options, const QString& caption) {
          return ChooseOption(nullptr, options, caption, 0);
      }) {}

// ---- TxEDStaf2F

namespace {

// Only the constructor uses this array, to create and place the two date editors; ShowRecord and
// PutEditsIntoRecord find them in edits_ by qobject_cast.
const QString kDateFields[] = {QStringLiteral("ATDT"), QStringLiteral("DTBIRTH")};

QLabel* RightLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

}  // namespace

// Nothing is loaded here; the first showEvent loads code_. A null list leaves the four navigation
// buttons disabled. category_ is used only when the code finds no row and a new record is started.
TxEDStaf2F::TxEDStaf2F(Session& session, const QString& code, TETASTA* list, int category, QWidget* parent)
    : TF102Form(parent), session_(session), code_(code), list_(list), category_(category) {
    setObjectName(QStringLiteral("TxEDStaf2F"));
    setWindowTitle(QStringLiteral("Προσωπικό Ιδρύματος"));
    rec_ = new TETASTA(this);
    rec_->SetSocket(session_.Socket());
    rec_->SetSQL(RecordSQL());
    rec_->SetEditMode(QStringLiteral("After Post"));
    rec_->SetUpdateTableName(QStringLiteral("DT.STAFF"));
    rec_->SetPrimeFields({QStringLiteral("ID")});
    // Every state change of the record recolours the top panel and enables or disables the Edit,
    // Post and Cancel buttons.
    connect(rec_, &Dataset::stateChanged, this, [this] { StateChanged(); });

    top_ = new QWidget(this);
    top_->setObjectName(QStringLiteral("pnlTop"));
    top_->setAutoFillBackground(true);
    edID_ = new QLineEdit(top_);
    edID_->setObjectName(QStringLiteral("edID"));
    edID_->setReadOnly(true);
    QFont bold = edID_->font();
    bold.setBold(true);
    edID_->setFont(bold);
    edID_->setMaximumWidth(120);
    auto* nav = new QHBoxLayout;
    // The steps are the values MoveInList switches on: -2 first, -1 previous, 1 next, 2 last.
    // Adding 2 gives the object names nav0, nav1, nav3 and nav4.
    const std::pair<QString, int> moves[] = {{QStringLiteral("|<"), -2},
                                             {QStringLiteral("<"), -1},
                                             {QStringLiteral(">"), 1},
                                             {QStringLiteral(">|"), 2}};
    for (const auto& [text, step] : moves) {
        auto* b = new QPushButton(text, top_);
        b->setObjectName(QStringLiteral("nav") + QString::number(step + 2));
        b->setEnabled(list_ != nullptr);
        b->setMaximumWidth(40);
        // The init-capture copies each button's step into its own lambda.
        connect(b, &QPushButton::clicked, this, [this, step = step] { MoveInList(step); });
        nav->addWidget(b);
    }
    btnEdit_ = new QPushButton(QStringLiteral("Μεταβολή"), top_);
    btnEdit_->setObjectName(QStringLiteral("btnEdit"));
    btnPost_ = new QPushButton(QStringLiteral("Καταχώρηση"), top_);
    btnPost_->setObjectName(QStringLiteral("btnPost"));
    btnCancel_ = new QPushButton(QStringLiteral("Ακύρωση"), top_);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    connect(btnEdit_, &QPushButton::clicked, this, [this] { EditClick(); });
    connect(btnPost_, &QPushButton::clicked, this, [this] { PostClick(); });
    connect(btnCancel_, &QPushButton::clicked, this, [this] { CancelClick(); });
    auto* topRow = new QHBoxLayout(top_);
    topRow->addWidget(RightLabel(QStringLiteral("Κωδικός :"), top_));
    topRow->addWidget(edID_);
    topRow->addLayout(nav);
    topRow->addStretch();
    topRow->addWidget(btnEdit_);
    topRow->addWidget(btnPost_);
    topRow->addWidget(btnCancel_);

    auto* grid = new QGridLayout;
    int row = 0;
    // Caption and widget take grid columns column*2 and column*2+1, so logical columns 0..2 fill
    // grid columns 0..5; the comment box later spans 1..5.
    auto place = [&](const QString& caption, QWidget* w, int column) {
        grid->addWidget(RightLabel(caption, this), row, column * 2);
        grid->addWidget(w, row, column * 2 + 1);
    };
    auto edit = [&](const QString& caption, const QString& field, int chars, int column,
                    const QString& hint = QString()) {
        // AddEdit also registers the editor in edits_ under the field name, so ShowRecord,
        // PutEditsIntoRecord and Edit reach it.
        QLineEdit* e = AddEdit(field, chars);
        if (!hint.isEmpty()) e->setToolTip(hint);
        place(caption, e, column);
    };
    edit(QStringLiteral("Επίθετο :"), QStringLiteral("EPI"), 30, 0);
    edit(QStringLiteral("Διεύθυνση :"), QStringLiteral("ADDR"), 40, 1);
    edit(QStringLiteral("Ειδικότητα :"), QStringLiteral("SPOYDES"), 64, 2);
    ++row;
    edit(QStringLiteral("Όνομα :"), QStringLiteral("ONO"), 20, 0);
    edit(QStringLiteral("Πόλη :"), QStringLiteral("CITY"), 30, 1);
    const QString taxHint = QStringLiteral("Αριθμός Φορολογικού Μητρώου πχ. 123456789 ή *ΔενΥπάρχει");
    edit(QStringLiteral("ΑΦΜ :"), QStringLiteral("AFM"), 12, 2, taxHint);
    ++row;
    edit(QStringLiteral("Πατρών.:"), QStringLiteral("PATR"), 20, 0);
    edit(QStringLiteral("TK :"), QStringLiteral("TK"), 10, 1);
    edit(QStringLiteral("ΔΟΥ :"), QStringLiteral("DOY"), 30, 2, taxHint);
    ++row;
    edit(QStringLiteral("Μητρών.:"), QStringLiteral("MHTR"), 20, 0);
    edit(QStringLiteral("Τηλ. Οικίας :"), QStringLiteral("TEL"), 20, 1);
    edit(QStringLiteral("ΑΜ ΙΚΑ :"), QStringLiteral("AMIKA"), 8, 2);
    ++row;
    sex_ = new QButtonGroup(this);
    auto* sexBox = new QWidget(this);
    sexBox->setObjectName(QStringLiteral("rgSex"));
    auto* sexRow = new QHBoxLayout(sexBox);
    sexRow->setContentsMargins(0, 0, 0, 0);
    // Button ids are stored as text: PutEditsIntoRecord writes "1" or "0" into SEX, and ShowRecord
    // checks the button whose id text equals the field.
    const std::pair<QString, int> sexes[] = {{QStringLiteral("Άρρεν"), 1}, {QStringLiteral("Θύλη"), 0}};
    for (const auto& [text, id] : sexes) {
        auto* r = new QRadioButton(text, sexBox);
        sex_->addButton(r, id);
        sexRow->addWidget(r);
    }
    place(QString(), sexBox, 0);
    edit(QStringLiteral("Κινητό :"), QStringLiteral("TELMOB"), 20, 1);
    marital_ = new QButtonGroup(this);
    auto* maritalBox = new QWidget(this);
    maritalBox->setObjectName(QStringLiteral("rgMarital"));
    auto* maritalRow = new QHBoxLayout(maritalBox);
    maritalRow->setContentsMargins(0, 0, 0, 0);
    // Ids 0 and 1 are stored in MARITAL as digits, but id 2 is stored as "-". ShowRecord and
    // PutEditsIntoRecord both apply this mapping.
    const std::pair<QString, int> states[] = {
        {QStringLiteral("Έγγαμος"), 1}, {QStringLiteral("Άγαμος"), 0}, {QStringLiteral("Άγνωστη"), 2}};
    for (const auto& [text, id] : states) {
        auto* r = new QRadioButton(text, maritalBox);
        marital_->addButton(r, id);
        maritalRow->addWidget(r);
    }
    place(QString(), maritalBox, 2);
    ++row;
    edit(QStringLiteral("Αριθμ.ΑΤ :"), QStringLiteral("AT"), 12, 0,
         QStringLiteral("Αριθμός Ταυτότητας πχ. Λ123456 ή *ΣΤΡ123"));
    edit(QStringLiteral("Εσωτερ. :"), QStringLiteral("TELEXT"), 8, 1);
    auto combo = [&](const QString& caption, const QString& field, const QString& list, int column) {
        auto* box = new TETwwDBCBox1(this);
        box->setObjectName(QStringLiteral("cb") + field);
        box->SetDropDownList(true);
        // Items come from the session's preloaded lists by list name; PickStaff loads those lists
        // before any window exists.
        box->SetItems(session_.Lists().Items(list));
        // Choosing a value starts editing like any other widget change, and the box is registered
        // in combos_ so it is shown and saved by field.
        connect(box, &TETwwDBCBox1::valueChosen, this, [this] {
            if (!showing_ && rec_->Active() && !rec_->IsEditing()) rec_->Edit();
        });
        combos_[field] = box;
        place(caption, box, column);
    };
    combo(QStringLiteral("Γεν.Εκπαιδ.:"), QStringLiteral("EDUG"), QStringLiteral("dcb_QEDUG"), 2);
    ++row;
    edit(QStringLiteral("Εκδ.Αρχή :"), QStringLiteral("AT2"), 36, 0,
         QStringLiteral("Εκδόυσα Αρχή Αστυνομικής Ταυτότητας"));
    edit(QStringLiteral("email :"), QStringLiteral("MEMAIL"), 64, 1);
    combo(QStringLiteral("Τεχν.Εκπαιδ.:"), QStringLiteral("EDUT"), QStringLiteral("dcb_QEDUT"), 2);
    ++row;
    for (const auto& [caption, field] : {std::pair{QStringLiteral("Ημ.Έκδοσης :"), kDateFields[0]},
                                         std::pair{QStringLiteral("Ημ/νία Γένν. :"), kDateFields[1]}}) {
        auto* date = new TETDTEdit(this);
        date->setObjectName(QStringLiteral("ed") + field);
        date->SetAccept0(true);
        connect(date, &QLineEdit::textEdited, this, [this] {
            if (!showing_ && rec_->Active() && !rec_->IsEditing()) rec_->Edit();
        });
        // Date editors go into edits_ alongside plain line edits, so the loops over edits_ tell
        // them apart by qobject_cast.
        edits_[field] = date;
        place(caption, date, field == kDateFields[0] ? 0 : 1);
    }
    combo(QStringLiteral("Ασφαλ.Ταμείο :"), QStringLiteral("ASFAL"), QStringLiteral("dcb_QASFAL"), 2);
    ++row;
    combo(QStringLiteral("Υπηκοότητα :"), QStringLiteral("YPHKOOT"), QStringLiteral("dcb_YPHKOOT"), 2);
    ++row;
    mmComm_ = new QPlainTextEdit(this);
    mmComm_->setObjectName(QStringLiteral("mmCOMM"));
    mmComm_->setProperty("tag", kKeepEnterTag);
    mmComm_->setMaximumHeight(80);
    // QPlainTextEdit emits textChanged for setPlainText too, so here showing_ is what stops
    // ShowRecord from putting the record into edit mode.
    connect(mmComm_, &QPlainTextEdit::textChanged, this, [this] {
        if (!showing_ && rec_->Active() && !rec_->IsEditing()) rec_->Edit();
    });
    grid->addWidget(RightLabel(QStringLiteral("Παρατηρήσεις/Σχόλια :"), this), row, 0);
    grid->addWidget(mmComm_, row, 1, 1, 5);
    // setChecked does not emit clicked, so only a user's click on a radio button starts editing.
    for (QAbstractButton* b : sex_->buttons() + marital_->buttons())
        connect(b, &QAbstractButton::clicked, this, [this] {
            if (!showing_ && rec_->Active() && !rec_->IsEditing()) rec_->Edit();
        });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top_);
    layout->addLayout(grid);
    layout->addStretch();
    resize(1180, 480);
}

QLineEdit* TxEDStaf2F::AddEdit(const QString& field, int chars) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QStringLiteral("ed") + field);
    e->setMaxLength(chars);
    // textEdited fires only for user typing, not for setText. The Active and IsEditing checks keep
    // Edit from being called on a closed dataset or on one already being edited or inserted.
    connect(e, &QLineEdit::textEdited, this, [this] {
        if (!showing_ && rec_->Active() && !rec_->IsEditing()) rec_->Edit();
    });
    edits_[field] = e;
    return e;
}

// ID is the read-only top box, which is not in edits_. An unknown field gives nullptr, which Focus
// checks before using it.
QLineEdit* TxEDStaf2F::Edit(const QString& field) const {
    if (field == QLatin1String("ID")) return edID_;
    auto it = edits_.find(field);
    return it == edits_.end() ? nullptr : it->second;
}

// LoadRecord binds :ID with SetParam before each open.
QString TxEDStaf2F::RecordSQL() { return QStringLiteral("select * from STAFF where ID=:ID") + QStringLiteral(" order by 1 "); }

// The record loads only on the first show, so showing the window again does not reload it or
// discard edits in progress.
void TxEDStaf2F::showEvent(QShowEvent* event) {
    TF102Form::showEvent(event);
    if (shown_) return;
    shown_ = true;
    LoadRecord(code_);
}

// Pending edits are cancelled without asking. On a database error the message is shown and the
// widgets keep their old contents. An empty code, such as the one AddClick passes, or an ID with
// no row starts a new record of category_.
void TxEDStaf2F::LoadRecord(const QString& code) {
    code_ = code;
    if (rec_->IsEditing()) rec_->Cancel();
    rec_->SetParam(QStringLiteral("ID"), code);
    try {
        OpenQuery(*rec_);
    } catch (const DbError& e) {
        DataShowMess(e.message());
        return;
    }
    if (code.isEmpty() || rec_->RecordCount() == 0) {
        NewRecord(category_);
        return;
    }
    ShowRecord();
    StateChanged();
}

// Category 0 asks the user. Option index 0..2 becomes category 1..3, and a cancelled choice stays
// 0. When StaffPrefix gives no prefix, the appended row gets no ID or KAT. Otherwise the ID comes
// from NextStaffCode applied to the highest existing code with that prefix.
void TxEDStaf2F::NewRecord(int category) {
    if (category == 0) {
        const int chosen = prompts.choose(
            {QStringLiteral("Μόνιμος Καθηγητής"), QStringLiteral("Έκτακτος Καθηγητής"), QStringLiteral("Διοικητικός")},
            QStringLiteral("Επίλεξτε:"));
        category = chosen >= 0 ? chosen + 1 : 0;
    }
    rec_->Append();
    const QString prefix = StaffPrefix(category);
    if (!prefix.isEmpty()) {
        SetFieldStr(*rec_, QStringLiteral("ID"),
                    NextStaffCode(prefix, SelectStr(session_, HighestStaffCodeSQL(prefix))));
        SetFieldStr(*rec_, QStringLiteral("KAT"), prefix);
    }
    ShowRecord();
    StateChanged();
    edits_[QStringLiteral("EPI")]->setFocus();
}

// showing_ is set for the whole fill so the change handlers leave the record's state alone. Date
// editors receive only the date part of the field.
void TxEDStaf2F::ShowRecord() {
    showing_ = true;
    edID_->setText(FieldStr(*rec_, QStringLiteral("ID")));
    for (const auto& [field, edit] : edits_) {
        if (auto* date = qobject_cast<TETDTEdit*>(edit))
            date->SetValue(FieldDate(*rec_, field).date());
        else
            edit->setText(FieldStr(*rec_, field));
    }
    for (const auto& [field, box] : combos_) box->SetValue(FieldStr(*rec_, field));
    mmComm_->setPlainText(FieldStr(*rec_, QStringLiteral("COMM")));
    const QString sex = FieldStr(*rec_, QStringLiteral("SEX"));
    for (QAbstractButton* b : sex_->buttons()) b->setChecked(QString::number(sex_->id(b)) == sex);
    const QString marital = FieldStr(*rec_, QStringLiteral("MARITAL"));
    for (QAbstractButton* b : marital_->buttons()) {
        const int id = marital_->id(b);
        b->setChecked((id == 2 ? QStringLiteral("-") : QString::number(id)) == marital);
    }
    showing_ = false;
}

// Edit mode shows yellow, insert shows green, and any other state shows the default window colour.
// Post and Cancel work only while editing; Edit works only while browsing.
void TxEDStaf2F::StateChanged() {
    QPalette palette = top_->palette();
    switch (rec_->state()) {
        case Dataset::State::kEdit: palette.setColor(QPalette::Window, QColor(255, 255, 160)); break;
        case Dataset::State::kInsert: palette.setColor(QPalette::Window, QColor(160, 255, 160)); break;
        default: palette.setColor(QPalette::Window, QPalette().color(QPalette::Window));
    }
    top_->setPalette(palette);
    btnPost_->setEnabled(rec_->IsEditing());
    btnCancel_->setEnabled(rec_->IsEditing());
    btnEdit_->setEnabled(rec_->state() == Dataset::State::kBrowse);
}

void TxEDStaf2F::SetField(const QString& field, const QString& value) {
    // A field whose current text already equals the widget's value is not written.
    if (FieldStr(*rec_, field) != value) SetFieldStr(*rec_, field, value);
}

// This reverses ShowRecord. A radio group with nothing checked (checkedId -1) leaves SEX or
// MARITAL as it was.
void TxEDStaf2F::PutEditsIntoRecord() {
    for (const auto& [field, edit] : edits_) {
        if (auto* date = qobject_cast<TETDTEdit*>(edit)) {
            const QDate d = date->Value();
            if (FieldDate(*rec_, field).date() != d) SetFieldDate(*rec_, field, d);
        } else {
            SetField(field, edit->text());
        }
    }
    for (const auto& [field, box] : combos_) SetField(field, box->Value());
    SetField(QStringLiteral("COMM"), mmComm_->toPlainText());
    if (sex_->checkedId() >= 0) SetField(QStringLiteral("SEX"), QString::number(sex_->checkedId()));
    if (marital_->checkedId() >= 0)
        SetField(QStringLiteral("MARITAL"),
                 marital_->checkedId() == 2 ? QStringLiteral("-") : QString::number(marital_->checkedId()));
}

void TxEDStaf2F::Focus(const QString& field) {
    if (QLineEdit* e = Edit(field)) e->setFocus();
}

void TxEDStaf2F::EditClick() {
    // Editing can begin only on an open dataset that is browsing and has a row.
    if (rec_->Active() && rec_->state() == Dataset::State::kBrowse && rec_->RecordCount() > 0) rec_->Edit();
}

void TxEDStaf2F::CancelClick() {
    if (!rec_->IsEditing()) return;
    rec_->Cancel();
    ShowRecord();
    StateChanged();
}

// Returns true only after Post succeeds. Any refusal, a declined same-name question or a database
// error returns false and leaves the record in edit mode. The widgets are copied into the record
// first, so the checks and the post see what is on screen.
bool TxEDStaf2F::PostClick() {
    if (!rec_->IsEditing()) return false;
    PutEditsIntoRecord();
    const QString id = FieldStr(*rec_, QStringLiteral("ID"));
    const StaffRecordFields fields{id,
                                   FieldStr(*rec_, QStringLiteral("EPI")),
                                   FieldStr(*rec_, QStringLiteral("ONO")),
                                   FieldStr(*rec_, QStringLiteral("AT")),
                                   FieldStr(*rec_, QStringLiteral("AFM")),
                                   FieldStr(*rec_, QStringLiteral("AMIKA"))};
    StaffCheck check;
    try {
        // The callback reports a duplicate when the count query built from this record's ID, the
        // column and the value returns more than zero.
        check = CheckStaffRecord(fields, [this, &id](const QString& column, const QString& value) {
            return SelectInt(session_, StaffDuplicateSQL(id, column, value)) > 0;
        });
        // The identity card is kept as normalised, the tax number without blanks.
        if (!fields.idCard.trimmed().isEmpty()) {
            // A non-blank id card is written back even when the check refuses the record, so the
            // focus set below lands on the normalised text.
            SetField(QStringLiteral("AT"), check.idCard);
            edits_[QStringLiteral("AT")]->setText(check.idCard);
        }
        if (check.refusal.isEmpty() && fields.taxNumber != check.taxNumber) {
            SetField(QStringLiteral("AFM"), check.taxNumber);
            edits_[QStringLiteral("AFM")]->setText(check.taxNumber);
        }
    } catch (const DbError& e) {
        DataShowMess(e.message());
        return false;
    }
    // check.field names the widget to focus; Edit resolves it and ignores unknown names.
    if (!check.refusal.isEmpty()) {
        prompts.tell(check.refusal);
        Focus(check.field);
        return false;
    }
    // Only a new record is compared by surname and name; one or more matches asks the user, and a
    // "no" cancels the post.
    if (rec_->state() == Dataset::State::kInsert &&
        SelectInt(session_, SameNameSQL(fields.surname, fields.name)) > 0 && !prompts.ask(SameNameQuestion()))
        return false;
    try {
        rec_->Post();
    } catch (const DbError& e) {
        DataShowMess(e.message());
        return false;
    }
    // code_ follows the posted ID so that a later LoadRecord or reload uses it.
    code_ = id;
    StateChanged();
    return true;
}

// Unsaved edits are cancelled without asking. Example: with 5 rows and the list on row 3, step -1
// goes to 2 and step 1 to 4; on row 4, step 1 stays on 4.
void TxEDStaf2F::MoveInList(int step) {
    if (list_ == nullptr || list_->RecordCount() == 0) return;
    if (rec_->IsEditing()) rec_->Cancel();
    const int last = list_->RecordCount() - 1;
    int target = list_->RecNo();
    switch (step) {
        case -2: target = 0; break;
        case -1: target = std::max(0, target - 1); break;
        case 1: target = std::min(last, target + 1); break;
        default: target = last;
    }
    list_->MoveTo(target);
    LoadRecord(FieldStr(*list_, QStringLiteral("ID")));
}

// The window lives on the stack and runs modally, so the call returns only after it closes.
void EditStaff(Session& session, const QString& code, TETASTA* list, int category) {
    TxEDStaf2F window(session, code, list, category);
    window.exec();
}

// ---- TedStaffF

QString TedStaffF::NotAllowedText() {
    return QStringLiteral("Δεν έχετε εξουσιοδότηση να εκτελέσετε την εργασία αυτή!");
}

// When permissions is non-empty, characters 0..2 fix the three category boxes (checked only for
// "1") and lock them. Characters 3 and 4 gate adding and changing. With empty permissions every
// box is checked and enabled, and mid gives empty strings, so adding and changing are allowed.
TedStaffF::TedStaffF(Session& session, const QString& pickerFlag, const QString& permissions, QWidget* parent)
    : TF102Form(parent), session_(session), picker_(pickerFlag), permissions_(permissions) {
    setObjectName(QStringLiteral("TedStaffF"));
    setWindowTitle(QStringLiteral("Προσωπικό ΤΕΙ"));
    // editStaff is a replaceable member; by default it opens the modal editor on this session.
    editStaff = [this](const QString& code, TETASTA* list, int category) {
        EditStaff(session_, code, list, category);
    };
    const QString boxes[] = {QStringLiteral("Μόνιμοι Καθ."), QStringLiteral("Έκτακτοι Καθ."),
                             QStringLiteral("Διοικητικοί")};
    auto* top = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        auto* box = new QCheckBox(boxes[i], this);
        box->setObjectName(QStringLiteral("chkKat") + QString::number(i + 1));
        box->setChecked(true);
        if (!permissions_.isEmpty()) {
            box->setChecked(permissions_.mid(i, 1) == QLatin1String("1"));
            box->setEnabled(false);
        }
        // Any change of category reruns the search at once.
        connect(box, &QCheckBox::clicked, this, [this] { SearchClick(); });
        categories_[static_cast<std::size_t>(i)] = box;
        top->addWidget(box);
    }
    top->addWidget(new QLabel(QStringLiteral("Ταξινόμηση :"), this));
    rbCode_ = new QRadioButton(QStringLiteral("Κωδικός"), this);
    rbCode_->setObjectName(QStringLiteral("rbCode"));
    rbSurname_ = new QRadioButton(QStringLiteral("Επίθετο"), this);
    rbSurname_->setObjectName(QStringLiteral("rbSurname"));
    rbSurname_->setChecked(true);
    // Switching order fires toggled on both radios; only the one turned on searches, so one switch
    // runs a single search.
    connect(rbCode_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) SearchClick();
    });
    connect(rbSurname_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) SearchClick();
    });
    top->addWidget(rbCode_);
    top->addWidget(rbSurname_);
    top->addWidget(new QLabel(QStringLiteral("Επίθετο (F1):"), this));
    edSurname_ = new QLineEdit(this);
    edSurname_->setObjectName(QStringLiteral("edSurname"));
    top->addWidget(edSurname_, 1);
    top->addWidget(new QLabel(QStringLiteral("ΑΔΤ :"), this));
    edAT_ = new QLineEdit(this);
    edAT_->setObjectName(QStringLiteral("edAT"));
    edAT_->setMaximumWidth(100);
    top->addWidget(edAT_);
    for (QLineEdit* e : {edSurname_, edAT_}) {
        // Upper-case input; Enter searches.
        connect(e, &QLineEdit::textEdited, e, [e](const QString& text) {
            const int pos = e->cursorPosition();
            e->setText(text.toUpper());
            e->setCursorPosition(pos);
        });
        e->setProperty("tag", kKeepEnterTag);
        connect(e, &QLineEdit::returnPressed, this, [this] { SearchClick(); });
    }
    auto button = [&](const QString& name, const QString& text, const QString& hint) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setToolTip(hint);
        top->addWidget(b);
        return b;
    };
    connect(button(QStringLiteral("sbSearch"), QStringLiteral("Ανεύρεση"), QStringLiteral("Ανεύρεση")),
            &QPushButton::clicked, this, [this] { SearchClick(); });
    connect(button(QStringLiteral("sbAdd"), QStringLiteral("+"), QStringLiteral("Προσθήκη")), &QPushButton::clicked,
            this, [this] { AddClick(); });
    connect(button(QStringLiteral("sbChange"), QStringLiteral("Μεταβολή"), QStringLiteral("Μεταβολή Εγγραφής")),
            &QPushButton::clicked, this, [this] { ChangeClick(); });
    edCount_ = new QLineEdit(this);
    edCount_->setObjectName(QStringLiteral("edCount"));
    edCount_->setReadOnly(true);
    edCount_->setMaximumWidth(60);
    edCount_->setAlignment(Qt::AlignRight);
    edCount_->setStyleSheet(QStringLiteral("QLineEdit { background: black; color: white; }"));
    top->addWidget(edCount_);

    // Same update table and key as the editor's dataset; the SQL is set anew by each search.
    list_ = new TETASTA(this);
    list_->SetSocket(session_.Socket());
    list_->SetEditMode(QStringLiteral("After Post"));
    list_->SetUpdateTableName(QStringLiteral("DT.STAFF"));
    list_->SetPrimeFields({QStringLiteral("ID")});
    grid_ = new TETwwDBGrid(this);
    grid_->setObjectName(QStringLiteral("DBG1"));
    grid_->SetDataset(list_);
    grid_->setProperty("tag", kKeepEnterTag);
    // The filter lets Enter on the grid choose a row (see eventFilter).
    grid_->installEventFilter(this);
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { ChooseRow(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    resize(1200, 600);
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, edSurname_, [this] { edSurname_->setFocus(); });
    edSurname_->setFocus();
}

// Return or Enter without Shift on the grid chooses the current row and is consumed. Everything
// else, including Shift+Enter, goes to the base filter.
bool TedStaffF::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & Qt::ShiftModifier)) {
            ChooseRow();
            return true;
        }
    }
    return TF102Form::eventFilter(watched, event);
}

// "1=1" lets every filter be appended with AND. Example: with a surname of ΠΑΠ and ordering by
// code, the query ends with " AND " plus the filter on s.UCDSC and then " order by s.ID ". The
// surname is upper-cased before filtering; the id-card text has already been normalised by
// SearchClick.
QString TedStaffF::SearchSQL() const {
    QString sql = QStringLiteral("select s.*, ") + QStringLiteral("F_STAFF_SYMB_AE(s.ID, ") + QStringLiteral("0") +
                  QStringLiteral(") ") + QStringLiteral(" SYMBDEPT_ from STAFF s where 1=1 ");
    const std::array<bool, 3> checked = {categories_[0]->isChecked(), categories_[1]->isChecked(),
                                         categories_[2]->isChecked()};
    const QString kat = StaffCategoryCondition(QStringLiteral("s.KAT"), checked);
    // An empty category condition adds no filter at all.
    if (!kat.isEmpty()) sql += QStringLiteral(" AND ") + kat;
    if (!edSurname_->text().isEmpty())
        sql += QStringLiteral(" AND ") + FilterToWhere(edSurname_->text().toUpper(), QStringLiteral("s.UCDSC"));
    if (!edAT_->text().isEmpty()) sql += QStringLiteral(" AND ") + FilterToWhere(edAT_->text(), QStringLiteral("s.AT"));
    sql += rbCode_->isChecked() ? QStringLiteral(" order by s.ID ") : QStringLiteral(" order by UPPER(s.EPI),UPPER(s.ONO) ");
    return sql;
}

void TedStaffF::SearchClick() {
    // The id-card box is normalised in place, so the text shown is the text searched.
    edAT_->setText(NormalizeIdText(edAT_->text()));
    // The current row's ID is remembered so the same person can be selected again after the
    // reopen.
    const QString keep = list_->Active() && list_->RecordCount() > 0 ? FieldStr(*list_, QStringLiteral("ID")) : QString();
    try {
        OpenSQL(*list_, SearchSQL());
    } catch (const DbError& e) {
        DataShowMess(e.message());
        return;
    }
    const QList<std::pair<QString, QPair<QString, int>>> columns = {
        {QStringLiteral("ID"), {QStringLiteral("Κωδικός"), 8}},     {QStringLiteral("AT"), {QStringLiteral("ΑΔΤ"), 7}},
        {QStringLiteral("EPI"), {QStringLiteral("Επίθετο"), 17}},   {QStringLiteral("ONO"), {QStringLiteral("Όνομα"), 10}},
        {QStringLiteral("PATR"), {QStringLiteral("Πατρών"), 7}},    {QStringLiteral("SPOYDES"), {QStringLiteral("Σπουδές"), 15}},
        {QStringLiteral("AFM"), {QStringLiteral("ΑΦΜ"), 10}},       {QStringLiteral("ADDR"), {QStringLiteral("Διεύθυνση"), 15}},
        {QStringLiteral("CITY"), {QStringLiteral("Πόλη"), 9}},      {QStringLiteral("MEMAIL"), {QStringLiteral("email"), 12}}};
    // Every field is hidden first; only the ten listed ones are shown, with their captions and
    // widths. A listed field the query lacks is skipped.
    for (int f = 0; f < list_->FieldCount(); ++f) list_->FieldSettings(f).visible = false;
    for (const auto& [field, title] : columns) {
        const int f = list_->FindField(field);
        if (f < 0) continue;
        FieldDef& def = list_->FieldSettings(f);
        def.visible = true;
        def.displayLabel = title.first;
        def.displayWidth = title.second;
    }
    grid_->Model()->RefreshColumns();
    QHeaderView* header = grid_->horizontalHeader();
    int position = 0;
    // Header sections are moved so the visible columns follow the list's order, whatever order the
    // query returns them in.
    for (const auto& [field, title] : columns) {
        const int logical = grid_->Model()->FieldColumn(field);
        if (logical < 0) continue;
        header->moveSection(header->visualIndex(logical), position++);
    }
    // If the remembered ID is no longer in the result, the row stays wherever the reopen left it.
    if (!keep.isEmpty()) {
        for (int row = 0; row < list_->RecordCount(); ++row)
            if (CellText(*list_, row, list_->FindField(QStringLiteral("ID"))) == keep) {
                list_->MoveTo(row);
                break;
            }
    }
    edCount_->setText(QString::number(list_->RecordCount()));
    if (list_->RecordCount() > 0) grid_->setFocus();
}

void TedStaffF::AddClick() {
    // Position 3 of the permissions string refuses adding only when it is "0"; a short or empty
    // string allows it.
    if (permissions_.mid(3, 1) == QLatin1String("0")) {
        prompts.tell(NotAllowedText());
        return;
    }
    // The new record's category comes from the checked boxes. With a null list the editor's
    // navigation stays disabled, and an empty code makes it start a new record.
    const int category =
        StaffCategoryOfChecks({categories_[0]->isChecked(), categories_[1]->isChecked(), categories_[2]->isChecked()});
    editStaff(QString(), nullptr, category);
}

void TedStaffF::ChangeClick() {
    // Position 4 gates changing in the same way.
    if (permissions_.mid(4, 1) == QLatin1String("0")) {
        prompts.tell(NotAllowedText());
        return;
    }
    if (!list_->Active() || list_->RecordCount() == 0) return;
    // The list is passed so the editor can step through its rows. Category 0 matters only if the
    // row has vanished, and then the editor asks for a category.
    editStaff(FieldStr(*list_, QStringLiteral("ID")), list_, 0);
}

void TedStaffF::ChooseRow() {
    if (!list_->Active() || list_->RecordCount() == 0) return;
    // In picker mode the row's ID is kept for Chosen and the dialog is accepted. Otherwise the row
    // opens in the editor, which is still subject to the permission check.
    if (!picker_.isEmpty()) {
        chosen_ = FieldStr(*list_, QStringLiteral("ID"));
        accept();
        return;
    }
    ChangeClick();
}

QString PickStaff(Session& session, const QString& pickerFlag, const QString& permissions) {
    // Lists are loaded before the window is built, so editor combo boxes opened from it find their
    // items.
    session.Lists().Load(session);
    TedStaffF window(session, pickerFlag, permissions);
    // The result is empty unless the dialog was accepted.
    return window.exec() == QDialog::Accepted ? window.Chosen() : QString();
}

}  // namespace velmora
