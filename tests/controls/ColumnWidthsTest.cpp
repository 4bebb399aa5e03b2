#include <gtest/gtest.h>

#include "controls/cColumnWidths.h"
#include "platform/fw/values/Exceptions.h"
#include "platform/fw/values/Ref.h"

// The record starts empty and is shared, not copied: an edge the view moves is the edge
// every item holding the record reads.
TEST(ColumnWidths, FreshRecordIsEmptyAndSharedByReference)
{
    auto view = fw::New<cColumnWidths>();
    EXPECT_TRUE(view->ColumnWidths.Empty());
    EXPECT_TRUE(view->MinColumnWidths.Empty());
    EXPECT_THROW(view->ColumnWidths[0], fw::OutOfBoundsException);

    fw::Ref<cColumnWidths> item = view;
    for (int32_t e : {221, 421, 621, 721, 921, 922}) view->ColumnWidths.Append(e);
    view->ColumnWidths[0] += 30;
    ASSERT_EQ(item->ColumnWidths.Count(), 6);
    EXPECT_EQ(item->ColumnWidths[0], 251);
    EXPECT_EQ(item->ColumnWidths[5], 922);
}
