#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/finder/Operation.h"
#include "platform/fw/controls/ProgressBar.h"
#include "platform/fw/values/Ref.h"
#include "platform/fw/controls/StaticText.h"
#include "platform/fw/gui/Window.h"

class DeletionRun;

// The progress window of a copy (items remaining, a bar, the stop hint and the line naming
// what is being copied where) and of a deletion (its own title and texts). It follows the
// Progress event of the operation it is bound to; the operations know no window.
class CopyWND : public fw::Window {
public:
    CopyWND();
    ~CopyWND() override;

    enum class Purpose { Copy, Delete };
    // Binds the window to op's progress. A copy shows it at its first report, a deletion only
    // once it has run for half a second; Finished closes it. Closing it before then (its
    // close box) stops the operation, as a stop key does. `folderWhere` and `fileWhere`
    // end a copy's "Copying <name> to <where>" line in its folder and its file phase.
    static void Follow(finder::Operation& op, Purpose purpose, std::string folderWhere = {},
                       std::string fileWhere = {});
    // Binds the window to op's progress as the next deletion of `run`, which outlives op.
    static void Follow(finder::Operation& op, DeletionRun& run);
    // The title and texts for a deletion (a new window reads as a copy's).
    void SetPurpose(Purpose purpose);

    // The one open window, made (and shown) when none is open.
    static fw::Ref<CopyWND> Instance();
    // Whether a copy window is open now (does not make one).
    static bool InstanceOpen();

    fw::Ref<fw::ProgressBar> bar();
    fw::Ref<fw::StaticText> s1();
    fw::Ref<fw::StaticText> s2();
    fw::Ref<fw::StaticText> s4();
    fw::Ref<fw::StaticText> s3();

    void SetWindowText();

protected:
    void Layout() override;
    void CreateControls() override;
    void _CreateControls0();
    void Event_Open() override;
    void Event_Activate() override;
    void Event_Close() override;

private:
    friend class DeletionRun;
    // `keep`, when given, lives as long as op's handler.
    static void FollowDeletion(finder::Operation& op, DeletionRun& run, std::shared_ptr<DeletionRun> keep);
    // Stops the operation the window follows; cleared once the operation has finished.
    std::function<void()> stop_;
};
