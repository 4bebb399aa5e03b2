// Typing into the path field of a window that still looks for its folder: every key is in the
// field at once and Return goes where the text says while the disk holds every read of that
// folder.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BrowserWorld.h"
#include "ViewRows.h"
#include "bars/AutoCompleteList.h"
#include "bars/AutoCompleteWindow.h"
#include "bars/PathField.h"
#include "browser/SavedWindow.h"
#include "fileview/listers/cFileLister.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/values/Text.h"
#include "platform/fw/values/Xml.h"
#include "support/EventWait.h"
#include "support/HeldKeys.h"
#include "support/StartPatience.h"
#include "support/StatWatch.h"
#include "support/TestHarness.h"

namespace {

namespace ft = fw::test;

// A window restored from two saved tabs, home then slow (slow selected), made while slow's disk
// holds every read of it. Home holds slow and "other"; slow holds the folder "inner".
class PathFieldWhileLookedFor : public BrowserWorld {
protected:
    void SetUp() override
    {
        BrowserWorld::SetUp();
        testfs::MakeDir(Slow());
        testfs::MakeDir(Slow() + "/inner");
        testfs::WriteFile(Slow() + "/one", "one");
        testfs::MakeDir(HomePath() + "/other");
    }
    void TearDown() override
    {
        w = nullptr;
        watch = nullptr;
        doc_ = nullptr;
        BrowserWorld::TearDown();
    }

    std::string Slow() const { return HomePath() + "/slow"; }

    void Start()
    {
        std::string text =
            "<TrovexWindow><left>40</left><top>60</top><width>700</width><height>500</height>"
            "<ActiveTab>1</ActiveTab><Tabs><tab0>" +
            SavedReferenceText(Item(HomePath())) + "</tab0><tab1>" + SavedReferenceText(Item(Slow())) +
            "</tab1></Tabs></TrovexWindow>";
        doc_ = fw::XmlDocument::Create();
        doc_->LoadXml(text);
        watch = std::make_unique<testsupport::StatWatch>(Slow());
        testsupport::StartPatience none(0);
        w = fw::New<TrovexWND>(doc_->DocumentElement());
        w->Show();
        ASSERT_TRUE(w->StartLookedFor());
        ASSERT_EQ(w->PathField()->Text(), Slow());
    }

    // The path field focused and Ctrl+A, as a user about to type over it.
    void SelectTheField()
    {
        const auto field = w->PathField();
        field->SetFocus();
        ft::KeyPress(*w, Qt::Key_A, Qt::ControlModifier);
        ASSERT_EQ(w->Focus().get(), field.get());
        ASSERT_EQ(field->SelStart(), 0);
        ASSERT_EQ(field->SelLength(), static_cast<int32_t>(fw::Len(field->Text())));
    }

    static fw::Ref<cAutoCompleteList> List()
    {
        const auto open = WNDAutoComplete::OpenInstance();
        return open ? open->LstDirChildren() : nullptr;
    }
    bool ShowsHome() const { return Shown(*w) == HomePath() && w->DesktopTitle() == "home"; }

    fw::Ref<TrovexWND> w;
    std::unique_ptr<testsupport::StatWatch> watch;

private:
    fw::Ref<fw::XmlDocument> doc_;
};

}   // namespace

// Over the path field's text (slow's path), the user types a path; each key is in the field as it
// is taken, what was typed before the caret, all the while slow's disk holds every read of it: the
// window's thread reads nothing there (the watch fails the test on such a read), and nothing is
// completed meanwhile. Return goes to home at once, whether or not a completion still reads home,
// and no completion comes after it once slow answers.
TEST_F(PathFieldWhileLookedFor, TheKeysAreTakenAtOnceAndReturnGoesHomeWhileTheDiskHolds)
{
    struct Case {
        const char* name;
        std::string keys;
        bool ret;   // then Return, which shows home while slow is held
    };
    const Case cases[] = {
        {"home's path, Return", HomePath(), true},
        {"home's path and a slash, Return", HomePath() + "/", true},
        {"home's path, a slash and o", HomePath() + "/o", false},
        {"slow's path and a slash", Slow() + "/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        SelectTheField();
        const auto field = w->PathField();
        testsupport::HeldKeys keys(*watch);
        std::string typed;
        for (const char ch : c.keys) {
            ASSERT_TRUE(keys.Press(*w, std::string(1, ch))) << "the key after \"" << typed << "\" waited";
            typed += ch;
            EXPECT_EQ(fw::Left(field->Text(), field->SelStart()), typed);
            EXPECT_EQ(field->SelStart() + field->SelLength(), static_cast<int32_t>(fw::Len(field->Text())));
        }
        if (c.ret) {
            // The completion that the typed path asked for is on its way meanwhile.
            ASSERT_TRUE(testsupport::WaitUntil([&] { return List() || !field->LookingForList(); }));
            ft::KeyPress(*w, std::string(1, fw::Keys::Return));
            EXPECT_TRUE(watch->Holding()) << "slow is still held";
            EXPECT_TRUE(ShowsHome());
            EXPECT_EQ(field->Text(), HomePath());
            EXPECT_FALSE(List());
        }
        if (!c.ret) {
            EXPECT_EQ(field->Text(), c.keys) << "nothing completed before the disk answers";
        }
        watch->LetGo();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !w->StartLookedFor() && TreeSettled(*w); }));
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            const auto list = List();
            return !field->LookingForList() && (!list || !list->Reading());
        }));
        if (!c.ret) {
            // What was typed stays when slow is found; the completion may offer a name after it.
            EXPECT_EQ(field->Text().rfind(c.keys, 0), 0u) << field->Text();
        }
        if (c.ret) {
            EXPECT_EQ(field->Text(), HomePath());
            EXPECT_TRUE(ShowsHome());
            EXPECT_FALSE(List()) << "no completion after Return";
            EXPECT_TRUE(testsupport::WaitUntil([&] { return PaneIndexOf(*w->CanvFileList(), "other") >= 0; }));
        }
        if (const auto open = WNDAutoComplete::OpenInstance()) open->Close();
        w->Close();
        w = nullptr;
        watch = nullptr;
    }
}
