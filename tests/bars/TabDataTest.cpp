/*
 * Checks a single tab without a bar or window: the tests build a TabData, set its state and look
 * at what it stores or at the pixels of the picture Image() returns. Each state has a face of one
 * plain colour, so a single pixel tells which face was drawn. The label shortening is checked
 * apart from any tab, measured with the same graphics that it is given.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

#include "bars/LabelFit.h"
#include "bars/TabData.h"
#include "SolidPicture.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/Exceptions.h"
#include "platform/fw/values/Text.h"
#include "support/FileFixture.h"

using fw::Color;
using fw::Ref;

namespace {

// Each face has a channel at 200, above the limit of 120 in FirstInkColumn, so a face is never
// taken for label ink.
const Color kOn(200, 0, 0), kDefault(0, 200, 0), kOnOver(0, 0, 200), kOver(200, 200, 0);

Ref<TabData> Tab(const std::string& label = "")
{
    auto t = fw::New<TabData>(label);
    t->TabWidth = 150;
    t->Height = 24;
    // The order is selected, default, selected and hovered, hovered; swapping two arguments would
    // swap the colours the tests expect.
    t->SetPictures(Solid(150, 24, kOn), Solid(150, 24, kDefault), Solid(150, 24, kOnOver), Solid(150, 24, kOver));
    return t;
}

// The first column from the left with a dark pixel (the label's ink), -1 when none.
int32_t FirstInkColumn(const Ref<fw::Picture>& p, int32_t from = 0)
{
    for (int32_t x = from; x < p->Width(); ++x)
        for (int32_t y = 0; y < p->Height(); ++y) {
            const Color c = p->RGBSurface().Pixel(x, y);
            // All three channels must be dark. Pale edges of smoothed letters don't count, so the
            // column found may lie slightly right of where the glyph begins.
            if (c.Red < 120 && c.Green < 120 && c.Blue < 120) return x;
        }
    return -1;
}

}   // namespace

TEST(TabData, OptionsAnswerMinusOneUntilStoredAndKeepTheLastValue)
{
    auto t = Tab();
    EXPECT_EQ(t->GetTabOption("View").Type(), fw::Variant::TypeInteger);
    EXPECT_EQ(t->GetTabOption("View").IntegerValue(), -1);
    t->AddTabOption("View", 2);
    t->AddTabOption("View", 3);
    // A second name shows that options are kept apart: "View" must still answer 3 after "Size" is
    // stored.
    t->AddTabOption("Size", 32);
    EXPECT_EQ(t->GetTabOption("View").IntegerValue(), 3);
    EXPECT_EQ(t->GetTabOption("Size").IntegerValue(), 32);
}

TEST(TabData, LeftIsNeverBelowOne)
{
    struct Row {
        int32_t written, read;
    } rows[] = {{0, 1}, {-150, 1}, {1, 1}, {150, 150}};
    auto t = Tab();
    for (const Row& r : rows) {
        // One tab takes all the writes in turn, so the last row also shows that a value raised to
        // 1 doesn't stick: 150 is read back as 150.
        t->left(r.written);
        EXPECT_EQ(t->left(), r.read) << r.written;
    }
}

TEST(TabData, TheStatePictureFollowsSelectionAndHover)
{
    struct Row {
        bool selected, rollover;
        Color face;
    } rows[] = {{true, true, kOnOver}, {true, false, kOn}, {false, true, kOver}, {false, false, kDefault}};
    for (const Row& r : rows) {
        auto t = Tab();
        t->Selected = r.selected;
        t->Rollover = r.rollover;
        // Column 140 in row 2 lies near the right end and the top edge, clear of badges and short
        // labels, so it shows the bare face.
        EXPECT_EQ(t->Image()->RGBSurface().Pixel(140, 2), r.face) << r.selected << r.rollover;
    }
}

TEST(TabData, TheComposedPictureIsKeptUntilTheTabChangesOrAnUpdateIsAsked)
{
    auto t = Tab("Docs");
    Ref<fw::Picture> first = t->Image();
    // The Refs are compared, so this asks for the same picture object, not just equal pixels.
    EXPECT_EQ(t->Image(), first) << "nothing changed: the picture is kept";
    t->Selected = true;
    Ref<fw::Picture> selected = t->Image();
    EXPECT_NE(selected, first) << "a picture never shows a state the tab has left";
    EXPECT_EQ(selected->RGBSurface().Pixel(140, 2), kOn);
    EXPECT_EQ(t->Image(), selected);
    // Image() doesn't clear this flag: while it is set, two calls in a row give two separate
    // pictures.
    t->NeedsUpdate = true;
    Ref<fw::Picture> second = t->Image();
    EXPECT_NE(second, selected);
    EXPECT_NE(t->Image(), second);
    EXPECT_EQ(second->RGBSurface().Pixel(140, 2), kOn);
}

TEST(TabData, TheLabelStartsAfterTheBadgesWhenLeftAligned)
{
    struct Row {
        int32_t badges;
        // The label begins after a margin of 4 pixels; with one 12-pixel badge it begins at 4 + 12
        // + 4 = 20.
        int32_t labelAt;
    } rows[] = {{0, 4}, {1, 20}};
    for (const Row& r : rows) {
        auto t = Tab("HH");
        // 1 means left aligned. Tab() leaves the alignment alone, and the next test relies on that
        // default being centred.
        t->LabelAlign = 1;
        for (int32_t i = 0; i < r.badges; ++i) t->AddCustomPicture(Solid(12, 12, Color(255, 255, 255)));
        Ref<fw::Picture> p = t->Image();
        const int32_t ink = FirstInkColumn(p);
        EXPECT_GE(ink, r.labelAt) << r.badges;
        // Two pixels of slack cover the blank space a glyph may have before its first dark column.
        EXPECT_LE(ink, r.labelAt + 2) << r.badges;
        if (r.badges) {
            // White at column 4 and the face at column 3 pin the badge's left edge to the margin.
            EXPECT_EQ(p->RGBSurface().Pixel(4, 12), Color(255, 255, 255));
            EXPECT_EQ(p->RGBSurface().Pixel(3, 12), kDefault);
            EXPECT_EQ(t->CustomPictures[0]->Data, "") << "a badge added this way is not clickable";
        }
    }
}

// A centred label too long for the room beside a badge (a tab's close box) is shortened and
// moved right of it, never drawn under it; one that fits stays centred.
TEST(TabData, ACentredLabelKeepsClearOfTheBadges)
{
    struct Row {
        std::string label;
        bool centred;   // as wide as it is, the label sits in the middle of the tab
    } rows[] = {{"HH", true}, {"slow (being looked for) and then some more", false}};
    for (const Row& r : rows) {
        auto t = Tab(r.label);
        t->AddCustomPicture(Solid(12, 12, Color(255, 255, 255)));
        Ref<fw::Picture> p = t->Image();
        const int32_t ink = FirstInkColumn(p);
        int32_t last = -1;
        // Steps from one inked column to the next, so last ends at the rightmost. Without any ink
        // the search gives -1, the loop doesn't run, and the check on ink below fails.
        for (int32_t x = ink; x >= 0 && x < p->Width(); x = FirstInkColumn(p, x + 1)) last = x;
        // The badge fills columns 4 to 15, so 16 is the first column clear of it.
        EXPECT_GE(ink, 16) << r.label << ": the label is drawn under the badge";
        EXPECT_LT(last, t->TabWidth) << r.label;
        if (r.centred) {
            // ink + last is twice the label's middle, so it should come near the tab width: ink at
            // 67 and last at 83 give 150. A difference of 4 in the sum is 2 pixels off centre.
            EXPECT_LE(std::abs((ink + last) - t->TabWidth), 4) << r.label;
        }
    }
}

TEST(TabData, TheSelectedAndHoveredOutlineShapesEveryState)
{
    auto t = Tab("x");
    // The outline: the left 10 columns transparent.
    auto onOver = Solid(150, 24, kOnOver);
    auto mask = onOver->Mask(true);
    // White in a mask means transparent, so the fill cuts columns 0 to 9 out of the outline.
    mask->Graphics()->ForeColor = Color(255, 255, 255);
    mask->Graphics()->FillRect(0, 0, 10, 24);
    t->SetPictures(t->TabPicOn, t->TabPicDefault, onOver, t->TabPicOver);
    // The tab is neither selected nor hovered and its default face has no gap, so the transparent
    // column 5 can only come from the mask of the selected and hovered picture.
    const QImage shown = t->Image()->Composited();
    EXPECT_EQ(qAlpha(shown.pixel(5, 12)), 0);
    EXPECT_EQ(qAlpha(shown.pixel(140, 2)), 255);
}

// Drawing with pictures missing neither stops the program nor throws: the tab is drawn
// without them.
TEST(TabData, MissingPicturesDrawWithout)
{
    auto bare = fw::New<TabData>("bare");
    bare->TabWidth = 150;
    bare->Height = 24;
    Ref<fw::Picture> p;
    EXPECT_NO_THROW(p = bare->Image());
    ASSERT_TRUE(p);
    // Passes in two ways: the picture has no mask at all, or its mask doesn't hide this pixel.
    EXPECT_FALSE(p->HasMask() && qAlpha(p->Composited().pixel(140, 2)) == 0);

    auto noOutline = Tab("x");
    // This picture is both the outline for every state and the face of a selected, hovered tab, so
    // that state now lacks both.
    noOutline->TabPicOnOver = nullptr;
    noOutline->Selected = noOutline->Rollover = true;
    EXPECT_NO_THROW(p = noOutline->Image());
    ASSERT_TRUE(p);
    EXPECT_EQ(qAlpha(p->Composited().pixel(140, 2)), 255) << "drawn unmasked";
}

TEST(TabData, TheLabelComesFromTheFolderAndOutlivesIt)
{
    testfs::TempDir dir;
    dir.Dir("Projects");
    const std::string path = dir / "Projects";
    auto t = Tab("old");
    t->SetFile(fw::New<fw::FolderItem>(path));
    EXPECT_EQ(t->Label, "Projects");
    ASSERT_EQ(rmdir(path.c_str()), 0);
    // Forces a new drawing after the folder is gone; a label read from disk again at this point
    // would have nothing to find.
    t->NeedsUpdate = true;
    t->Image();
    EXPECT_EQ(t->Label, "Projects");
    EXPECT_EQ(t->GetFile()->NativePath(), path);
    // A null file throws, and the label from the earlier call must survive the failed one.
    EXPECT_THROW(t->SetFile(nullptr), fw::NilObjectException);
    EXPECT_EQ(t->Label, "Projects");
}

TEST(LabelFit, LongLabelsEndInThreeDotsAndFit)
{
    // The picture only supplies a graphics object for measuring, so its 10 by 10 size doesn't
    // matter; text size and weight do, since they change every width.
    auto pic = fw::NewPicture(10, 10);
    auto g = pic->Graphics();
    g->TextSize = 10;
    g->Bold = true;
    const std::string longName = "A folder with a rather long name indeed";
    struct Row {
        const char* what;
        std::string label;
        int32_t width;
    } rows[] = {
        {"fits", "Docs", 150},
        {"too long", longName, 100},
        {"much too long", longName, 30},
        {"not even the dots fit", longName, 3},
        {"accented", "Ärger über Öl und Übermaß im Fluss", 60},
    };
    for (const Row& r : rows) {
        const std::string out = LabelFit::EndEllipsis(*g, r.label, r.width);
        EXPECT_LE(g->StringWidth(out), r.width) << r.what;
        // There are three outcomes: a label that fits comes back unchanged, a longer one is cut
        // and gets dots, and the result is empty when even the dots are too wide, as at width 3.
        if (g->StringWidth(r.label) <= r.width) {
            EXPECT_EQ(out, r.label) << r.what;
        } else if (!out.empty()) {
            ASSERT_GE(out.size(), 3u) << r.what;
            EXPECT_EQ(out.substr(out.size() - 3), "...") << r.what;
            const std::string kept = out.substr(0, out.size() - 3);
            EXPECT_EQ(r.label.compare(0, kept.size(), kept), 0) << r.what;
            // Letters such as "Ä" take two bytes in UTF-8, so a cut counted in bytes could leave
            // half a letter before the dots.
            EXPECT_TRUE(fw::IsValidUTF8(out)) << r.what;
            // One more character would not have fitted.
            EXPECT_GT(g->StringWidth(fw::Left(r.label, fw::Len(kept) + 1) + "..."), r.width) << r.what;
        } else {
            EXPECT_GT(g->StringWidth("..."), r.width) << r.what;
        }
    }
}
