#include "extras/update/OnOpenVersionCheck.h"

#include <vector>

#include "core/StdAlert.h"
#include "platform/fw/runtime/Application.h"
#include "platform/fw/runtime/Timer.h"
#include "prefs/PreferenceKeys.h"
#include "strings/Localization.h"

namespace {

int32_t gUnfinished = 0;

// A finished check is let go once its own event has returned, never inside it.
void ReleaseLater(std::shared_ptr<OnOpenVersionCheck> check)
{
    static std::vector<std::shared_ptr<OnOpenVersionCheck>> finished;
    static fw::Timer* sweep = nullptr;
    if (!sweep) {
        sweep = new fw::Timer(fw::Timer::ModeOff, 1);
        sweep->Action = [] { finished.clear(); };
    }
    finished.push_back(std::move(check));
    sweep->Mode = fw::Timer::ModeSingle;
}

}  // namespace

OnOpenVersionCheck::OnOpenVersionCheck()
{
    Finished = [this](int32_t code) { Event_Finished(code); };
}

void OnOpenVersionCheck::Start(const std::string& url, const std::string& currentVersion)
{
    auto check = std::make_shared<OnOpenVersionCheck>();
    check->self_ = check;
    ++gUnfinished;
    check->startedBy_ = fw::AppExists() ? &fw::App() : nullptr;
    check->CheckVersion(url, currentVersion);
}

void OnOpenVersionCheck::Event_Finished(int32_t code)
{
    // Held here while the alert runs its own event loop, let go only after this returns.
    std::shared_ptr<OnOpenVersionCheck> keep = std::move(self_);
    auto letGo = [&keep] {
        if (!keep) return;
        --gUnfinished;
        ReleaseLater(std::move(keep));
    };
    try {
        Answer(code);
    } catch (...) {
        letGo();
        throw;
    }
    letGo();
}

int32_t OnOpenVersionCheck::Unfinished() { return gUnfinished; }

void OnOpenVersionCheck::Answer(int32_t code)
{
    if (code != kNewVersionFound) return;
    if (!fw::AppExists() || &fw::App() != startedBy_ || fw::App().IsQuitting()) return;

    const int32_t answer =
        StdAlert::StdAlert(1, Localization::kNewVersionAvailable(), "", Localization::kFileGetInfo(),
                           Localization::kNotNow(), kCommonStrings::kDisable(), true);
    switch (answer) {
    case StdAlert::kDefaultButton: OpenProductPage(); break;
    case StdAlert::kCancelButton: fw::Beep(); break;
    case StdAlert::kOtherButton: PreferenceKeys::CheckForUpdate.Set(false); break;
    default: break;
    }
}
