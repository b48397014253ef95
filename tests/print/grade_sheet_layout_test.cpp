// The grade sheet's layout from a paper built by hand: the definitive sheet
// with code, QR code and footer, the draft without, the laboratory layout,
// and the columns' order and places.

#include "print/grade_sheet.h"
#include "print_test_support.h"
#include "qstring_printing.h"

namespace velmora::print {
namespace {

// Sheet builds a paper with fixed header texts and three students whose DEG3 is empty. Only a
// definitive paper gets a code, a place and date and a teacher, so a draft leaves those three at
// their defaults; the title stays "(Οριστική)" either way.
GradeSheetPaper Sheet(bool definitive, bool laboratory) {
    GradeSheetPaper p;
    p.institution = QStringLiteral("ΤΕΧΝΟΛΟΓΙΚΟ ΙΔΡΥΜΑ ΒΕΡΚΑΛΗΣ");
    p.school = QStringLiteral("ΣΧΟΛΗ ΤΕΧΝΟΛΟΓΙΚΩΝ ΕΦΑΡΜΟΓΩΝ");
    p.department = QStringLiteral("ΗΛΕΚΤΡΟΝΙΚΗΣ");
    p.title = QStringLiteral("Βαθμολογία μαθήματος (Οριστική)");
    p.classCode = QStringLiteral("EL2611101");
    p.courseTitle = QStringLiteral("Μαθηματικά Ι");
    p.yearCaption = QStringLiteral("ΑΚΑΔ. ΕΤΟΣ:");
    p.year = QStringLiteral("2026-2027");
    p.termCaption = QStringLiteral("ΕΞΑΜΗΝΟ:");
    p.term = QStringLiteral("ΧΕΙΜΕΡΙΝΟ");
    p.dt0 = QStringLiteral("20/01/2027 10:00:00");
    p.printDate = QStringLiteral("21/01/27 09:30:00");
    p.definitive = definitive;
    if (definitive) {
        p.code = QStringLiteral("ID=ACDE3479KL");
        p.placeAndDate = QStringLiteral("Βερκάλη 20/01/2027");
        p.teacher = QStringLiteral("ΙΩΑΝΝΟΥ ΠΕΤΡΟΣ");
    }
    p.laboratory = laboratory;
    // The students get AEM 101 to 103 and the names ΣΠΟΥΔΑΣΤΗΣ 1 to 3; every other value is the
    // same in each row.
    for (int i = 1; i <= 3; ++i)
        p.students.append(Row{{QStringLiteral("AA"), QString::number(100 + i)},
                              {QStringLiteral("DSC"), QStringLiteral("ΣΠΟΥΔΑΣΤΗΣ %1").arg(i)},
                              {QStringLiteral("PEREISAG"), QStringLiteral("23Χ")},
                              {QStringLiteral("DEG1"), QStringLiteral("6")},
                              {QStringLiteral("DEG2"), QStringLiteral("7")},
                              {QStringLiteral("DEG3"), QString()},
                              {QStringLiteral("DEG"), QStringLiteral("7")},
                              {QStringLiteral("COMM"), QStringLiteral("σχόλιο")}});
    return p;
}

// Collects through testing::LineAt the texts lying between 10 + 43 + 0.5 = 53.5 mm and 10 + 43 + 7
// = 60 mm down the page, which is where the column titles sit; the row arithmetic in the
// long-class test starts from the same 10 + 43 base.
QStringList TitlesLeftToRight(const Page& page) { return testing::LineAt(page, 10 + 43 + 0.5, 10 + 43 + 7); }

// The QR item carries the same text as the code item, so a scan of the printed symbol gives back
// the printed code.
TEST(GradeSheetLayoutTest, TheDefinitiveSheetHoldsTheCodeQrAndFooterTheDraftNone) {
    const PageModel definitive = GradeSheetReport(Sheet(true, false)).Layout();
    ASSERT_EQ(definitive.pages.size(), 1);
    const Page& d = definitive.pages[0];
    EXPECT_EQ(d.Find(QStringLiteral("code"))->text, QStringLiteral("ID=ACDE3479KL"));
    ASSERT_NE(d.Find(QStringLiteral("qr")), nullptr);
    EXPECT_EQ(d.Find(QStringLiteral("qr"))->text, QStringLiteral("ID=ACDE3479KL"));
    EXPECT_EQ(d.Find(QStringLiteral("placeAndDate"))->text, QStringLiteral("Βερκάλη 20/01/2027"));
    EXPECT_EQ(d.Find(QStringLiteral("teacher"))->text, QStringLiteral("ΙΩΑΝΝΟΥ ΠΕΤΡΟΣ"));
    // The footer sits at the foot of the page: 287 - 14.
    EXPECT_EQ(d.Find(QStringLiteral("placeAndDate"))->rectMm.top(), 274);

    GradeSheetPaper draftPaper = Sheet(false, false);
    const PageModel draft = GradeSheetReport(draftPaper).Layout();
    const Page& p = draft.pages[0];
    // The draft of a delivered class is titled definitive but has no footer and no code.
    EXPECT_EQ(p.Find(QStringLiteral("title"))->text, QStringLiteral("Βαθμολογία μαθήματος (Οριστική)"));
    // The draft still holds a "code" item, only with empty text, while the QR code, place-and-date
    // and teacher items are left out altogether.
    EXPECT_EQ(p.Find(QStringLiteral("code"))->text, QString());
    EXPECT_EQ(p.Find(QStringLiteral("qr")), nullptr);
    EXPECT_EQ(p.Find(QStringLiteral("placeAndDate")), nullptr);
    EXPECT_EQ(p.Find(QStringLiteral("teacher")), nullptr);
}

TEST(GradeSheetLayoutTest, HeaderTextsAndTheColumnsInOrder) {
    const PageModel model = GradeSheetReport(Sheet(true, false)).Layout();
    const Page& page = model.pages[0];
    // Each header text must appear somewhere on the page; the text is streamed into a failure so
    // it names the one that is missing. "1" is the page number.
    for (const char* text : {"ΤΕΧΝΟΛΟΓΙΚΟ ΙΔΡΥΜΑ ΒΕΡΚΑΛΗΣ", "ΣΧΟΛΗ ΤΕΧΝΟΛΟΓΙΚΩΝ ΕΦΑΡΜΟΓΩΝ", "ΤΜΗΜΑ :", "ΗΛΕΚΤΡΟΝΙΚΗΣ",
                             "Σελίδα : ", "1", "21/01/27 09:30:00", "Μάθημα :", "EL2611101", "Μαθηματικά Ι",
                             "ΑΚΑΔ. ΕΤΟΣ:", "2026-2027", "Π:", "Α:", "Β:", "Τ:", "20/01/2027 10:00:00", "ΕΞΑΜΗΝΟ:",
                             "ΧΕΙΜΕΡΙΝΟ"})
        EXPECT_TRUE(page.Texts().contains(QString::fromUtf8(text))) << text;
    // The normal layout has nine column titles, three of them for the progress, A' and B' exam
    // grades.
    EXPECT_EQ(TitlesLeftToRight(page),
              (QStringList{"Α/Α", "AEM", "Ονοματεπώνυμο", "E.E.", "Βαθμός Προόδου", "Βαθμός Α'Εξετ.",
                           "Βαθμός Β'Εξετ.", "Τελικός Βαθμός", "Παρατηρήσεις"}));
    // Rows: running number, AEM, name, entry, grades, remarks; each followed by a thin rule.
    const auto names = page.FindAll(QStringLiteral("value.DSC"));
    // Sheet supplies three students, so three name values are expected.
    ASSERT_EQ(names.size(), 3);
    // The middle row, read across the 5 mm below its name's top, gives eight texts rather than
    // nine: DEG3 is empty and adds nothing, so the grades read 6, 7, 7.
    EXPECT_EQ(testing::LineAt(page, names[1]->rectMm.top(), names[1]->rectMm.top() + 5),
              (QStringList{"2", "102", "ΣΠΟΥΔΑΣΤΗΣ 2", "23Χ", "6", "7", "7", "σχόλιο"}));
    // Only rules drawn with a pen under 0.2 count here, and there is one per student row, so
    // three.
    int thinRules = 0;
    for (const PageItem& item : page.items)
        if (item.kind == ItemKind::Rule && item.pen < 0.2) ++thinRules;
    EXPECT_EQ(thinRules, 3);
    // Names print at 9 pt and remarks at 8 pt, and the final grade is right-aligned under its
    // title.
    EXPECT_EQ(page.Find(QStringLiteral("value.DSC"))->font.pointSize, 9);
    EXPECT_EQ(page.Find(QStringLiteral("value.COMM"))->font.pointSize, 8);
    EXPECT_EQ(page.Find(QStringLiteral("value.DEG"))->align, Align::Right);
}

// The laboratory layout drops the DEG1 and DEG3 columns and shows DEG2 under its own title, seven
// titles in all.
TEST(GradeSheetLayoutTest, TheLaboratoryLayout) {
    const PageModel normal = GradeSheetReport(Sheet(true, false)).Layout();
    const PageModel lab = GradeSheetReport(Sheet(true, true)).Layout();
    const Page& n = normal.pages[0];
    const Page& l = lab.pages[0];
    EXPECT_EQ(TitlesLeftToRight(l), (QStringList{"Α/Α", "AEM", "Ονοματεπώνυμο", "E.E.", "Βαθμός Εργαστ.",
                                                 "Τελικός Βαθμός", "Παρατηρήσεις"}));
    EXPECT_TRUE(l.FindAll(QStringLiteral("value.DEG1")).isEmpty());
    EXPECT_TRUE(l.FindAll(QStringLiteral("value.DEG3")).isEmpty());
    // The A' exam column stands where the progress column stood; the final
    // grade and the remarks follow, each 2 mm after the one before.
    const PageItem* progress = n.Find(QStringLiteral("value.DEG1"));
    const PageItem* labGrade = l.Find(QStringLiteral("value.DEG2"));
    const PageItem* final = l.Find(QStringLiteral("value.DEG"));
    const PageItem* remarks = l.Find(QStringLiteral("value.COMM"));
    EXPECT_EQ(labGrade->rectMm.left(), progress->rectMm.left());
    // The 2 mm gaps are checked with EXPECT_DOUBLE_EQ because each position comes from adding the
    // widths and gaps of the columns before it.
    EXPECT_DOUBLE_EQ(final->rectMm.left(), labGrade->rectMm.right() + 2);
    EXPECT_DOUBLE_EQ(remarks->rectMm.left(), final->rectMm.right() + 2);
    // The title of the laboratory column shares the left edge of its values, so titles and values
    // line up in this layout too.
    EXPECT_EQ(l.Find(QStringLiteral("title.DEG2"))->rectMm.left(), labGrade->rectMm.left());
}

// SheetStudentsSql joins CLASSD to STUD on STID for one class. Answer 1 sorts by name and then by
// student id, 2 by student id, and 3 by final grade descending and then id; -1 adds no order
// clause.
TEST(GradeSheetLayoutTest, TheSortQuestionsOrders) {
    const struct {
        int answer;
        const char* tail;
    } cases[] = {{1, " order by c2.DSC, c1.STID "}, {2, " order by c1.STID "}, {3, " order by c1.DEG DESC,c1.STID "},
                 {-1, ""}};
    // The head must match exactly, including the double blanks before "from" and "where", because
    // every case compares the whole string.
    const QString head = QStringLiteral(
        "select c1.*, c2.AA, c2.DSC, c2.PEREISAG  from CLASSD c1, STUD c2  where c1.STID=c2.ID and "
        "c1.CLID='EL2611101'");
    for (const auto& c : cases)
        EXPECT_EQ(SheetStudentsSql(QStringLiteral("EL2611101"), c.answer), head + QString::fromLatin1(c.tail)) << c.answer;
    // A quote in a class code stays inside the literal.
    EXPECT_TRUE(SheetStudentsSql(QStringLiteral("EL'1"), 2).contains(QStringLiteral("c1.CLID='EL''1' order")));
    // The three captions come in the same order as the sort tails of answers 1 to 3 above: by
    // name, by student id, by final grade.
    EXPECT_EQ(SheetOrderOptions(), (QStringList{"Ονοματεπώνυμο", "Αριθμό Μητρώου", "Τελικό Βαθμό"}));
}

TEST(GradeSheetLayoutTest, ALongClassRunsOverPagesWithHeaderAndFooterOnEach) {
    GradeSheetPaper paper = Sheet(true, false);
    // The row is copied before clear() so that the 80 copies are taken from a live value.
    const Row one = paper.students[0];
    paper.students.clear();
    for (int i = 0; i < 80; ++i) paper.students.append(one);
    const PageModel model = GradeSheetReport(paper).Layout();
    // 287 - 14 footer = 273; rows from 10 + 43 + 8 = 61: (273 - 61) / 5 = 42 a page.
    ASSERT_EQ(model.pages.size(), 2);
    EXPECT_EQ(model.pages[0].FindAll(QStringLiteral("value.DSC")).size(), 42);
    EXPECT_EQ(model.pages[1].FindAll(QStringLiteral("value.DSC")).size(), 38);
    // Each page repeats the page number, the teacher in the footer and the column titles.
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(model.pages[p].Find(QStringLiteral("page"))->text, QString::number(p + 1));
        EXPECT_NE(model.pages[p].Find(QStringLiteral("teacher")), nullptr);
        EXPECT_NE(model.pages[p].Find(QStringLiteral("title.DSC")), nullptr);
    }
    // Line numbers run on across pages, so page 2 starts at 43 after page 1's 42 rows.
    EXPECT_EQ(model.pages[1].FindAll(QStringLiteral("value.#line")).first()->text, QStringLiteral("43"));
}

}  // namespace
}  // namespace velmora::print
