/*
 * Answers questions about browser windows and passes commands to them, for callers that hold only
 * a plain fw::Window. Each call that takes a window casts it to TrovexWND, then acts on that
 * window or on its file pane. A window of another kind, or one without a pane, is no error:
 * queries give nil, empty, false or -1, and commands do nothing. No state is kept here; the
 * windows and the application shell hold it.
 */
#include "browser/BrowserHostImpl.h"

#include "browser/TrovexWND.h"
#include "core/AppShell.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "platform/fw/runtime/EventLoop.h"

namespace {

// The pointer form of dynamic_cast gives nil for another kind of window, where the reference form
// would throw; the callers below test for that nil.
TrovexWND* Browser(fw::Window& window) { return dynamic_cast<TrovexWND*>(&window); }
const TrovexWND* Browser(const fw::Window& window) { return dynamic_cast<const TrovexWND*>(&window); }

// The window's file pane, nil for a window that is no browser window or has none.
fw::Ref<cFileLister> Pane(const fw::Window& window)
{
    const TrovexWND* browser = Browser(window);
    return browser ? browser->CanvFileList() : nullptr;
}

}   // namespace

fw::Ref<fw::Window> BrowserHostImpl::NewBrowserWindow() { return fw::New<TrovexWND>(true); }

fw::Ref<fw::Window> BrowserHostImpl::RestoreBrowserWindow(const fw::Ref<fw::XmlNode>& node)
{
    return fw::New<TrovexWND>(node);
}

bool BrowserHostImpl::IsBrowserWindow(const fw::Window& window) const { return Browser(window) != nullptr; }

fw::Ref<fw::Window> BrowserHostImpl::FrontBrowserWindow() const
{
    // MainWin counts only if it is in this list, so a main window of another kind falls through to
    // the first browser window, or to nil when none is open.
    const fw::Array<fw::Ref<fw::Window>> open = BrowserWindows();
    if (AppShell* shell = TheAppShell())
        for (int64_t i = 0; i <= open.Ubound(); ++i)
            if (open[i] == shell->MainWin) return open[i];
    return open.Empty() ? nullptr : open[0];
}

fw::Array<fw::Ref<fw::Window>> BrowserHostImpl::BrowserWindows() const
{
    fw::Array<fw::Ref<fw::Window>> windows;
    // Keeps the order of fw::WindowAt, which FrontBrowserWindow depends on when it falls back to
    // the first entry.
    for (int32_t i = 0; i < fw::WindowCount(); ++i)
        if (fw::Ref<fw::Window> w = fw::WindowAt(i); w && Browser(*w)) windows.Append(w);
    return windows;
}

fw::Ref<pluginkit::MacAliasMBS> BrowserHostImpl::CurrFolder(const fw::Window& window) const
{
    const TrovexWND* browser = Browser(window);
    return browser ? browser->CurrFolder : nullptr;
}

fw::Ref<TransportableItem> BrowserHostImpl::SavedState(const fw::Ref<fw::Window>& window) const
{
    return window.As<TrovexWND>();
}

void BrowserHostImpl::StoreClosingSettings(fw::Window& window)
{
    if (TrovexWND* browser = Browser(window)) browser->StoreClosingSettings();
}

fw::Ref<pluginkit::MacAliasMBS> BrowserHostImpl::ListedFolder(const fw::Window& window) const
{
    const fw::Ref<cFileLister> pane = Pane(window);
    return pane ? pane->Folder : nullptr;
}

std::vector<BrowserHost::PaneItem> BrowserHostImpl::PaneItems(const fw::Window& window) const
{
    const fw::Ref<cFileLister> pane = Pane(window);
    // An empty list can mean an empty pane or no pane at all; the caller can't tell which.
    return pane ? pane->PaneItems() : std::vector<PaneItem>{};
}

fw::Array<fw::Ref<fw::FolderItem>> BrowserHostImpl::SelectedItems(fw::Window& window)
{
    TrovexWND* browser = Browser(window);
    return browser ? browser->SelectedItems() : fw::Array<fw::Ref<fw::FolderItem>>{};
}

void BrowserHostImpl::SetPaneNoUpdate(fw::Window& window, bool noUpdate)
{
    if (const fw::Ref<cFileLister> pane = Pane(window)) pane->NoUpdate = noUpdate;
}

void BrowserHostImpl::NotifyPaneOfChange(fw::Window& window)
{
    if (const fw::Ref<cFileLister> pane = Pane(window)) pane->NotifyOfChange();
}

void BrowserHostImpl::NotifyPaneOfChangedEntries(fw::Window& window)
{
    if (const fw::Ref<cFileLister> pane = Pane(window)) pane->NotifyOfChange(true);
}

void BrowserHostImpl::UpdatePane(fw::Window& window)
{
    if (const fw::Ref<cFileLister> pane = Pane(window)) pane->Update();
}

bool BrowserHostImpl::TreeReading(const fw::Window& window) const
{
    const TrovexWND* browser = Browser(window);
    // A true StartLookedFor already counts as reading, whatever the tree says; the tree's own
    // state matters only after that.
    if (browser && browser->StartLookedFor()) return true;
    const auto tree = browser ? browser->List1() : nullptr;
    return tree && tree->Reading();
}

void BrowserHostImpl::RefreshWindow(fw::Window& window)
{
    TrovexWND* browser = Browser(window);
    if (!browser) return;
    browser->InitWindow();
    if (const fw::Ref<cFileLister> pane = browser->CanvFileList()) pane->SetListColumns();
    browser->Reload();
    // Asked for again rather than kept from before Reload, so the resize and update reach the pane
    // the window has now.
    if (const fw::Ref<cFileLister> pane = browser->CanvFileList()) {
        pane->Resized(true);
        pane->Update();
    }
}

int32_t BrowserHostImpl::Theme(const fw::Window& window) const
{
    const TrovexWND* browser = Browser(window);
    return browser ? browser->cFlavor : -1;
}

void BrowserHostImpl::SetTheme(fw::Window& window, int32_t theme, bool allWindows)
{
    if (TrovexWND* browser = Browser(window)) browser->SetTheme(theme, allWindows);
}

void BrowserHostImpl::NewTab(fw::Window& window, const fw::Ref<fw::FolderItem>& folder, bool select)
{
    if (TrovexWND* browser = Browser(window)) browser->CreateNewTab(folder, select);
}

void BrowserHostImpl::ShowFolder(fw::Window& window, const fw::Ref<fw::FolderItem>& folder)
{
    if (TrovexWND* browser = Browser(window)) browser->ShowFolder(folder, true);
}

void BrowserHostImpl::StopSearch(fw::Window& window)
{
    if (TrovexWND* browser = Browser(window)) browser->StopSearch();
}

void BrowserHostImpl::ShowParentFromFilterColumn(fw::Window& window, const fw::Ref<fw::FolderItem>& folder)
{
    TrovexWND* browser = Browser(window);
    if (!browser || !folder) return;
    // The search stops even when the folder turns out to have no parent or the window no pane;
    // only a nil folder or another kind of window leaves it running.
    browser->StopSearch();
    const fw::Ref<cFileLister> pane = browser->CanvFileList();
    const fw::Ref<fw::FolderItem> parent = folder->Parent();
    if (!pane || !parent) return;
    // Clears the flag on every way out, an exception included, so it is true only while the
    // double-click call below runs. It sets false rather than the earlier value, so a flag that
    // was already true ends up false too.
    struct Keep {
        bool& flag;
        ~Keep() { flag = false; }
    } keep{browser->DontRemoveFilterColumnFiles};
    keep.flag = true;
    pane->mFileDoubleClicked(parent);
}

void BrowserHostImpl::FilterColumnHidden(fw::Window& window)
{
    if (TrovexWND* browser = Browser(window)) browser->FilterWindowVisible = false;
}
