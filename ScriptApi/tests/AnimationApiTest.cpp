// OrvexEngine.Animation and OrvexEngine.AnimationState: the natives reach the component and its
// states; a bad state index and a state that is gone raise their exceptions.
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/AnimationData/Animation.h"
#include "Runtime/AnimationData/AnimationClip.h"
#include "Runtime/AnimationData/AnimationState.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "ScriptApi/AnimationClasses.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

namespace
{
ScriptingImagePtr g_AnimationEngineImage = nullptr;

ScriptingClassPtr AnimationApiClassForClassID(int classID)
{
    return classID == Animation::kClassID ? Managed::ClassOf<OrvexEngine::Animation>() : nullptr;
}

class AnimationApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static const bool ready = [] {
            EnsureBridgeEngineClasses();
            RegisterScriptApiClasses();
            g_AnimationEngineImage = ScriptingClassGetImage(Managed::ClassOf<OrvexEngine::OrvexException>());
            return true;
        }();
        (void)ready;
        RegisterAnimationInternalCalls();
        ScriptingManagerHooks hooks{};
        hooks.classForClassID = &AnimationApiClassForClassID;
        hooks.parentClassID = &SuperClassIDOf;
        hooks.engineImage = [] { return g_AnimationEngineImage; };
        SetScriptingManagerHooks(&hooks);

        m_Clip = static_cast<AnimationClip*>(
            Object::Produce(AnimationClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Clip->Reset();
        m_Clip->SetName("Spin");
        m_Clip->m_Legacy = true;
        m_Clip->AfterLoad(0);
        m_GameObject = CreateGameObject("Spinner", 1, 0, "Transform", "Animation", nullptr);
        m_Animation = m_GameObject->QueryComponent<Animation>();
        m_Animation->m_Animations.push_back(PPtr<AnimationClip>(m_Clip->GetInstanceID()));
        m_Wrapper = ScriptingWrapperFor(m_Animation);
        ASSERT_NE(m_Wrapper, nullptr);
    }
    void TearDown() override
    {
        if (m_GameObject != nullptr)
            DestroyObjectChecked(m_GameObject, false);
        DestroySingleObject(m_Clip);
        SetScriptingManagerHooks(nullptr);
    }

    AnimationClip* m_Clip = nullptr;
    GameObject* m_GameObject = nullptr;
    Animation* m_Animation = nullptr;
    ScriptingObjectPtr m_Wrapper = nullptr;
};

TEST_F(AnimationApiTest, StatesAnswerScriptsAndBadIndicesRaise)
{
    auto count = ResolveInternalCall<int32_t(ScriptingObjectPtr)>("OrvexEngine.Animation::GetStateCount");
    auto atIndex =
        ResolveInternalCall<ScriptingObjectPtr(ScriptingObjectPtr, int32_t)>("OrvexEngine.Animation::GetStateAtIndex");
    auto play = ResolveInternalCall<bool(ScriptingObjectPtr, ScriptingStringPtr, int32_t)>("OrvexEngine.Animation::Play");
    auto playing = ResolveInternalCall<bool(ScriptingObjectPtr)>("OrvexEngine.Animation::get_isPlaying");
    auto getSpeed = ResolveInternalCall<float(ScriptingObjectPtr)>("OrvexEngine.AnimationState::get_speed");
    auto setSpeed = ResolveInternalCall<void(ScriptingObjectPtr, float)>("OrvexEngine.AnimationState::set_speed");
    ASSERT_TRUE(count && atIndex && play && playing && getSpeed && setSpeed);

    EXPECT_EQ(count(m_Wrapper), 1);
    for (int32_t index : {-1, 1})
    {
        const Raised raised = CatchRaise([&] { atIndex(m_Wrapper, index); });
        EXPECT_TRUE(raised.raised) << index;
        EXPECT_EQ(raised.message, "Animation State out of bounds!") << index;
    }
    ScriptingObjectPtr state = atIndex(m_Wrapper, 0);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(atIndex(m_Wrapper, 0), state); // one tracked wrapper per state
    setSpeed(state, -2.0f);
    EXPECT_FLOAT_EQ(getSpeed(state), -2.0f);
    EXPECT_FLOAT_EQ(m_Animation->GetState("Spin")->GetSpeed(), -2.0f);
    EXPECT_TRUE(play(m_Wrapper, Managed::StringNew("Spin"), 0));
    EXPECT_TRUE(playing(m_Wrapper));

    // The component goes, its states with it: the wrapper no longer reaches a state.
    DestroyObjectChecked(m_GameObject, false);
    m_GameObject = nullptr;
    const Raised gone = CatchRaise([&] { getSpeed(state); });
    EXPECT_TRUE(gone.raised);
    EXPECT_EQ(gone.className, "NullReferenceException");
    EXPECT_EQ(gone.message, "GetRef");
}
} // namespace
