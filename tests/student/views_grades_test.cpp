// The grade views: the programme's courses with the student's grades, the
// grades of every exam period, who may open them, and the print titles.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QDir>
#include <QStyle>
#include <QTest>

#include <algorithm>

#include "controls/data_grid.h"
#include "dialogs/message_window.h"
#include <QPlainTextEdit>
#include "data/query_dataset.h"
#include "domain/grades.h"
#include "domain/current_user.h"
#include "student/grades_window.h"
#include "student/student_windows.h"
#include "views_support.h"

namespace velmora::testing {
namespace {

// The programme's whole courses the window must list, by an independent
// statement on the database itself.
QString ExpectedCoursesSql(bool onlyGraded) {
    // The left join keeps courses that have no grade row for the student, and coalesce turns their
    // missing grades into 0. With onlyGraded false, the bound -1 admits any grade sum of zero or
    // more. So an active course with no grade (sum 0) is listed only then, while an inactive one
    // still needs a sum above 0 from the earlier condition.
    return QStringLiteral(
               "select t2.id from dt.deptprg t2 left join dt.stgrad t1 on t1.prgid = t2.id and t1.stid = 'DE00002' "
               "where t2.ismast = '1' and t2.deptid = 'DE' "
               "and (t2.isactive = '1' or coalesce(t1.deg1,0)+coalesce(t1.deg2,0)+coalesce(t1.deg,0) > 0) "
               "and coalesce(t1.deg1,0)+coalesce(t1.deg2,0)+coalesce(t1.deg,0) > ") +
           (onlyGraded ? QStringLiteral("0") : QStringLiteral("-1")) + QStringLiteral(" order by t2.ord1");
}

// GradesTest adds no members of its own. It only groups these tests under one suite name over the
// StudentViewsTest setup, which gives them session, me, messages and printed.
class GradesTest : public StudentViewsTest {};

TEST_F(GradesTest, ProgrammeGradesListTheGradedCoursesThenAllActiveOnes) {
    LogInStudent("student");
    // An inactive course without a grade never shows.
    AdminDo(QStringLiteral("update dt.deptprg set isactive = '0' where id = 'DE8040'"));
    TQV3DEGF window(session(), me);
    window.show();
    // The window opens with only-graded ticked, so its first list is compared with the
    // onlyGraded=true statement.
    EXPECT_TRUE(window.cbOnlyGraded()->isChecked());
    const QStringList graded = AdminRows(ExpectedCoursesSql(true));
    // The demo data holds four graded courses for this student. Stopping here keeps the size
    // comparison below from resting on different seed data.
    ASSERT_EQ(graded.size(), 4);
    EXPECT_EQ(ColumnTexts(*window.Grades(), QStringLiteral("PRG_ID")), graded);

    // Clicking unticks the box and must refill the list with every active or graded course.
    // DE8040, made inactive and left ungraded above, must still stay out.
    window.cbOnlyGraded()->click();
    const QStringList all = AdminRows(ExpectedCoursesSql(false));
    EXPECT_GT(all.size(), graded.size());
    EXPECT_FALSE(all.contains(QStringLiteral("DE8040")));
    EXPECT_EQ(ColumnTexts(*window.Grades(), QStringLiteral("PRG_ID")), all);
    // The comparison covers both the shown column titles and their order.
    EXPECT_EQ(ShownTitles(*window.Grid()),
              (QStringList{QStringLiteral("Κωδ.Μαθ"), QStringLiteral("ΜΑΘΗΜΑ"), QStringLiteral("ΕΞ"),
                           QStringLiteral("Θεωρία"), QStringLiteral("Εργαστ"), QStringLiteral("Τελικός"),
                           QStringLiteral("Ημ/νία"), QStringLiteral("Κατευθ"), QStringLiteral("ΕΜ"),
                           QStringLiteral("ΚΑΤ"), QStringLiteral("ECTS")}));
    EXPECT_EQ(window.edCode()->text(), me);
    EXPECT_EQ(window.edName()->text(), session().UserFullName());
    // Without this check, an empty full name in both the box and the session would pass the name
    // comparison above.
    EXPECT_FALSE(session().UserFullName().trimmed().isEmpty());
    // messages gathers any message the window raised. On failure they are printed one per line.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(GradesTest, CreditTotalCountsOnlyCoursesPassedAsAWhole) {
    LogInStudent("student");
    TQV3DEGF window(session(), me);
    window.show();
    // DE1010 has its theory passed but no course grade: it does not count.
    const double expected =
        Admin(QStringLiteral("select sum(p.dimo) from dt.stgrad g join dt.deptprg p on p.id = g.prgid "
                             "where g.stid = 'DE00002' and g.deg >= 5"))
            .toDouble();
    // A zero sum would let the equality below pass even if the window added nothing up.
    EXPECT_GT(expected, 0);
    // EXPECT_DOUBLE_EQ allows only a few ULPs of difference. The edECTS box must show the same
    // total through the CreditTotalText formatting.
    EXPECT_DOUBLE_EQ(window.CreditTotal(), expected);
    EXPECT_EQ(window.edECTS()->text(), CreditTotalText(expected));
}

// One case is a course code and the background its DEG cell must have. A default QColor() is an
// invalid colour, meaning no highlight, as for the failed DE1040.
struct GradeColourCase {
    const char* course;
    QColor degCell;  // background of the DEG cell
};
// Lets googletest name a failing case by its course code instead of dumping the struct's bytes.
inline void PrintTo(const GradeColourCase& c, std::ostream* os) { *os << c.course; }

class GradeColourTest : public GradesTest, public ::testing::WithParamInterface<GradeColourCase> {};

TEST_P(GradeColourTest, TheCourseGradeCellShowsPassedWholeOrPart) {
    LogInStudent("student");
    TQV3DEGF window(session(), me);
    window.show();
    // Locate moves the dataset's current record to the course, and RecNo then picks the grid row
    // whose DEG cell is read. The assert stops a missing course from reading another row.
    ASSERT_TRUE(window.Grades()->Locate(QStringLiteral("PRG_ID"), QString::fromLatin1(GetParam().course)));
    EXPECT_EQ(CellColour(*window.Grid(), window.Grades()->RecNo(), QStringLiteral("DEG")), GetParam().degCell);
}

// The demo student: DE1020 and DE1030 passed; DE1010 only its theory (7,20);
// DE1040 failed (theory 1,40).
INSTANTIATE_TEST_SUITE_P(DemoStudent, GradeColourTest,
                         ::testing::Values(GradeColourCase{"DE1020", cell::kLime},
                                           GradeColourCase{"DE1030", cell::kLime},
                                           GradeColourCase{"DE1010", cell::kAqua}, GradeColourCase{"DE1040", QColor()}),
                         [](const ::testing::TestParamInfo<GradeColourCase>& info) {
                             // Each case is named after its course, for example
                             // DemoStudent/GradeColourTest.TheCourseGradeCellShowsPassedWholeOrPart/DE1020.
                             return std::string(info.param.course);
                         });

TEST_F(GradesTest, ThesisGradeAndTrainingDateShowAndGoIntoThePrintTitle) {
    LogInStudent("student");
    // The row is inserted before the window is built, so the window's first load already sees the
    // thesis grade and training date.
    AdminDo(QStringLiteral("insert into dt.stud_ptyx (id, deg, dtprakt) values ('DE00002', 8.5, '2026-06-30')"));
    TQV3DEGF window(session(), me);
    window.show();
    EXPECT_EQ(window.edThesis()->text(), ThesisGradeText(8.5));
    // The stored date 2026-06-30 must show as day/month/year.
    EXPECT_EQ(window.edPraktDate()->text(), QStringLiteral("30/06/2026"));
    // printed collects each print request. One click must give exactly one, whose title joins
    // code, name, thesis grade and training date with newlines.
    window.btnPrint()->click();
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].title, QStringLiteral("Βαθμολογία Σπουδαστή : ") + me + QLatin1Char('-') +
                                    session().UserFullName() + QStringLiteral("\nΒαθμός Πτυχιακής=") +
                                    ThesisGradeText(8.5) +
                                    QStringLiteral("\nΗμ/νία ολοκλήρωσης Πρακτικής Άσκησης : 30/06/2026"));
}

// What the student sees: the boxes in two rows with the list straight under
// them, every column of the list readable (the date whole).
TEST_F(GradesTest, TheListStartsUnderTheBoxesWithItsColumnsReadable) {
    LogInStudent("student");
    TQV3DEGF window(session(), me);
    // A fixed size keeps the geometry and width checks repeatable.
    window.resize(1280, 900);
    window.show();
    // Waiting for exposure makes the geometry and the screenshot reflect the laid-out window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QString dir = QStringLiteral(VELMORA_STUDENT_ARTIFACT_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    // The prefix defaults to "offscreen", so the image is saved as grades-offscreen.png in the
    // artifact directory unless the variable is set.
    const QString prefix = qEnvironmentVariable("VELMORA_STUDENT_ARTIFACT_PREFIX", QStringLiteral("offscreen"));
    EXPECT_TRUE(window.grab().save(dir + QStringLiteral("/grades-") + prefix + QStringLiteral(".png"), "PNG"));
    const int boxesBottom = window.edThesis()->geometry().bottom();
    // The code box must end above the top of the thesis box, which puts the boxes in two rows.
    EXPECT_EQ(window.edCode()->geometry().bottom() < window.edThesis()->geometry().top(), true);
    // The gap between the lower row of boxes and the grid may be at most twice a box height.
    EXPECT_LE(window.Grid()->geometry().top() - boxesBottom, 2 * window.edThesis()->height()) << "gap above the list";
    TETwwDBGrid* grid = window.Grid();
    DatasetModel* model = grid->Model();
    ASSERT_GT(model->rowCount(), 0);
    // The margin is the focus-frame margin plus one pixel, kept on each side of a cell's text.
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    for (int column = 0; column < model->columnCount(); ++column) {
        // Each column must fit both its header and every cell. For example, if the widest text is
        // 70 px with a margin of 3, the column needs at least 76 px.
        int widest = grid->fontMetrics().horizontalAdvance(model->headerData(column, Qt::Horizontal).toString());
        for (int row = 0; row < model->rowCount(); ++row)
            widest = std::max(widest,
                              grid->fontMetrics().horizontalAdvance(model->data(model->index(row, column)).toString()));
        EXPECT_LE(widest, grid->columnWidth(column) - 2 * margin)
            << model->headerData(column, Qt::Horizontal).toString().toStdString();
    }
    // The buttons show their captions whole, accents included.
    for (const char* name : {"btnAllGrades", "btnPrint"}) {
        // The buttons are found by object name, so renaming them breaks this check.
        auto* button = window.findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        // Each button must be at least as wide as its caption plus the style's button margin on
        // both sides.
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()) +
                                       2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button))
            << name;
    }
}

TEST_F(GradesTest, AllExamGradesListEveryDeclaredClass) {
    LogInStudent("student");
    TQV3DEG2F window(session(), me);
    window.show();
    // Each expected row reads period/course/grade, with an empty grade where it is null. The rows
    // are ordered by peridsort and then course.
    const QStringList expected = AdminRows(QStringLiteral(
        "select c2.perid || '/' || c2.prgid || '/' || coalesce(c1.deg::text, '') from dt.classd c1 join dt.class c2 "
        "on c2.id = c1.clid where c1.stid = 'DE00002' order by c2.peridsort, c2.prgid"));
    ASSERT_FALSE(expected.isEmpty());
    QStringList rows;
    const QStringList periods = ColumnTexts(*window.Grades(), QStringLiteral("PERID"));
    const QStringList courses = ColumnTexts(*window.Grades(), QStringLiteral("PRGID"));
    for (int i = 0; i < window.Grades()->RecordCount(); ++i) {
        // The grade is read by the field index that FindField returns. A null grade gives an empty
        // last part; otherwise it is written with two decimals, so 7.2 becomes 7.20, to match the
        // text from the statement.
        const QVariant deg = window.Grades()->CellValue(i, window.Grades()->FindField(QStringLiteral("DEG")));
        rows.append(periods[i] + QLatin1Char('/') + courses[i] + QLatin1Char('/') +
                    (deg.isNull() ? QString() : QString::number(deg.toDouble(), 'f', 2)));
    }
    // The rows must match one for one and in the same order.
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(ShownTitles(*window.Grid()),
              (QStringList{QStringLiteral("Περ"), QStringLiteral("Κωδ.Μαθ"), QStringLiteral("Μάθημα"),
                           QStringLiteral("Προοδ"), QStringLiteral("Α'Εξετ"), QStringLiteral("Β'Εξετ"),
                           QStringLiteral("Τελικός"), QStringLiteral("Ημ/νία")}));
    window.btnPrint()->click();
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].title, QStringLiteral("Βαθμολογία σε όλες τις εξεταστικές Σπουδαστή : ") + me +
                                    QLatin1Char('-') + session().UserFullName());
}

TEST_F(GradesTest, TheWindowsOpenOnlyForTheLoggedInStudent) {
    LogInStudent("student");
    // An empty code, another student's code, and a code holding quotes and an always-true
    // condition must all be refused by both windows.
    for (const QString& code : {QString(), QStringLiteral("DE00007"), QStringLiteral("X' or '1'='1")}) {
        EXPECT_FALSE(ShowProgrammeGrades(session(), code)) << code.toStdString();
        EXPECT_FALSE(ShowAllExamGrades(session(), code)) << code.toStdString();
    }
    QStringList opened;
    // Answered once the window has loaded, never in the middle of it.
    auto closeWhenLoaded = [&opened](QDialog* dialog) {
        if (auto* grades = qobject_cast<TQV3DEGF*>(dialog); grades && grades->edCode()->text().isEmpty()) return false;
        if (auto* exams = qobject_cast<TQV3DEG2F*>(dialog); exams && !exams->Grades()->Active()) return false;
        opened.append(dialog->objectName());
        dialog->reject();
        return true;
    };
    // The handler is armed before each Show call, because the call waits in the modal dialog until
    // the handler rejects it. The call still returns true, so its result reports that the window
    // opened, not the dialog's answer.
    DriveNextModal(closeWhenLoaded);
    EXPECT_TRUE(ShowProgrammeGrades(session(), me));
    DriveNextModal(closeWhenLoaded);
    EXPECT_TRUE(ShowAllExamGrades(session(), me));
    // The object names confirm which windows opened and in what order.
    EXPECT_EQ(opened, (QStringList{QStringLiteral("TQV3DEGF"), QStringLiteral("TQV3DEG2F")}));
}

TEST_F(GradesTest, NoWindowBeforeTheUsersRecordIsLoaded) {
    LogInStudent("student");
    CreateQV3InfoOb(session());  // a fresh, empty record
    // With the record empty, both calls refuse even the logged-in student's own code.
    EXPECT_FALSE(ShowProgrammeGrades(session(), me));
    EXPECT_FALSE(ShowAllExamGrades(session(), me));
}

}  // namespace
}  // namespace velmora::testing

namespace velmora::testing {
namespace {

TEST_F(GradesTest, PrintingSaysPlainlyThatItIsNotAvailableYet) {
    LogInStudent("student");
    SetGridPrintHook(nullptr);  // no print library in this build
    TQV3DEG2F window(session(), me);
    window.show();
    QString shown;
    // The handler waits for the TzzErrorF message dialog, copies its text and accepts it. It is
    // armed before the click because the message is modal.
    DriveNextModal([&shown](QDialog* dialog) {
        auto* message = qobject_cast<TzzErrorF*>(dialog);
        if (message == nullptr) return false;
        shown = message->M1()->toPlainText();
        dialog->accept();
        return true;
    });
    window.btnPrint()->click();
    // Trimming drops any surrounding whitespace or newlines around the message text.
    EXPECT_EQ(shown.trimmed(), PrintingNotAvailableText());
}

}  // namespace
}  // namespace velmora::testing

namespace velmora::testing {
namespace {

// Students of each department: the graded courses of the programme and the
// credit total agree with the database.
class GradesOfStudentTest : public GradesTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(GradesOfStudentTest, GradedCoursesAndCreditTotalMatchTheDatabase) {
    // LogInStudent returns the code of the student it logged in, which the window and the
    // statements then use.
    const QString code = LogInStudent(GetParam());
    TQV3DEGF window(session(), code);
    window.show();
    // The inner join keeps only courses that have a grade row. The department is the code's first
    // two characters, so DE00002 gives DE. Both statements below share this clause.
    const QString graded = QStringLiteral(
                               "from dt.deptprg t2 join dt.stgrad t1 on t1.prgid = t2.id and t1.stid = '%1' "
                               "where t2.ismast = '1' and t2.deptid = '%2' "
                               "and coalesce(t1.deg1,0)+coalesce(t1.deg2,0)+coalesce(t1.deg,0) > 0")
                               .arg(code, code.left(2));
    EXPECT_EQ(ColumnTexts(*window.Grades(), QStringLiteral("PRG_ID")),
              AdminRows(QStringLiteral("select t2.id ") + graded + QStringLiteral(" order by t2.ord1")));
    // coalesce makes a student without any course grade of 5 or more give 0 rather than null. Only
    // those passed courses add credits.
    const double credits =
        Admin(QStringLiteral("select coalesce(sum(t2.dimo), 0) ") + graded + QStringLiteral(" and t1.deg >= 5"))
            .toDouble();
    EXPECT_DOUBLE_EQ(window.CreditTotal(), credits);
    EXPECT_EQ(window.edECTS()->text(), CreditTotalText(credits));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Departments, GradesOfStudentTest,
                         ::testing::Values("student", "finalised-student", "nursing-student", "calendar-student"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // googletest test names allow only letters, digits and underscores,
                             // so finalised-student becomes finalised_student.
                             std::string name = info.param;
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

}  // namespace
}  // namespace velmora::testing
