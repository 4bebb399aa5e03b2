// Loading the settings that the controls' own Open handlers leave to the window, and Save:
// every setting into the store (and the globals that mirror some of them), the refresh of
// the open browser windows, the start folder, the colour themes, then the document. A save
// that cannot write the document tells why and keeps the window open with its edits.

#include <numeric>

#include "host/BrowserHost.h"
#include "core/MGlobals.h"
#include "core/WindowManager.h"
#include "platform/fw/gui/Dialogs.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "prefs/TransportableThemes.h"
#include "prefs/mPreferences.h"
#include "prefswindow/PrefsWND.h"

namespace {

// An icon size in pixels as its slider's position, and back.
int32_t IconSizeToSlider(int32_t pixels) { return static_cast<int32_t>((pixels - 16) / 4.0); }
int32_t SliderToIconSize(int32_t position) { return position * 4 + 16; }

}   // namespace

void PrefsWND::SelectStoredRow(fw::PopupMenu& menu, int32_t row)
{
    menu.ListIndex = row >= 0 && row < menu.ListCount() ? row : -1;
}

void PrefsWND::c7_Open() { c7()->Value = PreferenceKeys::UseFinder(); }
void PrefsWND::licons_Open() { licons()->Value = !PreferenceKeys::IconSize(); }

void PrefsWND::Event_Open()
{
    WindowManager::AppendWindow(*this);
    FoldSizeSld()->Value = IconSizeToSlider(PreferenceKeys::FolderIconSize());
    FileSizeSld()->Value = IconSizeToSlider(PreferenceKeys::FileIconSize());
    LblFolderSize()->Text = std::to_string(SliderToIconSize(FoldSizeSld()->Value()));
    SelectStoredRow(*popFileView(), PreferenceKeys::FileView());
    chkCheckUpdate()->Value = PreferenceKeys::CheckForUpdate();
    // DoChange is False: selecting the stored row asks for no folder.
    SelectStoredRow(*PopStartAt(), PreferenceKeys::StartAtLoc());
    SLDPicSize()->Value = mPreferences::MaxThumbnailSize;
    chkSortFoldersFirst()->Value = mPreferences::SortFoldersFirst;
    chkSingleClick()->Value = mPreferences::SingleClickBrowsing;
    SprngLdSld()->Value = PreferenceKeys::SpringLoading();
    SelectStoredRow(*popShelfSize(), PreferenceKeys::LinksSize());
    chkautoset128()->Value = PreferenceKeys::AutoSetIconsize();
    // Save stores only a folder, so an earlier choice survives a Save that picked none.
    FilePath = PreferenceKeys::DefaultFolder();
    FillThemes();
}

void PrefsWND::Event_Close() { WindowManager::RemoveWindow(*this); }

void PrefsWND::PushButton5_Action() { Close(); }

void PrefsWND::StoreSettings()
{
    namespace K = PreferenceKeys;
    MGlobals::ShowInvisibles = c2()->Value();
    K::ShowInvisibles.Set(MGlobals::ShowInvisibles);
    K::SelectExpanded.Set(c4()->Value());
    K::UseFinder.Set(c7()->Value());
    K::ShowFileConnections.Set(chkShowConnections()->Value());
    MGlobals::pShowFileConnections = chkShowConnections()->Value();
    K::CollapseAll.Set(chkCollapseAll()->Value());
    K::UseTabs.Set(chkUseTabs()->Value());
    MGlobals::pUseTabs = chkUseTabs()->Value();
    K::IconSize.Set(!licons()->Value());
    K::Theme.Set(themepop()->ListIndex());
    K::ShowCreated.Set(l1()->Value() ? 200 : 0);
    K::ShowModified.Set(l2()->Value() ? 200 : 0);
    K::ShowSize.Set(l3()->Value() ? 100 : 0);
    K::ShowKind.Set(l4()->Value() ? 200 : 0);
    // A pop-up that shows no row (a stored row it does not have) leaves its key as stored; so
    // does the font menu while it shows the family drawn in place of the stored font.
    if (PopStartAt()->ListIndex() >= 0) K::StartAtLoc.Set(PopStartAt()->ListIndex());
    K::SpringLoading.Set(SprngLdSld()->Value());
    if (popFileView()->ListIndex() >= 0) K::FileView.Set(popFileView()->ListIndex());
    if (fontpop()->ListIndex() >= 0 && fontpop()->ListIndex() != fontRowInUse_)
        K::ListFont.Set(fontpop()->List(fontpop()->ListIndex()));
    if (fsize()->ListIndex() >= 0) K::ListSize.Set(fsize()->List(fsize()->ListIndex()));
    K::FolderIconSize.Set(SliderToIconSize(FoldSizeSld()->Value()));
    K::FileIconSize.Set(SliderToIconSize(FileSizeSld()->Value()));
    if (popShelfSize()->ListIndex() >= 0) K::LinksSize.Set(popShelfSize()->ListIndex());
    K::FolderSize.Set(ChkFolderSize()->Value());
    mPreferences::CalculateFolderSize = ChkFolderSize()->Value();
    mPreferences::SelectExpanded = c4()->Value();
    K::SingleClick.Set(chkSingleClick()->Value());
    mPreferences::SingleClickBrowsing = chkSingleClick()->Value();
    K::MaxThumbnailSize.Set(SLDPicSize()->Value());
    mPreferences::MaxThumbnailSize = SLDPicSize()->Value();
    K::SortFoldersFirst.Set(chkSortFoldersFirst()->Value());
    mPreferences::SortFoldersFirst = chkSortFoldersFirst()->Value();
    K::CheckForUpdate.Set(chkCheckUpdate()->Value());
    K::AutoSetIconsize.Set(chkautoset128()->Value());
}

void PrefsWND::ReapplyThemes(int32_t selectedBefore)
{
    // Themes are known by their place in the set: each window goes on showing its own theme
    // (with its new colours) at that theme's new place, or the built-in one if it was removed.
    if (BrowserHost* host = BrowserHost::Get()) {
        const fw::Array<fw::Ref<fw::Window>> windows = host->BrowserWindows();
        for (int64_t i = windows.Ubound(); i >= 0; --i)
            if (windows[i] && windows[i]->IsOpen())
                host->SetTheme(*windows[i], ThemeAfterEdit(host->Theme(*windows[i])), false);
    }
    PreferenceKeys::SelectedTheme.Set(ThemeAfterEdit(selectedBefore));
    // The windows and the store now count the themes as the list stands: a Save tried again
    // (after the document could not be written) maps from here, not from the set read at opening.
    std::iota(themeOrigin_.begin(), themeOrigin_.end(), 1);
}

void PrefsWND::p4_Action()
{
    // The refresh and the message box run the event loop, during which the window may be closed.
    const fw::WindowKeeper keep(*this);
    StoreSettings();
    if (BrowserHost* host = BrowserHost::Get()) host->RefreshAllWindows();
    if (!IsOpen()) return;
    if (FilePath) PreferenceKeys::DefaultFolder.Set(FilePath);
    const int32_t selectedBefore = PreferenceKeys::SelectedTheme();
    // Clearing the selection commits the wells into the theme that was selected.
    LstThemes()->ListIndex = -1;
    PreferenceKeys::ThemeSet.Set(BuildThemes());
    ReapplyThemes(selectedBefore);
    if (!Preferences::Save()) {
        fw::MsgBox(Preferences::LastSaveError());
        return;
    }
    Close();
}
