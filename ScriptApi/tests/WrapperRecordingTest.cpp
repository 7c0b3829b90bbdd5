// The wrappers' own work over recording natives put in their slots: the default arguments of the
// shorter overloads, the display class's list, event and conversions, and the protected finalizer
// of the property block.
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Invoker.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/PlatformServices/Math/Vector4.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/Display.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Graphics.h"
#include "ScriptApi/Internal/ProtectedFinalizer.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/MaterialPropertyBlock.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/SystemInfo.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
using Self = ScriptingObjectPtr;

// What the last recording native was given.
std::string& Recorded()
{
    // The recorders are lambdas without captures, since they must become plain function pointers,
    // so they can only report through shared state like this.
    static std::string text;
    return text;
}

// The fold appends the values from left to right with a space between them, so Record(8, 4, 5)
// leaves "8 4 5". Each call replaces the previous text. Floats would print with six decimals,
// which is why the recorders cast them to int first.
template <typename... A> void Record(A... values)
{
    std::string text;
    ((text += (text.empty() ? "" : " ") + std::to_string(values)), ...);
    Recorded() = text;
}

// Compares the whole text, parameter types included, so overloads of one name stay apart. The
// result is null when no slot has exactly this text.
InternalCallSlotBase* FindSlot(const char* text)
{
    for (InternalCallSlotBase* slot = InternalCallSlotBase::First(); slot != nullptr; slot = slot->Next())
        if (std::strcmp(slot->GetText(), text) == 0)
            return slot;
    return nullptr;
}

// A recording native in a slot for the scope; the slot's own function comes back after it.
class SlotStandIn
{
public:
    // The cast drops the function's type, so the compiler cannot check it. The function must have
    // the very signature with which the slot's wrapper calls it, or the call is undefined.
    template <typename F> SlotStandIn(const char* text, F* function) : m_Slot(FindSlot(text))
    {
        // ASSERT cannot be used in a constructor because it returns, so a missing slot is reported
        // here and the null checks let the test continue.
        EXPECT_NE(m_Slot, nullptr) << text;
        if (m_Slot != nullptr)
            m_Previous = m_Slot->Exchange(reinterpret_cast<InternalCallFunction>(function));
    }
    ~SlotStandIn()
    {
        if (m_Slot != nullptr)
            m_Slot->Exchange(m_Previous);
    }
    SlotStandIn(const SlotStandIn&) = delete;
    SlotStandIn& operator=(const SlotStandIn&) = delete;

private:
    // Null when the text matched no slot; the destructor then has nothing to restore.
    InternalCallSlotBase* m_Slot;
    InternalCallFunction m_Previous = nullptr;
};

// Calls ObjectNew and invokes no constructor itself. The texture rows use it to get an object
// without going through Texture2D::New, which would call the Internal_Create slot.
template <typename T> T* NewWrapper()
{
    return static_cast<T*>(Managed::ObjectNew(Managed::ClassOf<T>()));
}

class WrapperRecordingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Registration happens once per process, while the recorded text below is cleared for
        // every test.
        static const bool ready = [] {
            EnsureBridgeEngineClasses();
            RegisterScriptApiClasses();
            return true;
        }();
        (void)ready;
        Recorded().clear();
    }
};

// One row: a wrapper call, the slot it should reach and the arguments that should arrive there.
struct DefaultArgumentCase
{
    const char* name;
    const char* slot;
    // Stored without its type, so its parameter list has to be kept in step with the slot text by
    // hand.
    InternalCallFunction recorder;
    std::function<void()> call;
    // The recorded values in the order in which the recorder passes them to Record, separated by
    // single spaces.
    const char* expected;
};

// The unary plus in front of each lambda is needed: it converts the lambda to a function pointer,
// from which F can be deduced. A lambda passed directly would not match F*.
template <typename F> InternalCallFunction Fn(F* f)
{
    return reinterpret_cast<InternalCallFunction>(f);
}

TEST_F(WrapperRecordingTest, ShorterOverloadsPassTheirDefaultArguments)
{
    using namespace OrvexEngine;
    // The scripting API's, also where a batched neighbour has the engine's in scope.
    using OrvexEngine::Texture2D;
    using OrvexEngine::TextureFormat;
    using OrvexEngine::RenderTextureFormat;
    // The objects passed as null are fine here because the recorders never look at them. Each
    // recorder leaves its object parameters out of the text and records only the plain values.
    const DefaultArgumentCase cases[] = {
        {"Texture2D(w, h)",
         "OrvexEngine.Texture2D::Internal_Create(OrvexEngine.Texture2D,System.Int32,System.Int32,"
         "OrvexEngine.TextureFormat,System.Boolean,System.Boolean,System.IntPtr)",
         Fn(+[](Self, int32_t w, int32_t h, int32_t format, bool mipmap, bool linear, intptr_t native) {
             // The call supplies only 8 and 4. The format 5, mipmaps on, linear off and the null
             // native pointer must all come from the overload.
             Record(w, h, format, int(mipmap), int(linear), native);
         }),
         [] { Texture2D::New(8, 4); }, "8 4 5 1 0 0"},
        {"Texture2D(w, h, format, false)",
         "OrvexEngine.Texture2D::Internal_Create(OrvexEngine.Texture2D,System.Int32,System.Int32,"
         "OrvexEngine.TextureFormat,System.Boolean,System.Boolean,System.IntPtr)",
         Fn(+[](Self, int32_t w, int32_t h, int32_t format, bool mipmap, bool linear, intptr_t native) {
             // Format and mipmap flag are given this time, arriving as 4 and 0, so only the last
             // two zeros are defaults.
             Record(w, h, format, int(mipmap), int(linear), native);
         }),
         [] { Texture2D::New(2, 2, TextureFormat::RGBA32, false); }, "2 2 4 0 0 0"},
        {"EncodeToJPG()", "OrvexEngine.Texture2D::EncodeToJPG(System.Int32)",
         Fn(+[](Self, int32_t quality) -> ScriptingArrayPtr {
             // The caller passes nothing, so the 75 comes entirely from the shorter overload.
             Record(quality);
             // The row ignores the encoded array, so null will do as the result.
             return nullptr;
         }),
         [] { NewWrapper<Texture2D>()->EncodeToJPG(); }, "75"},
        {"Apply()", "OrvexEngine.Texture2D::Apply(System.Boolean,System.Boolean)",
         Fn(+[](Self, bool mipmaps, bool noLongerReadable) { Record(int(mipmaps), int(noLongerReadable)); }),
         [] { NewWrapper<Texture2D>()->Apply(); }, "1 0"},
        {"ReadPixels(rect, x, y)",
         "OrvexEngine.Texture2D::INTERNAL_CALL_ReadPixels(OrvexEngine.Texture2D,OrvexEngine.Rect&,System.Int32,"
         "System.Int32,System.Boolean)",
         Fn(+[](Self, Rect* r, int32_t x, int32_t y, bool recalculate) {
             // The rectangle arrives by pointer and is recorded as minimum corner and size, giving
             // 1 2 3 4. After the position 5 6, the closing 1 is the default for recalculating
             // mipmaps.
             Record(int(r->m_XMin), int(r->m_YMin), int(r->m_Width), int(r->m_Height), x, y, int(recalculate));
         }),
         [] { NewWrapper<Texture2D>()->ReadPixels(Rect(1, 2, 3, 4), 5, 6); }, "1 2 3 4 5 6 1"},
        {"GetTemporary(w, h, depth, format)",
         "OrvexEngine.RenderTexture::GetTemporary(System.Int32,System.Int32,System.Int32,"
         "OrvexEngine.RenderTextureFormat,OrvexEngine.RenderTextureReadWrite,System.Int32)",
         Fn(+[](int32_t w, int32_t h, int32_t depth, int32_t format, int32_t readWrite, int32_t aa) -> Self {
             // The first four values are the caller's, with ARGBHalf arriving as 2. The read-write
             // mode 0 and the antialiasing value 1 are filled in by the overload.
             Record(w, h, depth, format, readWrite, aa);
             return nullptr;
         }),
         [] { RenderTexture::GetTemporary(64, 32, 16, RenderTextureFormat::ARGBHalf); }, "64 32 16 2 0 1"},
        {"Sprite.Create(texture, rect, pivot)",
         "OrvexEngine.Sprite::INTERNAL_CALL_Create(OrvexEngine.Texture2D,OrvexEngine.Rect&,OrvexEngine.Vector2&,"
         "System.Single,System.UInt32,OrvexEngine.SpriteMeshType,OrvexEngine.Vector4&)",
         Fn(+[](Self, Rectf* r, Vector2f* pivot, float ppu, uint32_t extrude, int32_t meshType, Vector4f* border)
                -> Self {
             // The pivot is scaled by ten before the cast, so 0.5 is recorded as 5 instead of
             // being cut to 0. After the width 16 and the pivot, the values 100, 0, 1 and the four
             // zero borders are the defaults.
             Record(int(r->width), int(pivot->x * 10), int(ppu), extrude, meshType, int(border->x), int(border->y),
                    int(border->z), int(border->w));
             return nullptr;
         }),
         [] { Sprite::Create(nullptr, Rect(0, 0, 16, 16), Vector2(0.5f, 0.5f)); }, "16 5 100 0 1 0 0 0 0"},
        {"Blit(source, dest, mat, pass)",
         "OrvexEngine.Graphics::Internal_BlitMaterial(OrvexEngine.Texture,OrvexEngine.RenderTexture,"
         "OrvexEngine.Material,System.Int32,System.Boolean)",
         Fn(+[](Self, Self, Self, int32_t pass, bool setRenderTarget) { Record(pass, int(setRenderTarget)); }),
         [] { Graphics::Blit(nullptr, nullptr, nullptr, 2); }, "2 1"},
        {"Display.Activate()",
         "OrvexEngine.Display::ActivateDisplayImpl(System.IntPtr,System.Int32,System.Int32,System.Int32)",
         Fn(+[](void*, int32_t w, int32_t h, int32_t refresh) -> int32_t {
             // All three values come from the overload without parameters; the display handle is
             // left out of the record.
             Record(w, h, refresh);
             return 0;
         }),
         [] { Display::get_main()->Activate(); }, "0 0 60"},
        {"Screen.SetResolution(w, h, f)",
         "OrvexEngine.Screen::SetResolution(System.Int32,System.Int32,System.Boolean,System.Int32)",
         Fn(+[](int32_t w, int32_t h, bool fullScreen, int32_t refresh) { Record(w, h, int(fullScreen), refresh); }),
         [] { Screen::SetResolution(640, 480, true); }, "640 480 1 0"},
        {"Display.RelativeMouseAt((123.9, 45.2, 0))",
         "OrvexEngine.Display::RelativeMouseAtImpl(System.Int32,System.Int32,System.Int32&,System.Int32&)",
         Fn(+[](int32_t x, int32_t y, int32_t* rx, int32_t* ry) -> int32_t {
             // Shows that the wrapper truncates the float coordinates: 123.9 arrives as 123, where
             // rounding would give 124.
             Record(x, y);
             *rx = 0;
             *ry = 0;
             return 0;
         }),
         [] { Display::RelativeMouseAt(Vector3(123.9f, 45.2f, 0.0f)); }, "123 45"},
    };
    for (const DefaultArgumentCase& c : cases)
    {
        // Names the row in any failure message, since all rows share the same expectation.
        SCOPED_TRACE(c.name);
        // Without this marker, a wrapper that never reached its slot would be compared with the
        // text left by the row before.
        Recorded() = "(not called)";
        // Lives for one pass of the loop, so the slot is restored before the next row. The first
        // two rows use the same slot and rely on this.
        SlotStandIn standIn(c.slot, c.recorder);
        c.call();
        EXPECT_EQ(Recorded(), c.expected);
    }
}

TEST_F(WrapperRecordingTest, RelativeMouseAtGivesTheNativesPointAndIndex)
{
    RegisterDisplayInternalCalls();
    const OrvexEngine::Vector3 point = OrvexEngine::Display::RelativeMouseAt(OrvexEngine::Vector3(123.9f, 45.2f, 0.0f));
    // Comparing the three components as vectors prints all of them when one differs.
    EXPECT_EQ((std::vector<float>{point.x, point.y, point.z}), (std::vector<float>{0.0f, 0.0f, 0.0f}));
}

// Display's list and event.
int g_DisplaySubscriberCalls = 0;
// Registered as a static managed method without an instance to hold state, so the calls are
// counted in a global that the fixture resets.
void CountDisplaySubscriber()
{
    ++g_DisplaySubscriberCalls;
}

struct DisplaySubscriberProbe : Managed::ObjectHeader
{
    static void RegisterManagedClass()
    {
        // The name "Count" must match the one the subscriber test looks up with zero parameters.
        Managed::ClassBuilder<DisplaySubscriberProbe>("DisplaySubscriberProbe.dll", "", "DisplaySubscriberProbe")
            .Method<&CountDisplaySubscriber>("Count")
            .Done();
    }
};

// Builds the managed IntPtr array that RecreateDisplayList takes. The handles are made-up numbers
// that serve only for comparison and are never dereferenced; an empty list gives an array of
// length 0.
Managed::Array<void*>* Handles(std::initializer_list<uintptr_t> values)
{
    auto* array = static_cast<Managed::Array<void*>*>(
        Managed::ArrayNew(Managed::Corlib().m_IntPtr, int(values.size())));
    int i = 0;
    for (uintptr_t value : values)
        (*array)[i++] = reinterpret_cast<void*>(value);
    return array;
}

class DisplayWrapperTest : public WrapperRecordingTest
{
protected:
    void SetUp() override
    {
        // The base SetUp comes first so that the classes are registered before Display is touched.
        WrapperRecordingTest::SetUp();
        // The display list, main display and subscribers are static state, so a test must not
        // start with what another one left.
        OrvexEngine::Display::ResetForTests();
        g_DisplaySubscriberCalls = 0;
    }
    // Resetting afterwards too keeps made-up handles such as 0x10 away from tests outside this
    // fixture, which also use the main display.
    void TearDown() override { OrvexEngine::Display::ResetForTests(); }
};

TEST_F(DisplayWrapperTest, TheListStartsWithTheHandleZeroDisplayAndIsReplacedWhole)
{
    using OrvexEngine::Display;
    // Before any rebuild there is one display with a null handle, and the main display is that
    // same object.
    Managed::Array<Display*>* initial = Display::get_displays();
    ASSERT_EQ(initial->m_Length, 1);
    EXPECT_EQ((*initial)[0]->nativeDisplay, nullptr);
    EXPECT_EQ(Display::get_main(), (*initial)[0]);
    // Held across the rebuild to show that the old object is neither reused nor changed.
    Display* before = Display::get_main();

    Display::RecreateDisplayList(Handles({0x10, 0x20, 0x30}));
    Managed::Array<Display*>* rebuilt = Display::get_displays();
    ASSERT_EQ(rebuilt->m_Length, 3);
    for (int i = 0; i < 3; ++i)
    {
        // The expected handle follows the input list: index 0 gives 0x10, index 1 gives 0x20 and
        // index 2 gives 0x30.
        EXPECT_EQ((*rebuilt)[i]->nativeDisplay, reinterpret_cast<void*>(uintptr_t(0x10 * (i + 1))));
        EXPECT_NE((*rebuilt)[i], before) << "new objects, not the earlier one";
    }
    EXPECT_EQ(Display::get_main(), (*rebuilt)[0]);
    EXPECT_EQ(before->nativeDisplay, nullptr) << "a held display keeps its handle";
}

TEST_F(DisplayWrapperTest, ANullListChangesNothingAndAnEmptyOneEmptiesTheListButKeepsTheMainDisplay)
{
    using OrvexEngine::Display;
    // Starts from a list other than the default one, so that falling back to the initial state
    // would be noticed.
    Display::RecreateDisplayList(Handles({0x10, 0x20}));
    Managed::Array<Display*>* list = Display::get_displays();
    Display* main = Display::get_main();

    // The null array has to be rejected before anything is assigned, so both the list and the main
    // display are still the same objects.
    const Raised null = CatchRaise([] { Display::RecreateDisplayList(nullptr); });
    EXPECT_EQ(null.className, "NullReferenceException");
    EXPECT_EQ(Display::get_displays(), list);
    EXPECT_EQ(Display::get_main(), main);

    // The empty list replaces the old one before reading its first element fails.
    const Raised empty = CatchRaise([] { Display::RecreateDisplayList(Handles({})); });
    EXPECT_EQ(empty.className, "IndexOutOfRangeException");
    ASSERT_NE(Display::get_displays(), nullptr);
    // The list is a different array object, whereas the main display still belongs to the list
    // before it. After an empty rebuild the main display is therefore not an element of the list.
    EXPECT_NE(Display::get_displays(), list);
    EXPECT_EQ(Display::get_displays()->m_Length, 0);
    EXPECT_EQ(Display::get_main(), main);
}

TEST_F(DisplayWrapperTest, ASubscriberAddedTwiceHearsTwiceAndOnceAfterOneRemoval)
{
    using OrvexEngine::Display;
    using OrvexEngine::DisplaysUpdatedDelegate;
    const Managed::MethodRecord* method =
        ScriptingClassFindMethod(Managed::ClassOf<DisplaySubscriberProbe>(), "Count", 0);
    ASSERT_NE(method, nullptr);
    // The target is null because the method is static.
    DisplaysUpdatedDelegate* subscriber = DisplaysUpdatedDelegate::New(nullptr, method);

    // Firing with no subscribers must do nothing, neither raise nor count.
    Display::FireDisplaysUpdated();
    EXPECT_EQ(g_DisplaySubscriberCalls, 0);
    // The same delegate is added twice on purpose: the event keeps both entries, so one firing
    // counts 2.
    Display::add_onDisplaysUpdated(subscriber);
    Display::add_onDisplaysUpdated(subscriber);
    Display::FireDisplaysUpdated();
    EXPECT_EQ(g_DisplaySubscriberCalls, 2);
    // Removal takes away a single entry even though both are the same delegate, leaving one.
    Display::remove_onDisplaysUpdated(subscriber);
    // Subscriptions survive a rebuild of the list.
    Display::RecreateDisplayList(Handles({0x40}));
    // The counter still holds 2 from the earlier firing; clearing it makes the final 1 belong to
    // the last firing alone.
    g_DisplaySubscriberCalls = 0;
    Display::FireDisplaysUpdated();
    EXPECT_EQ(g_DisplaySubscriberCalls, 1);
}

TEST_F(DisplayWrapperTest, ScriptsMakeADisplayWithOrWithoutAHandle)
{
    using OrvexEngine::Display;
    Managed::ClassRecord* c = Managed::ClassOf<Display>();
    int parameterless = 0;
    int withHandle = 0;
    // Any constructor that takes parameters counts as one with a handle, so an extra overload
    // would fail the counts below.
    for (const Managed::MethodRecord* m : c->m_Methods)
        if (std::strcmp(m->m_Name, ".ctor") == 0)
            ++(m->ParamCount() == 0 ? parameterless : withHandle);
    EXPECT_EQ(parameterless, 1);
    EXPECT_EQ(withHandle, 1);

    auto* made = static_cast<Display*>(Managed::ObjectNew(c));
    // A non-null handle is planted first, so the null seen after the call proves that the
    // constructor wrote the field.
    made->nativeDisplay = reinterpret_cast<void*>(uintptr_t(0x77));
    Managed::ExceptionObject* exception = nullptr;
    Managed::Invoke(ScriptingClassFindMethod(c, ".ctor", 0), made, nullptr, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(made->nativeDisplay, nullptr);

    void* handle = reinterpret_cast<void*>(uintptr_t(0x88));
    // Value-type arguments are passed to Invoke by address, so the array holds a pointer to the
    // handle and not the handle itself.
    void* args[] = {&handle};
    // Runs the other constructor on the same object, whose handle is null by now, so finding 0x88
    // shows that the argument was stored.
    Managed::Invoke(ScriptingClassFindMethod(c, ".ctor", 1), made, args, &exception);
    EXPECT_EQ(made->nativeDisplay, handle);
}

TEST_F(DisplayWrapperTest, SizesAndBuffersReadTheNativesOutValues)
{
    using OrvexEngine::Display;
    Display::RecreateDisplayList(Handles({0x50}));
    // The width is 320 only for the handle 0x50 and -1 for any other, so the width check also
    // proves that the wrapper passed its own display's handle.
    SlotStandIn size("OrvexEngine.Display::GetRenderingExtImpl(System.IntPtr,System.Int32&,System.Int32&)",
                     +[](void* display, int32_t* w, int32_t* h) {
                         *w = display == reinterpret_cast<void*>(0x50) ? 320 : -1;
                         *h = 480;
                     });
    // The two pointers differ so that a getter returning the wrong buffer would be caught.
    SlotStandIn buffers("OrvexEngine.Display::GetRenderingBuffersImpl(System.IntPtr,OrvexEngine.RenderBuffer&,"
                        "OrvexEngine.RenderBuffer&)",
                        +[](void*, ScriptRenderBuffer* color, ScriptRenderBuffer* depth) {
                            color->m_BufferPtr = reinterpret_cast<void*>(0xC0);
                            depth->m_BufferPtr = reinterpret_cast<void*>(0xD0);
                        });
    // Fetched after the rebuild, so this is the display with handle 0x50.
    Display* main = Display::get_main();
    EXPECT_EQ(main->get_renderingWidth(), 320);
    EXPECT_EQ(main->get_renderingHeight(), 480);
    EXPECT_EQ(main->get_colorBuffer().m_BufferPtr, reinterpret_cast<void*>(0xC0));
    EXPECT_EQ(main->get_depthBuffer().m_BufferPtr, reinterpret_cast<void*>(0xD0));
    EXPECT_EQ(main->get_depthBuffer().m_RenderTextureInstanceID, 0);
}

TEST_F(WrapperRecordingTest, AResolutionIsAPlainValue)
{
    OrvexEngine::Resolution original;
    original.set_width(640);
    // Assignment must copy the fields: changing the copy to 320 leaves the original at 640.
    OrvexEngine::Resolution copy = original;
    copy.set_width(320);
    EXPECT_EQ(original.get_width(), 640);
    EXPECT_EQ(copy.get_width(), 320);
}

// The property block's finalizer: the root finalizer runs even when the release throws, and the
// release's exception comes after it.
void ThrowingDestroyBlock(Self)
{
    // Raises a managed exception, which has to travel through the wrapper's Finalize to the
    // caller.
    Managed::RaiseFromName("System", "InvalidOperationException", "release failed");
}

TEST_F(WrapperRecordingTest, AThrowingReleaseStillRunsTheRootFinalizerThenRaises)
{
    auto* block = NewWrapper<OrvexEngine::MaterialPropertyBlock>();
    // The counter runs on across tests, so the checks compare it with this starting value instead
    // of an absolute number.
    const long rootBefore = OrvexEngine::RootObjectFinalizersRun();
    {
        SlotStandIn release("OrvexEngine.MaterialPropertyBlock::DestroyBlock()", &ThrowingDestroyBlock);
        const Raised raised = CatchRaise([block] { block->Finalize(); });
        EXPECT_EQ(raised.className, "InvalidOperationException");
        EXPECT_EQ(raised.message, "release failed");
    }
    // The count has gone up by one although the release raised, so the root finalizer is not
    // skipped by the exception.
    EXPECT_EQ(OrvexEngine::RootObjectFinalizersRun(), rootBefore + 1);

    // A release that succeeds raises nothing and runs the root finalizer too.
    SlotStandIn release("OrvexEngine.MaterialPropertyBlock::DestroyBlock()", +[](Self) { Record(1); });
    // The same block is finalized a second time, so the total rises to two above the start. The
    // recorded "1" confirms that the release itself was reached.
    EXPECT_FALSE(CatchRaise([block] { block->Finalize(); }).raised);
    EXPECT_EQ(Recorded(), "1");
    EXPECT_EQ(OrvexEngine::RootObjectFinalizersRun(), rootBefore + 2);
}
} // namespace
