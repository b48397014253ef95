// The rules of the announcement, remote-file and web-announcement windows,
// case by case.

#include <gtest/gtest.h>

#include "domain/announcement_rules.h"
#include "domain/remote_file_rules.h"

namespace velmora {
namespace {

// Each row feeds a type, a subject and two flags (whether courses are loaded, whether the subject
// is in that list) to PanelsFor and checks every field it returns. Type 0 leaves only the
// about-type choice open. Types 3 to 5 go straight to the title. Type 2 with a subject takes its
// first two characters as the department, so "ELxx" gives "EL". Type 1 shows the course panel.
TEST(AnnouncementPanels, EachAboutTypeOpensItsPanel) {
    using F = AnnouncementFocus;
    // The fields after the inputs are the expected results, in the order the loop checks them.
    struct Case {
        const char* what;
        int type;
        QString subject;
        bool loaded, inList;
        bool aboutType, dept, courseVisible, course, main;
        F focus;
        QString deptValue, courseValue;
        bool needsCourses;
        QString prefix;
    };
    // The two "course" rows with subject "EL" differ only in whether courses are loaded. Not
    // loaded, the result asks for courses with "EL" as their prefix. Loaded, it opens the course
    // choice instead.
    const Case cases[] = {
        {"not chosen", 0, "", false, false, true, false, false, false, false, F::kAboutType, "", "", false, ""},
        {"students", 4, "", false, false, false, false, false, false, true, F::kTitle, "", "", false, ""},
        {"staff", 3, "", false, false, false, false, false, false, true, F::kTitle, "", "", false, ""},
        {"personnel", 5, "x", false, false, false, false, false, false, true, F::kTitle, "", "", false, ""},
        {"dept given", 2, "ELxx", false, false, false, false, false, false, true, F::kTitle, "EL", "", false, ""},
        {"dept to choose", 2, "", false, false, false, true, false, false, false, F::kDepartment, "", "", false, ""},
        {"course, nothing yet", 1, "", false, false, false, true, true, false, false, F::kDepartment, "", "", true,
         ""},
        {"course, list of all", 1, "", true, false, false, true, true, false, false, F::kDepartment, "", "", false,
         ""},
        {"course, dept chosen", 1, "EL", true, false, false, false, true, true, false, F::kCourse, "EL", "EL", false,
         ""},
        {"course, reload for dept", 1, "EL", false, false, false, false, true, false, false, F::kCourse, "EL", "EL",
         true, "EL"},
        {"from my classes", 1, "EL1234", true, true, false, false, true, false, true, F::kTitle, "EL", "EL1234", false,
         ""},
    };
    // Each expectation carries the row's name, so a failure names the case that broke.
    for (const auto& c : cases) {
        const AnnouncementPanels p = PanelsFor(c.type, c.subject, c.loaded, c.inList);
        EXPECT_EQ(p.aboutTypeEnabled, c.aboutType) << c.what;
        EXPECT_EQ(p.departmentEnabled, c.dept) << c.what;
        EXPECT_EQ(p.courseVisible, c.courseVisible) << c.what;
        EXPECT_EQ(p.courseEnabled, c.course) << c.what;
        EXPECT_EQ(p.mainEnabled, c.main) << c.what;
        EXPECT_EQ(p.focus, c.focus) << c.what;
        EXPECT_EQ(p.department, c.deptValue) << c.what;
        EXPECT_EQ(p.course, c.courseValue) << c.what;
        EXPECT_EQ(p.needsCourses, c.needsCourses) << c.what;
        EXPECT_EQ(p.coursePrefix, c.prefix) << c.what;
    }
}

// Here an empty or department-only subject is replaced by the new department and asks for a
// reload. A full course code stays as it is. The last call shows that the flag is also written
// when no reload is needed, because it was true before the call.
TEST(AnnouncementPanels, ADepartmentBecomesTheSubjectOnlyBeforeACourse) {
    bool reload = false;
    EXPECT_EQ(SubjectAfterDepartment("", "EL", &reload), "EL");
    EXPECT_TRUE(reload);
    EXPECT_EQ(SubjectAfterDepartment("NU", "EL", &reload), "EL");
    EXPECT_TRUE(reload);
    EXPECT_EQ(SubjectAfterDepartment("NU1234", "EL", &reload), "NU1234");
    EXPECT_FALSE(reload);
}

// Types 0 and 1 with no subject are refused with the same text. Types 3 to 5 store "-" as the
// subject, and type 3 does so even when given "EL". A blank title and a missing expiry are both
// refused with focusTitle set. The stored text is the title as typed, with leading blanks kept,
// followed by a newline and the body only when there is a body.
TEST(AnnouncementStore, RefusalsSubjectsAndText) {
    struct Case {
        int type;
        QString subject, title, body;
        bool expiry;
        QString refusal, storedSubject, storedText;
        bool focusTitle;
    };
    const Case cases[] = {
        {0, "", "T", "", true, "Ποιον αφορά??", "", "", false},
        {1, "", "T", "", true, "Ποιον αφορά??", "", "", false},
        {4, "", "Εξετάσεις", "", true, "", "-", "Εξετάσεις", false},
        {3, "EL", "T", "", true, "", "-", "T", false},
        {5, "", "T", "κείμενο", true, "", "-", "T\nκείμενο", false},
        {1, "EL1234", "   ", "x", true, "Ο Τίτλος είναι υποχρεωτικός", "EL1234", "", true},
        {2, "EL", "T", "", false, "Η ημερομηνία λήξης είναι υποχρεωτική", "EL", "", true},
        {1, "EL1234", "  Τίτλος", "a\nb", true, "", "EL1234", "  Τίτλος\na\nb", false},
        {2, "  ", "T", "", true, "", "-", "T", false},  // a blank subject is stored as "-"
    };
    for (const auto& c : cases) {
        const AnnouncementToStore s = PrepareAnnouncement(c.type, c.subject, c.title, c.body, c.expiry);
        EXPECT_EQ(s.refusal, c.refusal) << c.type << " " << c.title.toStdString();
        EXPECT_EQ(s.focusTitle, c.focusTitle) << c.title.toStdString();
        // Subject and text are compared only for accepted rows; a refusal is judged by its text
        // and focus alone.
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(s.subject, c.storedSubject);
            EXPECT_EQ(s.text, c.storedText);
        }
    }
}

// The first pair crosses a year end: 18 days to the end of December, 31 in January and 11 in
// February make 60. The second lands on the first of March only because February has 29 days that
// year. The class link keeps the base's trailing slash and adds a fixed path with the class code
// as its query value.
TEST(AnnouncementStore, ExpiryIsSixtyDaysAfterTheServersDate) {
    EXPECT_EQ(ProposedExpiry(QDate(2026, 12, 13)), QDate(2027, 2, 11));
    EXPECT_EQ(ProposedExpiry(QDate(2024, 1, 1)), QDate(2024, 3, 1));  // leap year
    EXPECT_EQ(ClassPageLink("https://www.example.edu/", "EL2611234"),
              "https://www.example.edu/c1/N_Show_Classd1?p_clid=EL2611234");
}

// Only http, https (in any letter case) and mailto addresses open, after surrounding blanks are
// trimmed. A scheme with nothing after it, a bare host or any other scheme is refused.
TEST(AnnouncementLinks, OnlyWebAndMailAddressesOpen) {
    struct Case {
        QString url;
        bool opens;
    };
    const Case cases[] = {
        {"http://www.example.edu/a", true},
        {"HTTPS://example.edu", true},
        {"  https://example.edu/x?y=1  ", true},
        {"mailto:office@example.edu", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"/usr/bin/xterm", false},
        {"ftp://example.edu", false},
        {"http://", false},
        {"mailto:", false},
        {"www.example.edu", false},
        {"", false},
    };
    // The refusal text ends with the address trimmed of its surrounding blanks.
    for (const auto& c : cases) EXPECT_EQ(IsOpenableLink(c.url), c.opens) << c.url.toStdString();
    EXPECT_TRUE(LinkNotOpenedText(" file:///x ").endsWith("file:///x"));
}

TEST(RemoteFiles, SizeTexts) {
    struct Case {
        std::int64_t bytes;
        QString text;
    };
    const Case cases[] = {{0, "0"},         {1, "1"},        {300, "1"},         {511, "1"},
                          {512, "1"},       {1024, "1"},     {1536, "2"},        {1535, "1"},
                          {10240, "10"},    {1048576, "1.024"}, {1234567890, "1.205.633"}};
    for (const auto& c : cases) EXPECT_EQ(FileSizeText(c.bytes), c.text) << c.bytes;
}

// A trailing slash does not count as a level, so "/home/u/Data/" steps up to "/home/u". The root
// is its own parent. A relative or empty path has no parent and gives "". JoinPath adds exactly
// one slash, even after the root.
TEST(RemoteFiles, ParentFolderStepsUpOneFolder) {
    struct Case {
        QString path, parent;
    };
    const Case cases[] = {
        {"/home/u/Data/AB", "/home/u/Data"},
        {"/home/u/Data/ABCDEFGHIJ", "/home/u/Data"},
        {"/home/u/Data/", "/home/u"},
        {"/home", "/"},
        {"/", "/"},
        {"relative", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ParentFolder(c.path), c.parent) << c.path.toStdString();
    EXPECT_EQ(JoinPath("/home/u", "a.txt"), "/home/u/a.txt");
    EXPECT_EQ(JoinPath("/", "home"), "/home");
}

// A file is listed only when its full path is the folder code plus one backslash, compared without
// regard to case, and its attributes carry no "D" in either case. Entries in a subfolder or in
// another folder are left out.
TEST(RemoteFiles, OnlyFilesDirectlyInTheFolderAreListed) {
    struct Case {
        QString fullPath, attributes;
        bool listed;
    };
    const Case cases[] = {
        {"TM00001\\", "", true},
        {"tm00001\\", "", true},
        {"TM00001\\", "D", false},
        {"TM00001\\", "d", false},
        {"TM00001\\Διαλέξεις\\", "", false},
        {"OTHER\\", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsDirectRemoteFile(c.fullPath, c.attributes, "TM00001"), c.listed) << c.fullPath.toStdString();
    EXPECT_EQ(RemoteFolderText("TM00001"), "TM00001\\");
    EXPECT_EQ(DeleteFilesQuestion(3), "Είστε σίγουροι ότι θέλετε να διαγράψετε 3 αρχείο(α)?");
}

// Names are joined with ";" and the joined text may hold at most 32 characters. When it is longer
// the result is empty and tooLong is set, and a later call that passes clears it again.
// AnyWebFileNameTooLong applies the same 32-character limit to each name on its own.
TEST(WebAnnouncementFiles, NamesAndExtensions) {
    bool tooLong = false;
    // 16 + 1 + 16 = 33 characters together: refused; one alone passes.
    const QString a = "aaaaaaaaaaaa.htm", b = "bbbbbbbbbbbb.jpg";
    EXPECT_EQ(JoinedWebFileNames({a, b}, &tooLong), "");
    EXPECT_TRUE(tooLong);
    EXPECT_EQ(JoinedWebFileNames({a}, &tooLong), a);
    EXPECT_FALSE(tooLong);
    EXPECT_EQ(JoinedWebFileNames({"a.htm", "b.htm"}, &tooLong), "a.htm;b.htm");
    EXPECT_TRUE(AnyWebFileNameTooLong({"x", QString(33, 'n')}));
    EXPECT_FALSE(AnyWebFileNameTooLong({"x", QString(32, 'n')}));
    EXPECT_EQ(WebFileNameTooLongText(), "Όνομα αρχείων μέχρι 32 χαρακτήρες");

    struct Case {
        QString name;
        bool picture, html;
    };
    const Case cases[] = {{"photo.jpeg", true, false}, {"photo.JPG", true, false}, {"photo.png", false, false},
                          {"page.html", false, true},  {"page.HTM", false, true},  {"page", false, false},
                          {"a.b.gif", true, false}};
    // Only the last extension counts, in any letter case: jpg, jpeg and gif are pictures, htm and
    // html are pages, and png is neither.
    for (const auto& c : cases) {
        EXPECT_EQ(IsKnownPictureName(c.name), c.picture) << c.name.toStdString();
        EXPECT_EQ(IsKnownHtmlName(c.name), c.html) << c.name.toStdString();
    }
    // Duplicates already in the list stay. An empty picture name adds nothing, and a page name
    // already in the list is not added a second time.
    EXPECT_EQ(WithPublishedFiles({"x.pdf", "x.pdf"}, "p.jpg", "h.htm"),
              QStringList({"x.pdf", "x.pdf", "p.jpg", "h.htm"}));
    EXPECT_EQ(WithPublishedFiles({"h.htm"}, "", "h.htm"), QStringList({"h.htm"}));
}

}  // namespace
}  // namespace velmora
