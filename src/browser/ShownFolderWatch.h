#pragma once

// What a browser window keeps of the folder it shows, so that the window follows it: the
// folder's whereabouts (FolderWhereabouts) and a watch of every folder above it. A change in
// one of them, whether another program's or one this program announces, has the folder looked
// for by identity on a worker thread; the window hears of a new name or path (Moved) or of the
// folder going (Gone) on its own thread. Collaborators: TrovexWND (its owner), the plug-in kit's
// folder watching.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/fw/values/Ref.h"
#include "platform/pluginkit/MacAliasMBS.h"

class ShownFolderWatch {
public:
    ShownFolderWatch();
    ~ShownFolderWatch();
    ShownFolderWatch(const ShownFolderWatch&) = delete;
    ShownFolderWatch& operator=(const ShownFolderWatch&) = delete;

    // Follows the folder at `path`, recorded in `record`, from now on: its whereabouts are read
    // on a worker, then the folders above it are watched. An answer to an earlier look is dropped.
    void Follow(const std::string& path, const fw::Ref<pluginkit::MacAliasMBS>& record);
    // Looks for the folder again on a worker; Moved or Gone comes with the answer.
    void Look();
    // Looks for the folder again and waits for the answer (events run meanwhile, user input
    // waits); Moved or Gone is raised before it returns. The folder's path now, "" when it is
    // gone; nothing when no folder is followed.
    std::optional<std::string> LookAndWait();
    // Whether the folder followed was found gone at the last look.
    bool FolderGone() const;
    // Whether every folder above the one followed is watched now: a move out of one of them to
    // another is seen from then on.
    bool WatchesAbove() const;

    // (the folder's path now, a record of the folder made there, whether it is another folder
    // made at its place under its name); raised on the GUI thread, also when a folder found gone
    // is there again, and when another folder is made where it was.
    std::function<void(const std::string& path, const fw::Ref<pluginkit::MacAliasMBS>& record, bool remade)> Moved;
    // Raised once when the folder is no longer found.
    std::function<void()> Gone;

    struct State;

private:
    std::shared_ptr<State> state_;
};
