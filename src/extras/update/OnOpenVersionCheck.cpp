/*
 * Runs an update check that nobody owns. Start makes an object that holds a reference to itself
 * and lists it in Waiting; the result comes to Event_Finished, where Answer may ask the user, and
 * LetGo then ends the self-reference. The object is destroyed later, from a timer, so its own
 * event never runs on a dead object. StopAll sends each waiting check through the same LetGo
 * without asking anything.
 */
#include "extras/update/OnOpenVersionCheck.h"

#include <algorithm>
#include <vector>

#include "core/StdAlert.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/Timer.h"
#include "prefs/PreferenceKeys.h"
#include "strings/Localization.h"

namespace {

// The checks that hold themselves, until their check has ended.
std::vector<OnOpenVersionCheck*>& Waiting()
{
    static std::vector<OnOpenVersionCheck*> checks;
    return checks;
}

// A finished check is let go once its own event has returned, never inside it.
void ReleaseLater(std::shared_ptr<OnOpenVersionCheck> check)
{
    static std::vector<std::shared_ptr<OnOpenVersionCheck>> finished;
    static fw::Timer* sweep = nullptr;
    if (!sweep) {
        sweep = new fw::Timer(fw::Timer::ModeOff, 1);
        sweep->Action = [] { finished.clear(); };
    }
    // Checks let go before the timer fires wait here together, and one clear drops them all.
    finished.push_back(std::move(check));
    sweep->Mode = fw::Timer::ModeSingle;
}

}   // namespace

OnOpenVersionCheck::OnOpenVersionCheck()
{
    Finished = [this](int32_t code) { Event_Finished(code); };
}

void OnOpenVersionCheck::Start(const std::string& url, const std::string& currentVersion)
{
    auto check = std::make_shared<OnOpenVersionCheck>();
    // The self-reference and the list entry come before CheckVersion, since an empty argument
    // raises Finished inside that call; LetGo would then find self_ empty and return, and a
    // reference stored afterwards would never be dropped.
    check->self_ = check;
    Waiting().push_back(check.get());
    check->CheckVersion(url, currentVersion);
}

void OnOpenVersionCheck::LetGo()
{
    // An empty self_ means the check was let go already, as when StopAll ran while the alert was
    // open and Event_Finished then gets here too.
    if (!self_) return;
    auto& checks = Waiting();
    checks.erase(std::remove(checks.begin(), checks.end(), this), checks.end());
    ReleaseLater(std::move(self_));
}

void OnOpenVersionCheck::Event_Finished(int32_t code)
{
    // Held while the alert runs its own event loop; let go only after this returns.
    std::shared_ptr<OnOpenVersionCheck> keep = self_;
    try {
        Answer(code);
    } catch (...) {
        // Without this, a check whose answer threw would hold itself and count in Unfinished for
        // good.
        LetGo();
        throw;
    }
    LetGo();
}

int32_t OnOpenVersionCheck::Unfinished() { return static_cast<int32_t>(Waiting().size()); }

void OnOpenVersionCheck::StopAll()
{
    // Loops over a copy because LetGo erases from the list itself.
    const std::vector<OnOpenVersionCheck*> checks = Waiting();
    for (OnOpenVersionCheck* check : checks) {
        check->Close();
        check->LetGo();
    }
}

void OnOpenVersionCheck::Answer(int32_t code)
{
    // Failures and "no newer version" end here silently, and so does a result that arrives while
    // the application quits.
    if (code != kNewVersionFound || !fw::AppExists() || fw::App().IsQuitting()) return;

    const int32_t answer = StdAlert::StdAlert(1, Localization::kNewVersionAvailable(), "", Localization::kFileGetInfo(),
                                              Localization::kNotNow(), kCommonStrings::kDisable(), true);
    switch (answer) {
    case StdAlert::kDefaultButton:
        OpenProductPage();
        break;
    case StdAlert::kCancelButton:
        fw::Beep();
        break;
    case StdAlert::kOtherButton:
        PreferenceKeys::CheckForUpdate.Set(false);
        break;
    default:
        break;
    }
}
