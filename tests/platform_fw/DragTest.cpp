/*
 * Checks what a drag carries and who may take it. TwoCanvasWindow drags a list of files from one
 * canvas to the other and logs what arrives, element by element. Other tests build a DragItem
 * directly, send it through MIME data as this process and as another one would read it, or drop it
 * on a control limited to one file type. Paths are compared as raw bytes throughout, so several
 * names hold bytes that are not UTF-8.
 */
#include "support/GuiFixture.h"

#include <QMimeData>

#include "platform/fw/controls/Canvas.h"
#include "platform/fw/gui/DragItem.h"
#include "platform/fw/files/FolderItem.h"
#include "support/FileFixture.h"
#include "support/TestHarness.h"

using namespace fw;

namespace {

// One element as the target read it. The path is empty when the element had no file.
struct Dropped {
    std::string path;
    std::string trvx;
};

// The source covers 10 to 110 across and the target 150 to 250, both 10 to 110 down. The mouse and
// drop points in the first test rely on this.
class TwoCanvasWindow : public Window {
public:
    Ref<Canvas> from, to;
    std::vector<std::string> files;   // what the source drags
    std::vector<Dropped> dropped;
    int32_t dropAction = -1;
    int32_t dragResult = -1;
    TwoCanvasWindow() { Construct(); }

protected:
    void Layout() override
    {
        Width = 300;
        Height = 120;
    }
    void CreateControls() override
    {
        from = Put<Canvas>(*this, 10, 10, 100, 100);
        from->Name = "From";
        to = Put<Canvas>(*this, 150, 10, 100, 100);
        to->Name = "To";
    }
    void BindEvents() override
    {
        from->MouseDown = [](int32_t, int32_t) { return true; };
        from->MouseDrag = [this](int32_t, int32_t) {
            Ref<DragItem> d;
            for (size_t i = 0; i < files.size(); ++i) {
                // The first file creates the drag and the later ones add elements to it. A new
                // element becomes the current one, so the two lines below write to it. The second
                // file's rectangle starts at 10 + 20 * 1 = 30.
                if (!d) d = from->NewDragItem(10, 10 + 20 * static_cast<int32_t>(i), 32, 16);
                else d->AddItem(10, 10 + 20 * static_cast<int32_t>(i), 32, 16);
                // The index travels as private data, so the target can show that each path arrived
                // with its own data.
                d->PrivateMacData("trvx", std::to_string(i));
                d->FolderItem = fw::New<FolderItem>(files[i]);
            }
            // With no files there is no drag to start, and dragResult keeps its -1. Otherwise Drag
            // returns after the target's DropObject has run.
            if (d) dragResult = d->Drag();
        };
        to->AcceptFileDrop("any");
        to->DropObject = [this](Ref<DragItem> d, int32_t action) {
            dropAction = action;
            // A drag arrives standing on its first element, so that one is read before NextItem is
            // asked. A while loop would lose it.
            do {
                Ref<FolderItem> f = d->FolderItem();
                dropped.push_back({f ? f->NativePath() : std::string(), d->MacData("trvx")});
            } while (d->NextItem());
        };
    }
};

class DragTest : public GuiTest {
protected:
    testfs::TempDir tmp;
    // An empty file in the temporary folder; its raw-byte path.
    std::string MakeFile(const std::string& name)
    {
        tmp.File(name);
        return tmp / name;
    }
};

}   // namespace

TEST_F(DragTest, InProcessDragOfTwoFilesDeliversBothWithTheirPrivateData)
{
    auto w = fw::New<TwoCanvasWindow>();
    w->files = {MakeFile("one.txt"), MakeFile("two \xff.png")};
    // The drop point has to be waiting before the mouse moves, since Drag runs to its end inside
    // the MouseDrag event.
    test::DropNextDragAt(*w, 200, 60, kDragActionMove);
    test::MouseDown(*w, 20, 20);
    test::MouseDrag(*w, 40, 40);
    test::MouseUp(*w, 40, 40);
    ASSERT_EQ(w->dropped.size(), 2u);
    EXPECT_EQ(w->dropped[0].path, w->files[0]);
    EXPECT_EQ(w->dropped[0].trvx, "0");
    EXPECT_EQ(w->dropped[1].path, w->files[1]);   // raw bytes, not valid UTF-8
    EXPECT_EQ(w->dropped[1].trvx, "1");
    EXPECT_EQ(w->dropAction, kDragActionMove);
    EXPECT_EQ(w->dragResult, kDragActionMove);   // Drag returned after the drop
}

TEST_F(DragTest, DropsFromOtherProgramsKeepRawPathsAndSkipRemoteOnes)
{
    std::string odd = MakeFile("caf\xe9 %41.txt");   // Latin-1 byte and a literal "%41"
    QMimeData mime;
    QByteArray raw(odd.data(), static_cast<qsizetype>(odd.size()));
    // Percent signs are encoded too, so the literal "%41" travels as "%2541" and must be decoded
    // exactly once; twice would give "A". Slashes are left alone to keep the path's separators.
    QByteArray list =
        "# comment\r\n"
        "file://" +
        raw.toPercentEncoding("/") +
        "\r\n"
        "file://otherhost/etc/passwd\r\n"
        "http://example.com/x.txt\r\n";
    mime.setData("text/uri-list", list);
    Ref<DragItem> d = DragItem::FromMimeData(mime);
    // Of the four lines only the local file counts. The comment, the file on another host and the
    // web address add no element.
    ASSERT_EQ(d->ItemCount(), 1);
    ASSERT_TRUE(d->FolderItem());
    EXPECT_EQ(d->FolderItem()->NativePath(), odd);
    EXPECT_FALSE(d->NextItem());

    // The same drag as this program puts it out: inside the process it reads back element
    // by element, private data included; another process sees the file and no private data.
    auto out = fw::New<DragItem>(0, 0, 10, 10);
    out->FolderItem = fw::New<FolderItem>(odd);
    out->PrivateMacData("trvx", "7");
    // The second element gets no file. The data set after this call belongs to it: private "8" and
    // public "public".
    out->AddItem(0, 10, 10, 10);
    out->PrivateMacData("trvx", "8");
    out->MacData("TEXT", "public");
    // ToMimeData hands over ownership, so the pointer is wrapped at once.
    std::unique_ptr<QMimeData> m(out->ToMimeData());
    Ref<DragItem> same = DragItem::FromMimeData(*m);
    ASSERT_EQ(same->ItemCount(), 2);
    EXPECT_EQ(same->FolderItem()->NativePath(), odd);
    EXPECT_EQ(same->PrivateMacData("trvx"), "7");
    ASSERT_TRUE(same->NextItem());
    EXPECT_EQ(same->PrivateMacData("trvx"), "8");

    QMimeData copy;   // as another process would see it: formats only
    // Copies just the formats and their bytes. Whatever the original object holds beyond those is
    // lost here, as it is between processes.
    for (const QString& f : m->formats()) copy.setData(f, m->data(f));
    Ref<DragItem> back = DragItem::FromMimeData(copy);
    // The element without a file still arrives as an element, so the count and the order hold.
    ASSERT_EQ(back->ItemCount(), 2);
    EXPECT_EQ(back->FolderItem()->NativePath(), odd);
    EXPECT_FALSE(back->MacDataAvailable("trvx"));
    EXPECT_EQ(back->PrivateMacData("trvx"), "");
    ASSERT_TRUE(back->NextItem());
    EXPECT_FALSE(back->FolderItemAvailable());
    EXPECT_EQ(back->MacData("TEXT"), "public");
    // Public data cannot be read as private, even under the same type code.
    EXPECT_EQ(back->PrivateMacData("TEXT"), "");
}

TEST_F(DragTest, ControlsTakeOnlyTheFileTypesTheyAccept)
{
    FileTypes::Define("TextFile", "TEXT", "????", {".txt"});
    auto w = fw::New<TwoCanvasWindow>();
    // Takes the 10 by 10 corner, which ends where the source canvas begins, so (5, 5) meets no
    // other control.
    auto only = fw::New<Canvas>();
    only->Left = 0;
    only->Top = 0;
    only->Width = 10;
    only->Height = 10;
    w->AddControl(only);
    int drops = 0;
    only->AcceptFileDrop("TextFile");
    only->DropObject = [&](Ref<DragItem>, int32_t) { ++drops; };

    // The upper-case name is there because the ".txt" extension must match without regard to case.
    struct Case {
        const char* name;
        bool taken;
    } cases[] = {{"notes.txt", true}, {"NOTES.TXT", true}, {"picture.png", false}};
    for (const auto& c : cases) {
        auto d = fw::New<DragItem>(0, 0, 1, 1);
        d->FolderItem = fw::New<FolderItem>(MakeFile(c.name));
        int32_t r = test::DropAt(*w, 5, 5, d);
        // A drop that nobody takes comes back as kDragActionDefault.
        EXPECT_EQ(r != kDragActionDefault, c.taken) << c.name;
    }
    EXPECT_EQ(drops, 2);
    // Private data alone is no file: a file-only control refuses it.
    auto priv = fw::New<DragItem>(0, 0, 1, 1);
    priv->PrivateMacData("trvx", "1");
    EXPECT_EQ(test::DropAt(*w, 5, 5, priv), kDragActionDefault);
}
