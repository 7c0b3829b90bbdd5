// OrvexEngine.Animation and OrvexEngine.AnimationState: the natives reach the component and its
// states; a bad state index and a state that is gone raise their exceptions. OrvexEngine.AnimationCurve
// keeps its keys sorted and refuses a missing curve; AnimationClip.SampleAnimation writes a clip's
// curves onto a game object.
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
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/AnimationCurve.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The image is kept in a global because the hook that returns it is a plain function pointer and
// cannot capture anything. SetUp fills it once, before the hooks are installed.
ScriptingImagePtr g_AnimationEngineImage = nullptr;

// Tells the bridge which managed class wraps a native class ID. Only the three classes these tests
// wrap are known. Another ID, such as the Transform's, gives nullptr.
ScriptingClassPtr AnimationApiClassForClassID(int classID)
{
    if (classID == Animation::kClassID)
        return Managed::ClassOf<OrvexEngine::Animation>();
    if (classID == GameObject::kClassID)
        return Managed::ClassOf<OrvexEngine::GameObject>();
    return classID == AnimationClip::kClassID ? Managed::ClassOf<OrvexEngine::AnimationClip>() : nullptr;
}

// Gives each test a game object "Spinner" with a Transform and an Animation that holds one legacy
// clip named "Spin", together with the script wrapper of that Animation. Classes are registered
// once for the program, while the hooks and objects are made anew for each test.
class AnimationApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The function-local static makes class registration happen once, however many tests run.
        // The image is read after registration because it is taken from a registered class.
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
        // A lambda without captures converts to the function pointer that the hook field needs,
        // which is why the image is read from a global.
        hooks.engineImage = [] { return g_AnimationEngineImage; };
        SetScriptingManagerHooks(&hooks);

        // The clip is built by hand in the order of a load: produce, reset, fill in, then
        // AfterLoad. The name matters later, since the state is looked up as "Spin".
        m_Clip = static_cast<AnimationClip*>(
            Object::Produce(AnimationClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Clip->Reset();
        m_Clip->SetName("Spin");
        m_Clip->m_Legacy = true;
        m_Clip->AfterLoad(0);
        m_GameObject = CreateGameObject("Spinner", 1, 0, "Transform", "Animation", nullptr);
        m_Animation = m_GameObject->QueryComponent<Animation>();
        // The clip is put straight into the component's list, as a reference by instance ID. This
        // one entry is why the state count is 1 in the tests.
        m_Animation->m_Animations.push_back(PPtr<AnimationClip>(m_Clip->GetInstanceID()));
        // The wrapper's class is found through the hooks, so they have to be installed before this
        // call.
        m_Wrapper = ScriptingWrapperFor(m_Animation);
        ASSERT_NE(m_Wrapper, nullptr);
    }
    void TearDown() override
    {
        // A test that destroys the game object itself sets the pointer to null, and this check
        // then avoids a second destruction. The object goes before the clip its Animation refers
        // to, and the hooks are removed last.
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

// Follows one state from both sides: scripts reach it through its wrapper, the test reads the same
// state through the component, and the wrapper is used once more after the component is gone.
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
    // With one state, 0 is the only valid index. The values -1 and 1 are the nearest bad ones on
    // either side, so both bounds are tested.
    for (int32_t index : {-1, 1})
    {
        const Raised raised = CatchRaise([&] { atIndex(m_Wrapper, index); });
        EXPECT_TRUE(raised.raised) << index;
        EXPECT_EQ(raised.message, "Animation State out of bounds!") << index;
    }
    ScriptingObjectPtr state = atIndex(m_Wrapper, 0);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(atIndex(m_Wrapper, 0), state); // one tracked wrapper per state
    // A negative speed must come back unchanged, with no clamping. It is read through the wrapper
    // and then from the native state, which shows that the setter reached the component and not a
    // copy.
    setSpeed(state, -2.0f);
    EXPECT_FLOAT_EQ(getSpeed(state), -2.0f);
    EXPECT_FLOAT_EQ(m_Animation->GetState("Spin")->GetSpeed(), -2.0f);
    EXPECT_TRUE(play(m_Wrapper, Managed::StringNew("Spin"), 0));
    EXPECT_TRUE(playing(m_Wrapper));

    // The component goes, its states with it: the wrapper no longer reaches a state.
    DestroyObjectChecked(m_GameObject, false);
    // Cleared so that TearDown does not destroy the same object again.
    m_GameObject = nullptr;
    // The managed wrapper outlives its native state. Using it must raise an exception a script can
    // catch, instead of reading freed memory.
    const Raised gone = CatchRaise([&] { getSpeed(state); });
    EXPECT_TRUE(gone.raised);
    EXPECT_EQ(gone.className, "NullReferenceException");
    EXPECT_EQ(gone.message, "GetRef");
}

// A curve wrapper as scripts hold it: the header, then the native curve's address.
struct CurveWrapper
{
    // The zero fill makes Native() start as null, which stands for a missing curve. The storage is
    // a plain local and not a collected object, so no finalizer runs and the test must call
    // Cleanup itself.
    alignas(16) unsigned char bytes[Managed::kObjectHeaderSize + sizeof(void*)] = {};
    ScriptingObjectPtr Object() { return reinterpret_cast<ScriptingObjectPtr>(bytes); }
    ::AnimationCurve* Native() { return *reinterpret_cast<::AnimationCurve**>(bytes + Managed::kObjectHeaderSize); }
};

// Runs Init, Evaluate and Cleanup over a hand-made wrapper, then calls two of them on a wrapper
// that never had a curve.
TEST_F(AnimationApiTest, CurvesKeepTheirKeysSortedAndAMissingCurveRaises)
{
    auto init = ResolveInternalCall<void(ScriptingObjectPtr, ScriptingArrayPtr)>("OrvexEngine.AnimationCurve::Init");
    auto evaluate = ResolveInternalCall<float(ScriptingObjectPtr, float)>("OrvexEngine.AnimationCurve::Evaluate");
    auto cleanup = ResolveInternalCall<void(ScriptingObjectPtr)>("OrvexEngine.AnimationCurve::Cleanup");
    ASSERT_TRUE(init && evaluate && cleanup);
    ScriptingClassPtr keyframe = ScriptingClassFromName(g_AnimationEngineImage, "OrvexEngine", "Keyframe");
    ASSERT_NE(keyframe, nullptr);
    Managed::ArrayObject* keys = Managed::ArrayNew(keyframe, 3);
    const float times[] = {2.0f, 0.0f, 1.0f};
    for (int i = 0; i < 3; ++i)
    {
        // The managed Keyframe is treated as four floats in a row, so key i starts at float 4 * i.
        // The first is the time and the second the value, giving (2, 20), (0, 0) and (1, 10) in
        // unsorted order.
        auto* key = reinterpret_cast<float*>(keys->Data()) + 4 * i;
        key[0] = times[i];
        key[1] = 10.0f * times[i];
    }
    CurveWrapper curve;
    init(curve.Object(), keys);
    ASSERT_NE(curve.Native(), nullptr);
    ASSERT_EQ(curve.Native()->GetKeyCount(), 3);
    // The times 2, 0, 1 must come out as 0, 1, 2, so after sorting each time equals its index.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(curve.Native()->GetKeys()[size_t(i)].time, float(i));
    // Time 2 is the last key, whose value is 20. This shows that the values moved together with
    // their times.
    EXPECT_NEAR(evaluate(curve.Object(), 2.0f), 20.0f, 1e-4f);
    // Init again (as over the serializer's curve) resets the same curve.
    ::AnimationCurve* first = curve.Native();
    // A null array stands for no keys. The pointer must stay the same while the count drops to 0,
    // so a second Init reuses the native curve and does not leak the first.
    init(curve.Object(), nullptr);
    EXPECT_EQ(curve.Native(), first);
    EXPECT_EQ(curve.Native()->GetKeyCount(), 0);
    // Cleanup must also clear the pointer in the wrapper, so that a later call finds a missing
    // curve and not a dangling one.
    cleanup(curve.Object());
    EXPECT_EQ(curve.Native(), nullptr);

    CurveWrapper empty;
    const Raised raised = CatchRaise([&] { evaluate(empty.Object(), 0.0f); });
    EXPECT_EQ(raised.className, "NullReferenceException");
    EXPECT_EQ(raised.message, "GetRef");
    // Cleanup accepts a missing curve without raising, unlike Evaluate. A finalizer can therefore
    // call it on a wrapper that was never initialised.
    EXPECT_FALSE(CatchRaise([&] { cleanup(empty.Object()); }).raised);
}

TEST_F(AnimationApiTest, SampleAnimationWritesTheClipsRotationsAndRefusesANullGameObject)
{
    auto sample = ResolveInternalCall<void(ScriptingObjectPtr, ScriptingObjectPtr, float)>(
        "OrvexEngine.AnimationClip::SampleAnimation");
    ASSERT_TRUE(sample);
    ScriptingObjectPtr clip = ScriptingWrapperFor(m_Clip);
    ScriptingObjectPtr gameObject = ScriptingWrapperFor(m_GameObject);
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(gameObject, nullptr);
    const Raised raised = CatchRaise([&] { sample(nullptr, nullptr, 0.0f); });
    EXPECT_EQ(raised.className, "NullReferenceException") << "the game object is asked for first";

    // A rotation that shrinks to nothing halfway is the identity there; elsewhere it is normalised.
    QuaternionCurve rotation;
    rotation.path = "";
    // The two z values are 2 and -2. At time 0 the length is 2, and normalising gives z = 1. At
    // 0.5 they cancel to a zero quaternion, which cannot be normalised, so the identity is
    // written.
    rotation.curve.AddKey(KeyframeQuat(0.0f, Quaternionf(0.0f, 0.0f, 2.0f, 0.0f)));
    rotation.curve.AddKey(KeyframeQuat(1.0f, Quaternionf(0.0f, 0.0f, -2.0f, 0.0f)));
    m_Clip->m_RotationCurves.push_back(rotation);
    Transform& transform = *m_GameObject->QueryTransform();
    sample(clip, gameObject, 0.0f);
    EXPECT_FLOAT_EQ(transform.GetLocalRotation().z, 1.0f);
    sample(clip, gameObject, 0.5f);
    EXPECT_EQ(transform.GetLocalRotation(), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
}
} // namespace

namespace
{
// Samples a float curve that drives a child's active flag, going forwards and then back to the
// start, so the result must depend on the sampled time and not on the order of the calls.
TEST_F(AnimationApiTest, SampleAnimationSwitchesAChildsActiveFlag)
{
    auto sample = ResolveInternalCall<void(ScriptingObjectPtr, ScriptingObjectPtr, float)>(
        "OrvexEngine.AnimationClip::SampleAnimation");
    ASSERT_TRUE(sample);
    GameObject* lamp = CreateGameObject("Lamp", 1, 0, "Transform", nullptr);
    // The curve names its target by a path below the sampled object, so the lamp has to be a child
    // of the Spinner before sampling.
    lamp->QueryTransform()->SetParent(m_GameObject->QueryTransform());

    // Off for the first half second, on after: the swing's lamp as the section reset samples it.
    FloatCurve active;
    active.path = "Lamp";
    active.classID = GameObject::kClassID;
    active.attribute = "m_IsActive";
    // The flag is 0 up to time 0.5 and 1 from 0.6 on. The samples at 0.0 and 0.8 lie on the flat
    // parts, so the test does not depend on how a value between 0 and 1 is turned into a flag.
    active.curve.AddKey(KeyframeTpl<float>(0.0f, 0.0f));
    active.curve.AddKey(KeyframeTpl<float>(0.5f, 0.0f));
    active.curve.AddKey(KeyframeTpl<float>(0.6f, 1.0f));
    active.curve.AddKey(KeyframeTpl<float>(1.0f, 1.0f));
    m_Clip->m_FloatCurves.push_back(active);
    ScriptingObjectPtr clip = ScriptingWrapperFor(m_Clip);
    ScriptingObjectPtr gameObject = ScriptingWrapperFor(m_GameObject);

    ASSERT_TRUE(lamp->IsActive());
    sample(clip, gameObject, 0.0f);
    EXPECT_FALSE(lamp->IsActive()) << "sampled at the start, the lamp goes off";
    // The lamp is inactive by now, so this also checks that sampling still finds an inactive child
    // by its path and can switch it on again.
    sample(clip, gameObject, 0.8f);
    EXPECT_TRUE(lamp->IsActive());
    sample(clip, gameObject, 0.0f);
    EXPECT_FALSE(lamp->IsActive()) << "and back off at the reset";
}
} // namespace
