/*
 * Builds one row of a file list, filling the name, size, date and type columns and an icon, and
 * orders rows with folders first, then by name without regard to case. The type text comes from
 * the MIME database, matched by extension only.
 */
#include "comms/file_list_item.h"

#include <QMimeDatabase>

#include "dialogs/image_holder.h"
#include "domain/remote_file_rules.h"
#include "util/dates.h"

namespace velmora {

FileListItem::FileListItem(const QString& name, bool folder, std::int64_t bytes, const QDateTime& changed)
    : name_(name), folder_(folder), bytes_(bytes) {
    setText(0, name);
    setText(1, folder ? QString() : FileSizeText(bytes));
    setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    setText(2, changed.isValid() ? DateTimeStr(changed) : QString());
    setText(3, TypeText(name, folder));
    if (TxImgF* images = ImgF())
        setIcon(0, folder ? images->Picture(TxImgF::Image::kFolder) : images->FileTypeIcon(name));
}

bool FileListItem::operator<(const QTreeWidgetItem& other) const {
    const auto* o = dynamic_cast<const FileListItem*>(&other);
    // Items of another class fall back to Qt's default comparison.
    if (o == nullptr) return QTreeWidgetItem::operator<(other);
    // When only one side is a folder, returning folder_ makes the folder less than the file and
    // the file not less than the folder.
    if (folder_ != o->folder_) return folder_;
    return name_.compare(o->name_, Qt::CaseInsensitive) < 0;
}

QString FileListItem::TypeText(const QString& name, bool folder) {
    if (folder) return QStringLiteral("Φάκελος");
    // Built on the first call and shared by every later one.
    static const QMimeDatabase mimes;
    const QMimeType type = mimes.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    return type.isDefault() ? QStringLiteral("Αρχείο") : type.comment();
}

}  // namespace velmora
