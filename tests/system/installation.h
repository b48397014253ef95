#pragma once
// A whole installation made the way an institute makes one: `velmoractl
// init --demo` in a throw-away folder, then `velmoractl start` (the database
// and the real velmora-server program). Tests that stop, kill or restart
// parts of the system use it instead of the shared test cluster.

#include "tests/server/free_port.h"
#include "tools/wire_client.h"

#include <libpq-fe.h>
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velmora::system_test {

struct DemoLogin {
    std::string role;
    std::string login;
    std::string password;
};

class Installation {
public:
    // Creates and starts it; error() tells what failed.
    Installation();
    ~Installation();
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::filesystem::path& dir() const { return dir_; }
    int serverPort() const { return serverPort_; }

    // The demo logins of a role, in the order of demo-logins.csv.
    std::vector<DemoLogin> Logins(const std::string& role) const;
    DemoLogin Login(const std::string& role) const;

    // A client logged in on the server; null (and the reason) when refused.
    std::unique_ptr<tools::WireClient> LogIn(const DemoLogin& who, std::string& why) const;

    // Admin access to the database, bypassing the server.
    std::string AdminScalar(const std::string& sql, std::string* error = nullptr) const;
    std::vector<std::string> AdminColumn(const std::string& sql) const;
    bool AdminExec(const std::string& sql, std::string* error = nullptr) const;
    std::string AdminConninfo() const;

    // The records server program.
    pid_t ServerPid() const;
    // `velmoractl start` again (starts whatever is stopped); true when it
    // succeeded.
    bool Start();
    // The database alone: `pg_ctl restart -m fast`.
    bool RestartDatabase();

    // Runs a command line; its exit status (output appended to log/tests.log).
    int Run(const std::string& command) const;

    // A tmpfs of this many bytes mounted over the files folder before the
    // server started; 0 when the machine does not allow it (notMounted says why).
    std::size_t filesCapacity() const { return filesCapacity_; }
    const std::string& notMounted() const { return notMounted_; }

private:
    void ReadLogins();
    std::filesystem::path root_;
    std::filesystem::path dir_;
    int dbPort_ = 0;
    int serverPort_ = 0;
    std::size_t filesCapacity_ = 0;
    std::string notMounted_;
    std::string error_;
    std::vector<DemoLogin> logins_;
};

// One cell of a result as text ("" for NULL).
std::string Text(const wire::ResultSet& result, std::size_t row, std::size_t column);

}  // namespace velmora::system_test
