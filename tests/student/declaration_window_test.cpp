// The course declaration window, offscreen, against a real records server:
// the list filter, the editing rules, saving the differences and the
// finalisation road.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <iostream>
#include <QBrush>
#include <QPushButton>
#include <QTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <algorithm>
#include <deque>

#include "controls/print_hooks.h"
#include "controls/data_grid.h"
#include "domain/registration.h"

#include "controls/string_grid.h"
#include "data/field_access.h"
#include "data/query_dataset.h"
#include "data/sql_helpers.h"
#include "declaration_support.h"
#include "domain/eligibility.h"
#include "student/declaration_window.h"
#include "util/dates.h"

namespace velmora::test {
namespace {

// Fixture for every window test. It logs the demo student in and empties his declaration. Open
// then builds the window with callbacks that record what it tells and asks, and that answer its
// questions from the answers queue.
class DeclarationWindowTest : public DeclarationServerTest {
protected:
    void SetUp() override {
        DeclarationServerTest::SetUp();
        // A failed login stops the test here, so no test body runs without a registration.
        ASSERT_TRUE(LogInStudent("student"));
        // Start from an empty declaration of the current period.
        AdminDo(QStringLiteral("delete from dt.classd where streg = %1").arg(registration));
    }

    void TearDown() override {
        // The window goes before the base tear-down releases the socket and the server.
        window.reset();
        DeclarationServerTest::TearDown();
    }

    TxDHLODH2F& Open() {
        // Each call replaces any earlier window of the fixture.
        window = std::make_unique<TxDHLODH2F>(session, me, registration);
        window->tellUser = [this](const QString& text) { told.append(text); };
        // Every question is recorded and answered from the front of answers. An empty queue
        // answers false, so a test that queues nothing refuses every question. For example, with
        // {true, false} the first question gets yes and the second and any later ones get no.
        window->askUser = [this](const QString& text) {
            asked.append(text);
            if (answers.empty()) return false;
            const bool answer = answers.front();
            answers.pop_front();
            return answer;
        };
        // Records the class code it was asked for and returns whatever textbook holds at that
        // moment, so a test changes textbook before choosing again to pick another.
        window->chooseTextbook = [this](const QString& classCode, const QString&) {
            chosenFor.append(classCode);
            return textbook;
        };
        // FormShow runs only after the callbacks are set, because opening already tells the help
        // text that the tests read from told.
        window->FormShow();
        return *window;
    }

    // The class code is built from the login's department, the period and the last four characters
    // of the key. For example, login "AB123", period "P" and key "001234" give "ABP1234".
    QString ClassOf(const QString& idx) const { return me.left(2) + period + idx.right(4); }

    // A class the student may declare that asks for a textbook, with one
    // textbook offered.
    QString TextbookClass() {
        // Takes the last allowed class, inserts test textbook TSTMED1, offers it to that class
        // through med_distr, and marks the class as needing one textbook. It returns an empty key
        // when no class is allowed.
        const QStringList keys = ClassKeys(QStringLiteral("> 0"));
        if (keys.isEmpty()) return QString();
        const QString idx = keys.last();
        AdminDo(QStringLiteral("insert into dt.media(id, dsc) values ('TSTMED1', 'Δοκιμαστικό σύγγραμμα')"));
        AdminDo(QStringLiteral("insert into dt.med_distr(medid, clid) select 'TSTMED1', c.id from dt.class c "
                               "join dt.deptprg p on p.id = c.prgid where c.id like '%1' and substr(p.id, 3) = '%2'")
                    .arg(me.left(2) + period + QStringLiteral("%"), idx));
        AdminDo(QStringLiteral("update dt.class c set need_med = '1', cnt_med = 1 from dt.deptprg p where p.id = "
                               "c.prgid and c.id like '%1' and substr(p.id, 3) = '%2'")
                    .arg(me.left(2) + period + QStringLiteral("%"), idx));
        return idx;
    }

    QString ClassCodeOf(const QString& idx) {
        // Reads the real class id from the database by matching the programme suffix, instead of
        // building it as ClassOf does.
        return Admin(QStringLiteral("select c.id from dt.class c join dt.deptprg p on p.id = c.prgid where c.id like "
                                    "'%1' and substr(p.id, 3) = '%2'")
                         .arg(me.left(2) + period + QStringLiteral("%"), idx));
    }

    // Every limit of the department off, so only the server check and the
    // rules that need no setting remain.
    void LimitsOff() {
        // Only the department row of the student is changed, so other departments keep their
        // settings.
        AdminDo(QStringLiteral("update dt.dept set chk_dm = '0', chk_fl = '00000' where id = '%1'").arg(me.left(2)));
    }

    std::unique_ptr<TxDHLODH2F> window;
    QStringList told;
    QStringList asked;
    QStringList chosenFor;
    // A deque so that answers are taken first in, first out.
    std::deque<bool> answers;
    // Matches the textbook TextbookClass inserts, so choosing without changing it picks TSTMED1.
    QString textbook = QStringLiteral("TSTMED1");
};

TEST_F(DeclarationWindowTest, OpensOnTheAllowedClassesWithFreshTotals) {
    auto& w = Open();
    // On failure the message dumps what the window told, the hooked messages and the period, to
    // show why the list did not load.
    ASSERT_TRUE(w.ListLoaded()) << told.join(QLatin1Char('\n')).toStdString() << "|"
                                << messages.join(QLatin1Char('\n')).toStdString() << "|" << period.toStdString();
    EXPECT_FALSE(w.Finalized());
    EXPECT_EQ(w.FinalisationText(), QStringLiteral("ΕΠΙΤΡΕΠΕΤΑΙ Η ΜΕΤΑΒΟΛΗ"));
    EXPECT_EQ(w.windowTitle(),
              QStringLiteral("Καταχώρηση δήλωσης του φοιτητή :") + me + QStringLiteral(" (") + registration + ")");
    // On opening only the allowed classes (code > 0) are shown, in the same order as ClassKeys
    // orders them.
    EXPECT_EQ(w.ShownKeys(), ClassKeys(QStringLiteral("> 0")));
    // The help text of the declaration is shown on opening.
    ASSERT_FALSE(told.isEmpty());
    EXPECT_EQ(told.last(), Admin(QStringLiteral("select dt.fx_getmess(3002)")));
    // Row 0 of the totals grid holds the headers and row 3 the sums. With nothing declared, the
    // sum in column 4 is a formatted zero.
    EXPECT_EQ(w.TotalsGrid()->Cell(0, 1), QStringLiteral("Διδ.Μονάδες"));
    EXPECT_EQ(w.TotalsGrid()->Cell(3, 0), QStringLiteral("Σύν"));
    EXPECT_EQ(w.TotalsGrid()->Cell(3, 4), FormatNumDefault(QStringLiteral("#,##0.0"), 0));
    // Opening alone records no change, so closing would not ask.
    EXPECT_FALSE(w.Changed());
}

// As used here, filter 0 shows every class, 1 the allowed ones and 2 the declared ones.
TEST_F(DeclarationWindowTest, FilterChoicesShowAllAllowedOrDeclaredClasses) {
    const QStringList allowed = ClassKeys(QStringLiteral("> 0"));
    const QStringList every = ClassKeys(QStringLiteral("> -100"));
    ASSERT_GE(allowed.size(), 2);
    // The "> -100" list is the wider one because it also holds classes the student may not
    // declare.
    ASSERT_GT(every.size(), allowed.size());  // the demo student has passed classes
    auto& w = Open();
    w.ApplyFilter(0);
    EXPECT_EQ(w.ShownKeys(), every);
    w.ApplyFilter(2);
    // Nothing is declared yet, so the declared filter shows no row.
    EXPECT_TRUE(w.ShownKeys().isEmpty());
    w.ApplyFilter(1);
    // Ticking under the allowed filter is enough for the row to appear under the declared filter.
    ASSERT_TRUE(w.EditShownRow(allowed[1], QStringLiteral("C_DHL"), QStringLiteral("1")));
    w.ApplyFilter(2);
    EXPECT_EQ(w.ShownKeys(), QStringList{allowed[1]});
    w.ApplyFilter(1);
    // Switching back to the allowed filter restores the whole allowed list, so the tick did not
    // remove the row.
    EXPECT_EQ(w.ShownKeys(), allowed);
}

TEST_F(DeclarationWindowTest, APassedClassShowsItsReasonAndCannotBeTicked) {
    // Classes whose eligibility code is -1 are hidden by default and appear only under filter 0.
    const QStringList passed = ClassKeys(QStringLiteral("= -1"));
    ASSERT_FALSE(passed.isEmpty());
    auto& w = Open();
    EXPECT_FALSE(w.ShownKeys().contains(passed.first()));
    w.ApplyFilter(0);
    ASSERT_TRUE(w.ShownKeys().contains(passed.first()));
    // The reason column of that row holds the passed-class text.
    EXPECT_EQ(w.WorkingValue(passed.first(), QStringLiteral("cAITIOL")), QStringLiteral("Περασμένο μάθημα"));
    // The edit is refused: it returns false, the value stays "0", and no change or SQL results.
    EXPECT_FALSE(w.EditShownRow(passed.first(), QStringLiteral("C_DHL"), QStringLiteral("1")));
    EXPECT_EQ(w.WorkingValue(passed.first(), QStringLiteral("C_DHL")), QStringLiteral("0"));
    EXPECT_FALSE(w.Changed());
    EXPECT_TRUE(w.ComposeChanges().isEmpty());
}

TEST_F(DeclarationWindowTest, TickRulesKeepAttendanceAndFinalExamInStep) {
    const QString idx = ClassKeys(QStringLiteral("> 0")).value(0);
    ASSERT_FALSE(idx.isEmpty());
    auto& w = Open();
    // Each step sets field to value and then expects the attendance and final-exam values. Traced:
    // TELIKO=1 gives 1/1, DHL=0 gives 0/0, DHL=1 gives 1/0, TELIKO=1 gives 1/1, and TELIKO=0 gives
    // 1/0.
    struct Step {
        const char* field;
        const char* value;
        const char* dhl;
        const char* teliko;
    };
    const Step steps[] = {
        {"C_TELIKO", "1", "1", "1"},  // the final exam alone ticks attendance too
        {"C_DHL", "0", "0", "0"},     // un-ticking attendance clears the final exam
        {"C_DHL", "1", "1", "0"},    {"C_TELIKO", "1", "1", "1"}, {"C_TELIKO", "0", "1", "0"},
    };
    for (const Step& s : steps) {
        // Labels any failure with the step that caused it, such as "C_DHL=0".
        SCOPED_TRACE(std::string(s.field) + "=" + s.value);
        ASSERT_TRUE(w.EditShownRow(idx, QString::fromLatin1(s.field), QString::fromLatin1(s.value)));
        EXPECT_EQ(w.WorkingValue(idx, QStringLiteral("C_DHL")), QString::fromLatin1(s.dhl));
        EXPECT_EQ(w.WorkingValue(idx, QStringLiteral("C_TELIKO")), QString::fromLatin1(s.teliko));
    }
    EXPECT_TRUE(w.Changed());
    // After the steps the class is still declared with attendance only, so the totals hold that
    // one class's hours in either the compulsory or the other column.
    const double hours = Admin(QStringLiteral("select p.hours from dt.deptprg p where substr(p.id, 3) = '%1' and "
                                              "p.deptid = '%2'")
                                   .arg(idx, me.left(2)))
                             .toDouble();
    const DeclSums& t = w.Totals();
    EXPECT_DOUBLE_EQ(t.hoursCompulsory + t.hoursOther, hours);
    EXPECT_EQ(t.coursesCompulsory + t.coursesOther, 1);
}

TEST_F(DeclarationWindowTest, TheoryAndLaboratoryOfOneCourseCountOnce) {
    // Looks for two active, allowed classes of the period whose programme rows share mastid. a.id
    // < b.id keeps a class from pairing with itself and stops the same pair from appearing twice.
    // The single row comes back as "IDXa|IDXb".
    const QStringList pair = AdminRows(
        QStringLiteral("select substr(a.prgid, 3) || '|' || substr(b.prgid, 3) from dt.class a join dt.class b on "
                       "b.id like '%1' and a.id < b.id join dt.deptprg pa on pa.id = a.prgid join dt.deptprg pb on "
                       "pb.id = b.prgid and pb.mastid = pa.mastid where a.id like '%1' and a.isactive = '1' and "
                       "b.isactive = '1' and dt.f_stud_class_candhl('%2', a.prgid) > 0 and "
                       "dt.f_stud_class_candhl('%2', b.prgid) > 0 limit 1")
            .arg(me.left(2) + period + QStringLiteral("%"), me));
    ASSERT_FALSE(pair.isEmpty()) << "no course with two declarable parts";
    auto& w = Open();
    for (const QString& idx : pair.first().split(QLatin1Char('|')))
        ASSERT_TRUE(w.EditShownRow(idx, QStringLiteral("C_DHL"), QStringLiteral("1")));
    // With both parts ticked, the course count stays one.
    EXPECT_EQ(w.Totals().coursesCompulsory + w.Totals().coursesOther, 1);
}

TEST_F(DeclarationWindowTest, SavingSendsOnlyTheDifferences) {
    // need_med = '0' keeps the missing-textbook rule from blocking the save.
    const QStringList keys = ClassKeys(QStringLiteral("> 0"), QStringLiteral("and c.need_med = '0'"));
    ASSERT_GE(keys.size(), 3);
    auto& w = Open();
    EXPECT_TRUE(w.ComposeChanges().isEmpty());
    // With no differences the save succeeds and writes nothing.
    ASSERT_TRUE(w.SaveDeclaration());  // nothing to send
    EXPECT_TRUE(DeclaredRows().isEmpty());

    ASSERT_TRUE(w.EditShownRow(keys[0], QStringLiteral("C_DHL"), QStringLiteral("1")));
    ASSERT_TRUE(w.EditShownRow(keys[1], QStringLiteral("C_TELIKO"), QStringLiteral("1")));
    ASSERT_TRUE(w.EditShownRow(keys[2], QStringLiteral("C_DHL"), QStringLiteral("1")));
    // Ticking and then un-ticking returns the row to its saved state, so it produces no statement.
    ASSERT_TRUE(w.EditShownRow(keys[2], QStringLiteral("C_DHL"), QStringLiteral("0")));  // back as it was
    const QString block = w.ComposeChanges();
    // Two inserts remain: keys[0] with TELIKO '0', and keys[1] with TELIKO '1' because ticking the
    // final exam also ticked attendance.
    EXPECT_EQ(block.count(QStringLiteral("insert into CLASSD")), 2) << block.toStdString();
    // The exact text, spaces included, of the insert for keys[0] with an empty MEDID.
    EXPECT_TRUE(block.contains(QStringLiteral(" insert into CLASSD(STREG,STID,CLID,TELIKO, MEDID) values (") +
                               registration + QStringLiteral(",'") + me + QStringLiteral("','") + ClassCodeOf(keys[0]) +
                               QStringLiteral("','0','' ) ; ")))
        << block.toStdString();
    EXPECT_FALSE(block.contains(ClassCodeOf(keys[2])));
    ASSERT_TRUE(w.SaveDeclaration());
    EXPECT_FALSE(w.Changed());
    // DeclaredRows is ordered by class id, and the expected list has keys[0] before keys[1].
    EXPECT_EQ(DeclaredRows(), (QStringList{ClassCodeOf(keys[0]) + QStringLiteral("|0|"),
                                           ClassCodeOf(keys[1]) + QStringLiteral("|1|")}));
    // After a successful save the window's saved copy takes the new state, so no difference is
    // left.
    EXPECT_TRUE(w.ComposeChanges().isEmpty());  // the saved state followed

    // Final exam only for the first, the second dropped.
    ASSERT_TRUE(w.EditShownRow(keys[0], QStringLiteral("C_TELIKO"), QStringLiteral("1")));
    ASSERT_TRUE(w.EditShownRow(keys[1], QStringLiteral("C_DHL"), QStringLiteral("0")));
    const QString second = w.ComposeChanges();
    // The expected block holds an update for the changed row keys[0], followed by a delete for the
    // dropped row keys[1].
    EXPECT_EQ(second, QStringLiteral(" update CLASSD set COMM=COMM  , TELIKO ='1' , MEDID ='' where STREG=") +
                          registration + QStringLiteral(" and CLID='") + ClassCodeOf(keys[0]) +
                          QStringLiteral("' ; delete from CLASSD where STREG=") + registration +
                          QStringLiteral(" and CLID='") + ClassCodeOf(keys[1]) + QStringLiteral("' ;"));
    ASSERT_TRUE(w.SaveDeclaration());
    EXPECT_EQ(DeclaredRows(), QStringList{ClassCodeOf(keys[0]) + QStringLiteral("|1|")});
}

TEST_F(DeclarationWindowTest, AFailedSaveSendsTheSameChangesNextTime) {
    const QString idx = ClassKeys(QStringLiteral("> 0"), QStringLiteral("and c.need_med = '0'")).value(0);
    ASSERT_FALSE(idx.isEmpty());
    auto& w = Open();
    ASSERT_TRUE(w.EditShownRow(idx, QStringLiteral("C_DHL"), QStringLiteral("1")));
    const QString block = w.ComposeChanges();
    // Finalised behind the window's back: the server refuses the change.
    AdminDo(QStringLiteral("update dt.studreg set finalized = 1 where id = %1").arg(registration));
    told.clear();
    // The refused class is reported by key and name, and nothing is written.
    EXPECT_FALSE(w.SaveDeclaration());
    // The student reads which class was refused, in Greek, not the database's text.
    const QString name = Admin(QStringLiteral("select name from dt.class where id = '%1'").arg(ClassCodeOf(idx)));
    EXPECT_EQ(told, QStringList{QStringLiteral("Η βάση δεδομένων δεν δέχτηκε τη δήλωση του μαθήματος [") + idx +
                                QStringLiteral("] ") + name +
                                QStringLiteral(". Δεν αποθηκεύτηκε καμία αλλαγή της δήλωσης.")});
    EXPECT_TRUE(DeclaredRows().isEmpty());
    // A failed save keeps the pending changes, so the same block is composed again. It succeeds
    // once the registration is reopened.
    EXPECT_EQ(w.ComposeChanges(), block);
    AdminDo(QStringLiteral("update dt.studreg set finalized = 0 where id = %1").arg(registration));
    ASSERT_TRUE(w.SaveDeclaration());
    EXPECT_EQ(DeclaredRows(), QStringList{ClassCodeOf(idx) + QStringLiteral("|0|")});
}

// Of two newly ticked classes the server now refuses the second (its class
// closed meanwhile): the student is told that one, by key and name.
TEST_F(DeclarationWindowTest, ARefusedSaveNamesTheClassTheServerRefused) {
    const QStringList keys = ClassKeys(QStringLiteral("> 0"), QStringLiteral("and c.need_med = '0'"));
    ASSERT_GE(keys.size(), 2);
    auto& w = Open();
    ASSERT_TRUE(w.EditShownRow(keys[0], QStringLiteral("C_DHL"), QStringLiteral("1")));
    ASSERT_TRUE(w.EditShownRow(keys[1], QStringLiteral("C_DHL"), QStringLiteral("1")));
    // Closing keys[1] after both were ticked makes only the second insert unacceptable.
    AdminDo(QStringLiteral("update dt.class set state = 1 where id = '%1'").arg(ClassCodeOf(keys[1])));
    told.clear();
    EXPECT_FALSE(w.SaveDeclaration());
    const QString name = Admin(QStringLiteral("select name from dt.class where id = '%1'").arg(ClassCodeOf(keys[1])));
    EXPECT_EQ(told, QStringList{QStringLiteral("Η βάση δεδομένων δεν δέχτηκε τη δήλωση του μαθήματος [") + keys[1] +
                                QStringLiteral("] ") + name +
                                QStringLiteral(". Δεν αποθηκεύτηκε καμία αλλαγή της δήλωσης.")});
    // keys[0] alone would have been accepted, yet nothing was stored: a refused save writes no
    // part of the block.
    EXPECT_TRUE(DeclaredRows().isEmpty());
    // The edits stay pending after the refusal.
    EXPECT_TRUE(w.Changed());
}

TEST_F(DeclarationWindowTest, AMissingTextbookBlocksSavingUntilOneIsChosen) {
    const QString idx = TextbookClass();
    ASSERT_FALSE(idx.isEmpty());
    auto& w = Open();
    ASSERT_TRUE(w.EditShownRow(idx, QStringLiteral("C_DHL"), QStringLiteral("1")));
    told.clear();
    // The ticked class needs a textbook and none is chosen, so the save is refused with the class
    // key named.
    EXPECT_FALSE(w.SaveDeclaration());
    EXPECT_EQ(told, QStringList{QStringLiteral("Δεν έχουν επιλεγεί σύγγραμμα για το μάθημα [") + idx +
                                QStringLiteral("]! Δεν μπορούν να αποθηκευθούν οι αλλαγές! ")});
    EXPECT_TRUE(DeclaredRows().isEmpty());
    // Finalize saves first and stops at the same refusal, leaving the registration open.
    EXPECT_FALSE(w.Finalize());  // finalisation saves first and stops the same way
    EXPECT_EQ(Admin(QStringLiteral("select finalized from dt.studreg where id = %1").arg(registration)),
              QStringLiteral("0"));

    w.ChooseTextbook();  // on the row the textbook message moved to
    // The choice is asked for the class code of the row, not its key.
    EXPECT_EQ(chosenFor, QStringList{ClassCodeOf(idx)});
    EXPECT_EQ(w.WorkingValue(idx, QStringLiteral("C_MEDID")), QStringLiteral("TSTMED1"));
    ASSERT_TRUE(w.SaveDeclaration());
    EXPECT_EQ(DeclaredRows(), QStringList{ClassCodeOf(idx) + QStringLiteral("|0|TSTMED1")});

    // Only the textbook changes: one update keeping the comment.
    AdminDo(QStringLiteral("insert into dt.media(id, dsc) values ('TSTMED2', 'Άλλο')"));
    // The database takes only a textbook of the class.
    AdminDo(QStringLiteral("insert into dt.med_distr(medid, clid) values ('TSTMED2', '%1')").arg(ClassCodeOf(idx)));
    // The next choice now returns the second textbook, which the database accepts for this class.
    textbook = QStringLiteral("TSTMED2");
    w.ChooseTextbook();
    // Only MEDID differs, so a single update is composed that keeps TELIKO '0'.
    EXPECT_EQ(w.ComposeChanges(), QStringLiteral(" update CLASSD set COMM=COMM  , TELIKO ='0' , MEDID ='TSTMED2' "
                                                 "where STREG=") +
                                      registration + QStringLiteral(" and CLID='") + ClassCodeOf(idx) +
                                      QStringLiteral("' ;"));
    ASSERT_TRUE(w.SaveDeclaration());
    EXPECT_EQ(DeclaredRows(), QStringList{ClassCodeOf(idx) + QStringLiteral("|0|TSTMED2")});
}

TEST_F(DeclarationWindowTest, ASavedClassNoLongerAllowedCanBeDropped) {
    const QString idx = ClassKeys(QStringLiteral("> 0"), QStringLiteral("and c.need_med = '0'")).value(0);
    ASSERT_FALSE(idx.isEmpty());
    // A saved row is written directly, and the class is then closed, so the window opens on a
    // declared class the student may no longer tick.
    AdminDo(QStringLiteral("insert into dt.classd(streg, stid, clid, teliko) values (%1, '%2', '%3', '0')")
                .arg(registration, me, ClassCodeOf(idx)));
    // The class leaves the open state: its code drops below 1.
    AdminDo(QStringLiteral("update dt.class set state = 1 where id = '%1'").arg(ClassCodeOf(idx)));
    auto& w = Open();
    // Filter 2 shows only the declared class.
    w.ApplyFilter(2);
    ASSERT_EQ(w.ShownKeys(), QStringList{idx});
    // Dropping it is still allowed.
    ASSERT_TRUE(w.EditShownRow(idx, QStringLiteral("C_DHL"), QStringLiteral("0")));
    // Once un-ticked it cannot be ticked again.
    EXPECT_FALSE(w.EditShownRow(idx, QStringLiteral("C_DHL"), QStringLiteral("1")));
    // The save sends the delete, and the declaration ends empty.
    ASSERT_TRUE(w.SaveDeclaration());
    EXPECT_TRUE(DeclaredRows().isEmpty());
}

TEST_F(DeclarationWindowTest, FinalisationRefusedByTheServerCheck) {
    const QString idx = ClassKeys(QStringLiteral("> 0"), QStringLiteral("and c.need_med = '0'")).value(0);
    ASSERT_FALSE(idx.isEmpty());
    LimitsOff();
    auto& w = Open();
    ASSERT_TRUE(w.EditShownRow(idx, QStringLiteral("C_DHL"), QStringLiteral("1")));
    ASSERT_TRUE(w.SaveDeclaration());
    // The class is deactivated after the save, so the server-side check refuses finalisation.
    AdminDo(QStringLiteral("update dt.class set isactive = '0' where id = '%1'").arg(ClassCodeOf(idx)));
    told.clear();
    EXPECT_FALSE(w.Finalize());
    // The student is told once, and the message names the class code.
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().contains(ClassCodeOf(idx))) << told.first().toStdString();
    // Nothing was asked, so the refusal comes before the confirmation question.
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(Admin(QStringLiteral("select finalized from dt.studreg where id = %1").arg(registration)),
              QStringLiteral("0"));
}

TEST_F(DeclarationWindowTest, FinalisationRefusedByTheChecker) {
    const QString idx =
        ClassKeys(QStringLiteral("> 0"), QStringLiteral("and c.need_med = '0' and p.isypoxr = '1'")).value(0);
    ASSERT_FALSE(idx.isEmpty());
    LimitsOff();
    // The department's limits dm_fe and dm_fe_2 are zeroed, so the one compulsory class ticked
    // makes the checker report a count of 1 against a limit of 0.
    AdminDo(QStringLiteral("update dt.dept set chk_dm = '3', dm_fe = 0, dm_fe_2 = 0 where id = '%1'").arg(me.left(2)));
    auto& w = Open();
    ASSERT_TRUE(w.EditShownRow(idx, QStringLiteral("C_DHL"), QStringLiteral("1")));
    told.clear();
    EXPECT_FALSE(w.Finalize());
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().contains(QStringLiteral("*- Αριθμός Υποχρεωτικών Μαθημάτων :1 υπερβαίνει το όριο : 0")))
        << told.first().toStdString();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(DeclaredRows(), QStringList{ClassCodeOf(idx) + QStringLiteral("|0|")});  // saved all the same
    EXPECT_EQ(Admin(QStringLiteral("select finalized from dt.studreg where id = %1").arg(registration)),
              QStringLiteral("0"));
}

TEST_F(DeclarationWindowTest, FinalisationAcceptedFreezesTheDeclaration) {
    const QStringList keys =
        ClassKeys(QStringLiteral("> 0"), QStringLiteral("and c.need_med = '0' and p.isypoxr = '1'"));
    ASSERT_GE(keys.size(), 2);
    LimitsOff();
    auto& w = Open();
    ASSERT_TRUE(w.EditShownRow(keys[0], QStringLiteral("C_DHL"), QStringLiteral("1")));
    ASSERT_TRUE(w.EditShownRow(keys[1], QStringLiteral("C_TELIKO"), QStringLiteral("1")));
    // Finalize asks two questions here, and both get yes.
    answers = {true, true};  // finalise, then print
    told.clear();
    // On failure the message shows what the window told.
    ASSERT_TRUE(w.Finalize()) << told.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Μετά την Οριστικοποίηση δεν θα μπορείτε να κάνετε καμία μεταβολή "
                                                 "στην δήλωση! Να οριστικοποιηθεί?"),
                                  QStringLiteral("Η δήλωση οριστικοποιήθηκε. Θέλετε να εκτυπωθεί?")}));
    // No print-out installed in this session: the user is told so.
    EXPECT_EQ(told, QStringList{PrintingNotAvailableText()});
    EXPECT_EQ(Admin(QStringLiteral("select finalized from dt.studreg where id = %1").arg(registration)),
              QStringLiteral("1"));
    // Sorted because DeclaredRows orders by class id, while keys follow the programme order.
    QStringList expected{ClassCodeOf(keys[0]) + QStringLiteral("|0|"), ClassCodeOf(keys[1]) + QStringLiteral("|1|")};
    expected.sort();
    EXPECT_EQ(DeclaredRows(), expected);
    EXPECT_TRUE(w.Finalized());
    EXPECT_EQ(w.FinalisationText(), QStringLiteral("ΟΡΙΣΤΙΚΟΠΟΙΗΜΕΝΗ!"));
    // Frozen: no edit, no second finalisation.
    EXPECT_FALSE(w.EditShownRow(keys[0], QStringLiteral("C_DHL"), QStringLiteral("0")));
    told.clear();
    EXPECT_FALSE(w.Finalize());
    // A second finalisation is refused with one message, and nothing is asked.
    EXPECT_EQ(told, QStringList{QStringLiteral("Η δήλωση είναι ήδη οριστικοποιημένη")});
}

// The student's road as pictures: the declaration before and after it is
// finalised, saved under the build folder (a second run under Xvfb on a
// 1280x900 screen names its files with VELMORA_STUDENT_ARTIFACT_PREFIX). What
// the pictures show is asserted: the caption, the rows, the course names
// whole and on screen, the ticks and the totals.
TEST_F(DeclarationWindowTest, ScreenshotsBeforeAndAfterFinalisation) {
    const QStringList keys =
        ClassKeys(QStringLiteral("> 0"), QStringLiteral("and c.need_med = '0' and p.isypoxr = '1'"));
    ASSERT_GE(keys.size(), 2);
    LimitsOff();
    auto& w = Open();
    w.show();
    // Waiting for the window to be exposed makes grab render the real layout and not a blank
    // widget.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Filter 0 puts every class in the grid, which the later checks of names and keys rely on.
    w.ApplyFilter(0);
    ASSERT_TRUE(w.EditShownRow(keys[0], QStringLiteral("C_DHL"), QStringLiteral("1")));
    ASSERT_TRUE(w.EditShownRow(keys[1], QStringLiteral("C_TELIKO"), QStringLiteral("1")));
    QApplication::processEvents();

    EXPECT_EQ(w.windowTitle(),
              QStringLiteral("Καταχώρηση δήλωσης του φοιτητή :") + me + QStringLiteral(" (") + registration + ")");
    TETwwDBGrid* grid = w.Grid();
    DatasetModel* model = grid->Model();
    EXPECT_EQ(w.ShownKeys(), ClassKeys(QStringLiteral("> -100")));
    // rowAt of the last viewport pixel gives the last visible row, or -1 when the rows end above
    // the bottom, which means all rows fit. For example, last visible index 17 gives 18 rows, and
    // at least min(10, rowCount) must show.
    const int lastOnScreen = grid->rowAt(grid->viewport()->height() - 1);
    const int rowsOnScreen = lastOnScreen < 0 ? model->rowCount() : lastOnScreen + 1;
    EXPECT_GE(rowsOnScreen, std::min(10, model->rowCount())) << "rows on screen";
    const int nameColumn = model->FieldColumn(QStringLiteral("NAME"));
    ASSERT_GE(nameColumn, 0);
    // The names come in the grid's order under filter 0, so each grid row can be compared with
    // names at the same index.
    const QStringList names =
        AdminRows(QStringLiteral("select c.name from dt.class c join dt.deptprg p on p.id = c.prgid "
                                 "where c.id like '%1' and c.isactive = '1' order by p.ord1, c.id")
                      .arg(me.left(2) + period + QStringLiteral("%")));
    ASSERT_EQ(names.size(), model->rowCount());
    // The focus frame margin plus one pixel is kept free on each side, so the widest name must fit
    // in the column width minus twice that.
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    QString longest;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString shown = model->data(model->index(row, nameColumn)).toString();
        EXPECT_EQ(shown, names[row]);
        // Keeps the name with the largest pixel width, which is the only one that needs checking
        // against the column.
        if (grid->fontMetrics().horizontalAdvance(shown) > grid->fontMetrics().horizontalAdvance(longest))
            longest = shown;
    }
    EXPECT_LE(grid->fontMetrics().horizontalAdvance(longest), grid->columnWidth(nameColumn) - 2 * margin)
        << longest.toStdString() << " in " << grid->columnWidth(nameColumn) << " px";
    // The whole name column lies inside the window as shown.
    EXPECT_GE(grid->columnViewportPosition(nameColumn), 0);
    EXPECT_LE(grid->columnViewportPosition(nameColumn) + grid->columnWidth(nameColumn), grid->viewport()->width());
    const int dhl = model->FieldColumn(QStringLiteral("C_DHL"));
    // The attendance box of keys[0] must show as checked in the picture.
    EXPECT_EQ(model->data(model->index(w.ShownKeys().indexOf(keys[0]), dhl), Qt::CheckStateRole).toInt(),
              static_cast<int>(Qt::Checked));
    // The sum is no longer zero once two classes are ticked.
    EXPECT_NE(w.TotalsGrid()->Cell(3, 4), FormatNumDefault(QStringLiteral("#,##0.0"), 0));
    const QString dir = QStringLiteral(VELMORA_STUDENT_ARTIFACT_DIR);
    // mkpath also succeeds when the folder already exists, so repeated runs do not fail here.
    ASSERT_TRUE(QDir().mkpath(dir));
    // Without the variable, the files are named with the prefix "declaration".
    const QString prefix = qEnvironmentVariable("VELMORA_STUDENT_ARTIFACT_PREFIX", QStringLiteral("declaration"));
    const QString before = dir + QLatin1Char('/') + prefix + QStringLiteral("-before-finalisation.png");
    ASSERT_TRUE(w.grab().save(before, "PNG"));
    // Prints the window and screen sizes to the run log next to the picture paths.
    std::cout << "window " << w.width() << "x" << w.height() << " on a screen of "
              << QGuiApplication::primaryScreen()->availableGeometry().width() << "x"
              << QGuiApplication::primaryScreen()->availableGeometry().height() << '\n';
    // Yes to finalising and no to printing, so no print message is told.
    answers = {true, false};  // finalise; no print
    ASSERT_TRUE(w.Finalize()) << told.join(QLatin1Char('\n')).toStdString();
    QApplication::processEvents();
    const QString after = dir + QLatin1Char('/') + prefix + QStringLiteral("-after-finalisation.png");
    ASSERT_TRUE(w.grab().save(after, "PNG"));
    std::cout << "screenshots: " << before.toStdString() << " " << after.toStdString() << '\n';
    EXPECT_EQ(w.FinalisationText(), QStringLiteral("ΟΡΙΣΤΙΚΟΠΟΙΗΜΕΝΗ!"));
    // After finalisation the finalise button is off and printing is on.
    EXPECT_FALSE(w.findChild<QPushButton*>(QStringLiteral("btnFinalize"))->isEnabled());
    EXPECT_TRUE(w.findChild<QPushButton*>(QStringLiteral("PrintBtn"))->isEnabled());
    // The two pictures must differ, so finalisation changed something visible.
    EXPECT_NE(QImage(before), QImage(after));
}

// Key presses reach the window only through the focused control.
void FocusGrid(TxDHLODH2F& w) {
    // Key presses go only to an active window, so it is shown and activated before focus is set.
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.Grid()->setFocus();
    // QTest's QTRY_* report to QTest's log, which gtest never reads: the
    // same wait, failing the gtest test.
    ASSERT_TRUE(QTest::qWaitFor([&w] { return w.Grid()->hasFocus(); }, 5000));
}

// Sends a left press and release straight to the target with sendEvent, so the click is handled
// before this returns. The release carries no held button, because none is held after it.
void MouseClick(QWidget* target, const QPoint& pos) {
    const QPointF global = target->mapToGlobal(QPointF(pos));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(pos), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pos), global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// A click anywhere on a row makes it the current row, on "Δηλ": B then opens
// the textbooks of the clicked class and Right moves along that row.
TEST_F(DeclarationWindowTest, AClickMakesItsRowCurrentForTheKeys) {
    // The class needs a textbook, so B has something to choose.
    const QString book = TextbookClass();
    ASSERT_FALSE(book.isEmpty());
    auto& w = Open();
    w.ApplyFilter(0);
    ASSERT_TRUE(w.EditShownRow(book, QStringLiteral("C_DHL"), QStringLiteral("1")));
    FocusGrid(w);
    TETwwDBGrid* grid = w.Grid();
    DatasetModel* model = grid->Model();
    const int row = static_cast<int>(w.ShownKeys().indexOf(book));
    // The row must not be row 0, so that a move away from the starting row can be seen.
    ASSERT_GE(row, 1);
    const int dhl = model->FieldColumn(QStringLiteral("C_DHL"));
    const int teliko = model->FieldColumn(QStringLiteral("C_TELIKO"));
    const int name = model->FieldColumn(QStringLiteral("NAME"));
    grid->setCurrentIndex(model->index(0, dhl));
    ASSERT_EQ(grid->currentIndex().row(), 0);

    grid->scrollTo(model->index(row, name));
    // The click lands on the name column, yet the cursor goes to the attendance box of that row.
    MouseClick(grid->viewport(), grid->visualRect(model->index(row, name)).center());
    EXPECT_EQ(grid->currentIndex().row(), row);
    EXPECT_EQ(grid->currentIndex().column(), dhl);
    // B asks for the textbooks of the clicked row's class and stores the returned one.
    QTest::keyClick(grid, Qt::Key_B);
    EXPECT_EQ(chosenFor, QStringList{ClassCodeOf(book)});
    EXPECT_EQ(w.WorkingValue(book, QStringLiteral("C_MEDID")), textbook);
    // Right moves along the same row from attendance to the final exam.
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(grid->currentIndex().row(), row);
    EXPECT_EQ(grid->currentIndex().column(), teliko);
    // Closing with unsaved changes asks first, and this yes lets the window close.
    answers = {true};
    w.done(QDialog::Rejected);
}

TEST_F(DeclarationWindowTest, SpaceTogglesTheTickBoxes) {
    // value(1) gives an empty key when fewer than two classes are allowed, and the assert below
    // catches that.
    const QString idx = ClassKeys(QStringLiteral("> 0")).value(1);
    ASSERT_FALSE(idx.isEmpty());
    auto& w = Open();
    FocusGrid(w);
    TETwwDBGrid* grid = w.Grid();
    DatasetModel* model = grid->Model();
    const int row = static_cast<int>(w.ShownKeys().indexOf(idx));
    ASSERT_GE(row, 0);
    grid->setCurrentIndex(model->index(row, model->FieldColumn(QStringLiteral("C_DHL"))));
    // Space on the attendance box toggles it: the first press ticks and the second clears.
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(w.WorkingValue(idx, QStringLiteral("C_DHL")), QStringLiteral("1"));
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(w.WorkingValue(idx, QStringLiteral("C_DHL")), QStringLiteral("0"));
    grid->setCurrentIndex(model->index(row, model->FieldColumn(QStringLiteral("C_TELIKO"))));
    // Ticking the final exam with Space also ticks attendance.
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(w.WorkingValue(idx, QStringLiteral("C_TELIKO")), QStringLiteral("1"));
    EXPECT_EQ(w.WorkingValue(idx, QStringLiteral("C_DHL")), QStringLiteral("1"));
    // Yes to the close question, since the edits are unsaved.
    answers = {true};
    w.done(QDialog::Rejected);
}

TEST_F(DeclarationWindowTest, TheWindowStandsAtTheTopOfTheScreen) {
    auto& w = Open();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The position may be set after the window is shown, so it is polled for up to 5 s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.pos().y() == screen.top(); }, 5000)) << w.pos().y();
}

// The help texts are those read at login: a text changed on the server
// since is not asked for again.
TEST_F(DeclarationWindowTest, HelpTextsAreThoseLoadedAtLogin) {
    const QString atLogin = Admin(QStringLiteral("select dt.fx_getmess(3002)"));
    const QString columns = Admin(QStringLiteral("select dt.fx_getmess(3001)"));
    // The server texts are changed before the window opens, yet the window shows the copies read
    // at login.
    AdminDo(QStringLiteral("update dt.helptext set txt = 'Αλλαγμένο κείμενο' where id in (3001, 3002)"));
    auto& w = Open();
    ASSERT_FALSE(told.isEmpty());
    EXPECT_EQ(told.last(), atLogin);
    // The columns button shows help text 3001 and the first help button shows 3002, both as read
    // at login.
    w.findChild<QPushButton*>(QStringLiteral("btnExplainCols"))->click();
    EXPECT_EQ(told.last(), columns);
    w.findChild<QPushButton*>(QStringLiteral("btnHelp1"))->click();
    EXPECT_EQ(told.last(), atLogin);
}

TEST_F(DeclarationWindowTest, TheTotalsAreRightAlignedNumbersThatCannotBeTypedOver) {
    const QString idx = ClassKeys(QStringLiteral("> 0")).value(0);
    auto& w = Open();
    ASSERT_TRUE(w.EditShownRow(idx, QStringLiteral("C_DHL"), QStringLiteral("1")));
    TETSG* totals = w.TotalsGrid();
    // Column 0 holds left-aligned labels, and columns 1 to 3 hold right-aligned numbers.
    EXPECT_FALSE(totals->IsNumeric(0));
    EXPECT_EQ(totals->CellAlignment(0) & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    for (int column = 1; column <= 3; ++column) {
        EXPECT_TRUE(totals->IsNumeric(column)) << column;
        EXPECT_EQ(totals->CellAlignment(column) & Qt::AlignHorizontal_Mask, Qt::AlignRight) << column;
    }
    // The sum row after one ticked class is no longer a formatted zero.
    const QString sum = totals->Cell(3, 1);
    EXPECT_NE(sum, FormatNumDefault(QStringLiteral("#,##0.0"), 0));
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    totals->setFocus();
    // Typing "99" on a numeric cell and pressing F2 must not open an editor.
    totals->setCurrentCell(1, 3);
    QTest::keyClicks(totals, QStringLiteral("99"));
    QTest::keyClick(totals, Qt::Key_F2);
    // No cell editor opened: the grid keeps the focus and the total stands.
    EXPECT_EQ(QApplication::focusWidget(), totals);
    // Cell(3, 1) keeps the sum taken before the key presses.
    EXPECT_EQ(totals->Cell(3, 1), sum);
    answers = {true};
    w.done(QDialog::Rejected);
}

TEST_F(DeclarationWindowTest, FinalisingAnEmptyDeclarationAsksFirst) {
    LimitsOff();
    auto& w = Open();
    // The empty-declaration question gets no, so Finalize stops and the registration stays open.
    answers = {false};
    EXPECT_FALSE(w.Finalize());
    EXPECT_EQ(asked, QStringList{QStringLiteral("Δεν δηλώσατε κανένα μάθημα! Είστε σίγουροι ότι αυτό θέλετε?")});
    EXPECT_EQ(Admin(QStringLiteral("select finalized from dt.studreg where id = %1").arg(registration)),
              QStringLiteral("0"));
}

TEST_F(DeclarationWindowTest, ClickingTheTickBoxesOfTheGridAndTheirColours) {
    const QString idx = ClassKeys(QStringLiteral("> 0")).value(0);
    const QString passed = ClassKeys(QStringLiteral("= -1")).value(0);
    ASSERT_FALSE(idx.isEmpty());
    ASSERT_FALSE(passed.isEmpty());
    auto& w = Open();
    w.show();
    w.ApplyFilter(0);
    TETwwDBGrid* grid = w.Grid();
    DatasetModel* model = grid->Model();
    const int row = w.ShownKeys().indexOf(idx);
    const int passedRow = w.ShownKeys().indexOf(passed);
    const int teliko = model->FieldColumn(QStringLiteral("C_TELIKO"));
    const int key = model->FieldColumn(QStringLiteral("IDX"));
    ASSERT_GE(row, 0);
    ASSERT_GE(teliko, 0);
    // Sets the current index and emits the view's clicked signal instead of sending a mouse event.
    auto click = [&](int r, int c) {
        // The view's own click signal (a synthetic mouse device would outlive
        // the application object at exit).
        grid->setCurrentIndex(model->index(r, c));
        emit grid->clicked(model->index(r, c));
    };
    // Clicking the final-exam box ticks both boxes of the row.
    click(row, teliko);
    EXPECT_EQ(w.WorkingValue(idx, QStringLiteral("C_DHL")), QStringLiteral("1"));
    EXPECT_EQ(w.WorkingValue(idx, QStringLiteral("C_TELIKO")), QStringLiteral("1"));
    EXPECT_EQ(model->data(model->index(row, teliko), Qt::CheckStateRole).toInt(), static_cast<int>(Qt::Checked));
    // The box shows through the check state role only, with no display text.
    EXPECT_EQ(model->data(model->index(row, teliko), Qt::DisplayRole).toString(), QString());
    // The key column is green on the ticked allowed row and red on the passed one.
    EXPECT_EQ(model->data(model->index(row, key), Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::green));
    EXPECT_EQ(model->data(model->index(passedRow, key), Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::red));
    // A click on the passed row's box leaves it unticked.
    click(passedRow, teliko);  // refused
    EXPECT_EQ(w.WorkingValue(passed, QStringLiteral("C_TELIKO")), QStringLiteral("0"));
    // Any other column sends the cursor back to the attendance box.
    click(row, key);
    // The current column maps back to the attendance field of the dataset.
    EXPECT_EQ(model->ColumnField(grid->currentIndex().column()),
              model->GetDataset()->FieldIndex(QStringLiteral("C_DHL")));
    answers = {true};
    w.done(QDialog::Rejected);
}

TEST_F(DeclarationWindowTest, TheDeclarationEntryOpensTheWindowModally) {
    // Plays the user: closes the opening help text, then saves (nothing
    // changed) and so closes the declaration window.
    QStringList seen;
    // Every 50 ms the timer plays the user on whatever modal widget is open. A plain dialog is
    // rejected, and the declaration window is closed through OKBtn, which saves the empty change
    // set.
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&seen] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* declaration = qobject_cast<TxDHLODH2F*>(modal)) {
            seen.append(declaration->windowTitle());
            declaration->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            seen.append(QStringLiteral("message"));
            dialog->reject();
        }
    });
    user.start(50);
    const QString state = Admin(QStringLiteral("select state from dt.stud where id = '%1'").arg(me));
    // The callback opens the real window, so OpenDeclaration returns only after the timer has
    // closed it.
    EXPECT_TRUE(OpenDeclaration(
        session, me, Category::Student, state,
        [this](const QString& student, const QString& reg) { ShowCourseDeclaration(session, student, reg); }));
    user.stop();
    // The help message came first, then the declaration window with its title.
    EXPECT_EQ(seen,
              (QStringList{QStringLiteral("message"), QStringLiteral("Καταχώρηση δήλωσης του φοιτητή :") + me +
                                                          QStringLiteral(" (") + registration + QStringLiteral(")")}));
    // Saving with nothing changed wrote no rows.
    EXPECT_TRUE(DeclaredRows().isEmpty());
}

TEST_F(DeclarationWindowTest, AFailingClassListLeavesTheWindowUnusable) {
    // With the function renamed, the class list cannot load, as the following checks expect.
    AdminDo(QStringLiteral("ALTER FUNCTION dt.f_classd_inf1(text, text) RENAME TO f_classd_inf1_gone"));
    auto& w = Open();
    EXPECT_FALSE(w.ListLoaded());
    EXPECT_FALSE(w.Grid()->isEnabled());
    EXPECT_FALSE(w.findChild<QPushButton*>(QStringLiteral("OKBtn"))->isEnabled());
    // Saving from such a window is refused.
    EXPECT_FALSE(w.SaveDeclaration());
}

TEST_F(DeclarationWindowTest, AFinalisedDeclarationOpensForViewingAndPrinting) {
    const QString idx = ClassKeys(QStringLiteral("> 0"), QStringLiteral("and c.need_med = '0'")).value(0);
    ASSERT_FALSE(idx.isEmpty());
    // A saved row and a finalised registration are set up before the window opens.
    AdminDo(QStringLiteral("insert into dt.classd(streg, stid, clid, teliko) values (%1, '%2', '%3', '0')")
                .arg(registration, me, ClassCodeOf(idx)));
    AdminDo(QStringLiteral("update dt.studreg set finalized = 1 where id = %1").arg(registration));
    auto& w = Open();
    EXPECT_TRUE(w.Finalized());
    EXPECT_EQ(w.FinalisationText(), QStringLiteral("ΟΡΙΣΤΙΚΟΠΟΙΗΜΕΝΗ!"));
    EXPECT_FALSE(w.findChild<QPushButton*>(QStringLiteral("btnFinalize"))->isEnabled());
    EXPECT_TRUE(w.findChild<QPushButton*>(QStringLiteral("PrintBtn"))->isEnabled());
    // The saved row shows as ticked but cannot be changed.
    EXPECT_EQ(w.WorkingValue(idx, QStringLiteral("C_DHL")), QStringLiteral("1"));
    EXPECT_FALSE(w.EditShownRow(idx, QStringLiteral("C_DHL"), QStringLiteral("0")));
    // The validated copy of this registration is asked of the print-out.
    QStringList calls;
    // The print service is replaced with a recorder that notes the student, the registration and
    // whether the validated copy was asked for.
    session.Services().showDeclPrint = [&calls](const Session&, const QString& student, const QString& reg,
                                                  bool validated) {
        calls.append(student + QLatin1Char('|') + reg + QLatin1Char('|') + (validated ? "validated" : "plain"));
    };
    told.clear();
    w.PrintDeclaration();
    // A finalised declaration prints with no message to the student.
    EXPECT_TRUE(told.isEmpty()) << told.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(calls, QStringList{me + QLatin1Char('|') + registration + QStringLiteral("|validated")});
}

TEST(DeclarationRowState, StateAsTheServerStoresIt) {
    // A bare dataset with the two tick fields is enough for DeclState.
    TETASTADS rows;
    rows.AddField(FieldDef(QStringLiteral("C_DHL"), FieldType::kText, 1));
    rows.AddField(FieldDef(QStringLiteral("C_TELIKO"), FieldType::kText, 1));
    rows.CreateDataSet();
    struct Case {
        const char* dhl;
        const char* teliko;
        const char* state;
    };
    // The stored state is "1" whenever the final exam is ticked, "0" for attendance alone, and
    // empty when neither is ticked or both are empty.
    const Case cases[] = {{"0", "0", ""}, {"1", "0", "0"}, {"1", "1", "1"}, {"0", "1", "1"}, {"", "", ""}};
    for (const Case& c : cases) {
        rows.AppendRowValues({QString::fromLatin1(c.dhl), QString::fromLatin1(c.teliko)});
        // DeclState is given the whole dataset, so the cursor is moved to the row just appended.
        rows.Last();
        EXPECT_EQ(DeclState(rows), QString::fromLatin1(c.state)) << c.dhl << "/" << c.teliko;
    }
}

TEST_F(DeclarationWindowTest, PrintingBeforeFinalisationExplainsWhy) {
    auto& w = Open();
    told.clear();
    w.PrintDeclaration();
    ASSERT_EQ(told.size(), 1);
    // Only the opening line is fixed, so any further explanation may follow it.
    EXPECT_TRUE(told.first().startsWith(QStringLiteral("Μόνο οριστικοποιημένες δηλώσεις μπορούν να εκτυπωθούν\n")));
}

TEST_F(DeclarationWindowTest, ClosingWithUnsavedChangesAsks) {
    const QString idx = ClassKeys(QStringLiteral("> 0")).value(0);
    auto& w = Open();
    ASSERT_TRUE(w.EditShownRow(idx, QStringLiteral("C_DHL"), QStringLiteral("1")));
    w.show();
    answers = {false};
    // The first close is refused because the question got no, so the window stays visible.
    w.done(QDialog::Rejected);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(asked,
              QStringList{QStringLiteral("Έχουν γίνει αλλαγές. Θέλετε να κλείσετε τη φόρμα χωρίς να καταχωρηθούν;")});
    answers = {true};
    // The second close gets yes and closes the window without saving, so no rows were written.
    w.done(QDialog::Rejected);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(DeclaredRows().isEmpty());
}

}  // namespace
}  // namespace velmora::test
