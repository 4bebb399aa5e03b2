#pragma once

// One tab of a tab bar (Tabs): its label and folder, the per-tab options the browser
// window restores its file view from, the geometry and state flags the bar keeps in it, the
// four state pictures it is drawn from and its badges. Image composes and caches the
// picture the bar paints; the record draws nothing on screen by itself.

#include <cstdint>
#include <string>

#include "bars/TabPicture.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/values/Array.h"
#include "platform/fw/values/Dictionary.h"
#include "platform/fw/values/Ref.h"
#include "platform/fw/values/Variant.h"
#include "platform/pluginkit/MacAliasMBS.h"

class TabData {
public:
    explicit TabData(const std::string& label);
    TabData();
    virtual ~TabData() = default;
    TabData(const TabData&) = delete;
    TabData& operator=(const TabData&) = delete;

    std::string Label;
    fw::Array<fw::Ref<TabPicture>> CustomPictures;
    int32_t TabIndex = 0;
    int32_t TabWidth = 0;
    int32_t Height = 0;
    int32_t Top = 0;
    bool Selected = false;
    bool Rollover = false;
    bool NeedsUpdate = false;
    fw::Ref<fw::Picture> P;
    fw::Ref<fw::Picture> TabPicDefault;
    fw::Ref<fw::Picture> TabPicOver;
    fw::Ref<fw::Picture> TabPicOn;
    fw::Ref<fw::Picture> TabPicOnOver;
    int32_t LabelAlign = 0;   // 0 centred on the tab, 1 after the badges, else at the left edge
    // The folder's alias record, where its owner made one: finds the folder after it moved.
    fw::Ref<pluginkit::MacAliasMBS> Record;

    // The left edge in the bar's coordinates; never below 1.
    int32_t left() const { return mleft; }
    void left(int32_t value) { mleft = value < 1 ? 1 : value; }

    // The folder, and the label from its name. nil raises NilObjectException. A folder
    // whose name cannot be told (gone meanwhile) leaves the label as it was.
    virtual void SetFile(const fw::Ref<fw::FolderItem>& folder);
    virtual fw::Ref<fw::FolderItem> GetFile() const { return pFile; }
    virtual void AddTabOption(const std::string& name, const fw::Variant& value);
    // The Int32 -1 for a name never stored.
    virtual fw::Variant GetTabOption(const std::string& name) const;
    // The tab as the bar paints it, composed afresh when NeedsUpdate is set, nothing is cached
    // yet or its selection or hover changed since; nil when no picture can be made.
    virtual fw::Ref<fw::Picture> Image();
    virtual void SetPictures(const fw::Ref<fw::Picture>& onPic, const fw::Ref<fw::Picture>& defaultPic,
                             const fw::Ref<fw::Picture>& onOverPic, const fw::Ref<fw::Picture>& overPic);
    virtual void AddCustomPicture(const fw::Ref<fw::Picture>& pic);

    // Where badge i's press zone starts (exclusive) relative to the tab's left edge: badges
    // sit in a row from x = 4, 16 pixels apart.
    static constexpr int32_t BadgeZoneStart(int32_t i) { return 4 + 16 * i; }
    static constexpr int32_t kBadgeZoneWidth = 13;

protected:
    // Draws the state picture that fits the flags at (0, 0); without state pictures it draws
    // nothing (logged once: the bar's owner forgot MakeTabPictures).
    virtual void DrawTabButton(fw::Graphics& g, bool over, bool on);

private:
    fw::Ref<fw::FolderItem> pFile;
    int32_t mleft = 0;
    fw::Ref<fw::Dictionary> TabOptions;
    // The state P was composed in.
    bool drawnSelected_ = false;
    bool drawnRollover_ = false;
};
