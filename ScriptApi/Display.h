#pragma once
// OrvexEngine.Display: the scripts' view of the screens the engine renders to. The class keeps the
// list (main display first) that the engine rebuilds through RecreateDisplayList, and the
// subscribers that FireDisplaysUpdated calls. Sizes and buffers come from the Display natives
// (DisplayInternalCalls.cpp). Main thread only: the static fields take no lock.

#include "Platform/ManagedRuntime/AsyncDelegate.h"
#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

namespace OrvexEngine
{
// A buffer of a display or render texture; the instance ID stays first, the pointer is
// pointer-sized.
struct RenderBuffer
{
    int32_t m_RenderTextureInstanceID = 0;
    void* m_BufferPtr = nullptr;

    static void RegisterManagedClass();
};

// Display.DisplaysUpdatedDelegate (): no argument, no result.
struct DisplaysUpdatedDelegate : Managed::DelegateObject
{
    static DisplaysUpdatedDelegate* New(Managed::ObjectHeader* target, const Managed::MethodRecord* method);
    // Calls every subscriber in the order added; an exception stops the later ones and propagates.
    void Invoke();
    // Runs Invoke on a worker; EndInvoke waits for it and rethrows what it threw.
    Managed::AsyncResultObject* BeginInvoke(Managed::AsyncCallbackObject* callback,
                                            Managed::ObjectHeader* state);
    void EndInvoke(Managed::AsyncResultObject* result);
    static void RegisterManagedClass();
};

struct Display : Managed::ObjectHeader
{
    void* nativeDisplay = nullptr; // 0 for the display the class starts with

    // Static state: the list of one handle-0 display, made when the class is registered (and
    // again on first use after ResetForTests).
    static inline Managed::Array<Display*>* displays = nullptr;
    static inline Display* _mainDisplay = nullptr;
    static inline DisplaysUpdatedDelegate* onDisplaysUpdated = nullptr;

    void Construct();
    void Construct(void* handle);
    static Display* New(void* handle);

    // The list after the static initialisation has run.
    static Managed::Array<Display*>* get_displays();
    static Display* get_main();
    static void add_onDisplaysUpdated(DisplaysUpdatedDelegate* value);
    static void remove_onDisplaysUpdated(DisplaysUpdatedDelegate* value);

    int32_t get_renderingWidth() const;
    int32_t get_renderingHeight() const;
    int32_t get_systemWidth() const;
    int32_t get_systemHeight() const;
    RenderBuffer get_colorBuffer() const;
    RenderBuffer get_depthBuffer() const;
    // Sizes 0 and refresh rate 60.
    void Activate();
    void Activate(int32_t width, int32_t height, int32_t refreshRate);
    void SetParams(int32_t width, int32_t height, int32_t x, int32_t y);
    void SetRenderingResolution(int32_t w, int32_t h);
    // (relative x, relative y, display index) of the point, x and y truncated toward zero.
    static Vector3 RelativeMouseAt(Vector3 inputMouseCoordinates);

    // Called by the engine. A null array raises NullReferenceException before anything changes;
    // an empty one keeps the current list and main display and raises IndexOutOfRangeException.
    static void RecreateDisplayList(Managed::Array<void*>* nativeDisplay);
    static void FireDisplaysUpdated();

    // Forgets the static state (tests): the next use starts from the handle-0 display again.
    static void ResetForTests();

    static void RegisterManagedClass();
};
} // namespace OrvexEngine
