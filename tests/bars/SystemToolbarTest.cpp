/*
 * Exercises the toolbar wrapper together with the toolbox beneath it, from registering identifiers
 * and answering requests to clicks, customisation and saved layouts. Most tests use a Bar, a
 * window and a toolbar whose handlers write what they receive into vectors that are compared
 * afterwards. Handlers that matter to building items must be set before the items are appended or
 * restored. A toolbar's layout is saved in the configuration folder, so tests that attach a Bar
 * first point that folder at a temporary directory; a layout kept from elsewhere would otherwise
 * take the place of the defaults.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>

#include <cstdlib>
#include <string>
#include <vector>

#include "bars/BarArtwork.h"
#include "bars/HIToolbar.h"
#include "bars/HIToolbarItem.h"
#include "bars/HIToolbarModule.h"
#include "cf/CFString.h"
#include "platform/carbon/HIToolbox.h"
#include "platform/corefoundation/CFPreferences.h"
#include "platform/fw/files/Bundle.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/gui/Window.h"
#include "support/ConfigHome.h"
#include "support/FileFixture.h"
#include "support/TestHarness.h"

using namespace carbon;

namespace {

const std::string kApp = "com.quenbrook.trovex";
const std::string P = kApp + ".";
const std::string kSep = HIToolbarItem::kSeparatorIdentifier;
const std::string kFlex = HIToolbarItem::kFlexibleSpaceIdentifier;

class BrowserLikeWindow : public fw::Window {
public:
    BrowserLikeWindow() { Construct(); }

protected:
    void Layout() override
    {
        Title = "Toolbar";
        Width = 640;
        Height = 120;
        Visible = true;
    }
};

// A window with its toolbar, the owner's handlers recording what they see.
struct Bar {
    fw::Ref<BrowserLikeWindow> window = fw::New<BrowserLikeWindow>();
    fw::Ref<HIToolbar> toolbar = fw::New<HIToolbar>();
    std::vector<int32_t> errors;
    std::vector<std::string> clicks;
    std::vector<std::string> created;
    std::vector<std::string> defaults;
    int defaultsAsked = 0;

    // With handleItems false no ItemCreated handler is set, so a test can install its own or see
    // what happens without one.
    explicit Bar(bool handleItems = true)
    {
        toolbar->Error = [this](int32_t code) { errors.push_back(code); };
        toolbar->ItemClicked = [this](const std::string& id) { clicks.push_back(id); };
        toolbar->DefaultItems = [this](fw::Array<std::string>& items) {
            ++defaultsAsked;
            for (const std::string& id : defaults) items.Append(id);
        };
        if (handleItems)
            toolbar->ItemCreated = [this](fw::Ref<HIToolbarItem> item) {
                // The owner is asked before the item joins the bar, so this list also shows what
                // was restored from a saved layout.
                created.push_back(item->Identifier());
                // Cuts off as many characters as P has, without comparing them, so an identifier
                // must be at least that long or substr throws. System identifiers such as the
                // separator pass through here too and get a caption from their tail.
                item->Caption(item->Identifier().substr(P.size()));
                return true;
            };
    }
    // The toolbar goes before its window, while the vectors its handlers write to still exist. A
    // test may have called Destroy already, since a second call does nothing.
    ~Bar()
    {
        toolbar->Destroy();
        window->Close();
    }
    // The saved layout belongs to the identifier, so two Bars that share a configuration folder
    // need different ones to start out empty.
    bool Create(const std::string& id = kApp + ".mainbar") { return toolbar->Create(window, id, kApp); }
    std::vector<std::string> Ids()
    {
        std::vector<std::string> ids;
        for (const auto& item : toolbar->Items()) ids.push_back(item->Identifier());
        return ids;
    }
};

// Plays the toolbox asking a toolbar for a list of identifiers: it sends an event of the given
// kind carrying an empty array and returns what the handler put in. The result of the send goes
// into status, so a caller can tell an empty answer from an unhandled request.
std::vector<std::string> Answer(uint32_t toolbar, uint32_t kind, OSStatus& status)
{
    CFMutableArrayRef array = CFArrayCreateMutable(0, 0, &kCFTypeArrayCallBacks);
    EventRef e = 0;
    CreateEvent(0, kEventClassToolbar, kind, 0, 0, &e);
    // The parameter holds the array reference, not the contents, so the handler appends to the
    // very array that is read below.
    SetEventParameter(e, kEventParamMutableArray, typeCFMutableArrayRef, sizeof array, &array);
    status = SendEventToEventTarget(e, toolbar);
    ReleaseEvent(e);
    std::vector<std::string> ids;
    for (CFIndex i = 0; i < CFArrayGetCount(array); ++i)
        ids.push_back(CFString(CFArrayGetValueAtIndex(array, i), true).Value());
    // Balances CFArrayCreateMutable; the strings in ids are copies and stay valid.
    CFRelease(array);
    return ids;
}

}   // namespace

TEST(SystemToolbarTest, RegistrationKeepsOneEntryPerIdentifierIgnoringCase)
{
    HIToolbar t;
    // Five calls leave three entries: A.ONE matches a.one, and the second a.two matches the first.
    // An entry keeps the place of its first registration.
    for (const char* id : {"a.one", "a.two", "A.ONE", "a.three", "a.two"}) t.RegisterToolbarItem(id);
    EXPECT_EQ(t.Count(), 3);
    struct Row {
        const char* id;
        int32_t index;
    };
    for (const Row& r : {Row{"a.one", 0}, Row{"A.Two", 1}, Row{"a.three", 2}, Row{"a.four", -1}, Row{"", -1}})
        EXPECT_EQ(t.IndexOf(r.id), r.index) << r.id;
    EXPECT_EQ(t.Item(2), "a.three");
    // Three entries make 2 the last valid index, so 3 is the nearest one outside.
    EXPECT_THROW(t.Item(3), fw::OutOfBoundsException);
    EXPECT_THROW(t.Item(-1), fw::OutOfBoundsException);
}

TEST(SystemToolbarTest, CreateAnswersTrueOnceAttachedAndTheOwnerSetsItUp)
{
    testfs::TempDir dir;
    testfs::ConfigHome home(dir.path());
    Bar b;
    ASSERT_TRUE(b.Create());
    EXPECT_TRUE(b.errors.empty());
    // The handle must lead back to this very object, because callbacks receive nothing but the
    // handle to find their toolbar by.
    EXPECT_EQ(HIToolbarModule::FindToolbar(b.toolbar->Handle()), b.toolbar);
    EXPECT_EQ(b.toolbar->Identifier(), kApp + ".mainbar");
    EXPECT_EQ(b.toolbar->Parent(), fw::Ref<fw::Window>(b.window));
    EXPECT_TRUE(b.toolbar->Visible());
    // Nothing registered yet: whatever the owner calls default is left out.
    EXPECT_EQ(b.defaultsAsked, 1);
    EXPECT_TRUE(b.toolbar->Items().Empty());
    EXPECT_FALSE(b.toolbar->IsCustomizable());
    b.toolbar->IsCustomizable(true);
    EXPECT_TRUE(b.toolbar->IsCustomizable());

    // A creation that fails answers false, reports its code through Error and leaves no object to
    // be found by handle.
    Bar nameless;
    EXPECT_FALSE(nameless.Create(""));
    EXPECT_EQ(nameless.errors, std::vector<int32_t>{kParamErr});
    EXPECT_TRUE(HIToolbarModule::FindToolbar(nameless.toolbar->Handle()).IsNil());
}

TEST(SystemToolbarTest, RequestsAreAnsweredFromTheRegisteredIdentifiers)
{
    testfs::TempDir dir;
    testfs::ConfigHome home(dir.path());
    Bar b;
    ASSERT_TRUE(b.Create());
    // Registered after Create, so the toolbar has already been built without them and the events
    // sent below are what brings them into play.
    for (const std::string& id : {P + "mainbar.goback", P + "mainbar.home", kSep}) b.toolbar->RegisterToolbarItem(id);
    struct Row {
        const char* what;
        uint32_t kind;
        std::vector<std::string> ownerDefaults;
        bool handled;
        std::vector<std::string> answer;
    };
    const Row rows[] = {
        {"defaults, unregistered ones left out, repeats kept",
         1,
         {P + "mainbar.home", P + "mainbar.unknown", kSep, P + "mainbar.goback", kSep},
         true,
         {P + "mainbar.home", kSep, P + "mainbar.goback", kSep}},
        {"no default handler", 1, {}, false, {}},
        {"allowed: every registered identifier once, in order",
         2,
         {},
         true,
         {P + "mainbar.goback", P + "mainbar.home", kSep}},
    };
    for (const Row& r : rows) {
        b.defaults = r.ownerDefaults;
        // Only the kind 1 row marked as not handled loses its handler. The handler reads
        // b.defaults when it is called, so it sees the list set for the current row.
        if (r.handled || r.kind != 1)
            b.toolbar->DefaultItems = [&b](fw::Array<std::string>& items) {
                for (const std::string& id : b.defaults) items.Append(id);
            };
        else b.toolbar->DefaultItems.Clear();
        // Starts as a failure so that kNoErr must come from the send itself.
        OSStatus status = -1;
        EXPECT_EQ(Answer(b.toolbar->Handle(), r.kind, status), r.answer) << r.what;
        // A missing default handler still counts as an answered request; the array simply stays
        // empty.
        EXPECT_EQ(status, kNoErr) << r.what;
    }
}

TEST(SystemToolbarTest, OnlyItemsTheOwnerAcceptsAreAdded)
{
    testfs::TempDir dir;
    testfs::ConfigHome home(dir.path());
    struct Row {
        const char* what;
        int handler;   // 0 none, 1 answers False, 2 answers True
        size_t items;
    };
    for (const Row& r : {Row{"no handler", 0, 0}, Row{"refused", 1, 0}, Row{"accepted", 2, 1}}) {
        // The rows share one identifier and one folder. That works because the first two add
        // nothing, so nothing is kept that the next row could restore.
        Bar b(false);
        ASSERT_TRUE(b.Create());
        int added = 0, asked = 0;
        b.toolbar->ItemAdded = [&] { ++added; };
        if (r.handler)
            b.toolbar->ItemCreated = [&, accept = r.handler == 2](fw::Ref<HIToolbarItem>) {
                ++asked;
                return accept;
            };
        b.toolbar->AppendItem(P + "mainbar.reload");
        EXPECT_EQ(b.toolbar->Items().Count(), static_cast<int64_t>(r.items)) << r.what;
        EXPECT_EQ(added, static_cast<int>(r.items)) << r.what;
        // The owner is asked once for each append, and a refusal drops the item quietly: no
        // ItemAdded and no error.
        EXPECT_EQ(asked, r.handler ? 1 : 0) << r.what;
        EXPECT_TRUE(b.errors.empty()) << r.what;
    }
    Bar b;
    ASSERT_TRUE(b.Create(kApp + ".second"));   // the bar above keeps its saved item
    // Inserting at 0 puts b in front of a. With two items present, positions 9 and 5 are out of
    // range; both are refused with kParamErr instead of being moved to the nearest end, so c never
    // appears.
    b.toolbar->AppendItem(P + "mainbar.a");
    b.toolbar->InsertItem(0, P + "mainbar.b");
    b.toolbar->InsertItem(9, P + "mainbar.c");
    b.toolbar->RemoveItem(5);
    EXPECT_EQ(b.Ids(), (std::vector<std::string>{P + "mainbar.b", P + "mainbar.a"}));
    EXPECT_EQ(b.errors, (std::vector<int32_t>{kParamErr, kParamErr}));
    // The lookup ignores case, while the caption still comes from the identifier as it was first
    // given.
    EXPECT_EQ(b.toolbar->Item(P + "MAINBAR.A")->Caption(), "mainbar.a");
    EXPECT_TRUE(b.toolbar->Item(P + "mainbar.c").IsNil());
}

TEST(SystemToolbarTest, ItemsAppendedTogetherComeInOrderAndBuildTheBarOnce)
{
    testfs::TempDir dir;
    testfs::ConfigHome home(dir.path());
    fw::Array<std::string> ids;
    for (const std::string& id : {P + "mainbar.a", kSep, P + "mainbar.b", P + "mainbar.a", P + "mainbar.c"})
        ids.Append(id);
    // One bar gets the items singly and the other in one call, under different identifiers so that
    // neither restores the other's layout.
    Bar one, together;
    ASSERT_TRUE(one.Create(kApp + ".one"));
    ASSERT_TRUE(together.Create(kApp + ".together"));
    for (const std::string& id : ids) one.toolbar->AppendItem(id);
    int added = 0, built = 0, removed = 0;
    together.toolbar->ItemAdded = [&] { ++added; };
    QToolBar* bar = HIToolbarGetWidget(together.toolbar->Handle());
    ASSERT_NE(bar, nullptr);
    // Counts the actions the Qt toolbar gains and loses. Building it once gives 5 additions and no
    // removal; rebuilding after each of the five items would give 1 + 2 + 3 + 4 + 5 = 15
    // additions, with removals in between.
    struct Counter : QObject {
        int& built;
        int& removed;
        Counter(int& b, int& r) : built(b), removed(r) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::ActionAdded) ++built;
            if (e->type() == QEvent::ActionRemoved) ++removed;
            // False lets the event go on to the toolbar; true would swallow it.
            return false;
        }
    } counter(built, removed);
    // Installed just around the one call, so that neither creation nor later events are counted.
    bar->installEventFilter(&counter);
    together.toolbar->AppendItems(ids);
    bar->removeEventFilter(&counter);
    const std::vector<std::string> expected(ids.begin(), ids.end());
    EXPECT_EQ(one.Ids(), expected);
    EXPECT_EQ(together.Ids(), expected);
    EXPECT_TRUE(together.errors.empty());
    // ItemAdded still comes once per item, the separator and the repeated mainbar.a included,
    // although the bar is built in one go.
    EXPECT_EQ(added, 5);
    EXPECT_EQ(built, 5);
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(bar->actions().size(), 5);
}

TEST(SystemToolbarTest, ClicksAndNotificationsReachTheOwnerUntilDestroyed)
{
    testfs::TempDir dir;
    testfs::ConfigHome home(dir.path());
    Bar b;
    ASSERT_TRUE(b.Create());
    b.toolbar->AppendItem(P + "mainbar.home");
    auto item = b.toolbar->Items()[0];
    EXPECT_EQ(item->Toolbar(), b.toolbar);
    ASSERT_EQ(HIToolbarItemClickForTesting(item->Handle()), kNoErr);
    EXPECT_EQ(b.clicks, std::vector<std::string>{P + "mainbar.home"});

    std::vector<std::string> seen;
    b.toolbar->DisplayModeChanged = [&] { seen.push_back("mode"); };
    b.toolbar->DisplaySizeChanged = [&] { seen.push_back("size"); };
    b.toolbar->LayoutChanged = [&] { seen.push_back("layout"); };
    b.toolbar->ItemAdded = [&] { seen.push_back("added"); };
    b.toolbar->ItemRemoved = [&] { seen.push_back("removed"); };
    // Pairs each event kind with the handler it must reach. Kinds 4 and 10 lie just outside the
    // range that has handlers and must raise nothing.
    const std::vector<std::pair<int32_t, const char*>> kinds = {{4, ""},     {5, "added"},  {6, "removed"}, {7, "mode"},
                                                                {8, "size"}, {9, "layout"}, {10, ""}};
    for (auto [kind, event] : kinds) {
        seen.clear();
        b.toolbar->TriggerEvent(kind);
        EXPECT_EQ(seen, std::string(event).empty() ? std::vector<std::string>{} : std::vector<std::string>{event})
            << kind;
    }
    // The same notifications arrive from the toolbox itself.
    seen.clear();
    // Each real change must raise its event exactly once, so a notification sent by both the
    // wrapper and the toolbox would show up as a repeat.
    b.toolbar->DisplayMode(kHIToolbarDisplayModeIconOnly);
    b.toolbar->DisplaySize(kHIToolbarDisplaySizeSmall);
    b.toolbar->RemoveItem(0);
    EXPECT_EQ(seen, (std::vector<std::string>{"mode", "size", "removed"}));
    EXPECT_EQ(b.toolbar->DisplayMode(), 2);
    // A mode out of range is refused with kParamErr, the first error in this test.
    b.toolbar->DisplayMode(7);
    EXPECT_EQ(b.errors, std::vector<int32_t>{kParamErr});

    b.toolbar->AppendItem(P + "mainbar.up");
    // This reference keeps the item alive beyond the toolbar, so that it can still be clicked
    // after Destroy.
    item = b.toolbar->Items()[0];
    b.toolbar->Destroy();
    EXPECT_TRUE(HIToolbarModule::FindToolbar(b.toolbar->Handle()).IsNil());
    b.toolbar->Destroy();   // harmless
    b.clicks.clear();
    seen.clear();
    // The click itself succeeds; it just finds no owner, since Destroy has cut the link from
    // handle to object.
    EXPECT_EQ(HIToolbarItemClickForTesting(item->Handle()), kNoErr);
    b.toolbar->DisplayMode(kHIToolbarDisplayModeLabelOnly);
    EXPECT_TRUE(b.clicks.empty());
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(item->Toolbar().IsNil());
}

TEST(SystemToolbarTest, TheCustomizationSheetOffersTheRegisteredItemsAsTheOwnerDressesThem)
{
    testfs::TempDir dir;
    testfs::ConfigHome home(dir.path());
    Bar b;
    ASSERT_TRUE(b.Create());
    b.toolbar->IsCustomizable(true);
    // Registering is enough for the sheet: the items are offered in this order although none has
    // been put on the bar.
    for (const std::string& id : {P + "mainbar.home", kSep, P + "mainbar.views"}) b.toolbar->RegisterToolbarItem(id);
    b.window->BringToFront();
    b.toolbar->ShowCustomizationSheet();
    EXPECT_TRUE(b.errors.empty());
    // The sheet is an ordinary Qt dialog, and the test finds its parts by object name, so
    // "available" and "done" must stay as they are.
    QDialog* sheet = HIToolbarGetCustomizationSheet(b.toolbar->Handle());
    ASSERT_NE(sheet, nullptr);
    auto* available = sheet->findChild<QListWidget*>("available");
    ASSERT_NE(available, nullptr);
    std::vector<std::string> rows;
    for (int i = 0; i < available->count(); ++i) rows.push_back(available->item(i)->text().toStdString());
    // The owner's captions; the separator it accepted too, shown by its kind.
    EXPECT_EQ(rows, (std::vector<std::string>{"mainbar.home", "Separator", "mainbar.views"}));
    // Ends the sheet through its own button before the Bar and its window go.
    sheet->findChild<QPushButton*>("done")->click();

    // Without a window that shows a toolbar there is nothing to customise.
    Bar hidden;
    // This Bar was never created, so the call has no toolbar to work on. It reports through Error
    // the same code that the callbacks below answer when they find no object.
    hidden.toolbar->ShowCustomizationSheet();
    EXPECT_EQ(hidden.errors, std::vector<int32_t>{-9874});
}

TEST(SystemToolbarTest, CallbacksWithoutAToolbarObjectAnswerNotHandled)
{
    // A toolbar whose object is gone (or never was) still sends its requests.
    HIToolbarRef orphan = 0;
    CFString id("orphan.bar");
    // Made through the toolbox call directly, so the toolbar is real but no HIToolbar object is
    // known for its handle.
    ASSERT_EQ(HIToolbarCreate(id.Handle(), 0, &orphan), kNoErr);
    // One array serves all the rows. It must stay empty throughout, so an identifier appended by
    // one row would make the later ones fail as well.
    CFMutableArrayRef array = CFArrayCreateMutable(0, 0, &kCFTypeArrayCallBacks);
    using Handler = OSStatus (*)(EventHandlerCallRef, EventRef, void*);
    struct Row {
        const char* what;
        Handler handler;
        uint32_t eventClass;
        uint32_t kind;
        uint32_t userData;
    };
    const Row rows[] = {
        {"defaults", HIToolbarModule::GetDefaultIdentifiers, kEventClassToolbar, 1, orphan},
        {"defaults without user data", HIToolbarModule::GetDefaultIdentifiers, kEventClassToolbar, 1, 0},
        {"defaults of another class", HIToolbarModule::GetDefaultIdentifiers, kEventClassToolbarItem, 1, orphan},
        {"allowed", HIToolbarModule::GetAllowedIdentifiers, kEventClassToolbar, 2, orphan},
        {"create", HIToolbarModule::CreateToolbarItem, kEventClassToolbar, 3, orphan},
        {"mode changed", HIToolbarModule::ToolbarDelegate, kEventClassToolbar, 7, orphan},
        {"kind 4", HIToolbarModule::ToolbarDelegate, kEventClassToolbar, 4, orphan},
        {"click on an item on no toolbar", HIToolbarModule::ToolbarDelegate, kEventClassToolbarItem, 8, 0x71FFFFF0},
        {"item kind 7", HIToolbarModule::ToolbarDelegate, kEventClassToolbarItem, 7, 0x71FFFFF0},
    };
    for (const Row& r : rows) {
        EventRef e = 0;
        CreateEvent(0, r.eventClass, r.kind, 0, 0, &e);
        // Array and identifier go into every event, whichever handler is called, so one loop
        // covers requests for lists and for single items.
        SetEventParameter(e, kEventParamMutableArray, typeCFMutableArrayRef, sizeof array, &array);
        CFStringRef text = id.Handle();
        SetEventParameter(e, kEventParamToolbarItemIdentifier, typeCFStringRef, sizeof text, &text);
        // The handlers take their toolbar as a pointer-sized user value, so the 32-bit handle is
        // widened first and then cast.
        EXPECT_EQ(r.handler(0, e, reinterpret_cast<void*>(static_cast<uintptr_t>(r.userData))), -9874) << r.what;
        EXPECT_EQ(CFArrayGetCount(array), 0) << r.what;
        ReleaseEvent(e);
    }
    CFRelease(array);
}

TEST(SystemToolbarTest, ItemsKeepTheirAttributesTextsAndCommand)
{
    struct Row {
        std::string id;
        int32_t attributes;
    };
    for (const Row& r : {Row{kSep, 9}, Row{"COM.APPLE.HITOOLBOX.TOOLBAR.FLEXIBLESPACE", 9},
                         Row{"com.apple.hitoolbox.toolbar.space", 0}, Row{P + "mainbar.home", 0}}) {
        HIToolbarItem item(r.id);
        // The table's number is used only as zero or not zero. The separator and the flexible
        // space allow duplicates, the latter even when written in capitals; the plain space and
        // the application's own item do not.
        EXPECT_EQ(item.AllowDuplicates(), r.attributes != 0) << r.id;
        EXPECT_EQ(item.Identifier(), r.id);
    }
    HIToolbarItem item(P + "mainbar.views");
    item.Selected(true);
    item.CantBeRemoved(true);
    // Switched on and off again between two attributes that stay set: the total below must be
    // exactly Selected and CantBeRemoved, so clearing one bit may not disturb the others.
    item.IsSeparator(true);
    item.IsSeparator(false);
    OptionBits attributes = 0;
    HIToolbarItemGetAttributes(item.Handle(), &attributes);
    EXPECT_EQ(attributes, static_cast<OptionBits>(item.kSelected() | item.kCantBeRemoved()));
    EXPECT_TRUE(item.Selected());
    EXPECT_FALSE(item.AnchoredLeft());

    item.LongHelpTag("");
    item.HelpTag("Views & more");
    CFStringRef shortText = 0, longText = 0;
    // A Copy call hands its strings to the caller, unlike the array elements read in Answer, which
    // still belong to the array.
    HIToolbarItemCopyHelpText(item.Handle(), &shortText, &longText);
    EXPECT_EQ(CFString(shortText, false).Value(), "Views & more");
    EXPECT_EQ(longText, 0u);
    EXPECT_EQ(item.HelpTag(), "Views & more");
    item.Caption("Views");
    EXPECT_EQ(item.Caption(), "Views");

    // An item without a command reads as four zero bytes, not as a zero-length text, because the
    // 32-bit code is always turned into four characters. The customise command comes back as
    // "tcfg" in the same way.
    EXPECT_EQ(item.CommandID(), std::string(4, '\0'));
    item.CommandID(static_cast<int32_t>(kHICommandCustomizeToolbar));
    EXPECT_EQ(item.CommandID(), "tcfg");
    EXPECT_TRUE(item.Toolbar().IsNil());
    EXPECT_EQ(HIToolbarItem(0x71FFFFF0u).CommandID(), "");
    // A null picture is refused with an exception and does not count as a way to clear the image,
    // so callers must check first.
    EXPECT_THROW(item.SetImage(nullptr), fw::NilObjectException);
}

TEST(SystemToolbarTest, TheConfigurationSurvivesARecreate)
{
    testfs::TempDir dir;
    testfs::ConfigHome home(dir.path());
    {
        Bar first;
        ASSERT_TRUE(first.Create());
        for (const char* name : {"mainbar.goback", "mainbar.home", "mainbar.reload"})
            first.toolbar->AppendItem(P + name);
        // Leaves home and reload, an arrangement that differs from both the appended list and the
        // defaults given to the second Bar.
        first.toolbar->RemoveItem(0);
        first.toolbar->DisplayMode(kHIToolbarDisplayModeIconOnly);
        // Called here and not left to the destructor, so that an error raised on the way out is
        // still seen by the next line.
        first.toolbar->Destroy();
        EXPECT_TRUE(first.errors.empty());
    }
    ASSERT_TRUE(testfs::Exists(dir / (kApp + ".plist")));
    // Drops the preferences held in memory, so the second Bar has to read them from the file.
    CFPreferencesResetForTesting();
    Bar second;
    // The removed goback is offered as the default. If it turned up below, the defaults would have
    // been used in place of the saved layout.
    second.defaults = {P + "mainbar.goback"};
    ASSERT_TRUE(second.Create());
    EXPECT_EQ(second.Ids(), (std::vector<std::string>{P + "mainbar.home", P + "mainbar.reload"}));
    // Restored items go through the owner's ItemCreated like new ones, in their saved order, which
    // is how they get their captions back.
    EXPECT_EQ(second.created, second.Ids());
    EXPECT_EQ(second.defaultsAsked, 0);
    EXPECT_EQ(second.toolbar->DisplayMode(), kHIToolbarDisplayModeIconOnly);
    EXPECT_TRUE(second.errors.empty());
}

TEST(SystemToolbarTest, AReadOnlyConfigurationFolderRaisesOnlyError)
{
    testfs::TempDir dir;
    // Mounting needs a mount namespace of its own, so the test runs again in a child started by
    // unshare and the parent stops here. The child builds a TempDir of its own, so the parent's
    // path travels in TOOLBAR_DIR.
    if (!testfs::InChild()) return testfs::RunInChild({"unshare", "-m"}, {{"TOOLBAR_DIR", dir.path()}});
    const std::string config = std::string(std::getenv("TOOLBAR_DIR")) + "/config";
    testfs::MakeDir(config);
    // A separate small file system lets just this folder become read-only. It is mounted writable
    // first and switched afterwards.
    ASSERT_TRUE(testfs::MountTmpfs(config, "size=1m"));
    ASSERT_TRUE(testfs::RemountReadOnly(config));
    testfs::ConfigHome home(config);
    Bar b;
    ASSERT_TRUE(b.Create());
    EXPECT_TRUE(b.errors.empty());   // nothing to write yet
    b.toolbar->AppendItem(P + "mainbar.home");
    // The bar goes on working although its layout cannot be saved.
    EXPECT_EQ(b.Ids().size(), 1u);
    b.toolbar->Destroy();
    // The failed save shows up as the single code -36, the classic Mac OS I/O error, and has
    // arrived by the time Destroy returns.
    EXPECT_EQ(b.errors, std::vector<int32_t>{-36});
    EXPECT_FALSE(testfs::Exists(config + "/" + kApp + ".plist"));
}

TEST(SystemToolbarTest, PictureOfAWindowWithItsToolbar)
{
    testfs::TempDir dir;
    testfs::ConfigHome home(dir.path());
    Bar b(false);
    const std::string resources = fw::BundleContentsPath() + "/Resources/";
    // The navigation items show the application's numbered pictures under their masks, the
    // others bundle PNGs, as the browser window gives them.
    struct Look {
        const char* name;
        const char* label;
        int32_t picture, mask;   // numbered picture, or 0
        const char* png;
    };
    const Look looks[] = {
        {"mainbar.goback", "Back", 130, 131, ""},
        {"mainbar.goup", "Parent", 150, 151, ""},
        {"mainbar.forward", "Forward", 138, 139, ""},
        {"mainbar.home", "Home", 136, 137, ""},
        {"mainbar.reload", "Reload", 0, 0, "Reload.png"},
        {"mainbar.cut", "Cut", 0, 0, "Cut.png"},
        {"mainbar.copy", "Copy", 0, 0, "Copy.png"},
        {"mainbar.paste", "Paste", 0, 0, "Paste.png"},
        {"mainbar.info", "Get Info", 0, 0, "Info.png"},
        {"mainbar.prefs", "Preferences", 0, 0, "Preferences.png"},
        {"mainbar.views", "Views", 0, 0, "trovex_views.png"},
    };
    int32_t missing = 0;
    // Dresses an item from the table and accepts it; any identifier outside the table falls
    // through to the refusal at the end.
    b.toolbar->ItemCreated = [&](fw::Ref<HIToolbarItem> item) {
        for (const Look& l : looks)
            if (item->Identifier() == P + l.name) {
                item->Enabled(true);
                item->Caption(l.label);
                fw::Ref<fw::Picture> pic;
                if (l.picture) {
                    pic = BarArtwork::GetPicture(l.picture);
                    fw::Ref<fw::Picture> mask = BarArtwork::GetPicture(l.mask);
                    // Copies the second numbered picture into the first one's mask, which decides
                    // what shows through. If either is missing, the step is skipped.
                    if (pic && mask) pic->Mask(true)->Graphics()->DrawPicture(mask, 0, 0);
                } else {
                    pic = fw::OpenPictureFile(resources + l.png);
                }
                // SetImage throws on null, so a missing picture is counted here instead. The item
                // is still accepted, which keeps the count of 11 true and lets the missing check
                // name the real cause.
                if (pic) item->SetImage(pic);
                else ++missing;
                return true;
            }
        return false;
    };
    ASSERT_TRUE(b.Create());
    for (const Look& l : looks) b.toolbar->AppendItem(P + l.name);
    b.toolbar->AppendItem(kFlex);   // refused by this owner: no item
    EXPECT_EQ(b.toolbar->Items().Count(), 11);
    EXPECT_EQ(missing, 0) << "every item has its picture in the bundle";
    QCoreApplication::processEvents();   // the bar lays its buttons out in the event loop
    QImage shot = fw::test::Render(*b.window);
    QToolBar* bar = HIToolbarGetWidget(b.toolbar->Handle());
    ASSERT_NE(bar, nullptr);
    // The content is 120 high, so the picture must have room for the bar's height on top of that;
    // a bar laid over the content would fail here.
    EXPECT_GE(shot.height(), 120 + bar->height());
    const std::string path = fw::test::BuildFolderPNG("SystemToolbar");
    EXPECT_TRUE(fw::test::SavePNG(*b.window, path));
}
