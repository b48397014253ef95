#pragma once
// TxImgF, the image-list holder: a hidden window made once at program entry
// that keeps the pictures the windows share (the send, fetch and delete
// buttons and the file icons of the remote-file windows), so every window
// shows the same ones.

#include <QIcon>
#include <QString>
#include <QWidget>

namespace velmora {

class TxImgF : public QWidget {
    Q_OBJECT
public:
    enum class Image { kSend, kFetch, kDelete, kUpFolder, kFolder, kFile };

    explicit TxImgF(QWidget* parent = nullptr);

    QIcon Picture(Image image) const;
    // The system's small icon for the type of the named file (by its
    // extension; the file need not exist), a folder's for a name ending in
    // "/" or "\".
    QIcon FileTypeIcon(const QString& fileName) const;
};

// Creates the holder on the first call (hidden, owned by the application);
// later calls answer the same one.
TxImgF* CreateImgF();
// The holder; null before CreateImgF.
TxImgF* ImgF();

}  // namespace velmora
