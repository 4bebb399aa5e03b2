/*
 * Turns a four-letter class and ID pair into one call to a desktop service, or into a copy or move
 * done here, and returns the outcome as a bool. Copy and move check their paths first, then run on
 * a worker under an Operation, whose stop flag can end them early. A pair that matches no test
 * gives false.
 */
#include "platform/finder/FinderEvents.h"

#include "platform/finder/DesktopServices.h"
#include "platform/finder/FileOps.h"
#include "platform/finder/Operation.h"
#include "platform/finder/Trash.h"

namespace finder {

namespace {

// Copy and move under the item's own name; the name must be free (nothing is replaced).
bool CopyOrMove(const fw::AppleEvent& event, bool move)
{
    const std::string item = event.StringParam("----");
    const std::string folder = event.StringParam("insh");
    if (item.empty() || folder.empty() || !PathExistsNoFollow(item) || !PathExistsNoFollow(folder)) return false;
    if (IsSameOrInside(item, folder)) return false;
    const std::string target = fw::fsys::JoinPath(folder, fw::fsys::BaseName(item));
    // Also refuses an item sent to its own folder: "/a/x" into "/a" gives "/a/x", which exists.
    if (PathExistsNoFollow(target)) return false;
    Operation op;
    int err = 0;
    // On the main thread of a Qt application this handles events while waiting and joins the
    // worker before returning, so the captured locals outlive the work.
    op.RunOnWorker([&] {
        if (move) {
            err = MoveItem(item, target, op.StopFlag(), nullptr);
        } else {
            TreeCopier copier(item, target);
            if (!copier.Run(op.StopFlag())) {
                // A copy that ended with no recorded failure still needs a nonzero error, or the
                // caller would be told it succeeded.
                err = copier.failures.empty() ? ECANCELED : copier.failures.front().error;
                // The clean-up gets no stop flag, so the stop that ended the copy cannot cut it
                // short.
                if (!copier.scan.folders.empty() || !copier.scan.files.empty()) {
                    // Only what this copy made is removed again.
                    if (PathExistsNoFollow(target)) DeleteTree(target, nullptr, nullptr);
                }
            }
        }
    });
    return err == 0;
}

}   // namespace

bool SendFinderEvent(const fw::AppleEvent& e)
{
    const std::string& c = e.EventClass;
    const std::string& id = e.EventID;
    if (c == "fndr" && id == "empt") return EmptyTrash();
    if (c == "FNDR" && id == "rest") return RequestPower(PowerAction::Reboot);
    if (c == "FNDR" && id == "shut") return RequestPower(PowerAction::PowerOff);
    if (c == "FNDR" && id == "slep") return RequestPower(PowerAction::Suspend);
    if (c == "misc" && id == "actv") return ActivateFileManager();
    // "odoc" of an item's "iwnd" property opens its information window, else the folder.
    if (c == "aevt" && id == "odoc" && e.StringParam("prop") == "iwnd") return ShowItemInfo(e.StringParam("----"));
    if (c == "aevt" && id == "odoc") return ShowFolder(e.StringParam("----"));
    if (c == "misc" && id == "mvis") return RevealItem(e.StringParam("----"));
    if (c == "core" && id == "clon") return CopyOrMove(e, false);
    if (c == "core" && id == "move") return CopyOrMove(e, true);
    return false;
}

}   // namespace finder
