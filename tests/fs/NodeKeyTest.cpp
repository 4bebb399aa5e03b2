// A record's node key is the whole (st_dev, st_ino) of its file, however the record was made.
#include <gtest/gtest.h>

#include "fs/FastFolderItem.h"
#include "fs/FileList.h"
#include "platform/fw/fsys/Stat.h"
#include "support/FileFixture.h"

using fw::New;
using testfs::TempDir;

TEST(NodeKey, IsTheFilesWholeIdentityForListedAndSingleRecords)
{
    TempDir d;
    d.File("file");
    d.Dir("folder");
    d.Link("nowhere", "link");
    FileList list(d.Item(), FastFolderItem::kCatalogBitmap);
    ASSERT_EQ(list.Count(), 3);
    for (int32_t i = 0; i < list.Count(); ++i) {
        const auto listed = list.Item(i);
        SCOPED_TRACE(listed->Name);
        const fw::fsys::Stat st = fw::fsys::StatPath(d / listed->Name, false);
        ASSERT_TRUE(st.ok);
        const auto single = New<FastFolderItem>(d.Item(listed->Name));
        for (const auto& rec : {listed, single}) {
            const auto key = rec->NodeKey();
            EXPECT_EQ(key.dev, st.dev);
            EXPECT_EQ(key.ino, st.ino);
            EXPECT_EQ(rec->FileID, static_cast<uint32_t>(st.ino));
        }
        // Asking for the reference does not change the key.
        ASSERT_TRUE(listed->GetFSRef());
        EXPECT_EQ(listed->NodeKey().ino, st.ino);
    }
    EXPECT_EQ(FastFolderItem().NodeKey().ino, 0u);
}
