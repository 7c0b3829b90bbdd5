// The event manager's dispatch over C++ layers: the order of the layout, input and paint passes,
// the queue after ProcessEvents, keyboard focus and Tab cycling.

#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/InputEventQueue.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlayerAndLoading/InputManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// All control requests in these tests pass this one hint, so two controls of a layer differ by
// their place in `controls` and their focus type, not by their hint.
constexpr int32_t kManagerTestHint = 4711;
// Shift turns the Tab cycle around, while Control leaves it going forward; the Tab cases at the
// end pass both as an event's modifiers.
constexpr int32_t kShiftModifier = 1;
constexpr int32_t kControlModifier = 2;

// A GUI layer in C++: framed as a script behaviour's OnGUI is, asking one control ID per entry of
// `controls` (focus types), recording each call.
struct TestLayer;

// The layers alive, by the IDs they were given (the engine's instance IDs stand-in).
std::map<int32_t, TestLayer*>& LiveLayers()
{
    // Built on first use, so it exists before the first layer registers. The pointers do not own
    // their layers: a layer puts itself in when constructed and takes itself out when destroyed.
    static std::map<int32_t, TestLayer*> layers;
    return layers;
}

int32_t NextLayerID()
{
    static int32_t next = 0;
    // Increments first, so the first layer gets 1 and 0 is not handed out. IDs are not reused
    // after a layer dies, which lets a stale ID be told from a live one.
    return ++next;
}

// The layer's own address travels through the event manager as a Behaviour*, although it is no
// Behaviour. That works because the callbacks given to SetBehaviourCalls cast it back before
// touching it, so those callbacks must be installed before a dispatch.
struct TestLayer
{
    // `id` has its default initializer and is set before the body runs, so the map entry is made
    // under the final ID. The node gets the same disguised address that the callbacks later
    // receive.
    explicit TestLayer(std::string layerName, bool layout = true)
        : name(std::move(layerName)), usesLayout(layout), node(reinterpret_cast<Behaviour*>(this))
    {
        LiveLayers()[id] = this;
    }
    // Once the entry is gone, FindLiveTestLayer answers null for this ID; the destruction test
    // depends on that.
    ~TestLayer() { LiveLayers().erase(id); }
    // The live map and the list node both hold this object's address, so a copy would carry a node
    // pointing at the original layer.
    TestLayer(const TestLayer&) = delete;
    TestLayer& operator=(const TestLayer&) = delete;
    int32_t id = NextLayerID();
    std::string name;
    bool usesLayout;
    std::vector<int32_t> controls;
    // Refilled on every TestLayerGUI call, so ids[i] belongs to controls[i].
    std::vector<int32_t> ids; // of the last call
    // Called inside the GUI call with the current event; returns whether to use it.
    std::function<bool(TestLayer&, InputEvent&)> onGUI;
    // Lives inside the layer because the same state must come back on the next call;
    // TestLayerState hands out its address, so it is valid for as long as the layer is.
    ObjectGUIState state;
    BehaviourListNode node;
};

std::vector<std::string>& CallLog()
{
    static std::vector<std::string> log;
    return log;
}

const char* TypeName(int32_t type)
{
    switch (type)
    {
    case kInputEventMouseDown: return "MouseDown";
    case kInputEventMouseUp: return "MouseUp";
    case kInputEventMouseDrag: return "MouseDrag";
    case kInputEventKeyDown: return "KeyDown";
    case kInputEventRepaint: return "Repaint";
    case kInputEventLayout: return "Layout";
    // Types without a case share this name, including an event that was already used when the
    // layer got it.
    default: return "Other";
    }
}

TestLayer& AsLayer(Behaviour* object)
{
    // Undoes the cast made in the TestLayer constructor; it holds only for pointers that came from
    // a TestLayer.
    return *reinterpret_cast<TestLayer*>(object);
}

bool TestLayerUsesLayout(Behaviour* object)
{
    return AsLayer(object).usesLayout;
}

// Stands in for a behaviour's GUI call. It logs the call, opens the clip and GUI frames, asks for
// the control IDs, lets the handler decide, and closes the frames in reverse order. The result is
// read from the event's type, not from the handler's answer.
bool TestLayerGUI(Behaviour* object, int useLayout, int)
{
    TestLayer& layer = AsLayer(object);
    GUIState& gui = GetGUIState();
    InputEvent& event = gui.GetCurrentEvent();
    // Logged before the handler runs, because a use rewrites event.type and the entry would then
    // read "Other". A call without layout gets a suffix, as in "N1:MouseDown:nolayout".
    CallLog().push_back(layer.name + ":" + TypeName(event.type) + (useLayout != 0 ? "" : ":nolayout"));
    GUIClip::BeginOnGUI(gui.clipState, event);
    gui.BeginOnGUI(&layer.state);
    // The IDs are asked for before the handler runs, so a handler sees the ones of the current
    // call.
    layer.ids.clear();
    for (int32_t focus : layer.controls)
        layer.ids.push_back(gui.GetControlID(kManagerTestHint, focus));
    // The first test matters: calling an empty std::function throws, and most layers here have no
    // handler. A handler that answers true during Layout would mark the layout event itself as
    // used.
    if (layer.onGUI && layer.onGUI(layer, event))
        event.type = kInputEventUsed;
    // Closes in the opposite order to the opening, so the GUI frame ends inside the clip frame.
    // Both run for used events too, since there is no early return above.
    gui.EndOnGUI();
    GUIClip::EndOnGUI(gui.clipState, event);
    return event.type == kInputEventUsed;
}

ObjectGUIState* TestLayerState(Behaviour* object)
{
    return &AsLayer(object).state;
}

int32_t TestLayerID(Behaviour* object)
{
    return AsLayer(object).id;
}

Behaviour* FindLiveTestLayer(int32_t id)
{
    const auto found = LiveLayers().find(id);
    // A null answer tells the dispatch that the layer with this ID has been destroyed.
    return found != LiveLayers().end() ? reinterpret_cast<Behaviour*>(found->second) : nullptr;
}

// The marker rides in clickCount, a field the dispatch tests can read back to tell otherwise equal
// events apart, both in handlers and in the queue.
InputEvent MakeManagerEvent(int32_t type, int32_t marker = 0, float x = 0.0f, float y = 0.0f)
{
    InputEvent event;
    event.type = type;
    event.clickCount = marker;
    event.mousePosition[0] = x;
    event.mousePosition[1] = y;
    return event;
}

class GUIEventManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manager must exist before its callbacks can be set. The input queue and the call log
        // live outside it, so they are emptied separately, or one test's entries would show up in
        // the next.
        GUIEventManager::Create();
        // The ID and lookup callbacks are left out here; the test that destroys layers in
        // mid-dispatch installs a set with both.
        GetGUIEventManager().SetBehaviourCalls(GUIBehaviourCalls{&TestLayerUsesLayout, &TestLayerGUI, &TestLayerState});
        GetInputEventQueue().Clear();
        CallLog().clear();
    }
    void TearDown() override
    {
        GetInputEventQueue().Clear();
        GUIEventManager::Destroy();
    }

    void Add(TestLayer& layer) { GetGUIEventManager().AddBehaviour(layer.node); }
    // Returns the type the event has after the dispatch: kInputEventUsed if a layer used it,
    // otherwise the type passed in.
    int32_t Dispatch(int32_t type, bool isInput = true)
    {
        InputEvent event = MakeManagerEvent(type);
        GetGUIEventManager().DispatchEvent(event, isInput);
        return event.type;
    }
    // Reads the markers from front to back without popping, so the queue is the same afterwards.
    std::vector<int32_t> QueueMarkers()
    {
        std::vector<int32_t> markers;
        InputEventQueue& queue = GetInputEventQueue();
        for (size_t i = 0; i < queue.Size(); ++i)
            markers.push_back(queue.At(i).clickCount);
        return markers;
    }
    static std::vector<std::string> Log(std::initializer_list<const char*> entries)
    {
        return std::vector<std::string>(entries.begin(), entries.end());
    }
};

// Refuses Layout and Repaint, so the layout pass still reaches all layers and only real input is
// taken.
bool UseEverything(TestLayer&, InputEvent& event)
{
    return event.type != kInputEventLayout && event.type != kInputEventRepaint;
}
} // namespace

TEST_F(GUIEventManagerTest, InputGoesToTheFirstRegisteredLayerFirstAndStopsWhenUsed)
{
    TestLayer a("A");
    TestLayer b("B");
    Add(a);
    Add(b);
    EXPECT_EQ(kInputEventMouseDown, Dispatch(kInputEventMouseDown));
    // One dispatch is two walks: both layers are laid out first, and only then does the event
    // itself go round, in the order of registration.
    EXPECT_EQ(Log({"A:Layout", "B:Layout", "A:MouseDown", "B:MouseDown"}), CallLog());
    EXPECT_EQ(2u, GetGUIEventManager().GetLayerCount());

    CallLog().clear();
    a.onGUI = &UseEverything;
    EXPECT_EQ(kInputEventUsed, Dispatch(kInputEventMouseDown));
    // B still gets its Layout, since that pass is over before A uses the event; what it misses is
    // the MouseDown.
    EXPECT_EQ(Log({"A:Layout", "B:Layout", "A:MouseDown"}), CallLog());
    EXPECT_TRUE(GetGUIEventManager().GetMouseUsed());
}

TEST_F(GUIEventManagerTest, PaintingGoesBackToFrontThenTheWindowsEnd)
{
    TestLayer a("A");
    TestLayer b("B");
    Add(a);
    Add(b);
    GetGUIEventManager().GetPersistentState().windowList = new GUIWindowList();
    // Each layer sees what was before it, then takes the hover away; the windows' end gives it back.
    std::vector<std::string> hover;
    // Returns false so that painting goes on to the next layer, and writes to the shared state,
    // which the next layer then reads.
    auto takeHover = [&hover](TestLayer& layer, InputEvent& event)
    {
        if (event.type == kInputEventRepaint)
        {
            // Records name and flag together: "B1" means B was painted while hovering was still
            // allowed.
            hover.push_back(layer.name + std::to_string(GetGUIState().shared->hoverAllowed));
            GetGUIState().shared->hoverAllowed = 0;
        }
        return false;
    };
    a.onGUI = takeHover;
    b.onGUI = takeHover;
    EXPECT_EQ(kInputEventRepaint, Dispatch(kInputEventRepaint, false));
    // The layout pass keeps the registration order even for a repaint; only the paint pass is
    // reversed, so that A, first in line for input, is painted last and on top.
    EXPECT_EQ(Log({"A:Layout", "B:Layout", "B:Repaint", "A:Repaint"}), CallLog());
    EXPECT_EQ(Log({"B1", "A0"}), hover);
    // A left the flag at 0, so the 1 seen here was put back after the last layer was painted.
    EXPECT_EQ(1, GetGUIState().shared->hoverAllowed);
    EXPECT_FALSE(GetGUIEventManager().GetMouseUsed());
    // The window list goes back to the manager between dispatches.
    EXPECT_EQ(nullptr, GetGUIState().windowList);
    EXPECT_NE(nullptr, GetGUIEventManager().GetPersistentState().windowList);
}

TEST_F(GUIEventManagerTest, ANonLayoutBehaviourThatUsesTheEventStopsTheOthersButNotTheLayout)
{
    TestLayer first("N1", false);
    TestLayer second("N2", false);
    TestLayer layout("L");
    first.onGUI = &UseEverything;
    Add(first);
    Add(second);
    Add(layout);
    EXPECT_EQ(kInputEventUsed, Dispatch(kInputEventMouseDown));
    // Behaviours without layout get the event directly and before the layered ones. N1's use stops
    // N2 and also keeps the MouseDown from L, but L is still laid out.
    EXPECT_EQ(Log({"N1:MouseDown:nolayout", "L:Layout"}), CallLog());

    CallLog().clear();
    first.onGUI = nullptr;
    EXPECT_EQ(kInputEventMouseDown, Dispatch(kInputEventMouseDown));
    // With nobody using the event, the same dispatch runs to its end: both plain behaviours, then
    // L's two passes.
    EXPECT_EQ(Log({"N1:MouseDown:nolayout", "N2:MouseDown:nolayout", "L:Layout", "L:MouseDown"}), CallLog());
}

TEST_F(GUIEventManagerTest, BehavioursAddedOrRemovedDuringTheWalkDoNotDisturbIt)
{
    TestLayer a("A", false);
    TestLayer b("B", false);
    TestLayer c("C", false);
    TestLayer late("Late", false);
    a.onGUI = [this, &late, &c](TestLayer&, InputEvent&)
    {
        // Both changes hit the list while it is being walked: Late must not be called in this
        // round, and C, which was still waiting, must not be called any more.
        Add(late);
        c.node.RemoveFromList();
        return false;
    };
    Add(a);
    Add(b);
    Add(c);
    Dispatch(kInputEventMouseDown);
    EXPECT_EQ(Log({"A:MouseDown:nolayout", "B:MouseDown:nolayout"}), CallLog());

    CallLog().clear();
    // Otherwise the second dispatch would add Late and remove C all over again.
    a.onGUI = nullptr;
    Dispatch(kInputEventMouseDown);
    // Late joined while B still waited in the walk: it stands after A.
    EXPECT_EQ(Log({"A:MouseDown:nolayout", "Late:MouseDown:nolayout", "B:MouseDown:nolayout"}), CallLog());
}

// A layer that destroys another during its GUI call (DestroyImmediate in OnGUI): the rest of the
// dispatch skips the destroyed one instead of calling through its pointer.
TEST_F(GUIEventManagerTest, ALayerDestroyedDuringTheDispatchIsSkipped)
{
    // Swaps in a set with the ID and lookup callbacks, by which a layer can be looked up again
    // instead of being reached through a pointer that may have died.
    GetGUIEventManager().SetBehaviourCalls(
        GUIBehaviourCalls{&TestLayerUsesLayout, &TestLayerGUI, &TestLayerState, &TestLayerID, &FindLiveTestLayer});
    TestLayer a("A");
    // B and C are on the heap so that a handler can destroy them in the middle of a dispatch.
    auto b = std::make_unique<TestLayer>("B");
    auto c = std::make_unique<TestLayer>("C");
    TestLayer d("D");
    Add(a);
    Add(*b);
    Add(*c);
    Add(d);
    // In the layout pass, before B's turn.
    a.onGUI = [&b](TestLayer&, InputEvent& event)
    {
        // A is laid out first, so B dies before its own Layout. Later layout passes reset an empty
        // pointer, which does nothing.
        if (event.type == kInputEventLayout)
            b.reset();
        return false;
    };
    EXPECT_EQ(kInputEventMouseDown, Dispatch(kInputEventMouseDown));
    EXPECT_EQ(Log({"A:Layout", "C:Layout", "D:Layout", "A:MouseDown", "C:MouseDown", "D:MouseDown"}), CallLog());

    // In the input pass, after the layers were built; and the Tab cycle after it.
    CallLog().clear();
    a.controls = {kGUIFocusKeyboard};
    c->controls = {kGUIFocusKeyboard};
    // Replaces the handler above. C has been laid out with a focusable control by now, so the
    // dispatch has already seen the layer that disappears.
    a.onGUI = [&c](TestLayer&, InputEvent& event)
    {
        if (event.type == kInputEventKeyDown)
            c.reset();
        return false;
    };
    InputEvent tab = MakeManagerEvent(kInputEventKeyDown);
    // The Tab character makes the unused KeyDown cycle the focus once the input pass is over.
    tab.character = 9;
    GetGUIEventManager().DispatchEvent(tab, true);
    EXPECT_EQ(Log({"A:Layout", "C:Layout", "D:Layout", "A:KeyDown", "D:KeyDown"}), CallLog());
    // The unused MouseDown above left no focus, so Tab looks for the first focusable control. C's
    // is gone with its layer and D has none, which leaves A's.
    EXPECT_EQ(GetGUIEventManager().GetPersistentState().keyboardControl, a.ids[0]);

    // The destroyed layers are gone from the next dispatch's layers too.
    CallLog().clear();
    EXPECT_EQ(kInputEventRepaint, Dispatch(kInputEventRepaint, false));
    EXPECT_EQ(Log({"A:Layout", "D:Layout", "D:Repaint", "A:Repaint"}), CallLog());
}

TEST_F(GUIEventManagerTest, WithoutBehavioursADispatchOnlyClearsMouseUsed)
{
    TestLayer a("A");
    a.onGUI = &UseEverything;
    Add(a);
    Dispatch(kInputEventMouseUp);
    // Must be true first, or the check after the second dispatch would prove nothing.
    ASSERT_TRUE(GetGUIEventManager().GetMouseUsed());
    a.node.RemoveFromList();
    CallLog().clear();
    // The type comes back unchanged, and the empty log shows that A, still alive but unlinked, was
    // not called.
    EXPECT_EQ(kInputEventMouseUp, Dispatch(kInputEventMouseUp));
    EXPECT_FALSE(GetGUIEventManager().GetMouseUsed());
    EXPECT_TRUE(CallLog().empty());
}

TEST_F(GUIEventManagerTest, UsedEventsLeaveTheQueueAndTheOthersKeepTheirOrder)
{
    TestLayer a("A");
    // Uses the events marked 1 and 3 of the five posted, so gaps open in the middle of the queue
    // and not just at an end.
    a.onGUI = [](TestLayer&, InputEvent& event)
    { return event.type == kInputEventMouseDown && (event.clickCount == 1 || event.clickCount == 3); };
    Add(a);
    for (int32_t i = 0; i < 5; ++i)
        GetInputEventQueue().Post(MakeManagerEvent(kInputEventMouseDown, i));
    GetGUIEventManager().ProcessEvents();
    EXPECT_EQ((std::vector<int32_t>{0, 2, 4}), QueueMarkers());
}

TEST_F(GUIEventManagerTest, MouseMoveIsNeverDispatchedAndStaysPoppable)
{
    TestLayer a("A");
    // Would use a MouseMove if it were given one, so an event that can still be popped proves,
    // together with the empty log, that it was not dispatched.
    a.onGUI = &UseEverything;
    Add(a);
    GetInputEventQueue().Post(MakeManagerEvent(kInputEventMouseMove, 7));
    GetGUIEventManager().ProcessEvents();
    EXPECT_TRUE(CallLog().empty());
    InputEvent popped;
    ASSERT_TRUE(GetInputEventQueue().Pop(popped));
    EXPECT_EQ(kInputEventMouseMove, popped.type);
    EXPECT_EQ(7, popped.clickCount);
}

TEST_F(GUIEventManagerTest, AnEmptyFramesRepaintCarriesTheLastEventsPositionAndModifiers)
{
    TestLayer a("A");
    std::vector<float> seen;
    a.onGUI = [&seen](TestLayer&, InputEvent& event)
    {
        // Overwritten by each Repaint, so `seen` ends up with the last one's values.
        if (event.type == kInputEventRepaint)
            seen = {event.mousePosition[0], event.mousePosition[1], float(event.modifiers)};
        return false;
    };
    Add(a);
    InputEvent first = MakeManagerEvent(kInputEventMouseDown, 0, 5.0f, 6.0f);
    InputEvent last = MakeManagerEvent(kInputEventMouseUp, 1, 30.0f, 40.0f);
    last.modifiers = kControlModifier;
    GetInputEventQueue().Post(first);
    GetInputEventQueue().Post(last);
    GetGUIEventManager().ProcessEvents();
    // The handler used neither event, so both are still queued. They are cleared to make the next
    // ProcessEvents run on an empty queue, which must not reset the remembered position and
    // modifiers.
    GetInputEventQueue().Clear();
    GetGUIEventManager().ProcessEvents();
    GetGUIEventManager().SendRepaint();
    EXPECT_EQ((std::vector<float>{30.0f, 40.0f, float(kControlModifier)}), seen);
}

// A repaint withdraws the input manager's request to reset all input state at the frame's end;
// without an input manager it still repaints.
TEST_F(GUIEventManagerTest, RepaintWithdrawsTheInputResetRequest)
{
    TestLayer a("A");
    int repaints = 0;
    a.onGUI = [&repaints](TestLayer&, InputEvent& event)
    {
        // Adds 1 for a Repaint and 0 for the Layout that comes before it.
        repaints += event.type == kInputEventRepaint;
        return false;
    };
    Add(a);
    GetGUIEventManager().SendRepaint();
    EXPECT_EQ(repaints, 1);

    ObjectRegistryStaticInitialize();
    // Registration is skipped when the class already has a factory, for example because something
    // earlier in the same program registered it.
    if (ClassInfoById(InputManager::kClassID) == nullptr ||
        ClassInfoById(InputManager::kClassID)->factory == nullptr)
    {
        InputManager::RegisterClass();
        RegisterAllClasses();
    }
    // Kept so that the slot can be given back at the end; the manager table outlives this test.
    Object* previous = ManagerPtrByIndex(kManagerIndexInputManager);
    auto* input = static_cast<InputManager*>(
        ProduceObject(InputManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(input, nullptr);
    SetManagerPtrByIndex(kManagerIndexInputManager, input);
    input->SetResetInputRequested(true);
    GetGUIEventManager().SendRepaint();
    EXPECT_FALSE(input->GetResetInputRequested());
    EXPECT_EQ(repaints, 2);
    // The slot is restored before the object is destroyed, so it does not point at a dead input
    // manager in between.
    SetManagerPtrByIndex(kManagerIndexInputManager, previous);
    DestroySingleObject(input);
}

TEST_F(GUIEventManagerTest, AnUnusedMouseDownClearsKeyboardFocusAndAUsedOneKeepsIt)
{
    // Each round builds its own layer, first one that ignores the MouseDown, then one that uses
    // it.
    for (bool use : {false, true})
    {
        TestLayer a("A");
        a.onGUI = [use](TestLayer&, InputEvent& event) { return use && event.type == kInputEventMouseDown; };
        Add(a);
        // 55 is just a nonzero ID; the layer asks for no controls, so none of its own could be
        // mistaken for it.
        GetGUIEventManager().GetPersistentState().keyboardControl = 55;
        Dispatch(kInputEventMouseDown);
        EXPECT_EQ(use ? 55 : 0, GetGUIEventManager().GetPersistentState().keyboardControl) << use;
        EXPECT_EQ(use, GetGUIEventManager().GetMouseUsed()) << use;
        // Other events leave the focus.
        GetGUIEventManager().GetPersistentState().keyboardControl = 55;
        Dispatch(kInputEventMouseDrag);
        EXPECT_EQ(55, GetGUIEventManager().GetPersistentState().keyboardControl) << use;
        // Unlinks the layer before it goes out of scope, so the next round starts with an empty
        // list.
        a.node.RemoveFromList();
    }
}

// A handler that pops records (as the scripts' Event.PopEvent does) moves every index of the queue:
// the used records are still the ones removed, and no unused one goes.
TEST_F(GUIEventManagerTest, AHandlerPoppingEventsLeavesTheQueueConsistent)
{
    TestLayer a("A");
    std::vector<int32_t> dispatched;
    a.onGUI = [&dispatched](TestLayer&, InputEvent& event)
    {
        if (event.type != kInputEventKeyDown)
            return false;
        dispatched.push_back(event.clickCount);
        // Event 0 was not used, so the queue still holds 0 to 4 here. The two pops take 0 and then
        // 1, the very record being dispatched.
        if (event.clickCount == 1)
        {
            InputEvent popped;
            EXPECT_TRUE(GetInputEventQueue().Pop(popped));
            EXPECT_TRUE(GetInputEventQueue().Pop(popped));
            EXPECT_EQ(1, popped.clickCount);
        }
        // For 1 this reports a use of a record that has already left the queue. Removing by index
        // would now hit another event; 2 must survive.
        return event.clickCount == 1 || event.clickCount == 3;
    };
    Add(a);
    for (int32_t i = 0; i < 5; ++i)
        GetInputEventQueue().Post(MakeManagerEvent(kInputEventKeyDown, i));
    GetGUIEventManager().ProcessEvents();
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3, 4}), dispatched);
    // 0 and 1 were popped, 3 was used.
    EXPECT_EQ((std::vector<int32_t>{2, 4}), QueueMarkers());
}

TEST(InputEventQueueSerialTest, SerialsNameRecordsWhileOthersGo)
{
    InputEventQueue queue;
    for (int32_t i = 0; i < 3; ++i)
        queue.Post(MakeManagerEvent(kInputEventKeyDown, i));
    // Serials rise in posting order and stay with their record, while indexes shift whenever
    // something in front is removed.
    const uint64_t middle = queue.SerialAt(1);
    EXPECT_LT(queue.SerialAt(0), middle);
    InputEvent popped;
    ASSERT_TRUE(queue.Pop(popped));
    // After the pop, records 1 and 2 sit at indexes 0 and 1. The first index past the serial just
    // below record 1's is therefore 0, and past record 1's own it is 1.
    EXPECT_EQ(0u, queue.FirstIndexAfterSerial(middle - 1));
    EXPECT_EQ(1u, queue.FirstIndexAfterSerial(middle));
    EXPECT_TRUE(queue.EraseSerial(middle));
    // A serial that is gone is reported as such, and record 2 is left alone.
    EXPECT_FALSE(queue.EraseSerial(middle));
    ASSERT_EQ(1u, queue.Size());
    EXPECT_EQ(2, queue.At(0).clickCount);
    // Past the last record the answer is the size, so a loop over indexes ends there.
    EXPECT_EQ(queue.Size(), queue.FirstIndexAfterSerial(queue.SerialAt(0)));
}

// --- Tab cycling ---------------------------------------------------------------------------------

namespace
{
struct TabCase
{
    // Also becomes the test's name suffix, so it must be unique and made of letters and digits.
    const char* name;
    // Focusable controls per layer (each entry a focus type), front (first registered) first.
    std::vector<std::vector<int32_t>> layers;
    // Index of the focused control counted over every layer's controls; -1 none.
    int focusedIndex;
    uint16_t character;
    int32_t modifiers;
    // 0 replaces the GUI callback by one that asks for its controls while the GUI is disabled.
    int32_t enabled;
    // Index of the control that ends focused (counted as above); -1 none (0).
    int expectedIndex;
};

// Takes SetUp, TearDown and the helpers from the plain fixture, and adds the parameter.
class GUIEventManagerTabTest : public GUIEventManagerTest, public ::testing::WithParamInterface<TabCase>
{
};
} // namespace

// Builds the layers, lets a repaint hand out the control IDs, sets the focus by hand, sends one
// key and compares the focus. Cases name controls by index because the IDs are known only at run
// time.
TEST_P(GUIEventManagerTabTest, CyclesTheKeyboardFocus)
{
    const TabCase& c = GetParam();
    std::vector<std::unique_ptr<TestLayer>> layers;
    for (size_t i = 0; i < c.layers.size(); ++i)
    {
        // Held by pointer: the list node and the live map keep the layer's address, which must not
        // change when the vector grows.
        layers.push_back(std::make_unique<TestLayer>("L" + std::to_string(i)));
        layers.back()->controls = c.layers[i];
        Add(*layers.back());
    }
    // A Layout pass makes the IDs.
    Dispatch(kInputEventRepaint, false);
    // Flattens the IDs in layer order. With layers of 1, 2 and 1 controls, index 3 is the third
    // layer's control and index 1 the second layer's first, where Tab wraps to if the first layer
    // has only a passive one.
    std::vector<int32_t> all;
    for (const auto& layer : layers)
        all.insert(all.end(), layer->ids.begin(), layer->ids.end());
    GetGUIEventManager().GetPersistentState().keyboardControl = c.focusedIndex >= 0 ? all[c.focusedIndex] : 0;

    // The disabled case: every control is asked with enabled 0.
    if (c.enabled == 0)
        GetGUIEventManager().SetBehaviourCalls(GUIBehaviourCalls{
            &TestLayerUsesLayout,
            [](Behaviour* object, int, int)
            {
                TestLayer& layer = AsLayer(object);
                GUIState& gui = GetGUIState();
                gui.BeginOnGUI(&layer.state);
                // Set after the frame is opened and before the first request, so all the controls
                // are asked for while disabled.
                gui.enabled = 0;
                for (int32_t focus : layer.controls)
                    gui.GetControlID(kManagerTestHint, focus);
                gui.EndOnGUI();
                return false;
            },
            &TestLayerState});

    InputEvent key = MakeManagerEvent(kInputEventKeyDown);
    key.character = c.character;
    key.modifiers = c.modifiers;
    GetGUIEventManager().DispatchEvent(key, true);
    // -1 turns into 0, the ID that stands for no focus. `all` is a copy made before the key, so
    // later GUI calls cannot change what is expected.
    const int32_t expected = c.expectedIndex >= 0 ? all[c.expectedIndex] : 0;
    EXPECT_EQ(expected, GetGUIEventManager().GetPersistentState().keyboardControl);
}

// In the Shift+Tab case without focus, the layers have 1 and 3 controls; the last one, index 3, is
// passive, so the focus goes to index 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, GUIEventManagerTabTest,
    ::testing::Values(
        // Controls: F keyboard-focusable, P passive (never focused), N native (never focused).
        TabCase{"NoFocusGoesToTheFirstOfTheFirstLayer", {{kGUIFocusPassive, kGUIFocusKeyboard, kGUIFocusKeyboard}, {kGUIFocusKeyboard}}, -1, 9, 0, 1, 1},
        TabCase{"ShiftTabWithoutFocusGoesToTheLastOfTheLastLayer", {{kGUIFocusKeyboard}, {kGUIFocusKeyboard, kGUIFocusKeyboard, kGUIFocusPassive}}, -1, 9, kShiftModifier, 1, 2},
        TabCase{"TabMovesWithinALayer", {{kGUIFocusKeyboard, kGUIFocusNative, kGUIFocusKeyboard}}, 0, 9, 0, 1, 2},
        TabCase{"ShiftTabMovesBackWithinALayer", {{kGUIFocusKeyboard, kGUIFocusNative, kGUIFocusKeyboard}}, 2, 9, kShiftModifier, 1, 0},
        TabCase{"TheLastOfALayerGoesToTheNextLayer", {{kGUIFocusKeyboard, kGUIFocusKeyboard}, {kGUIFocusKeyboard}}, 1, 9, 0, 1, 2},
        TabCase{"TheLastOfTheLastLayerWrapsToTheFirstLayerWithOne", {{kGUIFocusPassive}, {kGUIFocusKeyboard, kGUIFocusKeyboard}, {kGUIFocusKeyboard}}, 3, 9, 0, 1, 1},
        TabCase{"ShiftTabOnTheFirstWrapsToTheLastLayer", {{kGUIFocusKeyboard}, {kGUIFocusKeyboard, kGUIFocusKeyboard}}, 0, 9, kShiftModifier, 1, 2},
        TabCase{"Character25Cycles", {{kGUIFocusKeyboard, kGUIFocusKeyboard}}, 0, 25, 0, 1, 1},
        TabCase{"ControlTabCycles", {{kGUIFocusKeyboard, kGUIFocusKeyboard}}, 0, 9, kControlModifier, 1, 1},
        TabCase{"ControlIDsAboveTheFocusTypesAreFocusable", {{kGUIFocusKeyboard, 5}}, 0, 9, 0, 1, 1},
        TabCase{"AnotherKeyLeavesTheFocus", {{kGUIFocusKeyboard, kGUIFocusKeyboard}}, 0, 'a', 0, 1, 0},
        TabCase{"NothingFocusableGivesNoFocus", {{kGUIFocusPassive}, {kGUIFocusNative}}, -1, 9, 0, 1, -1},
        TabCase{"DisabledSkipsTheBookkeeping", {{kGUIFocusKeyboard, kGUIFocusKeyboard}}, 0, 9, 0, 0, -1}),
    [](const ::testing::TestParamInfo<TabCase>& info) { return std::string(info.param.name); });
