/*
 * Looks up bar pictures in the bundle, by number through a resource fork or by file name with a
 * static slot per picture.
 */
#include "bars/BarArtwork.h"

#include <string>

#include "platform/fw/files/Bundle.h"
#include "platform/fw/files/ResourceFork.h"
#include "platform/fw/gui/Application.h"

using namespace fw;

namespace BarArtwork {

namespace {
Ref<Picture> Kept(Ref<Picture>& slot, const char* file)
{
    if (!slot) {
        const std::string folder = BundleResourcesPath();
        if (!folder.empty()) slot = OpenPictureFile(folder + "/" + file);
    }
    return slot;
}
}   // namespace

Ref<Picture> GetPicture(int32_t id)
{
    // App() is asked only when an application object exists; without one the fork is found from
    // the bundle's resource folder, so pictures do not depend on a running application.
    Ref<ResourceFork> fork = AppExists() ? App().ResourceFork() : ResourceFork::ForArtwork(BundleResourcesPath());
    return fork ? fork->GetPicture(id) : nullptr;
}

Ref<Picture> arrow()
{
    static Ref<Picture> pic;
    return Kept(pic, "arrow.png");
}

Ref<Picture> arrowmask()
{
    static Ref<Picture> pic;
    return Kept(pic, "arrowmask.png");
}

}   // namespace BarArtwork
