// The UI's internal calls, resolved from the registered table under the C++ signatures the
// scripting API's wrappers use: every canvas-class call on a destroyed or missing object raises the
// null-reference exception; vertices from lists and arrays are bounded by what the array holds;
// state crosses both ways; and the geometry helpers (one table).

#include "Runtime/TextAndCanvas/tests/CanvasTestSupport.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/TextAndCanvas/RectTransformUtility.h"
#include "Runtime/TextAndCanvas/UIInternalCalls.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Component.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using CanvasTest::CanvasWorld;

namespace
{
using Obj = ScriptingObjectPtr;

// A 60-byte value class standing for the scripts' UIVertex in the arrays the tests make.
struct VertexRecord
{
    // As the only member this sits at offset 0 and gives the record its whole size, so an element
    // of a VertexRecord array can be read and written as a UIVertex.
    UIVertex vertex;
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<VertexRecord>("UICallsTest.dll", "UICallsTest", "VertexRecord").Done();
    }
};
// VertexArray walks its elements with sizeof(UIVertex) while the array is made from the
// VertexRecord class, so both sizes have to agree. A field added to either type stops the build
// here instead of shifting every element after the first.
static_assert(sizeof(VertexRecord) == 60, "the records are the scripts' 60-byte vertices");

// Installed by SetUp as the classForClassID hook. The switch has no case for the canvas, the group
// or the renderer and answers nullptr for their IDs; the SuperClassIDOf hook set beside it
// supplies the parent of such an ID. Wrap still expects a wrapper for all three.
ScriptingClassPtr UICallsClassForClassID(int classID)
{
    switch (classID)
    {
    case 2:
        return Managed::ClassOf<OrvexEngine::Component>();
    case 4:
        return Managed::ClassOf<OrvexEngine::Transform>();
    case 8:
        return Managed::ClassOf<OrvexEngine::Behaviour>();
    case 20:
        return Managed::ClassOf<OrvexEngine::Camera>();
    default:
        return nullptr;
    }
}

// Makes an array whose element i has its position at x = i, so a test can tell from a single
// coordinate which element reached the renderer. With length 8 the x values run from 0 to 7.
// Length 0 skips the loop.
ScriptingArrayPtr VertexArray(int length)
{
    ScriptingArrayPtr array = ScriptingArrayNew(Managed::ClassOf<VertexRecord>(), length);
    for (int i = 0; i < length; ++i)
    {
        // The address points into the array itself, so the assignment below changes the element in
        // place and nothing has to be stored back.
        auto* v = static_cast<UIVertex*>(ScriptingArrayElementAddress(array, i, int(sizeof(UIVertex))));
        v->position = Vector3f(float(i), 0.0f, 0.0f);
    }
    return array;
}

// Sets up what a call needs to be resolved and to reach a native object: the API classes, the
// table of calls and the class hooks. GoogleTest builds a new fixture for each test, so every test
// has its own world, while the registered classes last for the whole process.
class UIInternalCallsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A function-local static is initialised once, so the API classes are registered by the
        // first test that gets here and not again by the later ones, although SetUp runs before
        // each test.
        static const bool ready = []
        {
            RegisterScriptApiClasses();
            return true;
        }();
        (void)ready;
        RegisterUIInternalCalls();
        // The empty braces zero every hook that is not assigned below, so only the two class
        // lookups are supplied.
        ScriptingManagerHooks hooks{};
        hooks.classForClassID = &UICallsClassForClassID;
        hooks.parentClassID = &SuperClassIDOf;
        SetScriptingManagerHooks(&hooks);
    }
    // The hooks are process-wide, so they are taken out again before another fixture's tests run.
    // GoogleTest calls TearDown before it destroys the fixture, so m_World goes away with the
    // hooks already removed.
    void TearDown() override { SetScriptingManagerHooks(nullptr); }

    // Gives the scripting object that stands for a native one, in the form the calls take as their
    // receiver. The object must still be alive at this point. The expectation is not fatal: a null
    // wrapper marks the test failed but is still returned to the caller.
    static Obj Wrap(Object& object)
    {
        Obj wrapper = ScriptingWrapperFor(&object);
        EXPECT_NE(wrapper, nullptr);
        return wrapper;
    }

    // The size is the screen the tests count on: StateCrossesBothWays expects a pixel rectangle of
    // 320 by 480.
    CanvasWorld m_World{320, 480};
};

TEST_F(UIInternalCallsTest, EveryCallIsRegisteredUnderItsNameAndSignature)
{
    // Each entry only resolves a call and never runs it, so no canvas object is needed. The names
    // here carry their parameter lists, while the other tests in this fixture resolve by bare
    // name, so the lookup has to accept both forms. The template argument is the C++ signature the
    // entry is asked for under.
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"Canvas::get_renderMode",
         [] { ResolveInternalCall<int32_t(Obj)>("OrvexEngine.Canvas::get_renderMode()"); }},
        {"Canvas::get_isRootCanvas",
         [] { ResolveInternalCall<bool(Obj)>("OrvexEngine.Canvas::get_isRootCanvas()"); }},
        {"Canvas::get_worldCamera",
         [] { ResolveInternalCall<Obj(Obj)>("OrvexEngine.Canvas::get_worldCamera()"); }},
        {"Canvas::INTERNAL_get_pixelRect",
         [] {
             // An instance call takes its receiver as the first C++ argument but does not list it
             // in the name. The Rect& in the name is the Rectf* that the call fills in.
             ResolveInternalCall<void(Obj, Rectf*)>(
                 "OrvexEngine.Canvas::INTERNAL_get_pixelRect(OrvexEngine.Rect&)");
         }},
        {"Canvas::get_scaleFactor",
         [] { ResolveInternalCall<float(Obj)>("OrvexEngine.Canvas::get_scaleFactor()"); }},
        {"Canvas::set_scaleFactor",
         [] { ResolveInternalCall<void(Obj, float)>("OrvexEngine.Canvas::set_scaleFactor(System.Single)"); }},
        {"Canvas::get_referencePixelsPerUnit",
         [] { ResolveInternalCall<float(Obj)>("OrvexEngine.Canvas::get_referencePixelsPerUnit()"); }},
        {"Canvas::set_referencePixelsPerUnit",
         [] {
             ResolveInternalCall<void(Obj, float)>(
                 "OrvexEngine.Canvas::set_referencePixelsPerUnit(System.Single)");
         }},
        {"Canvas::get_pixelPerfect",
         [] { ResolveInternalCall<bool(Obj)>("OrvexEngine.Canvas::get_pixelPerfect()"); }},
        {"Canvas::get_renderOrder",
         [] { ResolveInternalCall<int32_t(Obj)>("OrvexEngine.Canvas::get_renderOrder()"); }},
        {"Canvas::get_sortingOrder",
         [] { ResolveInternalCall<int32_t(Obj)>("OrvexEngine.Canvas::get_sortingOrder()"); }},
        {"Canvas::get_sortingLayerID",
         [] { ResolveInternalCall<int32_t(Obj)>("OrvexEngine.Canvas::get_sortingLayerID()"); }},
        {"Canvas::GetDefaultCanvasMaterial",
         [] { ResolveInternalCall<Obj()>("OrvexEngine.Canvas::GetDefaultCanvasMaterial()"); }},
        {"Canvas::GetDefaultCanvasTextMaterial",
         [] { ResolveInternalCall<Obj()>("OrvexEngine.Canvas::GetDefaultCanvasTextMaterial()"); }},
        {"CanvasGroup::get_alpha",
         [] { ResolveInternalCall<float(Obj)>("OrvexEngine.CanvasGroup::get_alpha()"); }},
        {"CanvasGroup::set_alpha",
         [] { ResolveInternalCall<void(Obj, float)>("OrvexEngine.CanvasGroup::set_alpha(System.Single)"); }},
        {"CanvasGroup::get_interactable",
         [] { ResolveInternalCall<bool(Obj)>("OrvexEngine.CanvasGroup::get_interactable()"); }},
        {"CanvasGroup::set_interactable",
         [] {
             ResolveInternalCall<void(Obj, bool)>(
                 "OrvexEngine.CanvasGroup::set_interactable(System.Boolean)");
         }},
        {"CanvasGroup::get_blocksRaycasts",
         [] { ResolveInternalCall<bool(Obj)>("OrvexEngine.CanvasGroup::get_blocksRaycasts()"); }},
        {"CanvasGroup::set_blocksRaycasts",
         [] {
             ResolveInternalCall<void(Obj, bool)>(
                 "OrvexEngine.CanvasGroup::set_blocksRaycasts(System.Boolean)");
         }},
        {"CanvasGroup::get_ignoreParentGroups",
         [] { ResolveInternalCall<bool(Obj)>("OrvexEngine.CanvasGroup::get_ignoreParentGroups()"); }},
        {"CanvasRenderer::INTERNAL_CALL_SetColor",
         []
         {
             // Here the receiver is part of the name's parameter list, unlike set_isMask, whose
             // list holds only the Boolean. The C++ side looks the same in both cases, with the
             // object first, so the name alone shows the difference.
             ResolveInternalCall<void(Obj, ColorRGBAf*)>("OrvexEngine.CanvasRenderer::INTERNAL_CALL_SetColor("
                                                         "OrvexEngine.CanvasRenderer,OrvexEngine.Color&)");
         }},
        {"CanvasRenderer::GetColor",
         [] { ResolveInternalCall<void(ColorRGBAf*, Obj)>("OrvexEngine.CanvasRenderer::GetColor()"); }},
        {"CanvasRenderer::set_isMask", []
         { ResolveInternalCall<void(Obj, bool)>("OrvexEngine.CanvasRenderer::set_isMask(System.Boolean)"); }},
        {"CanvasRenderer::SetMaterial",
         []
         {
             ResolveInternalCall<void(Obj, Obj, Obj)>(
                 "OrvexEngine.CanvasRenderer::SetMaterial(OrvexEngine.Material,OrvexEngine.Texture)");
         }},
        {"CanvasRenderer::GetMaterial",
         [] { ResolveInternalCall<Obj(Obj)>("OrvexEngine.CanvasRenderer::GetMaterial()"); }},
        {"CanvasRenderer::SetVerticesInternal",
         [] {
             ResolveInternalCall<void(Obj, Obj)>(
                 "OrvexEngine.CanvasRenderer::SetVerticesInternal(System.Object)");
         }},
        {"CanvasRenderer::SetVerticesInternalArray",
         []
         {
             ResolveInternalCall<void(Obj, ScriptingArrayPtr, int32_t)>(
                 "OrvexEngine.CanvasRenderer::SetVerticesInternalArray(OrvexEngine.UIVertex[],System.Int32)");
         }},
        {"CanvasRenderer::Clear",
         [] { ResolveInternalCall<void(Obj)>("OrvexEngine.CanvasRenderer::Clear()"); }},
        {"CanvasRenderer::get_absoluteDepth",
         [] { ResolveInternalCall<int32_t(Obj)>("OrvexEngine.CanvasRenderer::get_absoluteDepth()"); }},
        {"RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint",
         []
         {
             ResolveInternalCall<bool(Obj, Vector2f*, Obj)>(
                 "OrvexEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint(OrvexEngine."
                 "RectTransform,OrvexEngine.Vector2&,OrvexEngine.Camera)");
         }},
        {"RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint",
         []
         {
             // The first Vector2& is the point to adjust and the last one receives the result, in
             // line with UI::PixelAdjustPoint, which takes point, transform and canvas and returns
             // the adjusted point.
             ResolveInternalCall<void(Vector2f*, Obj, Obj, Vector2f*)>(
                 "OrvexEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint(OrvexEngine.Vector2&,"
                 "OrvexEngine."
                 "Transform,OrvexEngine.Canvas,OrvexEngine.Vector2&)");
         }},
        {"RectTransformUtility::PixelAdjustRect",
         []
         {
             // The leading Rectf* does not appear in the name's parameter list: a structure
             // returned by value is written through a pointer that comes before all other
             // arguments. CanvasRenderer::GetColor follows the same rule, which puts its
             // ColorRGBAf* ahead of the receiver.
             ResolveInternalCall<void(Rectf*, Obj, Obj)>("OrvexEngine.RectTransformUtility::PixelAdjustRect("
                                                         "OrvexEngine.RectTransform,OrvexEngine.Canvas)");
         }},
    };
    // 14 canvas calls, 7 group calls, 9 renderer calls and 3 geometry calls. A new call needs an
    // entry above and a new total here.
    EXPECT_EQ(calls.size(), 33u);
    for (const auto& call : calls)
    {
        // A failed lookup shows up as a raised exception. Catching it for each entry lets the loop
        // go on, so one run reports every name that fails, with the exception's class and message.
        const Raised raised = CatchRaise(call.second);
        EXPECT_FALSE(raised.raised) << call.first << ": " << raised.className << " " << raised.message;
    }
}

TEST_F(UIInternalCallsTest, EveryCanvasClassCallOnADestroyedObjectRaisesTheNullReference)
{
    GameObject& doomed = m_World.MakeObject("Doomed");
    UI::Canvas& canvas = m_World.AddCanvas(doomed, UI::ScreenSpaceOverlay);
    UI::CanvasGroup& group = m_World.AddGroup(doomed, 1.0f);
    UI::CanvasRenderer& renderer = m_World.AddRenderer(doomed);
    // The wrappers have to be taken while the components are alive, because Wrap works from the
    // native object. They stay usable as receivers after the destruction below, whereas the
    // references canvas, group and renderer must not be touched after it.
    const Obj canvasWrapper = Wrap(canvas);
    const Obj groupWrapper = Wrap(group);
    const Obj rendererWrapper = Wrap(renderer);
    DestroyObjectChecked(&doomed, false);
    // A real array that holds the four vertices asked for, so that the receiver is the only thing
    // wrong with the SetVerticesInternalArray call.
    ScriptingArrayPtr array = VertexArray(4);

    // Storage for the calls that read or write a structure. The lambdas below capture it by
    // reference, so it has to live as long as the tables do.
    Rectf rect;
    ColorRGBAf color;
    using Call = std::function<void(Obj)>;
    // Each entry takes the receiver as a parameter, so the loop at the end can run the same call
    // once with a destroyed object and once with null. The two default-material getters are left
    // out because they have no receiver.
    const std::vector<std::pair<const char*, Call>> canvasCalls = {
        {"get_renderMode",
         [](Obj o) { ResolveInternalCall<int32_t(Obj)>("OrvexEngine.Canvas::get_renderMode")(o); }},
        {"get_isRootCanvas",
         [](Obj o) { ResolveInternalCall<bool(Obj)>("OrvexEngine.Canvas::get_isRootCanvas")(o); }},
        {"get_worldCamera",
         [](Obj o) { ResolveInternalCall<Obj(Obj)>("OrvexEngine.Canvas::get_worldCamera")(o); }},
        {"INTERNAL_get_pixelRect", [&](Obj o)
         { ResolveInternalCall<void(Obj, Rectf*)>("OrvexEngine.Canvas::INTERNAL_get_pixelRect")(o, &rect); }},
        {"get_scaleFactor",
         [](Obj o) { ResolveInternalCall<float(Obj)>("OrvexEngine.Canvas::get_scaleFactor")(o); }},
        {"set_scaleFactor", [](Obj o)
         { ResolveInternalCall<void(Obj, float)>("OrvexEngine.Canvas::set_scaleFactor")(o, 2.0f); }},
        {"get_referencePixelsPerUnit",
         [](Obj o) { ResolveInternalCall<float(Obj)>("OrvexEngine.Canvas::get_referencePixelsPerUnit")(o); }},
        {"set_referencePixelsPerUnit",
         [](Obj o) {
             ResolveInternalCall<void(Obj, float)>("OrvexEngine.Canvas::set_referencePixelsPerUnit")(o, 2.0f);
         }},
        {"get_pixelPerfect",
         [](Obj o) { ResolveInternalCall<bool(Obj)>("OrvexEngine.Canvas::get_pixelPerfect")(o); }},
        {"get_renderOrder",
         [](Obj o) { ResolveInternalCall<int32_t(Obj)>("OrvexEngine.Canvas::get_renderOrder")(o); }},
        {"get_sortingOrder",
         [](Obj o) { ResolveInternalCall<int32_t(Obj)>("OrvexEngine.Canvas::get_sortingOrder")(o); }},
        {"get_sortingLayerID",
         [](Obj o) { ResolveInternalCall<int32_t(Obj)>("OrvexEngine.Canvas::get_sortingLayerID")(o); }},
    };
    const std::vector<std::pair<const char*, Call>> groupCalls = {
        {"get_alpha",
         [](Obj o) { ResolveInternalCall<float(Obj)>("OrvexEngine.CanvasGroup::get_alpha")(o); }},
        {"set_alpha",
         [](Obj o) { ResolveInternalCall<void(Obj, float)>("OrvexEngine.CanvasGroup::set_alpha")(o, 0.5f); }},
        {"get_interactable",
         [](Obj o) { ResolveInternalCall<bool(Obj)>("OrvexEngine.CanvasGroup::get_interactable")(o); }},
        {"set_interactable", [](Obj o)
         { ResolveInternalCall<void(Obj, bool)>("OrvexEngine.CanvasGroup::set_interactable")(o, false); }},
        {"get_blocksRaycasts",
         [](Obj o) { ResolveInternalCall<bool(Obj)>("OrvexEngine.CanvasGroup::get_blocksRaycasts")(o); }},
        {"set_blocksRaycasts", [](Obj o)
         { ResolveInternalCall<void(Obj, bool)>("OrvexEngine.CanvasGroup::set_blocksRaycasts")(o, false); }},
        {"get_ignoreParentGroups",
         [](Obj o) { ResolveInternalCall<bool(Obj)>("OrvexEngine.CanvasGroup::get_ignoreParentGroups")(o); }},
    };
    const std::vector<std::pair<const char*, Call>> rendererCalls = {
        {"INTERNAL_CALL_SetColor",
         [&](Obj o)
         {
             ResolveInternalCall<void(Obj, ColorRGBAf*)>(
                 "OrvexEngine.CanvasRenderer::INTERNAL_CALL_SetColor")(o, &color);
         }},
        {"GetColor", [&](Obj o)
         { ResolveInternalCall<void(ColorRGBAf*, Obj)>("OrvexEngine.CanvasRenderer::GetColor")(&color, o); }},
        {"set_isMask", [](Obj o)
         { ResolveInternalCall<void(Obj, bool)>("OrvexEngine.CanvasRenderer::set_isMask")(o, true); }},
        {"SetMaterial",
         [](Obj o)
         {
             ResolveInternalCall<void(Obj, Obj, Obj)>("OrvexEngine.CanvasRenderer::SetMaterial")(o, nullptr,
                                                                                                 nullptr);
         }},
        {"GetMaterial",
         [](Obj o) { ResolveInternalCall<Obj(Obj)>("OrvexEngine.CanvasRenderer::GetMaterial")(o); }},
        {"SetVerticesInternal",
         [](Obj o) {
             // The null list is not what raises: VerticesComeFromTheArrayAndNeverBeyondIt passes
             // null on a live renderer and gets zero vertices. The exception expected here comes
             // from the receiver.
             ResolveInternalCall<void(Obj, Obj)>("OrvexEngine.CanvasRenderer::SetVerticesInternal")(o,
                                                                                                    nullptr);
         }},
        {"SetVerticesInternalArray",
         [&](Obj o)
         {
             ResolveInternalCall<void(Obj, ScriptingArrayPtr, int32_t)>(
                 "OrvexEngine.CanvasRenderer::SetVerticesInternalArray")(o, array, 4);
         }},
        {"Clear", [](Obj o) { ResolveInternalCall<void(Obj)>("OrvexEngine.CanvasRenderer::Clear")(o); }},
        {"get_absoluteDepth", [](Obj o)
         { ResolveInternalCall<int32_t(Obj)>("OrvexEngine.CanvasRenderer::get_absoluteDepth")(o); }},
    };
    size_t total = 0;
    // Pairs each table with the destroyed object of its own class. The tables go in by pointer, so
    // their functions are not copied, and they share one type so that the braced list can be
    // deduced.
    for (const auto& [calls, destroyed] :
         {std::make_pair(&canvasCalls, canvasWrapper), std::make_pair(&groupCalls, groupWrapper),
          std::make_pair(&rendererCalls, rendererWrapper)})
        for (const auto& call : *calls)
        {
            ++total;
            // Both receivers must end in the same exception, so the 28 calls make 56 runs. The
            // total counts calls, not runs.
            for (Obj receiver : {destroyed, Obj(nullptr)})
            {
                const Raised raised = CatchRaise([&] { call.second(receiver); });
                EXPECT_TRUE(raised.raised) << call.first;
                EXPECT_EQ(raised.className, "NullReferenceException") << call.first;
            }
        }
    // 12 canvas, 7 group and 9 renderer calls. This is the 33 of the registration test less the
    // two default-material getters and the three RectTransformUtility calls, none of which acts on
    // a canvas-class receiver.
    EXPECT_EQ(total, 28u);
    // A receiver of another class counts as missing too.
    GameObject& other = m_World.MakeObject("Other");
    // This group is alive, so only its class can make the call fail. Entry 0 of rendererCalls is
    // the colour setter, and its colour argument is valid.
    UI::CanvasGroup& otherGroup = m_World.AddGroup(other, 1.0f);
    EXPECT_TRUE(CatchRaise([&] { rendererCalls[0].second(Wrap(otherGroup)); }).raised);
}

TEST_F(UIInternalCallsTest, VerticesComeFromTheArrayAndNeverBeyondIt)
{
    GameObject& object = m_World.MakeObject("Element");
    UI::CanvasRenderer& renderer = m_World.AddRenderer(object);
    const Obj self = Wrap(renderer);
    auto* setArray = ResolveInternalCall<void(Obj, ScriptingArrayPtr, int32_t)>(
        "OrvexEngine.CanvasRenderer::SetVerticesInternalArray");
    ScriptingArrayPtr array = VertexArray(8);
    // The array holds more than is asked for, so only the first 4 of its 8 elements are taken. The
    // last one kept is element 3, with x = 3.
    setArray(self, array, 4);
    ASSERT_EQ(renderer.GetVertexCount(), 4u);
    EXPECT_EQ(renderer.GetVertices()[3].position.x, 3.0f);
    // A count above the length is cut to the length, so 100 gives 8. A negative count gives 0 and
    // drops the vertices already held, and a null array gives 0 whatever the count says.
    setArray(self, array, 100);
    EXPECT_EQ(renderer.GetVertexCount(), 8u);
    setArray(self, array, -3);
    EXPECT_EQ(renderer.GetVertexCount(), 0u);
    setArray(self, nullptr, 4);
    EXPECT_EQ(renderer.GetVertexCount(), 0u);

    // A list: its backing array and count, the count bounded by the array.
    auto* setList = ResolveInternalCall<void(Obj, Obj)>("OrvexEngine.CanvasRenderer::SetVerticesInternal");
    Managed::ListObject* list = Managed::ListNew(Managed::ListClassOf(Managed::ClassOf<VertexRecord>()), 8);
    for (int i = 0; i < 5; ++i)
    {
        VertexRecord record{};
        // The values start at 10 so that they cannot be mistaken for those of the array above,
        // which run from 0 to 7. The fifth record carries x = 14.
        record.vertex.position = Vector3f(float(10 + i), 0.0f, 0.0f);
        Managed::ListAdd(list, &record);
    }
    // The call takes a plain scripting object, and ListObject is the native view of the same
    // managed list, so the pointer is only reinterpreted.
    setList(self, reinterpret_cast<Obj>(list));
    ASSERT_EQ(renderer.GetVertexCount(), 5u);
    EXPECT_EQ(renderer.GetVertices()[4].position.x, 14.0f);
    list->m_Size = 1000; // a corrupted count reads no further than the items array
    setList(self, reinterpret_cast<Obj>(list));
    // The expected count is read from the items array instead of being written as a number, so the
    // check does not depend on how much room the list has allocated. A null list afterwards
    // empties a renderer that still held vertices.
    EXPECT_EQ(size_t(renderer.GetVertexCount()), size_t(ScriptingArrayLength(list->m_Items)));
    setList(self, nullptr);
    EXPECT_EQ(renderer.GetVertexCount(), 0u);
}

TEST_F(UIInternalCallsTest, StateCrossesBothWays)
{
    GameObject& object = m_World.MakeObject("Canvas");
    // The 7 is the sorting order, read back below through get_sortingOrder.
    UI::Canvas& canvas = m_World.AddCanvas(object, UI::ScreenSpaceOverlay, 7);
    UI::CanvasGroup& group = m_World.AddGroup(object, 1.0f);
    UI::CanvasRenderer& renderer = m_World.AddRenderer(m_World.MakeObject("Element", &object));
    const Obj canvasSelf = Wrap(canvas), groupSelf = Wrap(group), rendererSelf = Wrap(renderer);

    // The enumeration crosses as a plain integer, and ScreenSpaceOverlay arrives as 0.
    EXPECT_EQ(ResolveInternalCall<int32_t(Obj)>("OrvexEngine.Canvas::get_renderMode")(canvasSelf), 0);
    EXPECT_TRUE(ResolveInternalCall<bool(Obj)>("OrvexEngine.Canvas::get_isRootCanvas")(canvasSelf));
    EXPECT_EQ(ResolveInternalCall<int32_t(Obj)>("OrvexEngine.Canvas::get_sortingOrder")(canvasSelf), 7);
    // No camera was given to this canvas. The missing camera comes back as null and raises
    // nothing, unlike a missing receiver.
    EXPECT_EQ(ResolveInternalCall<Obj(Obj)>("OrvexEngine.Canvas::get_worldCamera")(canvasSelf), nullptr);
    Rectf rect;
    ResolveInternalCall<void(Obj, Rectf*)>("OrvexEngine.Canvas::INTERNAL_get_pixelRect")(canvasSelf, &rect);
    EXPECT_EQ(rect, Rectf(0, 0, 320, 480));
    ResolveInternalCall<void(Obj, float)>("OrvexEngine.Canvas::set_scaleFactor")(canvasSelf, 2.0f);
    EXPECT_EQ(ResolveInternalCall<float(Obj)>("OrvexEngine.Canvas::get_scaleFactor")(canvasSelf), 2.0f);

    // The group's alpha is stored as given (the batch builder clamps its byte).
    ResolveInternalCall<void(Obj, float)>("OrvexEngine.CanvasGroup::set_alpha")(groupSelf, 1.5f);
    EXPECT_EQ(ResolveInternalCall<float(Obj)>("OrvexEngine.CanvasGroup::get_alpha")(groupSelf), 1.5f);
    ResolveInternalCall<void(Obj, bool)>("OrvexEngine.CanvasGroup::set_interactable")(groupSelf, false);
    // Read from the native object and not through get_interactable, so a setter and getter that
    // agreed with each other but missed the component would not pass. The mask flag is checked in
    // the same way.
    EXPECT_FALSE(group.GetInteractable());
    ResolveInternalCall<void(Obj, bool)>("OrvexEngine.CanvasRenderer::set_isMask")(rendererSelf, true);
    EXPECT_TRUE(renderer.GetMaskFlag());

    ColorRGBAf color(0.25f, 0.5f, 0.75f, 1.0f), read;
    // Receiver first and colour second here, but the other way round for GetColor below, where the
    // result pointer leads. The components are exact in binary, so the comparison needs no
    // tolerance.
    ResolveInternalCall<void(Obj, ColorRGBAf*)>("OrvexEngine.CanvasRenderer::INTERNAL_CALL_SetColor")(
        rendererSelf, &color);
    ResolveInternalCall<void(ColorRGBAf*, Obj)>("OrvexEngine.CanvasRenderer::GetColor")(&read, rendererSelf);
    EXPECT_EQ(read.g, 0.5f);
    EXPECT_EQ(ResolveInternalCall<Obj(Obj)>("OrvexEngine.CanvasRenderer::GetMaterial")(rendererSelf),
              nullptr);
    // This renderer has only been created and given a mask flag and a colour, and it reports a
    // depth of -1.
    EXPECT_EQ(
        ResolveInternalCall<int32_t(Obj)>("OrvexEngine.CanvasRenderer::get_absoluteDepth")(rendererSelf), -1);
}

// The geometry helpers, each case a world and a question.
struct GeometryCase
{
    // Becomes the last part of the GoogleTest test name, so it has to be unique in the table and
    // made of letters, digits and underscores.
    const char* name;
    // Holds its own expectations and returns nothing. It builds what it needs in the world it is
    // handed.
    std::function<void(CanvasWorld&)> check;
};

// The object's transform must be a RectTransform, because the cast result is used without a test;
// the cases pass objects that MakeObject made with its default arguments. The size delta serves as
// the full size, as in the case where 100 by 50 placed at (200, 100) covers x from 150 to 250.
RectTransform& Rect(GameObject& object, Vector2f size)
{
    auto* rect = CastToRectTransform(object.QueryTransform());
    rect->SetSizeDelta(size);
    return *rect;
}

// GoogleTest evaluates this table while it registers the tests, before any case has a world. The
// checks therefore capture nothing and get the world as an argument when they run.
std::vector<GeometryCase> GeometryCases()
{
    return {
        {"NoRectangleContainsEveryPoint", [](CanvasWorld&)
         { EXPECT_TRUE(UI::RectangleContainsScreenPoint(nullptr, Vector2f(-5, 9000), nullptr)); }},
        {"WithoutACameraTheEdgeIsInsideAndOnePixelOutIsNot",
         [](CanvasWorld& world)
         {
             GameObject& object = world.MakeObject("Rect");
             RectTransform& rect = Rect(object, Vector2f(100, 50));
             rect.SetPosition(Vector3f(200, 100, 0)); // covers x 150..250, y 75..125
             // With no camera the screen point is compared directly with the rectangle's world
             // position. The centre, the right edge at 250 and the corner (150, 75) count as
             // inside; one unit further, at 251 or 74, is outside.
             EXPECT_TRUE(UI::RectangleContainsScreenPoint(&rect, Vector2f(200, 100), nullptr));
             EXPECT_TRUE(UI::RectangleContainsScreenPoint(&rect, Vector2f(250, 100), nullptr));
             EXPECT_TRUE(UI::RectangleContainsScreenPoint(&rect, Vector2f(150, 75), nullptr));
             EXPECT_FALSE(UI::RectangleContainsScreenPoint(&rect, Vector2f(251, 100), nullptr));
             EXPECT_FALSE(UI::RectangleContainsScreenPoint(&rect, Vector2f(200, 74), nullptr));
         }},
        {"WithACameraARotatedRectangleIsHitOnlyInsideItsTriangles",
         [](CanvasWorld& world)
         {
             GameObject& cameraObject = world.MakeObject("Camera", nullptr, false);
             cameraObject.QueryTransform()->SetPosition(Vector3f(0, 0, -10));
             Camera& camera = world.AddCamera(cameraObject);
             GameObject& object = world.MakeObject("Diamond");
             RectTransform& rect = Rect(object, Vector2f(2, 2));
             // The z and w parts are the sine and cosine of half the angle, 22.5 degrees. The
             // corners of the 2 by 2 square then lie on the axes at about 1.414, and a point is
             // inside while |x| + |y| stays below that.
             rect.SetLocalRotation(Quaternionf(0.0f, 0.0f, 0.3826834f, 0.9238795f)); // 45 degrees about z
             auto screen = [&](float x, float y)
             {
                 // Test points are chosen on the plane of the diamond and projected by the camera
                 // itself, so the expectations hold without knowing its field of view or screen
                 // size.
                 const Vector3f p = camera.WorldToScreenPoint(Vector3f(x, y, 0));
                 return Vector2f(p.x, p.y);
             };
             EXPECT_TRUE(UI::RectangleContainsScreenPoint(&rect, screen(0, 0), &camera));
             // At 1.3 the point is past the unrotated square's edge at 1 but within the diamond's
             // corner at 1.414, while 1.5 is beyond both. The point (0.9, 0.9) sums to 1.8 and
             // falls outside.
             EXPECT_TRUE(UI::RectangleContainsScreenPoint(&rect, screen(1.3f, 0), &camera));
             // Inside the unrotated square, outside the diamond.
             EXPECT_FALSE(UI::RectangleContainsScreenPoint(&rect, screen(0.9f, 0.9f), &camera));
             EXPECT_FALSE(UI::RectangleContainsScreenPoint(&rect, screen(1.5f, 0), &camera));
         }},
        {"PixelAdjustPointOnAWorldCanvasReturnsThePoint",
         [](CanvasWorld& world)
         {
             GameObject& root = world.MakeObject("World");
             UI::Canvas& canvas = world.AddCanvas(root, UI::WorldSpace);
             // The same scale and point give (10.5, 4.5) on the overlay canvas in the next case,
             // so getting the exact input back here shows that a world-space canvas skips the
             // snapping.
             canvas.SetScaleFactor(2.0f);
             GameObject& element = world.MakeObject("Element", &root);
             const Vector2f p =
                 UI::PixelAdjustPoint(Vector2f(10.3f, 4.6f), element.QueryTransform(), &canvas);
             EXPECT_EQ(p.x, 10.3f);
             EXPECT_EQ(p.y, 4.6f);
         }},
        {"ScaleFactorTwoSnapsToHalfUnits",
         [](CanvasWorld& world)
         {
             GameObject& root = world.MakeObject("Overlay");
             UI::Canvas& canvas = world.AddCanvas(root, UI::ScreenSpaceOverlay);
             canvas.SetScaleFactor(2.0f); // the rectangle follows the screen: 160 x 240 at scale 2
             // A fatal check, since the numbers below rest on the canvas having already followed
             // the new scale: 320 by 480 pixels divided by 2, centred on the origin.
             ASSERT_EQ(CastToRectTransform(root.QueryTransform())->GetRect(), Rectf(-80, -120, 160, 240));
             GameObject& element = world.MakeObject("Element", &root);
             const Vector2f p =
                 UI::PixelAdjustPoint(Vector2f(10.3f, 4.6f), element.QueryTransform(), &canvas);
             // At two pixels per unit 10.3 becomes 20.6 pixels, rounds to 21 and returns as 10.5;
             // 4.6 becomes 9.2, rounds to 9 and returns as 4.5.
             EXPECT_FLOAT_EQ(p.x, 10.5f);
             EXPECT_FLOAT_EQ(p.y, 4.5f);
             // Nothing to snap without an element or a canvas.
             EXPECT_EQ(UI::PixelAdjustPoint(Vector2f(10.3f, 4.6f), nullptr, &canvas).x, 10.3f);
             EXPECT_EQ(UI::PixelAdjustPoint(Vector2f(10.3f, 4.6f), element.QueryTransform(), nullptr).x,
                       10.3f);
         }},
        {"PixelAdjustRectSnapsTheEdges",
         [](CanvasWorld& world)
         {
             GameObject& root = world.MakeObject("Overlay");
             UI::Canvas& canvas = world.AddCanvas(root, UI::ScreenSpaceOverlay);
             canvas.SetScaleFactor(2.0f);
             GameObject& element = world.MakeObject("Element", &root);
             RectTransform& rect = Rect(element, Vector2f(10.3f, 4.6f)); // x -5.15..5.15, y -2.3..2.3
             const Rectf snapped = UI::PixelAdjustRect(&rect, &canvas);
             // The edges are rounded, not the size. In pixels the x edges are -10.3 and 10.3,
             // which round to -10 and 10, so the width is 10. The y edges -4.6 and 4.6 round to -5
             // and 5, which gives -2.5 and a height of 5. Rounding the size alone would give 10.5
             // by 4.5.
             EXPECT_FLOAT_EQ(snapped.x, -5.0f);
             EXPECT_FLOAT_EQ(snapped.y, -2.5f);
             EXPECT_FLOAT_EQ(snapped.width, 10.0f);
             EXPECT_FLOAT_EQ(snapped.height, 5.0f);
             // Without a rectangle the answer is an empty one at the origin; without a canvas it
             // is the rectangle's own, unsnapped.
             EXPECT_EQ(UI::PixelAdjustRect(nullptr, &canvas), Rectf(0, 0, 0, 0));
             EXPECT_EQ(UI::PixelAdjustRect(&rect, nullptr), rect.GetRect());
         }},
    };
}

// Separate from UIInternalCallsTest because the helpers are called directly in C++ and need
// neither the table of calls nor the scripting hooks.
class UIGeometryTable : public ::testing::TestWithParam<GeometryCase>
{
};

TEST_P(UIGeometryTable, Answers)
{
    // A new world for each case, so objects with the same name in different cases do not meet. The
    // size matters: the 160 by 240 canvas at scale 2 comes from it.
    CanvasWorld world(320, 480);
    GetParam().check(world);
}

// The last argument names each test after its case instead of its index, so a failure shows which
// case it was and reordering the table does not rename the tests.
INSTANTIATE_TEST_SUITE_P(Helpers, UIGeometryTable, ::testing::ValuesIn(GeometryCases()),
                         [](const ::testing::TestParamInfo<GeometryCase>& info) { return info.param.name; });
} // namespace
