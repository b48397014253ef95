/*
 * Loads one student's declaration for one registration from the database and lays it out as a
 * banded report. LoadDeclarationPaper checks the registration number, runs the hours, department,
 * student, class and registration queries, and gathers the results into a DeclarationPaper.
 * DeclarationReport draws that paper as a title band, a student section, a class section and a
 * summary band. DeclarationPrintOut chains the two steps into a page model, and ShowDeclPrint
 * sends it to the printer when the declaration is validated and to preview otherwise. A validated
 * paper also asks the session's service for a code, which is printed as text and as a QR.
 */
#include "print/declaration_print.h"

#include <QRegularExpression>

#include "data/db_error.h"
#include "data/field_access.h"
#include "data/session.h"
#include "data/statements.h"
#include "domain/periods.h"
#include "domain/records.h"
#include "print/dataset_rows.h"
#include "print/qr_code.h"
#include "print/report_output.h"

namespace velmora::print {

namespace {

const QString kDeptSql = QStringLiteral("select * from DEPT  \nwhere ID=:ID");
// SEX_1 is the declarant wording picked by sex code '1' and becomes paper.declarant. SYSDATE_1 is
// today's date as text.
const QString kStudentSql = QStringLiteral(
    "select c1.*, DECODE(c1.SEX,'1','O ΔΗΛΩΝ','Η ΔΗΛΟΥΣΑ')  as SEX_1,\n"
    "TO_CHAR(SYSDATE,'DD/MM/YYYY') as SYSDATE_1\n"
    "from STUD c1\n"
    "where c1.ID=:ID ");
// ID1 is the class id from its sixth character on. TELIKO_1 and PARAKOL_1 both come from the same
// TELIKO flag, one marked when the flag is '1' and the other when it is not.
const QString kClassesSql = QStringLiteral(
    "select SUBSTR(c1.CLID,6,12) as ID1, c2.Name\n"
    ",c3.DIMO, DECODE(c1.TELIKO,'1','v',' ') as TELIKO_1\n"
    ",c3.DIMO, DECODE(c1.TELIKO,'1',' ','ν') as PARAKOL_1\n"
    ",c1.* \n"
    ",c3.FortosErg, c3.Hours\n"
    ", c3.XARAKTHR\n"
    "from CLASSD c1, CLASS c2, DEPTPRG c3\n"
    "where c1.CLID=c2.ID and c2.PRGID=c3.ID and\n"
    "c1.STID=:ID and c1.STREG=:STREG\n"
    "order by c1.CLID ");
// Sums hours per semester and per IsErgast value for the whole registration. DeclHoursBySemester
// keeps only kinds 0 and 1.
const QString kHoursSql = QStringLiteral(
    "select  c3.SEM, c3.IsErgast,\n"
    "SUM(c3.HOURS) as xDM\n"
    "from CLASSD c1, CLASS c2, DEPTPRG c3\n"
    "where c1.CLID=c2.ID and c2.PRGID=c3.ID\n"
    "and c1.STREG=:STREG\n"
    "group by c3.SEM, c3.IsErgast");

// These are the columns the class section prints, written as the upper-cased keys RowsOf produces.
// They also limit which fields each class row carries.
const QStringList kClassFields = {QStringLiteral("ID1"),       QStringLiteral("NAME"),     QStringLiteral("TELIKO_1"),
                                  QStringLiteral("DIMO"),      QStringLiteral("FORTOSERG"), QStringLiteral("XARAKTHR"),
                                  QStringLiteral("PARAKOL_1"), QStringLiteral("HOURS")};

FontSpec Font(double size, bool bold = false, bool italic = false) { return FontSpec{size, bold, italic, {}}; }

// The number of a registration: digits only, since it goes into statements.
int RegistrationNumber(const QString& registration) {
    // Accepts one to nine digits with optional spaces around them, so " 42 " gives 42. Nine digits
    // keep toInt within int range. Anything else, empty text included, throws before any query
    // runs.
    static const QRegularExpression digits(QStringLiteral("^\\s*[0-9]{1,9}\\s*$"));
    if (!digits.match(registration).hasMatch())
        throw DbError(QStringLiteral("Μη έγκυρος αριθμός εγγραφής: ") + registration);
    return registration.trimmed().toInt();
}

}  // namespace

// Printed across the title band of a declaration that is not validated.
QString VoidMarkText() { return QStringLiteral("ΧΧΧΧΧΧΧΧΧ ΧΧΧΧΧΧΧΧΧΧΧΧΧ ΧΧΧΧXXX"); }

QString OriginWords(const QString& katat, const QString& dtMetagApo) {
    // Transfer comes before classification: with both set, the transfer words are returned. Blank
    // or whitespace-only values count as absent.
    if (!dtMetagApo.trimmed().isEmpty()) return QStringLiteral("(Απο Μετεγγραφή)");
    if (!katat.trimmed().isEmpty()) return QStringLiteral("(Απο Κατάταξη)");
    return {};
}

DeclarationPaper LoadDeclarationPaper(const Session& session, const QString& student, const QString& registration,
                                      bool validated) {
    // Done first, so a bad registration throws before any query opens.
    const int streg = RegistrationNumber(registration);
    DeclarationPaper paper;
    paper.validated = validated;

    auto q3 = NewQuery(session);
    q3->SetParam(QStringLiteral("STREG"), streg);
    OpenSQL(*q3, kHoursSql);
    QList<SemesterHours> sums;
    for (const Row& row : RowsOf(*q3))
        sums.append({row.value(QStringLiteral("SEM")).toInt(), row.value(QStringLiteral("ISERGAST")).toInt(),
                     row.value(QStringLiteral("XDM")).toInt()});
    paper.hours = DeclHoursBySemester(sums);

    // The department id is the student id's first two characters, e.g. student "0412345" belongs
    // to department "04".
    const QString dept = student.left(2);
    auto qDept = NewQuery(session);
    qDept->SetParam(QStringLiteral("ID"), dept);
    OpenSQL(*qDept, kDeptSql);
    auto qm = NewQuery(session);
    qm->SetParam(QStringLiteral("ID"), student);
    // Only the student and registration lookups throw when they return nothing. An empty hours,
    // department or class result still produces a paper.
    if (!OpenSQL(*qm, kStudentSql)) throw DbError(QStringLiteral("Δεν βρέθηκε ο σπουδαστής ") + student);
    auto qd = NewQuery(session);
    qd->SetParam(QStringLiteral("ID"), student);
    qd->SetParam(QStringLiteral("STREG"), streg);
    OpenSQL(*qd, kClassesSql);
    auto reg = NewQuery(session);
    // streg is a checked integer, so only digits reach the statement text.
    if (!OpenSQL(*reg, QStringLiteral("select * from STUDREG where ID=") + QString::number(streg)))
        throw DbError(QStringLiteral("Δεν βρέθηκε η εγγραφή ") + registration);

    // The institution, school and department names in the title band come from the department
    // object loaded here by key.
    TDeptOb& deptOb = DeptOb(session);
    deptOb.LoadByKey(session, dept, true);
    paper.institution = deptOb.GetValue(QStringLiteral("IDRYMA"));
    paper.school = deptOb.GetValue(QStringLiteral("SXOLH"));
    paper.department = deptOb.GetValue(QStringLiteral("TMHMA"));
    // The registration's period gives both the year label and the term name. Their captions are
    // worded per department.
    const QString period = FieldStr(*reg, QStringLiteral("PERID"));
    paper.yearCaption = YearKindWord(dept) + QStringLiteral(" ΕΤΟΣ:");
    paper.year = PerYearLabel(dept, period);
    paper.termCaption = TermWord(dept) + QStringLiteral(":");
    paper.term = PerName(dept, period);

    // A validated paper takes its code from the session's server-code service when one is set.
    // Without that service the code stays empty and no QR is drawn. A paper that is not validated
    // carries the void mark instead.
    if (validated) {
        const auto& request = session.Services().requestServerCode;
        if (request)
            paper.code = request(QStringLiteral("3"), QString(),
                                 QStringLiteral("DHL,") + session.LoginUser() + QLatin1Char(',') + QString::number(streg),
                                 QStringLiteral("G3P2"));
    } else {
        paper.voidMark = VoidMarkText();
    }

    // value(0) gives an empty row when the student query returned no rows.
    paper.student = RowsOf(*qm).value(0);
    paper.classes = RowsOf(*qd, kClassFields);
    paper.date = FieldDateText(*reg, QStringLiteral("DT")).trimmed();
    paper.declarant = paper.student.value(QStringLiteral("SEX_1"));
    paper.origin = OriginWords(paper.student.value(QStringLiteral("KATAT")),
                               paper.student.value(QStringLiteral("DTMETAGAPO")));
    // e.g. student "0412345", registration " 7 " gives "Δήλωση 0412345-" + DSC + " (7)", with the
    // registration trimmed.
    paper.title = QStringLiteral("Δήλωση ") + student + QLatin1Char('-') + paper.student.value(QStringLiteral("DSC")) +
                  QStringLiteral(" (") + registration.trimmed() + QLatin1Char(')');
    return paper;
}

BandedReport DeclarationReport(const DeclarationPaper& paper) {
    BandedReport r;
    r.title = paper.title;
    r.setup.margins = Margins{10, 10, 10, 10};
    // The QR and the code line are placed from this width, so they move with any change to the
    // margins.
    const double width = r.setup.ContentMm().width();  // 190 mm

    // Title band.
    Band& t = r.titleBand;
    t.enabled = true;
    t.heightMm = 60;
    t.Text({4, 2, 120, 6}, QStringLiteral("ΕΛΛΗΝΙΚΗ ΔΗΜΟΚΡΑΤΙΑ"), Font(11, true));
    t.Text({4, 8, 140, 6}, paper.institution, Font(11, true), Align::Left, QStringLiteral("institution"));
    t.Text({4, 14, 140, 6}, paper.school, Font(10, true), Align::Left, QStringLiteral("school"));
    t.Text({4, 20, 20, 6}, QStringLiteral("ΤΜΗΜΑ :"), Font(10, true));
    t.Text({24, 20, 120, 6}, paper.department, Font(10, true), Align::Left, QStringLiteral("department"));
    // The QR is drawn only for a validated paper with a non-empty code: a 28 mm square whose left
    // edge is at width − 30, e.g. 160 to 188 for a 190 mm width.
    if (paper.validated && !paper.code.isEmpty()) {
        BandElement qr;
        qr.kind = ItemKind::QrCode;
        qr.rectMm = QRectF(width - 30, 1, 28, 28);
        qr.text = QrTextOfCode(paper.code);
        qr.name = QStringLiteral("qr");
        t.Add(qr);
    }
    // The code element is added in both cases. It stays blank on a paper that is not validated.
    t.Text({width - 80, 29, 78, 5}, paper.validated ? QStringLiteral("ID=") + paper.code : QString(),
           Font(9, true), Align::Right, QStringLiteral("code"));
    t.Text({0, 36, width, 7}, QStringLiteral("ΔΗΛΩΣΗ ΑΤΟΜΙΚΟΥ ΠΡΟΓΡΑΜΜΑΤΟΣ ΣΠΟΥΔΩΝ & ΕΓΓΡΑΦΗΣ"), Font(13, true),
           Align::Center);
    t.Text({4, 45, 52, 6}, paper.yearCaption, Font(10, true), Align::Left, QStringLiteral("yearCaption"));
    t.Text({56, 45, 42, 6}, paper.year, Font(10), Align::Left, QStringLiteral("year"));
    t.Text({100, 45, 30, 6}, paper.termCaption, Font(10, true), Align::Left, QStringLiteral("termCaption"));
    t.Text({130, 45, 58, 6}, paper.term, Font(10), Align::Left, QStringLiteral("term"));
    // Empty on a validated paper, because voidMark is set only in the other branch.
    t.Text({0, 52, width, 6}, paper.voidMark, Font(12, true), Align::Center, QStringLiteral("voidMark"));
    t.Frame({0, 0, width, 59}, 0.4);

    // The student: one detail band over the student's row.
    Section studentSection;
    Band& d = studentSection.detail;
    d.heightMm = 59;
    struct Line {
        QString caption, field;
        double x, captionWidth, valueWidth;
        int line;
    };
    // Two pairs share a line. The address value runs from x 64 to 136, then the phone caption
    // starts at 138, so both fit on one line.
    const QList<Line> lines = {
        {QStringLiteral("ΕΠΩΝΥΜΟ :"), QStringLiteral("EPI"), 4, 60, 120, 0},
        {QStringLiteral("ΟΝΟΜΑ :"), QStringLiteral("ONO"), 4, 60, 120, 1},
        {QStringLiteral("ΟΝΟΜΑ ΠΑΤΕΡΑ :"), QStringLiteral("PATR"), 4, 60, 120, 2},
        {QStringLiteral("ΟΝΟΜΑ ΜΗΤΕΡΑΣ :"), QStringLiteral("MHTR"), 4, 60, 120, 3},
        {QStringLiteral("ΤΟΠΟΣ ΚΑΤΑΓΩΓΗΣ :"), QStringLiteral("KATAGVGH"), 4, 60, 120, 4},
        {QStringLiteral("ΕΤΟΣ ΓΕΝΝΗΣΗΣ :"), QStringLiteral("DTBIRTH"), 4, 60, 120, 5},
        {QStringLiteral("Δ/ΝΣΗ ΜΟΝΙΜΗΣ ΚΑΤΟΙΚΙΑΣ :"), QStringLiteral("ADDR"), 4, 60, 72, 6},
        {QStringLiteral("ΤΗΛ :"), QStringLiteral("TEL"), 138, 12, 38, 6},
        {QStringLiteral("Δ/ΝΣΗ ΚΑΤΟΙΚΙΑΣ ΒΕΡΚΑΛΗΣ :"), QStringLiteral("ADDR_LOC"), 4, 60, 72, 7},
        {QStringLiteral("ΤΗΛ :"), QStringLiteral("TEL_LOC"), 138, 12, 38, 7},
        {QStringLiteral("ΕΤΟΣ ΕΙΣΑΓΩΓΗΣ :"), QStringLiteral("PEREISAG"), 4, 60, 120, 8},
        {QStringLiteral("ΑΡ.ΜΗΤΡΩΟΥ :"), QStringLiteral("ID"), 4, 60, 120, 9},
    };
    for (const Line& l : lines) {
        const double y = 3 + l.line * 5;
        d.Text({l.x, y, l.captionWidth, 5}, l.caption, Font(9, true));
        // Field prints the named key of the section's row, and the caption beside it is fixed
        // text.
        d.Field({l.x + l.captionWidth, y, l.valueWidth, 5}, l.field, Font(9));
    }
    d.Text({4, 3 + 10 * 5, 120, 5}, paper.origin, Font(9, false, true), Align::Left, QStringLiteral("origin"));
    // The section has exactly one row, the student's, so its detail band prints once.
    studentSection.rows.append(paper.student);
    r.sections.append(studentSection);

    // The declared classes: a group header and one sub-detail line each.
    struct Column {
        QString title, field;
        double x, w;
        Align align;
    };
    // Column positions are contiguous from x 2 to 188 (172 + 16), inside the 190 mm width. Header
    // titles and values use the same geometry, so they line up.
    const QList<Column> columns = {
        {QStringLiteral("Κωδικός"), QStringLiteral("ID1"), 2, 18, Align::Left},
        {QStringLiteral("Περιγραφή Μαθήματος"), QStringLiteral("NAME"), 20, 96, Align::Left},
        {QStringLiteral("Τελ."), QStringLiteral("TELIKO_1"), 116, 10, Align::Center},
        {QStringLiteral("Δ.Μ."), QStringLiteral("DIMO"), 126, 12, Align::Right},
        {QStringLiteral("Φ.Ε."), QStringLiteral("FORTOSERG"), 138, 12, Align::Right},
        {QStringLiteral("EM"), QStringLiteral("XARAKTHR"), 150, 12, Align::Center},
        {QStringLiteral("Παρ."), QStringLiteral("PARAKOL_1"), 162, 10, Align::Center},
        {QStringLiteral("Ώρες"), QStringLiteral("HOURS"), 172, 16, Align::Right},
    };
    Section classes;
    classes.header.kind = BandKind::GroupHeader;
    classes.header.enabled = true;
    classes.header.heightMm = 14;
    classes.header.Text({0, 1, width, 6}, QStringLiteral("ΕΠΙΛΕΓΜΕΝΑ ΜΑΘΗΜΑΤΑ"), Font(11, true), Align::Center);
    for (const Column& c : columns)
        classes.header.Text({c.x, 8, c.w, 5}, c.title, Font(8, true), c.align, QStringLiteral("title.") + c.field);
    classes.header.Frame({0, 7.5, width, 6}, 0.3);
    // The sub-detail band repeats once for each class row in paper.classes, in the order of the
    // class query.
    classes.detail.kind = BandKind::SubDetail;
    classes.detail.heightMm = 5;
    for (const Column& c : columns) classes.detail.Field({c.x, 0, c.w, 5}, c.field, Font(8), c.align);
    classes.rows = paper.classes;
    r.sections.append(classes);

    // The closing band: the hours per semester, the legend, place and date.
    Band& s = r.summary;
    s.enabled = true;
    s.heightMm = 66;
    s.Text({0, 2, width, 6}, QStringLiteral("ΣΥΝΟΛΙΚΕΣ ΩΡΕΣ ΑΝΑ ΕΞΑΜΗΝΟ"), Font(10, true), Align::Center);
    const QStringList heads = {QStringLiteral("Α"), QStringLiteral("Β"), QStringLiteral("Γ"),
                               QStringLiteral("Δ"), QStringLiteral("Ε"), QStringLiteral("ΣΤ"),
                               QStringLiteral("Ζ"), QStringLiteral(">Ζ"), QStringLiteral("ΣΥΝ")};
    // Nine 15 mm cells starting at x 34 end at x 169 (34 + 9 × 15).
    const double cellW = 15, tableX = 34;
    for (int i = 0; i < heads.size(); ++i)
        s.Text({tableX + i * cellW, 9, cellW, 5}, heads[i], Font(9, true), Align::Center, QStringLiteral("head.") + heads[i]);
    auto hoursRow = [&](const QString& caption, const std::array<int, 11>& cells, int total, double y,
                        const QString& prefix) {
        s.Text({4, y, 30, 5}, caption, Font(9, true));
        // The eight printed cells map to semesters 1 to 7 and to cell 9, which holds every later
        // semester and is printed under ">Ζ". Cells 8 and 10 are never printed.
        const int cellOf[] = {1, 2, 3, 4, 5, 6, 7, 9};
        for (int i = 0; i < 8; ++i)
            s.Text({tableX + i * cellW, y, cellW, 5}, HoursText(cells[cellOf[i]]), Font(9), Align::Center,
                   prefix + heads[i]);
        // The ninth cell shows the row total, which adds up cells 1 to 10.
        s.Text({tableX + 8 * cellW, y, cellW, 5}, HoursText(total), Font(9, true), Align::Center,
               prefix + QStringLiteral("ΣΥΝ"));
    };
    hoursRow(QStringLiteral("Θεωρία :"), paper.hours.theory, paper.hours.TheoryTotal(), 14, QStringLiteral("theory."));
    hoursRow(QStringLiteral("Εργαστήριο :"), paper.hours.lab, paper.hours.LabTotal(), 19, QStringLiteral("lab."));
    // The frame runs from x 2 to 169 (2 + 32 + 135) and from y 8.5 to 24.5, around the headings
    // and both hour rows.
    s.Frame({2, 8.5, tableX - 2 + 9 * cellW, 16}, 0.3);
    s.Text({4, 26, 80, 5}, QStringLiteral("ΓΕΝΙΚΟ ΣΥΝΟΛΟ ΩΡΩΝ (με προαιρ.) :"), Font(9, true));
    // The grand total adds theory and laboratory hours, and HoursText leaves it blank when it is
    // zero.
    s.Text({84, 26, 20, 5}, HoursText(paper.hours.GrandTotal()), Font(9, true), Align::Left, QStringLiteral("grandTotal"));
    const QStringList legend = {
        QStringLiteral("Παρ. : Παρακολούθηση"), QStringLiteral("Τελ. : Τελικό"),
        QStringLiteral("Δ.Μ. : Διδακτικές Μονάδες"), QStringLiteral("ΦΕ : Φόρτος Εργασίας"),
        QStringLiteral("ΕΜ : Είδος Μαθήματος  (υ):Υποχρεωτικό (π):Προαιρετικό (/λ):Επιλογής (/ε):Ειδικότητας")};
    // Five legend lines at 4 mm steps start at y 33 and end at y 53, just above the place and date
    // at y 55.
    for (int i = 0; i < legend.size(); ++i) s.Text({4, 33.0 + i * 4, width - 8, 4}, legend[i], Font(7));
    s.Text({110, 55, 22, 5}, QStringLiteral("Βερκάλη : "), Font(9, true));
    s.Text({132, 55, 40, 5}, paper.date, Font(9), Align::Left, QStringLiteral("date"));
    s.Text({110, 60, 70, 5}, paper.declarant, Font(9, true), Align::Center, QStringLiteral("declarant"));
    // Two frames split the summary band: 0 to 31 mm holds the hours table and grand total, and 32
    // to 65 mm holds the legend, place, date and declarant.
    s.Frame({0, 0, width, 31}, 0.3);
    s.Frame({0, 32, width, 33}, 0.3);
    return r;
}

PageModel DeclarationPrintOut(const Session& session, const QString& student, const QString& registration,
                              bool validated) {
    // Loading may throw DbError before any layout takes place.
    return DeclarationReport(LoadDeclarationPaper(session, student, registration, validated)).Layout();
}

void ShowDeclPrint(const Session& session, const QString& student, const QString& registration, bool validated) {
    const PageModel model = DeclarationPrintOut(session, student, registration, validated);
    // A validated declaration goes straight to the printer; any other goes to preview.
    ShowReport(model, validated ? Destination::Printer : Destination::Preview);
}

}  // namespace velmora::print
