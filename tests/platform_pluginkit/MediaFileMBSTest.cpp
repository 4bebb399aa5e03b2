/*
 * Checks that an item is told as picture, movie or neither, by its extension where that is clear
 * and by its content where it is not. Each table writes small files into a temporary folder and
 * puts both questions to every item, so a wrong yes to the other question shows too.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/pluginkit/MediaFileMBS.h"
#include "support/FileFixture.h"

using pluginkit::IsMovieFileMBS;
using pluginkit::IsPictureFileMBS;
using testfs::TempDir;
using testfs::WriteFile;

namespace {

// The length is explicit because NUL bytes would end a plain C string. The 24 bytes are the 8-byte
// signature, the chunk length and type, and a width and height of 1; the rest of the literal is
// left out.
const std::string kPng("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0", 24);
// The leading size field, 0x18 = 24, matches the whole length. The literal is split after \x18
// because the f of ftyp would otherwise be read as another hex digit.
const std::string kMp4(
    "\0\0\0\x18"
    "ftypisom\0\0\x02\0isomiso2",
    24);
const std::string kAvi(
    "RIFF\x24\0\0\0"
    "AVI LIST",
    16);

// An MPEG transport stream: sync byte 0x47 at the start of every 188-byte packet.
std::string TransportStream()
{
    // Six packets make 1128 bytes; the 0xFF filler keeps 0x47 to the packet starts, 0, 188 and so
    // on to 940.
    std::string ts(188 * 6, '\xFF');
    for (size_t i = 0; i < ts.size(); i += 188) ts[i] = 0x47;
    return ts;
}

}   // namespace

TEST(MediaFileMBS, PictureAndMovieKindsByNameThenContent)
{
    TempDir t;
    struct Row {
        const char* name;
        std::string content;
        bool picture, movie;
    } rows[] = {
        {"photo.png", kPng, true, false},
        {"PHOTO.JPG", "not really a jpeg", true, false},   // the extension decides, in any case
        {"notes.txt", kPng, false, false},                 // a text name with picture bytes
        {"drawing.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>", true, false},
        {"clip.mp4", kMp4, false, true},
        {"clip.mkv", "", false, true},
        {"clip.mov", "x", false, true},
        {"song.mp3", "ID3", false, false},
        {"png-without-extension", kPng, true, false},
        {"mp4-without-extension", kMp4, false, true},
        {"clip.unknownextension", kAvi, false, true},
        {"plain-without-extension", "just words\n", false, false},
        {"empty", "", false, false},
        {"stream.ts", TransportStream(), false, true},   // ".ts" is also a translation file
        {"strings.ts", "<?xml version=\"1.0\"?>\n<!DOCTYPE TS>\n<TS version=\"2.1\"></TS>\n", false, false},
        {"nonutf8-\xff.png", kPng, true, false},
    };
    for (const Row& r : rows) WriteFile(t / r.name, r.content);
    for (const Row& r : rows) {
        EXPECT_EQ(IsPictureFileMBS(t.Item(r.name)), r.picture) << r.name;
        EXPECT_EQ(IsMovieFileMBS(t.Item(r.name)), r.movie) << r.name;
    }
}

// Only a regular file is a picture or movie; nothing else is opened (a FIFO would block).
TEST(MediaFileMBS, FoldersMissingItemsAndSpecialFilesAreNeither)
{
    TempDir t;
    WriteFile(t / "photo.png", kPng);
    testfs::MakeDir(t / "album.png");
    // The link's own name has no extension, so the yes expected for it has to come from photo.png.
    ASSERT_EQ(::symlink((t / "photo.png").c_str(), (t / "alias").c_str()), 0);
    ASSERT_EQ(::symlink((t / "gone.png").c_str(), (t / "broken.png").c_str()), 0);
    ASSERT_EQ(::mkfifo((t / "pipe.mp4").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((t / "pipe").c_str(), 0600), 0);
    struct Row {
        const char* name;
        bool picture;
    } rows[] = {
        {"alias", true},   // an alias answers for its target
        {"album.png", false}, {"broken.png", false}, {"missing.png", false}, {"pipe.mp4", false}, {"pipe", false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(IsPictureFileMBS(t.Item(r.name)), r.picture) << r.name;
        EXPECT_FALSE(IsMovieFileMBS(t.Item(r.name))) << r.name;
    }
    EXPECT_FALSE(IsPictureFileMBS(nullptr));
    EXPECT_FALSE(IsMovieFileMBS(nullptr));
}
