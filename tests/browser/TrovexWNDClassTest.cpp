#include <gtest/gtest.h>

#include "browser/TrovexWND.h"
#include "support/GuiFixture.h"

// A new window's own state before anything acted on it.
TEST(TrovexWNDClass, NewWindowStartsEmptyWithTheBuiltInTheme)
{
    TestApp app;
    auto w = fw::New<TrovexWND>(false);
    EXPECT_EQ(w->Type(), 0);
    EXPECT_EQ(w->cFlavor, -1);
    EXPECT_EQ(w->SelectedFiles.Count(), 0);
    EXPECT_EQ(w->LinksSize, 0);
    EXPECT_FALSE(w->FilterWindowVisible);
    w->Close();
}
