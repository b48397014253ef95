#pragma once
// The users' remote folders on the server. Every path a client sends is
// checked here: it must lie inside a folder the user may use, it may not
// climb out ("..", absolute paths) and no symbolic link is followed.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora::server {

struct FolderEntry {
    std::string fullPath;  // folder of the entry as the client names it, ending with "\"
    std::string fileName;
    bool isFolder = false;
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // seconds since the epoch
};

struct FolderResult {
    bool ok = false;
    std::string error;
};

class UserFolders {
public:
    // root: the directory holding every user's folder. allowed: the folder
    // names this user may use (his own folder, "NETPOST" for publishers).
    UserFolders(std::string root, std::vector<std::string> allowed);

    // Lists the folder and its sub-folders (to a bounded depth and count).
    std::optional<std::vector<FolderEntry>> List(const std::string& clientFolder, std::string& error) const;
    // Deletes plain files (names without separators) directly in the folder;
    // answers how many were deleted, with the reasons of those that were not.
    FolderResult DeleteFiles(const std::string& clientFolder, const std::vector<std::string>& names,
                             int& deleted) const;
    FolderResult Put(const std::string& clientPath, const std::string& content) const;
    FolderResult Get(const std::string& clientPath, std::size_t maxBytes, std::string& content) const;

    // Splits a client path ("KM123\notes.txt", "KM123/sub/a.pdf") into the
    // allowed folder it starts with and the parts below it. Nothing for a path
    // outside the allowed folders or with "..", "." or empty parts.
    struct Resolved {
        std::string folder;              // the allowed folder name as configured
        std::vector<std::string> parts;  // components below it
    };
    std::optional<Resolved> Resolve(const std::string& clientPath, std::string& error) const;

private:
    // Opens the directory of the resolved parts (all but the last when
    // leaf is true) without following links; -1 with error set on failure.
    int OpenDirectory(const Resolved& path, std::size_t depth, std::string& error) const;
    // Opens the folder a file path names and gives the file's name.
    int OpenParentOf(const std::string& clientPath, std::string& name, std::string& error) const;

    std::string root_;
    std::vector<std::string> allowed_;
};

}  // namespace velmora::server
