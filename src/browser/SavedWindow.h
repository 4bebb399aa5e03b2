#pragma once

// One browser window's saved "TrovexWindow" element read into plain values, which the window's
// restoring constructor applies (TrovexWNDSavedState.cpp). Children are taken by name, so an
// element written before a child existed still reads; a child that is absent leaves its field
// empty. Reading reads nothing of the disk: the tabs and the shelf's links are kept as records,
// for the window to look for on workers (FindTabs drops the tabs whose folders are gone).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/Ref.h"
#include "platform/fw/values/Xml.h"
#include "platform/pluginkit/MacAliasMBS.h"

struct SavedTab {
    fw::Ref<pluginkit::MacAliasMBS> record;
    std::string text;   // the reference as saved: what a save writes back until the tab is found
    bool selected = false;
};

// A saved tab whose folder was found: a readable real folder.
struct FoundTab {
    fw::Ref<fw::FolderItem> folder;
    bool selected = false;
};

struct SavedWindow {
    std::optional<int32_t> left, top, width, height;
    std::optional<int32_t> folderWidth;   // the divider between tree and pane
    std::optional<int32_t> linksSize;     // the shelf's height in pixels
    std::optional<int32_t> flavor;        // the colour theme
    // The tabs that hold a record, in document order; at most one selected.
    std::vector<SavedTab> tabs;
    // The records of the shelf's links, in document order (bytes that are no record left out).
    std::vector<fw::Ref<pluginkit::MacAliasMBS>> links;

    // Reads the element; nil reads as an element without children.
    static SavedWindow Read(const fw::Ref<fw::XmlNode>& node);
    // The tabs whose folders are still there, in order, looked for on the calling thread (a
    // worker: resolving reads the disk). Each record is resolved as it is, so hand in copies.
    static std::vector<FoundTab> FindTabs(const std::vector<SavedTab>& tabs);

    struct Bounds {
        int32_t left, top, width, height;
    };
    struct Area {
        int64_t left, top, width, height;
    };
    // The window's bounds: the saved ones over `current`, no smaller than the minimum and no
    // larger than the largest screen, and moved onto the nearest screen when no screen holds
    // enough of the window's title bar to take it by.
    Bounds FittedBounds(Bounds current, const std::vector<Area>& screens, int32_t minWidth, int32_t minHeight) const;
};

// The leading whole number of a saved text (an optional sign and digits after any blanks),
// saturated to Int32; 0 when the text starts with no number.
int32_t LeadingNumber(const std::string& text);

// The item a saved record names now, nil when it is gone (resolving may update the record).
fw::Ref<fw::FolderItem> SavedItemOf(pluginkit::MacAliasMBS& record);

// An item's reference as the saved element keeps it (the alias record in Base64); empty when
// the item cannot be recorded.
std::string SavedReferenceText(const fw::Ref<fw::FolderItem>& item);
// The same for a record made already: reads nothing.
std::string SavedReferenceText(const fw::Ref<pluginkit::MacAliasMBS>& record);
