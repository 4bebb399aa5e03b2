#include <gtest/gtest.h>

#include <memory>

#include "fs/CopyWND.h"
#include "platform/fw/runtime/Application.h"
#include "platform/fw/gui/Cursor.h"

namespace {
std::unique_ptr<fw::Application> gApp;
void EnsureApp()
{
    if (!fw::AppExists()) gApp = std::make_unique<fw::Application>();
}
}  // namespace

TEST(CopyWNDTest, OpensWithItsControlsAndTextsAndTheWaitCursor)
{
    EnsureApp();
    fw::App().MouseCursor = fw::Ref<fw::Cursor>();
    auto w = CopyWND::Instance();
    EXPECT_TRUE(CopyWND::InstanceOpen());
    EXPECT_EQ(CopyWND::Instance().get(), w.get()) << "one window at a time";
    EXPECT_EQ(std::string(w->Title), "Copy");
    EXPECT_EQ(w->Width(), 299);
    EXPECT_EQ(w->Height(), 115);
    struct Row {
        fw::Ref<fw::StaticText> c;
        std::string text;
        int left, top;
    } rows[] = {{w->s1(), "Press command-. to stop", 20, 53},
                {w->s2(), "Preparing to copy...", 20, 78},
                {w->s4(), "Items remaining to be copied:", 20, 4},
                {w->s3(), "", 247, 4}};
    for (auto& r : rows) {
        ASSERT_TRUE(r.c);
        EXPECT_EQ(std::string(r.c->Text), r.text);
        EXPECT_EQ(r.c->Left(), r.left);
        EXPECT_EQ(r.c->Top(), r.top);
    }
    EXPECT_EQ(w->s3()->TextAlign(), fw::StaticText::kAlignRight);
    EXPECT_EQ(w->bar()->Maximum(), 100);
    EXPECT_EQ(w->bar()->Value(), 0);
    EXPECT_TRUE(fw::App().MouseCursor()) << "the wait cursor shows while the window is open";
    EXPECT_EQ(fw::App().MouseCursor().get(), fw::Cursors::Wait().get());
    w->Close();
    EXPECT_FALSE(CopyWND::InstanceOpen());
    EXPECT_FALSE(fw::App().MouseCursor()) << "closing restores the default cursor";
    auto again = CopyWND::Instance();
    EXPECT_NE(again.get(), w.get());
    again->Close();
}
