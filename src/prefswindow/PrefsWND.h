#pragma once

// The preferences window: every setting of the program on three pages (General, Appearance,
// Views) chosen by the pane buttons of its header strip, the colour themes included. Save
// writes the settings to the store, applies them to the open browser windows (through
// BrowserHost) and writes the preferences document; Cancel keeps nothing. One window at a
// time, movable-modal; opened through the browser host's preferences opener.

#include <cstdint>
#include <string>
#include <vector>

#include "controls/AddRemoveButtons.h"
#include "host/BrowserHost.h"
#include "controls/PrefBackground.h"
#include "controls/PrefButton.h"
#include "controls/SelectColorBevel.h"
#include "platform/fw/controls/CheckBox.h"
#include "platform/fw/controls/Listbox.h"
#include "platform/fw/controls/PagePanel.h"
#include "platform/fw/controls/PopupMenu.h"
#include "platform/fw/controls/PushButton.h"
#include "platform/fw/controls/Separator.h"
#include "platform/fw/controls/Slider.h"
#include "platform/fw/controls/StaticText.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/values/Ref.h"

class TransportableThemes;

class PrefsWND : public fw::Window {
public:
    // The pages of PagePanel1 that the pane buttons show, counted from 0 as its Value, the
    // preferences opener and the control kit's pages count them.
    static constexpr int32_t kGeneralPage = 0;
    static constexpr int32_t kAppearancePage = BrowserHost::kAppearancePage;
    static constexpr int32_t kViewsPage = 3;

    PrefsWND();
    ~PrefsWND() override;

    // The open window, or a new one (shown) when none is open.
    static fw::Ref<PrefsWND> Instance();
    // The preferences opener: the window in front, turned to `page` unless it is
    // BrowserHost::kKeepPage.
    static void OpenOnPage(int32_t page);

    // Brings the window to the front, modal, and returns at once; its page and edits stay.
    void Show();
    // Shows page 0, 2 or 3 with its pane button alone selected, as a press on it would.
    void ShowPage(int32_t page);

    // The controls, in creation order of their first member.
    fw::Ref<fw::PagePanel> PagePanel1();   // the pages, one shown at a time
    fw::Ref<fw::PopupMenu> fontpop();      // the file lists' font
    fw::Ref<fw::PopupMenu> fsize();        // the file lists' text size
    fw::Ref<fw::CheckBox> c2();            // Show Invisible Files
    fw::Ref<fw::CheckBox> c4();            // Select Expanded Folders
    fw::Ref<fw::StaticText> FoldIconSizeLbl();
    fw::Ref<fw::StaticText> FileIconSizeLbl();
    fw::Ref<fw::Slider> FoldSizeSld();
    fw::Ref<fw::Slider> FileSizeSld();
    fw::Ref<fw::StaticText> FileSizeLbl();
    fw::Ref<fw::Slider> SprngLdSld();
    fw::Ref<fw::StaticText> SpringLoadlBl();
    fw::Ref<fw::StaticText> ShortLbl();
    fw::Ref<fw::StaticText> LongLbl();
    fw::Ref<fw::StaticText> s3(int32_t index);   // 0 the shelf size's caption, 1 the default view's
    fw::Ref<fw::PopupMenu> popFileView();
    fw::Ref<fw::PopupMenu> popShelfSize();
    fw::Ref<fw::Listbox> LstThemes();
    fw::Ref<fw::StaticText> LblFolderSize();
    fw::Ref<fw::PopupMenu> PopStartAt();
    fw::Ref<fw::StaticText> LbltColor();
    fw::Ref<fw::StaticText> LblEvenColor();
    fw::Ref<fw::StaticText> LblOddColor();
    fw::Ref<fw::CheckBox> chkUseTabs();
    fw::Ref<fw::StaticText> LblHighlighColor();
    fw::Ref<fw::CheckBox> chkCollapseAll();
    fw::Ref<fw::CheckBox> ChkFolderSize();
    fw::Ref<fw::CheckBox> chkCheckUpdate();
    fw::Ref<fw::StaticText> lblMaxPicSize();
    fw::Ref<fw::Slider> SLDPicSize();
    fw::Ref<fw::StaticText> txtMaxPicSize();
    fw::Ref<fw::StaticText> StaticText2();   // the selected text colour's caption
    fw::Ref<fw::CheckBox> chkSingleClick();
    fw::Ref<fw::StaticText> StaticText3();   // the Views page's "default settings" heading
    fw::Ref<fw::CheckBox> chkSortFoldersFirst();
    fw::Ref<AddRemoveButtons> BtnAddRemove();
    fw::Ref<fw::StaticText> StaticText6();   // the General page's browser behaviour heading
    fw::Ref<fw::StaticText> StaticText7();   // what new browser windows open, before PopStartAt
    fw::Ref<fw::StaticText> StaticText8();   // what colour themes are, on the Appearance page
    fw::Ref<SelectColorBevel> ColorText();
    fw::Ref<SelectColorBevel> ColorEvenRows();
    fw::Ref<SelectColorBevel> ColorOddRows();
    fw::Ref<SelectColorBevel> ColorHighlight();
    fw::Ref<SelectColorBevel> ColorSelectedText();
    fw::Ref<fw::Separator> Separator1();
    fw::Ref<fw::StaticText> s1();            // the text size's caption
    fw::Ref<fw::StaticText> s2();            // the font's caption
    fw::Ref<fw::StaticText> s8();            // the details columns' heading
    fw::Ref<fw::CheckBox> l1();              // details column: date created
    fw::Ref<fw::CheckBox> l4();              // details column: kind
    fw::Ref<fw::CheckBox> l2();              // details column: date modified
    fw::Ref<fw::CheckBox> l3();              // details column: size
    fw::Ref<fw::StaticText> StaticText9();   // the thumbnail view's heading
    fw::Ref<fw::CheckBox> chkShowConnections();
    fw::Ref<fw::PopupMenu> themepop();       // out of sight: carries the theme setting
    fw::Ref<fw::PushButton> p4();            // Save: keeps and applies the settings
    fw::Ref<fw::PushButton> PushButton5();   // Cancel: keeps nothing
    fw::Ref<fw::CheckBox> c7();              // out of sight: copy and move through the Finder
    fw::Ref<fw::CheckBox> licons();          // out of sight: large icons
    fw::Ref<PrefBackground> Canvas1();       // the header strip the pane buttons sit on
    fw::Ref<PrefButton> btnApplication();
    fw::Ref<PrefButton> btnAppearance();
    fw::Ref<PrefButton> btnViews();
    fw::Ref<fw::CheckBox> chkautoset128();   // out of sight: 128-pixel icons

    // Control event handlers.
    void fontpop_Open();
    void fsize_Open();
    void c2_Open();
    void c4_Open();
    void FoldSizeSld_ValueChanged();
    void FileSizeSld_ValueChanged();
    void popFileView_Open();
    void popShelfSize_Open();
    void LstThemes_Open();
    void LstThemes_Change();
    void LstThemes_CellLostFocus(int32_t row, int32_t column);
    bool PopStartAt_MouseUp(int32_t x, int32_t y);
    bool PopStartAt_MouseDown(int32_t x, int32_t y);
    void PopStartAt_Change();
    void chkUseTabs_Open();
    void chkUseTabs_Action();
    void chkCollapseAll_Open();
    void ChkFolderSize_Open();
    void SLDPicSize_ValueChanged();
    void BtnAddRemove_Add();
    void BtnAddRemove_Remove();
    void ColorText_Open();
    void ColorEvenRows_Open();
    void ColorOddRows_Open();
    void ColorHighlight_Open();
    void ColorSelectedText_Open();
    void l1_Open();
    void l4_Open();
    void l2_Open();
    void l3_Open();
    void chkShowConnections_Open();
    void p4_Action();
    void PushButton5_Action();
    void c7_Open();
    void licons_Open();
    void btnApplication_Open();
    void btnApplication_Action();
    void btnAppearance_Open();
    void btnAppearance_Action();
    void btnViews_Open();
    void btnViews_Action();

    // For tests: the start folder picked so far, and which row the wells show.
    fw::Ref<fw::FolderItem> PickedFolder() const { return FilePath; }
    int32_t WellsRow() const { return LastSelecttedIndex; }

protected:
    void Layout() override;
    void CreateControls() override;
    void Event_Open() override;
    void Event_Close() override;

    fw::Ref<fw::FolderItem> FilePath;

private:
    // Each page's controls, made with their properties and handlers; CreateControls adds
    // them to PagePanel1 in focus order.
    void MakeGeneralPage(std::vector<fw::Ref<fw::RectControl>>& out);
    void MakeAppearancePage(std::vector<fw::Ref<fw::RectControl>>& out);
    void MakeViewsPage(std::vector<fw::Ref<fw::RectControl>>& out);
    void MakeThemeEditor(std::vector<fw::Ref<fw::RectControl>>& out);
    void MakeWindowControls(std::vector<fw::Ref<fw::RectControl>>& out);

    // Selects row `row` of a pop-up when it has one; otherwise no row, so that Save leaves
    // the stored value alone.
    static void SelectStoredRow(fw::PopupMenu& menu, int32_t row);

    // The colour themes: filled from the store when the window opens, stored by Save.
    void FillThemes();
    fw::Ref<TransportableThemes> BuildThemes();
    // Where theme `theme` (counted from 1 in the set the browser windows count by) stands
    // in the list now, counted from 1; -1 when it was removed; values below 1 unchanged.
    int32_t ThemeAfterEdit(int32_t theme) const;
    std::string PackWells();
    void UnpackIntoWells(const std::string& record);
    std::vector<fw::Ref<SelectColorBevel>> Wells();

    // Save's steps (in PrefsWNDSave.cpp): the settings, the browser windows, the themes.
    void StoreSettings();
    void ReapplyThemes(int32_t selectedBefore);

    bool DoChange = false;
    int32_t LastSelecttedIndex = -1;
    // For each row of LstThemes, its position (from 1) in the set the browser windows count by:
    // the stored set the window opened with, or the one the last Save put in its place; -1 for
    // a theme added since.
    std::vector<int32_t> themeOrigin_;
    // The row of fontpop that shows the family the lists are drawn in when the stored font
    // names no row ("System", a family not installed); -1 when the stored font has its row.
    // Save keeps the stored name while that row stays chosen.
    int32_t fontRowInUse_ = -1;
};
