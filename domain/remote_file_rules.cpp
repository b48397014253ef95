/*
 * Pure helpers for the two-pane file windows, with no state. They produce size texts, step and
 * join local paths with "/", and pick out remote listing rows by comparing each row's full path
 * with the remote folder plus a trailing backslash. They also check the web announcement's
 * file-name lengths and extensions.
 */
#include "domain/remote_file_rules.h"

#include "util/dates.h"

#include <cmath>

namespace velmora {

QString FileSizeText(std::int64_t bytes) {
    // Example: 300 bytes gives "1"; 1536 bytes is 1.5 KB, which std::round takes away from zero to
    // 2.
    if (bytes <= 0) return QStringLiteral("0");
    if (bytes < 512) return QStringLiteral("1");
    return FormatNum(QStringLiteral("#,#0"), std::round(static_cast<double>(bytes) / 1024.0));
}

QString ParentFolder(const QString& path) {
    QString p = path;
    // A trailing separator names the same folder: drop it and step up.
    while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) p.chop(1);
    const qsizetype last = p.lastIndexOf(QLatin1Char('/'));
    if (last < 0) return QString();
    // A path whose only separator is the leading one steps up to the root: "/home" gives "/". The
    // root "/" itself is kept by the loop's size check and also returns "/".
    if (last == 0) return QStringLiteral("/");
    return p.left(last);
}

QString JoinPath(const QString& folder, const QString& name) {
    if (folder.isEmpty()) return name;
    // An empty folder yields the bare name, and a folder already ending in "/" gets no second
    // separator.
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QString RemoteFolderText(const QString& remoteDir) {
    // Remote folders use "\" rather than the local "/"; a folder already ending in it is returned
    // unchanged.
    return remoteDir.endsWith(QLatin1Char('\\')) ? remoteDir : remoteDir + QLatin1Char('\\');
}

bool IsDirectRemoteFile(const QString& fullPath, const QString& attributes, const QString& remoteDir) {
    // Both paths are upper-cased, so case never matters. Rows whose attribute text is "D" (after
    // trimming, in any case) are left out.
    return fullPath.toUpper() == RemoteFolderText(remoteDir).toUpper() &&
           attributes.trimmed().toUpper() != QLatin1String("D");
}

QString DeleteFilesQuestion(int count) {
    return QStringLiteral("Είστε σίγουροι ότι θέλετε να διαγράψετε ") + QString::number(count) +
           QStringLiteral(" αρχείο(α)?");
}

QString WebFileNameTooLongText() {
    return QStringLiteral("Όνομα αρχείων μέχρι ") + QString::number(kWebFileNameMax) + QStringLiteral(" χαρακτήρες");
}

QString JoinedWebFileNames(const QStringList& names, bool* tooLong) {
    const QString joined = names.join(QLatin1Char(';'));
    // The limit applies to the joined text, separators included: two 16-character names join to 33
    // characters and are refused.
    const bool over = joined.size() > kWebFileNameMax;
    if (tooLong) *tooLong = over;
    return over ? QString() : joined;
}

bool AnyWebFileNameTooLong(const QStringList& names) {
    for (const QString& n : names)
        if (n.size() > kWebFileNameMax) return true;
    return false;
}

QString FileExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Uses the text after the last dot: "a.tar.gz" gives "GZ". A name ending in a dot, or without
    // any dot, gives empty.
    return dot < 0 ? QString() : name.mid(dot + 1).toUpper();
}

bool IsKnownPictureName(const QString& name) {
    static const QStringList known = {QStringLiteral("JPG"), QStringLiteral("JPEG"), QStringLiteral("GIF"),
                                      QStringLiteral("BMP")};
    return known.contains(FileExtension(name));
}

bool IsKnownHtmlName(const QString& name) {
    const QString ext = FileExtension(name);
    return ext == QLatin1String("HTM") || ext == QLatin1String("HTML");
}

QStringList WithPublishedFiles(QStringList files, const QString& picture, const QString& html) {
    // Appends the picture and then the HTML file after the existing entries; empty names are
    // skipped.
    for (const QString& name : {picture, html})
        if (!name.isEmpty() && !files.contains(name)) files.append(name);
    return files;
}

}  // namespace velmora
