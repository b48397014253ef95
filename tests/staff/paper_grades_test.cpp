// Grade entry from exam papers: paper grades recorded one by one (refused
// outside (0, 10]), their list, and finalising, which transfers each paper
// grade once.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "data/db_error.h"
#include "data/query_dataset.h"
#include "data/sql_helpers.h"
#include "data/statements.h"
#include "domain/staff_rules.h"
#include "staff/paper_grades.h"
#include "staff/staff_windows.h"
#include "staff_support.h"

namespace velmora::testing {
namespace {

// Before each test, a teacher is logged in and a theory class in grading is picked that has at
// least three students. The student ids are sorted, so students[0..2] are the same on each run.
class PaperGradesTest : public StaffWindowsTest {
protected:
    // The base SetUp runs first because the login needs it. An ASSERT failure here stops the test
    // before its body runs.
    void SetUp() override {
        StaffWindowsTest::SetUp();
        LogInTeacher("teacher");
        cls = GradingClass(me, false);
        ASSERT_FALSE(cls.isEmpty());
        students = AdminRows(QStringLiteral("select stid from dt.classd where clid = '") + cls +
                             QStringLiteral("' order by stid"));
        ASSERT_GE(students.size(), 3);
    }
    // Records a paper by registration number; whether it was taken.
    bool Record(TQV3InDEG3F& dialog, const QString& student, const QString& typed) {
        // The registration number is the student id without its first two characters, read as an
        // integer, so leading zeros drop: "XX00123" becomes "123". A student who is not found
        // gives false before any grade is typed.
        if (!dialog.FindByNumber(QString::number(student.mid(2).toInt()))) return false;
        dialog.edNewGrade()->setText(typed);
        return dialog.RecordGrade();
    }
    QStringList Papers() {
        // Gives one "stid;aa;grade;status" line per kind-2 paper of the class, in aa order. The
        // float8 text prints 7.5 as "7.5" and 9 as "9", and a null grade as an empty field.
        return AdminRows(QStringLiteral("select stid || ';' || aa || ';' || coalesce(deg0::float8::text, '') || ';' || status from "
                                        "dt.classd_indeg where clid = '") +
                         cls + QStringLiteral("' and degkind = 2 order by aa"));
    }
    QString Deg2(const QString& student) {
        // The tests read an empty answer as a class grade that is not set.
        return Admin(QStringLiteral("select deg2::float8 from dt.classd where clid = '") + cls +
                     QStringLiteral("' and stid = '") + student + u'\'');
    }
    void AddPaper(const QString& student, int aa, const QString& grade, const QString& status) {
        // The grade is inserted as SQL text, so "7.5" or "null" is written as typed.
        AdminDo(QStringLiteral("insert into dt.classd_indeg (stid, clid, degkind, aa, deg0, status) values ('") +
                student + QStringLiteral("', '") + cls + QStringLiteral("', 2, ") + QString::number(aa) +
                QStringLiteral(", ") + grade + QStringLiteral(", '") + status + QStringLiteral("')"));
    }
    // The transfer of one paper as the window sends it.
    QString Transfer(const QString& student, const QString& grade) {
        // For cls C, student S and grade 8.5 this gives " CLASSD_INDEG_FINALIZE('C','S',8.5,2); ",
        // leading and trailing spaces included. It is compared character for character with
        // FinalizeStatements.
        return QStringLiteral(" CLASSD_INDEG_FINALIZE('") + cls + QStringLiteral("','") + student +
               QStringLiteral("',") + grade + QStringLiteral(",2); ");
    }
    // Set by SetUp before each test body runs.
    QString cls;
    QStringList students;
};

// One bound case: name is the test name suffix, typed is the text entered with a decimal comma,
// and taken is whether the grade must be recorded.
struct BoundCase {
    const char* name;
    const char* typed;
    bool taken;
};
// Test lists and failures name the case, not its bytes.
void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }

// Each case gets its own PaperGradesTest setup, so no case sees a paper recorded by another.
class PaperBoundsTest : public PaperGradesTest, public ::testing::WithParamInterface<BoundCase> {};

TEST_P(PaperBoundsTest, OnlyGradesInZeroToTenAreRecorded) {
    // The list window is the dialog's owner, which the dialog updates after each recorded paper.
    TQV3InDEG2F list(session(), cls, QStringLiteral("*"));
    TQV3InDEG3F dialog(session(), &list, cls, QStringLiteral("*"), 2);
    dialog.show();
    EXPECT_EQ(Record(dialog, students[0], QString::fromUtf8(GetParam().typed)), GetParam().taken);
    if (GetParam().taken) {
        EXPECT_EQ(Papers().size(), 1);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
        // After a recorded paper, the dialog returns to searching for the next student.
        EXPECT_TRUE(dialog.SearchPanel()->isEnabled()) << "ready for the next paper";
    } else {
        EXPECT_TRUE(Papers().isEmpty());
        EXPECT_EQ(messages, QStringList{InvalidGradeText()});
        // After a refusal the grade panel stays open, with nothing written.
        EXPECT_TRUE(dialog.GradePanel()->isEnabled()) << "the grade can be corrected";
    }
}

// The range is open at 0 and closed at 10. "10,5" reads as 10.5 and is refused, while "0,5" reads
// as 0.5 and is taken. The lambda names each case, for example .../Ten.
INSTANTIATE_TEST_SUITE_P(Grades, PaperBoundsTest,
                         ::testing::Values(BoundCase{"Zero", "0", false}, BoundCase{"TenAndAHalf", "10,5", false},
                                           BoundCase{"Negative", "-2", false}, BoundCase{"NotANumber", "x", false},
                                           BoundCase{"Ten", "10", true}, BoundCase{"Half", "0,5", true}),
                         [](const ::testing::TestParamInfo<BoundCase>& info) { return info.param.name; });

TEST_F(PaperGradesTest, PapersAreNumberedInArrivalOrderAndAChangeIsMarked) {
    TQV3InDEG2F list(session(), cls, QStringLiteral("*"));
    list.show();
    TQV3InDEG3F dialog(session(), &list, cls, QStringLiteral("*"), 2);
    dialog.show();
    // Papers get their aa in arrival order: students[2] gets 1, then students[0] gets 2.
    ASSERT_TRUE(Record(dialog, students[2], QStringLiteral("7,5")));
    ASSERT_TRUE(Record(dialog, students[0], QStringLiteral("8")));
    // The same student again with another grade: status "1", order kept.
    ASSERT_TRUE(dialog.FindByNumber(QString::number(students[2].mid(2).toInt())));
    // Finding a student again shows his stored order, 1, and the status text of his unchanged
    // paper.
    EXPECT_EQ(dialog.edOrder()->text(), QStringLiteral("1"));
    EXPECT_EQ(dialog.edStatus()->text(), QStringLiteral("Καμμία Αλλαγή-Μη ενημερωμένος"));
    dialog.edNewGrade()->setText(QStringLiteral("6"));
    ASSERT_TRUE(dialog.RecordGrade());
    // Re-recording keeps aa 1, replaces the grade with 6 and sets status 1. The other paper still
    // has status 0.
    EXPECT_EQ(Papers(), (QStringList{students[2] + QStringLiteral(";1;6;1"), students[0] + QStringLiteral(";2;8;0")}));
    // The owner's list follows, positioned on the last student recorded.
    EXPECT_EQ(ColumnTexts(*list.List(), QStringLiteral("STID")), (QStringList{students[2], students[0]}));
    // STID is trimmed because the grid's text may be padded.
    EXPECT_EQ(CurrentText(*list.List(), QStringLiteral("STID")).trimmed(), students[2]);
    EXPECT_EQ(list.lblCount()->text(), QStringLiteral("2"));

    // A student of another class is not found; by name works too.
    EXPECT_FALSE(dialog.FindByNumber(QStringLiteral("99999")));
    // The id in the message is the number typed, prefixed with the first two characters of the
    // class code.
    EXPECT_EQ(messages.value(0), StudentNotInClassText(cls.left(2) + QStringLiteral("99999"), cls));
    dialog.rbByName()->click();
    // Each name entry carries the student id as its item data.
    const int index = dialog.cbName()->findData(students[1]);
    ASSERT_GE(index, 0);
    dialog.cbName()->setCurrentIndex(index);
    EXPECT_TRUE(dialog.FindByName());
    EXPECT_EQ(dialog.CurrentStudent(), students[1]);
}

TEST_F(PaperGradesTest, FinalisingTransfersEachPaperGradeOnce) {
    // Three papers: status 0 with grade 7.5, status 1 with 9, and status 0 with no grade.
    AdminDo(QStringLiteral("insert into dt.classd_indeg (stid, clid, degkind, aa, deg0, status) values ('") +
            students[0] + QStringLiteral("', '") + cls + QStringLiteral("', 2, 1, 7.5, '0'), ('") + students[1] +
            QStringLiteral("', '") + cls + QStringLiteral("', 2, 2, 9, '1'), ('") + students[2] + QStringLiteral("', '") +
            cls + QStringLiteral("', 2, 3, null, '0')"));
    TQV3InDEG2F window(session(), cls, QStringLiteral("*"));
    window.show();
    window.LoadList();
    EXPECT_EQ(window.List()->RecordCount(), 3);
    // The confirmation the click asks must be answered before the click.
    AnswerNextQuestion(true);
    window.FinalizeClick();
    const auto deg2 = [this](const QString& student) {
        return Admin(QStringLiteral("select deg2::float8 from dt.classd where clid = '") + cls +
                     QStringLiteral("' and stid = '") + student + u'\'');
    };
    EXPECT_EQ(deg2(students[0]), QStringLiteral("7.5"));
    EXPECT_EQ(deg2(students[1]), QStringLiteral("9"));
    // The paper with no grade keeps status 0 and its student's deg2 stays empty.
    EXPECT_TRUE(deg2(students[2]).isEmpty()) << "an empty paper grade is never transferred";
    // Each transferred paper moves to status 2.
    EXPECT_EQ(Papers(), (QStringList{students[0] + QStringLiteral(";1;7.5;2"), students[1] + QStringLiteral(";2;9;2"),
                                     students[2] + QStringLiteral(";3;;0")}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();

    // A grade typed in the class list afterwards is not overwritten by a
    // second finalising: nothing is left to send.
    AdminDo(QStringLiteral("update dt.classd set deg2 = 5 where clid = '") + cls + QStringLiteral("' and stid = '") +
            students[0] + u'\'');
    // With every paper at status 2 or without a grade, no statement is built. The second
    // finalising therefore leaves the 5 typed in the class list.
    EXPECT_TRUE(window.FinalizeStatements().isEmpty());
    AnswerNextQuestion(true);
    window.FinalizeClick();
    EXPECT_EQ(deg2(students[0]), QStringLiteral("5"));
}

// For the stored-paper case: paper and status describe the stored row, sent is the grade named in
// the call, and refusal is the expected start of the server's error, empty when the call must
// succeed.
struct TransferCase {
    const char* name;
    const char* paper;   // grade and status of the stored paper; "" none
    const char* status;
    const char* sent;    // the grade the transfer names
    const char* refusal; // the start of the database's refusal; "" taken
};
// Test lists and failures name the case, not its bytes.
void PrintTo(const TransferCase& c, std::ostream* os) { *os << c.name; }

class PaperTransferTest : public PaperGradesTest, public ::testing::WithParamInterface<TransferCase> {};

// The database itself transfers only a recorded paper, once, with its own
// grade, whatever statement arrives: the class's grade is otherwise left
// as it was (6, typed in the class list).
TEST_P(PaperTransferTest, TheTransferRoutineTakesOnlyARecordedPaperOnce) {
    const TransferCase& c = GetParam();
    // deg2 is set to 6 first, so a refused call can be seen to leave the class grade unchanged.
    AdminDo(QStringLiteral("update dt.classd set deg2 = 6 where clid = '") + cls + QStringLiteral("' and stid = '") +
            students[0] + u'\'');
    if (*c.paper) AddPaper(students[0], 1, QString::fromUtf8(c.paper), QString::fromUtf8(c.status));
    const QString block = Transfer(students[0], QString::fromUtf8(c.sent));
    // A refused call must throw a DbError whose message contains the expected start. A call that
    // goes through fails the test.
    if (*c.refusal) {
        try {
            ExecStamped(session(), block, 0);
            ADD_FAILURE() << "the transfer was taken";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.refusal))) << e.message().toStdString();
        }
        EXPECT_EQ(Deg2(students[0]), QStringLiteral("6"));
        if (*c.paper) {
            EXPECT_EQ(Papers(), QStringList{students[0] + QStringLiteral(";1;") +
                                            QString::number(QString::fromUtf8(c.paper).toDouble()) + u';' +
                                            QString::fromUtf8(c.status)});
        }
    } else {
        ExecStamped(session(), block, 0);
        // When taken, the class grade becomes the sent grade and the paper moves to status 2.
        EXPECT_EQ(Deg2(students[0]), QString::fromUtf8(c.sent));
        EXPECT_EQ(Papers(), QStringList{students[0] + QStringLiteral(";1;") + QString::fromUtf8(c.sent) +
                                        QStringLiteral(";2")});
    }
}

// Status 0 or 1 with the paper's own grade is taken. Status 2 is refused even with the same grade.
// A different grade is refused, and so is a call with no paper.
INSTANTIATE_TEST_SUITE_P(
    Papers, PaperTransferTest,
    ::testing::Values(TransferCase{"FirstEntry", "7.5", "0", "7.5", ""},
                      TransferCase{"Changed", "8", "1", "8", ""},
                      TransferCase{"AlreadyTransferred", "7.5", "2", "7.5", "έχει ήδη μεταφερθεί"},
                      TransferCase{"AlreadyTransferredOtherGrade", "7.5", "2", "9", "έχει ήδη μεταφερθεί"},
                      TransferCase{"NotThePapersGrade", "7.5", "0", "9", "δεν είναι ο βαθμός γραπτού"},
                      TransferCase{"NoPaper", "", "", "7.5", "Δεν υπάρχει βαθμός γραπτού"}),
    [](const ::testing::TestParamInfo<TransferCase>& info) { return info.param.name; });

// The window's transfer text made before another session transferred the
// paper: the database refuses it whole and the grade typed since stays.
TEST_F(PaperGradesTest, AStaleTransferFromTheWindowIsRefusedAndShown) {
    AddPaper(students[0], 1, QStringLiteral("7.5"), QStringLiteral("0"));
    AddPaper(students[1], 2, QStringLiteral("9"), QStringLiteral("0"));
    TQV3InDEG2F window(session(), cls, QStringLiteral("*"));
    window.show();
    window.LoadList();
    // The statement text is built now, before the paper is moved to status 2 and the grade
    // changed.
    const QString stale = window.FinalizeStatements();
    ASSERT_TRUE(stale.contains(students[0]));
    // Meanwhile: transferred elsewhere, then changed in the class list.
    AdminDo(QStringLiteral("update dt.classd_indeg set status = '2' where clid = '") + cls +
            QStringLiteral("' and stid = '") + students[0] + u'\'');
    AdminDo(QStringLiteral("update dt.classd set deg2 = 5 where clid = '") + cls + QStringLiteral("' and stid = '") +
            students[0] + u'\'');
    // The block fails as a whole: students[1]'s transfer in the same block is undone too, as the
    // next checks show.
    EXPECT_THROW(ExecStamped(session(), stale, 0), DbError);
    EXPECT_EQ(Deg2(students[0]), QStringLiteral("5"));
    EXPECT_TRUE(Deg2(students[1]).isEmpty()) << "the block is undone whole";
    // The window itself reads the list again and sends only what is left.
    AnswerNextQuestion(true);
    // Finalising again rebuilds the list, so only students[1]'s paper, still at status 0, is sent.
    window.FinalizeClick();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(Deg2(students[0]), QStringLiteral("5"));
    EXPECT_EQ(Deg2(students[1]), QStringLiteral("9"));
}

// A paper grade edited in the list is a new grade of the paper: it is
// marked changed, not yet transferred, and the list shows it so; the class's
// grade stays until the next finalising transfers the new one.
TEST_F(PaperGradesTest, APaperGradeEditedInTheListIsMarkedChangedAndTransferredAgain) {
    AddPaper(students[0], 1, QStringLiteral("7.5"), QStringLiteral("0"));
    TQV3InDEG2F window(session(), cls, QStringLiteral("*"));
    window.show();
    window.LoadList();
    AnswerNextQuestion(true);
    window.FinalizeClick();
    // Fails early if the first finalising did not move the paper to status 2 and transfer its
    // grade.
    ASSERT_EQ(Deg2(students[0]), QStringLiteral("7.5"));
    ASSERT_EQ(Papers(), QStringList{students[0] + QStringLiteral(";1;7.5;2")});
    // A negative column means the field is not in the grid's model.
    const int column = window.Grid()->Model()->FieldColumn(QStringLiteral("DEG0"));
    const int statusColumn = window.Grid()->Model()->FieldColumn(QStringLiteral("STATUS"));
    ASSERT_GE(column, 0);
    ASSERT_GE(statusColumn, 0);
    QAbstractItemModel* model = window.Grid()->model();
    // This is the text the status column shows for status 2.
    EXPECT_EQ(model->index(0, statusColumn).data().toString(), QStringLiteral("Ναί"));

    // The edit goes through the model with a decimal comma, and Post writes it to the server.
    ASSERT_TRUE(model->setData(model->index(0, column), QStringLiteral("8,5")));
    window.List()->Post();
    // Lets queued events run before the server is read.
    QTest::qWait(50);
    // The new grade is stored as 8.5, and the paper goes back to status 1.
    EXPECT_EQ(Papers(), QStringList{students[0] + QStringLiteral(";1;8.5;1")});
    EXPECT_EQ(Deg2(students[0]), QStringLiteral("7.5")) << "an edit of the paper is not a transfer";
    EXPECT_EQ(model->index(0, statusColumn).data().toString(), QStringLiteral("Όχι-Μεταβολή"));
    // Exactly one transfer is pending, for the edited grade.
    EXPECT_EQ(window.FinalizeStatements(), Transfer(students[0], QStringLiteral("8.5")));

    AnswerNextQuestion(true);
    window.FinalizeClick();
    EXPECT_EQ(Deg2(students[0]), QStringLiteral("8.5"));
    EXPECT_EQ(Papers(), QStringList{students[0] + QStringLiteral(";1;8.5;2")});
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();

    // A value outside (0, 10] is refused and nothing changes.
    ASSERT_TRUE(model->setData(model->index(0, column), QStringLiteral("11")));
    // 11 is refused when the row is posted. Cancel then drops the edit so the list leaves edit
    // mode.
    EXPECT_THROW(window.List()->Post(), DbError);
    window.List()->Cancel();
    EXPECT_EQ(Papers(), QStringList{students[0] + QStringLiteral(";1;8.5;2")});
}

TEST_F(PaperGradesTest, FinalisingAfterDeliveryIsRefusedByTheClassCheck) {
    AdminDo(QStringLiteral("insert into dt.classd_indeg (stid, clid, degkind, aa, deg0, status) values ('") +
            students[0] + QStringLiteral("', '") + cls + QStringLiteral("', 2, 1, 7.5, '0')"));
    // Setting dt2 marks the class as delivered.
    AdminDo(QStringLiteral("update dt.class set dt2 = now() where id = '") + cls + u'\'');
    TQV3InDEG2F window(session(), cls, QStringLiteral("*"));
    window.show();
    window.FinalizeClick();  // no question: the check refuses first
    ASSERT_EQ(messages.size(), 1);
    // The refusal text continues with the delivery moment.
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Η βαθμολογία έχει παραδοθεί στις ")));
    // The paper keeps status 0, so nothing was transferred.
    EXPECT_EQ(Papers(), QStringList{students[0] + QStringLiteral(";1;7.5;0")});
}

TEST_F(PaperGradesTest, ScreenshotExamPaperWindowWithReadableColumns) {
    // One pending paper and one already transferred, so the grid shows both status texts.
    AdminDo(QStringLiteral("insert into dt.classd_indeg (stid, clid, degkind, aa, deg0, status) values ('") +
            students[0] + QStringLiteral("', '") + cls + QStringLiteral("', 2, 1, 7.5, '0'), ('") + students[1] +
            QStringLiteral("', '") + cls + QStringLiteral("', 2, 2, 10, '2')"));
    TQV3InDEG2F window(session(), cls, QStringLiteral("*"));
    window.resize(1280, 860);
    window.show();
    window.LoadList();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    SaveScreenshot(window, QStringLiteral("exam-papers"));
    ASSERT_EQ(window.Grid()->model()->rowCount(), 2);
    // These are the visible titles of the paper grid, left to right.
    EXPECT_EQ(ShownTitles(*window.Grid()),
              (QStringList{"AA", "Κωδ.Σπουδ", "Ονοματεπώνυμο", "Γκρ", "Τελ", "Βαθμός", "Ενημερώθηκε?"}));
    EXPECT_TRUE(CutColumns(*window.Grid()).isEmpty()) << CutColumns(*window.Grid()).join(u',').toStdString();
}

}  // namespace
}  // namespace velmora::testing
