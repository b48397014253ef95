// The remote-files window against a real records server: Greek names both
// ways, the size texts, send, list, fetch and delete, the server's refusals
// shown to the user, and the local pane's navigation.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>

#include "comms/local_file_pane.h"
#include "comms/remote_files_window.h"
#include "comms_support.h"
#include "domain/remote_file_rules.h"

namespace velmora::testing {
namespace {

namespace fs = std::filesystem;

class RemoteFilesTest : public CommsTest {
protected:
    void SetUp() override {
        CommsTest::SetUp();
        ASSERT_TRUE(home.isValid());
        // The per-user settings of this test only.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.filePath("settings"));
        local = home.filePath("Έγγραφα");
        QDir().mkpath(local + "/Υλικό");
        Write(local + "/Σημειώσεις.txt", QByteArray(1536, 'n'));
        Write(local + "/small.txt", QByteArray(300, 's'));
        Write(local + "/empty.txt", QByteArray());
    }
    static void Write(const QString& path, const QByteArray& content) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // The teacher's remote folder on the server's disk, with a file of its
    // own and one in a sub-folder.
    fs::path PrepareRemote() {
        const fs::path dir = foldersRoot() / me.toStdString();
        fs::create_directories(dir / "Διαλέξεις");
        std::ofstream(dir / "yli.txt") << std::string(100, 'y');
        std::ofstream(dir / "Διαλέξεις" / "dialexi1.txt") << "Διάλεξη 1";
        return dir;
    }
    std::unique_ptr<TxRemDir1F> Open() {
        StoreLocalFolder(TxRemDir1F::LocalFolderValue(), local);
        auto w = std::make_unique<TxRemDir1F>(session(), session().RemoteDirName());
        w->prompts.tell = [this](const QString& text) { messages.append(text); };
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
    static QString CellOf(const QTreeWidget* list, const QString& name, int column) {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == name) return list->topLevelItem(i)->text(column);
        return "missing";
    }
    static QString SizeOf(const QTreeWidget* list, const QString& name) { return CellOf(list, name, 1); }
    QTemporaryDir home;
    QString local;
};

TEST_F(RemoteFilesTest, GreekNamesRoundTripWithTheirSizeTexts) {
    LogIn("teacher");
    ASSERT_EQ(session().RemoteDirName(), "TM00001");
    const fs::path remote = PrepareRemote();
    auto w = Open();
    EXPECT_EQ(w->edRemotePath()->text(), "TM00001\\");
    EXPECT_EQ(w->LocalPane()->Folder(), local);
    // Folders first, then names without regard to case.
    EXPECT_EQ(w->LocalPane()->EntryNames(), QStringList({"Υλικό", "empty.txt", "small.txt", "Σημειώσεις.txt"}));
    // Only the files directly in the folder.
    EXPECT_EQ(w->RemoteNames(), QStringList{"yli.txt"});
    EXPECT_EQ(w->edSize()->text(), "1");  // 100 bytes

    w->LocalPane()->Select({"Σημειώσεις.txt", "small.txt", "empty.txt", "Υλικό"});
    w->btnSend()->click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    // On the server's disk under their UTF-8 names, whole.
    EXPECT_EQ(fs::file_size(remote / "Σημειώσεις.txt"), 1536u);
    EXPECT_EQ(fs::file_size(remote / "small.txt"), 300u);
    EXPECT_TRUE(fs::exists(remote / "empty.txt"));
    EXPECT_FALSE(fs::exists(remote / "Υλικό")) << "folders are not sent";
    EXPECT_EQ(w->RemoteNames(), QStringList({"empty.txt", "small.txt", "yli.txt", "Σημειώσεις.txt"}));
    EXPECT_EQ(SizeOf(w->RemoteList(), "Σημειώσεις.txt"), "2");  // 1.5 rounded
    EXPECT_EQ(SizeOf(w->RemoteList(), "small.txt"), "1");
    EXPECT_EQ(SizeOf(w->RemoteList(), "empty.txt"), "0");
    EXPECT_EQ(w->RemoteTotalBytes(), 100 + 1536 + 300);
    EXPECT_EQ(w->edSize()->text(), "2");  // 1936 bytes
    // The file types in Greek, as the desktop's own file lists name them.
    EXPECT_EQ(CellOf(w->RemoteList(), "Σημειώσεις.txt", 3), "Έγγραφο απλού κειμένου");
    EXPECT_EQ(CellOf(w->LocalPane()->List(), "Υλικό", 3), "Φάκελος");

    // Fetched back over a changed local copy.
    Write(local + "/Σημειώσεις.txt", "changed");
    w->SelectRemote({"Σημειώσεις.txt"});
    w->btnGet()->click();
    QFile back(local + "/Σημειώσεις.txt");
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), QByteArray(1536, 'n'));

    // Deleting asks about the number of files; No keeps them, Yes deletes.
    w->SelectRemote({"Σημειώσεις.txt", "small.txt", "empty.txt"});
    answers = {false, true};
    w->btnDelete()->click();
    EXPECT_TRUE(fs::exists(remote / "small.txt"));
    w->btnDelete()->click();
    EXPECT_EQ(questions, QStringList(2, DeleteFilesQuestion(3)));
    EXPECT_EQ(questions.value(0), "Είστε σίγουροι ότι θέλετε να διαγράψετε 3 αρχείο(α)?");
    EXPECT_FALSE(fs::exists(remote / "Σημειώσεις.txt"));
    EXPECT_FALSE(fs::exists(remote / "small.txt"));
    EXPECT_EQ(w->RemoteNames(), QStringList{"yli.txt"});
    EXPECT_TRUE(fs::exists(remote / "Διαλέξεις" / "dialexi1.txt"));
}

TEST_F(RemoteFilesTest, QuotaAndTransferLimitRefusalsAreShownAndNothingIsStored) {
    StopServer();
    config().maxAnswerBytes = 4096;  // files of 3072 bytes at most
    config().folderQuotaBytes = 2000;
    StartServer();
    LogIn("teacher");
    // 116 bytes held: yli.txt (100) and «Διάλεξη 1» (16 bytes of UTF-8) in
    // the sub-folder, which counts too.
    const fs::path remote = PrepareRemote();
    Write(local + "/big.bin", QByteArray(3073, 'b'));
    Write(local + "/quota.bin", QByteArray(1885, 'q'));  // 116 + 1885 = 2001
    Write(local + "/fits.bin", QByteArray(1884, 'f'));   // 116 + 1884 = 2000
    auto w = Open();
    struct Case {
        QString file;
        QString says;  // empty: stored
    };
    const Case cases[] = {
        {"big.bin", "transfer limit of 3072 bytes (max_answer_bytes)"},
        {"quota.bin", "quota of 2000 bytes (folder_quota_bytes)"},
        {"fits.bin", ""},
    };
    for (const auto& c : cases) {
        messages.clear();
        w->SendFiles({c.file});
        if (c.says.isEmpty()) {
            EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
            EXPECT_TRUE(fs::exists(remote / c.file.toStdString()));
        } else {
            ASSERT_EQ(messages.size(), 1) << c.file.toStdString();
            EXPECT_TRUE(messages[0].startsWith(TxRemDir1F::SendFailedText())) << messages[0].toStdString();
            EXPECT_TRUE(messages[0].contains(c.says)) << messages[0].toStdString();
            EXPECT_FALSE(fs::exists(remote / c.file.toStdString()));
        }
    }
    EXPECT_EQ(w->RemoteNames(), QStringList({"fits.bin", "yli.txt"}));
}

// A file gone from the server between listing and fetching: the user is
// told, and nothing is written locally.
TEST_F(RemoteFilesTest, AFailedFetchIsShownAndWritesNothing) {
    LogIn("teacher");
    const fs::path remote = PrepareRemote();
    auto w = Open();
    ASSERT_EQ(w->RemoteNames(), QStringList{"yli.txt"});
    fs::remove(remote / "yli.txt");
    w->SelectRemote({"yli.txt"});
    w->btnGet()->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(TxRemDir1F::GetFailedText())) << messages[0].toStdString();
    EXPECT_FALSE(QFile::exists(local + "/yli.txt"));
    // Nothing selected: nothing asked, nothing sent.
    w->RemoteList()->clearSelection();
    w->btnDelete()->click();
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(RemoteFilesTest, LocalFolderNavigationAndTheKeptFolder) {
    LogIn("teacher");
    PrepareRemote();
    auto w = Open();
    LocalFilePane* pane = w->LocalPane();
    // The drive combo offers the root and the home folder.
    QStringList roots;
    for (int i = 0; i < pane->cbDrive()->count(); ++i) roots.append(pane->cbDrive()->itemText(i));
    EXPECT_TRUE(roots.contains("/"));
    EXPECT_TRUE(roots.contains(QDir::homePath()));
    // Into a folder with Enter, up with Backspace and with the button.
    pane->Select({"Υλικό"});
    pane->List()->setCurrentItem(pane->List()->selectedItems().value(0));
    QTest::keyClick(pane->List(), Qt::Key_Return);
    EXPECT_EQ(pane->Folder(), local + "/Υλικό");
    EXPECT_EQ(pane->edPath()->text(), local + "/Υλικό");
    QTest::keyClick(pane->List(), Qt::Key_Backspace);
    EXPECT_EQ(pane->Folder(), local);
    pane->sbUp()->click();
    EXPECT_EQ(pane->Folder(), home.path());
    // The folder is kept for the next opening.
    w->reject();
    EXPECT_EQ(LocalFolderSetting(TxRemDir1F::LocalFolderValue()), home.path());
    // A kept folder that no longer exists opens the chosen root instead.
    StoreLocalFolder(TxRemDir1F::LocalFolderValue(), home.filePath("gone"));
    TxRemDir1F again(session(), session().RemoteDirName());
    again.show();
    QApplication::processEvents();
    EXPECT_EQ(again.LocalPane()->Folder(), again.LocalPane()->cbDrive()->currentText());
    // The user's first choice of another drive opens it.
    QComboBox* drives = again.LocalPane()->cbDrive();
    const int homeDrive = drives->findText(QDir::homePath());
    ASSERT_GE(homeDrive, 0);
    ASSERT_NE(drives->currentIndex(), homeDrive);
    drives->setCurrentIndex(homeDrive);
    EXPECT_EQ(again.LocalPane()->Folder(), QDir::homePath());
    EXPECT_EQ(again.LocalPane()->edPath()->text(), QDir::homePath());
}

TEST_F(RemoteFilesTest, ScreenshotWithReadableColumns) {
    LogIn("teacher");
    PrepareRemote();
    auto w = Open();
    // Its lists want more than 1280 pixels: it opens as wide as the screen.
    const int screen = QGuiApplication::primaryScreen()->availableGeometry().width();
    EXPECT_GE(w->width(), std::min(screen, 1280)) << screen;
    w->LocalPane()->Select({"Σημειώσεις.txt"});
    w->SendFiles({"Σημειώσεις.txt"});
    w->resize(1280, 860);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    EXPECT_FALSE(SaveShot(*w, "remote-files").isEmpty());
    for (QTreeWidget* list : {w->LocalPane()->List(), w->RemoteList()}) {
        for (int c = 0; c < list->columnCount(); ++c) {
            int widest = list->fontMetrics().horizontalAdvance(list->headerItem()->text(c));
            for (int r = 0; r < list->topLevelItemCount(); ++r)
                widest = std::max(widest, list->fontMetrics().horizontalAdvance(list->topLevelItem(r)->text(c)));
            // Room for the icon in the first column.
            const int room = list->columnWidth(c) - (c == 0 ? list->iconSize().width() + 8 : 0);
            EXPECT_LE(widest, room) << list->objectName().toStdString() << " column " << c;
        }
        // And every column in view, the type included.
        const int last = list->columnCount() - 1;
        EXPECT_LE(list->header()->sectionViewportPosition(last) + list->columnWidth(last), list->viewport()->width())
            << list->objectName().toStdString();
    }
}

}  // namespace
}  // namespace velmora::testing
