// The web announcement window against a real records server: the files go
// to the publishing folder, the announcement is stored and the server
// publishes its page; anyone but a publisher is refused; the checks stop
// before anything is sent.

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "comms/local_file_pane.h"
#include "comms/web_announcement_window.h"
#include "comms_support.h"
#include "data/wire_values.h"
#include "dialogs/date_edit.h"

namespace velmora::testing {
namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary home holding five small files to drop on the window, its own
// settings file, and an existing publishing folder on the server's disk.
class WebAnnouncementsTest : public CommsTest {
protected:
    void SetUp() override {
        CommsTest::SetUp();
        ASSERT_TRUE(home.isValid());
        // Pointing user-scope settings into the temporary home keeps the stored local folder from
        // passing between tests or reaching the user's own settings.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.filePath("settings"));
        // Each file holds "content of " and its name, so every file is non-empty and distinct from
        // the others.
        for (const QString name : {"page.html", "pic.jpeg", "extra.pdf", "photo.png", "notes.txt"}) {
            QFile f(home.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(("content of " + name).toUtf8());
        }
        // The checks test calls fs::is_empty on this folder after each case, which needs the
        // folder to exist and to start empty.
        fs::create_directories(foldersRoot() / "NETPOST");
    }
    // Stores the home as the window's kept local folder before constructing it, so its local pane
    // opens there; messages and questions are collected by the test instead of being shown.
    std::unique_ptr<TQV3WWW1F> Open() {
        StoreLocalFolder(TQV3WWW1F::LocalFolderValue(), home.path());
        auto w = std::make_unique<TQV3WWW1F>(session());
        w->prompts.tell = [this](const QString& text) { messages.append(text); };
        // Questions are answered from answers front to back; once answers is empty, every further
        // question gets "no".
        w->prompts.ask = [this](const QString& text) {
            questions.append(text);
            if (answers.empty()) return false;
            const bool yes = answers.front();
            answers.pop_front();
            return yes;
        };
        w->show();
        QApplication::processEvents();
        return w;
    }
    // Checks every 50 ms for index.html in the publishing folder, up to waitMs; 10000 gives 201
    // checks. Returns the page's raw bytes, or an empty string if it never appears.
    std::string PublishedPage(int waitMs) {
        const fs::path index = publishFolder() / "index.html";
        for (int waited = 0; waited <= waitMs; waited += 50) {
            if (fs::exists(index)) {
                std::ifstream in(index, std::ios::binary);
                std::stringstream s;
                s << in.rdbuf();
                return s.str();
            }
            QTest::qWait(50);
        }
        return {};
    }
    QTemporaryDir home;
};

TEST_F(WebAnnouncementsTest, APublisherPublishesThePage) {
    LogIn("publisher");
    auto w = Open();
    EXPECT_EQ(w->LocalPane()->Folder(), home.path());
    // A fresh window proposes an expiry date 60 days after today.
    EXPECT_EQ(w->edExpiry()->Value(), QDate::currentDate().addDays(60));
    w->edTitle()->setText("Ημερίδα Ρομποτικής");
    w->DropOnHtml({"page.html"});
    w->DropOnImage({"pic.jpeg"});
    w->DropOnFiles({"extra.pdf"});
    // PublishClick returns true only when publishing succeeds; on failure the collected messages
    // are printed.
    EXPECT_TRUE(w->PublishClick()) << messages.join("\n").toStdString();
    EXPECT_TRUE(questions.isEmpty()) << questions.join("\n").toStdString();
    EXPECT_EQ(messages, QStringList{"Η μεταφορά έγινε"});
    for (const char* name : {"page.html", "pic.jpeg", "extra.pdf"})
        EXPECT_TRUE(fs::exists(foldersRoot() / "NETPOST" / name)) << name;
    // The stored row's fils column lists the further file, then the image, then the HTML page,
    // joined by semicolons.
    EXPECT_EQ(Admin("select usr || '|' || homepage || '|' || img || '|' || fils || '|' || "
                    "to_char(dtend, 'DD/MM/YYYY') from dt.www_anak where tit = 'Ημερίδα Ρομποτικής'"),
              me + "|page.html|pic.jpeg|extra.pdf;pic.jpeg;page.html|" +
                  QDate::currentDate().addDays(60).toString("dd/MM/yyyy"));
    const std::string page = PublishedPage(10000);
    // The title is looked up in its wire encoding because the page is compared as raw bytes.
    EXPECT_NE(page.find(ToWireText("Ημερίδα Ρομποτικής")), std::string::npos) << page;
    EXPECT_NE(page.find("href=\"page.html\""), std::string::npos) << page;
    EXPECT_TRUE(fs::exists(publishFolder() / "extra.pdf"));
}

// A teacher gets through the window's own checks but is refused by the server and the database.
TEST_F(WebAnnouncementsTest, AnyoneElseIsRefusedAndNothingIsPublished) {
    LogIn("teacher");
    auto w = Open();
    w->edTitle()->setText("Όχι δική μου");
    w->DropOnHtml({"page.html"});
    w->DropOnImage({"pic.jpeg"});
    // The single yes answers the question about having no further files; without it PublishClick
    // would stop at the checks and send nothing.
    answers = {true};  // no further files: go on
    EXPECT_FALSE(w->PublishClick());
    // Both files refused by the server, then the insert by the database.
    ASSERT_GE(messages.size(), 3);
    EXPECT_TRUE(messages[0].startsWith("Failed to send file to server.")) << messages[0].toStdString();
    EXPECT_TRUE(messages[1].startsWith("Failed to send file to server."));
    EXPECT_FALSE(messages.contains("Η μεταφορά έγινε"));
    // After the refusal the window stays open.
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(Admin("select count(*) from dt.www_anak where tit = 'Όχι δική μου'"), "0");
    EXPECT_FALSE(fs::exists(foldersRoot() / "NETPOST" / "page.html"));
    // A short wait is enough here, since the page must never appear.
    EXPECT_EQ(PublishedPage(300), "");
}

TEST_F(WebAnnouncementsTest, ChecksStopBeforeAnyFileIsSent) {
    LogIn("publisher");
    struct Case {
        QString title, html, image;
        bool clearExpiry;
        std::deque<bool> answers;
        QString says;  // the message or the last question
    };
    const Case cases[] = {
        {"", "page.html", "pic.jpeg", false, {}, "Τίτλος : Υποχρεωτικό"},
        {"Τ", "page.html", "pic.jpeg", true, {}, "Ημερομηνία Λήξης. Υποχρεωτικό!"},
        {"Τ", "", "pic.jpeg", false, {}, "Αρχείο HTML. Υποχρεωτικό!"},
        {"Τ", "page.html", "photo.png", false, {false},
         "Το αρχείο εικόνας δεν έχει κάποια από τις γνωστές καταλήξεις (JPG,JPEG,GIF,BMP). Συνέχεια?"},
        {"Τ", "page.html", "", false, {false}, "Δεν έχετε επιλέξει αρχίο εικόνας. Συνέχεια?"},
        {"Τ", "notes.txt", "pic.jpeg", false, {false},
         "Το αρχείο HTML δεν έχει κάποια από τις γνωστές καταλήξεις (HTM,HTML). Συνέχεια?"},
        {"Ημερίδα Ηλεκτρονικής", "page.html", "pic.jpeg", false, {}, "Υπάρχει ήδη Ανακοίνωση με τον τίτλο αυτό!"},
        {"Τ", "page.html", "pic.jpeg", false, {false},
         "Δεν έχετε επιλέξει επιπλέον αρχεία για μεταφόρά. Συνέχεια?"},
    };
    // Each case gets a new window, so nothing dropped in an earlier case carries over.
    for (const auto& c : cases) {
        messages.clear();
        questions.clear();
        answers = c.answers;
        auto w = Open();
        w->edTitle()->setText(c.title);
        if (!c.html.isEmpty()) w->DropOnHtml({c.html});
        if (!c.image.isEmpty()) w->DropOnImage({c.image});
        if (c.clearExpiry) w->edExpiry()->setText("");
        EXPECT_FALSE(w->PublishClick()) << c.says.toStdString();
        // When a case answers a question, the last question asked is the one that stopped it;
        // otherwise the first message is.
        const QString said = c.answers.empty() ? messages.value(0) : questions.value(questions.size() - 1);
        EXPECT_EQ(said, c.says);
        // Every stop leaves the publishing folder empty, which shows the checks run before any
        // transfer.
        EXPECT_TRUE(fs::is_empty(foldersRoot() / "NETPOST")) << c.says.toStdString();
    }
}

TEST_F(WebAnnouncementsTest, DroppedNamesAreKeptShort) {
    LogIn("publisher");
    auto w = Open();
    // Two 16-character names with one separator between them come to 33 characters, one more than
    // the 32 allowed, so the whole drop is refused.
    const QString a = "aaaaaaaaaaaa.htm", b = "bbbbbbbbbbbb.jpg";  // 16 + 1 + 16 = 33
    w->DropOnHtml({a, b});
    EXPECT_EQ(w->edHtml()->text(), "");
    EXPECT_EQ(messages, QStringList{"Όνομα αρχείων μέχρι 32 χαρακτήρες"});
    w->DropOnHtml({a});
    EXPECT_EQ(w->edHtml()->text(), a);
    // Dropping the same name twice keeps both entries. AddFurtherFile does not add x.pdf a second
    // time, and it trims the spaces around y.pdf.
    w->DropOnFiles({"x.pdf", "x.pdf"});
    w->AddFurtherFile("x.pdf");  // a double-click adds a name once
    w->AddFurtherFile(" y.pdf ");
    EXPECT_EQ(w->FurtherFiles(), QStringList({"x.pdf", "x.pdf", "y.pdf"}));
    messages.clear();
    // A drop that holds one overlong name is refused as a whole, so z.pdf is not added either and
    // the list stays at three.
    w->DropOnFiles({"z.pdf", QString(33, 'n')});
    EXPECT_EQ(messages, QStringList{"Όνομα αρχείων μέχρι 32 χαρακτήρες"});
    EXPECT_EQ(w->FurtherFiles().size(), 3);
}

}  // namespace
}  // namespace velmora::testing
