/*
 * Gives scripts the displays, the main display, and each display's sizes, buffers and activation.
 * A Display holds a native handle; its queries pass the handle to an internal call and store
 * nothing, so every read asks again. The static list starts as one display with a null handle,
 * made by EnsureDisplays on first use. RecreateDisplayList replaces the list and
 * FireDisplaysUpdated tells the subscribers; neither calls the other, so the list must be
 * recreated first if handlers are to see the new one.
 */
#include "ScriptApi/Display.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"

namespace OrvexEngine
{
namespace
{
// All the slots but the last take a display's native handle first. RelativeMouseAt takes only
// coordinates, since its answer includes which display they fall on.
InternalCallSlot<void(void*, int32_t*, int32_t*)> s_DisplayGetRenderingExt{
    "OrvexEngine.Display::GetRenderingExtImpl(System.IntPtr,System.Int32&,System.Int32&)"};
InternalCallSlot<void(void*, int32_t*, int32_t*)> s_DisplayGetSystemExt{
    "OrvexEngine.Display::GetSystemExtImpl(System.IntPtr,System.Int32&,System.Int32&)"};
InternalCallSlot<void(void*, ScriptRenderBuffer*, ScriptRenderBuffer*)> s_DisplayGetRenderingBuffers{
    "OrvexEngine.Display::GetRenderingBuffersImpl(System.IntPtr,OrvexEngine.RenderBuffer&,OrvexEngine.RenderBuffer&)"};
InternalCallSlot<int32_t(void*, int32_t, int32_t, int32_t)> s_DisplayActivateDisplay{
    "OrvexEngine.Display::ActivateDisplayImpl(System.IntPtr,System.Int32,System.Int32,System.Int32)"};
InternalCallSlot<int32_t(void*, int32_t, int32_t, int32_t, int32_t)> s_DisplaySetParams{
    "OrvexEngine.Display::SetParamsImpl(System.IntPtr,System.Int32,System.Int32,System.Int32,System.Int32)"};
InternalCallSlot<void(void*, int32_t, int32_t)> s_DisplaySetRenderingResolution{
    "OrvexEngine.Display::SetRenderingResolutionImpl(System.IntPtr,System.Int32,System.Int32)"};
InternalCallSlot<int32_t(int32_t, int32_t, int32_t*, int32_t*)> s_DisplayRelativeMouseAt{
    "OrvexEngine.Display::RelativeMouseAtImpl(System.Int32,System.Int32,System.Int32&,System.Int32&)"};

// This compares sizes only. DisplayBufferFromNative copies field by field, so a field added to one
// record needs adding to the other and to that copy.
static_assert(sizeof(RenderBuffer) == sizeof(ScriptRenderBuffer), "the native fills the script's record");

// The static initialiser's work, run before the first use of the class.
void EnsureDisplays()
{
    // A non-null list is the mark that the work is done, and an empty list counts too.
    // ResetForTests sets it to null, which makes the next call build the list again.
    if (Display::displays != nullptr)
        return;
    auto* list = static_cast<Managed::Array<Display*>*>(Managed::ArrayNew(Managed::ClassOf<Display>(), 1));
    (*list)[0] = Display::New(nullptr);
    // Stored only once the display exists: if making it raises, the list stays null and the next
    // call tries again.
    Display::displays = list;
    // The same object as element 0, not a second one with the same handle, so scripts can compare
    // the two by reference.
    Display::_mainDisplay = (*list)[0];
}

// Fetches both buffers in one native call; the two getters each keep one. The records are cleared
// first, so a field that the native leaves alone reads as empty and not as stack contents.
void ReadDisplayBuffers(const Display* display, ScriptRenderBuffer& color, ScriptRenderBuffer& depth)
{
    EnsureDisplays();
    color = {};
    depth = {};
    s_DisplayGetRenderingBuffers(display->nativeDisplay, &color, &depth);
}

RenderBuffer DisplayBufferFromNative(const ScriptRenderBuffer& buffer)
{
    RenderBuffer out;
    out.m_RenderTextureInstanceID = buffer.m_RenderTextureInstanceID;
    out.m_BufferPtr = buffer.m_BufferPtr;
    return out;
}
} // namespace

void RenderBuffer::RegisterManagedClass()
{
    Managed::ClassBuilder<RenderBuffer>(kEngineAssemblyFileName, kEngine, "RenderBuffer", nullptr, kSealed)
        .Field("m_RenderTextureInstanceID", &RenderBuffer::m_RenderTextureInstanceID, Managed::kFieldPrivate)
        .Field("m_BufferPtr", &RenderBuffer::m_BufferPtr, Managed::kFieldPrivate)
        .Done();
}

DisplaysUpdatedDelegate* DisplaysUpdatedDelegate::New(Managed::ObjectHeader* target,
                                                      const Managed::MethodRecord* method)
{
    return static_cast<DisplaysUpdatedDelegate*>(
        Managed::DelegateNew(Managed::ClassOf<DisplaysUpdatedDelegate>(), target, method));
}

void DisplaysUpdatedDelegate::Invoke()
{
    // A handler's exception comes back through this pointer, not by itself. Raising it again
    // passes it to whoever fired the event.
    Managed::ExceptionObject* exception = nullptr;
    Managed::DelegateInvoke(this, nullptr, &exception);
    if (exception != nullptr)
        Managed::Raise(exception);
}

Managed::AsyncResultObject* DisplaysUpdatedDelegate::BeginInvoke(Managed::AsyncCallbackObject* callback,
                                                                 Managed::ObjectHeader* state)
{
    // The delegate has no parameters, hence the nulls and the 0.
    return Managed::DelegateBeginInvoke(this, nullptr, nullptr, 0, callback, state);
}

void DisplaysUpdatedDelegate::EndInvoke(Managed::AsyncResultObject* result)
{
    Managed::DelegateEndInvoke(this, result);
}

void DisplaysUpdatedDelegate::RegisterManagedClass()
{
    // A nested type of Display in the engine assembly ("Display/DisplaysUpdatedDelegate").
    Managed::ClassBuilder<DisplaysUpdatedDelegate>(kEngineAssemblyFileName, kEngine,
                                                   "DisplaysUpdatedDelegate",
                                                   Managed::Corlib().m_MulticastDelegate, kSealed)
        .Method<&DisplaysUpdatedDelegate::Invoke>("Invoke", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Method<&DisplaysUpdatedDelegate::BeginInvoke>("BeginInvoke",
                                                       Managed::kMethodPublic | Managed::kMethodVirtual)
        .Method<&DisplaysUpdatedDelegate::EndInvoke>("EndInvoke",
                                                     Managed::kMethodPublic | Managed::kMethodVirtual)
        .Done();
}

// A null handle is an ordinary value here: it is what the first display has, and it goes to the
// native calls unchanged.
void Display::Construct() { nativeDisplay = nullptr; }
void Display::Construct(void* handle) { nativeDisplay = handle; }

// The handle is set by the explicit Construct call; ObjectNew is given only the class.
Display* Display::New(void* handle)
{
    auto* made = static_cast<Display*>(Managed::ObjectNew(Managed::ClassOf<Display>()));
    made->Construct(handle);
    return made;
}

Managed::Array<Display*>* Display::get_displays()
{
    EnsureDisplays();
    return displays;
}

Display* Display::get_main()
{
    EnsureDisplays();
    // This can be a display that is no longer in `displays`: recreating with an empty list keeps
    // the earlier main display.
    return _mainDisplay;
}

void Display::add_onDisplaysUpdated(DisplaysUpdatedDelegate* value)
{
    // Managed delegates are immutable, so combining gives another object and the field has to be
    // assigned. The result is typed as a plain delegate, hence the checked cast.
    Managed::DelegateObject* combined = Managed::DelegateCombine(onDisplaysUpdated, value);
    onDisplaysUpdated = static_cast<DisplaysUpdatedDelegate*>(
        Managed::ObjectCastChecked(combined, Managed::ClassOf<DisplaysUpdatedDelegate>()));
}

void Display::remove_onDisplaysUpdated(DisplaysUpdatedDelegate* value)
{
    // Removing the last handler leaves null, which FireDisplaysUpdated tests for.
    Managed::DelegateObject* left = Managed::DelegateRemove(onDisplaysUpdated, value);
    onDisplaysUpdated = static_cast<DisplaysUpdatedDelegate*>(
        Managed::ObjectCastChecked(left, Managed::ClassOf<DisplaysUpdatedDelegate>()));
}

int32_t Display::get_renderingWidth() const
{
    EnsureDisplays();
    // The native call writes both extents and this getter keeps one. Starting from 0 means that a
    // call which writes nothing gives 0. Width and height read one after the other come from two
    // separate calls.
    int32_t w = 0, h = 0;
    s_DisplayGetRenderingExt(nativeDisplay, &w, &h);
    return w;
}

int32_t Display::get_renderingHeight() const
{
    EnsureDisplays();
    int32_t w = 0, h = 0;
    s_DisplayGetRenderingExt(nativeDisplay, &w, &h);
    return h;
}

int32_t Display::get_systemWidth() const
{
    EnsureDisplays();
    int32_t w = 0, h = 0;
    // The same pattern as the rendering size, but through the system-size slot; the two sizes need
    // not be equal.
    s_DisplayGetSystemExt(nativeDisplay, &w, &h);
    return w;
}

int32_t Display::get_systemHeight() const
{
    EnsureDisplays();
    int32_t w = 0, h = 0;
    s_DisplayGetSystemExt(nativeDisplay, &w, &h);
    return h;
}

RenderBuffer Display::get_colorBuffer() const
{
    ScriptRenderBuffer color, depth;
    // Left uninitialised on purpose of the helper, which clears both records before the native
    // call.
    ReadDisplayBuffers(this, color, depth);
    return DisplayBufferFromNative(color);
}

RenderBuffer Display::get_depthBuffer() const
{
    ScriptRenderBuffer color, depth;
    ReadDisplayBuffers(this, color, depth);
    return DisplayBufferFromNative(depth);
}

// The defaults are passed on as they stand, as width 0, height 0 and refresh rate 60.
void Display::Activate() { Activate(0, 0, 60); }

void Display::Activate(int32_t width, int32_t height, int32_t refreshRate)
{
    EnsureDisplays();
    // The native call returns a number, which is not handed on to the script; the same holds for
    // SetParams.
    s_DisplayActivateDisplay(nativeDisplay, width, height, refreshRate);
}

void Display::SetParams(int32_t width, int32_t height, int32_t x, int32_t y)
{
    EnsureDisplays();
    s_DisplaySetParams(nativeDisplay, width, height, x, y);
}

void Display::SetRenderingResolution(int32_t w, int32_t h)
{
    EnsureDisplays();
    s_DisplaySetRenderingResolution(nativeDisplay, w, h);
}

Vector3 Display::RelativeMouseAt(Vector3 inputMouseCoordinates)
{
    EnsureDisplays();
    int32_t relativeX = 0, relativeY = 0;
    // The casts drop the fraction towards zero, so (100.9, 50.2) asks about (100, 50), and the
    // input's z is ignored. The coordinates must fit an int32_t, as the conversion is undefined
    // beyond it.
    const int32_t index = s_DisplayRelativeMouseAt(int32_t(inputMouseCoordinates.x), int32_t(inputMouseCoordinates.y),
                                            &relativeX, &relativeY);
    // The display's index travels in z: if the native writes 20 and 30 and returns 1, the script
    // gets (20, 30, 1).
    return Vector3(float(relativeX), float(relativeY), float(index));
}

// The parameter is the array of native handles and hides the field of the same name. Two handles
// give two displays in the same order, with the first as main.
void Display::RecreateDisplayList(Managed::Array<void*>* nativeDisplay)
{
    EnsureDisplays();
    if (nativeDisplay == nullptr)
        RaiseNullReferenceException();
    const int count = nativeDisplay->m_Length;
    // A new array with new Display objects, even for handles that were there before. Scripts that
    // kept the old array or a display from it still hold the old objects, and comparing them by
    // reference with the new ones fails.
    auto* list = static_cast<Managed::Array<Display*>*>(Managed::ArrayNew(Managed::ClassOf<Display>(), count));
    for (int i = 0; i < count; ++i)
        (*list)[i] = Display::New((*nativeDisplay)[i]);
    // Published only when every element is filled, so a failure while making a display leaves the
    // old list in place.
    displays = list;
    // An empty list is taken as it is, but leaves the main display that there was.
    if (count == 0)
        Managed::RaiseFromName("System", "IndexOutOfRangeException", "Index was outside the bounds of the array.");
    _mainDisplay = (*list)[0];
}

void Display::FireDisplaysUpdated()
{
    // Without subscribers the field is null and nothing happens. The call runs on the delegate
    // read here, so a handler that adds or removes handlers changes the next firing, not this one.
    if (DisplaysUpdatedDelegate* handlers = onDisplaysUpdated)
        handlers->Invoke();
}

void Display::ResetForTests()
{
    // Clearing the list is what makes EnsureDisplays run again; subscribers are dropped as well,
    // so none carry over into the next test.
    displays = nullptr;
    _mainDisplay = nullptr;
    onDisplaysUpdated = nullptr;
}

void Display::RegisterManagedClass()
{
    using namespace Managed;
    using Construct1 = void (Display::*)(void*);
    using Activate0 = void (Display::*)();
    using Activate3 = void (Display::*)(int32_t, int32_t, int32_t);
    // The casts choose between the overloads of Construct and Activate. There is no entry for
    // get_displays: managed code reaches the list through the static field.
    ClassBuilder<Display>(kEngineAssemblyFileName, kEngine, "Display", nullptr, kSealed)
        .Field("nativeDisplay", &Display::nativeDisplay, kFieldPrivate)
        .StaticField("displays", &Display::displays)
        .StaticField("_mainDisplay", &Display::_mainDisplay, kFieldPrivate)
        .StaticField("onDisplaysUpdated", &Display::onDisplaysUpdated, kFieldPrivate)
        // The parameterless constructor is the class builder's own (handle 0).
        .Method<static_cast<Construct1>(&Display::Construct)>(".ctor")
        .Method<&Display::get_main>("get_main")
        .Method<&Display::add_onDisplaysUpdated>("add_onDisplaysUpdated")
        .Method<&Display::remove_onDisplaysUpdated>("remove_onDisplaysUpdated")
        .Method<&Display::get_renderingWidth>("get_renderingWidth")
        .Method<&Display::get_renderingHeight>("get_renderingHeight")
        .Method<&Display::get_systemWidth>("get_systemWidth")
        .Method<&Display::get_systemHeight>("get_systemHeight")
        .Method<&Display::get_colorBuffer>("get_colorBuffer")
        .Method<&Display::get_depthBuffer>("get_depthBuffer")
        .Method<static_cast<Activate0>(&Display::Activate)>("Activate")
        .Method<static_cast<Activate3>(&Display::Activate)>("Activate")
        .Method<&Display::SetParams>("SetParams")
        .Method<&Display::SetRenderingResolution>("SetRenderingResolution")
        .Method<&Display::RelativeMouseAt>("RelativeMouseAt")
        // The engine finds these two by name.
        .Method<&Display::RecreateDisplayList>("RecreateDisplayList", kPrivateStaticMethod)
        .Method<&Display::FireDisplaysUpdated>("FireDisplaysUpdated", kPrivateStaticMethod)
        .Done();
    ClassOf<DisplaysUpdatedDelegate>();
    ClassOf<RenderBuffer>();
    // The class's static initialiser: scripts that read `displays` directly find the list.
    EnsureDisplays();
}
} // namespace OrvexEngine
