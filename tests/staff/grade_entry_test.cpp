// Grade entry: the kind's grades typed down the list and written row by
// row, refused after delivery and past the deadline (by the window and by
// the database), a group teacher's own groups, the F2 search and the older
// declarations.
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>

#include "controls/grade_statistics_panel.h"
#include "data/db_error.h"
#include "data/field_access.h"
#include "data/query_dataset.h"
#include "data/statements.h"
#include "dialogs/input_dialogs.h"
#include "domain/grade_deadlines.h"
#include "domain/staff_rules.h"
#include "staff/grade_entry.h"
#include "staff/staff_windows.h"
#include "staff_support.h"
#include "util/dates.h"

namespace velmora::testing {
namespace {

// Fixture for the grade-entry window; the login, Admin queries, the messages list and the row
// helpers come from StaffWindowsTest.
class GradeEntryTest : public StaffWindowsTest {
protected:
    // Types the grade into the kind's column of the student's row, as the
    // grid's editor does, and leaves the row (which posts it).
    void TypeGrade(TQV3InDEG1F& window, const QString& student, const QString& text) {
        // An ASSERT inside a void helper returns only from the helper; the calling test then goes
        // on, with the failure recorded.
        ASSERT_TRUE(window.List()->Locate(QStringLiteral("STID"), student));
        const int row = window.List()->RecNo();
        // FieldColumn maps a dataset field to a grid column; a negative value means the grid does
        // not show that field.
        const int column = window.Grid()->Model()->FieldColumn(window.GradeField());
        ASSERT_GE(column, 0);
        // The value goes through the grid's model, as the editor would write it, not straight into
        // the dataset field.
        ASSERT_TRUE(window.Grid()->model()->setData(window.Grid()->model()->index(row, column), text));
        // Post writes the pending record and may throw DbError, as the out-of-range case in the
        // first test shows.
        window.List()->Post();
    }
    // Types the grade into the student's row without leaving it: the grid
    // shows it, nothing is written yet.
    void TypeWithoutPosting(TQV3InDEG1F& window, const QString& student, const QString& text) {
        // RowOf looks the row up without Locate, and nothing is posted, so the edit stays pending
        // until the test calls Post or Cancel.
        const int row = RowOf(*window.List(), QStringLiteral("STID"), student);
        ASSERT_GE(row, 0) << student.toStdString();
        const int column = window.Grid()->Model()->FieldColumn(window.GradeField());
        ASSERT_GE(column, 0);
        ASSERT_TRUE(window.Grid()->model()->setData(window.Grid()->model()->index(row, column), text));
    }
    // The panel's line of figures as the user reads it.
    static QString SummaryText(const GradeStatisticsPanel& panel) {
        QTextDocument document;
        document.setHtml(panel.Summary()->text());
        // The summary label holds HTML; its plain text may contain U+00A0 no-break spaces, which
        // become ordinary spaces so that contains() with plain spaces matches.
        return document.toPlainText().replace(QChar(0x00a0), u' ');
    }
    // The column name is spliced into the SQL as it is; the tests read an empty result as no
    // stored grade.
    QString StoredGrade(const QString& cls, const QString& student, const QString& column) {
        return Admin(QStringLiteral("select ") + column + QStringLiteral("::text from dt.classd where clid = '") + cls +
                     QStringLiteral("' and stid = '") + student + u'\'');
    }
    // A class in grading, open for kind 2, of another responsible teacher,
    // whose group 2 the group teacher (TE00001) teaches; 5 students or more.
    QString GroupTeachersClass() {
        // min() yields one row, and an empty result when no class fits, which every caller asserts
        // against. The conditions: TE00001 is listed on group 2, kind 2 and the final are
        // undelivered, another teacher is responsible, and the class has at least five students.
        return Admin(QStringLiteral(
            "select min(c.id) from dt.class c join dt.clgrp g on g.clid = c.id and g.grp = '2' where c.state = 1 "
            "and c.isactive = '1' and position('TE00001;' in g.staffids) > 0 and c.dt2 is null and c.dt0 is null "
            "and c.staffid <> 'TE00001' and (select count(*) from dt.classd d where d.clid = c.id) >= 5"));
    }
};

TEST_F(GradeEntryTest, TypedGradesOfTheKindAreWrittenExactlyBeforeTheDeadline) {
    LogInTeacher("teacher");
    const QString cls = GradingClass(me, false);
    ASSERT_FALSE(cls.isEmpty());
    TQV3InDEG1F window(session(), cls, QStringLiteral("*"));
    window.show();
    // The expected caption is built by the database itself: id, name and f_perdsc joined with " #
    // ".
    EXPECT_EQ(window.lblCaption()->text(),
              Admin(QStringLiteral("select id || ' # ' || name || ' # ' || dt.f_perdsc(perid, deptid) from dt.class "
                                   "where id = '") +
                    cls + u'\''));
    EXPECT_FALSE(window.IsLab());
    EXPECT_EQ(window.Kind(), 2);
    // Without a group code the list stays closed until btnShow is pressed.
    EXPECT_FALSE(window.List()->Active()) << "the list waits for the button";
    window.btnShow()->click();
    ASSERT_TRUE(window.List()->Active());
    EXPECT_TRUE(window.KindAllowed());
    // Same order as the window's list (surname, then code), so the two lists compare element by
    // element.
    const QStringList students =
        AdminRows(QStringLiteral("select d.stid from dt.classd d join dt.stud s on s.id = d.stid where d.clid = '") +
                  cls + QStringLiteral("' order by s.dsc, d.stid"));
    ASSERT_GE(students.size(), 2);
    EXPECT_EQ(ColumnTexts(*window.List(), QStringLiteral("STID")), students);
    EXPECT_EQ(window.lblCount()->text(), QString::number(students.size()));
    // Only kind 2's column and the comment column accept edits.
    EXPECT_TRUE(window.Grid()->IsEditableField(QStringLiteral("DEG2")));
    EXPECT_TRUE(window.Grid()->IsEditableField(QStringLiteral("COMM")));
    EXPECT_FALSE(window.Grid()->IsEditableField(QStringLiteral("DEG1")));
    EXPECT_FALSE(window.Grid()->IsEditableField(QStringLiteral("STID")));

    // The comma is taken as the decimal separator: "7,5" is stored as 7.5.
    TypeGrade(window, students[0], QStringLiteral("7,5"));
    TypeGrade(window, students[1], QStringLiteral("4"));
    EXPECT_EQ(StoredGrade(cls, students[0], QStringLiteral("deg2")).toDouble(), 7.5);
    EXPECT_EQ(StoredGrade(cls, students[1], QStringLiteral("deg2")).toDouble(), 4.0);
    // Only the kind's column changed.
    EXPECT_TRUE(StoredGrade(cls, students[0], QStringLiteral("deg3")).isEmpty());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();

    // A grade the database refuses (beyond 10) is reported and not stored.
    ASSERT_TRUE(window.List()->Locate(QStringLiteral("STID"), students[1]));
    const int column = window.Grid()->Model()->FieldColumn(QStringLiteral("DEG2"));
    // 11 is typed into the row of students[1], whose stored grade is 4.
    ASSERT_TRUE(window.Grid()->model()->setData(window.Grid()->model()->index(window.List()->RecNo(), column), "11"));
    EXPECT_THROW(window.List()->Post(), DbError);
    // Cancel drops the refused edit, so no pending record remains when the window is destroyed.
    window.List()->Cancel();
    EXPECT_EQ(StoredGrade(cls, students[1], QStringLiteral("deg2")).toDouble(), 4.0);
}

// One closed kind: `change` is a SQL assignment spliced into an admin update of the class; `kind`
// is 1-based.
struct ClosedKindCase {
    const char* what;
    const char* change;  // admin update of the class
    int kind;
};
// Test lists and failures name the case, not its bytes.
void PrintTo(const ClosedKindCase& c, std::ostream* os) { *os << c.what; }

class ClosedKindTest : public GradeEntryTest, public ::testing::WithParamInterface<ClosedKindCase> {};

TEST_P(ClosedKindTest, TheListIsReadOnlyAndTheDatabaseRefusesTheKind) {
    LogInTeacher("teacher");
    const QString cls = GradingClass(me, false);
    ASSERT_FALSE(cls.isEmpty());
    AdminDo(QStringLiteral("update dt.class set ") + QString::fromUtf8(GetParam().change) +
            QStringLiteral(" where id = '") + cls + u'\'');
    TQV3InDEG1F window(session(), cls, QStringLiteral("*"));
    window.show();
    // The combo is 0-based, one item per kind: kind 1 is index 0 and kind 3 is index 2.
    window.cbKind()->setCurrentIndex(GetParam().kind - 1);
    window.LoadGradeList();
    ASSERT_TRUE(window.List()->Active());
    EXPECT_FALSE(window.KindAllowed());
    EXPECT_TRUE(window.List()->ReadOnly);
    EXPECT_FALSE(window.Grid()->IsEditableField(window.GradeField()));
    // Exactly one message, the window's explanation; its wording is not checked here.
    ASSERT_EQ(messages.size(), 1);
    // value(0) gives an empty code if the list has no rows.
    const QString student = ColumnTexts(*window.List(), QStringLiteral("STID")).value(0);
    const QString before = StoredGrade(cls, student, window.GradeField());
    // The database refuses the same change whatever statement arrives.
    EXPECT_THROW(ExecStatement(session(),
                               QStringLiteral("update CLASSD set ") + window.GradeField() +
                                   QStringLiteral("=6 where CLID='") + cls + QStringLiteral("' and STID='") + student +
                                   u'\'',
                               true),
                 DbError);
    EXPECT_EQ(StoredGrade(cls, student, window.GradeField()), before);
}

// Kind 2 closed by its own stamp (dt2), kind 3 closed by the final stamp (dt0), and kind 1 closed
// by yesterday's deadline.
INSTANTIATE_TEST_SUITE_P(Kinds, ClosedKindTest,
                         ::testing::Values(ClosedKindCase{"Delivered", "dt2 = now()", 2},
                                           ClosedKindCase{"FinalDelivered", "dt0 = now()", 3},
                                           ClosedKindCase{"DeadlinePassed", "dtdeg1 = dt.today() - 1", 1}),
                         [](const ::testing::TestParamInfo<ClosedKindCase>& info) { return info.param.what; });

// Kind 1's deadline was yesterday and kind 2's is today; the deadline day itself still counts as
// open.
TEST_F(GradeEntryTest, TheDeadlineMessageQuotesTheDeadlineAndTheDayItselfStillAllows) {
    LogInTeacher("teacher");
    const QString cls = GradingClass(me, false);
    AdminDo(QStringLiteral("update dt.class set dtdeg1 = dt.today() - 1, dtdeg2 = dt.today() where id = '") + cls +
            u'\'');
    // The day comes from the database's dt.today(), so the test agrees with the server's day
    // rather than the local clock.
    const QDate today = QDate::fromString(Admin(QStringLiteral("select dt.today()::text")), Qt::ISODate);
    TQV3InDEG1F window(session(), cls, QStringLiteral("*"));
    window.show();
    window.cbKind()->setCurrentIndex(0);
    window.LoadGradeList();
    // The message quotes yesterday's date as DateStr formats it.
    EXPECT_EQ(messages, QStringList{DeadlinePassedText(DateStr(today.addDays(-1)))});
    messages.clear();
    window.cbKind()->setCurrentIndex(1);
    window.LoadGradeList();
    EXPECT_TRUE(window.KindAllowed());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(GradeEntryTest, AGroupTeachersGridShowsOnlyHisGroup) {
    LogInTeacher("group-teacher");
    const QString cls = Admin(QStringLiteral(
        "select min(c.id) from dt.class c join dt.clgrp g on g.clid = c.id where c.state = 1 and c.isactive = '1' "
        "and position('TE00001;' in g.staffids) > 0 and c.dt2 is null and c.dt0 is null"));
    // Three of the class's students go to his group 2; the others stay in 1.
    AdminDo(QStringLiteral("update dt.classd set grp = '2' where id in (select id from dt.classd where clid = '") +
            cls + QStringLiteral("' order by id limit 3)"));
    ASSERT_FALSE(cls.isEmpty());
    // The third argument names the groups: "2" limits the window to group 2, while "*" in the
    // other tests shows every group.
    TQV3InDEG1F window(session(), cls, QStringLiteral("2"));
    window.show();
    // With a group named, the window is a laboratory one: the kind is fixed and the list loads on
    // show.
    EXPECT_TRUE(window.IsLab());
    EXPECT_FALSE(window.cbKind()->isEnabled());
    ASSERT_TRUE(window.List()->Active()) << "a laboratory list loads at once";
    const QStringList expected =
        AdminRows(QStringLiteral("select d.stid from dt.classd d join dt.stud s on s.id = d.stid where d.clid = '") +
                  cls + QStringLiteral("' and d.grp = '2' order by s.dsc, d.stid"));
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(ColumnTexts(*window.List(), QStringLiteral("STID")), expected);
    for (const QString& group : ColumnTexts(*window.List(), QStringLiteral("GRP"))) EXPECT_EQ(group, "2");
}

// A group teacher shown every group sees the other groups' students, whose
// rows the database hides from his writes: typing there is refused, his own
// group's rows are written, and a write the database leaves unchanged (the
// student moved to another group meanwhile) is refused, never taken as saved.
TEST_F(GradeEntryTest, AGroupTeacherShownEveryGroupGradesOnlyHisGroup) {
    LogInTeacher("group-teacher");
    const QString cls = GroupTeachersClass();
    ASSERT_FALSE(cls.isEmpty());
    // Precondition: TE00001 is not listed on group 1 of this class; coalesce treats a null staff
    // list as not his.
    ASSERT_EQ(Admin(QStringLiteral("select count(*) from dt.clgrp where clid = '") + cls +
                    QStringLiteral("' and grp = '1' and position('TE00001;' in coalesce(staffids, '')) > 0")),
              QStringLiteral("0"))
        << "group 1 is not his";
    // Two students in his group 2, the others in group 1; no grades yet.
    AdminDo(QStringLiteral("update dt.classd set grp = '1', deg2 = null where clid = '") + cls + u'\'');
    // The first two rows by id become his group-2 students.
    const QStringList his = AdminRows(QStringLiteral("select stid from dt.classd where clid = '") + cls +
                                      QStringLiteral("' order by id limit 2"));
    ASSERT_EQ(his.size(), 2);
    AdminDo(QStringLiteral("update dt.classd set grp = '2' where clid = '") + cls + QStringLiteral("' and stid in ('") +
            his[0] + QStringLiteral("', '") + his[1] + QStringLiteral("')"));
    const QString other = Admin(QStringLiteral("select min(stid) from dt.classd where clid = '") + cls +
                                QStringLiteral("' and grp = '1'"));
    ASSERT_FALSE(other.isEmpty());

    TQV3InDEG1F window(session(), cls, QStringLiteral("*"));
    window.show();
    window.activateWindow();
    // Only an active window lets the key clicks below reach the grid.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Loaded here only if showing the window did not already load it.
    if (!window.List()->Active()) window.LoadGradeList();
    ASSERT_TRUE(window.KindAllowed());
    ASSERT_EQ(window.Kind(), 2);
    // Every group's rows are listed, the other group's included.
    EXPECT_EQ(window.List()->RecordCount(),
              Admin(QStringLiteral("select count(*) from dt.classd where clid = '") + cls + u'\'').toInt())
        << "every group shows";
    // The exact refusal expected for this class when he types on another group's row.
    const QString refusal = QStringLiteral("Δεν είστε διδάσκων της τάξης ") + cls +
                            QStringLiteral(" για τον σπουδαστή αυτό.");
    const int column = window.Grid()->Model()->FieldColumn(QStringLiteral("DEG2"));
    ASSERT_GE(column, 0);

    // Typing a grade on the other group's student: refused, nothing written.
    const int otherRow = RowOf(*window.List(), QStringLiteral("STID"), other);
    ASSERT_GE(otherRow, 0);
    window.Grid()->setFocus();
    window.Grid()->setCurrentIndex(window.Grid()->model()->index(otherRow, column));
    messages.clear();
    // On a row that is not his, the first key is refused: no edit starts, and the refusal is shown
    // instead.
    QTest::keyClicks(window.Grid(), QStringLiteral("7"));
    EXPECT_FALSE(window.List()->IsEditing());
    EXPECT_EQ(messages, QStringList{refusal});
    EXPECT_TRUE(StoredGrade(cls, other, QStringLiteral("deg2")).isEmpty());

    // His own student, typed the same way: written.
    const int hisRow = RowOf(*window.List(), QStringLiteral("STID"), his[0]);
    ASSERT_GE(hisRow, 0);
    window.Grid()->setCurrentIndex(window.Grid()->model()->index(hisRow, column));
    messages.clear();
    QTest::keyClicks(window.Grid(), QStringLiteral("8"));
    // The key click opened the cell editor, and the editor now has focus; Return commits it.
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
    // Gives the queued commit and the row write time to run.
    QTest::qWait(50);
    EXPECT_EQ(StoredGrade(cls, his[0], QStringLiteral("deg2")).toDouble(), 8.0);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();

    // The responsible teacher moves his second student to group 1 while the
    // list is open: the database leaves the row unchanged, and the window
    // says so and takes the typed grade back.
    AdminDo(QStringLiteral("update dt.classd set grp = '1' where clid = '") + cls + QStringLiteral("' and stid = '") +
            his[1] + u'\'');
    ASSERT_TRUE(window.List()->Locate(QStringLiteral("STID"), his[1]));
    const int movedRow = window.List()->RecNo();
    // The grid still thinks the row is his, so it lets the edit through; only the database finds
    // the student gone from group 2.
    ASSERT_TRUE(window.Grid()->model()->setData(window.Grid()->model()->index(movedRow, column), QStringLiteral("6")));
    try {
        // The database's row rules match no row, so nothing is updated; Post must treat zero rows
        // as a failure.
        window.List()->Post();
        ADD_FAILURE() << "a write that changed no row passed as saved";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), NothingWrittenText(QStringLiteral("DT.CLASSD")));
    }
    EXPECT_TRUE(StoredGrade(cls, his[1], QStringLiteral("deg2")).isEmpty());
    // After the refusal the grid cell is back to empty, not the typed 6.
    EXPECT_EQ(RowText(*window.List(), movedRow, QStringLiteral("DEG2")), QString()) << "the typed grade is taken back";
    EXPECT_FALSE(window.List()->IsEditing());
}

TEST_F(GradeEntryTest, F2FindsTheStudentByRegistrationNumber) {
    LogInTeacher("teacher");
    const QString cls = GradingClass(me, false);
    TQV3InDEG1F window(session(), cls, QStringLiteral("*"));
    window.show();
    window.LoadGradeList();
    const QStringList students = ColumnTexts(*window.List(), QStringLiteral("STID"));
    ASSERT_GE(students.size(), 2);
    // The last student, so moving to the first record makes a successful search visible.
    const QString wanted = students.last();
    // Queues one answer to the next text-input prompt; for any other dialog the handler returns
    // false and leaves it alone.
    const auto answer = [](const QString& text) {
        DriveNextModal([text](QDialog* dialog) {
            auto* ask = qobject_cast<TGetInpStrF*>(dialog);
            if (ask == nullptr) return false;
            ask->ED1()->setText(text);
            dialog->accept();
            return true;
        });
    };
    window.List()->First();
    // Types only what follows the first two characters of the code, as a number: leading zeros are
    // dropped, so a tail of 00042 is typed as 42.
    answer(QString::number(wanted.mid(2).toInt()));
    window.Grid()->setFocus();
    // F2 in the grid opens the same prompt as btnFind.
    QTest::keyClick(window.Grid(), Qt::Key_F2);
    EXPECT_EQ(CurrentText(*window.List(), QStringLiteral("STID")), wanted);
    EXPECT_TRUE(messages.isEmpty());

    answer(QStringLiteral("99999"));
    window.btnFind()->click();
    // The window prefixes the typed number with the class code's first two characters when it
    // reports the missing student.
    EXPECT_EQ(messages, QStringList{NoDeclaredStudentText(cls.left(2) + QStringLiteral("99999"))});
    EXPECT_EQ(CurrentText(*window.List(), QStringLiteral("STID")), wanted);
}

TEST_F(GradeEntryTest, TheSurnameSearchGoesToTheFirstMatchingName) {
    LogInTeacher("teacher");
    const QString cls = GradingClass(me, false);
    TQV3InDEG1F window(session(), cls, QStringLiteral("*"));
    window.show();
    window.LoadGradeList();
    // Each row is "code|SURNAME NAME", upper-cased and in list order; the last one is used.
    const QString last = AdminRows(QStringLiteral("select d.stid || '|' || upper(s.dsc) from dt.classd d join "
                                                  "dt.stud s on s.id = d.stid where d.clid = '") +
                                   cls + QStringLiteral("' order by s.dsc, d.stid"))
                             .last();
    const QString student = last.section(u'|', 0, 0);
    // The surname is the first word of the upper-cased name.
    const QString surname = last.section(u'|', 1, 1).section(u' ', 0, 0);
    window.List()->First();
    // Lower-case input still matches, since the comparison is with the upper-case UCDSC column;
    // only four letters are checked, because an earlier student may share them.
    window.edSurname()->setText(surname.left(4).toLower());
    EXPECT_EQ(CurrentText(*window.List(), QStringLiteral("UCDSC")).left(4), surname.left(4));
    // The full surname plus the rest of the name narrows the match to this student.
    window.edSurname()->setText(surname + QStringLiteral(" ") + last.section(u'|', 1, 1).section(u' ', 1));
    EXPECT_EQ(CurrentText(*window.List(), QStringLiteral("STID")), student);
}

TEST_F(GradeEntryTest, OlderDeclarationsOfTheCourseShowBelow) {
    LogInTeacher("teacher");
    // A student of the class with an earlier declaration of the same course.
    const QString row = Admin(QStringLiteral(
        "select d.clid || '|' || d.stid from dt.classd d join dt.class c on c.id = d.clid where c.staffid = 'TM00001' "
        "and c.state = 1 and c.isactive = '1' and c.dt0 is null and exists (select 1 from dt.classd o join dt.class "
        "oc on oc.id = o.clid where o.stid = d.stid and oc.prgid = c.prgid and o.clid <> d.clid) order by 1 limit 1"));
    // The query needs a student who declared the same course in another class.
    ASSERT_FALSE(row.isEmpty()) << "the demo has retakes";
    const QString cls = row.section(u'|', 0, 0);
    const QString student = row.section(u'|', 1, 1);
    TQV3InDEG1F window(session(), cls, QStringLiteral("*"));
    window.show();
    window.LoadGradeList();
    ASSERT_TRUE(window.List()->Locate(QStringLiteral("STID"), student));
    const int r = window.List()->RecNo();
    // CCNT1 shows "*" on the row of a student with an earlier declaration.
    EXPECT_EQ(window.Grid()->Model()->CellText(r, window.List()->FieldIndex(QStringLiteral("CCNT1"))), "*");
    // The lower list stays closed until cbOld is ticked.
    EXPECT_FALSE(window.OldList()->Active());
    window.cbOld()->click();
    // Expected: the student's other classes of the same programme, in classd id order.
    const QStringList older = AdminRows(
        QStringLiteral("select o.clid from dt.classd o join dt.class oc on oc.id = o.clid where o.stid = '") + student +
        QStringLiteral("' and oc.prgid = (select prgid from dt.class where id = '") + cls +
        QStringLiteral("') and o.clid <> '") + cls + QStringLiteral("' order by o.id"));
    EXPECT_EQ(ColumnTexts(*window.OldList(), QStringLiteral("CLID")), older);
}

// Typing down the column: moving to the next row writes the row left; a
// refused write is shown and its value taken back.
TEST_F(GradeEntryTest, LeavingARowInTheGridWritesIt) {
    LogInTeacher("teacher");
    const QString cls = GradingClass(me, false);
    TQV3InDEG1F window(session(), cls, QStringLiteral("*"));
    window.show();
    window.LoadGradeList();
    const QStringList students = ColumnTexts(*window.List(), QStringLiteral("STID"));
    ASSERT_GE(students.size(), 3);
    QAbstractItemModel* model = window.Grid()->model();
    const int column = window.Grid()->Model()->FieldColumn(QStringLiteral("DEG2"));
    // Only moving the current index triggers the write of the row being left; setData alone only
    // buffers.
    window.Grid()->setCurrentIndex(model->index(0, column));
    ASSERT_TRUE(model->setData(model->index(0, column), QStringLiteral("8,25")));
    window.Grid()->setCurrentIndex(model->index(1, column));
    EXPECT_EQ(StoredGrade(cls, students[0], QStringLiteral("deg2")).toDouble(), 8.25);
    // The current record follows the grid to row 1.
    EXPECT_EQ(window.List()->RecNo(), 1);
    // 12 is above the allowed range, so writing it is refused when the row is left.
    ASSERT_TRUE(model->setData(model->index(1, column), QStringLiteral("12")));
    window.Grid()->setCurrentIndex(model->index(2, column));
    EXPECT_EQ(messages.size(), 1);
    EXPECT_NE(StoredGrade(cls, students[1], QStringLiteral("deg2")).toDouble(), 12.0);
    // The refused value is removed from the dataset row, not just left unsaved.
    EXPECT_NE(RowFloat(*window.List(), 1, QStringLiteral("DEG2")), 12.0) << "the refused value is taken back";
}

// Typed on the keyboard: a grade, Enter, the next student's grade, Enter.
TEST_F(GradeEntryTest, GradesAreTypedDownTheColumnWithEnter) {
    LogInTeacher("teacher");
    const QString cls = GradingClass(me, false);
    TQV3InDEG1F window(session(), cls, QStringLiteral("*"));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.LoadGradeList();
    const QStringList students = ColumnTexts(*window.List(), QStringLiteral("STID"));
    ASSERT_GE(students.size(), 3);
    const int column = window.Grid()->Model()->FieldColumn(QStringLiteral("DEG2"));
    window.Grid()->setFocus();
    window.Grid()->setCurrentIndex(window.Grid()->model()->index(0, column));
    // Each pass types a grade into the opened editor and presses Return, which writes the row and
    // moves down one row.
    for (const char* grade : {"6", "9"}) {
        QTest::keyClicks(window.Grid(), QString::fromLatin1(grade));
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_Return);
        // The item delegate ends the edit from the event loop.
        QTest::qWait(50);
    }
    // Two Enters from row 0 end on row 2.
    EXPECT_EQ(window.List()->RecNo(), 2);
    EXPECT_EQ(StoredGrade(cls, students[0], QStringLiteral("deg2")).toDouble(), 6.0);
    EXPECT_EQ(StoredGrade(cls, students[1], QStringLiteral("deg2")).toDouble(), 9.0);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// The kind's figures below the list, as the teacher types: worked by hand
// from the grades put in the database plus the one typed into the grid.
TEST_F(GradeEntryTest, TheStatisticsFollowTheGradesTypedIntoTheGridBeforeTheyAreWritten) {
    LogInTeacher("teacher");
    const QString cls = GradingClass(me, false);
    ASSERT_FALSE(cls.isEmpty());
    const QStringList students =
        AdminRows(QStringLiteral("select d.stid from dt.classd d join dt.stud s on s.id = d.stid where d.clid = '") +
                  cls + QStringLiteral("' order by s.dsc, d.stid"));
    ASSERT_GE(students.size(), 4);
    const int n = static_cast<int>(students.size());
    // All grades are cleared first, so only the three set below count.
    AdminDo(QStringLiteral("update dt.classd set deg2 = null where clid = '") + cls + u'\'');
    const char* const stored[] = {"4", "6.5", "9"};
    for (int i = 0; i < 3; ++i)
        AdminDo(QStringLiteral("update dt.classd set deg2 = ") + QLatin1String(stored[i]) +
                QStringLiteral(" where clid = '") + cls + QStringLiteral("' and stid = '") + students[i] + u'\'');

    TQV3InDEG1F window(session(), cls, QStringLiteral("*"));
    window.show();
    // The panel stays hidden until a list is loaded.
    EXPECT_FALSE(window.Statistics()->isVisible()) << "no figures before the list";
    window.btnShow()->click();
    // LastError is printed to explain a hidden panel.
    ASSERT_TRUE(window.Statistics()->isVisible()) << window.Statistics()->LastError().toStdString();
    const GradeStatisticsPanel& panel = *window.Statistics();

    // Numbers as computed, plus the same numbers as shown: comma decimals and a rounded
    // percentage.
    struct Expected {
        const char* when;
        int given;
        double mean, median, passRate;
        const char* meanText;
        const char* medianText;
        const char* rateText;
    };
    // The checks run against both the Current() numbers and the rendered text of the same panel.
    const auto check = [&](const Expected& e) {
        SCOPED_TRACE(e.when);
        EXPECT_EQ(panel.Current().given, e.given);
        EXPECT_EQ(panel.Current().missing, n - e.given);
        EXPECT_DOUBLE_EQ(panel.Current().mean, e.mean);
        EXPECT_DOUBLE_EQ(panel.Current().median, e.median);
        EXPECT_DOUBLE_EQ(panel.Current().passRate, e.passRate);
        const QString summary = SummaryText(panel);
        for (const QString& shown :
             {QStringLiteral("Βαθμοί: %1").arg(e.given), QStringLiteral("Χωρίς βαθμό: %1").arg(n - e.given),
              QStringLiteral("Μέσος όρος: ") + QLatin1String(e.meanText),
              QStringLiteral("Διάμεσος: ") + QLatin1String(e.medianText),
              QStringLiteral("Επιτυχία (≥5): ") + QString::fromUtf8(e.rateText)})
            EXPECT_TRUE(summary.contains(shown)) << shown.toStdString() << " in " << summary.toStdString();
        // The current period's line of the table says the same.
        const QTableWidget* table = panel.PeriodTable();
        // The table's last row is the current period, so it must agree with the summary line.
        const int last = table->rowCount() - 1;
        ASSERT_GE(last, 0);
        EXPECT_EQ(table->item(last, 1)->text(), QString::number(e.given));
        EXPECT_EQ(table->item(last, 3)->text(), QLatin1String(e.meanText));
    };
    // 4, 6.5, 9: mean 19.5 / 3, median the middle one, two of three pass.
    check({"as stored", 3, 6.5, 6.5, 2.0 / 3, "6,50", "6,50", "67%"});

    // 7.5 typed for the fourth student, not yet written: 4, 6.5, 7.5, 9.
    TypeWithoutPosting(window, students[3], QStringLiteral("7,5"));
    EXPECT_TRUE(StoredGrade(cls, students[3], QStringLiteral("deg2")).isEmpty()) << "not written yet";
    // 4 + 6.5 + 7.5 + 9 = 27, and 27 / 4 = 6.75; the median is (6.5 + 7.5) / 2 = 7; three of four
    // pass, so 75%.
    check({"typed", 4, 27.0 / 4, 7.0, 0.75, "6,75", "7,00", "75%"});
    // Index 15 = 7.5 / 0.5, which fits half-point bins starting at 0.
    EXPECT_EQ(panel.Current().bins[15], 1) << "7.5 falls in the bin 7.5..8";

    // Taken back with Esc: the figures of the stored grades again.
    window.List()->Cancel();
    check({"cancelled", 3, 6.5, 6.5, 2.0 / 3, "6,50", "6,50", "67%"});

    // The 4 made a 5 and written: 5, 6.5, 9 all pass.
    TypeWithoutPosting(window, students[0], QStringLiteral("5"));
    window.List()->Post();
    EXPECT_EQ(StoredGrade(cls, students[0], QStringLiteral("deg2")).toDouble(), 5.0);
    // 5 + 6.5 + 9 = 20.5, and 20.5 / 3 = 6.833…, shown as 6,83; 5 itself passes, since the bound
    // is ≥5, so 100%.
    check({"written", 3, 20.5 / 3, 6.5, 1.0, "6,83", "6,50", "100%"});
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

struct GroupTextCase {
    const char* name;
    const char* groups;
};
// Test lists and failures name the case, not its bytes.
void PrintTo(const GroupTextCase& c, std::ostream* os) { *os << c.name; }

class GroupTeacherStatisticsTest : public GradeEntryTest, public ::testing::WithParamInterface<GroupTextCase> {};

// Whether the window names his group or every group, a group teacher's
// figures count only the rows of the group he teaches, typed ones too.
TEST_P(GroupTeacherStatisticsTest, AGroupTeachersPanelCountsOnlyHisGroups) {
    LogInTeacher("group-teacher");
    const QString cls = GroupTeachersClass();
    ASSERT_FALSE(cls.isEmpty());
    // Three students in his group 2 with 8, 7 and nothing; the rest in
    // group 1 with 2.
    AdminDo(QStringLiteral("update dt.classd set grp = '1', deg2 = 2 where clid = '") + cls + u'\'');
    const QStringList his = AdminRows(QStringLiteral("select stid from dt.classd where clid = '") + cls +
                                      QStringLiteral("' order by id limit 3"));
    ASSERT_EQ(his.size(), 3);
    // "null" is spliced into the SQL and leaves the third student ungraded.
    const char* const grades[] = {"8", "7", "null"};
    for (int i = 0; i < 3; ++i)
        AdminDo(QStringLiteral("update dt.classd set grp = '2', deg2 = ") + QLatin1String(grades[i]) +
                QStringLiteral(" where clid = '") + cls + QStringLiteral("' and stid = '") + his[i] + u'\'');
    // Exactly his three students are in group 2.
    ASSERT_EQ(Admin(QStringLiteral("select count(*) from dt.classd where clid = '") + cls +
                    QStringLiteral("' and grp = '2'")),
              QStringLiteral("3"));

    TQV3InDEG1F window(session(), cls, QString::fromUtf8(GetParam().groups));
    window.show();
    if (!window.List()->Active()) window.LoadGradeList();
    ASSERT_EQ(window.Kind(), 2);
    ASSERT_TRUE(window.Statistics()->isVisible()) << window.Statistics()->LastError().toStdString();
    const GradeStatistics* now = &window.Statistics()->Current();
    // Only group 2 counts: 8 and 7 make a mean of 7.5, all passing; group 1's grades of 2 would
    // otherwise add failures.
    EXPECT_EQ(now->given, 2);
    EXPECT_EQ(now->missing, 1);
    EXPECT_DOUBLE_EQ(now->mean, 7.5);
    EXPECT_DOUBLE_EQ(now->passRate, 1.0);

    TypeWithoutPosting(window, his[2], QStringLiteral("3"));
    // Current() is read again after the typed grade.
    now = &window.Statistics()->Current();
    EXPECT_EQ(now->given, 3);
    EXPECT_EQ(now->missing, 0);
    // 8 + 7 + 3 = 18, and 18 / 3 = 6; the middle value is 7; 3 fails, so 2/3.
    EXPECT_DOUBLE_EQ(now->mean, 6.0);
    EXPECT_DOUBLE_EQ(now->median, 7.0);
    EXPECT_DOUBLE_EQ(now->passRate, 2.0 / 3);
    EXPECT_TRUE(SummaryText(*window.Statistics()).contains(QStringLiteral("Μέσος όρος: 6,00")));
}

INSTANTIATE_TEST_SUITE_P(GroupTexts, GroupTeacherStatisticsTest,
                         ::testing::Values(GroupTextCase{"HisGroup", "2"}, GroupTextCase{"EveryGroup", "*"}),
                         [](const ::testing::TestParamInfo<GroupTextCase>& info) { return info.param.name; });

TEST_F(GradeEntryTest, ScreenshotGradeEntryOfAKindWithReadableColumns) {
    LogInTeacher("teacher");
    const QString cls = GradingClass(me, false);
    // Grades to draw: 3, 5.5, 7 and 9 in turn, the first student without.
    AdminDo(QStringLiteral("update dt.classd d set deg2 = case when r.n = 1 then null else (array[3, 5.5, 7, 9])[1 + "
                           "r.n % 4] end from (select id, row_number() over (order by id) as n from dt.classd where "
                           "clid = '") +
            cls + QStringLiteral("') r where d.id = r.id"));
    // In the update above, row n gets element 1 + n % 4: n = 2 gives 7, then 9, 3, 5.5 and so on;
    // n counts every row, so n − 1 rows carry a grade.
    const int n = Admin(QStringLiteral("select count(*) from dt.classd where clid = '") + cls + u'\'').toInt();
    TQV3InDEG1F window(session(), cls, QStringLiteral("*"));
    // Large enough that the columns and the chart should not need to be cut.
    window.resize(1280, 860);
    window.show();
    window.LoadGradeList();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Lets pending layout and paint events run before the capture.
    QApplication::processEvents();
    SaveScreenshot(window, QStringLiteral("grade-entry"));
    ASSERT_GT(window.Grid()->model()->rowCount(), 0);
    // CutColumns names grid columns whose content does not fit; the failure message lists them.
    EXPECT_TRUE(CutColumns(*window.Grid()).isEmpty()) << CutColumns(*window.Grid()).join(u',').toStdString();
    // The figures and the chart below the list, on screen.
    const GradeStatisticsPanel* panel = window.Statistics();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_TRUE(SummaryText(*panel).contains(QStringLiteral("Βαθμοί: %1").arg(n - 1))) << SummaryText(*panel).toStdString();
    EXPECT_TRUE(SummaryText(*panel).contains(QStringLiteral("Χωρίς βαθμό: 1"))) << SummaryText(*panel).toStdString();
    EXPECT_GE(panel->ChartView()->height(), 200);
    EXPECT_GE(panel->ChartView()->width(), 600);
    // The panel's rectangle in window coordinates must lie inside the window.
    const QRect inWindow(panel->mapTo(&window, QPoint(0, 0)), panel->size());
    EXPECT_TRUE(window.rect().contains(inWindow)) << "the panel lies inside the window";
    // The grid must be at least eight default row heights tall.
    EXPECT_GE(window.Grid()->height(), 8 * window.Grid()->verticalHeader()->defaultSectionSize())
        << "at least eight rows of the list show";
}

}  // namespace
}  // namespace velmora::testing
