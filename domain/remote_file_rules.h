#pragma once
// Rules of the two-pane file windows (remote files, web announcements):
// size texts, the parent-folder step of local paths (Linux form), which
// listing rows are files directly in the remote folder, and the file-name
// checks of the web announcement. Pure functions over plain values.

#include <QString>
#include <QStringList>

#include <cstdint>

namespace velmora {

// A file's size in kilobytes as the lists show it: 0 bytes "0", 1 to 511
// bytes "1", otherwise bytes / 1024 rounded, with thousands separators.
QString FileSizeText(std::int64_t bytes);

// The folder above a local path: "/home/u/Data/AB" -> "/home/u/Data";
// a trailing separator is dropped first; the root stays the root; a path
// without a separator has none (empty).
QString ParentFolder(const QString& path);
// A folder path followed by a name, with one separator between them.
QString JoinPath(const QString& folder, const QString& name);
// The remote folder as the server names it, with its trailing "\".
QString RemoteFolderText(const QString& remoteDir);
// A listing row belongs to the remote list when it is a file directly in
// the remote folder (its FullPath is the folder with "\", in any case).
bool IsDirectRemoteFile(const QString& fullPath, const QString& attributes, const QString& remoteDir);
// The yes/no question before deleting remote files.
QString DeleteFilesQuestion(int count);

// Web announcements: file names of at most this many characters.
inline constexpr int kWebFileNameMax = 32;
QString WebFileNameTooLongText();
// The names dropped on the HTML or picture edit, joined with ";"; empty with
// *tooLong set when the joined text passes the limit.
QString JoinedWebFileNames(const QStringList& names, bool* tooLong);
// Whether any one name passes the limit.
bool AnyWebFileNameTooLong(const QStringList& names);
// The extension of a file name without the dot, in capitals.
QString FileExtension(const QString& name);
bool IsKnownPictureName(const QString& name);  // JPG, JPEG, GIF, BMP
bool IsKnownHtmlName(const QString& name);     // HTM, HTML
// The further-files list once the picture and the HTML file are added (each
// only when not empty and not there yet).
QStringList WithPublishedFiles(QStringList files, const QString& picture, const QString& html);

}  // namespace velmora
