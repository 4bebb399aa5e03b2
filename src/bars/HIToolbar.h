#pragma once

// A window's system toolbar: creates the toolbox toolbar, installs the callbacks of
// HIToolbarModule on it, attaches it to a framework window and turns its requests and
// notifications into events that the owner (the browser window) handles. Items are
// HIToolbarItem objects. Make it with fw::Ref (the module's registry holds it while it is
// created and not destroyed).

#include <cstdint>
#include <memory>
#include <string>

#include "platform/fw/values/Array.h"
#include "platform/fw/values/Event.h"
#include "platform/fw/values/Ref.h"

namespace fw {
class Window;
}

class HIToolbarItem;

class HIToolbar : public std::enable_shared_from_this<HIToolbar> {
public:
    HIToolbar() = default;
    virtual ~HIToolbar();
    HIToolbar(const HIToolbar&) = delete;
    HIToolbar& operator=(const HIToolbar&) = delete;

    // The owner appends default identifiers to the (empty) array.
    fw::Event<void(fw::Array<std::string>&)> DefaultItems;
    // True puts the new item on the toolbar; unhandled counts as False.
    fw::Event<bool(fw::Ref<HIToolbarItem>)> ItemCreated;
    // The status of a failed toolbox call of the toolbar (its items report nothing).
    fw::Event<void(int32_t)> Error;
    fw::Event<void(const std::string&)> ItemClicked;
    fw::Event<void()> DisplayModeChanged;
    fw::Event<void()> DisplaySizeChanged;
    fw::Event<void()> LayoutChanged;
    fw::Event<void()> ItemAdded;
    fw::Event<void()> ItemRemoved;

    virtual uint32_t Handle() const { return pHandle; }
    virtual std::string Identifier();
    // The window given to Create while it lives, nil otherwise.
    virtual fw::Ref<fw::Window> Parent() const;
    // Carbon's display mode and size numbers, passed through.
    virtual void DisplayMode(int32_t mode);
    virtual int32_t DisplayMode();
    virtual void DisplaySize(int32_t size);
    virtual int32_t DisplaySize();
    virtual void HandleError(int32_t code);
    virtual void IsCustomizable(bool value);
    virtual bool IsCustomizable();
    virtual int32_t kIsConfigurable() const { return 1 << 1; }
    virtual int32_t kAutoSavesConfig() const { return 1 << 0; }

    // Makes, registers, attaches and shows the toolbar. False when a step before the toolbar
    // is attached failed; once it is attached the answer is True, and later failures (showing
    // it, saving its configuration) only raise Error.
    virtual bool Create(const fw::Ref<fw::Window>& window, const std::string& identifier,
                        const std::string& applicationIdentifier);
    virtual void RegisterToolbarItem(const std::string& identifier);
    // Registered identifiers, compared ignoring case; -1 when absent.
    virtual int32_t IndexOf(const std::string& identifier) const;
    // Saves the configuration and leaves the registry; the toolbox toolbar stays with the window.
    virtual void Destroy();
    virtual int32_t Count() const;
    virtual fw::Array<std::string> GetDefaultItems();
    virtual bool CreateItem(const fw::Ref<HIToolbarItem>& item);
    // The registered identifier at a 0-based index; fw::OutOfBoundsException outside.
    virtual std::string Item(int32_t index) const;
    virtual void Visible(bool value);
    virtual bool Visible();
    virtual void Destructor();
    virtual void ClickItem(const std::string& identifier);
    // The items on the toolbar, in its order; empty when it holds none or cannot tell.
    virtual fw::Array<fw::Ref<HIToolbarItem>> Items();
    virtual fw::Ref<HIToolbarItem> Item(const std::string& identifier);
    virtual void ShowCustomizationSheet();
    // Raises the notification of a toolbar event kind (5 to 9); other kinds raise nothing.
    virtual void TriggerEvent(int32_t kind);
    virtual void AppendItem(const std::string& identifier);
    // Appends each as AppendItem does, building the bar once for all of them.
    virtual void AppendItems(const fw::Array<std::string>& identifiers);
    virtual void InsertItem(int32_t index, const std::string& identifier);
    virtual void RemoveItem(int32_t index);

private:
    bool InstallCarbonEventsHandler();
    bool SynchronizePreferences();
    void AddItem(bool append, int32_t index, const std::string& identifier);

    uint32_t pHandle = 0;
    // Held weakly: the window owns its toolbar, and a strong reference back would keep a
    // closed window alive.
    std::weak_ptr<fw::Window> pWindow;
    // The window's handle: a window that attaches its toolbar while it is being made holds
    // no reference to itself yet, and is found again by its handle while it exists.
    intptr_t pWindowHandle = 0;
    std::shared_ptr<fw::Window> LiveWindow() const;
    fw::Array<std::string> pIdentifiers;
    std::string pApplicationIdentifier;
    bool pDestroying = false;
};
