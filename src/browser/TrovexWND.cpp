// The browser window's two constructors and its destructor; the rest of the class lives in
// the TrovexWND*.cpp files named after their part.

#include "browser/TrovexWND.h"

#include "bars/HIToolbar.h"
#include "bars/LinksMenuTimer.h"
#include "bars/MyCarbonAppevents.h"
#include "tools/search/SearchTask.h"
#include "platform/fw/gui/Picture.h"
#include "platform/pluginkit/MacAliasMBS.h"

TrovexWND::TrovexWND(bool newWindow)
{
    Construct();
    ConstructNew(newWindow);
}

TrovexWND::TrovexWND(const fw::Ref<fw::XmlNode>& node)
{
    Construct();
    ConstructNew(false);
    RestoreFrom(node);
}

TrovexWND::~TrovexWND() = default;
