#include "Runtime/GraphicsDevice/PluginEvents.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/PlayerAndLoading/NativePlugins.h"

void BroadcastNativePluginRenderEvent(int32_t eventCode)
{
    if (!GfxDeviceExists())
        return;
    GfxDevice& device = RealGfxDevice();
    // The count and each record are read again per step: the list is only read, never cached.
    for (uint32_t index = 0; index < GetNativePluginCount(); ++index)
    {
        const NativePluginRecord* record = GetNativePluginRecord(index);
        if (!record || !record->renderEvent)
            continue;
        // The plug-in draws with the context behind the device's back: the device's cached state
        // is dropped around the call.
        device.AcquireThreadOwnership();
        device.BeforePluginEvent();
        if (const NativePluginRecord* current = GetNativePluginRecord(index); current && current->renderEvent)
            current->renderEvent(eventCode);
        device.AfterPluginEvent();
        device.ReleaseThreadOwnership();
    }
}
