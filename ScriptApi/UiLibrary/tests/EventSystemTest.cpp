// The event system and the generic dispatch on script components: module choice each frame,
// selection changes, the raycast comparer's key order, and Execute / ExecuteHierarchy with
// disabled, throwing and nested handlers.

#include "ScriptApi/UiLibrary/tests/UiEventTestSupport.h"

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/CameraInternalCalls.h"
#include "ScriptApi/UiLibrary/EventSystems/StandaloneInputModule.h"
#include "ScriptApi/UiLibrary/EventSystems/TouchInputModule.h"
#include "ScriptApi/UiLibrary/UI/SetPropertyUtility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace
{
using namespace UiEventTest;
using RecordingScripts::LogCapture;
using Strings = std::vector<std::string>;

// Fixture shared by the event system and dispatch tests. Each test gets its own UiWorld and adds
// objects and probes to it. The probes record their calls by label, and a test compares the whole
// recorded list, so an extra, missing or reordered call fails it.
class EventSystemTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Ui = std::make_unique<UiWorld>(); }
    void TearDown() override
    {
        // The current event system is static and outlives the world. Clearing it after the world
        // is gone keeps the next test from starting with a system of this one.
        m_Ui.reset();
        EventSystem::set_current(nullptr);
    }
    // Module choice and processing happen in the event system's update, so nothing reaches a
    // module probe until a frame is run here.
    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            m_Ui->World().Driver().RunFrame();
    }
    // An event system with the two modules after it.
    EventSystem* MakeSystem(::GameObject& host) { return m_Ui->Add<EventSystem>(host); }

    std::unique_ptr<UiWorld> m_Ui;
};

// Added from code to an object without an event system, each input module brings one, added
// before it; an object that has a system keeps its one.
TEST_F(EventSystemTest, AnInputModuleAddedFromCodeAddsItsEventSystem)
{
    RecordingScripts::RecordingWorld::ScriptFor(Managed::ClassOf<EventSystem>());
    for (Managed::ClassRecord* module :
         {Managed::ClassOf<StandaloneInputModule>(), Managed::ClassOf<TouchInputModule>()})
    {
        // Both modules go through the same checks, so the trace puts the class name into a failure
        // message.
        SCOPED_TRACE(module->m_Name);
        RecordingScripts::RecordingWorld::ScriptFor(module);
        ::GameObject& host = m_Ui->Native("Modules");
        std::string error;
        ASSERT_NE(AddComponentWithRequirements(host, MonoBehaviour::kClassID, module, &error), nullptr) << error;
        // Three components: the transform at index 0, the event system the module brought at 1 and
        // the module itself at 2. The system comes first because the module depends on it.
        ASSERT_EQ(host.GetComponentCount(), 3);
        auto* system = dynamic_cast<MonoBehaviour*>(host.GetComponentPtrAtIndex(1));
        auto* added = dynamic_cast<MonoBehaviour*>(host.GetComponentPtrAtIndex(2));
        ASSERT_NE(system, nullptr);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(system->GetScriptClass(), Managed::ClassOf<EventSystem>());
        EXPECT_EQ(added->GetScriptClass(), module);

        // The same module a second time: the count grows by one, from 3 to 4. A second event
        // system would have made it 5.
        ASSERT_NE(AddComponentWithRequirements(host, MonoBehaviour::kClassID, module, &error), nullptr) << error;
        EXPECT_EQ(host.GetComponentCount(), 4);
    }
}

// Priority follows the order in which the modules were added. The second module gets no call at
// all, neither activation nor processing, while the first stays current.
TEST_F(EventSystemTest, OfTwoModulesThatWantActivationTheFirstWinsEveryFrame)
{
    ::GameObject& host = m_Ui->Native("EventSystem");
    EventSystem* system = MakeSystem(host);
    // The system becomes current as soon as it is added, before any frame has run.
    EXPECT_EQ(EventSystem::get_current().Get(), system);
    m_Ui->Add<ModuleProbe>(host, "First");
    m_Ui->Add<ModuleProbe>(host, "Second");
    RunFrames(3);
    // Chosen in the first frame, processing from the next.
    EXPECT_EQ(Calls(), (Strings{"First.ActivateModule", "First.Process", "First.Process"}));
}

// With no module asking for activation, the system falls back to a supported one, so input still
// has a current module. Being unsupported rules a module out of that choice.
TEST_F(EventSystemTest, ASupportedModuleThatNeverWantsActivationBecomesCurrentByTheFallback)
{
    ::GameObject& host = m_Ui->Native("EventSystem");
    EventSystem* system = MakeSystem(host);
    ModuleProbe* idle = m_Ui->Add<ModuleProbe>(host, "Idle");
    idle->m_Wants = false;
    ModuleProbe* unsupported = m_Ui->Add<ModuleProbe>(host, "Unsupported");
    unsupported->m_Supported = false;
    RunFrames(1);
    // As with a module that asks for activation, the frame that picks the fallback only activates
    // it. Process comes with the second frame.
    EXPECT_EQ(Calls(), (Strings{"Idle.ActivateModule"}));
    EXPECT_EQ(system->get_currentInputModule().Get(), idle);
    RunFrames(1);
    EXPECT_EQ(Calls(), (Strings{"Idle.ActivateModule", "Idle.Process"}));
}

// The last selected object is the one selected before the current one. It is null while A is the
// first selection, and B once B gives way to null. Selecting null is a plain deselect: B hears of
// it and no object gets a select.
TEST_F(EventSystemTest, SelectionChangesSendDeselectThenSelect)
{
    ::GameObject& host = m_Ui->Native("EventSystem");
    EventSystem* system = MakeSystem(host);
    ::GameObject& a = m_Ui->Native("A");
    ::GameObject& b = m_Ui->Native("B");
    m_Ui->Add<HandlerProbe>(a, "A");
    m_Ui->Add<HandlerProbe>(b, "B");
    system->SetSelectedGameObject(UiWorld::Wrap(a));
    system->SetSelectedGameObject(UiWorld::Wrap(a)); // the selected one again: nothing
    EXPECT_EQ(Calls(), (Strings{"A.OnSelect"}));
    // Still null after A was selected twice: the repeated call returns without moving A into the
    // last selected slot.
    EXPECT_EQ(system->get_lastSelectedGameObject().Get(), nullptr);
    system->SetSelectedGameObject(UiWorld::Wrap(b));
    system->SetSelectedGameObject(nullptr);
    EXPECT_EQ(Calls(), (Strings{"A.OnSelect", "A.OnDeselect", "B.OnSelect", "B.OnDeselect"}));
    EXPECT_EQ(system->get_lastSelectedGameObject(), Ref<OrvexEngine::GameObject>(UiWorld::Wrap(b)));
    EXPECT_FALSE(system->get_currentSelectedGameObject());
}

// While a selection change is sending its events, another change is turned down with an error
// instead of being nested or queued. A handler that wants to move the selection has to do it after
// the change is over.
TEST_F(EventSystemTest, ASelectFromInsideASelectHandlerIsRefused)
{
    LogCapture log;
    ::GameObject& host = m_Ui->Native("EventSystem");
    EventSystem* system = MakeSystem(host);
    ::GameObject& a = m_Ui->Native("A");
    ::GameObject& b = m_Ui->Native("B");
    m_Ui->Add<HandlerProbe>(a, "A");
    m_Ui->Add<HandlerProbe>(b, "B");
    OrvexEngine::GameObject* wrappedB = UiWorld::Wrap(b);
    // Runs inside A's select handler, so the outer SetSelectedGameObject has not returned yet.
    // That is the only time at which alreadySelecting can be seen as true here.
    Hooks()["A.OnSelect"] = [system, wrappedB]() {
        EXPECT_TRUE(system->get_alreadySelecting());
        system->SetSelectedGameObject(wrappedB);
    };
    system->SetSelectedGameObject(UiWorld::Wrap(a));
    // B got no select and A no deselect, so the refused call left the outer change untouched and A
    // stays selected.
    EXPECT_EQ(Calls(), (Strings{"A.OnSelect"}));
    EXPECT_EQ(system->get_currentSelectedGameObject(), Ref<OrvexEngine::GameObject>(UiWorld::Wrap(a)));
    const Strings errors = LogCapture::Messages(kLogTypeError);
    ASSERT_EQ(errors.size(), 1u);
    // A position of 0 means the message starts with this text. The object's own description stands
    // between the two checked parts and is left unchecked.
    EXPECT_EQ(errors[0].find("Attempting to select "), 0u);
    EXPECT_NE(errors[0].find(")while already selecting an object."), std::string::npos);
}

// A system that has not run a frame has no current module. Both calls must cope with that: the
// pointer query answers false and the text names the lack of a module.
TEST_F(EventSystemTest, WithoutAModuleNoPointerIsOverAnObjectAndTheTextSaysSo)
{
    ::GameObject& host = m_Ui->Native("EventSystem");
    EventSystem* system = MakeSystem(host);
    EXPECT_FALSE(system->IsPointerOverGameObject());
    const std::string text = Managed::StringToUTF8(system->ToString());
    EXPECT_EQ(text.find("<b>Selected:</b>"), 0u);
    EXPECT_NE(text.find("<b>Last Selected:</b>"), std::string::npos);
    EXPECT_NE(text.find("No module"), std::string::npos);
}

// --- Raycast comparer ----------------------------------------------------------------------------

struct ComparerCase
{
    // Also becomes the test's name suffix, so it has to be unique in the list and made of letters,
    // digits and underscores only.
    const char* name;
    // lhs then rhs: module (0 or 1), sortingLayer, sortingOrder, depth, distance, index.
    int lhsModule, lhsLayer, lhsOrder, lhsDepth;
    float lhsDistance, lhsIndex;
    int rhsModule, rhsLayer, rhsOrder, rhsDepth;
    float rhsDistance, rhsIndex;
    // Negative when lhs sorts before rhs, positive when it sorts after, 0 when no key separates
    // them.
    int expected; // sign
};

// Joins the world of the fixture with a parameter, so every ComparerCase runs in a world of its
// own.
class RaycastComparerTest : public EventSystemTest, public ::testing::WithParamInterface<ComparerCase>
{
};

TEST_P(RaycastComparerTest, KeysDecideInOrder)
{
    RegisterCameraInternalCalls();
    // Raycaster 0 sees through a camera of depth 0 at equal priorities; raycaster 1 through one of
    // depth 1, or, when both have no camera, only the priorities tell them apart.
    ::GameObject* cameraObjects[2] = {CreateGameObject("Camera0", 1, 0, "Transform", "Camera", nullptr),
                                      CreateGameObject("Camera1", 1, 0, "Transform", "Camera", nullptr)};
    RaycasterProbe* raycasters[2];
    for (int i = 0; i < 2; ++i)
    {
        auto* camera = static_cast<::Camera*>(cameraObjects[i]->QueryComponentExactClass(::Camera::kClassID));
        // Raycaster 1 gets the deeper camera, so a case that sets lhsModule to 1 and rhsModule to
        // 0 expects lhs first, whatever the per-hit keys say.
        camera->SetDepth(float(i));
        ::GameObject& host = m_Ui->Native(i == 0 ? "Raycaster0" : "Raycaster1");
        raycasters[i] = m_Ui->Add<RaycasterProbe>(host);
        raycasters[i]->m_Camera = static_cast<OrvexEngine::Camera*>(ScriptingWrapperFor(camera));
    }
    const ComparerCase& c = GetParam();
    RaycastResult lhs{}, rhs{};
    lhs.module = raycasters[c.lhsModule];
    lhs.sortingLayer = c.lhsLayer;
    lhs.sortingOrder = c.lhsOrder;
    lhs.depth = c.lhsDepth;
    lhs.distance = c.lhsDistance;
    lhs.index = c.lhsIndex;
    rhs.module = raycasters[c.rhsModule];
    rhs.sortingLayer = c.rhsLayer;
    rhs.sortingOrder = c.rhsOrder;
    rhs.depth = c.rhsDepth;
    rhs.distance = c.rhsDistance;
    rhs.index = c.rhsIndex;
    const int result = EventSystem::RaycastComparer(lhs, rhs);
    // Only the sign counts, so the comparer may return any magnitude: 7 gives 1 - 0 = 1, and -3
    // gives 0 - 1 = -1.
    EXPECT_EQ((result > 0) - (result < 0), c.expected);
    // The swapped call must give the opposite sign, and 0 must stay 0. A comparer that put both
    // hits first would leave the sort without a usable order.
    EXPECT_EQ(-c.expected, [&] {
        const int back = EventSystem::RaycastComparer(rhs, lhs);
        return (back > 0) - (back < 0);
    }());
    // The cameras were made with CreateGameObject and not through m_Ui, so the test destroys them
    // itself.
    for (::GameObject* object : cameraObjects)
        DestroyObjectChecked(object, false);
}

// In each case but the last, the key under test favours lhs while the keys after it are tied or
// favour rhs. A key read too early therefore flips the sign. DepthGreaterFirst, for instance, has
// depth 4 against 3 but distance 5 against 1, and must still give -1.
INSTANTIATE_TEST_SUITE_P(
    Keys, RaycastComparerTest,
    ::testing::Values(
        // The deeper camera's hit first, however far.
        ComparerCase{"CameraDepthBeatsDistance", 1, 0, 0, 0, 1000.0f, 5.0f, 0, 0, 0, 0, 1.0f, 0.0f, -1},
        ComparerCase{"CameraDepthBeatsSortingLayer", 1, 0, 0, 0, 1.0f, 0.0f, 0, 9, 9, 9, 1.0f, 0.0f, -1},
        // One raycaster: the per-hit keys.
        ComparerCase{"SortingLayerGreaterFirst", 0, 2, 0, 0, 5.0f, 0.0f, 0, 1, 9, 9, 1.0f, 0.0f, -1},
        ComparerCase{"SortingOrderGreaterFirst", 0, 1, 3, 0, 5.0f, 0.0f, 0, 1, 2, 9, 1.0f, 0.0f, -1},
        ComparerCase{"DepthGreaterFirst", 0, 1, 1, 4, 5.0f, 0.0f, 0, 1, 1, 3, 1.0f, 0.0f, -1},
        ComparerCase{"DistanceSmallerFirst", 0, 1, 1, 1, 2.0f, 9.0f, 0, 1, 1, 1, 3.0f, 0.0f, -1},
        ComparerCase{"IndexSmallerFirst", 0, 1, 1, 1, 2.0f, 1.0f, 0, 1, 1, 1, 2.0f, 2.0f, -1},
        ComparerCase{"AllEqual", 0, 1, 1, 1, 2.0f, 1.0f, 0, 1, 1, 1, 2.0f, 1.0f, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventSystemTest, WithoutCamerasTheRaycastersPrioritiesDecideGreaterFirst)
{
    ::GameObject& host0 = m_Ui->Native("R0");
    ::GameObject& host1 = m_Ui->Native("R1");
    RaycasterProbe* low = m_Ui->Add<RaycasterProbe>(host0);
    RaycasterProbe* high = m_Ui->Add<RaycasterProbe>(host1);
    RaycastResult a{}, b{};
    a.module = low;
    b.module = high;
    a.distance = 1.0f;
    b.distance = 9.0f;
    high->m_SortOrder = 1;
    // The result is positive although a is nearer, 1 against 9: sort order 1 beats 0 before
    // distance is looked at, so b comes first.
    EXPECT_GT(EventSystem::RaycastComparer(a, b), 0);
    high->m_SortOrder = 0;
    high->m_RenderOrder = -1;
    // Sort orders are equal again, so the render order decides: 0 beats -1 and a comes first.
    EXPECT_LT(EventSystem::RaycastComparer(a, b), 0);
    high->m_RenderOrder = 0;
    EXPECT_LT(EventSystem::RaycastComparer(a, b), 0); // the per-hit keys: distance
}

// Three raycasters whose keys go round (a deeper camera beats a shallower one, a raycaster without a
// camera is told apart by priority alone) and NaN distances: no order fits every pair, and the
// sort must still stay inside the hits, every hit once.
RaycasterProbe* s_CycleFirstProbe = nullptr;
// The hit appender is a free function that receives just the probe and the list, so the test hands
// it the raycasters through these statics. They must be set before RaycastAll runs.
RaycasterProbe* s_CycleProbes[3] = {};

// RaycastAll asks every raycaster, and all three reach this function. Only the first one appends,
// so the list ends with 32 hits and not 96, in an order that the table fixes.
void AppendCycleHits(RaycasterProbe* self, RaycastResultList* results)
{
    if (self != s_CycleFirstProbe)
        return;
    // 32 hits (raycaster, distance), more than a sort handles by insertion alone.
    static const int kHits[32][2] = {{1, 1}, {2, 3}, {0, 7}, {2, 4}, {2, 6}, {1, 0}, {0, 6}, {1, 2},
                                     {1, 7}, {0, 4}, {1, 7}, {0, 4}, {2, 3}, {1, 2}, {2, 3}, {1, 4},
                                     {1, 5}, {0, 0}, {2, 5}, {2, 3}, {2, 0}, {2, 0}, {1, 6}, {2, 4},
                                     {1, 1}, {2, 3}, {0, 0}, {0, 0}, {1, 0}, {0, 6}, {0, 5}, {2, 4}};
    // The remainder test picks hits 3, 10, 17, 24 and 31 for NaN. The index is the hit's place in
    // the table, which lets the test recognise each hit after sorting.
    for (int i = 0; i < 32; ++i)
    {
        RaycastResult hit{};
        hit.module = s_CycleProbes[kHits[i][0]];
        // every seventh hit measured no distance at all
        hit.distance = i % 7 == 3 ? std::numeric_limits<float>::quiet_NaN() : float(kHits[i][1]);
        hit.index = float(i);
        Managed::ListAdd(results, &hit);
    }
}

TEST_F(EventSystemTest, HitsWhoseKeysGoRoundSortWithinTheList)
{
    RegisterCameraInternalCalls();
    ::GameObject* cameraObjects[2] = {CreateGameObject("Deep", 1, 0, "Transform", "Camera", nullptr),
                                      CreateGameObject("Shallow", 1, 0, "Transform", "Camera", nullptr)};
    const float depths[2] = {1.0f, 0.0f};
    OrvexEngine::Camera* cameras[2];
    for (int i = 0; i < 2; ++i)
    {
        auto* camera = static_cast<::Camera*>(cameraObjects[i]->QueryComponentExactClass(::Camera::kClassID));
        camera->SetDepth(depths[i]);
        cameras[i] = static_cast<OrvexEngine::Camera*>(ScriptingWrapperFor(camera));
    }
    ::GameObject& host = m_Ui->Native("System");
    EventSystem* system = MakeSystem(host);
    // 0: the deep camera, priority 0; 1: no camera, priority 5; 2: the shallow camera, priority 10.
    const char* names[3] = {"DeepRaycaster", "Overlay", "ShallowRaycaster"};
    for (int i = 0; i < 3; ++i)
    {
        s_CycleProbes[i] = m_Ui->Add<RaycasterProbe>(m_Ui->Native(names[i]));
        // Priorities 0, 5 and 10 close the circle: 0 beats 2 by its deeper camera, 2 beats 1 by 10
        // against 5, and 1 beats 0 by 5 against 0. Raycaster 1 has no camera, so its pairs are
        // left to priority.
        s_CycleProbes[i]->m_SortOrder = 5 * i;
    }
    s_CycleProbes[0]->m_Camera = cameras[0];
    s_CycleProbes[2]->m_Camera = cameras[1];
    s_CycleFirstProbe = s_CycleProbes[0];
    RaycasterProbe::s_Hits = &AppendCycleHits;

    auto* results =
        static_cast<RaycastResultList*>(Managed::ListNew(Managed::ClassOf<RaycastResultList>(), 0));
    system->RaycastAll(PointerEventData::New(nullptr), results);
    // The hook is static, so it is taken out at once; otherwise probes in later tests would append
    // these hits too.
    RaycasterProbe::s_Hits = nullptr;
    ASSERT_EQ(results->m_Size, 32);
    std::vector<int> seen(32, 0);
    for (int i = 0; i < results->m_Size; ++i)
    {
        const RaycastResult& hit = RaycastResultAt(results, i);
        const int index = int(hit.index);
        // Checked before the index is used on `seen`, which has 32 slots. The comparison back to
        // float also turns away a fractional value, which could not have come from the table.
        ASSERT_TRUE(index >= 0 && index < 32 && float(index) == hit.index) << "a hit from outside the list";
        ++seen[size_t(index)];
        // A sound index alone does not prove a whole hit, so the raycaster must be one of the
        // three as well.
        EXPECT_TRUE(hit.module.Get() == s_CycleProbes[0] || hit.module.Get() == s_CycleProbes[1] ||
                    hit.module.Get() == s_CycleProbes[2]);
    }
    // With 32 hits and each count at exactly 1, the result is a permutation of the input: nothing
    // lost, nothing doubled. The order itself is not checked, since no correct one exists.
    EXPECT_EQ(seen, std::vector<int>(32, 1)) << "every hit once";
    s_CycleFirstProbe = nullptr;
    for (::GameObject* object : cameraObjects)
        DestroyObjectChecked(object, false);
}

// One raycaster's hits, some of which measured no distance (NaN): nearer first, the NaN ones after
// every number, ties by index.
void AppendNaNHits(RaycasterProbe* self, RaycastResultList* results)
{
    // NaN compares false with every number. Under a plain less-than it would tie with both 1 and 2
    // although 1 is before 2, so the comparer has to give it a place of its own.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float distances[20] = {4, nan, 2, 9, nan, 2, 7, 1, nan, 3, 8, 6, nan, 5, 0, 2, nan, 9, 1, 4};
    for (int i = 0; i < 20; ++i)
    {
        RaycastResult hit{};
        // All hits share one raycaster and leave layer, order and depth at zero, so only distance
        // and index can separate them.
        hit.module = self;
        hit.distance = distances[i];
        hit.index = float(i);
        Managed::ListAdd(results, &hit);
    }
}

TEST_F(EventSystemTest, HitsWithoutADistanceSortAfterTheMeasuredOnes)
{
    ::GameObject& host = m_Ui->Native("System");
    EventSystem* system = MakeSystem(host);
    m_Ui->Add<RaycasterProbe>(m_Ui->Native("Raycaster"));
    RaycasterProbe::s_Hits = &AppendNaNHits;
    auto* results =
        static_cast<RaycastResultList*>(Managed::ListNew(Managed::ClassOf<RaycastResultList>(), 0));
    system->RaycastAll(PointerEventData::New(nullptr), results);
    RaycasterProbe::s_Hits = nullptr;
    std::vector<int> order;
    for (int i = 0; i < results->m_Size; ++i)
        order.push_back(int(RaycastResultAt(results, i).index));
    // Distance 0 is hit 14, distance 1 is hits 7 and 18, distance 2 is hits 2, 5 and 15, and so on
    // up to 9 at hits 3 and 17. The five NaN hits 1, 4, 8, 12 and 16 close the list in index
    // order.
    EXPECT_EQ(order,
              (std::vector<int>{14, 7, 18, 2, 5, 15, 9, 0, 19, 13, 11, 6, 10, 3, 17, 1, 4, 8, 12, 16}));
}

// A cleared result is not the same as a new one: whoever reuses it must write the sorting layer
// and order again, or the old 7 and 3 take part in the next comparison.
TEST(RaycastResult, ClearKeepsTheSortingLayerAndOrder)
{
    RaycastResult result{};
    result.distance = 3.0f;
    result.index = 2.0f;
    result.depth = 4;
    result.sortingLayer = 7;
    result.sortingOrder = 3;
    result.Clear();
    EXPECT_EQ(result.distance, 0.0f);
    EXPECT_EQ(result.index, 0.0f);
    EXPECT_EQ(result.depth, 0);
    EXPECT_EQ(result.sortingLayer, 7);
    EXPECT_EQ(result.sortingOrder, 3);
    EXPECT_FALSE(result.get_isValid());
}

// --- Dispatch ------------------------------------------------------------------------------------

class DispatchTest : public EventSystemTest
{
protected:
    // New data on each call, so a dispatch nested in a handler does not share the outer one's
    // data.
    PointerEventData* Data() { return PointerEventData::New(nullptr); }
};

TEST_F(DispatchTest, ExecuteSkipsInactiveObjectsAndDisabledHandlersAndLogsThrowingOnes)
{
    LogCapture log;
    ::GameObject& inactive = m_Ui->Native("Inactive", nullptr, false);
    m_Ui->Add<HandlerProbe>(inactive, "I");
    // False means that nothing was there to handle the event. An inactive object answers like a
    // null one, even though its handler is enabled.
    EXPECT_FALSE(ExecuteEvents::Execute<IPointerClickHandler>(UiWorld::Wrap(inactive), Data(),
                                                              ExecuteEvents::get_pointerClickHandler()));
    EXPECT_FALSE(ExecuteEvents::Execute<IPointerClickHandler>(nullptr, Data(),
                                                              ExecuteEvents::get_pointerClickHandler()));

    ::GameObject& target = m_Ui->Native("Target");
    m_Ui->Add<HandlerProbe>(target, "Disabled", false);
    m_Ui->Add<HandlerProbe>(target, "Throws");
    m_Ui->Add<HandlerProbe>(target, "Next");
    // Raises a managed exception from inside the middle handler, so the test can see whether the
    // one after it still runs.
    Hooks()["Throws.OnPointerClick"] = [] {
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_InvalidOperationException, "handler broke"));
    };
    // True although a handler threw: the result tells that enabled handlers were found, not that
    // they succeeded.
    EXPECT_TRUE(ExecuteEvents::Execute<IPointerClickHandler>(UiWorld::Wrap(target), Data(),
                                                             ExecuteEvents::get_pointerClickHandler()));
    EXPECT_EQ(Calls(), (Strings{"Throws.OnPointerClick", "Next.OnPointerClick"}));
    int logged = 0;
    for (const auto& entry : LogCapture::Entries())
        logged += entry.message.find("handler broke") != std::string::npos;
    // Exactly one entry: the exception is neither swallowed nor reported again for the handler
    // that follows.
    EXPECT_EQ(logged, 1);
}

TEST_F(DispatchTest, AValidatedEventWithTheWrongDataIsLoggedAndReachesNoHandler)
{
    LogCapture log;
    ::GameObject& target = m_Ui->Native("Target");
    m_Ui->Add<HandlerProbe>(target, "T");
    // Base data goes to a handler that expects pointer data. The result is still true, because the
    // target has an enabled handler, yet the type check fails before the handler's body is
    // entered.
    EXPECT_TRUE(ExecuteEvents::Execute<IPointerClickHandler>(UiWorld::Wrap(target), BaseEventData::New(nullptr),
                                                             ExecuteEvents::get_pointerClickHandler()));
    EXPECT_TRUE(Calls().empty());
    int logged = 0;
    for (const auto& entry : LogCapture::Entries())
        logged += entry.message.find("Invalid type: OrvexEngine.EventSystems.BaseEventData passed to event "
                                     "expecting OrvexEngine.EventSystems.PointerEventData") != std::string::npos;
    EXPECT_EQ(logged, 1);
}

// The leaf has no handler, so the walk climbs to Middle and ends there; Top is never called.
// Middle's handler starts a second walk on another object, which must not disturb the result of
// the first.
TEST_F(DispatchTest, ExecuteHierarchyStopsAtTheFirstHandlerAndANestedWalkLeavesTheOuterAsItWas)
{
    ::GameObject& top = m_Ui->Native("Top");
    ::GameObject& middle = m_Ui->Native("Middle", &top);
    ::GameObject& leaf = m_Ui->Native("Leaf", &middle);
    ::GameObject& other = m_Ui->Native("Other");
    m_Ui->Add<HandlerProbe>(top, "Top");
    m_Ui->Add<HandlerProbe>(middle, "Middle");
    m_Ui->Add<HandlerProbe>(other, "Other");
    OrvexEngine::GameObject* otherWrapper = UiWorld::Wrap(other);
    Ref<OrvexEngine::GameObject> inner;
    // `inner` is captured by reference and filled while the outer walk is still running, so both
    // results can be compared afterwards.
    Hooks()["Middle.OnPointerClick"] = [&inner, otherWrapper, this] {
        inner = ExecuteEvents::ExecuteHierarchy<IPointerClickHandler>(otherWrapper, Data(),
                                                                      ExecuteEvents::get_pointerClickHandler());
    };
    Ref<OrvexEngine::GameObject> handled = ExecuteEvents::ExecuteHierarchy<IPointerClickHandler>(
        UiWorld::Wrap(leaf), Data(), ExecuteEvents::get_pointerClickHandler());
    EXPECT_EQ(handled, Ref<OrvexEngine::GameObject>(UiWorld::Wrap(middle)));
    EXPECT_EQ(inner, Ref<OrvexEngine::GameObject>(otherWrapper));
    EXPECT_EQ(Calls(), (Strings{"Middle.OnPointerClick", "Other.OnPointerClick"}));
    // The handler finder looks past a disabled handler.
    EXPECT_EQ(ExecuteEvents::GetEventHandler<IPointerClickHandler>(UiWorld::Wrap(leaf)),
              Ref<OrvexEngine::GameObject>(UiWorld::Wrap(middle)));
}

TEST_F(DispatchTest, GetEventHandlerLooksPastADisabledHandler)
{
    ::GameObject& top = m_Ui->Native("Top");
    ::GameObject& child = m_Ui->Native("Child", &top);
    m_Ui->Add<HandlerProbe>(top, "Top");
    m_Ui->Add<HandlerProbe>(child, "Child", false);
    EXPECT_EQ(ExecuteEvents::GetEventHandler<IPointerClickHandler>(UiWorld::Wrap(child)),
              Ref<OrvexEngine::GameObject>(UiWorld::Wrap(top)));
    // CanHandleEvent looks at the given object alone, where the only handler is disabled.
    // GetEventHandler goes on to the parents and so finds Top.
    EXPECT_FALSE(ExecuteEvents::CanHandleEvent<IPointerClickHandler>(UiWorld::Wrap(child)));
}

// A wrapper outlives its destroyed object and then counts as null. Old and new value are both null
// in that sense, so SetClass reports no change and keeps the stored wrapper.
TEST_F(DispatchTest, SetClassFromADestroyedObjectToNullStoresNothing)
{
    ::GameObject& gone = m_Ui->Native("Gone");
    OrvexEngine::GameObject* wrapper = UiWorld::Wrap(gone);
    Ref<OrvexEngine::GameObject> stored = wrapper;
    DestroyObjectChecked(&gone, false);
    EXPECT_FALSE(OrvexEngine::UI::SetPropertyUtility::SetClass<OrvexEngine::GameObject>(stored, nullptr));
    // Compares the raw wrapper pointers, because a comparison by the engine's null rule could not
    // tell the kept wrapper from a stored null.
    EXPECT_EQ(stored.Get(), wrapper);
}
} // namespace
