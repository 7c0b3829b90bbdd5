// The one global device: its accessors, the renderer choice and device creation.

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceShellHooks.h"
#include "Runtime/GraphicsDevice/GraphicsStartup.h"
#include "Runtime/PlatformServices/Log.h"

#include <atomic>
#include <cassert>
#include <mutex>
#include <thread>

namespace
{
// The setters store both pointers with release order and the getters load them with acquire order,
// so a thread that sees a device also sees its finished construction.
struct GlobalGfxDevice
{
    std::atomic<GfxDevice*> active{nullptr};
    // Null unless SetRealGfxDevice() was given a device; RealGfxDevice() then answers with the
    // active one.
    std::atomic<GfxDevice*> real{nullptr};
    std::thread::id renderThread;
    // 0 without a device client, 1 for a client created with flag bit 0, 2 for a client created
    // without it.
    int threadingMode = 0;
};
GlobalGfxDevice s_Global;

struct FactoryEntry
{
    int renderer;
    GfxDeviceFactory factory;
};
// The first s_FactoryCount entries are in use, one per renderer value. s_FactoryMutex guards them,
// the count and s_ClientFactory.
FactoryEntry s_Factories[8];
int s_FactoryCount = 0;
GfxDeviceClientFactory s_ClientFactory = nullptr;
std::mutex s_FactoryMutex;
} // namespace

GfxDevice& ActiveGfxDevice()
{
    GfxDevice* device = s_Global.active.load(std::memory_order_acquire);
    assert(device && "no graphics device yet");
    return *device;
}

GfxDevice& GetGfxDevice() { return ActiveGfxDevice(); }
bool GfxDeviceExists() { return s_Global.active.load(std::memory_order_acquire) != nullptr; }

GfxDevice& RealGfxDevice()
{
    GfxDevice* real = s_Global.real.load(std::memory_order_acquire);
    return real ? *real : ActiveGfxDevice();
}

void SetActiveGfxDevice(GfxDevice* device) { s_Global.active.store(device, std::memory_order_release); }
void SetGfxDevice(GfxDevice* device) { SetActiveGfxDevice(device); }

// Also records the calling thread as the render thread, so the call belongs on the thread that is
// to drive the device.
void SetRealGfxDevice(GfxDevice* device)
{
    s_Global.real.store(device, std::memory_order_release);
    SetRenderThread();
}

void SetRenderThread() { s_Global.renderThread = std::this_thread::get_id(); }

void DestroyRealGfxDevice()
{
    // Emptying the slot before the delete means a second call gets null, which delete ignores.
    GfxDevice* real = s_Global.real.exchange(nullptr, std::memory_order_acq_rel);
    delete real;
}

void SetGfxThreadingMode(int mode) { s_Global.threadingMode = mode; }
int GetGfxThreadingMode() { return s_Global.threadingMode; }

// Only forgets the pointers: no device is deleted, and the registered factories stay.
void ResetGfxDeviceGlobals()
{
    s_Global.active.store(nullptr);
    s_Global.real.store(nullptr);
    s_Global.renderThread = std::thread::id();
    s_Global.threadingMode = 0;
}

void RegisterGfxDeviceFactory(int renderer, GfxDeviceFactory factory)
{
    std::lock_guard<std::mutex> lock(s_FactoryMutex);
    for (int i = 0; i < s_FactoryCount; ++i)
    {
        // Registering a renderer again replaces its factory in place and uses up no further entry.
        if (s_Factories[i].renderer == renderer)
        {
            s_Factories[i].factory = factory;
            return;
        }
    }
    assert(s_FactoryCount < 8);
    s_Factories[s_FactoryCount++] = FactoryEntry{renderer, factory};
}

void RegisterGfxDeviceClientFactory(GfxDeviceClientFactory factory)
{
    std::lock_guard<std::mutex> lock(s_FactoryMutex);
    s_ClientFactory = factory;
}

GfxDevice* CreateRealGfxDevice(int renderer)
{
    if (renderer != kGfxRendererGLES20 && renderer != kGfxRendererGLES30 && renderer != kGfxRendererMetal)
        return nullptr;
    GfxDeviceFactory factory = nullptr;
    {
        // The lock covers the lookup alone. The factory runs after it is released, so it may
        // register factories itself without deadlocking.
        std::lock_guard<std::mutex> lock(s_FactoryMutex);
        for (int i = 0; i < s_FactoryCount; ++i)
            if (s_Factories[i].renderer == renderer)
                factory = s_Factories[i].factory;
    }
    return factory ? factory(renderer) : nullptr;
}

int RendererFromAPI(int api)
{
    switch (api)
    {
    case 2: return kGfxRendererGLES20;
    case 3: return kGfxRendererGLES30;
    case 4: return kGfxRendererMetal;
    default: return kGfxRendererNone;
    }
}

// Bit 0 asks for threading and bit 2 (value 4) makes CreateGfxDevice() build the real device
// directly. Request 1 forces threading, 2 forbids it, and otherwise it takes an interactive run
// with more than one processor.
uint32_t GfxDeviceCreationFlags(int renderer, int request, int processorCount, bool interactive)
{
    const uint32_t threaded = (request == 1) || (request != 2 && processorCount > 1 && interactive) ? 1u : 0u;
    const uint32_t flagsA = threaded | 4u;
    // With request 0 both sets carry bit 2, so a client comes about only on an explicit request.
    const uint32_t flagsB = request == 0 ? flagsA : threaded;
    if (renderer == kGfxRendererMetal)
        return flagsA;
    // The range test keeps the shift below the word's 32 bits. For OpenGL ES 3.0, 0x7047 >> 11 is
    // 14, whose lowest bit is 0, so flagsA is returned.
    const bool threadable = renderer >= 0 && renderer < 32 && ((kGfxThreadableRendererMask >> renderer) & 1u);
    return threadable ? flagsB : flagsA;
}

GfxDevice* CreateGfxDevice(int renderer, uint32_t flags)
{
    if (flags & 4)
        return CreateRealGfxDevice(renderer);
    PrintConsole("GfxDevice: creating device client; threaded=%i\n", int(flags & 1));
    // Set before the factory runs, so that the client can read the mode while it is built; it goes
    // back to 0 when no client results.
    SetGfxThreadingMode((flags & 1) ? 1 : 2);
    GfxDeviceClientFactory factory = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_FactoryMutex);
        factory = s_ClientFactory;
    }
    // Without the threaded target the request fails like a failed real-device creation.
    GfxDevice* client = factory ? factory(renderer, flags) : nullptr;
    if (!client)
        SetGfxThreadingMode(0);
    return client;
}

bool InitializeGfxDevice()
{
    const int request = 0; // nothing in this system asks to force or forbid threading
    const int processorCount = ShellGetProcessorCount();
    const bool interactive = true;
    const int renderer = RendererFromAPI(ShellPlayerSelectedRenderingAPI());
    const uint32_t flags = GfxDeviceCreationFlags(renderer, request, processorCount, interactive);
    GfxDevice* device = CreateGfxDevice(renderer, flags);
    // The device is made active before FinishGraphicsCaps(), and a failed creation stores null
    // here, which makes the function return false.
    SetActiveGfxDevice(device);
    FinishGraphicsCaps();
    return GfxDeviceExists();
}
