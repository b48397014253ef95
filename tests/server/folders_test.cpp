// Remote folders: the confinement rules on their own, then listing, put,
// get and delete through a real session.

#include "server/file_names.h"
#include "server/folders.h"
#include "server_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

namespace velmora::server::test {
namespace {

namespace fs = std::filesystem;

class UserFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name make the directory unique, so tests run at the same
        // time, or in parallel processes, do not share or delete each other's trees.
        root = fs::temp_directory_path() / ("velmora-folders-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // This clears anything left under the same name by an earlier run, so the tree always
        // starts from exactly the files created below.
        fs::remove_all(root);
        fs::create_directories(root / "KM1" / "sub");
        fs::create_directories(root / "KM2");
        fs::create_directories(root / "NETPOST");
        // The contents set the byte counts used later: 5 for a.txt and 4 for b.txt, which makes 9
        // in the quota test.
        std::ofstream(root / "KM1" / "a.txt") << "alpha";
        std::ofstream(root / "KM1" / "sub" / "b.txt") << "beta";
        std::ofstream(root / "KM2" / "secret.txt") << "other user";
        // The link sits inside the granted folder but leads into a folder that is not granted.
        // This is the escape route the link test tries through Get, Put and List.
        fs::create_symlink(root / "KM2", root / "KM1" / "link");
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

TEST_F(UserFoldersTest, ResolveRefusesEverythingOutsideTheUsersFolders) {
    // Only KM1 is granted, so KM2 and NETPOST must be refused even though they exist under the
    // same root.
    UserFolders folders(root.string(), {"KM1"});
    struct Case {
        std::string path;
        bool ok;
    };
    // Accepted paths use a backslash or a slash, or a lower-case top folder, or end in a
    // separator. Refused paths include a `..` or `.` segment, a leading separator, an absolute
    // path, a drive letter, an empty segment from a doubled separator, an empty path, and folders
    // that exist but are not granted.
    const Case cases[] = {
        {"KM1\\a.txt", true},
        {"km1\\a.txt", true},
        {"KM1/sub/b.txt", true},
        {"KM1\\", true},
        {"KM1\\..\\KM2\\x", false},
        {"KM1\\.\\a.txt", false},
        {"..\\KM2\\secret.txt", false},
        {"KM2\\secret.txt", false},
        {"\\KM1\\a.txt", false},
        {"/etc/passwd", false},
        {"C:\\KM1\\a.txt", false},
        {"KM1\\\\a.txt", false},
        {"", false},
        {"NETPOST\\x", false},
    };
    for (const auto& c : cases) {
        std::string error;
        // Only whether a value comes back is checked. The error text is streamed so that a failing
        // case shows why Resolve decided as it did.
        EXPECT_EQ(folders.Resolve(c.path, error).has_value(), c.ok) << c.path << " " << error;
    }
}

TEST_F(UserFoldersTest, LinksAreNeitherFollowedNorListed) {
    UserFolders folders(root.string(), {"KM1"});
    std::string content;
    // The second argument is the largest size Get will return, here 1 MiB, so a refusal here comes
    // from the link and not from size.
    EXPECT_FALSE(folders.Get("KM1\\link\\secret.txt", 1 << 20, content).ok);
    EXPECT_FALSE(folders.Put("KM1\\link\\new.txt", "x").ok);
    // A failed Put is not enough on its own: this checks that nothing was written through the link
    // into KM2.
    EXPECT_FALSE(fs::exists(root / "KM2" / "new.txt"));
    std::string error;
    auto list = folders.List("KM1\\", error);
    ASSERT_TRUE(list) << error;
    // The link exists on disk but must not appear in KM1's listing at all, either as a file or as
    // a folder.
    for (const auto& e : *list) EXPECT_NE(e.fileName, "link");
}

TEST_F(UserFoldersTest, ListPutGetDelete) {
    UserFolders folders(root.string(), {"KM1"});
    ASSERT_TRUE(folders.Put("KM1\\new.txt", "fresh").ok);
    std::string content;
    ASSERT_TRUE(folders.Get("KM1\\new.txt", 1 << 20, content).ok);
    EXPECT_EQ(content, "fresh");
    // The limit of 3 bytes is below the 5 bytes of "fresh", so Get refuses. The content left
    // behind afterwards is not checked.
    EXPECT_FALSE(folders.Get("KM1\\new.txt", 3, content).ok);  // over the limit

    std::string error;
    // The listing of KM1 also covers its sub-folders. Each entry carries the path of the folder it
    // sits in, with a trailing backslash, in fullPath.
    auto list = folders.List("KM1\\", error);
    ASSERT_TRUE(list) << error;
    int direct = 0, nested = 0;
    for (const auto& e : *list) {
        if (e.fullPath == "KM1\\" && !e.isFolder) ++direct;
        if (e.fullPath == "KM1\\sub\\") ++nested;
    }
    // Entries that are not folders and sit directly in KM1 are a.txt and new.txt. The link is left
    // out, and the folder sub is excluded by the isFolder test.
    EXPECT_EQ(direct, 2);  // a.txt, new.txt
    EXPECT_EQ(nested, 1);

    int deleted = 0;
    // The two real files come first and are counted. The traversal name, the folder name and the
    // missing file make the overall result fail.
    FolderResult result = folders.DeleteFiles("KM1", {"a.txt", "new.txt", "..", "sub", "missing.txt"}, deleted);
    EXPECT_EQ(deleted, 2);
    EXPECT_FALSE(result.ok);
    // Deleting files never removes a folder, and the `..` entry did not reach the sibling folder's
    // file.
    EXPECT_TRUE(fs::exists(root / "KM1" / "sub"));
    EXPECT_TRUE(fs::exists(root / "KM2" / "secret.txt"));
}

// «Διαλέξεις» as the wire (Windows-1253) and the disk (UTF-8) spell it.
const std::string kLecturesWire = "\xC4\xE9\xE1\xEB\xDD\xEE\xE5\xE9\xF2";
// This literal is UTF-8 only if the source file is compiled as UTF-8, as the disk side of every
// Greek test expects.
const std::string kLecturesDisk = "Διαλέξεις";

// Each case gives a wire name in Windows-1253 and either its UTF-8 disk name or nullopt where
// conversion must fail. Every name that converts must also convert back to the identical wire
// bytes.
TEST(FileNames, GreekNamesConvertBothWaysAndUndefinedOnesAreRefused) {
    struct Case {
        std::string wire;
        std::optional<std::string> disk;
    };
    const Case cases[] = {
        {"notes.txt", "notes.txt"},
        {kLecturesWire, kLecturesDisk},
        {"\xA2\xED\xED\xE1 \xB8\xF1\xE3\xEF.pdf", "Άννα Έργο.pdf"},  // accented capitals
        {"\xF3\xF2", "σς"},
        {"\x80", "€"},
        {"bad\xAA", std::nullopt},  // bytes 1253 leaves undefined
        {"\xD2", std::nullopt},
        {"\xFF", std::nullopt},
    };
    // WireNameToDisk returns an optional, so a refusal and a success are compared in one
    // EXPECT_EQ.
    for (const auto& c : cases) {
        EXPECT_EQ(WireNameToDisk(c.wire), c.disk) << c.wire;
        if (c.disk) {
            // The reverse direction is checked only for names that convert, because a refused wire
            // name has no disk form to start from.
            EXPECT_EQ(DiskNameToWire(*c.disk), c.wire) << *c.disk;
        }
    }
    // Names the client could not spell in 1253, or broken UTF-8.
    for (const std::string disk : {"日本.txt", "emoji\xF0\x9F\x98\x80", "cut\xCE", "\xC0\xAF", "\xCE\x41"})
        EXPECT_FALSE(DiskNameToWire(disk)) << disk;
    // Unlike DiskNameToWire, this text conversion does not refuse. A character with no 1253 form
    // becomes '?', as the last character of the expected value shows.
    EXPECT_EQ(DiskTextToWire("Διάλεξη 日"), "\xC4\xE9\xDC\xEB\xE5\xEE\xE7 ?");
}

// The tree here mixes a Greek folder and file with a file whose name has no 1253 form, so the test
// exercises listing, Get, Put and delete across both spellings.
TEST_F(UserFoldersTest, GreekNamesAreUtf8OnDiskAndWindows1253OnTheWire) {
    fs::create_directories(root / "KM1" / kLecturesDisk);
    std::ofstream(root / "KM1" / kLecturesDisk / "Διάλεξη1.txt") << "one";
    // This file has a UTF-8 name with no 1253 spelling, so listings must leave it out rather than
    // send a broken name.
    std::ofstream(root / "KM1" / "日本.txt") << "not nameable in 1253";
    UserFolders folders(root.string(), {"KM1"});
    // This is the wire spelling the listing must give for the file created just above inside the
    // lectures folder.
    const std::string lectureWire = "\xC4\xE9\xDC\xEB\xE5\xEE\xE7" "1.txt";

    std::string error;
    // The path is given in wire bytes, so List must convert each segment to its disk name before
    // reading the folder.
    auto list = folders.List("KM1\\" + kLecturesWire + "\\", error);
    ASSERT_TRUE(list) << error;
    // That folder holds only the one file created above, so exactly one entry is expected.
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(list->at(0).fullPath, "KM1\\" + kLecturesWire + "\\");
    EXPECT_EQ(list->at(0).fileName, lectureWire);

    std::string content;
    ASSERT_TRUE(folders.Get("KM1\\" + kLecturesWire + "\\" + lectureWire, 1 << 20, content).ok);
    EXPECT_EQ(content, "one");
    // The name arrives in wire bytes. The check that follows gives the UTF-8 file Put must have
    // created on disk.
    ASSERT_TRUE(folders.Put("KM1\\" + kLecturesWire + "\\" + "\xCD\xDD\xEF.txt", "new").ok);
    EXPECT_TRUE(fs::exists(root / "KM1" / kLecturesDisk / "Νέο.txt"));

    // The whole listing: the folder under its 1253 name, the name without a
    // 1253 form left out.
    auto all = folders.List("KM1\\", error);
    ASSERT_TRUE(all) << error;
    bool folderListed = false;
    for (const auto& e : *all) {
        // The file with no 1253 name is skipped, not sent under some lossy spelling.
        EXPECT_NE(e.fileName, "日本.txt");
        if (e.isFolder && e.fileName == kLecturesWire) folderListed = true;
    }
    EXPECT_TRUE(folderListed);

    int deleted = 0;
    // Both the folder and the file name are wire bytes, and each is converted before the file is
    // removed.
    EXPECT_TRUE(folders.DeleteFiles("KM1\\" + kLecturesWire, {"\xCD\xDD\xEF.txt"}, deleted).ok);
    EXPECT_EQ(deleted, 1);
    EXPECT_FALSE(fs::exists(root / "KM1" / kLecturesDisk / "Νέο.txt"));
    // The name contains a byte that 1253 leaves undefined, so the request is refused.
    EXPECT_FALSE(folders.Get("KM1\\bad\xAA.txt", 1 << 20, content).ok);
}

// FolderLimits sets the quota to 20 bytes and the transfer limit to 8 bytes, as the error texts
// below show. The cases run in order, and each accepted Put adds to the bytes used, so later cases
// depend on earlier ones.
TEST_F(UserFoldersTest, QuotaAndTransferLimitAreCheckedWhenSending) {
    // KM1 holds a.txt (5), sub/b.txt (4): 9 bytes.
    UserFolders folders(root.string(), {"KM1"}, FolderLimits{20, 8});
    // Files are counted through sub-folders (5 + 4 = 9). The 10 bytes of KM2's file, reached only
    // through the link, are not counted.
    EXPECT_EQ(folders.UsedBytes("KM1"), 9u);
    struct Case {
        std::string name;
        std::size_t bytes;
        bool ok;
        std::string says;
    };
    const Case cases[] = {
        {"t8.txt", 8, true, ""},                            // at the transfer limit
        {"t9.txt", 9, false, "transfer limit of 8 bytes"},  // one over
        {"q3.txt", 3, true, ""},                            // 9 + 8 + 3 = 20: at the quota
        {"q1.txt", 1, false, "quota of 20 bytes"},          // one over
    };
    for (const auto& c : cases) {
        const FolderResult result = folders.Put("KM1\\" + c.name, std::string(c.bytes, 'x'));
        EXPECT_EQ(result.ok, c.ok) << c.name << " " << result.error;
        if (!c.ok) {
            // A refusal must name the limit and its value, for example "quota of 20 bytes".
            EXPECT_NE(result.error.find(c.says), std::string::npos) << result.error;
            // A refused Put leaves no partial file behind.
            EXPECT_FALSE(fs::exists(root / "KM1" / c.name));
        }
    }
    // The folder is full (20): a file that replaces one of the same size
    // passes, a larger replacement does not.
    EXPECT_TRUE(folders.Put("KM1\\a.txt", "12345").ok);
    EXPECT_FALSE(folders.Put("KM1\\a.txt", "123456").ok);
    // The refused replacement kept the old 5-byte a.txt, so usage stays at 20.
    EXPECT_EQ(folders.UsedBytes("KM1"), 20u);
}

// Unlike UserFoldersTest, these tests run a real server and database through the shared ServerTest
// fixture.
class RemoteFilesTest : public ServerTest {};

TEST_F(RemoteFilesTest, TeacherWorksInHisOwnFolderOnly) {
    // The test picks the first account of category 0 that has a folder, and a login that owns that
    // folder, from the database itself.
    const std::string dir =
        AdminScalar("select remdir from dt.eaccount where remdir is not null and category = 0 order by login limit 1");
    const std::string login =
        AdminScalar("select login from dt.eaccount where remdir = '" + dir + "' order by login limit 1");
    ASSERT_FALSE(dir.empty());
    // These folders are created before the server starts. OTHER holds a file that belongs to no
    // folder granted to this login.
    fs::create_directories(foldersRoot() / dir);
    fs::create_directories(foldersRoot() / "OTHER");
    std::ofstream(foldersRoot() / "OTHER" / "x.txt") << "not yours";
    StartServer();
    // The login is given a known password hashed with crypt and a bf salt of cost 4, so the test
    // can log in with it.
    AdminExec(
        "update dt.eaccount set app_passw = public.crypt('abc1234def', public.gen_salt('bf', 4)) where login = '" +
        login + "'");
    auto client = LoginAs(DemoLogin{login, "abc1234def"});

    ASSERT_TRUE(client->PutFile(dir + "\\notes.txt", "my notes"));
    auto got = client->GetFile(dir + "\\notes.txt");
    ASSERT_TRUE(got) << got.error;
    EXPECT_EQ(*got.value, "my notes");

    // The 27001 request with "0" and the folder path answers with a five-column table. Column 0 is
    // FullPath, column 4 is DateTime, and the test reads the file name from column 1.
    auto listing = client->ParamList(27001, {"0", dir + "\\"});
    ASSERT_TRUE(listing) << listing.error;
    ASSERT_TRUE(listing.value->table);
    ASSERT_EQ(listing.value->table->columns.size(), 5u);
    EXPECT_EQ(listing.value->table->columns[0].name, "FullPath");
    EXPECT_EQ(listing.value->table->columns[4].name, "DateTime");
    bool found = false;
    for (const auto& row : listing.value->table->rows)
        if (row[1] && std::get<std::string>(*row[1]) == "notes.txt") found = true;
    EXPECT_TRUE(found);

    // Each path must be refused by get, put and listing alike: another folder, a traversal out of
    // the own folder, an absolute path, and a leading backslash.
    for (const std::string& path : std::vector<std::string>{"OTHER\\x.txt", dir + "\\..\\OTHER\\x.txt", "/etc/passwd",
                                                            "\\" + dir + "\\notes.txt"}) {
        EXPECT_FALSE(client->GetFile(path)) << path;
        EXPECT_FALSE(client->PutFile(path, "x")) << path;
        EXPECT_FALSE(client->ParamList(27001, {"0", path})) << path;
    }
    // The 27088 request takes a file name, then a folder. Aimed at OTHER, it must fail and leave
    // the file in place.
    auto foreignDelete = client->ParamList(27088, {"x.txt", "OTHER"});
    EXPECT_FALSE(foreignDelete);
    EXPECT_TRUE(fs::exists(foldersRoot() / "OTHER" / "x.txt"));

    auto removed = client->ParamList(27088, {"notes.txt", dir});
    ASSERT_TRUE(removed) << removed.error;
    // A successful delete answers with "OK" as its first value.
    EXPECT_EQ(removed.value->values.at(0), "OK");
    EXPECT_FALSE(fs::exists(foldersRoot() / dir / "notes.txt"));
}

// The demo teacher's folder with its «Διαλέξεις» sub-folder, as velmoractl
// makes it (UTF-8 names), read and written by a client speaking 1253.
TEST_F(RemoteFilesTest, GreekNamesRoundTripThroughTheServer) {
    const DemoLogin teacher = Demo("teacher");
    const std::string dir = AdminScalar("select remdir from dt.eaccount where login = '" + teacher.login + "'");
    ASSERT_FALSE(dir.empty());
    // The sub-folder and its file get UTF-8 names on disk before the server starts, while the
    // client below uses only 1253 bytes.
    fs::create_directories(foldersRoot() / dir / kLecturesDisk);
    std::ofstream(foldersRoot() / dir / kLecturesDisk / "dialexi1.txt") << "Διάλεξη 1";
    StartServer();
    auto client = LoginAs(teacher);

    auto lectures = client->ParamList(27001, {"0", dir + "\\" + kLecturesWire + "\\"});
    ASSERT_TRUE(lectures) << lectures.error;
    ASSERT_TRUE(lectures.value->table);
    ASSERT_EQ(lectures.value->table->rows.size(), 1u);
    // The single row's first column is the sub-folder's full path, spelled in wire bytes and
    // ending in a backslash.
    EXPECT_EQ(std::get<std::string>(*lectures.value->table->rows[0][0]), dir + "\\" + kLecturesWire + "\\");

    const std::string greekWire = "\xD3\xE7\xEC\xE5\xE9\xFE\xF3\xE5\xE9\xF2.txt";  // Σημειώσεις.txt
    const std::string path = dir + "\\" + kLecturesWire + "\\" + greekWire;
    auto put = client->PutFile(path, "1536");
    ASSERT_TRUE(put) << put.error;
    // The file the client named in 1253 is stored under its UTF-8 name.
    EXPECT_TRUE(fs::exists(foldersRoot() / dir / kLecturesDisk / "Σημειώσεις.txt"));
    // Listing the teacher's folder reaches into sub-folders, so both the new file inside the
    // lectures folder and the folder's own wire name appear in column 1.
    auto again = client->ParamList(27001, {"0", dir + "\\"});
    ASSERT_TRUE(again) << again.error;
    std::vector<std::string> names;
    for (const auto& row : again.value->table->rows) names.push_back(std::get<std::string>(*row[1]));
    EXPECT_NE(std::find(names.begin(), names.end(), greekWire), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), kLecturesWire), names.end());
    auto got = client->GetFile(path);
    ASSERT_TRUE(got) << got.error;
    EXPECT_EQ(*got.value, "1536");
    // The delete names the file and its folder in wire bytes, in the same order of file, then
    // folder, as the earlier delete.
    auto removed = client->ParamList(27088, {greekWire, dir + "\\" + kLecturesWire});
    ASSERT_TRUE(removed) << removed.error;
    EXPECT_EQ(removed.value->values.at(0), "OK");
    EXPECT_FALSE(fs::exists(foldersRoot() / dir / kLecturesDisk / "Σημειώσεις.txt"));
}

TEST_F(RemoteFilesTest, QuotaAndTransferLimitRefusalsAreClearAndTheSessionGoesOn) {
    const DemoLogin teacher = Demo("teacher");
    const std::string dir = AdminScalar("select remdir from dt.eaccount where login = '" + teacher.login + "'");
    fs::create_directories(foldersRoot() / dir);
    // Through the server, the refusal texts also name the setting in parentheses, as the cases
    // below expect.
    config().maxAnswerBytes = 4096;  // a file of 3072 bytes at most
    config().folderQuotaBytes = 5000;
    StartServer();
    auto client = LoginAs(teacher);

    struct Case {
        std::string name;
        std::size_t bytes;
        std::string refusal;  // empty: stored
    };
    // The cases run in order: 3073 bytes is one over the transfer limit, 3072 is at it, and 3072 +
    // 1928 = 5000 reaches the quota, so one more byte is refused.
    const Case cases[] = {
        {"big.bin", 3073, "transfer limit of 3072 bytes (max_answer_bytes)"},
        {"limit.bin", 3072, ""},
        {"fill.bin", 1928, ""},  // 5000 in all: at the quota
        {"more.bin", 1, "quota of 5000 bytes (folder_quota_bytes)"},
    };
    for (const auto& c : cases) {
        auto put = client->PutFile(dir + "\\" + c.name, std::string(c.bytes, 'v'));
        if (c.refusal.empty()) {
            EXPECT_TRUE(put) << c.name << ": " << put.error;
        } else {
            // ASSERT_FALSE stops the test if an over-limit file was stored, since the quota counts
            // in the later cases would no longer hold.
            ASSERT_FALSE(put) << c.name;
            EXPECT_NE(put.error.find(c.refusal), std::string::npos) << put.error;
            EXPECT_FALSE(fs::exists(foldersRoot() / dir / c.name));
        }
    }
    // What was stored comes back whole, and the session still answers.
    auto got = client->GetFile(dir + "\\limit.bin");
    ASSERT_TRUE(got) << got.error;
    EXPECT_EQ(got.value->size(), 3072u);
    EXPECT_TRUE(client->ParamList(27001, {"0", dir + "\\"}));
}

}  // namespace
}  // namespace velmora::server::test
