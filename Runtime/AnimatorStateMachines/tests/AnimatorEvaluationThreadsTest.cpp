// The state pass's jobs touch only their own animator: eight animators of a two-layer controller,
// stepped with the jobs run inline (no workers) and on three workers, end with the same bits.

#include "Runtime/AnimatorStateMachines/tests/BindingTestSupport.h"

#include "PlayerData/Builder/Internal/ControllerMaking.h"
#include "PlayerData/Builder/Internal/JsonValue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace BindingTest;

// With x at 0.4 the blend starts m_A at 0.6 * 1 + 0.4 * 3 = 1.8, and Upper then mixes in One at
// half weight. The trigger and the exit time move the base machine back and forth, so the result
// depends on its history.
const char* const kController = R"({"controller": {
  "parameters": [{"name": "x", "kind": "float", "default": 0.4}, {"name": "Go", "kind": "trigger"}],
  "layers": [
    {"name": "Base Layer", "stateMachine": {"default": "Move", "states": [
      {"name": "Move", "motion": {"blend": "1d", "parameter": "x", "children": [
        {"motion": "One", "threshold": 0}, {"motion": "Two", "threshold": 1}]},
       "transitions": [{"to": "Rest", "duration": 0.25, "conditions": [{"parameter": "Go"}]}]},
      {"name": "Rest", "motion": "Two", "transitions": [{"to": "Move", "hasExitTime": true, "exitTime": 0.5}]}]}},
    {"name": "Upper", "weight": 0.5, "stateMachine": {"default": "S", "states": [{"name": "S", "motion": "One"}]}}]}})";

// workers 0: no scheduler, the jobs run inline in order.
std::vector<float> RunEight(AnimatorController& controller, int workers)
{
    // Each run builds its own players, so both start from the same state and share just the
    // controller.
    std::vector<std::unique_ptr<Player>> players;
    std::vector<Animator*> animators;
    for (int i = 0; i < 8; ++i)
    {
        players.push_back(std::make_unique<Player>(controller));
        animators.push_back(&**players.back());
    }
    // The players make a scheduler of one worker when there is none.
    if (JobSchedulerExists())
        DestroyJobScheduler();
    if (workers != 0)
        CreateJobScheduler(workers);
    std::vector<float> out;
    for (int frame = 0; frame < 40; ++frame)
    {
        // The triggers are staggered: animators 0 and 4 get theirs in frames 0, 7, 14 and so on,
        // animators 3 and 7 in frames 3, 10, 17. Neighbours are thus in different states, and data
        // shared between jobs would show in the result.
        for (size_t i = 0; i < animators.size(); ++i)
            if (frame % 7 == int(i % 4))
                animators[i]->SetTrigger(CRCKey("Go"));
        // One call steps all eight, which lets their jobs overlap when there are workers.
        AnimatorManager::UpdateAnimators(animators.data(), animators.size(), 1.0f / 30.0f, true, true, 1.0f / 30.0f);
    }
    for (Animator* animator : animators)
    {
        const ValueArray& values = *animator->GetBindings().m_AvatarOutput->m_ValuesOutput;
        out.insert(out.end(), values.m_FloatValues.begin(), values.m_FloatValues.end());
    }
    return out;
}

TEST(AnimatorEvaluationThreads, NoWorkersAndThreeWorkersGiveTheSameBits)
{
    AnimatorTest::EnsureClassesRegistered();
    Clips clips;
    ClipSpec one{"One", {Bind("Box", CRCKey("m_A"), 108), Bind("Box", CRCKey("m_B"), 108)}, 0, {1.0f, 2.0f}};
    ClipSpec two{"Two", {Bind("Box", CRCKey("m_A"), 108)}, 0, {3.0f}};
    const int32_t ids[2] = {clips.Make(one).GetInstanceID(), clips.Make(two).GetInstanceID()};
    ControllerTest::ControllerHolder controller;
    JsonValue make;
    std::string error;
    ASSERT_TRUE(JsonValue::Parse(kController, make, error)) << error;
    auto resolve = [&ids](const std::string& name, int32_t& id) {
        id = name == "One" ? ids[0] : ids[1];
        return true;
    };
    ASSERT_TRUE(MakeController(*controller, make, resolve, error)) << error;
    controller->AfterLoad(0);

    const std::vector<float> inline_ = RunEight(*controller, 0);
    const std::vector<float> threaded = RunEight(*controller, 3);
    // The threaded run leaves its three-worker scheduler in place, so it is taken down here.
    DestroyJobScheduler();
    // The comparison below reads as many floats from both arrays, so the sizes must match first,
    // and two empty results would pass as equal.
    ASSERT_EQ(inline_.size(), threaded.size());
    ASSERT_FALSE(inline_.empty());
    // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 differ here.
    EXPECT_EQ(std::memcmp(inline_.data(), threaded.data(), inline_.size() * sizeof(float)), 0);
}
} // namespace
