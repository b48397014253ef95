// The image-list holder made at program entry.
#include "dialogs/image_holder.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// The test expects no holder before its first CreateImgF call, so it must be the first code in the
// test program to make one; later calls and ImgF must then hand back that same hidden top-level
// window.
TEST(ImageHolder, MadeOnceHiddenWithEveryPicture) {
    EXPECT_EQ(ImgF(), nullptr);
    TxImgF* holder = CreateImgF();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(CreateImgF(), holder);
    EXPECT_EQ(ImgF(), holder);
    EXPECT_FALSE(holder->isVisible());
    EXPECT_TRUE(holder->isWindow());
    using Image = TxImgF::Image;
    // Each picture must be a non-null icon that also renders at 16×16; the enum is cast to int so
    // a failure names which picture broke.
    for (Image image : {Image::kSend, Image::kFetch, Image::kDelete, Image::kUpFolder, Image::kFolder, Image::kFile}) {
        const QIcon icon = holder->Picture(image);
        EXPECT_FALSE(icon.isNull()) << static_cast<int>(image);
        EXPECT_FALSE(icon.pixmap(16, 16).isNull()) << static_cast<int>(image);
    }
    // Send and fetch point opposite ways: different pictures.
    EXPECT_NE(holder->Picture(Image::kSend).pixmap(16, 16).toImage(),
              holder->Picture(Image::kFetch).pixmap(16, 16).toImage());
    // File names that need not exist anywhere must still get an icon, whatever their extension.
    EXPECT_FALSE(holder->FileTypeIcon(QStringLiteral("notes.txt")).isNull());
    EXPECT_FALSE(holder->FileTypeIcon(QStringLiteral("no_such_remote_file.pdf")).isNull());
    // A name ending in a backslash must get exactly the folder picture.
    EXPECT_EQ(holder->FileTypeIcon(QStringLiteral("ΕΡΓΑΣΙΕΣ\\")).pixmap(16, 16).toImage(),
              holder->Picture(Image::kFolder).pixmap(16, 16).toImage());
}

}  // namespace
}  // namespace velmora
