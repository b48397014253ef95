/*
 * Keeps one hidden holder widget behind a guarded static pointer. Its picture names map to the
 * current style's standard icons, and file icons come from the platform icon provider.
 */
#include "dialogs/image_holder.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QPointer>
#include <QStyle>

namespace velmora {

namespace {

// QPointer clears itself when the holder is deleted, so ImgF answers null after quit and
// CreateImgF would make a new one.
QPointer<TxImgF>& HolderRef() {
    static QPointer<TxImgF> holder;
    return holder;
}

}  // namespace

TxImgF::TxImgF(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("xImgF"));
    // Never drawn even if shown; the widget exists only to give Picture a style to ask for icons.
    setAttribute(Qt::WA_DontShowOnScreen);
    hide();
}

QIcon TxImgF::Picture(Image image) const {
    QStyle::StandardPixmap which = QStyle::SP_FileIcon;
    switch (image) {
        case Image::kSend: which = QStyle::SP_ArrowRight; break;
        case Image::kFetch: which = QStyle::SP_ArrowLeft; break;
        case Image::kDelete: which = QStyle::SP_TrashIcon; break;
        case Image::kUpFolder: which = QStyle::SP_FileDialogToParent; break;
        case Image::kFolder: which = QStyle::SP_DirIcon; break;
        case Image::kFile: which = QStyle::SP_FileIcon; break;
    }
    return style()->standardIcon(which, nullptr, this);
}

QIcon TxImgF::FileTypeIcon(const QString& fileName) const {
    if (fileName.endsWith(QLatin1Char('/')) || fileName.endsWith(QLatin1Char('\\'))) return Picture(Image::kFolder);
    const QFileIconProvider provider;
    // The type is read from the name alone, so a remote file gets its icon too.
    const QIcon icon = provider.icon(QFileInfo(fileName));
    // When the provider has no icon for the type, the plain file picture is used instead.
    return icon.isNull() ? Picture(Image::kFile) : icon;
}

TxImgF* CreateImgF() {
    if (HolderRef().isNull()) {
        HolderRef() = new TxImgF();
        // A window cannot be the application's child; it goes when the loop ends.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, HolderRef().data(), &QObject::deleteLater);
    }
    return HolderRef().data();
}

TxImgF* ImgF() { return HolderRef().data(); }

}  // namespace velmora
