/*
 * Holds one CoreGraphics data provider, made from a CFData or adopted, and gives the reference
 * back through Destructor, which object destruction also runs.
 */
#include "cf/CGDataProvider.h"

#include "cf/CFData.h"
#include "platform/corefoundation/CoreGraphics.h"

CGDataProvider::CGDataProvider(const fw::Ref<CFData>& data)
{
    pHandle = CGDataProviderCreateWithCFData(data->Handle());
}

CGDataProvider::CGDataProvider(uint32_t handle) : pHandle(handle) {}

CGDataProvider::~CGDataProvider() { CGDataProvider::Destructor(); }

void CGDataProvider::Destructor()
{
    uint32_t h = pHandle;
    // Cleared first, so a second call releases 0.
    pHandle = 0;
    CGDataProviderRelease(h);
}
