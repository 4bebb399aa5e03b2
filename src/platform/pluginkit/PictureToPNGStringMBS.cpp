/*
 * Rejects a nil picture, then leaves the encoding to the framework's PNG writer.
 */
#include "platform/pluginkit/PictureToPNGStringMBS.h"

#include "platform/fw/values/Exceptions.h"

namespace pluginkit {

std::string PictureToPNGStringMBS(const fw::Ref<fw::Picture>& picture, double /*gamma*/)
{
    if (!picture) throw fw::NilObjectException();
    return fw::PictureToPNG(*picture);
}

}   // namespace pluginkit
