#include "platform/carbon/SoundTheme.h"

#include <cctype>
#include <map>

#include "platform/fw/gui/Application.h"
#include "platform/fw/files/Bundle.h"
#include "platform/fw/gui/Sound.h"

namespace carbon {

namespace {
int32_t g_played = 0;

// The bundle's sound for a code made of letters and digits only, so that no code can
// name a file outside the sounds folder; nil when there is none.
fw::Ref<fw::Sound> BundledSound(OSType kind)
{
    static std::map<OSType, fw::Ref<fw::Sound>> cache;
    auto it = cache.find(kind);
    if (it != cache.end()) return it->second;
    fw::Ref<fw::Sound> sound;
    const std::string code = FourCharText(kind);
    bool plain = true;
    for (char c : code) plain = plain && std::isalnum(static_cast<unsigned char>(c));
    if (plain) {
        const std::string resources = fw::BundleResourcesPath();
        if (!resources.empty()) sound = fw::Sound::FromPath(resources + "/Sounds/" + code + ".wav");
    }
    cache.emplace(kind, sound);
    return sound;
}
}   // namespace

OSStatus PlayThemeSound(OSType kind)
{
    if (kind == 0) return themeBadSoundKindErr;
    ++g_played;
    if (fw::Ref<fw::Sound> sound = BundledSound(kind)) sound->Play();
    else fw::Beep();
    return kNoErr;
}

int32_t ThemeSoundCount() { return g_played; }

}   // namespace carbon
