/*
 * Shows five kinds of item in the preview window one after another and checks which kind of view
 * each gets. The whole list goes in once, and ShowIndex then steps through it, so each index below
 * is a position in that list.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QWidget>

#include "support/FileFixture.h"
#include "platform/finder/PreviewWindow.h"

using namespace testfs;

TEST(PreviewWindowTest, ShowsImagesTextAndOtherwiseAnIconWithFacts)
{
    TempDir dir;
    QImage big(2000, 1000, QImage::Format_ARGB32);
    big.fill(Qt::red);
    ASSERT_TRUE(big.save(QString::fromStdString(dir / "photo.png")));
    WriteFile(dir / "notes.txt", std::string(10000, 'a'));
    // The length is given because the data starts with a NUL byte: 4 control bytes and 6 letters
    // make 10.
    WriteFile(dir / "blob.bin", std::string("\0\1\2\3binary", 10));
    MakeFifo(dir / "pipe.txt");
    MakeDir(dir / "folder");

    finder::PreviewWindow::Show(
        {dir / "photo.png", dir / "notes.txt", dir / "blob.bin", dir / "pipe.txt", dir / "folder"});
    ASSERT_TRUE(finder::PreviewWindow::IsOpen());
    EXPECT_EQ(finder::PreviewWindow::ShownKind(), "image");
    auto* view = finder::PreviewWindow::Widget()->findChildren<QLabel*>().at(0);
    QSize shown = view->pixmap().size();
    // 2000 wide shrinks to 512, a factor of 0.256, which takes the height from 1000 to 256.
    EXPECT_EQ(shown, QSize(512, 256)) << "scaled to fit, proportions kept";

    finder::PreviewWindow::ShowIndex(1);
    EXPECT_EQ(finder::PreviewWindow::ShownKind(), "text");
    EXPECT_EQ(finder::PreviewWindow::ShownText().size(), 4096u) << "only the head of the text";

    finder::PreviewWindow::ShowIndex(2);
    EXPECT_EQ(finder::PreviewWindow::ShownKind(), "icon");
    EXPECT_EQ(finder::PreviewWindow::ShownText().substr(0, 9), "blob.bin\n");

    finder::PreviewWindow::ShowIndex(3);   // a FIFO is never opened for reading
    EXPECT_EQ(finder::PreviewWindow::ShownKind(), "icon");

    finder::PreviewWindow::ShowIndex(4);
    EXPECT_EQ(finder::PreviewWindow::ShownText(), "folder\n\nFolder");

    // An empty list closes the window.
    finder::PreviewWindow::Show({});
    EXPECT_FALSE(finder::PreviewWindow::IsOpen());
}
