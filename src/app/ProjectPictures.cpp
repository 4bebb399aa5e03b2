/*
 * Loads pictures and sounds from the resources folder on demand and keeps them for later callers.
 * Each picture accessor owns a static reference that KeptPicture fills, while sounds share one map
 * that also records whether loading was tried. InstallProjectPictures registers two lookups with
 * the shared controls, which turn a name into an accessor call, a numbered artwork picture or a
 * sound. ReleaseProjectSounds empties the sounds at the end of the run.
 */
#include "app/ProjectPictures.h"

#include <cstdlib>
#include <map>
#include <string>

#include "controls/ProjectPictures.h"
#include "platform/fw/files/Bundle.h"
#include "platform/fw/files/ResourceFork.h"

using namespace fw;

namespace {

// The resources folder; empty when there is none.
std::string Resources() { return BundleResourcesPath(); }

// The reference is the accessor's own static, so a successful load is stored there for the next
// call. With no resources folder it stays nil.
Ref<Picture> KeptPicture(Ref<Picture>& pic, const char* file)
{
    if (!pic) {
        const std::string folder = Resources();
        if (!folder.empty()) pic = OpenPictureFile(folder + "/" + file);
    }
    return pic;
}

// The flag tells a sound not yet tried from one that was tried and came back nil.
struct KeptSound {
    Ref<Sound> permaSound;
    bool loaded = false;
};

std::map<std::string, KeptSound>& Sounds()
{
    static std::map<std::string, KeptSound> sounds;
    return sounds;
}

Ref<Sound> SoundOnce(const char* file)
{
    KeptSound& s = Sounds()[file];
    if (!s.loaded) {
        // Set before the load, so a missing folder or a failed load also counts as the one try.
        s.loaded = true;
        const std::string folder = Resources();
        if (!folder.empty()) s.permaSound = Sound::FromPath(folder + "/" + file);
    }
    return s.permaSound;
}

}   // namespace

// Each expansion is a separate function with its own static, so no two accessors share a picture.
#define TROVEX_PROJECT_PICTURE(accessor, file) \
    Ref<Picture> accessor() \
    { \
        static Ref<Picture> pic; \
        return KeptPicture(pic, file); \
    }

TROVEX_PROJECT_PICTURE(arrow, "arrow.pct")
TROVEX_PROJECT_PICTURE(arrowmask, "arrowmask.pct")
TROVEX_PROJECT_PICTURE(clearPressed, "clearPressed.tiff")
TROVEX_PROJECT_PICTURE(LeftSearchCap, "LeftSearchCap.tiff")
TROVEX_PROJECT_PICTURE(LeftSearchCapMask, "LeftSearchCapMask.tiff")
TROVEX_PROJECT_PICTURE(MiddleSearch, "MiddleSearch.tiff")
TROVEX_PROJECT_PICTURE(RightSearchCap, "RightSearchCap.tiff")
TROVEX_PROJECT_PICTURE(RightSearchCapMask, "RightSearchCapMask.tiff")
TROVEX_PROJECT_PICTURE(PicAdd, "PicAdd.pct")
TROVEX_PROJECT_PICTURE(PicAddDisabled, "PicAddDisabled.pct")
TROVEX_PROJECT_PICTURE(PicAddPressed, "PicAddPressed.pct")
TROVEX_PROJECT_PICTURE(PicRemove, "PicRemove.pct")
TROVEX_PROJECT_PICTURE(PicRemoveDisabled, "PicRemoveDisabled.pct")
TROVEX_PROJECT_PICTURE(PicRemovePressed, "PicRemovePressed.pct")
TROVEX_PROJECT_PICTURE(PicField, "PicField.pct")
TROVEX_PROJECT_PICTURE(PicFieldDisabled, "PicFieldDisabled.pct")
TROVEX_PROJECT_PICTURE(PicFieldPressed, "PicFieldPressed.pct")

#undef TROVEX_PROJECT_PICTURE

namespace {
// This and dicemask are local to the file; other code gets them only by file name, through the
// source below.
Ref<Picture> diceimage()
{
    static Ref<Picture> pic;
    return KeptPicture(pic, "diceimage.jpg");
}
Ref<Picture> dicemask()
{
    static Ref<Picture> pic;
    return KeptPicture(pic, "dice mask.jpg");
}
}   // namespace

void InstallProjectPictures()
{
    // Tries the file names first, then numbers. The two arrow pictures are not in the table, so
    // "arrow.pct" gives nil here although arrow() loads it.
    ProjectPictures::SetSource([](const std::string& name) -> Ref<Picture> {
        static const std::map<std::string, Ref<Picture> (*)()> byFile = {
            {"clearPressed.tiff", clearPressed},
            {"LeftSearchCap.tiff", LeftSearchCap},
            {"LeftSearchCapMask.tiff", LeftSearchCapMask},
            {"MiddleSearch.tiff", MiddleSearch},
            {"RightSearchCap.tiff", RightSearchCap},
            {"RightSearchCapMask.tiff", RightSearchCapMask},
            {"diceimage.jpg", diceimage},
            {"dice mask.jpg", dicemask},
            {"PicAdd.pct", PicAdd},
            {"PicAddDisabled.pct", PicAddDisabled},
            {"PicAddPressed.pct", PicAddPressed},
            {"PicRemove.pct", PicRemove},
            {"PicRemoveDisabled.pct", PicRemoveDisabled},
            {"PicRemovePressed.pct", PicRemovePressed},
            {"PicField.pct", PicField},
            {"PicFieldDisabled.pct", PicFieldDisabled},
            {"PicFieldPressed.pct", PicFieldPressed},
        };
        auto it = byFile.find(name);
        if (it != byFile.end()) return it->second();
        // Numbered pictures of the application's artwork, kept like the rest so a mask drawn
        // into one stays.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) return nullptr;
        static std::map<std::string, Ref<Picture>> numbered;
        // The entry is made even when loading fails, but a nil entry is tried again. Asking for
        // "254" fetches picture 254 from the artwork.
        Ref<Picture>& kept = numbered[name];
        if (!kept)
            if (Ref<ResourceFork> fork = ResourceFork::ForArtwork(Resources()))
                kept = fork->GetPicture(std::atoi(name.c_str()));
        return kept;
    });
    ProjectPictures::SetSoundSource([](const std::string& name) -> Ref<Sound> {
        // Only these three names reach SoundOnce, so an unknown name adds no entry to the sound
        // map.
        for (const char* file : {"sndScramble", "sndSolved", "moved.wav"})
            if (name == file) return SoundOnce(file);
        return nullptr;
    });
}

void ReleaseProjectSounds()
{
    // Released, not forgotten: a later call still answers nil without trying again.
    for (auto& entry : Sounds()) entry.second.permaSound = nullptr;
}
