/*
 * Tests for reading a cluster description file and for building libpq connection strings from it.
 * Each file case writes its text to a fresh temporary file, parses it with readClusterInfo,
 * removes the file and then checks either the parsed fields or an empty result. The quoting case
 * checks that values come back single-quoted, with quotes and backslashes escaped.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "cluster_info.h"

namespace velmora::db {
namespace {

// mkstemp replaces XXXXXX in place to give a unique name and creates the file; the ofstream then
// reopens it by that name to write the text before the descriptor is closed. The caller removes
// the file.
std::string writeTemp(const std::string& text) {
    char name[] = "/tmp/velmora-ci-XXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    std::ofstream(name) << text;
    close(fd);
    return name;
}

TEST(ClusterInfo, ReadsTheKeysVelmoractlWrites) {
    const auto path = writeTemp(
        "port=5544\ndatabase=velmora\nadmin=postgres\nsocket=/tmp/x/run\n"
        "dir=/tmp/x\ntemplate=velmora_tpl\n");
    const auto info = readClusterInfo(path);
    std::remove(path.c_str());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->port, 5544);
    EXPECT_EQ(info->socketDir, "/tmp/x/run");
    EXPECT_EQ(info->dir, "/tmp/x");
    EXPECT_EQ(info->templateDatabase, "velmora_tpl");
}

TEST(ClusterInfo, RefusesIncompleteOrBrokenFiles) {
    const struct {
        const char* text;
    } cases[] = {{"socket=/tmp/run\n"}, {"port=abc\nsocket=/tmp/run\n"}, {"port=5544\n"}};
    for (const auto& c : cases) {
        const auto path = writeTemp(c.text);
        EXPECT_FALSE(readClusterInfo(path)) << c.text;
        std::remove(path.c_str());
    }
    EXPECT_FALSE(readClusterInfo("/nonexistent/velmora.conf"));
}

TEST(ClusterInfo, QuotesConninfoValues) {
    EXPECT_EQ(conninfoValue("a b"), "'a b'");
    EXPECT_EQ(conninfoValue("it's\\"), "'it\\'s\\\\'");
    ClusterInfo info;
    info.socketDir = "/tmp/run";
    info.port = 7;
    // The expected string shows the admin user and database name that apply when only socketDir
    // and port are set.
    EXPECT_EQ(adminConninfo(info), "host='/tmp/run' port=7 user='postgres' dbname='velmora'");
    EXPECT_EQ(tcpConninfo(info, "velmora_gateway", "pw", "x"),
              "host=127.0.0.1 port=7 user='velmora_gateway' password='pw' dbname='x'");
}

}  // namespace
}  // namespace velmora::db
