#pragma once

// A stand-in for the browser windows that the application object makes, restores, lists and
// saves, for tests of the application layer without the browser window class.

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/WindowManager.h"
#include "fs/FileCommands.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/values/Exceptions.h"
#include "prefs/TransportManager.h"
#include "support/GuiFixture.h"
#include "support/RecordingHost.h"

namespace apptest {

// Stands in for the browser window: its title is a single space and it lists itself, as the
// browser window does when it is made. `label` tells the windows apart in saved sets.
class FakeBrowser : public fw::Window {
public:
    explicit FakeBrowser(std::string label = "") : label(std::move(label)) { Construct(); }
    void Event_Close() override { WindowManager::RemoveWindow(*this); }
    std::string label;

protected:
    void Layout() override
    {
        Title = " ";
        Left = 50;
        Top = 60;
        Width = 694;
        Height = 543;
    }
};

// A fake browser window, listed and shown (in front).
inline fw::Ref<fw::Window> ShowBrowser(const std::string& label)
{
    fw::Ref<FakeBrowser> w = fw::New<FakeBrowser>(label);
    WindowManager::AppendWindow(*w);
    w->Show();
    return w;
}

// A window the program does not list (an About box, a tool window).
inline fw::Ref<fw::Window> ShowToolWindow()
{
    fw::Ref<EmptyWindow> w = fw::New<EmptyWindow>(200, 100);
    w->Title = "Tool";
    w->Show();
    return w;
}

// A fake window's saved state: <TrovexWindow><Label>label</Label></TrovexWindow>.
class FakeSavedState : public TransportableItem {
public:
    explicit FakeSavedState(std::string label) : label_(std::move(label)) {}
    int32_t Type() const override { return 0; }
    // A window labelled "!" cannot describe itself, as a window whose state read fails.
    fw::Ref<fw::XmlElement> AsXMLElement() override
    {
        if (label_ == "!") throw fw::IOException("cannot describe the window");
        fw::Ref<fw::XmlElement> e = TransportManager::NewXMLElement("TrovexWindow");
        e->AppendChild(TransportManager::NewTextElement("Label", label_));
        return e;
    }

private:
    std::string label_;
};

inline std::string LabelOf(const fw::Ref<fw::XmlNode>& node)
{
    return node && node->FirstChild() ? TransportManager::ElementText(node->FirstChild()) : "<none>";
}

class FakeHost : public testsupport::RecordingHost {
public:
    FakeHost() : RecordingHost(false) {}

    fw::Ref<fw::Window> NewBrowserWindow() override
    {
        fw::Ref<FakeBrowser> w = fw::New<FakeBrowser>("new");
        WindowManager::AppendWindow(*w);
        made.push_back(w);
        return w;
    }
    // Restoring the window labelled `failOn` raises, as a constructor that cannot restore it.
    fw::Ref<fw::Window> RestoreBrowserWindow(const fw::Ref<fw::XmlNode>& node) override
    {
        const std::string label = LabelOf(node);
        restored.push_back(label);
        if (onRestore) onRestore(label);
        if (label == failOn) throw fw::OutOfBoundsException("cannot restore " + label);
        fw::Ref<FakeBrowser> w = fw::New<FakeBrowser>(label);
        WindowManager::AppendWindow(*w);
        return w;
    }
    bool IsBrowserWindow(const fw::Window& window) const override
    {
        return dynamic_cast<const FakeBrowser*>(&window) != nullptr;
    }
    fw::Ref<pluginkit::MacAliasMBS> CurrFolder(const fw::Window& window) const override
    {
        auto it = folders.find(&window);
        return it == folders.end() ? nullptr : it->second;
    }
    void SetTheme(fw::Window& window, int32_t theme, bool allWindows) override
    {
        auto* browser = dynamic_cast<FakeBrowser*>(&window);
        themes.push_back((browser ? browser->label : "?") + ":" + std::to_string(theme) + (allWindows ? ":all" : ""));
    }
    fw::Ref<TransportableItem> SavedState(const fw::Ref<fw::Window>& window) const override
    {
        fw::Ref<FakeBrowser> browser = window.As<FakeBrowser>();
        return fw::New<FakeSavedState>(browser ? browser->label : "?");
    }

    void StoreClosingSettings(fw::Window& window) override
    {
        auto* fake = dynamic_cast<FakeBrowser*>(&window);
        closingStored.push_back(fake ? fake->label : "?");
    }
    std::vector<std::string> closingStored;

    // The window's folder, and its name given to the desktop as a browser window gives it.
    void SetFolder(fw::Window& window, const std::string& path)
    {
        const auto folder = fw::FolderItem::FromPath(path);
        folders[&window] = FileCommands::CreateAliasRecord(folder);
        window.DesktopTitle = folder->DisplayName();
    }

    std::vector<fw::Ref<fw::Window>> made;
    std::vector<std::string> restored;
    std::vector<std::string> themes;
    std::string failOn;
    std::function<void(const std::string& label)> onRestore;   // runs as each restore begins
    std::map<const fw::Window*, fw::Ref<pluginkit::MacAliasMBS>> folders;
};

}   // namespace apptest
