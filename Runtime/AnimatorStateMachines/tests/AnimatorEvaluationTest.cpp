// The evaluation of bound animators, on controllers the builder compiles from their sources and
// clips of constant float curves: triggers firing transitions and being consumed, transitions
// blending two clips, layers laid over the output values, curve-driven parameters, clip-info
// records, 100 evaluations that allocate nothing, and constant transform curves pruned against
// the scene.

#include "Runtime/AnimatorStateMachines/tests/BindingTestSupport.h"

#include "PlayerData/Builder/Internal/ControllerMaking.h"
#include "PlayerData/Builder/Internal/JsonValue.h"
#include "Runtime/AnimatorStateMachines/AnimatorCurveBindings.h"
#include "Runtime/AnimatorStateMachines/Core/ControllerEvaluation.h"
#include "Runtime/AnimatorStateMachines/Core/StateMachineEvaluation.h"
#include "Runtime/ObjectModel/Memory/Internal/LabelRecorder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace
{
using namespace BindingTest;

constexpr uint16_t kLightClass = 108;

// A clip of constant floats on "Box": "m_A" and, when given, "m_B".
ClipSpec FloatClip(const char* name, float a, float b = -1.0f)
{
    ClipSpec clipSpec{name, {Bind("Box", CRCKey("m_A"), kLightClass)}, 0, {a}};
    // A negative b stands for no second curve, so m_B can be given zero but no negative value.
    if (b >= 0.0f)
    {
        clipSpec.bindings.push_back(Bind("Box", CRCKey("m_B"), kLightClass));
        clipSpec.constants.push_back(b);
    }
    return clipSpec;
}

// Order of use: Clip for the clips a controller names, then Make, then Frame. Make resolves motion
// names against the IDs Clip stored, and the accessors below need the player Make creates.
class EvaluationTest : public ::testing::Test
{
protected:
    void SetUp() override { AnimatorTest::EnsureClassesRegistered(); }

    AnimationClip& Clip(const ClipSpec& clipSpec)
    {
        AnimationClip& clip = m_Clips.Make(clipSpec);
        // Each constant curve starts and stops at its value.
        auto& muscle = const_cast<ClipMuscleConstant&>(*clip.GetMuscleClip());
        // GetMuscleClip hands out const data, so the cast lets the test fill in start and stop
        // values. The additive layer test rests on them: its offset is measured from the start
        // value.
        muscle.m_ValueArrayDelta.Resize(clipSpec.constants.size(), &clip.GetClipAllocator());
        for (size_t i = 0; i < clipSpec.constants.size(); ++i)
            muscle.m_ValueArrayDelta[i] = ValueDelta{clipSpec.constants[i], clipSpec.constants[i]};
        m_ClipIDs[clipSpec.name] = clip.GetInstanceID();
        return clip;
    }
    // The source is the bare value of the controller key; the wrapping object is added here.
    // ASSERT macros return from the function they stand in, so this has to return void.
    void Make(const std::string& source)
    {
        JsonValue make;
        std::string error;
        ASSERT_TRUE(JsonValue::Parse("{\"controller\": " + source + "}", make, error)) << error;
        // An unknown name fails, but a name stored with ID 0 succeeds, which is how a test gives a
        // blend tree a leaf without a clip.
        auto resolve = [this](const std::string& name, int32_t& id) {
            const auto found = m_ClipIDs.find(name);
            if (found == m_ClipIDs.end())
                return false;
            id = found->second;
            return true;
        };
        ASSERT_TRUE(MakeController(*m_Controller, make, resolve, error)) << error;
        m_Controller->AfterLoad(0);
        m_Player = std::make_unique<Player>(*m_Controller);
    }
    Animator& A() { return **m_Player; }
    float Output(const char* attribute)
    {
        // The lookup takes two steps: the attribute's hash finds the entry in the clip set's value
        // array, and that entry's m_Index gives the slot among the floats. The entry's own
        // position is not the slot.
        const ControllerClipSet* set = A().GetClipSet();
        const uint32_t index = FindValueIndex(set->m_BindingValueConstant, CRCKey(attribute));
        EXPECT_NE(index, kValueIndexNone) << attribute;
        const uint32_t slot = set->m_BindingValueConstant->m_ValueArray[index].m_Index;
        return A().GetBindings().m_AvatarOutput->m_ValuesOutput->m_FloatValues[slot];
    }
    // Index i follows the layers in the tests' sources: with Base Layer and Arms, 0 is the first
    // one's machine and 1 the second's.
    StateMachineMemory& Machine(uint32_t i) { return m_Player->Machine(i); }
    StateMachineOutput& MachineOutput(uint32_t i) { return *m_Player->Workspace()->m_StateMachineOutput[i]; }
    bool Trigger(const char* name)
    {
        bool value = false;
        A().GetBool(CRCKey(name), value);
        return value;
    }
    void Frame(float dt) { m_Player->Frame(dt); }

    // Members are destroyed in reverse order: the player goes first, while the controller and the
    // clips it plays still exist.
    Clips m_Clips;
    ControllerTest::ControllerHolder m_Controller;
    std::map<std::string, int32_t> m_ClipIDs;
    std::unique_ptr<Player> m_Player;
};

// States are numbered in list order, so Idle is 0 and Jump is 1. The transition names no exit
// time, so the trigger alone starts it, and at 0.1 s a frame its 0.4 s move the weight by a
// quarter each frame.
const char* const kTwoStates = R"({
  "parameters": [{"name": "Jump", "kind": "trigger"}],
  "layers": [{"name": "Base Layer", "stateMachine": {"default": "Idle", "states": [
    {"name": "Idle", "motion": "One", "transitions": [
      {"to": "Jump", "duration": 0.4, "conditions": [{"parameter": "Jump"}]}]},
    {"name": "Jump", "motion": "Two"}]}}]})";

// Timeline in frames of 0.1 s: frame 1 plays Idle, frame 2 starts the transition at weight 0,
// frames 3 to 5 stand at 0.25, 0.5 and 0.75, and frame 6 completes it.
TEST_F(EvaluationTest, ATriggerStartsTheTransitionAndTheClipsBlendByItsWeight)
{
    Clip(FloatClip("One", 1.0f));
    Clip(FloatClip("Two", 3.0f, 5.0f));
    Make(kTwoStates);
    Frame(0.1f);
    // One clip at full weight: straight into the output, the value it leaves alone at its default.
    EXPECT_FLOAT_EQ(Output("m_A"), 1.0f);
    EXPECT_FLOAT_EQ(Output("m_B"), 0.0f);
    EXPECT_EQ(MachineOutput(0).m_CurrentState.m_MessageFlags, 25u);
    ASSERT_EQ(A().SetTrigger(CRCKey("Jump")), kParameterDone);
    Frame(0.1f);
    EXPECT_FALSE(Trigger("Jump")) << "consumed by the transition it fired";
    EXPECT_TRUE(Machine(0).m_InTransition);
    EXPECT_EQ(MachineOutput(0).m_NextState.m_MessageFlags, 25u);
    // The frame that starts a timed transition does not advance it, so the blend is still all
    // Idle.
    EXPECT_FLOAT_EQ(MachineOutput(0).m_TransitionWeight, 0.0f);
    Frame(0.1f); // a quarter of the 0.4 s transition
    EXPECT_NEAR(MachineOutput(0).m_TransitionWeight, 0.25f, 1e-5f);
    // 0.75 * 1 + 0.25 * 3 = 1.5.
    EXPECT_NEAR(Output("m_A"), 0.75f * 1.0f + 0.25f * 3.0f, 1e-5f);
    const animation::ControllerWorkspace& ws = *m_Player->Workspace();
    ASSERT_EQ(ws.m_ClipInfoCount, 2u);
    EXPECT_NEAR(ws.m_ClipInfoArray[0].m_Weight, 0.75f, 1e-5f);
    EXPECT_NEAR(ws.m_ClipInfoArray[1].m_Weight, 0.25f, 1e-5f);
    EXPECT_EQ(ws.m_ClipInfoArray[1].m_StateFullPathID, CRCKey("Base Layer.Jump"));
    for (int i = 0; i < 3; ++i)
        Frame(0.1f);
    EXPECT_FALSE(Machine(0).m_InTransition);
    EXPECT_EQ(Machine(0).m_CurrentStateIndex, 1);
    EXPECT_FLOAT_EQ(Output("m_A"), 3.0f);
    EXPECT_FLOAT_EQ(Output("m_B"), 5.0f);
}

// The source gives no duration, which counts as zero. A timed transition starts at weight 0, but
// this one is at weight 1 in the frame it fires, with Run already the current state and its value
// 3 in the output.
TEST_F(EvaluationTest, ADurationOfZeroCompletesInItsFrame)
{
    Clip(FloatClip("One", 1.0f));
    Clip(FloatClip("Two", 3.0f));
    Make(R"({"parameters": [{"name": "Go", "kind": "bool"}],
      "layers": [{"name": "Base Layer", "stateMachine": {"default": "Idle", "states": [
        {"name": "Idle", "motion": "One", "transitions": [{"to": "Run", "conditions": [{"parameter": "Go"}]}]},
        {"name": "Run", "motion": "Two"}]}}]})");
    Frame(0.1f);
    A().SetBool(CRCKey("Go"), true);
    Frame(0.1f);
    EXPECT_FLOAT_EQ(MachineOutput(0).m_TransitionWeight, 1.0f);
    EXPECT_EQ(MachineOutput(0).m_CurrentState.m_MessageFlags, 26u);
    EXPECT_EQ(Machine(0).m_CurrentStateIndex, 1);
    EXPECT_FALSE(Machine(0).m_InTransition);
    EXPECT_FLOAT_EQ(Output("m_A"), 3.0f);
}

// Triggers are cleared after the machines have run. If the first machine cleared Fire as it took
// its transition, Arms would find it false and stay in Rest.
TEST_F(EvaluationTest, ATriggerStaysTrueForLaterMachinesThatFrameAndUnfiredOnesKeepIt)
{
    Clip(FloatClip("One", 1.0f));
    Clip(FloatClip("Two", 3.0f));
    // Both layers' machines test "Fire"; "Hold" is only tested with a bool that stays false.
    Make(R"({"parameters": [{"name": "Fire", "kind": "trigger"}, {"name": "Hold", "kind": "trigger"},
                            {"name": "Never", "kind": "bool"}],
      "layers": [
        {"name": "Base Layer", "stateMachine": {"default": "Idle", "states": [
          {"name": "Idle", "motion": "One", "transitions": [
            {"to": "Shot", "duration": 0.5, "conditions": [{"parameter": "Fire"}]},
            {"to": "Shot", "conditions": [{"parameter": "Hold"}, {"parameter": "Never"}]}]},
          {"name": "Shot", "motion": "Two"}]}},
        {"name": "Arms", "weight": 0, "stateMachine": {"default": "Rest", "states": [
          {"name": "Rest", "motion": "One", "transitions": [
            {"to": "Aim", "duration": 0.5, "conditions": [{"parameter": "Fire"}]}]},
          {"name": "Aim", "motion": "Two"}]}}]})");
    Frame(0.1f);
    A().SetTrigger(CRCKey("Fire"));
    A().SetTrigger(CRCKey("Hold"));
    Frame(0.1f);
    EXPECT_TRUE(Machine(0).m_InTransition);
    EXPECT_TRUE(Machine(1).m_InTransition) << "the second machine saw the trigger the first one fired on";
    EXPECT_FALSE(Trigger("Fire"));
    EXPECT_TRUE(Trigger("Hold")) << "tested only by a transition that did not fire";
}

// Base Layer gives m_A the value 1. Over holds 3 but weighs 0 at first, and Add holds 3 from a
// start of 3, so its share is 0.5 * (3 - 3) = 0.
TEST_F(EvaluationTest, LayersLayOverTheOutputByWeightAndMode)
{
    Clip(FloatClip("One", 1.0f));
    Clip(FloatClip("Two", 3.0f, 5.0f));
    Make(R"({"parameters": [],
      "layers": [
        {"name": "Base Layer", "stateMachine": {"default": "Idle", "states": [{"name": "Idle", "motion": "One"}]}},
        {"name": "Over", "weight": 0, "stateMachine": {"default": "S", "states": [{"name": "S", "motion": "Two"}]}},
        {"name": "Add", "weight": 0.5, "blending": "additive",
         "stateMachine": {"default": "S", "states": [{"name": "S", "motion": "Two"}]}}]})");
    Frame(0.1f);
    // The override layer at weight 0 changes nothing; the additive one adds half of its clip's
    // offset from its start (a constant clip starts where it stays: nothing).
    EXPECT_FLOAT_EQ(Output("m_A"), 1.0f);
    EXPECT_FLOAT_EQ(Output("m_B"), 0.0f);
    // Layer 1 is Over. Its weight is written straight into the controller's memory and the next
    // frame picks it up: m_A becomes 0.75 * 1 + 0.25 * 3 = 1.5.
    A().GetBindings().m_AvatarMemory->m_ControllerMemory->m_LayerWeights.Get()[1] = 0.25f;
    Frame(0.1f);
    EXPECT_NEAR(Output("m_A"), 0.75f * 1.0f + 0.25f * 3.0f, 1e-5f);
}

TEST_F(EvaluationTest, ACurveDrivenParameterTakesTheCurve)
{
    ClipSpec clipSpec = FloatClip("One", 1.0f);
    clipSpec.bindings.push_back(AnimatorFloat("Speed"));
    clipSpec.constants.push_back(0.7f);
    Clip(clipSpec);
    Make(R"({"parameters": [{"name": "Speed", "kind": "float", "default": 0.1}],
      "layers": [{"name": "Base Layer", "stateMachine": {"default": "Idle", "states": [{"name": "Idle", "motion": "One"}]}}]})");
    Frame(0.1f);
    // Parameters are kept in the controller's memory, not in the avatar's output, so Output does
    // not serve here. Speed is the sole parameter and holds float slot 0, where the curve's 0.7
    // replaces the default 0.1.
    const ValueArray& values = *m_Player->Memory()->m_Values;
    EXPECT_FLOAT_EQ(values.m_FloatValues[0], 0.7f);
}

TEST_F(EvaluationTest, WithoutWriteDefaultsAStateWithoutMotionHoldsTheLastPose)
{
    Clip(FloatClip("Two", 3.0f, 5.0f));
    Make(R"({"parameters": [{"name": "Go", "kind": "bool"}],
      "layers": [{"name": "Base Layer", "stateMachine": {"default": "Pose", "states": [
        {"name": "Pose", "motion": "Two", "transitions": [{"to": "Empty", "conditions": [{"parameter": "Go"}]}]},
        {"name": "Empty", "writeDefaults": false}]}}]})");
    Frame(0.1f);
    A().SetBool(CRCKey("Go"), true);
    Frame(0.1f);
    // The transition has no duration and completes in the frame before, so this frame is spent
    // wholly in Empty. With nothing to sample, the output must keep Two's 3 and 5 instead of
    // falling back to the default 0.
    Frame(0.1f);
    EXPECT_EQ(Machine(0).m_CurrentStateIndex, 1);
    EXPECT_FLOAT_EQ(Output("m_A"), 3.0f);
    EXPECT_FLOAT_EQ(Output("m_B"), 5.0f);
}

TEST_F(EvaluationTest, ALeafWithoutItsClipAddsNoSlotAndTheOthersKeepTheirWeights)
{
    Clip(FloatClip("One", 1.0f));
    m_ClipIDs["Missing"] = 0; // a reference that resolves to no clip
    Make(R"({"parameters": [{"name": "x", "kind": "float", "default": 0.5}],
      "layers": [{"name": "Base Layer", "stateMachine": {"default": "Blend", "states": [
        {"name": "Blend", "motion": {"blend": "1d", "parameter": "x", "children": [
          {"motion": "One", "threshold": 0}, {"motion": "Missing", "threshold": 1}]}}]}}]})");
    Frame(0.1f);
    const animation::ControllerWorkspace& ws = *m_Player->Workspace();
    ASSERT_EQ(ws.m_ClipInfoCount, 1u);
    // With x at 0.5, midway between thresholds 0 and 1, each child weighs 0.5. The missing child
    // gets no record, and One is not raised to 1 to make up for it. The other half falls to the
    // default: 0.5 * 1 + 0.5 * 0 = 0.5.
    EXPECT_FLOAT_EQ(ws.m_ClipInfoArray[0].m_Weight, 0.5f);
    // Half of One over the default.
    EXPECT_NEAR(Output("m_A"), 0.5f, 1e-6f);
}

TEST_F(EvaluationTest, ANonLoopingClipEnteredAtItsStartReachesBackForItsEvents)
{
    AnimationClip& clip = Clip(FloatClip("One", 1.0f));
    const_cast<ClipMuscleConstant*>(clip.GetMuscleClip())->m_StopTime = 0.0f;
    Make(R"({"parameters": [], "layers": [{"name": "Base Layer", "stateMachine": {"default": "Idle",
      "states": [{"name": "Idle", "motion": "One"}]}}]})");
    Frame(0.1f);
    const animation::ControllerWorkspace& ws = *m_Player->Workspace();
    ASSERT_EQ(ws.m_ClipInfoCount, 1u);
    // The previous time lies 0.02 before the start rather than on it, so the span from the
    // previous to the current time takes in time 0, where an event may sit.
    EXPECT_FLOAT_EQ(ws.m_ClipInfoArray[0].m_PreviousTime, -0.02f);
    EXPECT_EQ(ws.m_ClipInfoArray[0].m_FirstEval, 1);
}

// The source mixes several paths through an evaluation: a two-dimensional blend, a timed
// transition, a return by exit time and an additive layer. A simpler controller would not exercise
// them.
TEST_F(EvaluationTest, AHundredEvaluationsAllocateNothing)
{
    Clip(FloatClip("One", 1.0f, 2.0f));
    Clip(FloatClip("Two", 3.0f, 5.0f));
    Make(R"({"parameters": [{"name": "x", "kind": "float", "default": 0.3}, {"name": "y", "kind": "float"},
                            {"name": "Jump", "kind": "trigger"}],
      "layers": [
        {"name": "Base Layer", "stateMachine": {"default": "Move", "states": [
          {"name": "Move", "motion": {"blend": "2d-cartesian", "parameter": "x", "parameterY": "y", "children": [
            {"motion": "One", "position": [0, 0]}, {"motion": "Two", "position": [1, 0]}]},
           "transitions": [{"to": "Jump", "duration": 0.3, "conditions": [{"parameter": "Jump"}]}]},
          {"name": "Jump", "motion": "Two", "transitions": [{"to": "Move", "hasExitTime": true, "exitTime": 0.5}]}]}},
        {"name": "Add", "weight": 1, "blending": "additive",
         "stateMachine": {"default": "S", "states": [{"name": "S", "motion": "One"}]}}]})");
    // One frame runs before the mark, so whatever the first evaluation has to set up is not
    // counted.
    Frame(0.1f);
    LabelRecorder recorder(kMemAnimation, "EVALUATION_RECORDER");
    // The peak since this point is compared, not the final amount, so memory taken and given back
    // inside the loop would show as well.
    recorder.Mark();
    for (int i = 0; i < 100; ++i)
    {
        if (i % 10 == 0)
            A().SetTrigger(CRCKey("Jump"));
        A().EvaluateFrame(true);
    }
    EXPECT_EQ(recorder.PeakRiseSinceMark(), 0u);
}
// Go is true by default, so a single Frame decides the result. The duration of 0.5 matters: a
// transition of zero duration completes in its frame and would leave m_InTransition false in both
// passes.
TEST_F(EvaluationTest, ASelfTransitionIsRefusedUnlessItMayGoToItself)
{
    Clip(FloatClip("One", 1.0f));
    for (const bool allowed : {false, true})
    {
        Make(std::string(R"({"parameters": [{"name": "Go", "kind": "bool", "default": true}],
          "layers": [{"name": "Base Layer", "stateMachine": {"default": "Idle", "states": [
            {"name": "Idle", "motion": "One", "transitions": [{"to": "Idle", "duration": 0.5, "canTransitionToSelf": )") +
             (allowed ? "true" : "false") + R"(, "conditions": [{"parameter": "Go"}]}]}]}}]})");
        Frame(0.1f);
        EXPECT_EQ(Machine(0).m_InTransition, allowed) << allowed;
        m_Player.reset();
    }
}

// The index tells which transition won: Idle is 0, A 1, B 2 and C 3. All three transitions test
// Go, so 1 would mean Idle's own came first and 3 that the later any-state one did.
TEST_F(EvaluationTest, AnyStateTransitionsComeFirstAndTheFirstInListOrderWins)
{
    Clip(FloatClip("One", 1.0f));
    Make(R"({"parameters": [{"name": "Go", "kind": "bool"}],
      "layers": [{"name": "Base Layer", "stateMachine": {"default": "Idle",
        "anyStateTransitions": [{"to": "B", "conditions": [{"parameter": "Go"}]},
                                {"to": "C", "conditions": [{"parameter": "Go"}]}],
        "states": [{"name": "Idle", "motion": "One", "transitions": [{"to": "A", "conditions": [{"parameter": "Go"}]}]},
                   {"name": "A", "motion": "One"}, {"name": "B", "motion": "One"}, {"name": "C", "motion": "One"}]}}]})");
    Frame(0.1f);
    ASSERT_EQ(Machine(0).m_CurrentStateIndex, 0);
    A().SetBool(CRCKey("Go"), true);
    Frame(0.1f);
    EXPECT_EQ(Machine(0).m_CurrentStateIndex, 2);
}

TEST_F(EvaluationTest, ASelectorWithNoPassingChoiceLandsInStateZero)
{
    Clip(FloatClip("One", 1.0f));
    Make(R"({"parameters": [{"name": "Go", "kind": "bool"}, {"name": "Never", "kind": "bool"}],
      "layers": [{"name": "Base Layer", "stateMachine": {"default": "B",
        "states": [{"name": "A", "motion": "One"},
                   {"name": "B", "motion": "One", "transitions": [{"to": "Sub", "conditions": [{"parameter": "Go"}]}]}],
        "stateMachines": [{"name": "Sub", "states": [{"name": "C", "motion": "One"}],
                           "entryTransitions": [{"to": "Sub.C", "conditions": [{"parameter": "Never"}]}]}]}}]})");
    Frame(0.1f);
    // Starting from B, state 1, makes the result distinct: ending in state 0 is then a move and
    // not the default state left unchanged.
    ASSERT_EQ(Machine(0).m_CurrentStateIndex, 1);
    A().SetBool(CRCKey("Go"), true);
    // Go leads into Sub, whose entry offers C under Never alone. As that is false, no choice
    // passes and the machine falls to state 0, which is A.
    Frame(0.1f);
    EXPECT_EQ(Machine(0).m_CurrentStateIndex, 0);
    EXPECT_EQ(Machine(0).m_TransitionType & 2, 2) << "it went through an entry node";
}

// Dividing by a speed of 0 would give infinity or NaN. The exact comparisons catch both, since NaN
// equals nothing, and three frames give a bad value time to carry over.
TEST_F(EvaluationTest, AStateOfSpeedZeroWithoutMotionsStandsStillAndStaysFinite)
{
    Make(R"({"parameters": [], "layers": [{"name": "Base Layer", "stateMachine": {"default": "Still",
      "states": [{"name": "Still", "speed": 0}]}}]})");
    for (int i = 0; i < 3; ++i)
        Frame(0.1f);
    EXPECT_EQ(Machine(0).m_CurrentStatePreviousTime, 0.0f);
    EXPECT_EQ(Machine(0).m_CurrentStateDuration, 0.0f);
}

TEST_F(EvaluationTest, DuringAGotoTransitionNoTransitionIsSearched)
{
    Clip(FloatClip("One", 1.0f));
    Clip(FloatClip("Two", 3.0f));
    Make(R"({"parameters": [{"name": "Go", "kind": "bool"}],
      "layers": [{"name": "Base Layer", "stateMachine": {"default": "A", "states": [
        {"name": "A", "motion": "One", "transitions": [{"to": "C", "conditions": [{"parameter": "Go"}]}]},
        {"name": "B", "motion": "Two"}, {"name": "C", "motion": "One"}]}}]})");
    Frame(0.1f);
    A().GotoState(0, CRCKey("B"), 0.0f, 0.5f, 0.0f);
    // A's transition to C has no duration: if it were tested, it would take the machine to state 2
    // in that same frame. A next state of 1 over two frames shows that the search was skipped.
    A().SetBool(CRCKey("Go"), true);
    Frame(0.1f);
    EXPECT_TRUE(Machine(0).m_InDynamicTransition);
    EXPECT_EQ(Machine(0).m_NextStateIndex, 1);
    Frame(0.1f);
    EXPECT_TRUE(Machine(0).m_InDynamicTransition) << "the current state's transition to C is not tested meanwhile";
    EXPECT_EQ(Machine(0).m_NextStateIndex, 1);
}

// Answers valid for a number of checks, then invalid: the animator went away.
class FadingSender final : public animation::StateMachineMessageSender
{
public:
    explicit FadingSender(int checks) : m_Checks(checks) {}
    // With one check granted, the first call sees 1 and answers true; each later call sees 0 or
    // less and answers false.
    bool IsValid() const override { return m_Checks-- > 0; }
    void SendStateMachineMessage(uint32_t, uint32_t) override {}

private:
    mutable int m_Checks;
};

TEST_F(EvaluationTest, AnInvalidSenderStopsTheEvaluationAtTheNextCheck)
{
    Clip(FloatClip("One", 1.0f));
    Clip(FloatClip("Two", 3.0f));
    Make(kTwoStates);
    Frame(0.1f);
    A().SetTrigger(CRCKey("Jump"));
    const AnimatorBindings& b = A().GetBindings();
    FadingSender sender(1); // valid after the any-state pass, gone when the destination resolves
    b.m_AvatarInput->m_BehaviourSender = &sender;
    EvaluateStateMachines(*b.m_AvatarInput, *b.m_AvatarMemory, *b.m_AvatarWorkspace, b.m_ControllerConstant,
                          *A().GetClipSet());
    // The sender lives on this test's stack while the player lasts as long as the fixture, so the
    // pointer must not stay in the input.
    b.m_AvatarInput->m_BehaviourSender = nullptr;
    // The transition started, then its destination's resolution found the animator gone: the
    // machines stopped before the triggers were cleared.
    EXPECT_TRUE(Machine(0).m_InTransition);
    EXPECT_TRUE(Trigger("Jump"));
}
} // namespace

// Constant transform curves through a bound animator: one the scene does not show is sampled and
// written, the ones after it that the scene shows are dropped from the animator's value constant.
TEST_F(EvaluationTest, AConstantCurveTheSceneDoesNotShowIsWrittenAndTheShownOnesAfterItAreDropped)
{
    // Each binding takes three floats: Box's position (1, 2, 3), then the scales of Box and Lid at
    // (1, 1, 1). New objects stand at position 0 and scale 1, so the position differs from the
    // scene and the scales match it.
    ClipSpec clipSpec{"Hold", {Bind("Box", 1), Bind("Box", 3), Bind("Lid", 3)}, 0,
                      {1.0f, 2.0f, 3.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}};
    Clip(clipSpec);
    Make(R"({"layers": [{"name": "Base Layer", "stateMachine": {"default": "Pose", "states": [
        {"name": "Pose", "motion": "Hold"}]}}]})");
    GameObject* box = CreateGameObject("Box", 1, 0, "Transform", nullptr);
    GameObject* lid = CreateGameObject("Lid", 1, 0, "Transform", nullptr);
    for (GameObject* child : {box, lid})
        child->QueryTransform()->SetParent(m_Player->GetGameObject().QueryTransform(), kParentKeepLocal);
    // Box and Lid joined the hierarchy after Make had created the player, so the animator is bound
    // again to compare the curves with them.
    A().Rebind();
    Frame(0.1f);

    const ControllerBindingSet& set = *A().GetBindings().m_BindingSet;
    const animation::AnimatorCurveBindings& curves = *A().GetBindings().m_CurveBindings;
    ASSERT_EQ(set.m_TransformBindingCount, 3u);
    ASSERT_EQ(set.m_AnimatedTransformCount, 0u) << "all three are constant";
    const uint32_t kept = curves.m_TransformCount;
    EXPECT_LT(kept, 3u) << "the scale the scene shows after the position is dropped";
    ASSERT_NE(curves.m_Values.m_ValueConstant, nullptr);
    // Each dropped binding takes its entry out of the value constant: with one of three kept, the
    // array is two shorter than the clip set's.
    EXPECT_EQ(curves.m_Values.m_ValueConstant->m_ValueArray.size(),
              set.m_ClipSet->m_BindingValueConstant->m_ValueArray.size() - (3u - kept));
    EXPECT_FALSE(curves.m_AllConstantsSkipped);
    const Vector3f& p = box->QueryTransform()->GetLocalPosition();
    EXPECT_FLOAT_EQ(p.x, 1.0f) << "the differing constant is sampled and written";
    EXPECT_FLOAT_EQ(p.y, 2.0f);
    EXPECT_FLOAT_EQ(p.z, 3.0f);
}
