// Grade entry: the kind's grades typed down the list and written row by
// row, refused after delivery and past the deadline (by the window and by
// the database), a group teacher's own groups, the F2 search and the older
// declarations.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "data/db_error.h"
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

class GradeEntryTest : public StaffWindowsTest {
protected:
    // Types the grade into the kind's column of the student's row, as the
    // grid's editor does, and leaves the row (which posts it).
    void TypeGrade(TQV3InDEG1F& window, const QString& student, const QString& text) {
        ASSERT_TRUE(window.List()->Locate(QStringLiteral("STID"), student));
        const int row = window.List()->RecNo();
        const int column = window.Grid()->Model()->FieldColumn(window.GradeField());
        ASSERT_GE(column, 0);
        ASSERT_TRUE(window.Grid()->model()->setData(window.Grid()->model()->index(row, column), text));
        window.List()->Post();
    }
    QString StoredGrade(const QString& cls, const QString& student, const QString& column) {
        return Admin(QStringLiteral("select ") + column + QStringLiteral("::text from dt.classd where clid = '") + cls +
                     QStringLiteral("' and stid = '") + student + u'\'');
    }
};

TEST_F(GradeEntryTest, TypedGradesOfTheKindAreWrittenExactlyBeforeTheDeadline) {
    LogInTeacher("teacher");
    const QString cls = GradingClass(me, false);
    ASSERT_FALSE(cls.isEmpty());
    TQV3InDEG1F window(session(), cls, QStringLiteral("*"));
    window.show();
    EXPECT_EQ(window.lblCaption()->text(),
              Admin(QStringLiteral("select id || ' # ' || name || ' # ' || dt.f_perdsc(perid, deptid) from dt.class "
                                   "where id = '") +
                    cls + u'\''));
    EXPECT_FALSE(window.IsLab());
    EXPECT_EQ(window.Kind(), 2);
    EXPECT_FALSE(window.List()->Active()) << "the list waits for the button";
    window.btnShow()->click();
    ASSERT_TRUE(window.List()->Active());
    EXPECT_TRUE(window.KindAllowed());
    const QStringList students =
        AdminRows(QStringLiteral("select d.stid from dt.classd d join dt.stud s on s.id = d.stid where d.clid = '") +
                  cls + QStringLiteral("' order by s.dsc, d.stid"));
    ASSERT_GE(students.size(), 2);
    EXPECT_EQ(ColumnTexts(*window.List(), QStringLiteral("STID")), students);
    EXPECT_EQ(window.lblCount()->text(), QString::number(students.size()));
    EXPECT_TRUE(window.Grid()->IsEditableField(QStringLiteral("DEG2")));
    EXPECT_TRUE(window.Grid()->IsEditableField(QStringLiteral("COMM")));
    EXPECT_FALSE(window.Grid()->IsEditableField(QStringLiteral("DEG1")));
    EXPECT_FALSE(window.Grid()->IsEditableField(QStringLiteral("STID")));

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
    ASSERT_TRUE(window.Grid()->model()->setData(window.Grid()->model()->index(window.List()->RecNo(), column), "11"));
    EXPECT_THROW(window.List()->Post(), DbError);
    window.List()->Cancel();
    EXPECT_EQ(StoredGrade(cls, students[1], QStringLiteral("deg2")).toDouble(), 4.0);
}

struct ClosedKindCase {
    const char* what;
    const char* change;  // admin update of the class
    int kind;
};

class ClosedKindTest : public GradeEntryTest, public ::testing::WithParamInterface<ClosedKindCase> {};

TEST_P(ClosedKindTest, TheListIsReadOnlyAndTheDatabaseRefusesTheKind) {
    LogInTeacher("teacher");
    const QString cls = GradingClass(me, false);
    ASSERT_FALSE(cls.isEmpty());
    AdminDo(QStringLiteral("update dt.class set ") + QString::fromUtf8(GetParam().change) +
            QStringLiteral(" where id = '") + cls + u'\'');
    TQV3InDEG1F window(session(), cls, QStringLiteral("*"));
    window.show();
    window.cbKind()->setCurrentIndex(GetParam().kind - 1);
    window.LoadGradeList();
    ASSERT_TRUE(window.List()->Active());
    EXPECT_FALSE(window.KindAllowed());
    EXPECT_TRUE(window.List()->ReadOnly);
    EXPECT_FALSE(window.Grid()->IsEditableField(window.GradeField()));
    ASSERT_EQ(messages.size(), 1);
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

INSTANTIATE_TEST_SUITE_P(Kinds, ClosedKindTest,
                         ::testing::Values(ClosedKindCase{"Delivered", "dt2 = now()", 2},
                                           ClosedKindCase{"FinalDelivered", "dt0 = now()", 3},
                                           ClosedKindCase{"DeadlinePassed", "dtdeg1 = dt.today() - 1", 1}),
                         [](const ::testing::TestParamInfo<ClosedKindCase>& info) { return info.param.what; });

TEST_F(GradeEntryTest, TheDeadlineMessageQuotesTheDeadlineAndTheDayItselfStillAllows) {
    LogInTeacher("teacher");
    const QString cls = GradingClass(me, false);
    AdminDo(QStringLiteral("update dt.class set dtdeg1 = dt.today() - 1, dtdeg2 = dt.today() where id = '") + cls +
            u'\'');
    const QDate today = QDate::fromString(Admin(QStringLiteral("select dt.today()::text")), Qt::ISODate);
    TQV3InDEG1F window(session(), cls, QStringLiteral("*"));
    window.show();
    window.cbKind()->setCurrentIndex(0);
    window.LoadGradeList();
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
    TQV3InDEG1F window(session(), cls, QStringLiteral("2"));
    window.show();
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

TEST_F(GradeEntryTest, F2FindsTheStudentByRegistrationNumber) {
    LogInTeacher("teacher");
    const QString cls = GradingClass(me, false);
    TQV3InDEG1F window(session(), cls, QStringLiteral("*"));
    window.show();
    window.LoadGradeList();
    const QStringList students = ColumnTexts(*window.List(), QStringLiteral("STID"));
    ASSERT_GE(students.size(), 2);
    const QString wanted = students.last();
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
    answer(QString::number(wanted.mid(2).toInt()));
    window.Grid()->setFocus();
    QTest::keyClick(window.Grid(), Qt::Key_F2);
    EXPECT_EQ(CurrentText(*window.List(), QStringLiteral("STID")), wanted);
    EXPECT_TRUE(messages.isEmpty());

    answer(QStringLiteral("99999"));
    window.btnFind()->click();
    EXPECT_EQ(messages, QStringList{NoDeclaredStudentText(cls.left(2) + QStringLiteral("99999"))});
    EXPECT_EQ(CurrentText(*window.List(), QStringLiteral("STID")), wanted);
}

TEST_F(GradeEntryTest, TheSurnameSearchGoesToTheFirstMatchingName) {
    LogInTeacher("teacher");
    const QString cls = GradingClass(me, false);
    TQV3InDEG1F window(session(), cls, QStringLiteral("*"));
    window.show();
    window.LoadGradeList();
    const QString last = AdminRows(QStringLiteral("select d.stid || '|' || upper(s.dsc) from dt.classd d join "
                                                  "dt.stud s on s.id = d.stid where d.clid = '") +
                                   cls + QStringLiteral("' order by s.dsc, d.stid"))
                             .last();
    const QString student = last.section(u'|', 0, 0);
    const QString surname = last.section(u'|', 1, 1).section(u' ', 0, 0);
    window.List()->First();
    window.edSurname()->setText(surname.left(4).toLower());
    EXPECT_EQ(CurrentText(*window.List(), QStringLiteral("UCDSC")).left(4), surname.left(4));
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
    ASSERT_FALSE(row.isEmpty()) << "the demo has retakes";
    const QString cls = row.section(u'|', 0, 0);
    const QString student = row.section(u'|', 1, 1);
    TQV3InDEG1F window(session(), cls, QStringLiteral("*"));
    window.show();
    window.LoadGradeList();
    ASSERT_TRUE(window.List()->Locate(QStringLiteral("STID"), student));
    const int r = window.List()->RecNo();
    EXPECT_EQ(window.Grid()->Model()->CellText(r, window.List()->FieldIndex(QStringLiteral("CCNT1"))), "*");
    EXPECT_FALSE(window.OldList()->Active());
    window.cbOld()->click();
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
    window.Grid()->setCurrentIndex(model->index(0, column));
    ASSERT_TRUE(model->setData(model->index(0, column), QStringLiteral("8,25")));
    window.Grid()->setCurrentIndex(model->index(1, column));
    EXPECT_EQ(StoredGrade(cls, students[0], QStringLiteral("deg2")).toDouble(), 8.25);
    EXPECT_EQ(window.List()->RecNo(), 1);
    ASSERT_TRUE(model->setData(model->index(1, column), QStringLiteral("12")));
    window.Grid()->setCurrentIndex(model->index(2, column));
    EXPECT_EQ(messages.size(), 1);
    EXPECT_NE(StoredGrade(cls, students[1], QStringLiteral("deg2")).toDouble(), 12.0);
    EXPECT_NE(RowNumber(*window.List(), 1, QStringLiteral("DEG2")), 12.0) << "the refused value is taken back";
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
    for (const char* grade : {"6", "9"}) {
        QTest::keyClicks(window.Grid(), QString::fromLatin1(grade));
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_Return);
        // The item delegate ends the edit from the event loop.
        QTest::qWait(50);
    }
    EXPECT_EQ(window.List()->RecNo(), 2);
    EXPECT_EQ(StoredGrade(cls, students[0], QStringLiteral("deg2")).toDouble(), 6.0);
    EXPECT_EQ(StoredGrade(cls, students[1], QStringLiteral("deg2")).toDouble(), 9.0);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

TEST_F(GradeEntryTest, ScreenshotGradeEntryOfAKindWithReadableColumns) {
    LogInTeacher("teacher");
    const QString cls = GradingClass(me, false);
    TQV3InDEG1F window(session(), cls, QStringLiteral("*"));
    window.resize(1280, 860);
    window.show();
    window.LoadGradeList();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    SaveScreenshot(window, QStringLiteral("grade-entry"));
    ASSERT_GT(window.Grid()->model()->rowCount(), 0);
    EXPECT_TRUE(CutColumns(*window.Grid()).isEmpty()) << CutColumns(*window.Grid()).join(u',').toStdString();
}

}  // namespace
}  // namespace velmora::testing
