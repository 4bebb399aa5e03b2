// Tabs of the browser window: making a tab, stepping between tabs, showing and hiding the
// tab bar, and the bar's events (switching to a tab's folder with its view settings).

#include "browser/TrovexWND.h"

#include <array>
#include <string>
#include <unordered_map>

#include "bars/PathField.h"
#include "bars/ShelfLink.h"
#include "bars/Tabs.h"
#include "bars/ToolbarButton.h"
#include "bars/windowSplitter.h"
#include "cf/Resources.h"
#include "controls/SearchFieldCanvas.h"
#include "core/MGlobals.h"
#include "core/ToolBoxRoutines.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/FileCommands.h"
#include "fs/FolderLook.h"
#include "platform/fw/controls/ProgressWheel.h"
#include "platform/fw/controls/ScrollBar.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/EventLoop.h"
#include "prefs/PreferenceKeys.h"
#include "strings/Localization.h"

namespace {

int32_t IntOption(const fw::Ref<TabData>& tab, const std::string& name)
{
    const fw::Variant v = tab->GetTabOption(name);
    return v.IntegerValue();
}

// A picture of the tab bar's, read from the bundle once for every window's bar: a start that
// restores many windows read each again for each window. A copy for the caller to keep.
fw::Ref<fw::Picture> TabBarPicture(const std::string& name)
{
    static auto* kept = new std::unordered_map<std::string, fw::Ref<fw::Picture>>();   // never destroyed
    auto it = kept->find(name);
    if (it == kept->end()) it = kept->emplace(name, Resources::GetPNGPicture(name)).first;
    return it->second ? it->second->Copy() : nullptr;
}

}   // namespace

fw::Ref<fw::FolderItem> TrovexWND::TabFolder(fw::Ref<fw::FolderItem> folder)
{
    if (folder && folder->Alias()) {
        auto parent = folder->Parent();
        folder = parent ? parent->Child(folder->Name()) : nullptr;
    }
    if (!FileCommands::FileIsOK(folder)) folder = FileCommands::GetUserHomeDir();
    return FileCommands::FileIsOK(folder) ? folder : nullptr;
}

void TrovexWND::CreateNewTab(fw::Ref<fw::FolderItem> folder, bool select)
{
    if (!TabBar()) return;
    folder = TabFolder(std::move(folder));
    if (!folder) {
        fw::Beep();
        return;
    }
    AddTab(folder, select);
}

void TrovexWND::AddTab(const fw::Ref<fw::FolderItem>& folder, bool select)
{
    auto bar = TabBar();
    if (!bar) return;
    auto tab = NewTab(folder);
    bar->AppendTab(tab);
    bar->SelectTab(tab, true, select);
}

fw::Ref<TabData> TrovexWND::NewTab(const fw::Ref<fw::FolderItem>& folder)
{
    auto bar = TabBar();
    auto tab = fw::New<TabData>();
    tab->SetFile(folder);
    if (!shownGone_ && folder->NativePath() == shownPath_) tab->Record = RecordCopy(CurrFolder);
    if (auto pane = CanvFileList()) {
        tab->AddTabOption("View", fw::Variant(pane->View));
        tab->AddTabOption("Size", fw::Variant(pane->IconSize));
    }
    // Every tab but the first has its close box.
    if (bar && bar->TabCount() > 0) {
        auto badge = fw::New<TabPicture>();
        badge->Image = TabBarPicture("TabClose.png");
        badge->Data = Localization::kRemove();
        tab->CustomPictures.Append(badge);
    }
    return tab;
}

void TrovexWND::GoToNextTab()
{
    auto bar = TabBar();
    if (!bar || bar->TabCount() == 0) return;
    const int32_t last = bar->TabCount() - 1;
    if (!bar->ActiveTab() || bar->TData[last]->Selected) {
        bar->SelectTab(bar->TData[0], true, true);
        return;
    }
    for (int32_t i = 0; i < last; ++i) {
        if (bar->TData[i]->Selected) {
            bar->SelectTab(bar->TData[i + 1], true, true);
            return;
        }
    }
}

void TrovexWND::GoToPreviousTab()
{
    auto bar = TabBar();
    if (!bar || bar->TabCount() == 0) return;
    const int32_t last = bar->TabCount() - 1;
    if (!bar->ActiveTab() || bar->TData[0]->Selected) {
        bar->SelectTab(bar->TData[last], true, true);
        return;
    }
    for (int32_t i = last; i >= 1; --i) {
        if (bar->TData[i]->Selected) {
            bar->SelectTab(bar->TData[i - 1], true, true);
            return;
        }
    }
}

// The designed path field spans the whole row: once the search group joins the row, the row is
// shared out at the splitter as a drag of it would, so the path field does not cover the search field.
void TrovexWND::AlignPathRow()
{
    auto field = PathField();
    if (!field) return;
    const int32_t rowTop = field->Top;
    if (auto c = Splitter1()) c->Top = rowTop;
    if (auto c = ArrowsSearch()) c->Top = rowTop;
    if (auto c = btnSnapBAck()) c->Top = rowTop;
    // The search field is taller than the row: centred on it, it stays off the shelf below.
    if (auto c = CNVRoundField()) c->Top = rowTop - (c->Height - field->Height) / 2;
    if (Splitter1() && CNVRoundField() && btnSnapBAck()) Splitter1_windowSplit(0, 0, true);
}

void TrovexWND::ShowHideTabBar(bool show)
{
    auto bar = TabBar();
    auto field = PathField();
    auto pane = CanvFileList();
    auto hBar = ScrollBar2();
    if (!bar || !field || !pane || !hBar) return;
    const int32_t hBarHeight = hBar->Height;
    if (show) {
        if (bar->TabCount() == 0) {
            // Shown only with a tab: the current folder's, else the home folder's.
            CreateNewTab(ResolvedCurrFolder(), true);
            if (bar->TabCount() == 0) return;
        }
        bar->Visible = true;
        field->Top = field->Top + 16;
        pane->Height = Height - pane->Top - hBarHeight - 15;
    } else {
        bar->Visible = false;
        bar->RemoveAllTabs();
        field->Top = field->Top - 16;
        pane->Height = Height - pane->Top - hBarHeight + 20;
    }
    // The window slides to its new height; the transition takes the content's bounds, so the
    // window keeps its place and ends 20 pixels taller or shorter.
    const int32_t height = Height + (show ? 20 : -20);
    ToolBoxRoutines::Transition_Window(*this, MGlobals::MakeRect(Left, Top, Width, height));
    Height = height;

    AlignPathRow();
    for (int32_t i = 0; auto link = FileLink(i); ++i) link->Top = field->Top + field->Height + 1;
    PlacePanes();
    Refresh(true);
}

void TrovexWND::TabBar_TabAction(fw::Ref<TabData> tab)
{
    if (!tab) return;
    // A saved tab still looked for shows as such (its disk may not answer), unless it does already.
    if (LookedFor(tab)) {
        if (lookedForStep_ == 0 || Superseded(lookedForStep_)) ShowTabLookedFor(tab);
        return;
    }
    // The tab's folder is looked at on a worker, its disk may not answer, while the user's input
    // goes on: a tab chosen meanwhile is the newer navigation and this one ends in nothing.
    const uint64_t step = BeginNavigation();
    struct TabLook {
        FolderLook look;         // the folder shown: the tab's, or the one holding its item
        bool collapse = false;   // another folder than the one shown, with Collapse All on
    };
    const auto file = tab->GetFile();
    const TabLook answer = ReadOnWorker<TabLook>([copy = file ? fw::FolderItem::FromPath(file->NativePath()) : nullptr,
                                                  record = RecordCopy(tab->Record), current = RecordCopy(CurrFolder),
                                                  collapseAll = PreferenceKeys::CollapseAll()] {
        TabLook answer;
        auto folder = copy;
        // Not where the tab last saw it: moved, the folder is found by its record.
        if (!FileCommands::FileIsOK(folder) && record) folder = FileCommands::ResolveAlias(record);
        if (!FileCommands::FileIsOK(folder)) return answer;
        if (!folder->Directory() && !FileCommands::IsAliasDir(folder)) folder = folder->Parent();
        if (!FileCommands::FileIsOK(folder)) return answer;
        answer.look = FolderLook::Read(folder);
        answer.collapse = collapseAll && !FileCommands::EqualMBS(folder, FileCommands::ResolveAlias(current));
        return answer;
    });
    if (Destroying() || Superseded(step)) return;
    if (!answer.look.exists) {
        if (file) ShowTabFolderGone(tab, file->NativePath());
        return;
    }
    const auto& folder = answer.look.folder;
    auto tree = List1();
    auto pane = CanvFileList();

    if (tree && answer.collapse) {
        tree->NoUpdate = true;
        for (int32_t i = 0; i <= tree->ListCount(); ++i) {
            tree->Expanded(i, false);
            tree->SetSubDirs(i, "");
            fw::YieldToEventLoop();
        }
    }
    if (pane) {
        pane->NoUpdate = true;
        const int32_t view = IntOption(tab, "View");
        if (view >= 0 && view != pane->View) pane->SetView(view);
        const int32_t size = IntOption(tab, "Size");
        if (size >= 0 && size != pane->IconSize) pane->ChangeIconSize(size);
    }
    // A newer navigation begun during the read has set the window; only the drawing is
    // given back.
    if (ListInPane(step, folder) && !Superseded(step)) {
        SetCurrFolder(answer.look, true, true);
        OpenTreeTo(folder);
    }
    if (pane) pane->NoUpdate = false;
    if (tree) {
        tree->NoUpdate = false;
        tree->Update();
    }
}

void TrovexWND::TabBar_CreateNewTab()
{
    auto current = ResolvedCurrFolder();
    // A current folder that is gone gives no tab.
    if (!FileCommands::FileIsOK(current)) {
        fw::Beep();
        return;
    }
    CreateNewTab(current, true);
    auto bar = TabBar();
    auto pane = CanvFileList();
    if (!bar || !pane) return;
    if (auto tab = bar->ActiveTab()) {
        tab->AddTabOption("View", fw::Variant(pane->View));
        tab->AddTabOption("Size", fw::Variant(pane->IconSize));
    }
}

void TrovexWND::TabBar_PictureAction(int32_t tabIndex, fw::Ref<TabPicture> badge)
{
    if (!badge || badge->Data != Localization::kRemove()) return;
    if (auto bar = TabBar()) bar->RemoveTab(tabIndex);
}

void TrovexWND::TabBar_HideTabs() { ShowHideTabBar(false); }

void TrovexWND::TabBar_Open()
{
    auto bar = TabBar();
    if (!bar) return;
    bar->TabWidth = 150;
    bar->TabBack = TabBarPicture("Tabback.png");
    // The slices are only read from: each is fetched once for the two kinds that use it.
    const auto slices = [](const std::string& look) {
        return std::array{TabBarPicture(look + "Left.png"), TabBarPicture(look + "Mid.png"),
                          TabBarPicture(look + "Right.png")};
    };
    const auto active = slices("TabActive"), inactive = slices("TabInactive");
    bar->MakeTabPictures(0, active[0], active[1], active[2]);
    bar->MakeTabPictures(1, inactive[0], inactive[1], inactive[2]);
    bar->MakeTabPictures(2, inactive[0], inactive[1], inactive[2]);
    bar->MakeTabPictures(3, active[0], active[1], active[2]);
}
