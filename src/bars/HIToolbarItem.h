#pragma once

// One item of a system toolbar. Made from an identifier it creates the toolbox item (the two
// standard separator identifiers as separators) and installs the click callback of
// HIToolbarModule; made from a reference it only wraps an existing item. Failures of the
// toolbox calls are silent: setters leave the item as it was, getters answer "", False or 0.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/fw/values/Ref.h"

namespace fw {
class Picture;
}

class CGImage;
class HIToolbar;

class HIToolbarItem {
public:
    explicit HIToolbarItem(const std::string& identifier);
    explicit HIToolbarItem(uint32_t handle);
    virtual ~HIToolbarItem() = default;
    HIToolbarItem(const HIToolbarItem&) = delete;
    HIToolbarItem& operator=(const HIToolbarItem&) = delete;

    static constexpr const char* kSeparatorIdentifier = "com.apple.hitoolbox.toolbar.separator";
    static constexpr const char* kFlexibleSpaceIdentifier = "com.apple.hitoolbox.toolbar.flexiblespace";

    virtual std::string Identifier();
    virtual uint32_t Handle() const { return pHandle; }
    // Plain text.
    virtual void HelpTag(const std::string& text);
    virtual std::string HelpTag() const { return pShortHelpTag; }
    virtual void Caption(const std::string& text);
    virtual std::string Caption();
    virtual bool Enabled();
    virtual void Enabled(bool value);
    virtual void LongHelpTag(const std::string& text);
    virtual std::string LongHelpTag() const { return pLongHelpTag; }
    virtual int32_t kAllowDuplicates() const { return 1; }
    virtual int32_t kCantBeRemoved() const { return 2; }
    virtual int32_t kAnchoredLeft() const { return 4; }
    virtual int32_t kItemIsSeparator() const { return 8; }
    virtual int32_t kSelected() const { return 128; }
    virtual bool CantBeRemoved();
    virtual void CantBeRemoved(bool value);
    virtual void AllowDuplicates(bool value);
    virtual bool AllowDuplicates();
    virtual bool AnchoredLeft();
    virtual void AnchoredLeft(bool value);
    virtual bool Selected();
    virtual void Selected(bool value);
    virtual void IsSeparator(bool value);
    // The registered toolbar object holding the item, nil when none.
    virtual fw::Ref<HIToolbar> Toolbar();
    // The command as four characters (first from the most significant byte), "" when unknown.
    virtual std::string CommandID();
    virtual void CommandID(int32_t command);
    virtual uint32_t ToolbarHandle();
    // A nil picture raises fw::NilObjectException; one whose PNG cannot be read changes nothing.
    virtual void SetImage(const fw::Ref<fw::Picture>& picture);
    // The image an item shows for the picture, made once for items that share it; nil when
    // its PNG cannot be read. A nil picture raises fw::NilObjectException.
    static std::shared_ptr<CGImage> ImageOf(const fw::Ref<fw::Picture>& picture);
    void SetImage(const CGImage& image);
    virtual void SetImageFromIcon(const std::string& creator, const std::string& type);
    virtual void HandleError(int32_t code) {}

private:
    void SetHelpTags();
    void ChangeAttributes(int32_t set, int32_t clear);
    int32_t GetAttributes();
    bool InstallCarbonEventsHandler();
    bool HasAttribute(int32_t k) { return (GetAttributes() & k) == k; }
    void SetAttribute(int32_t k, bool on) { on ? ChangeAttributes(k, 0) : ChangeAttributes(0, k); }

    std::string pShortHelpTag;
    std::string pLongHelpTag;
    uint32_t pHandle = 0;
};
