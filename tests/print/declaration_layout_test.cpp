// The printed declaration's layout from a paper built by hand: the fixed
// texts, the student's fields, one line per class, the hours table, the
// void mark and the code; and the hours rule with its cases.

#include "print/declaration_print.h"
#include "print_test_support.h"
#include "qstring_printing.h"

namespace velmora::print {
namespace {

using testing::LineAt;

// One input list of SemesterHours, written as {semester, kind, hours}, with the expected theory
// and lab cells and totals. Kind 0 is theory, kind 1 is laboratory, and any other kind is dropped.
struct HoursCase {
    const char* name;
    QList<SemesterHours> rows;
    QList<int> theory;  // cells 1..7, 9 (">Ζ")
    QList<int> lab;
    int theoryTotal, labTotal;
};

// Compares only indexes 1 to 7 and 9 of the eleven cells; indexes 0, 8 and 10 are left out.
QList<int> Cells(const std::array<int, 11>& cells) {
    return {cells[1], cells[2], cells[3], cells[4], cells[5], cells[6], cells[7], cells[9]};
}

TEST(DeclHoursTest, SemestersOneToSevenInTheirCellsTheRestUnderBeyondSeven) {
    // For example, lab rows {8,1,2} and {9,1,3} both fall under ">Ζ" and add to 5, while theory
    // {3,0,5} goes to cell 3, so both totals are 5.
    const HoursCase cases[] = {
        {"empty", {}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, 0, 0},
        {"semesters 1 and 7", {{1, 0, 4}, {7, 1, 3}}, {4, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 3, 0}, 4, 3},
        {"semesters 8 and 9 of the laboratory add up",
         {{8, 1, 2}, {9, 1, 3}, {3, 0, 5}},
         {0, 0, 5, 0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0, 0, 0, 5},
         5,
         5},
        {"other kinds are left out", {{2, 2, 9}, {2, 0, 1}}, {0, 1, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, 1, 0},
        {"semester 0 counts beyond seven", {{0, 0, 2}}, {0, 0, 0, 0, 0, 0, 0, 2}, {0, 0, 0, 0, 0, 0, 0, 0}, 2, 0},
    };
    for (const HoursCase& c : cases) {
        const DeclHours h = DeclHoursBySemester(c.rows);
        EXPECT_EQ(Cells(h.theory), c.theory) << c.name;
        EXPECT_EQ(Cells(h.lab), c.lab) << c.name;
        EXPECT_EQ(h.TheoryTotal(), c.theoryTotal) << c.name;
        EXPECT_EQ(h.LabTotal(), c.labTotal) << c.name;
        EXPECT_EQ(h.GrandTotal(), c.theoryTotal + c.labTotal) << c.name;
    }
    // Zero prints as an empty string, so empty cells stay blank on the page.
    EXPECT_EQ(HoursText(0), QString());
    EXPECT_EQ(HoursText(12), QStringLiteral("12"));
}

TEST(DeclarationOriginTest, TransferOutranksMove) {
    EXPECT_EQ(OriginWords({}, {}), QString());
    EXPECT_EQ(OriginWords(QStringLiteral("1"), {}), QStringLiteral("(Απο Κατάταξη)"));
    EXPECT_EQ(OriginWords({}, QStringLiteral("01/09/2024")), QStringLiteral("(Απο Μετεγγραφή)"));
    // When both are given, the second argument's words win.
    EXPECT_EQ(OriginWords(QStringLiteral("1"), QStringLiteral("01/09/2024")), QStringLiteral("(Απο Μετεγγραφή)"));
}

Row ClassRow(const QString& id, const QString& name, bool finalOnly, const QString& hours) {
    return Row{{QStringLiteral("ID1"), id},
               {QStringLiteral("NAME"), name},
               {QStringLiteral("TELIKO_1"), finalOnly ? QStringLiteral("v") : QStringLiteral(" ")},
               {QStringLiteral("DIMO"), QStringLiteral("5")},
               {QStringLiteral("FORTOSERG"), QStringLiteral("6")},
               {QStringLiteral("XARAKTHR"), QStringLiteral("υ")},
               {QStringLiteral("PARAKOL_1"), finalOnly ? QStringLiteral(" ") : QStringLiteral("ν")},
               {QStringLiteral("HOURS"), hours}};
}

// A validated paper has a code and no void mark; a plain one has the void mark and no code.
DeclarationPaper Paper(bool validated) {
    DeclarationPaper p;
    p.institution = QStringLiteral("ΤΕΧΝΟΛΟΓΙΚΟ ΙΔΡΥΜΑ ΒΕΡΚΑΛΗΣ");
    p.school = QStringLiteral("ΣΧΟΛΗ ΤΕΧΝΟΛΟΓΙΚΩΝ ΕΦΑΡΜΟΓΩΝ");
    p.department = QStringLiteral("ΗΛΕΚΤΡΟΝΙΚΗΣ");
    p.yearCaption = QStringLiteral("ΑΚΑΔ. ΕΤΟΣ:");
    p.year = QStringLiteral("2026-2027");
    p.termCaption = QStringLiteral("ΕΞΑΜΗΝΟ:");
    p.term = QStringLiteral("ΧΕΙΜΕΡΙΝΟ");
    p.validated = validated;
    p.voidMark = validated ? QString() : VoidMarkText();
    p.code = validated ? QStringLiteral("ACDE3479KL") : QString();
    p.student = Row{{QStringLiteral("EPI"), QStringLiteral("ΠΑΠΑΔΟΠΟΥΛΟΣ")}, {QStringLiteral("ONO"), QStringLiteral("ΝΙΚΟΣ")},
                    {QStringLiteral("PATR"), QStringLiteral("ΓΕΩΡΓΙΟΣ")},   {QStringLiteral("MHTR"), QStringLiteral("ΜΑΡΙΑ")},
                    {QStringLiteral("KATAGVGH"), QStringLiteral("ΛΑΡΙΣΑ")},  {QStringLiteral("DTBIRTH"), QStringLiteral("2004")},
                    {QStringLiteral("ADDR"), QStringLiteral("ΟΔΟΣ 1")},      {QStringLiteral("TEL"), QStringLiteral("2410000000")},
                    {QStringLiteral("ADDR_LOC"), QStringLiteral("ΟΔΟΣ 2")},  {QStringLiteral("TEL_LOC"), QStringLiteral("2310000000")},
                    {QStringLiteral("PEREISAG"), QStringLiteral("23Χ")},     {QStringLiteral("ID"), QStringLiteral("EL10234")}};
    p.origin = OriginWords(QStringLiteral("1"), {});
    p.classes = {ClassRow(QStringLiteral("1101"), QStringLiteral("Μαθηματικά Ι"), false, QStringLiteral("4")),
                 ClassRow(QStringLiteral("8102"), QStringLiteral("Εργαστήριο Η"), true, QStringLiteral("2")),
                 ClassRow(QStringLiteral("9103"), QStringLiteral("Εργαστήριο Θ"), false, QStringLiteral("3"))};
    p.hours = DeclHoursBySemester({{1, 0, 4}, {8, 1, 2}, {9, 1, 3}});
    p.date = QStringLiteral("12/10/2026");
    p.declarant = QStringLiteral("O ΔΗΛΩΝ");
    p.title = QStringLiteral("Δήλωση EL10234-ΠΑΠΑΔΟΠΟΥΛΟΣ ΝΙΚΟΣ (1234)");
    return p;
}

// Each of these must appear somewhere in the laid-out model, on any page.
const QStringList kFixedTexts = {
    QStringLiteral("ΕΛΛΗΝΙΚΗ ΔΗΜΟΚΡΑΤΙΑ"),
    QStringLiteral("ΤΜΗΜΑ :"),
    QStringLiteral("ΔΗΛΩΣΗ ΑΤΟΜΙΚΟΥ ΠΡΟΓΡΑΜΜΑΤΟΣ ΣΠΟΥΔΩΝ & ΕΓΓΡΑΦΗΣ"),
    QStringLiteral("ΕΠΩΝΥΜΟ :"),
    QStringLiteral("ΟΝΟΜΑ :"),
    QStringLiteral("ΟΝΟΜΑ ΠΑΤΕΡΑ :"),
    QStringLiteral("ΟΝΟΜΑ ΜΗΤΕΡΑΣ :"),
    QStringLiteral("ΤΟΠΟΣ ΚΑΤΑΓΩΓΗΣ :"),
    QStringLiteral("ΕΤΟΣ ΓΕΝΝΗΣΗΣ :"),
    QStringLiteral("Δ/ΝΣΗ ΜΟΝΙΜΗΣ ΚΑΤΟΙΚΙΑΣ :"),
    QStringLiteral("ΤΗΛ :"),
    QStringLiteral("Δ/ΝΣΗ ΚΑΤΟΙΚΙΑΣ ΒΕΡΚΑΛΗΣ :"),
    QStringLiteral("ΕΤΟΣ ΕΙΣΑΓΩΓΗΣ :"),
    QStringLiteral("ΑΡ.ΜΗΤΡΩΟΥ :"),
    QStringLiteral("ΕΠΙΛΕΓΜΕΝΑ ΜΑΘΗΜΑΤΑ"),
    QStringLiteral("Κωδικός"),
    QStringLiteral("Περιγραφή Μαθήματος"),
    QStringLiteral("Τελ."),
    QStringLiteral("Δ.Μ."),
    QStringLiteral("Φ.Ε."),
    QStringLiteral("EM"),
    QStringLiteral("Παρ."),
    QStringLiteral("Ώρες"),
    QStringLiteral("ΣΥΝΟΛΙΚΕΣ ΩΡΕΣ ΑΝΑ ΕΞΑΜΗΝΟ"),
    QStringLiteral("Α"),
    QStringLiteral("Β"),
    QStringLiteral("Γ"),
    QStringLiteral("Δ"),
    QStringLiteral("Ε"),
    QStringLiteral("ΣΤ"),
    QStringLiteral("Ζ"),
    QStringLiteral(">Ζ"),
    QStringLiteral("ΣΥΝ"),
    QStringLiteral("Θεωρία :"),
    QStringLiteral("Εργαστήριο :"),
    QStringLiteral("ΓΕΝΙΚΟ ΣΥΝΟΛΟ ΩΡΩΝ (με προαιρ.) :"),
    QStringLiteral("Παρ. : Παρακολούθηση"),
    QStringLiteral("Τελ. : Τελικό"),
    QStringLiteral("Δ.Μ. : Διδακτικές Μονάδες"),
    QStringLiteral("ΦΕ : Φόρτος Εργασίας"),
    QStringLiteral("ΕΜ : Είδος Μαθήματος  (υ):Υποχρεωτικό (π):Προαιρετικό (/λ):Επιλογής (/ε):Ειδικότητας"),
    QStringLiteral("Βερκάλη : "),
};

// Returns the text of the first item with that name, searching page by page. "<missing>" makes an
// absent item fail even when an empty text is expected.
QString TextOf(const PageModel& model, const QString& name) {
    for (const Page& page : model.pages)
        if (const PageItem* item = page.Find(name)) return item->text;
    return QStringLiteral("<missing>");
}

TEST(DeclarationLayoutTest, EveryFixedTextTheStudentsFieldsAndOneLinePerClass) {
    const PageModel model = DeclarationReport(Paper(true)).Layout();
    ASSERT_EQ(model.pages.size(), 1);
    EXPECT_EQ(model.title, QStringLiteral("Δήλωση EL10234-ΠΑΠΑΔΟΠΟΥΛΟΣ ΝΙΚΟΣ (1234)"));
    for (const QString& text : kFixedTexts) EXPECT_TRUE(model.HasText(text)) << text.toStdString();
    const struct {
        const char* name;
        const char* text;
    } labels[] = {
        {"institution", "ΤΕΧΝΟΛΟΓΙΚΟ ΙΔΡΥΜΑ ΒΕΡΚΑΛΗΣ"}, {"school", "ΣΧΟΛΗ ΤΕΧΝΟΛΟΓΙΚΩΝ ΕΦΑΡΜΟΓΩΝ"},
        {"department", "ΗΛΕΚΤΡΟΝΙΚΗΣ"},                 {"yearCaption", "ΑΚΑΔ. ΕΤΟΣ:"},
        {"year", "2026-2027"},                           {"termCaption", "ΕΞΑΜΗΝΟ:"},
        {"term", "ΧΕΙΜΕΡΙΝΟ"},                           {"EPI", "ΠΑΠΑΔΟΠΟΥΛΟΣ"},
        {"ONO", "ΝΙΚΟΣ"},                                {"PATR", "ΓΕΩΡΓΙΟΣ"},
        {"MHTR", "ΜΑΡΙΑ"},                               {"KATAGVGH", "ΛΑΡΙΣΑ"},
        {"DTBIRTH", "2004"},                             {"ADDR", "ΟΔΟΣ 1"},
        {"TEL", "2410000000"},                           {"ADDR_LOC", "ΟΔΟΣ 2"},
        {"TEL_LOC", "2310000000"},                       {"PEREISAG", "23Χ"},
        {"ID", "EL10234"},                               {"origin", "(Απο Κατάταξη)"},
        {"date", "12/10/2026"},                          {"declarant", "O ΔΗΛΩΝ"},
        {"code", "ID=ACDE3479KL"},                       {"voidMark", ""},
    };
    // The code item prints with an "ID=" prefix. The void mark item is present but empty on a
    // validated copy.
    for (const auto& l : labels) EXPECT_EQ(TextOf(model, QString::fromLatin1(l.name)), QString::fromUtf8(l.text)) << l.name;

    // One line per class, in the column order of the header.
    const Page& page = model.pages[0];
    const auto codes = page.FindAll(QStringLiteral("ID1"));
    ASSERT_EQ(codes.size(), 3);
    const QStringList expected[] = {
        {QStringLiteral("1101"), QStringLiteral("Μαθηματικά Ι"), QStringLiteral("5"), QStringLiteral("6"),
         QStringLiteral("υ"), QStringLiteral("ν"), QStringLiteral("4")},
        {QStringLiteral("8102"), QStringLiteral("Εργαστήριο Η"), QStringLiteral("v"), QStringLiteral("5"),
         QStringLiteral("6"), QStringLiteral("υ"), QStringLiteral("2")},
        {QStringLiteral("9103"), QStringLiteral("Εργαστήριο Θ"), QStringLiteral("5"), QStringLiteral("6"),
         QStringLiteral("υ"), QStringLiteral("ν"), QStringLiteral("3")},
    };
    for (int i = 0; i < 3; ++i) {
        // Collects the texts in the vertical band of the class's code item, which is the printed
        // line of that class.
        QStringList line = LineAt(page, codes[i]->rectMm.top(), codes[i]->rectMm.bottom());
        // With the single-space blanks removed, each expected line has one mark less: row 1 has no
        // "v", and row 2 has no "ν".
        line.removeAll(QStringLiteral(" "));
        EXPECT_EQ(line, expected[i]) << i;
    }
    // The marks stand under their titles.
    const PageItem* finalTitle = page.Find(QStringLiteral("title.TELIKO_1"));
    const PageItem* attendTitle = page.Find(QStringLiteral("title.PARAKOL_1"));
    // The mark columns must share their left edges with their titles.
    EXPECT_EQ(page.FindAll(QStringLiteral("TELIKO_1"))[1]->rectMm.left(), finalTitle->rectMm.left());
    EXPECT_EQ(page.FindAll(QStringLiteral("PARAKOL_1"))[0]->rectMm.left(), attendTitle->rectMm.left());

    // The QR code carries the printed code.
    ASSERT_NE(page.Find(QStringLiteral("qr")), nullptr);
    // The QR carries the same text as the printed code item.
    EXPECT_EQ(page.Find(QStringLiteral("qr"))->text, QStringLiteral("ID=ACDE3479KL"));
}

TEST(DeclarationLayoutTest, TheHoursTableWithSemestersEightAndNineUnderBeyondSeven) {
    const PageModel model = DeclarationReport(Paper(true)).Layout();
    const QStringList heads = {QStringLiteral("Α"), QStringLiteral("Β"), QStringLiteral("Γ"),  QStringLiteral("Δ"),
                               QStringLiteral("Ε"), QStringLiteral("ΣΤ"), QStringLiteral("Ζ"), QStringLiteral(">Ζ"),
                               QStringLiteral("ΣΥΝ")};
    // Lab ">Ζ" is 2 + 3 = 5; theory Α is 4; every zero cell is empty.
    const QStringList theory = {"4", "", "", "", "", "", "", "", "4"};
    const QStringList lab = {"", "", "", "", "", "", "", "5", "5"};
    for (int i = 0; i < heads.size(); ++i) {
        EXPECT_EQ(TextOf(model, QStringLiteral("theory.") + heads[i]), theory[i]) << heads[i].toStdString();
        EXPECT_EQ(TextOf(model, QStringLiteral("lab.") + heads[i]), lab[i]) << heads[i].toStdString();
        // Each cell stands under its head.
        const PageItem* head = model.pages[0].Find(QStringLiteral("head.") + heads[i]);
        // Only the lab row's alignment is checked against each head.
        EXPECT_EQ(model.pages[0].Find(QStringLiteral("lab.") + heads[i])->rectMm.left(), head->rectMm.left());
    }
    EXPECT_EQ(TextOf(model, QStringLiteral("grandTotal")), QStringLiteral("9"));
}

TEST(DeclarationLayoutTest, ThePlainCopyCarriesTheVoidMarkAndNoCode) {
    const PageModel model = DeclarationReport(Paper(false)).Layout();
    // The plain copy prints the void mark in place of the code.
    EXPECT_EQ(TextOf(model, QStringLiteral("voidMark")), QStringLiteral("ΧΧΧΧΧΧΧΧΧ ΧΧΧΧΧΧΧΧΧΧΧΧΧ ΧΧΧΧXXX"));
    // Its last three letters are Latin X, the rest Greek Chi.
    EXPECT_EQ(VoidMarkText().right(3), QStringLiteral("XXX"));
    EXPECT_EQ(VoidMarkText().at(0), QChar(0x03A7));
    // Without validation the code item is entirely empty, not even "ID=".
    EXPECT_EQ(TextOf(model, QStringLiteral("code")), QString());
    EXPECT_EQ(model.pages[0].Find(QStringLiteral("qr")), nullptr);
}

TEST(DeclarationLayoutTest, AValidatedCopyWithoutAnAnswerPrintsAnEmptyCodeAndNoQr) {
    DeclarationPaper paper = Paper(true);
    paper.code.clear();
    const PageModel model = DeclarationReport(paper).Layout();
    // A validated copy with no code still prints the "ID=" prefix, but draws no QR.
    EXPECT_EQ(TextOf(model, QStringLiteral("code")), QStringLiteral("ID="));
    EXPECT_EQ(model.pages[0].Find(QStringLiteral("qr")), nullptr);
}

TEST(DeclarationLayoutTest, NoClassesGiveTheHeaderTheStudentAnEmptyListAndEmptyHourCells) {
    DeclarationPaper paper = Paper(true);
    paper.classes.clear();
    paper.hours = DeclHoursBySemester({});
    const PageModel model = DeclarationReport(paper).Layout();
    ASSERT_EQ(model.pages.size(), 1);
    EXPECT_TRUE(model.HasText(QStringLiteral("ΔΗΛΩΣΗ ΑΤΟΜΙΚΟΥ ΠΡΟΓΡΑΜΜΑΤΟΣ ΣΠΟΥΔΩΝ & ΕΓΓΡΑΦΗΣ")));
    EXPECT_TRUE(model.HasText(QStringLiteral("ΕΠΙΛΕΓΜΕΝΑ ΜΑΘΗΜΑΤΑ")));
    EXPECT_EQ(TextOf(model, QStringLiteral("EPI")), QStringLiteral("ΠΑΠΑΔΟΠΟΥΛΟΣ"));
    // No class lines are laid out, while the header and the student's fields still print.
    EXPECT_TRUE(model.pages[0].FindAll(QStringLiteral("ID1")).isEmpty());
    for (const QString& row : {QStringLiteral("theory."), QStringLiteral("lab.")})
        for (const QString& head : {QStringLiteral("Α"), QStringLiteral("Ζ"), QStringLiteral(">Ζ"), QStringLiteral("ΣΥΝ")})
            EXPECT_EQ(TextOf(model, row + head), QString()) << (row + head).toStdString();
    EXPECT_EQ(TextOf(model, QStringLiteral("grandTotal")), QString());
}

TEST(DeclarationLayoutTest, ManyClassesContinueOnASecondPageUnderTheirHeader) {
    DeclarationPaper paper = Paper(true);
    paper.classes.clear();
    for (int i = 0; i < 30; ++i)
        paper.classes.append(ClassRow(QString::number(1000 + i), QStringLiteral("Μάθημα %1").arg(i), false, "3"));
    const PageModel model = DeclarationReport(paper).Layout();
    // Thirty classes do not fit on one page and run onto a second.
    ASSERT_EQ(model.pages.size(), 2);
    const int first = model.pages[0].FindAll(QStringLiteral("ID1")).size();
    EXPECT_EQ(first + model.pages[1].FindAll(QStringLiteral("ID1")).size(), 30);
    // The second page repeats the class list heading and the hours table.
    EXPECT_TRUE(model.pages[1].Texts().contains(QStringLiteral("ΕΠΙΛΕΓΜΕΝΑ ΜΑΘΗΜΑΤΑ")));
    EXPECT_TRUE(model.pages[1].Texts().contains(QStringLiteral("ΣΥΝΟΛΙΚΕΣ ΩΡΕΣ ΑΝΑ ΕΞΑΜΗΝΟ")));
    // Nothing runs below the bottom margin.
    for (const Page& page : model.pages)
        for (const PageItem& item : page.items) EXPECT_LE(item.rectMm.bottom(), 287.0 + 1e-6) << item.text.toStdString();
}

}  // namespace
}  // namespace velmora::print
