#include "Runtime/PlatformServices/Math/ColorSpace.h"

#include <atomic>

namespace
{
// Loading threads ask too; the sources are installed once on the main thread.
std::atomic<ActiveColorSpaceSource> gActiveColorSpaceSource{nullptr};
std::atomic<SRGBSupportSource> gSRGBSupportSource{nullptr};
} // namespace

void SetActiveColorSpaceSource(ActiveColorSpaceSource source)
{
    gActiveColorSpaceSource.store(source, std::memory_order_release);
}

void SetSRGBSupportSource(SRGBSupportSource source)
{
    gSRGBSupportSource.store(source, std::memory_order_release);
}

int PlayerSettingsValue()
{
    const ActiveColorSpaceSource settings = gActiveColorSpaceSource.load(std::memory_order_acquire);
    if (!settings)
        return kUninitializedColorSpace;
    const SRGBSupportSource srgb = gSRGBSupportSource.load(std::memory_order_acquire);
    if (srgb && !srgb())
        return kGammaColorSpace;
    return settings();
}
