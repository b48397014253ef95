/*
 * Builds the grade sheet of one class. LoadGradeSheet reads the class with its teacher and
 * programme, then the class's students, into a GradeSheetPaper. GradeSheetReport lays that paper
 * out as a banded report, and GradeSheetPrintOut chains the two into a page model. PrintGradeSheet
 * first asks for the sort order and then previews the result. Only sheet kind 2 is definitive:
 * only then is the server asked for a code, and only then do the QR code, the footer's place and
 * date and the teacher's name appear. The programme's laboratory flag drops two grade columns and
 * moves the rest left.
 */
#include "print/grade_sheet.h"

#include "data/db_error.h"
#include "data/field_access.h"
#include "data/session.h"
#include "util/strings.h"
#include "data/statements.h"
#include "dialogs/input_dialogs.h"
#include "domain/periods.h"
#include "domain/records.h"
#include "print/dataset_rows.h"
#include "print/qr_code.h"
#include "print/report_output.h"
#include "util/dates.h"

namespace velmora::print {

namespace {

// Builds a font spec whose family member is left empty; size, bold and italic are given in that
// order.
FontSpec Font(double size, bool bold = false, bool italic = false) { return FontSpec{size, bold, italic, {}}; }

// The student fields copied into each Row, matching the field names the detail columns bind to
// (all but the "#line" column).
const QStringList kStudentFields = {QStringLiteral("AA"),   QStringLiteral("DSC"),  QStringLiteral("PEREISAG"),
                                    QStringLiteral("DEG1"), QStringLiteral("DEG2"), QStringLiteral("DEG3"),
                                    QStringLiteral("DEG"),  QStringLiteral("COMM")};

}  // namespace

// The position of each option is the answer SheetStudentsSql expects: 1 sorts by name, 2 by
// student id and 3 by final grade.
QStringList SheetOrderOptions() {
    return {QStringLiteral("Ονοματεπώνυμο"), QStringLiteral("Αριθμό Μητρώου"), QStringLiteral("Τελικό Βαθμό")};
}

// Joins CLASSD to STUD for one class, with the class code passed through SQLQuote; only answers 1
// to 3 append an order clause, and STID breaks ties in the name and grade orders.
QString SheetStudentsSql(const QString& classCode, int answer) {
    QString sql = QStringLiteral(
                      "select c1.*, c2.AA, c2.DSC, c2.PEREISAG  from CLASSD c1, STUD c2  where c1.STID=c2.ID and "
                      "c1.CLID=") +
                  SQLQuote(classCode);
    switch (answer) {
        case 1: sql += QStringLiteral(" order by c2.DSC, c1.STID "); break;
        case 2: sql += QStringLiteral(" order by c1.STID "); break;
        case 3: sql += QStringLiteral(" order by c1.DEG DESC,c1.STID "); break;
        default: break;  // Esc: the server's order
    }
    return sql;
}

GradeSheetPaper LoadGradeSheet(const Session& session, const QString& classCode, int sheetKind, int sortAnswer) {
    GradeSheetPaper paper;
    // The class code's first two characters are the department and the next three the period; both
    // feed the department load and the year and term captions below.
    const QString dept = classCode.left(2);
    const QString period = classCode.mid(2, 3);
    auto qClass = NewQuery(session);
    // A false result from OpenSQL on the class query throws DbError naming the class, so no paper
    // is returned for an unknown class.
    if (!OpenSQL(*qClass, QStringLiteral("select c1.*, c2.DSC, c3.ISERGAST  from CLASS c1, STAFF c2, DEPTPRG c3  "
                                         "where c1.STAFFID=c2.ID and c1.PRGID=c3.ID    and c1.ID=") +
                              SQLQuote(classCode)))
        throw DbError(QStringLiteral("Δεν βρέθηκε το μάθημα ") + classCode);
    auto qStudents = NewQuery(session);
    OpenSQL(*qStudents, SheetStudentsSql(classCode, sortAnswer));

    paper.classCode = classCode;
    paper.courseTitle = FieldStr(*qClass, QStringLiteral("NAME"));
    paper.dt0 = FieldStr(*qClass, QStringLiteral("DT0"));
    paper.dt1 = FieldStr(*qClass, QStringLiteral("DT1"));
    paper.dt2 = FieldStr(*qClass, QStringLiteral("DT2"));
    paper.dt3 = FieldStr(*qClass, QStringLiteral("DT3"));
    // The title follows the final delivery, not the sheet kind.
    paper.title = QStringLiteral("Βαθμολογία μαθήματος") +
                  (paper.dt0.isEmpty() ? QStringLiteral(" (Προσωρινή)") : QStringLiteral(" (Οριστική)"));
    // Only kind 2 counts as definitive; kind 1, and any other value, gives the draft without a
    // code or footer text.
    paper.definitive = sheetKind == 2;
    if (paper.definitive) {
        QString code;
        // The code comes from the session's requestServerCode service, when one is set, using the
        // login user and class code joined by a comma.
        const auto& request = session.Services().requestServerCode;
        if (request)
            code = request(QStringLiteral("3"), QString(), session.LoginUser() + QLatin1Char(',') + classCode,
                           QStringLiteral("G3P2"));
        // Without the service the code stays empty and the label is just "ID=", three characters
        // long; GradeSheetReport draws the QR code only for labels longer than three.
        paper.code = QStringLiteral("ID=") + code;
        // The place text is followed by the DT0 date text, trimmed.
        paper.placeAndDate = QStringLiteral("Βερκάλη ") + FieldDateText(*qClass, QStringLiteral("DT0")).trimmed();
        paper.teacher = FieldStr(*qClass, QStringLiteral("DSC"));
    }
    // The print date is the server's SYSDATE, not the local clock.
    paper.printDate = DateTimeStrShort(SelectDate(session, QStringLiteral("select SYSDATE from DUAL")));
    // The department object is taken by reference from the session and reloaded by the class's
    // department key before its IDRYMA, SXOLH and TMHMA values are read.
    TDeptOb& deptOb = DeptOb(session);
    deptOb.LoadByKey(session, dept, false);
    paper.institution = deptOb.GetValue(QStringLiteral("IDRYMA"));
    paper.school = deptOb.GetValue(QStringLiteral("SXOLH"));
    paper.department = deptOb.GetValue(QStringLiteral("TMHMA"));
    paper.yearCaption = YearKindWord(dept) + QStringLiteral(" ΕΤΟΣ:");
    paper.year = PerYearLabel(dept, period);
    paper.termCaption = TermWord(dept) + QStringLiteral(":");
    paper.term = PerName(dept, period);
    // The laboratory layout is chosen only when ISERGAST trims to exactly "1".
    paper.laboratory = FieldStr(*qClass, QStringLiteral("ISERGAST")).trimmed() == QLatin1String("1");
    paper.students = RowsOf(*qStudents, kStudentFields);
    return paper;
}

// All rectangles are in millimetres inside 10 mm margins; the right-hand header items end at x =
// 190.
BandedReport GradeSheetReport(const GradeSheetPaper& paper) {
    BandedReport r;
    r.title = paper.title + QStringLiteral(" ") + paper.classCode;
    r.setup.margins = Margins{10, 10, 10, 10};
    const double width = r.setup.ContentMm().width();

    Band& h = r.pageHeader;
    h.enabled = true;
    h.heightMm = 43;
    h.Text({0, 0, 118, 6}, paper.institution, Font(12, true), Align::Left, QStringLiteral("institution"));
    h.Text({0, 6, 118, 6}, paper.school, Font(11, true), Align::Left, QStringLiteral("school"));
    h.Text({0, 12, 18, 5}, QStringLiteral("ΤΜΗΜΑ :"), Font(9, true));
    h.Text({18, 12, 100, 5}, paper.department, Font(9), Align::Left, QStringLiteral("department"));
    // The three-character "ID=" prefix means the QR code appears only when the server returned a
    // non-empty code.
    if (paper.definitive && paper.code.size() > 3) {
        BandElement qr;
        qr.kind = ItemKind::QrCode;
        qr.rectMm = QRectF(121, 0, 19, 19);
        qr.text = paper.code;
        qr.name = QStringLiteral("qr");
        h.Add(qr);
    }
    h.Text({142, 0, 30, 5}, QStringLiteral("Σελίδα : "), Font(8), Align::Right);
    h.Field({172, 0, 18, 5}, QStringLiteral("#page"), Font(8), Align::Left).name = QStringLiteral("page");
    h.Text({142, 5, 48, 5}, paper.printDate, Font(8), Align::Right, QStringLiteral("printDate"));
    h.Text({142, 10, 48, 5}, paper.code, Font(8, true), Align::Right, QStringLiteral("code"));
    h.Frame({25, 19.5, 140, 9}, 0.4);
    h.Text({25, 19.5, 140, 9}, paper.title, Font(14, true), Align::Center, QStringLiteral("title"));
    h.Text({0, 30, 16, 5}, QStringLiteral("Μάθημα :"), Font(9));
    h.Text({16, 30, 24, 5}, paper.classCode, Font(9, true), Align::Left, QStringLiteral("classCode"));
    h.Text({40, 30, 100, 5}, paper.courseTitle, Font(9, true), Align::Left, QStringLiteral("courseTitle"));
    h.Text({120, 30, 44, 5}, paper.yearCaption, Font(8), Align::Right, QStringLiteral("yearCaption"));
    h.Text({164, 30, 26, 5}, paper.year, Font(8), Align::Right, QStringLiteral("year"));
    // The four delivery dates in print order (dt1, dt2, dt3, then dt0), each a 5 mm caption and a
    // 30 mm date in 35 mm steps: i = 2 puts "Β:" at x = 70 and its date at x = 75.
    const QList<std::pair<QString, QString>> deliveries = {{QStringLiteral("Π:"), paper.dt1},
                                                           {QStringLiteral("Α:"), paper.dt2},
                                                           {QStringLiteral("Β:"), paper.dt3},
                                                           {QStringLiteral("Τ:"), paper.dt0}};
    for (int i = 0; i < deliveries.size(); ++i) {
        h.Text({i * 35.0, 36, 5, 5}, deliveries[i].first, Font(7, false, true));
        h.Text({i * 35.0 + 5, 36, 30, 5}, deliveries[i].second, Font(7, false, true), Align::Left,
               QStringLiteral("delivery.") + deliveries[i].first);
    }
    h.Text({120, 36, 44, 5}, paper.termCaption, Font(8), Align::Right, QStringLiteral("termCaption"));
    h.Text({164, 36, 26, 5}, paper.term, Font(8), Align::Right, QStringLiteral("term"));

    // A grid column: its header title, the row field it binds to, its x and width in mm, its
    // alignment and its value font.
    struct Column {
        QString title, field;
        double x, w;
        Align align;
        FontSpec font;
    };
    QList<Column> columns = {
        {QStringLiteral("Α/Α"), QStringLiteral("#line"), 0, 8, Align::Right, Font(9)},
        {QStringLiteral("AEM"), QStringLiteral("AA"), 9, 12, Align::Right, Font(9)},
        {QStringLiteral("Ονοματεπώνυμο"), QStringLiteral("DSC"), 23, 52, Align::Left, Font(9)},
        {QStringLiteral("E.E."), QStringLiteral("PEREISAG"), 76, 9, Align::Left, Font(9)},
        {QStringLiteral("Βαθμός Προόδου"), QStringLiteral("DEG1"), 86, 19, Align::Right, Font(9)},
        {QStringLiteral("Βαθμός Α'Εξετ."), QStringLiteral("DEG2"), 106, 19, Align::Right, Font(9)},
        {QStringLiteral("Βαθμός Β'Εξετ."), QStringLiteral("DEG3"), 126, 19, Align::Right, Font(9)},
        {QStringLiteral("Τελικός Βαθμός"), QStringLiteral("DEG"), 146, 19, Align::Right, Font(9)},
        {QStringLiteral("Παρατηρήσεις"), QStringLiteral("COMM"), 167, 23, Align::Left, Font(8)},
    };
    if (paper.laboratory) {
        // The laboratory layout: no progress and B' exam columns; the A'
        // exam (the laboratory grade) takes the progress column's place,
        // the final grade and the remarks follow with a gap of 2.
        constexpr double kGap = 2;
        // With the default positions, x0 = 86, so the laboratory grade sits at 86, the final grade
        // at 86 + 19 + 2 = 107 and the remarks at 107 + 19 + 2 = 128.
        const double x0 = columns[4].x;
        columns[5].x = x0;
        columns[5].title = QStringLiteral("Βαθμός Εργαστ.");
        columns[7].x = columns[5].x + columns[5].w + kGap;
        columns[8].x = columns[7].x + columns[7].w + kGap;
        // Index 6 (B' exam) goes first, so index 4 still names the progress column when it is
        // removed; the other order would remove the final grade instead.
        columns.removeAt(6);
        columns.removeAt(4);
    }
    Band& c = r.columnHeader;
    c.enabled = true;
    c.heightMm = 8;
    // The header is closed by rules at its top and near its 8 mm bottom, across the full content
    // width.
    c.Rule(0, 0, width, 0.6);
    for (const Column& col : columns)
        // Two-word titles break into two lines over their narrow columns.
        c.Text({col.x, 0.8, col.w, 6.5}, col.title, Font(7, true), col.align, QStringLiteral("title.") + col.field)
            .wrap = true;
    c.Rule(0, 7.5, width, 0.6);

    Section section;
    section.detail.heightMm = 5;
    for (const Column& col : columns) {
        // Each value field uses the column's own font, so remarks print at 8 pt while the other
        // values print at 9 pt.
        BandElement& e = section.detail.Field({col.x, 0, col.w, 4.8}, col.field, col.font, col.align);
        e.name = QStringLiteral("value.") + col.field;
    }
    // A thin rule under each 5 mm row separates the students.
    section.detail.Rule(0, 4.9, width, 0.1);
    section.rows = paper.students;
    r.sections.append(section);

    Band& f = r.pageFooter;
    f.enabled = paper.definitive;  // the draft has no footer
    f.heightMm = 14;
    // The blank date placeholder shows only when placeAndDate is empty while the footer is on, for
    // example a paper built by hand with definitive set.
    f.Text({110, 1, 80, 5}, paper.placeAndDate.isEmpty() ? QStringLiteral("Βερκάλη __/__/____") : paper.placeAndDate,
           Font(9), Align::Right, QStringLiteral("placeAndDate"));
    f.Text({110, 7, 80, 5}, paper.teacher, Font(9), Align::Center, QStringLiteral("teacher"));
    return r;
}

PageModel GradeSheetPrintOut(const Session& session, const QString& classCode, int sheetKind, int sortAnswer) {
    // Loads the paper, builds its report and lays it out in one call; the DbError from an unknown
    // class passes through.
    return GradeSheetReport(LoadGradeSheet(session, classCode, sheetKind, sortAnswer)).Layout();
}

void PrintGradeSheet(const Session& session, const QString& classCode, int sheetKind) {
    // The chosen option's answer goes straight to SheetStudentsSql; every sheet, definitive or
    // draft, ends in the preview.
    const int answer = ChooseOption(nullptr, SheetOrderOptions(), QStringLiteral("Ταξινόμηση"), 1);
    ShowReport(GradeSheetPrintOut(session, classCode, sheetKind, answer), Destination::Preview);
}

}  // namespace velmora::print
