// A controller source's "make" compiles names into the constant: nested state paths, a synced
// layer's own motions, the three kinds of blend data and the clip list; unknown names and
// malformed members fail with the place named and leave no half-made constant.

#include "PlayerData/Builder/Internal/ControllerMaking.h"
#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/Internal/JsonValue.h"
#include "Runtime/AnimationData/Mecanim/CurveIDs.h"
#include "Runtime/AnimatorStateMachines/AnimatorController.h"
#include "Runtime/AnimatorStateMachines/Core/ControllerConstantCheck.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

// A parse failure is recorded but does not stop the test, so the value is returned in either case.
// Malformed cases must therefore still be valid JSON, wrong only in their content.
JsonValue ParseControllerJson(const std::string& text)
{
    JsonValue value;
    std::string error;
    EXPECT_TRUE(JsonValue::Parse(text, value, error)) << error;
    return value;
}

// Clips "Walk" (instance 11), "Run" (12), "Fall" (13), "Aim" (14).
bool ResolveTestClip(const std::string& name, int32_t& instanceID)
{
    // The order fixes the IDs: "Run" is at index 1 and gets 12. For any other name the function
    // returns false and leaves instanceID untouched, which is how an unknown clip reaches the
    // maker.
    const char* const names[] = {"Walk", "Run", "Fall", "Aim"};
    for (int i = 0; i < 4; ++i)
        if (name == names[i])
        {
            instanceID = 11 + i;
            return true;
        }
    return false;
}

class ControllerMakingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Allocators and class registration come first because the controller is then produced by
        // class ID from a memory label.
        InitializeMainThreadAllocators();
        EnsureDataBuilderClassesRegistered();
        m_Controller = static_cast<AnimatorController*>(
            Object::Produce(AnimatorController::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    }
    // Runs even after a failed ASSERT, so the controller made in SetUp is destroyed once per test.
    void TearDown() override { DestroySingleObject(m_Controller); }
    // Parses the text and compiles it into the fixture's controller. Repeated calls within a test
    // work on the same object, so anything left by one call would be seen after the next.
    bool Make(const std::string& text, std::string& why)
    {
        const JsonValue make = ParseControllerJson(text);
        return MakeController(*m_Controller, make, &ResolveTestClip, why);
    }
    AnimatorController* m_Controller = nullptr;
};

// The failure test edits this text by exact match on the first occurrence, so its spacing, quoting
// and order matter: after a change here, check that each "from" string there still finds the place
// it means.
const char* const kRichController = R"({"controller": {
  "parameters": [ {"name": "speed", "kind": "float", "default": 0.5}, {"name": "x", "kind": "float"},
                  {"name": "y", "kind": "float"}, {"name": "jump", "kind": "trigger"},
                  {"name": "lane", "kind": "int", "default": 2}, {"name": "grounded", "kind": "bool", "default": true} ],
  "layers": [
    { "name": "Base Layer", "stateMachine": {
        "default": "Move",
        "states": [
          { "name": "Move", "motion": { "blend": "1d", "parameter": "speed",
              "children": [ {"motion": "Walk", "threshold": 0}, {"motion": "Run", "threshold": 1} ] },
            "transitions": [ { "to": "Air", "conditions": [ {"parameter": "jump"} ] } ] },
          { "name": "Aim", "tag": "Combat", "motion": { "blend": "2d-cartesian", "parameter": "x", "parameterY": "y",
              "children": [ {"motion": "Aim", "position": [0, 0]}, {"motion": "Walk", "position": [1, 0]},
                            {"motion": "Run", "position": [0, 1]} ] } }
        ],
        "stateMachines": [ { "name": "Air", "states": [ {"name": "Fall", "motion": "Fall",
            "transitions": [ {"to": "exit", "conditions": [ {"parameter": "grounded", "mode": "if"} ]} ]} ],
            "entryTransitions": [ {"to": "Air.Fall"} ], "exitTransitions": [ {"to": "Move"} ] } ],
        "anyStateTransitions": [ { "to": "Aim", "duration": 0.25,
            "conditions": [ {"parameter": "lane", "mode": "greater", "threshold": 3} ] } ],
        "entryTransitions": [ {"to": "Move"} ] } },
    { "name": "Upper", "syncedWith": "Base Layer", "weight": 0.5, "blending": "additive", "syncedTiming": true,
      "mask": [ {"path": "Hips/Spine", "weight": 1} ],
      "motions": { "Move": { "blend": "direct", "children": [ {"motion": "Aim", "parameter": "x"},
                                                             {"motion": "Walk", "parameter": "y"} ] } } }
  ] }})";

TEST_F(ControllerMakingTest, NamesBecomePathsIDsAndTheClipList)
{
    using namespace mecanim;
    std::string why;
    ASSERT_TRUE(Make(kRichController, why)) << why;
    const ControllerConstant* constant = m_Controller->GetControllerConstant();
    ASSERT_NE(constant, nullptr);
    // The check is given the size of the clip list as well, so the clips must already be in place
    // on the controller.
    EXPECT_TRUE(IsControllerConstantSound(*constant, uint32_t(m_Controller->m_AnimationClips.size())));
    ASSERT_EQ(constant->m_LayerArray.size(), 2u);
    // Two layers but one machine: the synced layer has no states of its own and points at the base
    // layer's machine with motion set 1.
    ASSERT_EQ(constant->m_StateMachineArray.size(), 1u);
    const LayerConstant& upper = *constant->m_LayerArray[1];
    EXPECT_EQ(upper.m_StateMachineIndex, 0u);
    EXPECT_EQ(upper.m_StateMachineMotionSetIndex, 1u);
    EXPECT_EQ(upper.m_LayerBlendingMode, int32_t(kLayerBlendingModeAdditive));
    EXPECT_TRUE(upper.m_SyncedLayerAffectsTiming);
    EXPECT_EQ(upper.m_DefaultWeight, 0.5f);
    ASSERT_EQ(upper.m_SkeletonMask->m_Data.size(), 1u);
    // Mask paths are stored as hashes, like the names of states and parameters.
    EXPECT_EQ(upper.m_SkeletonMask->m_Data[0].m_PathHash, CRCKey("Hips/Spine"));

    const StateMachineConstant& machine = *constant->m_StateMachineArray[0];
    EXPECT_EQ(machine.m_MotionSetCount, 2u);
    // Nested states are flattened into one array after the outer machine's own: Move 0, Aim 1,
    // Fall 2.
    ASSERT_EQ(machine.m_StateConstantArray.size(), 3u);
    const StateConstant& fall = *machine.m_StateConstantArray[2];
    EXPECT_EQ(fall.m_NameID, CRCKey("Fall"));
    // Three hashes identify a state: its bare name, its path inside the layer, and that path with
    // the layer's name in front.
    EXPECT_EQ(fall.m_PathID, CRCKey("Air.Fall"));
    EXPECT_EQ(fall.m_FullPathID, CRCKey("Base Layer.Air.Fall"));
    // A hash cannot be turned back into text, so the controller also keeps the strings by ID.
    EXPECT_EQ(m_Controller->GetStringForID(CRCKey("Base Layer.Air.Fall")), "Base Layer.Air.Fall");
    EXPECT_EQ(machine.m_StateConstantArray[1]->m_TagID, CRCKey("Combat"));
    // Move goes to the nested machine's entry node, Fall to its exit node, which leads to Move.
    ASSERT_EQ(machine.m_SelectorStateConstantArray.size(), 4u);
    // The transition names the machine "Air", not a state, so it leads to a selector node. Such
    // destinations are encoded to keep them apart from plain state indices. Each of the two
    // machines has an entry and an exit node, and Air's are 2 and 3.
    EXPECT_EQ(machine.m_StateConstantArray[0]->m_TransitionConstantArray[0]->m_DestinationState,
              EncodeSelectorDestination(2));
    EXPECT_EQ(fall.m_TransitionConstantArray[0]->m_DestinationState, EncodeSelectorDestination(3));
    EXPECT_TRUE(machine.m_SelectorStateConstantArray[2]->m_IsEntry);
    // The targets of these two nodes are states, so the plain indices appear: 2 for Fall and 0 for
    // Move.
    EXPECT_EQ(machine.m_SelectorStateConstantArray[2]->m_TransitionConstantArray[0]->m_Destination, 2u);
    EXPECT_EQ(machine.m_SelectorStateConstantArray[3]->m_TransitionConstantArray[0]->m_Destination, 0u);
    EXPECT_EQ(machine.m_SelectorStateConstantArray[2]->m_FullPathID, CRCKey("Base Layer.Air"));
    // The parameter "lane" is an int, yet its threshold is kept as a float.
    EXPECT_EQ(machine.m_AnyStateTransitionConstantArray[0]->m_ConditionConstantArray[0]->m_EventThreshold, 3.0f);

    // Clips: Move's 1D (Walk, Run), Move's direct in the synced layer (Aim, Walk), Aim's 2D
    // (Aim, Walk, Run), Fall; every state has no motion in the synced layer but Move.
    const int32_t expected[] = {11, 12, 14, 11, 14, 11, 12, 13};
    // Clips are listed once per use, not once per clip, so Walk (11) appears three times. The
    // order goes state by state and, within a state, motion set by motion set.
    ASSERT_EQ(m_Controller->m_AnimationClips.size(), 8u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(m_Controller->m_AnimationClips[i].GetInstanceID(), expected[i]) << i;
    const StateConstant& move = *machine.m_StateConstantArray[0];
    // Index 1 is the synced layer's motion set. Its clips start at 2 because Move's first set has
    // already taken entries 0 and 1.
    EXPECT_EQ(move.m_LeafInfoArray.Get()[1].m_IndexOffset, 2u);
    // Aim has no motion in the synced layer, which is marked by -1 in place of a blend tree index.
    EXPECT_EQ(machine.m_StateConstantArray[1]->m_BlendTreeConstantIndexArray.Get()[1], -1);
    const BlendTreeNodeConstant& oneD = *move.m_BlendTreeConstantArray[0]->m_NodeArray[0];
    EXPECT_EQ(oneD.m_BlendEventID, CRCKey("speed"));
    EXPECT_EQ(oneD.m_Blend1dData->m_ChildThresholdArray[1], 1.0f);
    const BlendTreeNodeConstant& direct = *move.m_BlendTreeConstantArray[1]->m_NodeArray[0];
    // In a direct blend every child has its own parameter, unlike the 1D node above with its
    // single one; child 1 is Walk, driven by "y".
    EXPECT_EQ(direct.m_BlendDirectData->m_ChildBlendEventIDArray[1], CRCKey("y"));
    const Blend2dDataConstant& plane =
        *machine.m_StateConstantArray[1]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_Blend2dData;
    // Child 1 at (1, 0) seen from child 0 at the origin: entry 0 + 1 x 3.
    EXPECT_EQ(plane.m_ChildPairVectorArray[3].x, 1.0f);
    // Uses the same pair index, 3. The two children are one unit apart, so the inverse is 1 as
    // well.
    EXPECT_EQ(plane.m_ChildPairAvgMagInvArray[3], 1.0f);
    // With three children, child 0 has both of the others as neighbours.
    EXPECT_EQ(plane.m_ChildNeighborListArray[0].m_NeighborArray.size(), 2u);

    // Defaults are kept in one array per type, and a parameter's index counts only those of its
    // type: "lane" is fifth in the source but int 0.
    EXPECT_EQ(constant->m_DefaultValues->m_FloatValues[0], 0.5f);
    EXPECT_EQ(constant->m_DefaultValues->m_IntValues[0], 2);
    // Triggers share the bool array, so "jump" takes entry 0 and "grounded" entry 1.
    EXPECT_TRUE(constant->m_DefaultValues->m_BoolValues[1]); // after the trigger
    EXPECT_GT(m_Controller->m_ControllerSize, 0u);
}

TEST_F(ControllerMakingTest, UnknownNamesAndMalformedSourcesFail)
{
    const std::string base = kRichController;
    struct Case
    {
        const char* from;
        const char* to;
        // Text that must appear in the reason, so that the failure points at the altered place.
        const char* named;
    };
    // Some replacements are real names of the wrong sort: "Walk" is a clip, not a state, and "Air"
    // is a nested machine, which a transition may lead to but which cannot be the default state.
    const Case cases[] = {
        {"\"motion\": \"Fall\"", "\"motion\": \"Glide\"", "\"Glide\""},
        {"{\"to\": \"Move\"} ]", "{\"to\": \"Walk\"} ]", "\"Walk\""},
        {"\"parameter\": \"jump\"", "\"parameter\": \"hop\"", "\"hop\""},
        {"\"default\": \"Move\"", "\"default\": \"Air\"", "\"Air\""},
        {"\"syncedWith\": \"Base Layer\"", "\"syncedWith\": \"Lower\"", "\"Lower\""},
        {"\"kind\": \"trigger\"", "\"kind\": \"vector\"", "kind"},
        {"\"threshold\": 1}", "\"thresh\": 1}", "thresh"},
        {"\"mode\": \"greater\"", "\"mode\": \"above\"", "mode"},
        {"\"blend\": \"1d\"", "\"blend\": \"3d\"", "blend"},
    };
    for (const Case& c : cases)
    {
        // Starts from a fresh copy, so each case carries a single fault.
        std::string text = base;
        const size_t at = text.find(c.from);
        // Stops the test if the source no longer contains the text; replacing at npos would throw.
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, std::strlen(c.from), c.to);
        std::string why;
        EXPECT_FALSE(Make(text, why)) << c.to;
        EXPECT_NE(why.find(c.named), std::string::npos) << why;
        // The same controller serves every case, so these checks also show that nothing is carried
        // from one failure to the next.
        EXPECT_TRUE(m_Controller->m_AnimationClips.empty());
        EXPECT_TRUE(m_Controller->m_TOS.empty());
        // After a failure the constant is still present but has no layers, so it is tested for
        // null before being read.
        ASSERT_NE(m_Controller->GetControllerConstant(), nullptr);
        EXPECT_TRUE(m_Controller->GetControllerConstant()->m_LayerArray.empty());
    }
    std::string why;
    // The top-level member is misspelt, but the text is valid JSON, so it passes the parser and is
    // refused by MakeController.
    EXPECT_FALSE(Make("{\"controllers\": {}}", why));
    // The closing quote matters: a reason that merely repeated "controllers" would not match.
    EXPECT_NE(why.find("\"controller\""), std::string::npos) << why;
}
} // namespace
