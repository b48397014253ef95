// Remote folders: the confinement rules on their own, then listing, put,
// get and delete through a real session.

#include "server/folders.h"
#include "server_fixture.h"

#include <filesystem>
#include <fstream>

namespace velmora::server::test {
namespace {

namespace fs = std::filesystem;

class UserFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("velmora-folders-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "KM1" / "sub");
        fs::create_directories(root / "KM2");
        fs::create_directories(root / "NETPOST");
        std::ofstream(root / "KM1" / "a.txt") << "alpha";
        std::ofstream(root / "KM1" / "sub" / "b.txt") << "beta";
        std::ofstream(root / "KM2" / "secret.txt") << "other user";
        fs::create_symlink(root / "KM2", root / "KM1" / "link");
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

TEST_F(UserFoldersTest, ResolveRefusesEverythingOutsideTheUsersFolders) {
    UserFolders folders(root.string(), {"KM1"});
    struct Case {
        std::string path;
        bool ok;
    };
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
        EXPECT_EQ(folders.Resolve(c.path, error).has_value(), c.ok) << c.path << " " << error;
    }
}

TEST_F(UserFoldersTest, LinksAreNeitherFollowedNorListed) {
    UserFolders folders(root.string(), {"KM1"});
    std::string content;
    EXPECT_FALSE(folders.Get("KM1\\link\\secret.txt", 1 << 20, content).ok);
    EXPECT_FALSE(folders.Put("KM1\\link\\new.txt", "x").ok);
    EXPECT_FALSE(fs::exists(root / "KM2" / "new.txt"));
    std::string error;
    auto list = folders.List("KM1\\", error);
    ASSERT_TRUE(list) << error;
    for (const auto& e : *list) EXPECT_NE(e.fileName, "link");
}

TEST_F(UserFoldersTest, ListPutGetDelete) {
    UserFolders folders(root.string(), {"KM1"});
    ASSERT_TRUE(folders.Put("KM1\\new.txt", "fresh").ok);
    std::string content;
    ASSERT_TRUE(folders.Get("KM1\\new.txt", 1 << 20, content).ok);
    EXPECT_EQ(content, "fresh");
    EXPECT_FALSE(folders.Get("KM1\\new.txt", 3, content).ok);  // over the limit

    std::string error;
    auto list = folders.List("KM1\\", error);
    ASSERT_TRUE(list) << error;
    int direct = 0, nested = 0;
    for (const auto& e : *list) {
        if (e.fullPath == "KM1\\" && !e.isFolder) ++direct;
        if (e.fullPath == "KM1\\sub\\") ++nested;
    }
    EXPECT_EQ(direct, 2);  // a.txt, new.txt
    EXPECT_EQ(nested, 1);

    int deleted = 0;
    FolderResult result = folders.DeleteFiles("KM1", {"a.txt", "new.txt", "..", "sub", "missing.txt"}, deleted);
    EXPECT_EQ(deleted, 2);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(fs::exists(root / "KM1" / "sub"));
    EXPECT_TRUE(fs::exists(root / "KM2" / "secret.txt"));
}

class RemoteFilesTest : public ServerTest {};

TEST_F(RemoteFilesTest, TeacherWorksInHisOwnFolderOnly) {
    const std::string dir =
        AdminScalar("select remdir from dt.eaccount where remdir is not null and category = 0 order by login limit 1");
    const std::string login =
        AdminScalar("select login from dt.eaccount where remdir = '" + dir + "' order by login limit 1");
    ASSERT_FALSE(dir.empty());
    fs::create_directories(foldersRoot() / dir);
    fs::create_directories(foldersRoot() / "OTHER");
    std::ofstream(foldersRoot() / "OTHER" / "x.txt") << "not yours";
    StartServer();
    AdminExec(
        "update dt.eaccount set app_passw = public.crypt('abc1234def', public.gen_salt('bf', 4)) where login = '" +
        login + "'");
    auto client = LoginAs(DemoLogin{login, "abc1234def"});

    ASSERT_TRUE(client->PutFile(dir + "\\notes.txt", "my notes"));
    auto got = client->GetFile(dir + "\\notes.txt");
    ASSERT_TRUE(got) << got.error;
    EXPECT_EQ(*got.value, "my notes");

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

    for (const std::string& path : std::vector<std::string>{"OTHER\\x.txt", dir + "\\..\\OTHER\\x.txt", "/etc/passwd",
                                                            "\\" + dir + "\\notes.txt"}) {
        EXPECT_FALSE(client->GetFile(path)) << path;
        EXPECT_FALSE(client->PutFile(path, "x")) << path;
        EXPECT_FALSE(client->ParamList(27001, {"0", path})) << path;
    }
    auto foreignDelete = client->ParamList(27088, {"x.txt", "OTHER"});
    EXPECT_FALSE(foreignDelete);
    EXPECT_TRUE(fs::exists(foldersRoot() / "OTHER" / "x.txt"));

    auto removed = client->ParamList(27088, {"notes.txt", dir});
    ASSERT_TRUE(removed) << removed.error;
    EXPECT_EQ(removed.value->values.at(0), "OK");
    EXPECT_FALSE(fs::exists(foldersRoot() / dir / "notes.txt"));
}

}  // namespace
}  // namespace velmora::server::test
