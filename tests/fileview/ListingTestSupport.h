#pragma once

// A window holding a folder pane and its two bars, for the listing and folder-change tests,
// and what they read back from a pane.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/MGlobals.h"
#include "fileview/listers/cFileLister.h"
#include "fs/FileCommands.h"
#include "platform/fw/controls/ScrollBar.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/values/Ref.h"
#include "prefs/mPreferences.h"

namespace listingtest {

class PaneWindow : public fw::Window {
public:
    explicit PaneWindow(int32_t mode = 0, int32_t width = 400, int32_t height = 300)
        : mode_(mode), width_(width), height_(height)
    {
        Construct();
    }

    fw::Ref<cFileLister> Pane;
    fw::Ref<fw::ScrollBar> ScrollV;
    fw::Ref<fw::ScrollBar> ScrollH;
    // Keys the window gets when no control took them.
    std::function<bool(const std::string& key)> KeyDownHook;

protected:
    bool Event_KeyDown(const std::string& key) override { return KeyDownHook ? KeyDownHook(key) : false; }
    void Layout() override
    {
        Title = "Folder pane";
        Width = width_;
        Height = height_;
    }
    void CreateControls() override
    {
        Pane = fw::New<cFileLister>();
        Pane->Name = "CanvFileList";
        Pane->Left = 0;
        Pane->Top = 0;
        Pane->Width = width_ - 15;
        Pane->Height = height_ - 15;
        ScrollV = fw::New<fw::ScrollBar>();
        ScrollV->Left = width_ - 15;
        ScrollV->Width = 15;
        ScrollV->Height = height_ - 15;
        ScrollV->PageStep = 16;
        ScrollH = fw::New<fw::ScrollBar>();
        ScrollH->Top = height_ - 15;
        ScrollH->Width = width_ - 15;
        ScrollH->Height = 15;
        AddControl(Pane);
        AddControl(ScrollV);
        AddControl(ScrollH);
    }
    void BindEvents() override
    {
        Pane->Open = [this] {
            Pane->IconSize = 16;
            Pane->ScrollBarV = ScrollV;
            Pane->ScrollBarH = ScrollH;
            Pane->SetView(mode_);
            Pane->SetColumnWidths(0);
        };
    }

private:
    int32_t mode_;
    int32_t width_;
    int32_t height_;
};

// Sets a view up as its window's Open would: size, icon size, columns and mode.
inline void Prepare(DragCanvas& view, int32_t mode = 0, int32_t width = 300, int32_t height = 200)
{
    view.Width = width;
    view.Height = height;
    view.IconSize = 16;
    view.SetListColumns();
    view.SetView(mode);
}

// The raw names the view shows, in index order.
inline std::vector<std::string> Rows(const DragCanvas& view)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i <= view.ListCount(); ++i) out.push_back(view.List(i));
    return out;
}

// The names of the selected items, in selection order.
inline std::vector<std::string> SelectedNames(const DragCanvas& view)
{
    std::vector<std::string> out;
    for (const auto& item : view.SelectedItems()) out.push_back(item->GetNativeFileRecord()->Name);
    return out;
}

// The view's Folder is this folder.
inline bool ListsFolder(const DragCanvas& view, const fw::Ref<fw::FolderItem>& folder)
{
    return FileCommands::EqualMBS(FileCommands::ResolveAlias(view.Folder), folder);
}

// Puts back the globals a listing reads.
class ListingGlobals : public ::testing::Test {
protected:
    void TearDown() override
    {
        MGlobals::ShowInvisibles = false;
        mPreferences::CalculateFolderSize = false;
    }
};

}   // namespace listingtest
