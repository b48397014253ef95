// The staff list and the staff record editor against a real records server:
// the next staff code, the identity-card, tax-number and insurance-number
// checks with their duplicates, the same-name question, the list's search,
// picker and permissions.

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "comms_support.h"
#include "controls/data_grid.h"
#include "data/field_access.h"
#include "data/lookup_tables.h"
#include "data/query_dataset.h"
#include "personnel/staff_windows.h"

namespace velmora::testing {
namespace {

class StaffTest : public CommsTest {
protected:
    // Seeds one record for each prefix TE, TM and TD, all numbered 08541, so a new record of any
    // category is expected to get 08542. The TD row has no tax or insurance number, so only the
    // card of that row can clash.
    void SetUp() override {
        CommsTest::SetUp();
        // The highest code of each prefix, and records whose numbers the
        // checks compare with.
        AdminDo("insert into dt.staff (id, kat, epi, ono, at, afm, amika) values "
                "('TE08541', 'TE', 'ΔΟΚΙΜΑΣΤΙΚΟΣ', 'ΠΡΩΤΟΣ', 'Λ999999', '090000045', '7777777'), "
                "('TM08541', 'TM', 'ΔΟΚΙΜΑΣΤΙΚΟΣ', 'ΔΕΥΤΕΡΟΣ', 'Κ888888', '094019245', '6666666'), "
                "('TD08541', 'TD', 'ΓΡΑΜΜΑΤΕΑΣ', 'ΤΡΙΤΟΣ', 'Μ777777', null, null)");
    }
    // Reloads the session's lists before building the editor. The prompts are wired after
    // construction but before show, so a question raised when the window appears, such as the
    // category choice, reaches the fixture's recorder. The trailing event pass lets the shown
    // state settle before the test reads it.
    std::unique_ptr<TxEDStaf2F> OpenEditor(const QString& code, int category, TETASTA* list = nullptr) {
        session().Lists().Load(session());
        auto w = std::make_unique<TxEDStaf2F>(session(), code, list, category);
        Answer(w->prompts);
        w->show();
        QApplication::processEvents();
        return w;
    }
    // tell only records the message. ask logs the question and answers from the queued answers in
    // order; once the queue is empty it answers no, so an unexpected question refuses rather than
    // goes ahead. choose logs the caption and the options joined by '|' and returns chosenOption.
    void Answer(StaffPrompts& p) {
        p.tell = [this](const QString& text) { messages.append(text); };
        p.ask = [this](const QString& text) {
            questions.append(text);
            if (answers.empty()) return false;
            const bool yes = answers.front();
            answers.pop_front();
            return yes;
        };
        p.choose = [this](const QStringList& options, const QString& caption) {
            questions.append(caption + " " + options.join("|"));
            return chosenOption;
        };
    }
    // textEdited is emitted by hand because Qt's setText does not emit it, and the editor's
    // reaction to user edits must still run. Omitted tax and insurance numbers are set to empty,
    // so a second Fill clears values left by the first.
    void Fill(TxEDStaf2F& w, const QString& epi, const QString& ono, const QString& at, const QString& afm = {},
              const QString& amika = {}) {
        const std::pair<QString, QString> values[] = {
            {"EPI", epi}, {"ONO", ono}, {"AT", at}, {"AFM", afm}, {"AMIKA", amika}};
        for (const auto& [field, value] : values) {
            w.Edit(field)->setText(value);
            emit w.Edit(field)->textEdited(value);
        }
    }
    // Index that choose returns; -1 means no option is picked, which leaves a new record without a
    // code.
    int chosenOption = -1;
};

TEST_F(StaffTest, ANewTeacherGetsTheNextCodeOfHisCategoryAndIsWritten) {
    LogIn("secretariat");
    // Category 2 gives the TE prefix; the highest seeded TE code is TE08541, so the next is
    // TE08542.
    auto w = OpenEditor({}, 2);
    EXPECT_EQ(w->Edit("ID")->text(), "TE08542");
    EXPECT_TRUE(w->Edit("ID")->isReadOnly());
    EXPECT_EQ(w->Record()->state(), Dataset::State::kInsert);
    Fill(*w, "Νέος", "Καθηγητής", "K 314159", "090 000 045");  // a Latin K
    // Button id 1 is the value later read back from the sex column.
    w->SexGroup()->button(1)->click();
    // The tax number is another TE record's: refused, the record stays in insert.
    EXPECT_FALSE(w->PostClick());
    // "090 000 045" loses its spaces and then equals TE08541's 090000045, so it counts as a
    // duplicate.
    EXPECT_EQ(messages, QStringList{"Υπάρχουν άλλες εγγραφές με τον ίδιο ΑΦΜ"});
    EXPECT_EQ(w->Edit("AT")->text(), "Κ314159") << "the identity card is written back normalised";
    EXPECT_EQ(w->Record()->state(), Dataset::State::kInsert);
    // The one of the TM record is no duplicate for a TE code.
    Fill(*w, "Νέος", "Καθηγητής", "Κ314159", "094019245");
    EXPECT_TRUE(w->PostClick()) << messages.join("\n").toStdString();
    // One concatenated row checks every written field at once, including the card as normalised.
    EXPECT_EQ(Admin("select kat || '|' || epi || '|' || ono || '|' || at || '|' || afm || '|' || sex "
                    "from dt.staff where id = 'TE08542'"),
              "TE|Νέος|Καθηγητής|Κ314159|094019245|1");
    // A successful post returns the record to browse.
    EXPECT_EQ(w->Record()->state(), Dataset::State::kBrowse);
}

TEST_F(StaffTest, WithoutACategoryTheUserChoosesOne) {
    LogIn("secretariat");
    // Index 2 is the third listed option, whose prefix is TD, hence TD08542.
    chosenOption = 2;  // "Διοικητικός"
    auto w = OpenEditor({}, 0);
    EXPECT_EQ(questions, QStringList{"Επίλεξτε: Μόνιμος Καθηγητής|Έκτακτος Καθηγητής|Διοικητικός"});
    EXPECT_EQ(w->Edit("ID")->text(), "TD08542");
    questions.clear();
    chosenOption = -1;
    auto none = OpenEditor({}, 0);
    // With chosenOption back at -1 the choose prompt is cancelled and no code is assigned.
    EXPECT_EQ(none->Edit("ID")->text(), "") << "no category, no code";
}

TEST_F(StaffTest, TheRecordChecksInTheirOrder) {
    LogIn("secretariat");
    struct Case {
        QString epi, ono, at, afm, amika;
        QString refusal;
    };
    // Each case passes every check before the one it targets, so the single refusal shows the
    // check order. "Κ888888" is TM08541's card, "094019245" its tax number, and "666 6666" matches
    // its 6666666 once the space is gone.
    const Case cases[] = {
        {"", "Ν", "Λ314159", "", "", "Υποχρεωτικό Πεδίο !"},
        {"Ε", "Ν", "", "", "", "Υποχρεωτικό Πεδίο !"},
        {"Ε", "Ν", "12345", "", "", "Εσφαλμένος ή μη συμπληρωμένος Αριθμός Ταυτότητας"},
        {"Ε", "Ν", "Κ888888", "", "", "Υπάρχουν άλλες εγγραφές με τον ίδιο Αριθμό Ταυτότητας"},
        {"Ε", "Ν", "Λ314159", "123456789", "", "Εσφαλμένος ή μη συμπληρωμένος ΑΦΜ"},
        {"Ε", "Ν", "Λ314159", "094019245", "", "Υπάρχουν άλλες εγγραφές με τον ίδιο ΑΦΜ"},
        {"Ε", "Ν", "Λ314159", "", "666 6666", "Υπάρχουν άλλες εγγραφές με τον ίδιο Α.Μ. ΙΚΑ"},
    };
    for (const auto& c : cases) {
        messages.clear();
        auto w = OpenEditor({}, 1);  // TM: compared with TM08541 only
        Fill(*w, c.epi, c.ono, c.at, c.afm, c.amika);
        EXPECT_FALSE(w->PostClick());
        EXPECT_EQ(messages, QStringList{c.refusal}) << c.at.toStdString() << " " << c.afm.toStdString();
    }
    EXPECT_EQ(Admin("select count(*) from dt.staff where id = 'TM08542'"), "0");
    // "*": neither the format nor the duplicate test; an empty tax number passes.
    messages.clear();
    auto w = OpenEditor({}, 1);
    Fill(*w, "Ε", "Ν", "*ΣΤΡ123");
    EXPECT_TRUE(w->PostClick()) << messages.join("\n").toStdString();
    // The starred card is stored exactly as typed, star included.
    EXPECT_EQ(Admin("select at from dt.staff where id = 'TM08542'"), "*ΣΤΡ123");
}

TEST_F(StaffTest, ASameNameAsksBeforeANewRecordOnly) {
    LogIn("secretariat");
    auto w = OpenEditor({}, 2);
    // Compared with the seeded capitals, the mixed-case name still counts as the same name.
    Fill(*w, "Δοκιμαστικος", "Πρωτος", "Λ271828");  // ΔΟΚΙΜΑΣΤΙΚΟΣ ΠΡΩΤΟΣ in capitals
    // Answering no refuses the post and writes nothing.
    answers = {false};
    EXPECT_FALSE(w->PostClick());
    EXPECT_EQ(questions.value(0),
              "Υπάρχουν άλλες εγγραφές με το ίδιο ΕΠΙΘΕΤΟ+ΟΝΟΜΑ. Είστε βεβαιοι ότι προκειται για νέα εγγραφή? "
              "Συνέχεια?");
    // The second post asks the question again; answering yes lets it write.
    answers = {true};
    EXPECT_TRUE(w->PostClick());
    EXPECT_EQ(Admin("select at from dt.staff where id = 'TE08542'"), "Λ271828");
    // Changing an existing record asks nothing.
    questions.clear();
    auto existing = OpenEditor("TE08541", 0);
    EXPECT_EQ(existing->Edit("EPI")->text(), "ΔΟΚΙΜΑΣΤΙΚΟΣ");
    // EditClick is needed before changing a field, because the loaded record opens in browse.
    existing->EditClick();
    existing->Edit("TEL")->setText("2610 123456");
    EXPECT_TRUE(existing->PostClick()) << messages.join("\n").toStdString();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(Admin("select tel from dt.staff where id = 'TE08541'"), "2610 123456");
}

class StaffListTest : public StaffTest {
protected:
    // editStaff is replaced so that add and change record "code/category" in edited instead of
    // opening an editor. picker and permissions go straight to the list's constructor.
    std::unique_ptr<TedStaffF> OpenList(const QString& picker = {}, const QString& permissions = {}) {
        session().Lists().Load(session());
        auto w = std::make_unique<TedStaffF>(session(), picker, permissions);
        Answer(w->prompts);
        w->editStaff = [this](const QString& code, TETASTA*, int category) {
            edited.append(code + "/" + QString::number(category));
        };
        w->show();
        QApplication::processEvents();
        return w;
    }
    QStringList edited;
};

TEST_F(StaffListTest, SearchByCategoryNameAndCard) {
    LogIn("secretariat");
    auto w = OpenList();
    // The list holds no rows until a search runs.
    EXPECT_EQ(w->List()->RecordCount(), 0) << "empty until searched";
    struct Case {
        std::array<bool, 3> checked;
        QString surname, card;
        bool byCode;
        QString where, order;
    };
    // Box 1 is TM, box 2 TE and box 3 TD. All boxes checked and none checked both mean no category
    // filter. The surname matches by prefix on ucdsc, and the card "Λ 999999" is searched as the
    // prefix Λ999999. The expected list comes from the server with the same filter, sorted by
    // surname then name, or by code when rbCode is set, with ties broken by id.
    const Case cases[] = {
        {{true, true, true}, "", "", false, "true", "upper(epi), upper(ono)"},
        {{false, false, false}, "", "", true, "true", "id"},
        {{false, true, false}, "", "", true, "kat = 'TE'", "id"},
        {{true, false, true}, "", "", true, "kat in ('TM', 'TD')", "id"},
        {{true, true, true}, "ΔΟΚΙΜΑΣΤΙΚΟΣ", "", true, "ucdsc like 'ΔΟΚΙΜΑΣΤΙΚΟΣ%'", "id"},
        {{true, true, true}, "", "Λ 999999", true, "at like 'Λ999999%'", "id"},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < 3; ++i) w->Category(i + 1)->setChecked(c.checked[static_cast<std::size_t>(i)]);
        w->edSurname()->setText(c.surname);
        w->edAT()->setText(c.card);
        (c.byCode ? w->rbCode() : w->rbSurname())->setChecked(true);
        w->SearchClick();
        const QString expected =
            Admin("select string_agg(id, ',' order by " + c.order + ", id) from dt.staff where " + c.where);
        EXPECT_EQ(ColumnTexts(*w->List(), "ID").join(","), expected) << c.where.toStdString();
        // The count box must show the number of rows found.
        EXPECT_EQ(w->edCount()->text(), QString::number(w->List()->RecordCount()));
    }
    EXPECT_EQ(w->edAT()->text(), "Λ999999") << "the card is normalised and written back";
}

TEST_F(StaffListTest, PickerPermissionsAndEditorCategory) {
    LogIn("teacher");
    // "1" opens the list as a picker; choosing a row stores its code and accepts the dialog.
    auto picker = OpenList("1");
    picker->edSurname()->setText("ΓΡΑΜΜΑΤΕΑΣ");
    picker->SearchClick();
    ASSERT_EQ(picker->List()->RecordCount(), 1);
    picker->ChooseRow();
    EXPECT_EQ(picker->Chosen(), "TD08541");
    EXPECT_EQ(picker->result(), QDialog::Accepted);

    // Positions 1-3 check and lock the boxes; 4 "0" forbids adding, 5 "0" changing.
    auto locked = OpenList({}, "01000");
    EXPECT_FALSE(locked->Category(1)->isChecked());
    EXPECT_TRUE(locked->Category(2)->isChecked());
    EXPECT_FALSE(locked->Category(2)->isEnabled());
    locked->SearchClick();
    locked->AddClick();
    locked->ChangeClick();
    // Both add and change are refused with the same message, and editStaff is never called.
    EXPECT_EQ(messages, QStringList(2, "Δεν έχετε εξουσιοδότηση να εκτελέσετε την εργασία αυτή!"));
    EXPECT_TRUE(edited.isEmpty());

    auto open = OpenList();
    open->Category(1)->setChecked(false);
    open->Category(3)->setChecked(false);
    open->AddClick();  // only "Έκτακτοι Καθ." checked: category 2
    open->Category(3)->setChecked(true);
    open->AddClick();  // two checked: the editor asks
    open->SearchClick();
    open->ChooseRow();  // not a picker: the change
    // Add passes an empty code with the single checked category, or 0 when more than one is
    // checked. Change passes the current row's code with category 0.
    EXPECT_EQ(edited, QStringList({"/2", "/0", FieldStr(*open->List(), "ID") + "/0"}));
}

// The editor on a 1280x900 screen, with a record shown.
TEST_F(StaffTest, ScreenshotOfTheEditor) {
    LogIn("secretariat");
    auto w = OpenEditor("TE08541", 0);
    // 560 high leaves room for the taskbar on a 900-high screen.
    w->resize(1280, 560);
    // Waits until the window is exposed so the shot is not blank.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    EXPECT_FALSE(SaveShot(*w, "staff-editor").isEmpty());
    EXPECT_EQ(w->windowTitle(), "Προσωπικό Ιδρύματος");
    EXPECT_EQ(w->Edit("ID")->text(), "TE08541");
    EXPECT_EQ(w->Edit("EPI")->text(), Admin("select epi from dt.staff where id = 'TE08541'"));
    // Each seeded value must fit in its box with 8 pixels to spare, so no text is clipped.
    for (const QString field : {"EPI", "ONO", "AT", "AFM", "AMIKA"}) {
        QLineEdit* e = w->Edit(field);
        EXPECT_LE(e->fontMetrics().horizontalAdvance(e->text()), e->width() - 8) << field.toStdString();
    }
}

}  // namespace
}  // namespace velmora::testing
