/*
 * Checks one course-declaration registration against its department's rules and reports what it
 * finds. CheckDeclaration builds a TxDhloshCheckF, which loads the registration, the student and
 * related tables into client datasets, then runs eight rule methods in a fixed order. Each rule
 * turns datasets into plain inputs for a Findings function and records every finding twice: as a
 * text line for Report and as an ERRORQ row. SendErrors then writes the ERRORQ rows to the
 * database through STUDREGERR_INS. LoadRegistration must succeed before the rules, since they read
 * the student, period, semester and current declaration it sets.
 */
#include "student/checker_declaration.h"

#include <QDialog>
#include <QSet>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <map>
#include <vector>

#include "controls/data_grid.h"
#include "data/data_hooks.h"
#include "data/dataset_utils.h"
#include "data/field_access.h"
#include "data/query_dataset.h"
#include "data/statements.h"
#include "domain/course_grades.h"
#include "domain/grades.h"
#include "domain/periods.h"
#include "student/declaration_window.h"
#include "util/startup.h"
#include "util/strings.h"

namespace velmora {

namespace {

// A field missing from the dataset reads as empty text instead of failing, so callers never check
// for the column.
QString Cell(const Dataset& ds, int row, const QString& field) {
    const int f = ds.FindField(field);
    return f < 0 ? QString() : CellText(ds, row, f);
}

double CellNumber(const Dataset& ds, int row, const QString& field) {
    const int f = ds.FindField(field);
    return f < 0 ? 0 : ds.CellValue(row, f).toDouble();
}

// A flag character of CHK_FL read as a number (NoInt when missing or not a
// digit).
int FlagNumber(const QString& flags, int position) {
    // For flags of length 4, position 4 is past the end and gives NoInt, while position 2 reads
    // the third character.
    if (flags.size() <= position) return NoInt;
    return StrIntNull(flags.mid(position, 1));
}

// Fills the target with the source's fields plus PRGID0 and DEG_PRGID0, and
// the rows whose STREG is (or is not) the registration.
void FillDeclarations(TETASTADS& target, const Dataset& source, const QString& registration, bool same) {
    // Closed and cleared first so the same target can be refilled with the source's current fields
    // on every load.
    target.Close();
    target.ClearFields();
    for (int f = 0; f < source.FieldCount(); ++f) target.AddField(source.Field(f));
    target.AddField(FieldDef(QStringLiteral("PRGID0"), FieldType::kText, 12));
    FieldDef grade(QStringLiteral("DEG_PRGID0"), FieldType::kReal);
    grade.displayFormat = QStringLiteral("#,#0.00");
    target.AddField(grade);
    target.CreateDataSet();
    const int streg = source.FindField(QStringLiteral("STREG"));
    const int prgid = source.FindField(QStringLiteral("PRGID"));
    for (int row = 0; row < source.RecordCount(); ++row) {
        // With same true only this registration's rows are kept; with false only the student's
        // other registrations. STREG is compared as text against the decimal registration number.
        if ((CellText(source, row, streg) == registration) != same) continue;
        QVariantList values;
        for (int f = 0; f < source.FieldCount(); ++f) values.append(source.CellValue(row, f));
        // PRGID0 holds the master course from MasterCourse, so rules can treat a course and its
        // parts as one id; DEG_PRGID0 starts NULL.
        values.append(MasterCourse(CellText(source, row, prgid)));
        values.append(QVariant());
        target.AppendRowValues(values);
    }
    target.First();
}

}  // namespace

TxDhloshCheckF::TxDhloshCheckF(const Session& session, QObject* parent) : QObject(parent), session_(session) {
    registration_ = new TETASTADS(this);
    declarations_ = new TETASTADS(this);
    current_ = new TETASTADS(this);
    older_ = new TETASTADS(this);
    grades_ = new TETASTADS(this);
    prerequisites_ = new TETASTADS(this);
    department_ = new TETASTADS(this);
    groups_ = new TETASTADS(this);
    members_ = new TETASTADS(this);
    programme_ = new TETASTADS(this);
    previous_ = new TETASTADS(this);
    ERRORQ = new TETASTADS(this);
    // ERRORQ is built in memory with these fields, filled by Record and read by SendErrors.
    ERRORQ->AddField(FieldDef(QStringLiteral("STID"), FieldType::kText, 16));
    ERRORQ->AddField(FieldDef(QStringLiteral("PRGID"), FieldType::kText, 16));
    ERRORQ->AddField(FieldDef(QStringLiteral("AITIOL"), FieldType::kInteger));
    ERRORQ->AddField(FieldDef(QStringLiteral("COMM"), FieldType::kText, 250));
    ERRORQ->AddField(FieldDef(QStringLiteral("ERPER"), FieldType::kText, 6));
    ERRORQ->CreateDataSet();
}

TxDhloshCheckF::~TxDhloshCheckF() = default;

QString TxDhloshCheckF::DeptValue(const QString& field) const { return Cell(*department_, 0, field); }

bool TxDhloshCheckF::LoadRegistration(int registration) {
    const QString reg = QString::number(registration);
    LoadClientDataSet(session_, *registration_,
                      QStringLiteral("select c1.*, c2.DSC as STUDDSC, c2.ACTV as STUDACTV,    c2.PEREISAG as "
                                     "STUDPEREISAG, c2.EXKATAT as  STUDEXKATAT,    F_STUD_SEM(c2.PEREISAG, "
                                     "c2.EXKATAT,c1.PERID,c2.DEPTID, c2.EXAMANAST) as XCURREXAM  from STUDREG "
                                     "c1,STUD c2 where c1.STID=c2.ID and c1.ID=") +
                          reg);
    // Exactly one row is expected; none or several stop the load without any report line, so the
    // report comes back empty.
    if (registration_->RecordCount() != 1) return false;
    registration_->First();
    student_ = FieldStr(*registration_, QStringLiteral("STID"));
    // The department is the first two characters of the student code, and the like patterns below
    // use it followed by a wildcard.
    dept_ = student_.left(2);
    studentName_ = FieldStr(*registration_, QStringLiteral("STUDDSC"));
    entryPeriod_ = FieldStr(*registration_, QStringLiteral("STUDPEREISAG"));
    semester_ = FieldInt(*registration_, QStringLiteral("XCURREXAM"));
    period_ = FieldStr(*registration_, QStringLiteral("PERID"));
    date_ = FieldDateText(*registration_, QStringLiteral("DT"));
    // An inactive student gets only this report line, with no ERRORQ row, and no rule runs.
    if (FieldIntNull(*registration_, QStringLiteral("STUDACTV")) != 1) {
        lines_.append(QStringLiteral("Μη ενεργός φοιτητής"));
        return false;
    }
    // Reached only for an active student: the student's STUDREGERR rows with POSTCH=1 are deleted
    // before any new finding is sent.
    ExecStatement(session_, QStringLiteral("delete from STUDREGERR where POSTCH=1 and STID=") + SQLQuote(student_), true);

    const QString stid = SQLQuote(student_);
    const QString dept = SQLQuote(dept_ + QStringLiteral("%"));
    // All of the student's declarations across registrations; FillDeclarations splits them below
    // into the current registration and the older ones.
    LoadClientDataSet(session_, *declarations_,
        QStringLiteral("select c1.*, c2.* from CLASSD c1, DEPTPRG c2 where c1.PRGID=c2.ID and c1.STID=") + stid);
    LoadClientDataSet(session_, *grades_, QStringLiteral("select c1.*, c2.ISYPOXR, c2.ISACTIVE, c2.EPIL from STGRAD c1, DEPTPRG "
                                               "c2 where c1.PRGID=c2.ID and c1.STID=") +
                                    stid);
    LoadClientDataSet(session_, *prerequisites_, QStringLiteral("select * from DEPTPRGD where ID1 like ") + dept);
    LoadClientDataSet(session_, *department_, QStringLiteral("select * from DEPT c1 where ID=") + SQLQuote(dept_));
    LoadClientDataSet(session_, *groups_, QStringLiteral("select * from DEPTPRG_EPIL where ID like ") + dept +
                                    QStringLiteral(" and ACTV='1' "));
    LoadClientDataSet(session_, *members_, QStringLiteral("select c1.* from DEPTPRG_EPILD c1, DEPTPRG_EPIL c2 where "
                                                "c1.EPILID=c2.ID and c1.EPILID like ") +
                                     dept + QStringLiteral(" and c2.ACTV='1' "));
    LoadClientDataSet(session_, *programme_, QStringLiteral("select c1.* from DEPTPRG c1 where c1.ID like ") + dept);
    FillDeclarations(*current_, *declarations_, reg, true);
    FillDeclarations(*older_, *declarations_, reg, false);
    return true;
}

// The comment column is filled only when withComment is set, and is cut to 128 characters.
void TxDhloshCheckF::Record(const QString& course, const QString& message, int reason, bool withComment) {
    lines_.append(message);
    ERRORQ->Append();
    ERRORQ->SetValue(QStringLiteral("STID"), student_);
    ERRORQ->SetValue(QStringLiteral("PRGID"), course);
    ERRORQ->SetValue(QStringLiteral("AITIOL"), reason);
    ERRORQ->SetValue(QStringLiteral("COMM"), withComment ? QVariant(message.left(128)) : QVariant());
    ERRORQ->SetValue(QStringLiteral("ERPER"), period_);
    ERRORQ->Post();
}

void TxDhloshCheckF::Record(const std::vector<CheckFinding>& findings) {
    for (const CheckFinding& f : findings) {
        lines_.append(f.message);
        ERRORQ->Append();
        ERRORQ->SetValue(QStringLiteral("STID"), student_);
        ERRORQ->SetValue(QStringLiteral("PRGID"), f.course);
        ERRORQ->SetValue(QStringLiteral("AITIOL"), f.reason);
        // A finding without its own comment stores its message as the comment, again cut to 128
        // characters.
        const QString comment = f.comment.isEmpty() ? f.message : f.comment;
        ERRORQ->SetValue(QStringLiteral("COMM"), f.withComment ? QVariant(comment.left(128)) : QVariant());
        ERRORQ->SetValue(QStringLiteral("ERPER"), period_);
        ERRORQ->Post();
    }
}

std::vector<ProgrammeCourse> TxDhloshCheckF::Programme() const {
    std::vector<ProgrammeCourse> courses;
    for (int p = 0; p < programme_->RecordCount(); ++p) {
        ProgrammeCourse c;
        c.id = Cell(*programme_, p, QStringLiteral("ID"));
        c.mastInf = Cell(*programme_, p, QStringLiteral("MASTINF"));
        c.semester = StrInt(Cell(*programme_, p, QStringLiteral("SEM")));
        // These flags are read as text: ISMAST and EPIL count as set for any value but "0", even
        // empty, while ISYPOXR and ISACTIVE count only for "1".
        c.master = Cell(*programme_, p, QStringLiteral("ISMAST")) != QLatin1String("0");
        c.compulsory = Cell(*programme_, p, QStringLiteral("ISYPOXR")) == QLatin1String("1");
        c.active = Cell(*programme_, p, QStringLiteral("ISACTIVE")) == QLatin1String("1");
        c.choice = Cell(*programme_, p, QStringLiteral("EPIL")) != QLatin1String("0");
        courses.push_back(c);
    }
    return courses;
}

QStringList TxDhloshCheckF::Declared(const QString& field) const {
    QStringList values;
    // One value per row of the current declaration, in row order, with duplicates kept.
    for (int row = 0; row < current_->RecordCount(); ++row) values.append(Cell(*current_, row, field));
    return values;
}

// The rules run in this order and each appends its own findings, so the report lists them rule by
// rule; Rule7 also keeps its semester table.
void TxDhloshCheckF::RunRules() {
    Rule1Limits();
    Rule2Passed();
    Rule3Prerequisites();
    Rule4ChoiceGroups();
    Rule5LabWithoutTheory();
    Rule6Directions();
    Rule7EarlierSemesters();
    Rule8PreviousCompulsory();
}

void TxDhloshCheckF::Rule1Limits() {
    // The limits come from the department row: CHK_DM read as an integer and the two DM_FE values;
    // the totals cover only the current declaration.
    const DeclLimit limit{StrInt(DeptValue(QStringLiteral("CHK_DM"))),
                          CellNumber(*department_, 0, QStringLiteral("DM_FE")),
                          CellNumber(*department_, 0, QStringLiteral("DM_FE_2"))};
    // Limit findings concern no single course, so they are filed under "-".
    for (const QString& line : LimitFindings(DeclTotals(*current_, QString(), false), limit))
        Record(QStringLiteral("-"), line, kCheckLimits);
}

void TxDhloshCheckF::Rule2Passed() {
    // Each declared course is looked up in the student's grades through GradeOfCourse.
    Record(PassedCourseFindings(Declared(QStringLiteral("PRGID")),
                                [this](const QString& course) { return GradeOfCourse(course, *grades_); }));
}

void TxDhloshCheckF::Rule3Prerequisites() {
    std::vector<Prerequisite> prerequisites;
    for (int p = 0; p < prerequisites_->RecordCount(); ++p)
        prerequisites.push_back(
            {Cell(*prerequisites_, p, QStringLiteral("ID1")), Cell(*prerequisites_, p, QStringLiteral("ID2"))});
    // Besides the prerequisite pairs, the department's EXAM value and the student's current
    // semester are passed along.
    Record(PrerequisiteFindings(
        Declared(QStringLiteral("PRGID")), prerequisites,
        [this](const QString& course) { return GradeOfCourse(course, *grades_); },
        CellNumber(*department_, 0, QStringLiteral("EXAM")), semester_));
}

void TxDhloshCheckF::Rule4ChoiceGroups() {
    // Groups are compared by master course (PRGID0), so a course and its parts count as one
    // member.
    const QStringList now = Declared(QStringLiteral("PRGID0"));
    QSet<QString> before;
    for (int o = 0; o < older_->RecordCount(); ++o) before.insert(Cell(*older_, o, QStringLiteral("PRGID0")));
    std::vector<ChoiceGroup> groups;
    for (int g = 0; g < groups_->RecordCount(); ++g) {
        ChoiceGroup group;
        group.id = Cell(*groups_, g, QStringLiteral("ID"));
        group.max = CellNumber(*groups_, g, QStringLiteral("MAX1"));
        group.countOlderDeclared = Cell(*groups_, g, QStringLiteral("FL1")) == QLatin1String("1");
        group.countGraded = Cell(*groups_, g, QStringLiteral("FL2")) == QLatin1String("1");
        for (int m = 0; m < members_->RecordCount(); ++m) {
            // All members are scanned for every group; a group with no members still goes to
            // ChoiceGroupFindings with an empty list.
            if (Cell(*members_, m, QStringLiteral("EPILID")) != group.id) continue;
            const QString whole = Cell(*members_, m, QStringLiteral("PRGID0"));
            // Each member carries three flags: declared in this registration, declared in another
            // one, and graded.
            group.members.push_back({now.contains(whole), before.contains(whole), CourseGraded(whole, *grades_)});
        }
        groups.push_back(group);
    }
    Record(ChoiceGroupFindings(groups));
}

void TxDhloshCheckF::Rule5LabWithoutTheory() {
    Record(LabWithoutTheoryFindings(
        DeptValue(QStringLiteral("CHK_FL")), semester_, Declared(QStringLiteral("PRGID")),
        [this](const QString& whole) { return CourseGradesOf(whole, *grades_); }, Programme()));
}

void TxDhloshCheckF::Rule6Directions() { Record(DirectionFindings(Declared(QStringLiteral("KATEY")))); }

void TxDhloshCheckF::Rule7EarlierSemesters() {
    // The same prerequisite pairs as in Rule3, rebuilt from the loaded table.
    std::vector<Prerequisite> prerequisites;
    for (int p = 0; p < prerequisites_->RecordCount(); ++p)
        prerequisites.push_back(
            {Cell(*prerequisites_, p, QStringLiteral("ID1")), Cell(*prerequisites_, p, QStringLiteral("ID2"))});
    const EarlierSemestersCheck check = EarlierSemesterFindings(
        DeptValue(QStringLiteral("CHK_FL")), semester_, Declared(QStringLiteral("PRGID")), Programme(),
        [this](const QString& whole) { return CourseGradesOf(whole, *grades_); }, prerequisites,
        [this](const QString& course) { return GradeOfCourse(course, *grades_); });
    // The table is kept on the object after the rule has run.
    semesterTable_ = check.table;
    Record(check.findings);
}

void TxDhloshCheckF::Rule8PreviousCompulsory() {
    // Runs only when the fifth character of CHK_FL reads as a number above 0.
    if (FlagNumber(DeptValue(QStringLiteral("CHK_FL")), 4) <= 0) return;
    // A calendar-year department's previous term is counted in its own kinds.
    const QString previous = PrevPerOfDept(dept_, period_);
    // The outer joins keep courses with no grade row, whose DEG1 and DEG2 then read as 0 through
    // CellNumber. Only compulsory, non-choice, taught and active courses are taken, from classes
    // whose CLID begins with the department and the previous period, up to the student's current
    // semester.
    LoadClientDataSet(session_, *previous_,
        QStringLiteral("select c1.ID,c1.STREG,c1.STID,c1.CLID,c1.PRGID, c2.DEG1,c2.DEG2  from CLASSD c1, STGRAD c2 , "
                       "DEPTPRG c3   where (c1.STID=c2.STID(+)) and (F_DEPTPRG_MASTID(c1.PRGID)=c2.PRGID(+)) and "
                       "(c1.PRGID=c3.ID)   and c3.IsYPOXR='1' and c3.EPIL='0' and c3.ISTEACHED='1' and "
                       "c3.ISACTIVE='1'   and c1.STID=") +
            SQLQuote(student_) + QStringLiteral(" and c1.CLID like ") +
            SQLQuote(dept_ + previous + QStringLiteral("%")) + QStringLiteral("  and c3.SEMINT<=") +
            QString::number(semester_) + QStringLiteral("  order by c3.ORD1, c3.ID "));
    std::vector<PreviousCourse> rows;
    for (int row = 0; row < previous_->RecordCount(); ++row)
        rows.push_back({Cell(*previous_, row, QStringLiteral("PRGID")),
                        CellNumber(*previous_, row, QStringLiteral("DEG1")),
                        CellNumber(*previous_, row, QStringLiteral("DEG2"))});
    Record(PreviousCompulsoryFindings(rows, Declared(QStringLiteral("PRGID"))));
}

void TxDhloshCheckF::SendErrors() {
    // Nothing is sent when no finding was recorded.
    if (ERRORQ->IsEmpty()) return;
    if (ERRORQ->RecordCount() > 20) DataShowMess(QStringLiteral("Hey >20"));
    for (int row = 0; row < ERRORQ->RecordCount(); ++row) {
        const QString stid = Cell(*ERRORQ, row, QStringLiteral("STID"));
        // Rows without a student code are not sent.
        if (stid.isEmpty()) continue;
        // Each row is a separate anonymous block that calls STUDREGERR_INS and commits, so rows
        // sent before a failing one stay written.
        ExecStatement(session_, QStringLiteral("begin STUDREGERR_INS(") + SQLQuote(stid) + QLatin1Char(',') +
                SQLQuote(Cell(*ERRORQ, row, QStringLiteral("PRGID"))) + QLatin1Char(',') +
                SQLQuote(Cell(*ERRORQ, row, QStringLiteral("COMM"))) + QLatin1Char(',') +
                QString::number(VarInt(ERRORQ->CellValue(row, ERRORQ->FieldIndex(QStringLiteral("AITIOL"))))) +
                QLatin1Char(',') + SQLQuote(Cell(*ERRORQ, row, QStringLiteral("ERPER"))) +
                QStringLiteral(" ); commit; end;"),
            false);
    }
}

QString TxDhloshCheckF::Report() const {
    // No lines means an empty report, which CheckDeclaration returns unchanged.
    if (lines_.isEmpty()) return QString();
    QString text = QString(57, QLatin1Char('=')) + QLatin1Char('\n') + QStringLiteral("Φοιτητής : ") + student_ +
                   QLatin1Char('-') + studentName_ + QLatin1Char(' ') + entryPeriod_ + QLatin1Char('<') +
                   QString::number(semester_) + QStringLiteral(">\n") + QStringLiteral("Περίοδος : ") + period_ +
                   QStringLiteral(" Ημ/νία : ") + date_ + QLatin1Char('\n') +
                   QStringLiteral("=============== Σφάλματα που εντοπίστηκαν ===============\n");
    for (const QString& line : lines_) text += QStringLiteral("*- ") + line + QLatin1Char('\n');
    text += QString(61, QLatin1Char('-')) + QStringLiteral("\n\n");
    return text;
}

// Debug view: a modal window with one grid tab per working dataset, shown in the order listed
// below.
void TxDhloshCheckF::ShowWorkingDatasets() {
    QDialog window;
    window.setWindowTitle(QStringLiteral("TxDhloshCheckF"));
    auto* layout = new QVBoxLayout(&window);
    auto* tabs = new QTabWidget(&window);
    layout->addWidget(tabs);
    const std::pair<const char*, Dataset*> sets[] = {{"registration", registration_},
                                                     {"declarations", declarations_},
                                                     {"current", current_},
                                                     {"older", older_},
                                                     {"grades", grades_},
                                                     {"prerequisites", prerequisites_},
                                                     {"department", department_},
                                                     {"groups", groups_},
                                                     {"members", members_},
                                                     {"programme", programme_},
                                                     {"previous", previous_},
                                                     {"ERRORQ", ERRORQ}};
    for (const auto& [name, dataset] : sets) {
        auto* grid = new TETwwDBGrid(tabs);
        grid->SetDataset(dataset);
        tabs->addTab(grid, QString::fromLatin1(name));
    }
    window.exec();
}

QString CheckDeclaration(const Session& session, int registration) {
    // A non-positive registration returns an error text at once, without running any query.
    if (registration <= 0) return QStringLiteral("Απρόοπτο Σφάλμα!!!! ") + QString::number(registration);
    TxDhloshCheckF checker(session);
    // Rules and sending run only after a successful load; an inactive student still gets its
    // single report line.
    if (checker.LoadRegistration(registration)) {
        checker.RunRules();
        checker.SendErrors();
    }
    // Above debug level 8 the datasets are shown even when the load failed.
    if (DebugLevel > 8) checker.ShowWorkingDatasets();
    return checker.Report();
}

}  // namespace velmora
