// The first calls of script behaviours through the frame driver: Awake, OnEnable, the delayed
// Start, the per-frame calls, and what disabling, throwing and the kind of script change.

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/RecordingScripts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace RecordingScripts;
using Log = std::vector<std::string>;

// Script action that switches the behaviour off from inside its own call. Set on Awake, it makes
// the activation continue with a behaviour whose state has changed underneath it.
Managed::ObjectHeader* DisableSelf(RecordingCall& call)
{
    call.Behaviour()->SetEnabled(false);
    return nullptr;
}

Managed::ObjectHeader* Throw(RecordingCall&)
{
    // No return follows, so the function relies on ThrowFromScript not coming back.
    ThrowFromScript("thrown by the script");
}

// How many entries of the log equal `entry`.
int Count(const Log& log, const std::string& entry)
{
    // Cast to int so that comparisons with plain integer literals do not mix signed and unsigned
    // values.
    return int(std::count(log.begin(), log.end(), entry));
}

// One row of the table below. The steps are data, so a new situation needs only a maker and its
// expected logs, while LifecycleTest runs the same frames and checks for each row.
struct LifecycleCase
{
    // Becomes part of the generated test name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    // Makes the object(s) of the case in `world`; returns the object the case destroys at the end
    // (null: nothing destroyed by the case).
    std::function<Object*(RecordingWorld& world)> make;
    // The log after making and two frames; phase markers included.
    Log expectedAfterFrames;
    // What the destruction at the end adds (empty without destruction).
    Log expectedAtDestruction;
};

// Two frames in which no script method is called, nine markers each. Cases with inactive scripts
// append this list, so one stray call anywhere in the frames makes the comparison fail.
const Log kTwoPlainFrames = {"frame 1", "pass4",     "fixed",  "pass1",   "update",    "pass2",
                             "late",    "pass2late", "pass32", "frame 2", "pass4",     "fixed",
                             "pass1",   "update",    "pass2",  "late",    "pass2late", "pass32"};

Log Concat(std::initializer_list<Log> parts)
{
    // Keeps the order of the parts. Two creation entries followed by kTwoPlainFrames give 2 + 18 =
    // 20 entries.
    Log out;
    for (const Log& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Must stay below kTwoPlainFrames and Concat's inputs: namespace-level objects in one source file
// are initialized from top to bottom, and several rows copy that list while the table is built.
const LifecycleCase kLifecycleCases[] = {
    {"EnabledGetsAwakeOnEnableThenMainAndStartAtTheNextStartupPassThenUpdates",
     [](RecordingWorld& world) -> Object*
     {
         // Awake and OnEnable run inside this call, hence their place before "frame 1". Main and
         // Start wait for pass4 of the first frame and do not come again in the second.
         world.AddBehaviour(world.MakeGameObject("A"), RecordingMainBehaviourClass(), "A");
         return nullptr;
     },
     {"A.Awake",       "A.OnEnable", "frame 1", "pass4",    "A.Main",       "A.Start",       "fixed",
      "A.FixedUpdate", "pass1",      "update",  "A.Update", "pass2",        "late",          "A.LateUpdate",
      "pass2late",     "pass32",     "frame 2", "pass4",    "fixed",        "A.FixedUpdate", "pass1",
      "update",        "A.Update",   "pass2",   "late",     "A.LateUpdate", "pass2late",     "pass32"},
     {}},
    {"AwakeThatDisablesGetsOnDisableButNoOnEnableOrStart",
     [](RecordingWorld& world) -> Object*
     {
         // Has to be set before the behaviour is added, because Awake already runs during
         // AddBehaviour.
         SetAction("A.Awake", &DisableSelf);
         world.AddBehaviour(world.MakeGameObject("A"), RecordingBehaviourClass(), "A");
         return nullptr;
     },
     Concat({{"A.Awake", "A.OnDisable"}, kTwoPlainFrames}),
     {}},
    {"DisabledAtLoadGetsAwakeOnly",
     [](RecordingWorld& world) -> Object*
     {
         // The false creates the behaviour disabled. Awake still runs, but OnEnable, Start and the
         // updates do not.
         world.AddBehaviour(world.MakeGameObject("A"), RecordingBehaviourClass(), "A", false);
         return nullptr;
     },
     Concat({{"A.Awake"}, kTwoPlainFrames}),
     {}},
    {"DisabledBeforeStartThenEnabledGetsStartOnce",
     [](RecordingWorld& world) -> Object*
     {
         // Stays enabled throughout, to show where a neighbour's update falls: A.Update keeps
         // coming before B.Update although B leaves and rejoins.
         MonoBehaviour& a = world.AddBehaviour(world.MakeGameObject("A"), RecordingUpdateOnlyClass(), "A");
         (void)a;
         MonoBehaviour& b = world.AddBehaviour(world.MakeGameObject("B"), RecordingBehaviourClass(), "B");
         // Switching off and on before the first frame gives B a second OnEnable. The expected log
         // still has a single B.Start, so enabling twice must not lead to two starts.
         b.SetEnabled(false);
         b.SetEnabled(true);
         return nullptr;
     },
     {"B.Awake",       "B.OnEnable",    "B.OnDisable", "B.OnEnable", "frame 1",  "pass4",    "B.Start",
      "fixed",         "B.FixedUpdate", "pass1",       "update",     "A.Update", "B.Update", "pass2",
      "late",          "B.LateUpdate",  "pass2late",   "pass32",     "frame 2",  "pass4",    "fixed",
      "B.FixedUpdate", "pass1",         "update",      "A.Update",   "B.Update", "pass2",    "late",
      "B.LateUpdate",  "pass2late",     "pass32"},
     {}},
    {"AwakeThatThrowsDisablesTheBehaviour",
     [](RecordingWorld& world) -> Object*
     {
         // The expected log equals that of the Awake that disables itself: the exception ends in
         // OnDisable, with no OnEnable and no Start.
         SetAction("A.Awake", &Throw);
         world.AddBehaviour(world.MakeGameObject("A"), RecordingBehaviourClass(), "A");
         return nullptr;
     },
     Concat({{"A.Awake", "A.OnDisable"}, kTwoPlainFrames}),
     {}},
    {"ScriptableObjectGetsAwakeAndOnEnableAtLoadAndOnDisableAndOnDestroyAtDestruction",
     [](RecordingWorld& world) -> Object* { return &world.MakeScriptableObject(RecordingAssetClass(), "S"); },
     Concat({{"S.Awake", "S.OnEnable"}, kTwoPlainFrames}),
     {"S.OnDisable", "S.OnDestroy"}},
    {"PersistentUnsharedStateMachineBehaviourGetsNothing",
     [](RecordingWorld& world) -> Object*
     {
         MonoBehaviour& template_ = world.MakeUnattached(RecordingStateMachineClass(), "T", true);
         // The flag is set before AfterLoad, which is the step that would otherwise bring the
         // script to life.
         Object::SetPersistentFlag(&template_, true);
         world.MakeGameObject("Holder").AddComponentEntryQuiet(template_);
         template_.AfterLoad(0);
         // Returned so that the destruction is checked as well. A script that received no Awake
         // must not receive OnDisable or OnDestroy either.
         return &template_;
     },
     kTwoPlainFrames,
     {}},
};

class LifecycleTest : public ::testing::TestWithParam<LifecycleCase>
{
};

TEST_P(LifecycleTest, CallSequence)
{
    const LifecycleCase& c = GetParam();
    LogCapture capture;
    RecordingWorld world;
    Object* destroyed = c.make(world);
    // Attached after the objects are made, and to the same log the scripts write to. Creation
    // calls therefore precede "frame 1", and later script calls sit between the markers of their
    // phase.
    world.Driver().SetPhaseLog(&CallLog());
    world.Driver().RunFrames(2);
    EXPECT_EQ(c.expectedAfterFrames, CallLog());

    // Only rows that return an object reach this comparison; for the others the second expected
    // log is not looked at.
    if (destroyed != nullptr)
    {
        CallLog().clear();
        // Detached so that the log after the destruction holds script calls alone.
        world.Driver().SetPhaseLog(nullptr);
        RecordingWorld::Destroy(*destroyed);
        EXPECT_EQ(c.expectedAtDestruction, CallLog());
    }
}

INSTANTIATE_TEST_SUITE_P(MonoBehaviour, LifecycleTest, ::testing::ValuesIn(kLifecycleCases),
                         [](const ::testing::TestParamInfo<LifecycleCase>& info) { return info.param.name; });

class MonoBehaviourLifecycleTest : public ::testing::Test
{
protected:
    // Declared before the world, so it is destroyed after it and is still in place while the
    // world's objects go away.
    LogCapture m_Capture;
    RecordingWorld m_World;
};

TEST_F(MonoBehaviourLifecycleTest, AwakeThatThrowsIsLoggedAgainstTheBehaviourAndLeavesItDisabled)
{
    SetAction("A.Awake", &Throw);
    // Static because the lambda below captures nothing and can only reach objects of static
    // storage. It outlives the test, which is why it is cleared before use.
    static std::vector<int> contexts;
    contexts.clear();
    SetScriptingExceptionLogObserver([](const std::string&, const std::string&, int id)
                                     { contexts.push_back(id); });
    MonoBehaviour& a = m_World.AddBehaviour(m_World.MakeGameObject("A"), RecordingBehaviourClass(), "A");
    // Removed before the checks, so a failing one cannot leave the observer installed for later
    // tests.
    SetScriptingExceptionLogObserver(nullptr);
    EXPECT_FALSE(a.GetEnabled());
    // The flag is set even though Awake threw: it tells that the call was made, not that it
    // succeeded, so a later enable has no reason to repeat Awake.
    EXPECT_TRUE(a.GetDidAwake());
    EXPECT_EQ(1u, LogCapture::Messages(kLogTypeException).size());
    EXPECT_EQ((std::vector<int>{a.GetInstanceID()}), contexts);
}

// A behaviour enabled in another's Update gets Start in the mode-2 pass right after Update, before
// its own first LateUpdate, in the same frame.
TEST_F(MonoBehaviourLifecycleTest, EnabledDuringAnothersUpdateStartsInTheSameFramesUpdatePass)
{
    // Created disabled, so it has had Awake but not OnEnable when the frame begins. The action
    // below holds a reference to it, so it must stay alive while A updates.
    MonoBehaviour& b =
        m_World.AddBehaviour(m_World.MakeGameObject("B"), RecordingBehaviourClass(), "B", false);
    m_World.AddBehaviour(m_World.MakeGameObject("A"), RecordingUpdateOnlyClass(), "A");
    SetAction("A.Update",
              [&b](RecordingCall&) -> Managed::ObjectHeader*
              {
                  b.SetEnabled(true);
                  return nullptr;
              });
    m_World.Driver().SetPhaseLog(&CallLog());
    m_World.Driver().RunFrame();
    // B.OnEnable appears right after A.Update because it runs inside that call. B.Update is
    // absent: B was enabled when the update calls of this frame were already under way.
    const Log expected = {"B.Awake", "frame 1",      "pass4",      "fixed", "pass1",
                          "update",  "A.Update",     "B.OnEnable", "pass2", "B.Start",
                          "late",    "B.LateUpdate", "pass2late",  "pass32"};
    EXPECT_EQ(expected, CallLog());
}

TEST_F(MonoBehaviourLifecycleTest, StartRunsOnDemandBeforeTheFirstUpdateWhenNoPassCameFirst)
{
    MonoBehaviour& a = m_World.AddBehaviour(m_World.MakeGameObject("A"), RecordingBehaviourClass(), "A");
    CallLog().clear();
    // Calls the update directly, with no startup pass before it. The behaviour must then run its
    // own Start first, since a script may rely on Start having prepared its fields.
    a.CallUpdateMethod(0);
    EXPECT_EQ((Log{"A.Start", "A.Update"}), CallLog());
    // The pending delayed Start finds it started.
    m_World.Driver().RunFrame();
    // The log was not cleared after the direct call, so a count of one covers both the Start on
    // demand and the one still queued.
    EXPECT_EQ(1, Count(CallLog(), "A.Start"));
}

TEST_F(MonoBehaviourLifecycleTest, DeactivatingTheGameObjectCallsOnDisableAndReactivatingOnEnableWithoutAwake)
{
    GameObject& gameObject = m_World.MakeGameObject("A");
    m_World.AddBehaviour(gameObject, RecordingBehaviourClass(), "A");
    // Lets Start and the first updates happen before the log is cleared, so they cannot mix with
    // the calls under test.
    m_World.Driver().RunFrame();
    CallLog().clear();
    gameObject.Deactivate();
    // A frame while the object is inactive. A behaviour still registered for updates would leave
    // its entries between OnDisable and OnEnable.
    m_World.Driver().RunFrame();
    gameObject.Activate();
    EXPECT_EQ((Log{"A.OnDisable", "A.OnEnable"}), CallLog());
}

TEST_F(MonoBehaviourLifecycleTest, DestroyingABehaviourOnAGameObjectCallsOnDisableThenOnDestroy)
{
    MonoBehaviour& a = m_World.AddBehaviour(m_World.MakeGameObject("A"), RecordingBehaviourClass(), "A");
    m_World.Driver().RunFrame();
    CallLog().clear();
    RecordingWorld::Destroy(a);
    EXPECT_EQ((Log{"A.OnDisable", "A.OnDestroy"}), CallLog());
    // Runs a frame after the destruction: the count must stay at two, which shows that the update
    // lists no longer hold the destroyed behaviour.
    m_World.Driver().RunFrame();
    EXPECT_EQ(2u, CallLog().size());
}

TEST_F(MonoBehaviourLifecycleTest, SecondDestructionDuringOnDestroyIsRefused)
{
    MonoBehaviour& a = m_World.AddBehaviour(m_World.MakeGameObject("A"), RecordingBehaviourClass(), "A");
    SetAction("A.OnDestroy",
              [&a](RecordingCall&) -> Managed::ObjectHeader*
              {
                  // Re-enters the destruction from within the script's OnDestroy. If it were not
                  // refused, OnDestroy would run again and call this action again, without an end.
                  a.WillDestroy();
                  return nullptr;
              });
    RecordingWorld::Destroy(a);
    EXPECT_EQ(
        (Log{
            "DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour"}),
        LogCapture::Messages(kLogTypeError));
    EXPECT_EQ(1, Count(CallLog(), "A.OnDestroy"));
}

TEST_F(MonoBehaviourLifecycleTest, ScriptDestroyingItsOwnObjectInAwakeStopsTheActivation)
{
    SetAction("A.Awake",
              [](RecordingCall& call) -> Managed::ObjectHeader*
              {
                  // The native object goes away while its own Awake is still on the call stack.
                  // The activation must notice this on return and not touch the behaviour again.
                  RecordingWorld::Destroy(*call.Behaviour());
                  return nullptr;
              });
    // The returned reference is ignored on purpose, as it names an object that no longer exists.
    m_World.AddBehaviour(m_World.MakeGameObject("A"), RecordingBehaviourClass(), "A");
    m_World.Driver().RunFrame();
    EXPECT_EQ(0, Count(CallLog(), "A.OnEnable"));
    EXPECT_EQ(0, Count(CallLog(), "A.Start"));
    EXPECT_EQ(0, Count(CallLog(), "A.Update"));
}

TEST_F(MonoBehaviourLifecycleTest, ExecutionOrderSortsTheUpdatesOfDifferentScripts)
{
    Managed::ClassRecord* early = MakeRecordingClass("RecordingEarlyUpdate", {{"Update"}});
    // Set before the behaviours are added. L is added first, yet E must update first because -5
    // sorts before the order of the other script.
    RecordingWorld::ScriptFor(early)->SetExecutionOrder(-5);
    m_World.AddBehaviour(m_World.MakeGameObject("L"), RecordingUpdateOnlyClass(), "L");
    m_World.AddBehaviour(m_World.MakeGameObject("E"), early, "E");
    m_World.Driver().RunFrame();
    EXPECT_EQ((Log{"E.Update", "L.Update"}), CallLog());
    // Puts the order back so that the -5 does not stay on the script after this test.
    RecordingWorld::ScriptFor(early)->SetExecutionOrder(0);
}

TEST_F(MonoBehaviourLifecycleTest, NamesComeFromTheGameObjectOrTheOwnField)
{
    MonoBehaviour& attached =
        m_World.AddBehaviour(m_World.MakeGameObject("Holder"), RecordingBehaviourClass());
    EXPECT_STREQ("Holder", attached.GetName());
    // An attached behaviour has no name of its own to change: the new name goes to the game
    // object, and so to everything else that reads the name from it.
    attached.SetName("Renamed");
    EXPECT_STREQ("Renamed", attached.GetGameObject().GetName());

    MonoBehaviour& asset = m_World.MakeScriptableObject(RecordingAssetClass());
    EXPECT_STREQ("", asset.GetName());
    asset.SetName("Asset");
    EXPECT_STREQ("Asset", asset.GetName());
    EXPECT_EQ("RecordingAsset", asset.GetScriptClassName());
    // The full name equals the short one here, so no namespace is put in front when the class has
    // none.
    EXPECT_EQ("RecordingAsset", asset.GetScriptFullClassName());
}

TEST_F(MonoBehaviourLifecycleTest, RebindingAnotherScriptKeepsManagerMembershipWithTheNewInstance)
{
    MonoBehaviour& a = m_World.AddBehaviour(m_World.MakeGameObject("A"), RecordingBehaviourClass(), "A");
    m_World.Driver().RunFrame();
    CallLog().clear();
    Managed::ObjectHeader* before = a.GetInstance();
    // Replaces the script of a running behaviour: the old instance must be let go, a new one
    // bound, and the place in the update lists kept.
    a.SetScript(RecordingWorld::ScriptFor(RecordingUpdateOnlyClass())->GetInstanceID());
    EXPECT_NE(before, a.GetInstance());
    // The old managed object may still be referenced by scripts. Clearing its native pointer keeps
    // such a reference from reaching a behaviour that now belongs to another instance.
    EXPECT_EQ(nullptr, GetCachedNativePointer(before));
    EXPECT_TRUE(a.IsAddedToManager());
    m_World.Driver().RunFrame();
    // OnDisable of the old instance on the way out; the new one only updates.
    EXPECT_EQ((Log{"A.OnDisable", "A.Update"}), CallLog());
}

TEST_F(MonoBehaviourLifecycleTest, MissingScriptGetsNoInstanceAndNoCalls)
{
    MonoBehaviour& a = m_World.AddBehaviour(m_World.MakeGameObject("A"), nullptr, "A");
    // Instance ID 0 refers to no script. The result is one warning and a behaviour without an
    // instance, not an error.
    a.SetScript(0);
    EXPECT_EQ(nullptr, a.GetInstance());
    EXPECT_EQ((std::vector<std::string>{"The referenced script on this Behaviour is missing!"}),
              LogCapture::Messages(kLogTypeWarning));
    // Checks that the frame driver copes with a behaviour that has no instance to call.
    m_World.Driver().RunFrame();
    EXPECT_TRUE(CallLog().empty());
}
} // namespace
