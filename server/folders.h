#pragma once
// The users' remote folders on the server. Every path a client sends is
// checked here: it must lie inside a folder the user may use, it may not
// climb out ("..", absolute paths) and no symbolic link is followed.
// Names arrive and leave in Windows-1253 (the wire) and are UTF-8 on disk
// (server/file_names.h); every limit of a folder is checked before writing.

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

// The room a file has in one answer frame: the answer limit less the
// frame's own fields. A file over it could be stored but never fetched back,
// so sending one is refused too.
std::size_t FileTransferLimit(std::size_t maxAnswerBytes);

struct FolderLimits {
    std::size_t quotaBytes = 0;     // folder_quota_bytes: all files of one folder (0: none)
    std::size_t transferBytes = 0;  // FileTransferLimit: one file (0: none)
};

class UserFolders {
public:
    // root: the directory holding every user's folder. allowed: the folder
    // names this user may use (his own folder, "NETPOST" for publishers),
    // as the wire names them.
    UserFolders(std::string root, std::vector<std::string> allowed, FolderLimits limits = {});

    // Lists the folder and its sub-folders (to a bounded depth and count).
    std::optional<std::vector<FolderEntry>> List(const std::string& clientFolder, std::string& error) const;
    // Deletes plain files (names without separators) directly in the folder;
    // answers how many were deleted, with the reasons of those that were not.
    FolderResult DeleteFiles(const std::string& clientFolder, const std::vector<std::string>& names,
                             int& deleted) const;
    FolderResult Put(const std::string& clientPath, const std::string& content) const;
    FolderResult Get(const std::string& clientPath, std::size_t maxBytes, std::string& content) const;

    // Bytes of the plain files in an allowed folder and its sub-folders.
    std::uint64_t UsedBytes(const std::string& folder) const;

    // Splits a client path ("KM123\notes.txt", "KM123/sub/a.pdf") into the
    // allowed folder it starts with and the parts below it. Nothing for a path
    // outside the allowed folders or with "..", "." or empty parts.
    struct Resolved {
        std::string folder;              // the allowed folder's name on disk
        std::vector<std::string> parts;  // components below it, as named on disk
    };
    std::optional<Resolved> Resolve(const std::string& clientPath, std::string& error) const;

private:
    // Opens the directory of the resolved parts (all but the last when
    // leaf is true) without following links; -1 with error set on failure.
    int OpenDirectory(const Resolved& path, std::size_t depth, std::string& error) const;
    // Opens the folder a file path names and gives the file's name.
    int OpenParentOf(const std::string& clientPath, std::string& name, std::string& error) const;

    FolderResult PutOnDisk(const std::string& clientPath, const std::string& content) const;
    FolderResult GetFromDisk(const std::string& clientPath, std::size_t maxBytes, std::string& content) const;
    std::uint64_t UsedBytesOnDisk(const std::string& diskFolder) const;
    // Resolve with the error left in UTF-8, for the methods that add to it.
    std::optional<Resolved> ResolveToDisk(const std::string& clientPath, std::string& error) const;

    std::string root_;
    std::vector<std::string> allowed_;  // on-disk names
    FolderLimits limits_;
};

}  // namespace velmora::server
