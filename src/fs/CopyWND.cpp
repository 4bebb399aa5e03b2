/*
 * Binds one progress window to a running copy or deletion. Follow puts a handler on the
 * operation's Progress event; the handler makes the window, writes each report into its controls
 * and closes it when the work is finished. Control runs the other way through stop_, which
 * Event_Close calls so that closing the window stops the operation. The handlers therefore clear
 * stop_ before they close the window themselves. For deletions the count and the window are kept
 * in a DeletionRun, which carries them from one operation to the next.
 */
#include "fs/CopyWND.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

#include "fs/DeletionRun.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/gui/Cursor.h"
#include "platform/fw/fsys/Paths.h"
#include "strings/Localization.h"

namespace {
// Weak, so this variable alone does not keep a window alive; it must be locked before use.
std::weak_ptr<CopyWND> gInstance;

// A quick deletion shows no window at all.
constexpr auto kDeleteWindowDelay = std::chrono::milliseconds(500);
constexpr int32_t kByteSteps = 1000;
}   // namespace

CopyWND::CopyWND() { Construct(); }
CopyWND::~CopyWND() = default;

fw::Ref<CopyWND> CopyWND::Instance() { return fw::SharedWindow(gInstance); }

bool CopyWND::InstanceOpen()
{
    // The lock holds the window through the check; an expired pointer gives null, which reads as
    // not open.
    auto existing = gInstance.lock();
    return existing && existing->IsOpen();
}

void CopyWND::Layout()
{
    // A copy's title, which SetPurpose replaces for a deletion.
    Title = kCommonStrings::kCopy();
    Frame = kFrameMovableModal;
    Placement = 1;
    Width = 299;
    Height = 115;
    MinWidth = 64;
    MinHeight = 64;
    MaxWidth = 32000;
    MaxHeight = 32000;
    Visible = true;
    CloseButton = true;
    Resizeable = true;
    MaximizeButton = true;
    MinimizeButton = true;
    LiveResize = false;
    FullScreen = false;
    HasBackColor = false;
    MenuBarVisible = true;
}

void CopyWND::CreateControls() { _CreateControls0(); }

void CopyWND::_CreateControls0()
{
    auto bar = fw::NewControl<fw::ProgressBar>("bar", 0, 20, 29, 260, 24);
    bar->Value = 0;
    bar->Maximum = 100;
    AddControl(bar);

    auto s1 = fw::NewControl<fw::StaticText>("s1", 1, 20, 53, 260, 20);
    s1->Text = Localization::kControlPeriodOrEscToStop();
    s1->TextSize = 10;
    s1->TextFont = std::string("System");
    s1->TextAlign = fw::StaticText::kAlignLeft;
    s1->Multiline = false;
    AddControl(s1);

    // Taller than the other texts (28 against 20) and multiline, since a copy's line holds both a
    // name and a destination.
    auto s2 = fw::NewControl<fw::StaticText>("s2", 2, 20, 78, 258, 28);
    s2->Text = Localization::kPreparingToCopy();
    s2->TextSize = 10;
    s2->TextFont = std::string("System");
    s2->TextAlign = fw::StaticText::kAlignLeft;
    s2->Multiline = true;
    AddControl(s2);

    // The count has room for ten digits beside its label.
    auto s4 = fw::NewControl<fw::StaticText>("s4", 3, 20, 4, 180, 20);
    s4->Text = Localization::kItemsToBeCopied();
    s4->TextSize = 12;
    s4->TextFont = std::string("System");
    s4->TextAlign = fw::StaticText::kAlignLeft;
    s4->Multiline = false;
    AddControl(s4);

    // Starts where the label s4 ends (20 + 180 = 200); empty until a report brings a count.
    auto s3 = fw::NewControl<fw::StaticText>("s3", 4, 200, 4, 78, 20);
    s3->TextSize = 12;
    s3->TextFont = std::string("System");
    s3->Text = std::string();
    s3->TextAlign = fw::StaticText::kAlignRight;
    s3->Multiline = false;
    AddControl(s3);
}

// The accessors look controls up by name, so these strings must match those in _CreateControls0.
fw::Ref<fw::ProgressBar> CopyWND::bar() { return ControlAs<fw::ProgressBar>("bar"); }
fw::Ref<fw::StaticText> CopyWND::s1() { return ControlAs<fw::StaticText>("s1"); }
fw::Ref<fw::StaticText> CopyWND::s2() { return ControlAs<fw::StaticText>("s2"); }
fw::Ref<fw::StaticText> CopyWND::s4() { return ControlAs<fw::StaticText>("s4"); }
fw::Ref<fw::StaticText> CopyWND::s3() { return ControlAs<fw::StaticText>("s3"); }

void CopyWND::SetWindowText() {}

// Works one way only: nothing here turns a deletion's window back into a copy's.
void CopyWND::SetPurpose(Purpose purpose)
{
    if (purpose != Purpose::Delete) return;
    Title = kCommonStrings::KDelete();
    s2()->Text = Localization::kPreparingToDelete();
    s4()->Text = Localization::kItemsDeleted();
}

// The handler keeps a plain pointer to op, which must stay valid until Finished has cleared stop_.
void CopyWND::Follow(finder::Operation& op, Purpose purpose, std::string folderWhere, std::string fileWhere)
{
    using Phase = finder::OperationProgress::Phase;
    if (purpose == Purpose::Delete) {
        // A run of one, kept as long as op's handler.
        auto run = std::make_shared<DeletionRun>(1);
        // The run goes in twice: by reference for use, and as the shared pointer whose copy in the
        // handler keeps that reference valid.
        FollowDeletion(op, *run, run);
        return;
    }
    // The handler captures by value, so the window sits behind a shared pointer that it can fill
    // at the first report and find again at the next.
    auto window = std::make_shared<fw::Ref<CopyWND>>();
    finder::Operation* followed = &op;
    op.Progress = [=](const finder::OperationProgress& p) {
        fw::Ref<CopyWND>& w = *window;
        if (p.phase == Phase::Finished) {
            // Cleared before Close, or Event_Close would ask an operation that has finished to
            // stop.
            if (w) w->stop_ = nullptr;
            if (w && w->IsOpen()) w->Close();
            return;
        }
        if (!w) {
            w = Instance();
            w->stop_ = [followed] { followed->RequestStop(); };
            w->SetPurpose(purpose);
            w->Show();
            w->Refresh(true);
        }
        // After the user closes the window, w still refers to it, so later reports end here and do
        // not open another.
        if (!w->IsOpen()) return;
        const std::string name = fw::fsys::DisplayText(p.currentName);
        auto bar = w->bar();
        switch (p.phase) {
        case Phase::Preparing:
        case Phase::Finished:
        case Phase::Deleting:
            break;
        case Phase::Folders:
            bar->Maximum = static_cast<int32_t>(p.total);
            w->s2()->Text = Localization::kCopying() + " " + name + " " + Localization::kTo() + " " + folderWhere;
            // Items still to go: 12 in total with 5 done shows 7.
            w->s3()->Text = std::to_string(p.total - p.done);
            w->UpdateNow();
            break;
        case Phase::Files:
            if (p.bytesTotal > 0) {
                // One file: the bar follows its bytes, in thousandths so any size fits.
                bar->Maximum = kByteSteps;
                // Multiplied before dividing, or the integer quotient would stay 0 until the end:
                // 3,000,000 of 4,000,000 bytes gives 750. The min holds the bar at 1000 if more
                // bytes are reported than the total.
                bar->Value = static_cast<int32_t>(std::min(p.bytesDone, p.bytesTotal) * kByteSteps / p.bytesTotal);
            } else {
                bar->Maximum = static_cast<int32_t>(p.total);
                bar->Value = static_cast<int32_t>(p.done);
            }
            w->s2()->Text = Localization::kCopying() + " " + name + " " + Localization::kTo() + " " + fileWhere;
            w->s2()->Refresh(true);
            w->s3()->Text = std::to_string(p.total - p.done);
            w->s3()->Refresh(true);
            break;
        }
    };
}

void CopyWND::Follow(finder::Operation& op, DeletionRun& run) { FollowDeletion(op, run, nullptr); }

// The handler refers to run directly; without `keep` the caller must keep the run alive as long as
// the handler may be called.
void CopyWND::FollowDeletion(finder::Operation& op, DeletionRun& run, std::shared_ptr<DeletionRun> keep)
{
    using Phase = finder::OperationProgress::Phase;
    finder::Operation* followed = &op;
    run.deletedNow_ = 0;
    // A window left open by the deletion before follows this one.
    if (run.window_ && run.window_->IsOpen())
        run.window_->stop_ = [&run, followed] {
            // RequestStop reaches only the deletion under way; stopped_ keeps the fact for the run
            // as a whole.
            run.stopped_ = true;
            followed->RequestStop();
        };
    op.Progress = [&run, followed, keep](const finder::OperationProgress& p) {
        fw::Ref<CopyWND>& w = run.window_;
        if (p.phase == Phase::Finished) {
            // A deletion ended before its first report counts what it reports now.
            run.deletedBefore_ += std::max(run.deletedNow_, p.done);
            // Already added to deletedBefore_, so leaving it would count these items twice.
            run.deletedNow_ = 0;
            // The count is unsigned: taking one from 0 would wrap to a huge number.
            if (run.deletionsLeft_ > 0) --run.deletionsLeft_;
            // The operation may have been stopped without the window's stop_ being called, so its
            // own flag is read too.
            if (followed->StopFlag()->load()) run.stopped_ = true;
            if (!w) return;
            // Between deletions there is no operation to stop, so closing the window now only
            // marks the run.
            w->stop_ = [&run] { run.stopped_ = true; };
            if ((run.deletionsLeft_ == 0 || run.stopped_) && w->IsOpen()) {
                w->stop_ = nullptr;
                w->Close();
            }
            return;
        }
        if (p.phase != Phase::Deleting) return;
        // The larger value is kept, so the count shown never goes back.
        run.deletedNow_ = std::max(run.deletedNow_, p.done);
        if (!w) {
            // Measured from the start of the run, so quick deletions add up: with 200 ms each, the
            // window comes in the third.
            if (std::chrono::steady_clock::now() - run.start_ <= kDeleteWindowDelay) return;
            w = Instance();
            w->stop_ = [&run, followed] {
                run.stopped_ = true;
                followed->RequestStop();
            };
            w->SetPurpose(Purpose::Delete);
            w->Show();
            w->Refresh(true);
        }
        if (!w->IsOpen()) return;
        const size_t deleted = run.deletedBefore_ + run.deletedNow_;
        // Until the last deletion knows its tree whole, how far the run has got is not known.
        auto bar = w->bar();
        if (run.deletionsLeft_ == 1 && p.total > 0) {
            // With 40 items deleted before and 10 of 25 now, the bar stands at 50 of 65. The inner
            // max keeps Value within Maximum when more items are deleted than the total says.
            bar->Maximum = static_cast<int32_t>(run.deletedBefore_ + std::max(p.total, run.deletedNow_));
            bar->Value = static_cast<int32_t>(deleted);
        } else {
            bar->Maximum = 0;
            bar->Value = 0;
        }
        w->s2()->Text = Localization::kDeleting() + " " + fw::fsys::DisplayText(p.currentName);
        w->s3()->Text = std::to_string(deleted);
        w->UpdateNow();
    };
}

void CopyWND::Event_Open()
{
    if (fw::AppExists()) fw::App().MouseCursor = fw::Cursors::Wait();
    SetWindowText();
    // The modal window a run was started from (the delete window, say) stays modal while the
    // run goes on; the run's progress window is that window's own, or its close box would do
    // nothing.
    JoinFrontModal();
}

void CopyWND::Event_Activate()
{
    if (auto s = s1()) s->Refresh(true);
}

// Runs for the user's closing and for the handlers' own Close alike; only a stop_ still set stops
// anything. The exchange empties it before the call, so it cannot run twice.
void CopyWND::Event_Close()
{
    // The window is the operation's only sign: it does not run on unseen.
    if (auto stop = std::exchange(stop_, nullptr)) stop();
    if (fw::AppExists()) fw::App().MouseCursor = MouseCursor();
}
