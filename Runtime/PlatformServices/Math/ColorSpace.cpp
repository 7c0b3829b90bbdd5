/*
 * Answers which colour space is active by calling two function pointers installed from outside,
 * either of which may be absent.
 */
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

bool DeviceSupportsSRGB()
{
    // Loaded once into a local, so the pointer tested is the pointer called even if another thread
    // replaces it.
    const SRGBSupportSource srgb = gSRGBSupportSource.load(std::memory_order_acquire);
    return !srgb || srgb();
}

int PlayerSettingsValue()
{
    const ActiveColorSpaceSource settings = gActiveColorSpaceSource.load(std::memory_order_acquire);
    if (!settings)
        return kUninitializedColorSpace;
    // Checked after the settings, so missing settings give -1 even on a device without sRGB.
    if (!DeviceSupportsSRGB())
        return kGammaColorSpace;
    return settings();
}
