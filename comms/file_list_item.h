#pragma once
// One entry of a file list (local or remote): name, size text, date and
// type, with the order the lists keep: folders first, then names without
// regard to case.

#include <QDateTime>
#include <QTreeWidgetItem>

#include <cstdint>

namespace velmora {

class FileListItem : public QTreeWidgetItem {
public:
    // bytes: -1 for a folder (no size shown).
    FileListItem(const QString& name, bool folder, std::int64_t bytes, const QDateTime& changed);

    QString Name() const { return name_; }
    bool IsFolder() const { return folder_; }
    std::int64_t Bytes() const { return bytes_; }
    bool operator<(const QTreeWidgetItem& other) const override;

    // The type text of a file name (its MIME type's description).
    static QString TypeText(const QString& name, bool folder);

private:
    QString name_;
    bool folder_;
    std::int64_t bytes_;
};

}  // namespace velmora
