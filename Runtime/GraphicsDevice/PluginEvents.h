#pragma once
// Render events for native plug-ins: the device's render-event operation hands its code here, and
// every plug-in record with a render-event function gets it, with the device that executes
// commands owned by the calling thread for the duration of each call. The codes mean nothing to
// the engine. On a threaded device this runs on the worker, where the call is replayed.

#include <cstdint>

// Nothing without a device (the plug-in list is not even read).
void BroadcastNativePluginRenderEvent(int32_t eventCode);
