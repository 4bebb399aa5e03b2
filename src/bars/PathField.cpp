#include "bars/PathField.h"

#include <condition_variable>
#include <memory>
#include <mutex>

#include "bars/AutoCompleteList.h"
#include "bars/AutoCompleteWindow.h"
#include "bars/Completion.h"
#include "host/BrowserHost.h"
#include "core/CarbonModule.h"
#include "fs/FileCommands.h"
#include "platform/fw/files/StandardFolders.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/runtime/PostToMainThread.h"
#include "platform/fw/values/Text.h"

using namespace fw;

namespace {

constexpr char kReturn = 13, kEnter = 3, kBackspace = 8, kTab = 9, kEscape = 27;
constexpr char kLeft = 28, kRight = 29, kUp = 30, kDown = 31;

enum class WebAddress { None, Open, Refused };

// Whether the text begins with "~" standing for the home folder: "~" alone or "~/..." ("~name",
// another user's home, is not taken).
bool InHomeForm(const std::string& text)
{
    return !text.empty() && text[0] == '~' && (text.size() == 1 || text[1] == '/');
}

// The typed text with a leading "~" written as the home folder's path, as a shell reads it.
// Without a home the text stays as typed, and so names nothing.
std::string ExpandHome(const std::string& text)
{
    if (!InHomeForm(text)) return text;
    const std::string home = SpecialFolder::UserHomePath();
    if (home.empty()) return text;
    if (text.size() == 1) return home;
    return (home == "/" ? std::string() : home) + text.substr(1);
}

// A path inside the home folder written under "~"; any other path, and every path when the
// home folder is the root, as it is.
std::string AbbreviateHome(const std::string& path)
{
    const std::string home = SpecialFolder::UserHomePath();
    if (home.empty() || home == "/" || path.compare(0, home.size(), home) != 0) return path;
    if (path.size() == home.size()) return "~";
    return path[home.size()] == '/' ? "~" + path.substr(home.size()) : path;
}

// Whether Return opens the text as a web address: "://" in its first 10 characters or
// "www." in its first 14. Only http and https are opened; "www." alone gets "http://".
// A text that starts with "/" or "~/" is always a path.
WebAddress ReadWebAddress(const std::string& text, std::string& url)
{
    if (!text.empty() && (text[0] == '/' || InHomeForm(text))) return WebAddress::None;
    const int64_t scheme = InStr(Left(text, 10), "://");
    if (scheme == 0 && InStr(Left(text, 14), "www.") == 0) return WebAddress::None;
    if (scheme > 0) {
        const std::string name = Left(text, scheme - 1);
        if (!EqualsCI(name, "http") && !EqualsCI(name, "https")) return WebAddress::Refused;
        url = text;
    } else {
        url = "http://" + text;
    }
    return WebAddress::Open;
}

// What the disk says of an item: read on a worker while the window's events run, so a disk that
// does not answer never holds up the window. The user's input waits, unless `wait` says otherwise.
struct Status {
    bool there = false;
    bool folder = false;
};
// On a worker.
Status StatusOf(const std::string& path)
{
    // A folder object of its own: the caller's may be in use on the window's thread.
    const Ref<FolderItem> own = New<FolderItem>(path);
    Status status;
    status.there = FileCommands::FileIsOK(own);
    status.folder = status.there && own->Directory();
    return status;
}
Status ReadStatus(const Ref<FolderItem>& item, WorkerWait wait = WorkerWait::HoldInput)
{
    if (!item) return {};
    // Shared with the worker, which may outlive a caller's thread that is killed while it waits.
    auto status = std::make_shared<Status>();
    RunOnWorkerThread([status, path = item->NativePath()] { *status = StatusOf(path); }, wait);
    return *status;
}

// The part after the last "/" (the whole text without one).
std::string LastSegment(const std::string& text)
{
    const size_t slash = text.rfind('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

}   // namespace

cPathField::cPathField()
{
    AcceptTabs = true;   // Tab completes before it goes on
    RectControl::GotFocus = [this] { Event_GotFocus(); };
    RectControl::LostFocus = [this] { Event_LostFocus(); };
    RectControl::KeyDown = [this](std::string key) { return Event_KeyDown(key); };
    RectControl::DropObject = [this](Ref<DragItem> drag, int32_t action) { Event_DropObject(drag, action); };
}

Ref<FolderItem> cPathField::TypedItem(const std::string& text)
{
    // Only an absolute path names something: the program's working folder has no meaning here.
    const std::string path = ExpandHome(text);
    if (path.empty() || path[0] != '/') return nullptr;
    try {
        return GetTrueFolderItem(path, PathTypeNative);
    } catch (...) {
        return nullptr;
    }
}

std::string cPathField::TypedAfter(const Ref<FolderItem>& folder) const
{
    const std::string text = Text();
    const size_t slash = text.rfind('/');
    if (!folder || slash == std::string::npos) return {};
    const Ref<FolderItem> before = TypedItem(slash == 0 ? std::string("/") : text.substr(0, slash));
    if (!before || before->NativePath() != folder->NativePath()) return {};
    return text.substr(slash + 1);
}

bool cPathField::Event_KeyDown(const std::string& key)
{
    if (!CarbonModule::IsAquaPresent()) return false;
    const char k = key.size() == 1 ? key[0] : 0;
    if (OfferStands()) {
        if (k == kReturn || k == kEnter || k == kTab || k == kRight || key == "/") {
            // The keys that complete take the offer.
            Text = offer_->full;
            SelStart = static_cast<int32_t>(Len(offer_->full));
            SelLength = 0;
        } else if (k == kBackspace) {
            // Backspace takes back the offered rest only.
            const std::string typed = offer_->typed;
            offer_.reset();
            ShowTyped(typed);
            return true;
        } else if (k == 0 || static_cast<unsigned char>(k) >= 32) {
            // A character goes after what was typed, in place of the offered rest.
            ShowTyped(offer_->typed);
        }
    }
    offer_.reset();
    const std::string text = Text();

    if (k == kReturn || k == kEnter) {
        const Ref<cPathField> self = std::static_pointer_cast<cPathField>(shared_from_this());
        looked_.reset();   // the text goes now: a folder still looked at lists nothing
        if (pAutoCompleteVisible) {
            const Ref<cAutoCompleteList> list = OpenList();
            if (list && list->SelCount() == 1) SetAutoCompleteFolder(list->Cell(list->ListIndex(), 0));
            else GoToTyped(text);
            CloseCompletion();
        } else {
            ReturnWithoutList(text);
        }
        return false;
    }
    if (k == kEscape) {
        looked_.reset();
        CloseCompletion();
        return false;
    }
    // The key replaces the selection: what it completes is the text before the caret once it is
    // in, and only when nothing follows the caret.
    const bool toEnd = SelStart() + SelLength() == Len(text);
    if (key == "/") {
        if (toEnd) ListWhenThere(fw::Left(text, SelStart()));
        return false;
    }
    if (k == kBackspace && toEnd && SelLength() == 0 && !text.empty() && text.back() == '/') {
        ListWhenThere(text.substr(0, text.size() - 1));
        return false;
    }
    if (k == kTab || k == kRight) {
        if (pAutoCompleteVisible)
            if (const Ref<cAutoCompleteList> list = OpenList(); list && list->ListCount() > 0)
                SetAutoCompleteFolder(list->Cell(0, 0));
        return false;
    }
    if (k == kLeft) return false;
    if (k == kUp || k == kDown) {
        if (!pAutoCompleteVisible) return false;
        if (const Ref<cAutoCompleteList> list = OpenList()) {
            const int32_t row = list->ListIndex();
            if (k == kUp && row > 0) list->ListIndex = row - 1;
            if (k == kDown && row + 1 < list->ListCount()) list->ListIndex = row + 1;
        }
        return true;
    }
    if (!pAutoCompleteVisible) return false;
    return Narrow(text, key);
}

void cPathField::ShowTyped(const std::string& typed)
{
    Text = typed;
    SelStart = static_cast<int32_t>(Len(typed));
    SelLength = 0;
}

bool cPathField::Narrow(const std::string& text, const std::string& key)
{
    const Ref<cAutoCompleteList> list = OpenList();
    if (!list) return false;
    const std::string segment = LastSegment(text);
    if (key == "\b") {
        list->ListFoundNames(segment);
        return false;
    }
    list->FilterItems(segment + key);
    // While the folder is still read the key is typed; the names narrow and offer when they come.
    if (list->Reading() || list->ListCount() != 1) return false;
    return OfferCompletion(text + key, list->Cell(0, 0));
}

std::string cPathField::ChildPath(const Ref<FolderItem>& folder, const std::string& name) const
{
    std::string path = FileCommands::GetRealSafePath(folder);
    // A folder reached from "~" keeps being written under it, as the user typed it.
    if (InHomeForm(listedText_)) path = AbbreviateHome(path);
    if (path.empty() || path.back() != '/') path += "/";
    return path + name;
}

bool cPathField::OfferCompletion(const std::string& typed, const std::string& name)
{
    // The folder is not looked at again: one gone since it was read leaves a path that names
    // nothing, and Return says so.
    if (!pcurrFolder) return false;
    const std::string full = ChildPath(pcurrFolder, name);
    const std::string rest = Completion::Rest(name, LastSegment(typed));
    Offer offer{typed + rest, full, typed, static_cast<int32_t>(Len(typed)), static_cast<int32_t>(Len(rest))};
    // The list stays open on the one name, so that a key that leaves it finds the others.
    Text = offer.shown;
    SetFocus();
    SelStart = offer.selStart;
    SelLength = offer.selLength;
    offer_ = std::move(offer);
    return true;
}

bool cPathField::OfferStands() const
{
    return offer_ && Text() == offer_->shown && SelStart() == offer_->selStart && SelLength() == offer_->selLength;
}

void cPathField::ListingArrived(const Ref<FolderItem>& folder)
{
    const Ref<cAutoCompleteList> list = OpenList();
    if (!list) return;
    const std::string text = Text();
    const std::string base = listedText_ + "/";
    if (listedText_.empty() || text.compare(0, base.size(), base) != 0) {
        list->ShowRows(Completion::Narrow(list->FileNames, TypedAfter(folder)));
        return;
    }
    // What was typed after the folder's "/" while it was read counts as if the names had
    // been there at each key.
    const std::string after = text.substr(base.size());
    const size_t slash = after.find('/');
    if (slash == std::string::npos) {
        list->ShowRows(Completion::Narrow(list->FileNames, after));
        if (list->ListCount() == 1 && HasFocus && SelLength() == 0 && SelStart() == static_cast<int32_t>(Len(text)))
            OfferCompletion(text, list->Cell(0, 0));
        return;
    }
    // A "/" came before the names: it takes the one name its part begins, as it takes an offer.
    const std::vector<std::string> matches = Completion::Narrow(list->FileNames, after.substr(0, slash));
    if (matches.size() != 1) {
        list->ShowRows(Completion::Narrow(matches, LastSegment(text)));
        return;
    }
    const std::string path = ChildPath(folder, matches[0]);
    ShowTyped(path + after.substr(slash));
    // The name was just read as a subfolder; one gone since lists nothing.
    if (const Ref<FolderItem> next = TypedItem(path)) OpenCompletion(next, path);
    else CloseCompletion();
}

void cPathField::ReturnWithoutList(const std::string& text)
{
    if (EqualsCI(text, "Trovex")) {
        // Nothing happens without the puzzle: the text is no address either.
        if (const auto& puzzle = BrowserHost::Installed().puzzle) puzzle();
        return;
    }
    std::string url;
    switch (ReadWebAddress(text, url)) {
    case WebAddress::Open:
        if (!ShowURL(url)) Beep();
        return;
    case WebAddress::Refused:
        Beep();
        return;
    case WebAddress::None:
        break;
    }
    GoToTyped(text);
}

void cPathField::GoToTyped(const std::string& text)
{
    const Ref<FolderItem> item = TypedItem(text);
    GoToFolder(item);
    // The window only beeps at a path that names nothing; the user is also told which. Nothing
    // is left to do with the keys, so they go on meanwhile.
    if (!text.empty() && !ReadStatus(item, WorkerWait::TakeInput).there)
        MsgBox("There is no file or folder at \"" + text + "\".");
}

void cPathField::ListWhenThere(const std::string& typed)
{
    const Ref<FolderItem> item = TypedItem(typed);
    if (!item) {
        looked_.reset();
        return;
    }
    // The disk may not answer: the keys go on meanwhile, and the list opens when it does,
    // if the text still goes on from there. A newer look drops this one.
    looked_ = std::make_shared<const Looked>(Looked{item, typed});
    const std::weak_ptr<cPathField> field = std::static_pointer_cast<cPathField>(shared_from_this());
    const std::weak_ptr<const Looked> look = looked_;
    StartOnWorkerThread([field, look, path = item->NativePath()] {
        bool there = false;
        try {
            there = StatusOf(path).there;
        } catch (...) {
            there = false;   // nothing was learnt
        }
        PostToMainThread([field, look, there] {
            if (const auto f = field.lock()) f->LookedAt(look, there);
        });
    });
}

void cPathField::LookedAt(const std::weak_ptr<const Looked>& look, bool there)
{
    const std::shared_ptr<const Looked> asked = look.lock();
    if (!asked || asked != looked_) return;
    looked_.reset();
    const std::string text = Text();
    const bool goesOn = text == asked->typed || text.compare(0, asked->typed.size() + 1, asked->typed + "/") == 0;
    if (there && goesOn && HasFocus && Window() && Window()->IsOpen()) OpenCompletion(asked->folder, asked->typed);
}

void cPathField::OpenCompletion(const Ref<FolderItem>& folder, const std::string& typed)
{
    looked_.reset();   // the list named now is the newer one
    pAutoCompleteVisible = true;
    listedText_ = typed;
    const Ref<WNDAutoComplete> w = WNDAutoComplete::Instance();
    if (fw::Window* mine = Window()) {
        w->Top = mine->Top() + Top() + Height();
        w->Left = mine->Left() + Left();
    }
    w->Width = Width();
    const Ref<cAutoCompleteList> list = w->LstDirChildren();
    list->myField = std::static_pointer_cast<cPathField>(shared_from_this());
    pcurrFolder = folder;   // before the names can come: they offer names of this folder
    list->ListNewFolder(folder);
}

void cPathField::CloseCompletion()
{
    pAutoCompleteVisible = false;
    if (const Ref<WNDAutoComplete> w = WNDAutoComplete::OpenInstance()) w->Close();
}

void cPathField::DropCompletion()
{
    looked_.reset();
    if (pAutoCompleteVisible) CloseCompletion();
}

Ref<cAutoCompleteList> cPathField::OpenList() const
{
    const Ref<WNDAutoComplete> w = WNDAutoComplete::OpenInstance();
    return w ? w->LstDirChildren() : nullptr;
}

void cPathField::SetAutoCompleteFolder(const std::string& name)
{
    if (!pcurrFolder) return;
    Text = ChildPath(pcurrFolder, name);
    CloseCompletion();
    SetFocus();
    SelStart = static_cast<int32_t>(Len(Text()));
    SelLength = 0;
}

void cPathField::mGoToFolder(const Ref<FolderItem>& item) { GoToFolder(item); }

struct cPathField::SnapBackAsk {
    std::mutex m;
    std::condition_variable answered;
    bool done = false;
    Ref<pluginkit::MacAliasMBS> record;   // nil when the folder was not there
};

void cPathField::SetSnapBack(const Ref<FolderItem>& folder)
{
    if (!folder) return;
    auto ask = std::make_shared<SnapBackAsk>();
    snapBackAsks_.push_back(ask);
    const std::weak_ptr<cPathField> field = std::static_pointer_cast<cPathField>(shared_from_this());
    StartOnWorkerThread([ask, field, path = folder->NativePath()] {
        Ref<pluginkit::MacAliasMBS> record;
        try {
            // A folder object of its own: the caller's may be in use on the window's thread.
            const Ref<FolderItem> item = New<FolderItem>(path);
            if (FileCommands::FileIsOK(item)) record = FileCommands::CreateAliasRecord(item);
        } catch (...) {
            record = nullptr;
        }
        {
            std::lock_guard<std::mutex> lock(ask->m);
            ask->record = record;
            ask->done = true;
        }
        ask->answered.notify_all();
        PostToMainThread([field] {
            if (const auto f = field.lock()) f->SettleSnapBack();
        });
    });
}

void cPathField::SettleSnapBack()
{
    for (size_t i = snapBackAsks_.size(); i-- > 0;) {
        // Held here too: the erase below may drop the last other reference while it is locked.
        const std::shared_ptr<SnapBackAsk> ask = snapBackAsks_[i];
        std::lock_guard<std::mutex> lock(ask->m);
        if (!ask->done || !ask->record) continue;
        SnapBackTo = ask->record;
        snapBackAsks_.erase(snapBackAsks_.begin(), snapBackAsks_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        break;
    }
    std::erase_if(snapBackAsks_, [](const std::shared_ptr<SnapBackAsk>& ask) {
        std::lock_guard<std::mutex> lock(ask->m);
        return ask->done;
    });
}

Ref<FolderItem> cPathField::GetSnapBack()
{
    const Ref<cPathField> self = std::static_pointer_cast<cPathField>(shared_from_this());
    if (!snapBackAsks_.empty()) {
        RunOnWorkerThread([asks = snapBackAsks_] {
            for (const auto& ask : asks) {
                std::unique_lock<std::mutex> lock(ask->m);
                ask->answered.wait(lock, [&] { return ask->done; });
            }
        });
        SettleSnapBack();
    }
    if (!SnapBackTo) return nullptr;
    // Resolved on a copy: the record in use here is not changed under the window's thread.
    const Ref<pluginkit::MacAliasMBS> record = SnapBackTo;
    struct Resolved {
        Ref<pluginkit::MacAliasMBS> record;
        Ref<FolderItem> item;
    };
    auto resolved = std::make_shared<Resolved>();
    resolved->record = std::make_shared<pluginkit::MacAliasMBS>(*record);
    RunOnWorkerThread([resolved] { resolved->item = FileCommands::ResolveAlias(resolved->record); });
    // A record that followed its folder is kept, unless another folder was kept meanwhile.
    if (SnapBackTo == record) SnapBackTo = resolved->record;
    return resolved->item;
}

void cPathField::Event_GotFocus() { HasFocus = true; }

void cPathField::Event_LostFocus() { HasFocus = false; }

void cPathField::Event_DropObject(Ref<DragItem> drag, int32_t)
{
    const Ref<cPathField> self = std::static_pointer_cast<cPathField>(shared_from_this());
    if (drag) {
        const Ref<FolderItem> item = drag->FolderItem();
        if (item && ReadStatus(item).folder) Text = FileCommands::GetRealSafePath(item);
    }
    if (!pAutoCompleteVisible) return;
    const Ref<cAutoCompleteList> list = OpenList();
    if (!list || !list->HasFocus) CloseCompletion();
}
