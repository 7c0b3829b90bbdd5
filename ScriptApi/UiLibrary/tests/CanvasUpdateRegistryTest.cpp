// The canvas update registry over script elements on a small hierarchy: stage order, rebuild-once,
// the refusals while a pass runs, destroyed entries and a throwing rebuild. Updates run through
// Canvas.willRenderCanvases, as the canvases raise it each frame.

#include "ScriptApi/UiLibrary/UI/CanvasUpdateRegistry.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Transform.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/TransformInternalCalls.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"
#include "ScriptApi/ValueTypeInternalCalls.h"

#include <gc/gc.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using OrvexEngine::Ref;
using OrvexEngine::UI::CanvasUpdate;
using OrvexEngine::UI::CanvasUpdateRegistry;
using OrvexEngine::UI::ICanvasElement;
using RecordingScripts::LogCapture;

// Indexed by the numeric value of CanvasUpdate, so the order has to follow the enumerators.
const char* const kStageNames[] = {"Prelayout", "Layout", "PostLayout", "PreRender", "LatePreRender"};

struct RegistryTestElement;
// One entry per Rebuild call, in call order, written as label and stage: "R.Layout".
std::vector<std::string> s_Rebuilds;
// Actions to run inside a rebuild, keyed by the same text as the log entries. A test uses them to
// register, remove or raise at one exact stage.
std::map<std::string, std::function<void(RegistryTestElement*, CanvasUpdate)>> s_OnRebuild;

struct RegistryTestElement : OrvexEngine::MonoBehaviour
{
    Managed::StringObject* m_Label;

    std::string Label() const { return Managed::StringToUTF8(m_Label); }
    void Rebuild(CanvasUpdate executing)
    {
        // Logged before the hook runs, so a rebuild whose hook raises an exception still leaves
        // its entry.
        s_Rebuilds.push_back(Label() + "." + kStageNames[static_cast<int>(executing)]);
        auto hook = s_OnRebuild.find(Label() + "." + kStageNames[static_cast<int>(executing)]);
        if (hook != s_OnRebuild.end())
            hook->second(this, executing);
    }
    // Gives the interface's get_transform a body of its own; the registration below publishes it
    // under the interface's name.
    Ref<OrvexEngine::Transform> Element_get_transform() const { return get_transform(); }
    // The reference turns false once the native object is destroyed, while this managed object can
    // still sit in a queue. That difference lets the registry skip dead entries.
    bool IsDestroyed() const { return !Ref<const RegistryTestElement>(this); }
    // The interface is attached by the class registration and not by C++ inheritance, so no
    // ordinary conversion exists. The cast keeps the object's address.
    ICanvasElement* AsElement() { return reinterpret_cast<ICanvasElement*>(this); }

    static void RegisterManagedClass()
    {
        using namespace Managed;
        ClassBuilder<RegistryTestElement>(RecordingScripts::kRecordingImage, "", "RegistryTestElement",
                                          ClassOf<OrvexEngine::MonoBehaviour>())
            .Interface(ClassOf<ICanvasElement>())
            .Field("m_Label", &RegistryTestElement::m_Label, kFieldPrivate)
            .Method<&RegistryTestElement::Rebuild>("Rebuild", kMethodPublic | kMethodVirtual)
            .Method<&RegistryTestElement::Element_get_transform>("get_transform", kMethodPublic | kMethodVirtual)
            .Method<&RegistryTestElement::IsDestroyed>("IsDestroyed", kMethodPublic | kMethodVirtual)
            .Done();
    }
};

class CanvasUpdateRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The library's classes come before the test element, whose registration refers to
        // ICanvasElement.
        RegisterUiLibraryClasses();
        Managed::ClassOf<RegistryTestElement>();
        ScriptComponentTest::EnsureLoadedManager();
        RegisterObjectInternalCalls();
        RegisterGameObjectInternalCalls();
        RegisterBehaviourInternalCalls();
        RegisterTransformInternalCalls();
        RegisterDebugInternalCalls();
        RegisterValueTypeInternalCalls();
        m_World = std::make_unique<RecordingScripts::RecordingWorld>();
        s_Rebuilds.clear();
        s_OnRebuild.clear();
        // Makes the registry exist before the test body, so creating it is no part of what a test
        // observes.
        CanvasUpdateRegistry::get_instance();
    }
    void TearDown() override
    {
        // Hooks go first: the update below may still rebuild leftover elements, and a live hook
        // could queue more work or raise again. The world is dropped last because those elements
        // live in it.
        s_OnRebuild.clear();
        OrvexEngine::Canvas::ForceUpdateCanvases(); // nothing stays queued for the next test
        m_World.reset();
    }

    RegistryTestElement* Make(const char* label, RegistryTestElement* parent = nullptr)
    {
        GameObject& made = m_World->MakeGameObject(label);
        // Throws if the parent wasn't created by Make in this test, since only those elements are
        // in the map.
        if (parent != nullptr)
            made.GetTransform().SetParent(&m_Natives.at(parent)->GetTransform());
        ::MonoBehaviour& native = m_World->AddBehaviour(made, Managed::ClassOf<RegistryTestElement>());
        auto* element = static_cast<RegistryTestElement*>(ScriptingWrapperFor(&native));
        element->m_Label = Managed::StringNew(label);
        // Remembers the native behaviour behind each element, so that a later Make can attach a
        // child to its transform.
        m_Natives[element] = &native;
        return element;
    }

    // Triggers one whole update on demand, so a test decides exactly when the queues are worked
    // off.
    static void Update() { OrvexEngine::Canvas::ForceUpdateCanvases(); }

    std::unique_ptr<RecordingScripts::RecordingWorld> m_World;
    std::map<RegistryTestElement*, ::MonoBehaviour*> m_Natives;
};

TEST_F(CanvasUpdateRegistryTest, EveryLayoutElementGetsAStageBeforeAnyGetsTheNextRootFirst)
{
    RegistryTestElement* root = Make("R");
    RegistryTestElement* child = Make("C", root);
    RegistryTestElement* grandchild = Make("G", child);
    // Registered deepest first, the reverse of the expected order. The result must therefore come
    // from sorting by depth in the hierarchy and not from the order of registration.
    for (RegistryTestElement* e : {grandchild, child, root})
        CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(e->AsElement());
    Update();
    // The stage is the outer loop: each element finishes Prelayout before the first one gets
    // Layout, so a parent's later stage can rely on its children's earlier one.
    EXPECT_EQ(s_Rebuilds, (std::vector<std::string>{"R.Prelayout", "C.Prelayout", "G.Prelayout", "R.Layout",
                                                    "C.Layout", "G.Layout", "R.PostLayout", "C.PostLayout",
                                                    "G.PostLayout"}));
    s_Rebuilds.clear();
    Update();
    // The first update emptied the queue, so an element has to register again to be rebuilt.
    EXPECT_TRUE(s_Rebuilds.empty());
}

TEST_F(CanvasUpdateRegistryTest, AGraphicMarkedDirtyThreeTimesRebuildsOncePerStage)
{
    RegistryTestElement* graphic = Make("A");
    for (int i = 0; i < 3; ++i)
        CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(graphic->AsElement());
    Update();
    // Three registrations collapse into one queue entry, which then passes through the two graphic
    // stages once each.
    EXPECT_EQ(s_Rebuilds, (std::vector<std::string>{"A.PreRender", "A.LatePreRender"}));
}

// The queues hash an engine object by its instance ID, read without a boxed result: once the
// queues have grown, marking allocates nothing on the collected heap.
TEST_F(CanvasUpdateRegistryTest, MarkingHashesByTheInstanceIDAndAllocatesNothingOnceWarm)
{
    std::vector<RegistryTestElement*> graphics;
    for (const char* label : {"A", "B", "C", "D"})
        graphics.push_back(Make(label));
    for (RegistryTestElement* graphic : graphics)
    {
        // The direct path has to agree with the general managed call; otherwise the same object
        // could land in a queue twice under two hashes.
        EXPECT_EQ(OrvexEngine::UI::ManagedHashCode(graphic), Managed::ObjectGetHashCode(graphic));
        EXPECT_EQ(OrvexEngine::UI::ManagedHashCode(graphic), graphic->GetInstanceID());
    }
    auto markAll = [&]
    {
        for (RegistryTestElement* graphic : graphics)
        {
            CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(graphic->AsElement());
            // The second mark of the same element takes the duplicate path, which must not
            // allocate either.
            CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(graphic->AsElement());
        }
    };
    // The warm-up round: the queues grow here, and the update empties them but leaves their
    // capacity for the measured round.
    markAll();
    Update();
    s_Rebuilds.clear();
    // This counter is the total ever allocated and doesn't fall when memory is collected. A
    // difference of 0 therefore means no allocation, not one that was already reclaimed.
    const size_t before = GC_get_total_bytes();
    markAll();
    EXPECT_EQ(GC_get_total_bytes() - before, 0u);
    Update();
    // Two graphic stages for four elements make 8 entries, although each element was marked twice.
    EXPECT_EQ(s_Rebuilds.size(), 2u * graphics.size());
}

TEST_F(CanvasUpdateRegistryTest, AThrowingLayoutIsLoggedAndTheElementStillGetsPostLayout)
{
    LogCapture log;
    RegistryTestElement* broken = Make("B");
    RegistryTestElement* other = Make("O");
    // Raises in the Layout stage alone, so the stages before and after it show how the pass
    // carries on.
    s_OnRebuild["B.Layout"] = [](RegistryTestElement*, CanvasUpdate) {
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_InvalidOperationException, "layout broke"));
    };
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(broken->AsElement());
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(other->AsElement());
    Update();
    // The message may be logged as an error or as an exception, so both kinds are added up. The
    // sum has to be 1: reported, and not reported twice.
    int logged = 0;
    for (const std::string& message : LogCapture::Messages(kLogTypeError))
        logged += message.find("layout broke") != std::string::npos;
    for (const auto& entry : LogCapture::Entries())
        logged += entry.type == kLogTypeException && entry.message.find("layout broke") != std::string::npos;
    EXPECT_EQ(logged, 1);
    // The exception ends only that one call: the same element still gets its next stage, and the
    // other element still gets Layout.
    EXPECT_NE(std::find(s_Rebuilds.begin(), s_Rebuilds.end(), "B.PostLayout"), s_Rebuilds.end());
    EXPECT_NE(std::find(s_Rebuilds.begin(), s_Rebuilds.end(), "O.Layout"), s_Rebuilds.end());
    // The flag has to be cleared even after an exception, or later registrations would be refused
    // as if a pass were still running.
    EXPECT_FALSE(CanvasUpdateRegistry::IsRebuildingLayout());
}

TEST_F(CanvasUpdateRegistryTest, AGraphicRegisteringDuringTheGraphicPassGetsTheErrorAndNoSecondRebuild)
{
    LogCapture log;
    RegistryTestElement* graphic = Make("A");
    // The element registers itself again from inside its own rebuild, while the graphic queue is
    // being worked through.
    s_OnRebuild["A.PreRender"] = [](RegistryTestElement* self, CanvasUpdate) {
        EXPECT_TRUE(CanvasUpdateRegistry::IsRebuildingGraphics());
        CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(self->AsElement());
    };
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(graphic->AsElement());
    Update();
    // Both stages run once: the refused registration neither repeats a stage nor cuts the pass
    // short.
    EXPECT_EQ(s_Rebuilds, (std::vector<std::string>{"A.PreRender", "A.LatePreRender"}));
    const std::vector<std::string> errors = LogCapture::Messages(kLogTypeError);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("for graphic rebuild while we are already inside a graphic rebuild loop. This is not "
                             "supported."),
              std::string::npos);
    // Position 0, so the message has to start with these words; the check above looks only for the
    // later part, which leaves the element's description free.
    EXPECT_EQ(errors[0].find("Trying to add "), 0u);
    s_Rebuilds.clear();
    // The refused request isn't kept for later either, so this update has nothing to do.
    Update();
    EXPECT_TRUE(s_Rebuilds.empty());
}

TEST_F(CanvasUpdateRegistryTest, AControlRemovedDuringItsLayoutGetsTheErrorAndStaysQueued)
{
    LogCapture log;
    RegistryTestElement* control = Make("S");
    // Tries to leave the queue in the first stage, while the registry is still going through it.
    s_OnRebuild["S.Prelayout"] = [](RegistryTestElement* self, CanvasUpdate) {
        CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(self->AsElement());
    };
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(control->AsElement());
    Update();
    // Layout and PostLayout still run, which shows that the refused removal left the element in
    // the queue.
    EXPECT_EQ(s_Rebuilds, (std::vector<std::string>{"S.Prelayout", "S.Layout", "S.PostLayout"}));
    const std::vector<std::string> errors = LogCapture::Messages(kLogTypeError);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("from rebuild list while we are already inside a rebuild loop. This is not supported."),
              std::string::npos);
}

TEST_F(CanvasUpdateRegistryTest, ADestroyedQueuedElementIsSkippedSilently)
{
    LogCapture log;
    RegistryTestElement* gone = Make("X");
    RegistryTestElement* kept = Make("K");
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(gone->AsElement());
    // Queued for both kinds of rebuild, so the skipping is tested in the layout pass and in the
    // graphic pass.
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(gone->AsElement());
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(kept->AsElement());
    // Destroys the native side at once, before the update, while the queues still hold the managed
    // element.
    OrvexEngine::Object::DestroyImmediate(Ref<OrvexEngine::Object>(gone));
    Update();
    EXPECT_EQ(s_Rebuilds, (std::vector<std::string>{"K.PreRender", "K.LatePreRender"}));
    // A queued element that dies before its rebuild is an ordinary event, so it must not log an
    // error.
    EXPECT_TRUE(LogCapture::Messages(kLogTypeError).empty());
}

TEST_F(CanvasUpdateRegistryTest, WorkQueuedDuringThePassesLandsInThisOrTheNextUpdate)
{
    RegistryTestElement* first = Make("F");
    RegistryTestElement* late = Make("L");
    RegistryTestElement* graphic = Make("P");
    // Queued for layout during the layout pass: rebuilt in the remaining stages of this update.
    s_OnRebuild["F.Prelayout"] = [late, graphic](RegistryTestElement*, CanvasUpdate) {
        CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(late->AsElement());
        // Allowed during the layout pass, because the graphic pass comes later in the same update.
        // P therefore rebuilds without waiting.
        CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(graphic->AsElement());
    };
    // Queued for layout during the graphic pass: waits for the next update.
    s_OnRebuild["P.PreRender"] = [first](RegistryTestElement*, CanvasUpdate) {
        // Not refused, since only the graphic queue is closed during the graphic pass. The layout
        // stages are already over, so the entry stays for the next update.
        CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(first->AsElement());
    };
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(first->AsElement());
    Update();
    // L was added while Prelayout was running and still gets that stage after F, so the pass also
    // reaches entries appended behind the current one.
    EXPECT_EQ(s_Rebuilds, (std::vector<std::string>{"F.Prelayout", "L.Prelayout", "F.Layout", "L.Layout",
                                                    "F.PostLayout", "L.PostLayout", "P.PreRender",
                                                    "P.LatePreRender"}));
    // Without this, the second update's F.Prelayout would queue L and P again and their entries
    // would join the expected list.
    s_OnRebuild.clear();
    s_Rebuilds.clear();
    Update();
    // F is here only because P's rebuild queued it in the previous update. L and P don't return,
    // since they were finished there.
    EXPECT_EQ(s_Rebuilds, (std::vector<std::string>{"F.Prelayout", "F.Layout", "F.PostLayout"}));
}
} // namespace
