/*
 * Gives clients access to files under a set of allowed folders below a root directory, taking and
 * returning names in Windows-1253. ResolveToDisk converts a client path to UTF-8, rejects absolute
 * and dotted paths and splits it into an allowed folder plus the parts below it. OpenDirectory
 * then walks that chain from the root with openat, refusing links at each step, and listing,
 * deleting, putting and getting all start from those two. WalkTree serves both the listing and the
 * quota count.
 */
#include "server/folders.h"

#include "server/file_names.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::server {

namespace {

// Shared by List and UsedBytesOnDisk: folders are read at most seven levels below the walk's top,
// List returns at most 10000 entries and UsedBytesOnDisk counts at most 10000.
constexpr int kMaxListDepth = 8;
constexpr std::size_t kMaxListEntries = 10000;

std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// Splits on both backslash and slash; empty parts from doubled or leading separators are kept so
// callers can reject them. Example: a\b/ gives [a, b], while a//b gives [a, "", b].
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    parts.push_back(current);
    // A trailing separator names the folder itself.
    if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
    return parts;
}

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// Owns one descriptor and closes it on scope exit, so early returns cannot leak it; -1 means none.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// What a tree walk does after an entry.
enum class WalkOn { kNext, kDescend, kStop };

// Walks the tree under an open directory (which it takes over), depth first,
// without following links, at most kMaxListDepth folders deep. visit(name,
// st, path) sees each entry but "." and ".." with its lstat (path: the
// folders above it under the top, each followed by a backslash) and answers
// whether to go into it (a folder), go on, or stop the walk.
template <typename Visit>
void WalkTree(int topFd, Visit visit) {
    struct Pending {
        int fd;
        std::string path;
        int depth;
    };
    // A stack of open folders still to read, each owned by the walk until closed; the top starts
    // at depth 0.
    std::vector<Pending> pending{{topFd, "", 0}};
    bool stopped = false;
    while (!pending.empty()) {
        const Pending item = pending.back();
        pending.pop_back();
        DIR* dir = stopped ? nullptr : ::fdopendir(item.fd);
        // fdopendir failed or the walk has stopped, so the descriptor is still the walk's to
        // close; after a successful fdopendir, closedir closes it instead.
        if (!dir) {
            ::close(item.fd);
            continue;
        }
        while (dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            struct stat st {};
            if (::fstatat(item.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            const WalkOn on = visit(name, st, item.path);
            if (on == WalkOn::kStop) {
                stopped = true;
                break;
            }
            // A sub-folder is opened only while its depth stays under kMaxListDepth, so with 8 the
            // deepest folder read lies seven levels below the top. O_NOFOLLOW refuses a link even
            // if the entry changed after fstatat.
            if (on == WalkOn::kDescend && S_ISDIR(st.st_mode) && item.depth + 1 < kMaxListDepth) {
                const int sub = ::openat(item.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (sub >= 0) pending.push_back({sub, item.path + name + "\\", item.depth + 1});
            }
        }
        ::closedir(dir);
    }
}

}  // namespace

// Room for the answer frame's own fields besides the content.
std::size_t FileTransferLimit(std::size_t maxAnswerBytes) {
    // Example: 65536 leaves 64512 for content; a limit of 1024 or less is returned unchanged.
    return maxAnswerBytes > 1024 ? maxAnswerBytes - 1024 : maxAnswerBytes;
}

UserFolders::UserFolders(std::string root, std::vector<std::string> allowed, FolderLimits limits)
    : root_(std::move(root)), limits_(limits) {
    // A folder name without a UTF-8 form cannot exist on disk; it is left out.
    for (const auto& folder : allowed)
        if (auto disk = WireNameToDisk(folder)) allowed_.push_back(*disk);
}

// Same result as ResolveToDisk, with the error text converted for the client; the resolved names
// stay UTF-8.
std::optional<UserFolders::Resolved> UserFolders::Resolve(const std::string& clientPath, std::string& error) const {
    auto resolved = ResolveToDisk(clientPath, error);
    if (!resolved) error = DiskTextToWire(error);
    return resolved;
}

std::optional<UserFolders::Resolved> UserFolders::ResolveToDisk(const std::string& wirePath, std::string& error) const {
    const auto converted = WireNameToDisk(wirePath);
    if (!converted) {
        error = "the path holds a byte that is no Windows-1253 character";
        return std::nullopt;
    }
    const std::string& clientPath = *converted;
    if (clientPath.empty()) {
        error = "empty path";
        return std::nullopt;
    }
    // Checked on the converted text; a colon anywhere, as in a drive letter, counts as absolute.
    if (clientPath[0] == '\\' || clientPath[0] == '/' || clientPath.find(':') != std::string::npos) {
        error = "absolute paths are not accepted";
        return std::nullopt;
    }
    std::vector<std::string> parts = SplitPath(clientPath);
    for (const auto& part : parts) {
        // Empty parts come from doubled separators; the NUL test matters because later calls pass
        // c_str(), which would end the name there.
        if (part.empty() || part == "." || part == ".." || part.find('\0') != std::string::npos) {
            error = "path '" + clientPath + "' is not accepted";
            return std::nullopt;
        }
    }
    // An allowed folder name may itself hold separators ("STAFF\KM123").
    for (const auto& folder : allowed_) {
        // Matching is part by part, so STAFF does not match STAFFX, and the first allowed folder
        // that matches wins. Example: with STAFF\KM123 allowed, staff/km123/docs/a.txt resolves to
        // folder STAFF\KM123 and parts [docs, a.txt].
        const std::vector<std::string> folderParts = SplitPath(folder);
        if (folderParts.size() > parts.size()) continue;
        bool match = true;
        for (std::size_t i = 0; i < folderParts.size() && match; ++i) match = Upper(folderParts[i]) == Upper(parts[i]);
        if (!match) continue;
        Resolved resolved;
        resolved.folder = folder;
        resolved.parts.assign(parts.begin() + static_cast<std::ptrdiff_t>(folderParts.size()), parts.end());
        return resolved;
    }
    error = "no access to '" + clientPath + "'";
    return std::nullopt;
}

int UserFolders::OpenDirectory(const Resolved& path, std::size_t depth, std::string& error) const {
    // The root is opened without O_NOFOLLOW, unlike every component below it; a link anywhere in
    // the chain makes openat fail and the call return -1.
    int current = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (current < 0) {
        error = SystemError("folders root " + root_);
        return -1;
    }
    std::vector<std::string> chain = SplitPath(path.folder);
    // depth chooses how many resolved parts to descend: all of them for the folder itself, one
    // fewer for the parent of a file.
    chain.insert(chain.end(), path.parts.begin(), path.parts.begin() + static_cast<std::ptrdiff_t>(depth));
    for (const auto& part : chain) {
        const int next = ::openat(current, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(current);
        if (next < 0) {
            error = SystemError("folder " + part);
            return -1;
        }
        // Each step has closed the previous descriptor, so only the returned one stays open and
        // the caller owns it.
        current = next;
    }
    return current;
}

std::optional<std::vector<FolderEntry>> UserFolders::List(const std::string& clientFolder, std::string& error) const {
    auto resolved = ResolveToDisk(clientFolder, error);
    if (!resolved) {
        error = DiskTextToWire(error);
        return std::nullopt;
    }
    const int dirFd = OpenDirectory(*resolved, resolved->parts.size(), error);
    if (dirFd < 0) {
        error = DiskTextToWire(error);
        return std::nullopt;
    }

    // Rebuilds the listed folder's name with backslashes only, the prefix of each entry's
    // fullPath.
    std::string base = resolved->folder;
    for (const auto& part : resolved->parts) base += "\\" + part;
    std::replace(base.begin(), base.end(), '/', '\\');

    std::vector<FolderEntry> entries;
    WalkTree(dirFd, [&](const std::string& name, const struct stat& st, const std::string& path) {
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return WalkOn::kNext;  // links and devices are not listed
        // Checked before adding, so at most kMaxListEntries entries are returned; skipped entries
        // do not count toward it.
        if (entries.size() >= kMaxListEntries) return WalkOn::kStop;
        // The client names entries in Windows-1253; one it could not name
        // back is left out of the listing (and out of its sub-folders).
        const auto wireFolder = DiskNameToWire(base + "\\" + path);
        const auto wireName = DiskNameToWire(name);
        if (!wireFolder || !wireName) return WalkOn::kNext;
        FolderEntry out;
        out.fullPath = *wireFolder;
        out.fileName = *wireName;
        out.isFolder = S_ISDIR(st.st_mode);
        out.size = out.isFolder ? 0 : static_cast<std::uint64_t>(st.st_size);
        out.modified = st.st_mtime;
        entries.push_back(out);
        return WalkOn::kDescend;
    });
    return entries;
}

FolderResult UserFolders::DeleteFiles(const std::string& clientFolder, const std::vector<std::string>& names,
                                      int& deleted) const {
    deleted = 0;
    FolderResult result;
    auto resolved = Resolve(clientFolder, result.error);
    if (!resolved) return result;
    // Resolve has already converted its own error; only an OpenDirectory error still needs
    // converting here.
    Fd dir(OpenDirectory(*resolved, resolved->parts.size(), result.error));
    if (dir.get() < 0) {
        result.error = DiskTextToWire(result.error);
        return result;
    }
    std::string failures;
    for (const auto& wireName : names) {
        const auto converted = WireNameToDisk(wireName);
        if (!converted) {
            failures += wireName + ": not a Windows-1253 name; ";
            continue;
        }
        const std::string& name = *converted;
        // A name must be a single entry of this folder, never a path.
        if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos) {
            failures += name + ": not a file name; ";
            continue;
        }
        struct stat st {};
        // Checked without following links, so only a plain file is removed; a folder or a link is
        // reported as no such file.
        if (::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
            failures += name + ": no such file; ";
            continue;
        }
        if (::unlinkat(dir.get(), name.c_str(), 0) != 0) {
            failures += SystemError(name) + "; ";
            continue;
        }
        ++deleted;
    }
    // ok only when every name was deleted; deleted counts those that were, even when others
    // failed.
    result.ok = failures.empty();
    result.error = DiskTextToWire(failures);
    return result;
}

int UserFolders::OpenParentOf(const std::string& clientPath, std::string& name, std::string& error) const {
    auto resolved = ResolveToDisk(clientPath, error);
    if (!resolved) return -1;
    if (resolved->parts.empty()) {
        error = "a file name is needed";
        return -1;
    }
    name = resolved->parts.back();
    return OpenDirectory(*resolved, resolved->parts.size() - 1, error);
}

std::uint64_t UserFolders::UsedBytes(const std::string& folder) const {
    const auto disk = WireNameToDisk(folder);
    return disk ? UsedBytesOnDisk(*disk) : 0;
}

std::uint64_t UserFolders::UsedBytesOnDisk(const std::string& diskFolder) const {
    std::string error;
    // Opened with no parts below the folder, so the whole allowed folder is counted, not a
    // sub-path.
    const int top = OpenDirectory(Resolved{diskFolder, {}}, 0, error);
    if (top < 0) return 0;
    std::uint64_t used = 0;
    std::size_t seen = 0;
    WalkTree(top, [&](const std::string&, const struct stat& st, const std::string&) {
        // Counts regular file sizes only; an unopenable folder counts as 0.
        if (++seen > kMaxListEntries) return WalkOn::kStop;
        if (S_ISREG(st.st_mode)) used += static_cast<std::uint64_t>(st.st_size);
        return WalkOn::kDescend;
    });
    return used;
}

FolderResult UserFolders::Put(const std::string& clientPath, const std::string& content) const {
    FolderResult result = PutOnDisk(clientPath, content);
    result.error = DiskTextToWire(result.error);
    return result;
}

FolderResult UserFolders::Get(const std::string& clientPath, std::size_t maxBytes, std::string& content) const {
    FolderResult result = GetFromDisk(clientPath, maxBytes, content);
    result.error = DiskTextToWire(result.error);
    return result;
}

FolderResult UserFolders::PutOnDisk(const std::string& clientPath, const std::string& content) const {
    FolderResult result;
    const auto resolved = ResolveToDisk(clientPath, result.error);
    if (!resolved) return result;
    std::string name;
    Fd dir(OpenParentOf(clientPath, name, result.error));
    if (dir.get() < 0) return result;
    // A transferBytes of 0 turns this check off.
    if (limits_.transferBytes > 0 && content.size() > limits_.transferBytes) {
        result.error = name + ": the file is " + std::to_string(content.size()) +
                       " bytes, over the transfer limit of " + std::to_string(limits_.transferBytes) +
                       " bytes (max_answer_bytes); it could not be fetched back";
        return result;
    }
    struct stat st {};
    // lstat of the target: a link or folder there is refused rather than replaced.
    const bool exists = ::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        result.error = name + " is not a plain file";
        return result;
    }
    if (limits_.quotaBytes > 0) {
        // The file it replaces no longer counts.
        const std::uint64_t replaced = exists ? static_cast<std::uint64_t>(st.st_size) : 0;
        const std::uint64_t used = UsedBytesOnDisk(resolved->folder);
        // Example: with 900 bytes used, replacing a 100-byte file with 300 bytes gives 1100, over
        // a quota of 1000. The quota covers the whole allowed folder, sub-folders included.
        const std::uint64_t after = (used > replaced ? used - replaced : 0) + content.size();
        if (after > limits_.quotaBytes) {
            result.error = name + ": the remote folder " + resolved->folder + " would hold " + std::to_string(after) +
                           " bytes, over its quota of " + std::to_string(limits_.quotaBytes) +
                           " bytes (folder_quota_bytes)";
            return result;
        }
    }
    // Written under a temporary name and renamed, so a broken transfer never
    // leaves a half file in place of the old one.
    std::random_device random;
    // The dot prefix and random suffix keep the temporary name apart from the target; O_EXCL makes
    // openat fail rather than reuse an existing file.
    const std::string temp = "." + name + ".part" + std::to_string(random());
    Fd out(::openat(dir.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0640));
    if (out.get() < 0) {
        result.error = SystemError(name);
        return result;
    }
    std::size_t written = 0;
    // write may store less than asked, so the loop resumes at the first unwritten byte.
    while (written < content.size()) {
        const ssize_t n = ::write(out.get(), content.data() + written, content.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            result.error = SystemError(name);
            ::unlinkat(dir.get(), temp.c_str(), 0);
            return result;
        }
        written += static_cast<std::size_t>(n);
    }
    // fsync runs first so the new content is on disk before renameat replaces the old file in one
    // step; on failure the temporary file is removed.
    if (::fsync(out.get()) != 0 || ::renameat(dir.get(), temp.c_str(), dir.get(), name.c_str()) != 0) {
        result.error = SystemError(name);
        ::unlinkat(dir.get(), temp.c_str(), 0);
        return result;
    }
    result.ok = true;
    return result;
}

FolderResult UserFolders::GetFromDisk(const std::string& clientPath, std::size_t maxBytes,
                                      std::string& content) const {
    FolderResult result;
    content.clear();
    std::string name;
    Fd dir(OpenParentOf(clientPath, name, result.error));
    if (dir.get() < 0) return result;
    // O_NOFOLLOW makes a link in place of the file fail to open.
    Fd in(::openat(dir.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (in.get() < 0) {
        result.error = SystemError(name);
        return result;
    }
    struct stat st {};
    // The check is on the descriptor actually opened, so the entry cannot change between check and
    // read.
    if (::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        result.error = name + " is not a plain file";
        return result;
    }
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        result.error = name + " is larger than the transfer limit";
        return result;
    }
    content.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < content.size()) {
        const ssize_t n = ::read(in.get(), content.data() + got, content.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    // The loop stops when read returns 0 or fails; content keeps only the bytes read.
    content.resize(got);
    result.ok = true;
    return result;
}

}  // namespace velmora::server
