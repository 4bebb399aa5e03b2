/*
 * Tests the HIToolbar layer, from raw event dispatch up to the Qt bar on screen. An Owner plays
 * the program's part: Make creates a toolbar and installs Owner::Handle on it, and attaching the
 * toolbar to a window makes it ask for identifiers and items through events, which Handle answers
 * and logs. Tests then compare three views of the result: the toolbar's own items (ItemIds), the
 * actions of the Qt bar (Shown) and the log of notifications. Those that save a configuration set
 * up a ConfigHome on a temporary folder first.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QListWidget>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/carbon/HIToolbox.h"
#include "platform/corefoundation/CFPreferences.h"
#include "platform/fw/gui/Window.h"
#include "support/ConfigHome.h"
#include "support/FileFixture.h"
#include "support/GuiFixture.h"

using namespace carbon;

namespace {

// The caller owns the result and must release it.
CFStringRef Str(const std::string& s)
{
    return CFStringCreateWithBytes(0, reinterpret_cast<const UInt8*>(s.data()), static_cast<CFIndex>(s.size()),
                                   kCFStringEncodingUTF8, false);
}

// Only reads the string; whoever owned it before still has to release it.
std::string Text(CFStringRef s)
{
    char buffer[512] = {};
    CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8);
    return buffer;
}

// What the program's side of a toolbar answers and records: default identifiers, items it
// makes (all but those named "refuse..."), the notifications and clicks it sees.
struct Owner {
    std::vector<std::string> defaults;
    std::vector<std::string> allowed;
    // Entries are in order of arrival: "defaults", "allowed", "create " with an identifier,
    // "click", or "tbar " with the kind number. Tests clear it before the step they want to watch.
    std::vector<std::string> log;
    std::function<void()> onDefaults;   // run when the toolbar asks for its default items

    // Serves toolbars and their items alike. The class is checked first because kind numbers have
    // meaning only within a class. The Owner arrives as the data pointer given at installation, so
    // it must outlive the events sent to it.
    static OSStatus Handle(EventHandlerCallRef, EventRef e, void* data)
    {
        auto* o = static_cast<Owner*>(data);
        const uint32_t kind = GetEventKind(e);
        if (GetEventClass(e) == kEventClassToolbarItem) {
            o->log.push_back("click");
            return kNoErr;
        }
        if (kind == kEventToolbarGetDefaultIdentifiers || kind == kEventToolbarGetAllowedIdentifiers) {
            CFMutableArrayRef array = 0;
            // The event carries a reference to the toolbar's array. Appending to it is the whole
            // answer; nothing has to be set back into the event.
            GetEventParameter(e, kEventParamMutableArray, typeCFMutableArrayRef, nullptr, sizeof array, nullptr,
                              &array);
            for (const std::string& id : kind == kEventToolbarGetDefaultIdentifiers ? o->defaults : o->allowed) {
                CFStringRef s = Str(id);
                CFArrayAppendValue(array, s);
                // The array retains what is appended, so this drops only the handler's own
                // reference.
                CFRelease(s);
            }
            o->log.push_back(kind == kEventToolbarGetDefaultIdentifiers ? "defaults" : "allowed");
            // The hook runs after the identifiers are handed over but before this event returns,
            // so it acts before the toolbar can make items from them.
            if (kind == kEventToolbarGetDefaultIdentifiers && o->onDefaults) o->onDefaults();
            return kNoErr;
        }
        if (kind == kEventToolbarCreateItemWithIdentifier) {
            CFStringRef id = 0;
            GetEventParameter(e, kEventParamToolbarItemIdentifier, typeCFStringRef, nullptr, sizeof id, nullptr, &id);
            const std::string text = Text(id);
            o->log.push_back("create " + text);
            // A match at position 0 means "starts with". The attempt is already logged, so
            // refusals appear in the log too. Refusing the "com.apple." identifiers leaves the
            // standard items to the toolbox.
            if (text.rfind("refuse", 0) == 0 || text.rfind("com.apple.", 0) == 0) return eventNotHandledErr;
            HIToolbarItemRef item = 0;
            HIToolbarItemCreate(id, 0, &item);
            CFStringRef label = Str("Label " + text);
            HIToolbarItemSetLabel(item, label);
            CFRelease(label);
            // The new item reports its clicks to the same Owner, where the class check above turns
            // them into "click".
            InstallHandlers(item, {{kEventClassToolbarItem, kEventToolbarItemPerformAction}}, o);
            // The finished item travels back to the toolbar as a parameter of the same event.
            SetEventParameter(e, kEventParamToolbarItem, typeHIToolbarItemRef, sizeof item, &item);
            return kNoErr;
        }
        // What remains are plain notifications. By the tests below, 5 follows an added item, 6 a
        // removed one, 7 a new display mode and 8 a new display size.
        o->log.push_back("tbar " + std::to_string(kind));
        return kNoErr;
    }

    // Returns nothing because ASSERT_EQ leaves the function with a plain return. A failure is
    // recorded, but the caller goes on.
    static void InstallHandlers(uint32_t target, std::vector<EventTypeSpec> types, Owner* o)
    {
        ASSERT_EQ(InstallEventHandler(target, NewEventHandlerUPP(Handle), static_cast<uint32_t>(types.size()),
                                      types.data(), o, nullptr),
                  kNoErr);
    }

    // The handlers must be in place before the toolbar is attached to a window, since attaching is
    // what asks for the default items.
    HIToolbarRef Make(const std::string& identifier, OptionBits attributes = kHIToolbarAutoSavesConfig)
    {
        HIToolbarRef t = 0;
        CFStringRef id = Str(identifier);
        EXPECT_EQ(HIToolbarCreate(id, attributes, &t), kNoErr);
        CFRelease(id);
        std::vector<EventTypeSpec> types;
        // Kind 4 is left out, so the Owner never sees it.
        for (uint32_t kind : {1u, 2u, 3u, 5u, 6u, 7u, 8u, 9u}) types.push_back({kEventClassToolbar, kind});
        InstallHandlers(t, types, this);
        return t;
    }
};

// The copied array and each copied identifier are owned here and released, while the items in the
// array are only borrowed. A toolbar that does not answer gives an empty list.
std::vector<std::string> ItemIds(HIToolbarRef t)
{
    CFArrayRef items = 0;
    std::vector<std::string> ids;
    if (HIToolbarCopyItems(t, &items) != kNoErr) return ids;
    for (CFIndex i = 0; i < CFArrayGetCount(items); ++i) {
        CFStringRef id = 0;
        HIToolbarItemCopyIdentifier(CFArrayGetValueAtIndex(items, i), &id);
        ids.push_back(Text(id));
        CFRelease(id);
    }
    CFRelease(items);
    return ids;
}

// The item is returned after its array is released, without a reference of its own. It stays
// usable as long as the toolbar holds it, and i must be a valid position.
HIToolbarItemRef ItemAt(HIToolbarRef t, CFIndex i)
{
    CFArrayRef items = 0;
    HIToolbarCopyItems(t, &items);
    HIToolbarItemRef item = CFArrayGetValueAtIndex(items, i);
    CFRelease(items);
    return item;
}

const std::string kSep = kHIToolbarSeparatorIdentifier;
const std::string kFlex = kHIToolbarFlexibleSpaceIdentifier;
const std::string kSpace = kHIToolbarSpaceIdentifier;

// Counts the actions a bar gains and loses: a bar built once from n items gains n and loses none.
struct ActionCounter : QObject {
    int added = 0;
    int removed = 0;
    // Returns false so that the bar still handles the events it is being watched for.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::ActionAdded) ++added;
        else if (e->type() == QEvent::ActionRemoved) ++removed;
        return false;
    }
};

// The bar as shown, one entry per action: "|" a separator, "_" a gap, else the item's identifier.
std::vector<std::string> Shown(HIToolbarRef t)
{
    std::vector<std::string> shown;
    for (QAction* a : HIToolbarGetWidget(t)->actions()) {
        if (a->isSeparator()) {
            shown.push_back("|");
        } else if (a->data().isValid()) {
            // An item's action carries the item's reference as its data. A gap has none, which is
            // how the two are told apart.
            CFStringRef id = 0;
            HIToolbarItemCopyIdentifier(a->data().value<quint32>(), &id);
            // A "?" marks an action whose item no longer gives an identifier, so a stale action
            // fails the comparison.
            shown.push_back(id ? Text(id) : "?");
            if (id) CFRelease(id);
        } else {
            shown.push_back("_");
        }
    }
    return shown;
}

// What Shown answers for the items of a toolbar.
std::vector<std::string> AsShown(const std::vector<std::string>& ids)
{
    std::vector<std::string> shown;
    // Both kinds of space become "_", as the bar's actions do not tell them apart. For example
    // "a", a separator and a flexible space give "a", "|", "_".
    for (const std::string& id : ids) shown.push_back(id == kSep ? "|" : id == kFlex || id == kSpace ? "_" : id);
    return shown;
}

}   // namespace

// Two handlers on one item record their numbers, so the order of calls can be read afterwards. The
// second is asked first and declines, which passes the event on to the first.
TEST(ToolbarEventsTest, NewestHandlerFirstAndNotHandledPassesOn)
{
    HIToolbarItemRef target = 0;
    CFStringRef id = Str("x");
    ASSERT_EQ(HIToolbarItemCreate(id, 0, &target), kNoErr);
    CFRelease(id);
    struct Calls {
        std::vector<int> order;
    } calls;
    auto first = [](EventHandlerCallRef, EventRef, void* d) -> OSStatus {
        static_cast<Calls*>(d)->order.push_back(1);
        return kNoErr;
    };
    auto second = [](EventHandlerCallRef, EventRef, void* d) -> OSStatus {
        static_cast<Calls*>(d)->order.push_back(2);
        return eventNotHandledErr;
    };
    const EventTypeSpec spec{kEventClassToolbarItem, 8};
    EventHandlerRef h1 = 0, h2 = 0;
    ASSERT_EQ(InstallEventHandler(target, first, 1, &spec, &calls, &h1), kNoErr);
    ASSERT_EQ(InstallEventHandler(target, second, 1, &spec, &calls, &h2), kNoErr);
    EventRef e = 0;
    CreateEvent(0, kEventClassToolbarItem, 8, 0, 0, &e);
    EXPECT_EQ(SendEventToEventTarget(e, target), kNoErr);
    EXPECT_EQ(calls.order, (std::vector<int>{2, 1}));

    ASSERT_EQ(RemoveEventHandler(h1), kNoErr);
    calls.order.clear();
    // With the accepting handler gone, only the declining one is left, and its answer becomes the
    // result of the send.
    EXPECT_EQ(SendEventToEventTarget(e, target), eventNotHandledErr);
    EXPECT_EQ(calls.order, (std::vector<int>{2}));

    // Another kind reaches nobody; an unknown target takes no handler.
    EventRef other = 0;
    CreateEvent(0, kEventClassToolbarItem, 7, 0, 0, &other);
    calls.order.clear();
    EXPECT_EQ(SendEventToEventTarget(other, target), eventNotHandledErr);
    EXPECT_TRUE(calls.order.empty());
    // The number belongs to no object, so there is nothing to install on.
    EXPECT_EQ(InstallEventHandler(0x12345, first, 1, &spec, &calls, nullptr), kParamErr);
    ReleaseEvent(e);
    ReleaseEvent(other);
    // A released event no longer has a class; the query answers 0 instead of the old value.
    EXPECT_EQ(GetEventClass(e), 0u);
}

TEST(ToolbarEventsTest, ParametersKeepTheirTypeAndSize)
{
    EventRef e = 0;
    CreateEvent(0, kEventClassToolbar, 3, 0, 0, &e);
    const uint32_t value = 0xA1B2C3D4;
    ASSERT_EQ(SetEventParameter(e, kEventParamToolbarItem, typeHIToolbarItemRef, sizeof value, &value), kNoErr);
    uint32_t out = 0, size = 0;
    EventParamType type = 0;
    EXPECT_EQ(GetEventParameter(e, kEventParamToolbarItem, typeHIToolbarItemRef, &type, sizeof out, &size, &out),
              kNoErr);
    EXPECT_EQ(out, value);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(type, typeHIToolbarItemRef);
    // The size reported is that of the stored value, 4, though only 2 bytes fit. A caller can thus
    // see that it got a part.
    uint16_t small = 0;   // a short buffer gets what fits, never more
    EXPECT_EQ(GetEventParameter(e, kEventParamToolbarItem, typeHIToolbarItemRef, nullptr, sizeof small, &size, &small),
              kNoErr);
    EXPECT_EQ(size, 4u);
    // The parameter exists but under another type, which is a different error from the missing
    // parameter asked for next.
    EXPECT_EQ(GetEventParameter(e, kEventParamToolbarItem, typeCFStringRef, nullptr, 4, nullptr, &out),
              errAECoercionFail);
    EXPECT_EQ(GetEventParameter(e, kEventParamMutableArray, typeCFMutableArrayRef, nullptr, 4, nullptr, &out),
              eventParameterNotFoundErr);
    ReleaseEvent(e);
}

TEST(ToolbarTest, AttachingFillsFromTheDefaultsAndStandardItems)
{
    testfs::TempDir dir;
    testfs::ConfigHome home(dir.path());
    Owner o;
    // The list mixes items the Owner makes, one it refuses outright, and standard ones it leaves
    // to the toolbox.
    o.defaults = {"a", "refuse.me", kSep, "b", kFlex};
    HIToolbarRef t = o.Make("test.fill");
    auto w = fw::New<EmptyWindow>(400, 200);
    ASSERT_EQ(SetWindowToolbar(w->Handle(), t), kNoErr);
    // Unhandled standard identifiers become the toolbox's own items; other unhandled ones vanish.
    EXPECT_EQ(ItemIds(t), (std::vector<std::string>{"a", kSep, "b", kFlex}));
    ASSERT_FALSE(o.log.empty());
    EXPECT_EQ(o.log.front(), "defaults");
    // Five identifiers were offered and four became items; the refused one must not be announced
    // as added.
    EXPECT_EQ(std::count(o.log.begin(), o.log.end(), "tbar 5"), 4);
    OptionBits attributes = 0;
    // Index 1 is the separator, because the refused item left no hole in the numbering.
    HIToolbarItemGetAttributes(ItemAt(t, 1), &attributes);
    EXPECT_EQ(attributes, kHIToolbarItemIsSeparator | kHIToolbarItemAllowDuplicates);
    // The bar is there but hidden until shown, and the content keeps its size under it.
    EXPECT_FALSE(IsWindowToolbarVisible(w->Handle()));
    const int before = w->host()->height();
    ASSERT_EQ(ShowHideWindowToolbar(w->Handle(), true, false), kNoErr);
    EXPECT_TRUE(IsWindowToolbarVisible(w->Handle()));
    // The room for the bar is added to the host window. The content keeps its 200 pixels and moves
    // down below the bar.
    EXPECT_EQ(static_cast<int32_t>(w->Height), 200);
    EXPECT_EQ(w->content()->height(), 200);
    EXPECT_GT(w->host()->height(), before);
    EXPECT_GE(w->content()->y(), HIToolbarGetWidget(t)->geometry().bottom());
    w->Close();
}

TEST(ToolbarTest, ABarFilledWithManyItemsIsBuiltOnceInTheirOrder)
{
    testfs::TempDir dir;
    testfs::ConfigHome home(dir.path());
    Owner o;
    o.defaults = {"a", kSep, "b", "c", kSpace, "d", kSep, "e", "f", kFlex, "g", "h", kHIToolbarCustomizeIdentifier};
    o.allowed = {"a", "b"};
    const std::vector<std::string> filled = {
        "a", kSep, "b", "c", kSpace, "d", kSep, "e", "f", kFlex, "g", "h", kHIToolbarCustomizeIdentifier};
    HIToolbarRef t = o.Make("test.once", kHIToolbarAutoSavesConfig | kHIToolbarIsConfigurable);
    ActionCounter counter;
    // The filter has to be on the bar before its first action is added. The request for defaults
    // is a moment when the toolbar already has its widget but no items yet.
    o.onDefaults = [&] { HIToolbarGetWidget(t)->installEventFilter(&counter); };
    auto w = fw::New<EmptyWindow>(600, 200);
    ASSERT_EQ(SetWindowToolbar(w->Handle(), t), kNoErr);
    ASSERT_EQ(ShowHideWindowToolbar(w->Handle(), true, false), kNoErr);
    EXPECT_EQ(ItemIds(t), filled);
    EXPECT_EQ(Shown(t), AsShown(filled));
    EXPECT_EQ(counter.added, static_cast<int>(filled.size()));
    EXPECT_EQ(counter.removed, 0);
    // The bar is built once, yet each of the 13 items still sends its own notification.
    EXPECT_EQ(std::count(o.log.begin(), o.log.end(), "tbar 5"), static_cast<int>(filled.size()));
    EXPECT_GE(w->content()->y(), HIToolbarGetWidget(t)->geometry().bottom());

    // Later changes show at once, each in its place.
    HIToolbarItemRef spare = 0;
    CFStringRef sid = Str("spare");
    HIToolbarItemCreate(sid, 0, &spare);
    CFRelease(sid);
    ASSERT_EQ(HIToolbarInsertItemAtIndex(t, spare, 2), kNoErr);
    std::vector<std::string> changed = filled;
    // The expected list gets the same change as the toolbar, so each step is compared with the
    // full result of those before it.
    changed.insert(changed.begin() + 2, "spare");
    EXPECT_EQ(Shown(t), AsShown(changed));
    ASSERT_EQ(HIToolbarRemoveItemAtIndex(t, 0), kNoErr);
    changed.erase(changed.begin());
    EXPECT_EQ(Shown(t), AsShown(changed));

    // Changes between a begin and its end, nested, show at the outermost end, in one build.
    std::vector<HIToolbarItemRef> more;
    for (const char* id : {"more1", "more2"}) {
        CFStringRef s = Str(id);
        HIToolbarItemRef item = 0;
        HIToolbarItemCreate(s, 0, &item);
        CFRelease(s);
        more.push_back(item);
    }
    // Counting starts afresh so that the figures below cover the held changes alone.
    counter.added = counter.removed = 0;
    ASSERT_EQ(HIToolbarBeginChanges(t), kNoErr);
    ASSERT_EQ(HIToolbarBeginChanges(t), kNoErr);
    for (HIToolbarItemRef item : more) ASSERT_EQ(HIToolbarAppendItem(t, item), kNoErr);
    ASSERT_EQ(HIToolbarEndChanges(t), kNoErr);
    // This closes only the inner level. Both appends have succeeded by now, but the bar must still
    // show the old items.
    EXPECT_EQ(Shown(t), AsShown(changed));
    ASSERT_EQ(HIToolbarEndChanges(t), kNoErr);
    changed.insert(changed.end(), {"more1", "more2"});
    EXPECT_EQ(Shown(t), AsShown(changed));
    // The list now has 15 entries: the build takes off the 13 shown before and puts on all 15.
    EXPECT_EQ(counter.removed, static_cast<int>(changed.size()) - 2);
    EXPECT_EQ(counter.added, static_cast<int>(changed.size()));
    // Both begins are already matched, so one more end is an error and not a silent success.
    EXPECT_EQ(HIToolbarEndChanges(t), kParamErr);
    EXPECT_EQ(HIToolbarBeginChanges(0x7FFFFFF0), errInvalidToolbar);
    EXPECT_EQ(HIToolbarEndChanges(0x7FFFFFF0), errInvalidToolbar);

    // The sheet's "defaults" takes every item off and puts the defaults back: one more build.
    ASSERT_EQ(HIToolbarItemClickForTesting(ItemAt(t, static_cast<CFIndex>(changed.size()) - 3)), kNoErr);
    QDialog* sheet = HIToolbarGetCustomizationSheet(t);
    ASSERT_NE(sheet, nullptr);
    // The counter is already watching the bar, so the hook has no more work to do.
    o.onDefaults = nullptr;
    counter.added = counter.removed = 0;
    sheet->findChild<QPushButton*>("defaults")->click();
    EXPECT_EQ(ItemIds(t), filled);
    EXPECT_EQ(Shown(t), AsShown(filled));
    // All 15 items go and the 13 defaults return, each counted once; building the bar at every
    // step would give far more.
    EXPECT_EQ(counter.removed, static_cast<int>(changed.size()));
    EXPECT_EQ(counter.added, static_cast<int>(filled.size()));
    sheet->findChild<QPushButton*>("done")->click();
    w->Close();
}

TEST(ToolbarTest, ChangesSendTheirNotifications)
{
    testfs::TempDir dir;
    testfs::ConfigHome home(dir.path());
    Owner o;
    o.defaults = {"a", "b", "c"};
    HIToolbarRef t = o.Make("test.notify");
    auto w = fw::New<EmptyWindow>(400, 200);
    ASSERT_EQ(SetWindowToolbar(w->Handle(), t), kNoErr);
    struct Row {
        const char* what;
        std::function<OSStatus()> change;
        OSStatus status;
        const char* sent;   // "" when nothing is sent
    };
    HIToolbarItemRef spare = 0;
    CFStringRef sid = Str("spare");
    HIToolbarItemCreate(sid, 0, &spare);
    CFRelease(sid);
    // The rows run in order on one toolbar and build on each other. Removing "b" leaves two items,
    // so index 2 is past the end in the second row, and "spare" is refused the second time because
    // the third row put it on.
    const Row rows[] = {
        {"remove the middle item", [&] { return HIToolbarRemoveItemAtIndex(t, 1); }, kNoErr, "tbar 6"},
        {"remove past the end", [&] { return HIToolbarRemoveItemAtIndex(t, 2); }, kParamErr, ""},
        {"insert at the front", [&] { return HIToolbarInsertItemAtIndex(t, spare, 0); }, kNoErr, "tbar 5"},
        {"insert an item that is already on", [&] { return HIToolbarAppendItem(t, spare); }, kParamErr, ""},
        {"icon only", [&] { return HIToolbarSetDisplayMode(t, kHIToolbarDisplayModeIconOnly); }, kNoErr, "tbar 7"},
        {"the same mode again", [&] { return HIToolbarSetDisplayMode(t, kHIToolbarDisplayModeIconOnly); }, kNoErr, ""},
        {"a mode that does not exist", [&] { return HIToolbarSetDisplayMode(t, 4); }, kParamErr, ""},
        {"small", [&] { return HIToolbarSetDisplaySize(t, kHIToolbarDisplaySizeSmall); }, kNoErr, "tbar 8"},
        {"a size that does not exist", [&] { return HIToolbarSetDisplaySize(t, 3); }, kParamErr, ""},
    };
    for (const Row& r : rows) {
        // Each row sees only what its own change sends, including nothing at all for a refused or
        // repeated one.
        o.log.clear();
        EXPECT_EQ(r.change(), r.status) << r.what;
        EXPECT_EQ(o.log, std::string(r.sent).empty() ? std::vector<std::string>{} : std::vector<std::string>{r.sent})
            << r.what;
    }
    // The refused rows left no trace: only the one removal and the one insertion show.
    EXPECT_EQ(ItemIds(t), (std::vector<std::string>{"spare", "a", "c"}));
    EXPECT_EQ(HIToolbarGetWidget(t)->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(HIToolbarGetWidget(t)->iconSize(), QSize(24, 24));
    w->Close();
}

TEST(ToolbarTest, TheConfigurationComesBackFromTheFileAndABrokenOneGivesTheDefaults)
{
    testfs::TempDir dir;
    testfs::ConfigHome home(dir.path());
    {
        Owner o;
        // Removing "a" below makes the saved list "b", "c", which can be mistaken neither for
        // these defaults nor for those of the next Owner.
        o.defaults = {"a", "b", "c"};
        HIToolbarRef t = o.Make("test.saved");
        auto w = fw::New<EmptyWindow>(400, 200);
        ASSERT_EQ(SetWindowToolbar(w->Handle(), t), kNoErr);
        ASSERT_EQ(HIToolbarRemoveItemAtIndex(t, 0), kNoErr);
        ASSERT_EQ(HIToolbarSetDisplayMode(t, kHIToolbarDisplayModeLabelOnly), kNoErr);
        w->Close();
    }
    // The toolbar stores its configuration in the current application's domain.
    ASSERT_TRUE(CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication));
    // The identifier comes from a Get call, so it is not owned and not released. It also names the
    // preferences file.
    const std::string bundle = Text(CFBundleGetIdentifier(CFBundleGetMainBundle()));
    ASSERT_FALSE(bundle.empty());
    const std::string file = dir / (bundle + ".plist");
    ASSERT_TRUE(testfs::Exists(file));
    CFPreferencesResetForTesting();   // nothing in memory: what follows comes from the file

    Owner again;
    again.defaults = {"x"};
    HIToolbarRef t2 = again.Make("test.saved");
    auto w2 = fw::New<EmptyWindow>(400, 200);
    ASSERT_EQ(SetWindowToolbar(w2->Handle(), t2), kNoErr);
    EXPECT_EQ(ItemIds(t2), (std::vector<std::string>{"b", "c"}));
    // A saved configuration takes the place of the defaults entirely, so the Owner is not even
    // asked for them.
    EXPECT_EQ(std::count(again.log.begin(), again.log.end(), "defaults"), 0);
    uint32_t mode = 0;
    HIToolbarGetDisplayMode(t2, &mode);
    EXPECT_EQ(mode, kHIToolbarDisplayModeLabelOnly);
    w2->Close();

    // A file that is not a property list: the defaults, and the bad file is kept aside at the next write.
    testfs::WriteFile(file, "<plist><dict><key>test.saved</key><array><integer>");
    CFPreferencesResetForTesting();
    Owner broken;
    broken.defaults = {"x"};
    HIToolbarRef t3 = broken.Make("test.saved");
    auto w3 = fw::New<EmptyWindow>(400, 200);
    ASSERT_EQ(SetWindowToolbar(w3->Handle(), t3), kNoErr);
    EXPECT_EQ(ItemIds(t3), (std::vector<std::string>{"x"}));
    // Without a change nothing would need saving, and the bad file would stay where it is.
    ASSERT_EQ(HIToolbarRemoveItemAtIndex(t3, 0), kNoErr);
    ASSERT_TRUE(CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication));
    auto snap = testfs::Snap(dir.path());
    // Exactly one file is set aside, however many writes the change led to.
    EXPECT_EQ(std::count_if(snap.begin(), snap.end(),
                            [&](auto& e) { return e.first.find(".plist.bad-") != std::string::npos; }),
              1);
    w3->Close();
}

TEST(ToolbarTest, AConfigurationOfTheWrongShapeGivesTheDefaults)
{
    testfs::TempDir dir;
    testfs::ConfigHome home(dir.path());
    struct Row {
        const char* what;
        const char* value;   // the plist value stored under the toolbar's identifier
    };
    // Each value is well-formed but wrong in one respect. The last two even hold a usable item
    // "a", so getting "d" shows that the whole configuration is rejected and not just its bad
    // part.
    const Row rows[] = {
        {"a string", "<string>a</string>"},
        {"items not strings",
         "<dict><key>Items</key><array><integer>1</integer></array><key>DisplayMode</key><integer>1</"
         "integer><key>DisplaySize</key><integer>1</integer></dict>"},
        {"a mode out of range",
         "<dict><key>Items</key><array><string>a</string></array><key>DisplayMode</key><integer>9</"
         "integer><key>DisplaySize</key><integer>1</integer></dict>"},
        {"no size",
         "<dict><key>Items</key><array><string>a</string></array><key>DisplayMode</key><integer>1</integer></dict>"},
    };
    const std::string bundle = Text(CFBundleGetIdentifier(CFBundleGetMainBundle()));
    for (const Row& r : rows) {
        testfs::WriteFile(dir / (bundle + ".plist"), std::string("<plist version=\"1.0\"><dict><key>test.shape</key>") +
                                                         r.value + "</dict></plist>");
        // Values read for the row before would otherwise still be in memory and hide the file just
        // written.
        CFPreferencesResetForTesting();
        Owner o;
        o.defaults = {"d"};
        HIToolbarRef t = o.Make("test.shape");
        auto w = fw::New<EmptyWindow>(400, 200);
        ASSERT_EQ(SetWindowToolbar(w->Handle(), t), kNoErr);
        EXPECT_EQ(ItemIds(t), (std::vector<std::string>{"d"})) << r.what;
        w->Close();
    }
}

TEST(ToolbarTest, AClickGoesToTheItemAndOtherwiseToItsCommand)
{
    testfs::TempDir dir;
    testfs::ConfigHome home(dir.path());
    Owner o;
    o.defaults = {"a", kHIToolbarCustomizeIdentifier};
    o.allowed = {"a", "b", kSep};
    HIToolbarRef t = o.Make("test.click", kHIToolbarAutoSavesConfig | kHIToolbarIsConfigurable);
    auto w = fw::New<EmptyWindow>(400, 200);
    ASSERT_EQ(SetWindowToolbar(w->Handle(), t), kNoErr);
    ASSERT_EQ(ShowHideWindowToolbar(w->Handle(), true, false), kNoErr);
    o.log.clear();
    EXPECT_EQ(HIToolbarItemClickForTesting(ItemAt(t, 0)), kNoErr);
    // The item's own handler took the click, so exactly one entry appears.
    EXPECT_EQ(o.log, std::vector<std::string>{"click"});

    // A disabled item takes no click.
    HIToolbarItemSetEnabled(ItemAt(t, 0), false);
    o.log.clear();
    // The click fails with an error and never reaches the Owner.
    EXPECT_EQ(HIToolbarItemClickForTesting(ItemAt(t, 0)), kParamErr);
    EXPECT_TRUE(o.log.empty());

    // The standard Customize item has no handler: its 'tcfg' command opens the sheet, which lists
    // the allowed items and adds the chosen one.
    MenuCommand command = 0;
    HIToolbarItemGetCommandID(ItemAt(t, 1), &command);
    EXPECT_EQ(command, kHICommandCustomizeToolbar);
    ASSERT_EQ(HIToolbarItemClickForTesting(ItemAt(t, 1)), kNoErr);
    QDialog* sheet = HIToolbarGetCustomizationSheet(t);
    ASSERT_NE(sheet, nullptr);
    auto* available = sheet->findChild<QListWidget*>("available");
    // The three allowed identifiers are listed, including "a", which is already on the bar. The
    // label of "b" can only come from an item made by the Owner.
    ASSERT_EQ(available->count(), 3);
    EXPECT_EQ(available->item(1)->text(), "Label b");
    EXPECT_EQ(available->item(2)->text(), "Separator");
    available->setCurrentRow(1);
    // With no row selected among the current items, the new one goes to the end.
    sheet->findChild<QListWidget*>("current")->setCurrentRow(-1);
    o.log.clear();
    sheet->findChild<QPushButton*>("add")->click();
    // Adding takes effect at once, before the sheet is closed.
    EXPECT_EQ(ItemIds(t), (std::vector<std::string>{"a", kHIToolbarCustomizeIdentifier, "b"}));
    EXPECT_EQ(std::count(o.log.begin(), o.log.end(), "tbar 5"), 1);
    sheet->findChild<QPushButton*>("done")->click();
    w->Close();
}

TEST(ToolbarTest, EnablingAnItemChangesItsButtonAlone)
{
    testfs::TempDir dir;
    testfs::ConfigHome home(dir.path());
    Owner o;
    o.defaults = {"a", kSep, "b", "c"};
    HIToolbarRef t = o.Make("test.enable");
    auto w = fw::New<EmptyWindow>(400, 200);
    ASSERT_EQ(SetWindowToolbar(w->Handle(), t), kNoErr);
    ASSERT_EQ(ShowHideWindowToolbar(w->Handle(), true, false), kNoErr);
    QToolBar* bar = HIToolbarGetWidget(t);
    // Finds the button on screen through the item reference kept in its action's data. It gives
    // null when no action carries that item.
    auto button = [&](CFIndex i) {
        for (QAction* a : bar->actions())
            if (a->data().isValid() && a->data().value<quint32>() == ItemAt(t, i))
                return qobject_cast<QToolButton*>(bar->widgetForAction(a));
        return static_cast<QToolButton*>(nullptr);
    };
    ActionCounter counter;
    bar->installEventFilter(&counter);
    // A QPointer becomes null when its button is destroyed, so a rebuilt bar is noticed even if a
    // new button took the old address. Index 2 is "b", which no step touches.
    const QPointer<QToolButton> other = button(2);
    ASSERT_TRUE(other);

    // Each step: the item, the state asked for, and whether the bar is held meanwhile.
    const struct {
        CFIndex item;
        bool enabled;
        bool held;
    } steps[] = {{0, false, false}, {0, false, false}, {3, false, false}, {0, true, false}, {3, true, true}};
    for (const auto& s : steps) {
        if (s.held) {
            ASSERT_EQ(HIToolbarBeginChanges(t), kNoErr);
        }
        ASSERT_EQ(HIToolbarItemSetEnabled(ItemAt(t, s.item), s.enabled), kNoErr);
        if (s.held) {
            ASSERT_EQ(HIToolbarEndChanges(t), kNoErr);
        }
        EXPECT_EQ(HIToolbarItemIsEnabled(ItemAt(t, s.item)), s.enabled);
        ASSERT_NE(button(s.item), nullptr);
        EXPECT_EQ(button(s.item)->isEnabled(), s.enabled) << "item " << s.item;
        // Ending a hold may build the bar anew, so the demand that nothing is added, removed or
        // replaced applies only to the other steps.
        if (!s.held) {
            EXPECT_EQ(counter.added + counter.removed, 0) << "item " << s.item;
            EXPECT_EQ(button(2), other.data()) << "item " << s.item;
        }
    }
    EXPECT_EQ(Shown(t), AsShown(o.defaults));
    w->Close();
}

TEST(ToolbarTest, LabelsAndHelpTextsShowAsTyped)
{
    Owner o;
    o.defaults = {"a"};
    // Without the autosave attribute the toolbar needs no configuration folder.
    HIToolbarRef t = o.Make("test.plain", kHIToolbarNoAttributes);
    auto w = fw::New<EmptyWindow>(400, 200);
    ASSERT_EQ(SetWindowToolbar(w->Handle(), t), kNoErr);
    // In Qt an "&" can mark a shortcut letter and tags can turn text into markup, so this label
    // would lose characters if passed on as it is.
    const std::string label = "Save & <b>Go</b>";
    CFStringRef s = Str(label);
    HIToolbarItemSetLabel(ItemAt(t, 0), s);
    HIToolbarItemSetHelpText(ItemAt(t, 0), s, 0);
    CFRelease(s);
    QAction* a = HIToolbarGetWidget(t)->actions().value(0);
    ASSERT_NE(a, nullptr);
    auto* button = qobject_cast<QToolButton*>(HIToolbarGetWidget(t)->widgetForAction(a));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(a->iconText().toStdString(), label);
    QTextDocument tip;
    // Qt shows a tooltip that looks like markup as rich text. Parsing it the same way gives what
    // the user reads, which must be the text as typed.
    tip.setHtml(a->toolTip());
    EXPECT_EQ(tip.toPlainText().toStdString(), label);
    w->Close();
}

TEST(ToolbarTest, CallsOnUnknownObjectsAnswerWithoutTouchingAnything)
{
    uint32_t mode = 0;
    CFArrayRef items = 0;
    EXPECT_EQ(HIToolbarGetDisplayMode(0x7FFFFFF0, &mode), errInvalidToolbar);
    EXPECT_EQ(HIToolbarCopyItems(0x7FFFFFF0, &items), errInvalidToolbar);
    // Neither reference is known; the toolbar is the one reported.
    EXPECT_EQ(HIToolbarAppendItem(0x7FFFFFF0, 0x71FFFFF0), errInvalidToolbar);
    EXPECT_EQ(HIToolbarItemSetEnabled(0x71FFFFF0, true), kParamErr);
    EXPECT_EQ(HIToolbarItemGetToolbar(0x71FFFFF0), 0u);
    EXPECT_EQ(SetWindowToolbar(0x1234, 0), errInvalidWindowRef);
    CFStringRef empty = Str("");
    HIToolbarRef t = 0;
    // The identifier is what a configuration is stored under, so a toolbar cannot be made without
    // one.
    EXPECT_EQ(HIToolbarCreate(empty, 0, &t), kParamErr);
    CFRelease(empty);
}
