// The run camera on the sample's "Camera Controller" (the real Animator, built by the builder): the
// camera manager's events fire their triggers and bools (the slide death by runner), only the
// jetpack-off and base events get through on the way into the base, the trigger reset spares the
// two that must survive, the layers go back to their run states, shakes restart and stop, and the
// follow camera shifts with the lanes and lands its air drop on exactly 2 s.

#include "PlayerData/Builder/tests/RunnerWorldTestSupport.h"

#include "Game/Run/RunCallLog.h"
#include "Game/Run/Tweakables.h"
#include "Game/World/Blur.h"
#include "Game/World/CameraBlurControl.h"
#include "Game/World/CameraShake.h"
#include "Runtime/CameraRendering/Camera.h"
#include "ScriptApi/CameraInternalCalls.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/TransformInternalCalls.h"
#include "ScriptApi/ValueTypeInternalCalls.h"

#include <algorithm>
#include <cmath>

namespace CameraRig
{
namespace fs = std::filesystem;

// SetParameters reports in this order, so the expected lists in the tests must follow it; moving
// an entry can break comparisons of more than one name.
const char* const kCameraRigTriggers[] = {
    "TriggerStartRun",  "TriggerJump",           "TriggerDeathStumble",    "TriggerDeathSlide",
    "TriggerDeathFall", "TriggerDeathHit",       "TriggerTransitionToBase", "TriggerSwitchLaneLeft",
    "TriggerSwitchLaneRight", "TriggerJetpackOn", "TriggerJetpackOff",     "TriggerSlideStart",
    "TriggerSlideStop", "TriggerDeathSlide_2"};
const char* const kCameraRigBools[] = {"bTurnLeft", "bTurnRight", "bShootingShake"};

// The runner world comes from the base fixture; this class adds a camera object and steps its
// Animator by hand. Manager events set parameters, and the tests run CameraPass where they need
// the state machine to act on them.
class CameraRigTest : public RunnerWorldFixture<::testing::Test>
{
protected:
    void SetUp() override
    {
        // The flag is static and outlives the fixture. It is saved before anything can fail,
        // because TearDown writes it back even when the setup stops early.
        m_SavedCollisions = cTweakables::m_bRunnerCollisionsDisabled;
        // Three steps up from this file in PlayerData/Builder/tests lead to PlayerData, so the
        // sources are read from PlayerData/Sources.
        SetUpRunnerWorld(fs::path(__FILE__).parent_path().parent_path().parent_path() / "Sources");
        // A fatal assertion inside the helper leaves only the helper, so the setup has to stop
        // itself here.
        if (HasFatalFailure())
            return;
        RegisterObjectInternalCalls();
        RegisterGameObjectInternalCalls();
        RegisterBehaviourInternalCalls();
        RegisterTransformInternalCalls();
        RegisterValueTypeInternalCalls();
        RegisterCameraInternalCalls();
        // The cast gives null for an object of another class as well, so a changed path ID stops
        // at the assertion below.
        auto* controller = dynamic_cast<AnimatorController*>(m_Shared->At(1250));
        ASSERT_NE(controller, nullptr) << "the sample's Camera Controller";

        // The camera with its Animator on the built controller, bound before the manager wakes.
        m_CameraObject = CreateGameObject("Main Camera", 0, 0, "Transform", "Camera", nullptr);
        m_Made.push_back(m_CameraObject->GetInstanceID());
        m_CameraAnimator =
            static_cast<Animator*>(::Object::Produce(Animator::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_CameraAnimator->Reset();
        m_CameraAnimator->m_Controller = PPtr<RuntimeAnimatorController>(controller->GetInstanceID());
        m_CameraObject->AddComponentEntry(*m_CameraAnimator);
        m_Blur = Add<Blur>(*m_CameraObject);
        m_BlurControl = Add<cCameraBlurControl>(*m_CameraObject);
        // The reference is filled by hand before the object is activated, since no scene data does
        // it here.
        m_BlurControl->m_BlurComponent = m_Blur;
        m_Manager = Add<cCameraManager>(*m_CameraObject);
        m_CameraObject->Activate();
        // The first pass lets the state machine enter its starting states, which the first test
        // reads.
        CameraPass();
        m_Game->m_CameraManager = m_Manager;
        m_Follow->Start();
        // The time manager's restart frame, so the tests' frames are as long as they say.
        RunEngineManagers::ClockNow() += kFrame;
        m_Time->Update();
    }

    void TearDown() override
    {
        TearDownRunnerWorld();
        // Restored after the world is torn down, so nothing in that teardown can change the flag
        // afterwards.
        cTweakables::m_bRunnerCollisionsDisabled = m_SavedCollisions;
    }

    // The runner's magnet, which the air drop's end switches off.
    void SetUpRunnerModel(cRunner& model) override
    {
        ::GameObject* magnet = CreateGameObject("Magnet", 1, 0, "Transform", "SphereCollider", nullptr);
        m_Made.push_back(magnet->GetInstanceID());
        // The model's field takes the script-side type, so the native collider goes through its
        // wrapper. The unchecked cast holds because the sphere is the only collider this object
        // was created with.
        model.m_GemMagnetTrigger =
            static_cast<OrvexEngine::SphereCollider*>(ScriptingWrapperFor(magnet->QueryComponent<Collider>()));
    }

    // Advances the camera's Animator by one frame of kFrame. Until it runs, a trigger that was set
    // stays set and can be read back.
    void CameraPass()
    {
        Animator* one[] = {m_CameraAnimator};
        AnimatorManager::UpdateAnimators(one, 1, kFrame, true, true, kFrame);
    }
    // Reads triggers as well as bools. A result other than 0 fails the test, so a name the
    // controller lacks is not mistaken for a parameter that is off.
    bool Is(const char* name)
    {
        bool value = false;
        EXPECT_EQ(m_CameraAnimator->GetBool(mecanim::CRCKey(name), value), 0) << name;
        return value;
    }
    // Every trigger and bool that is set, in table order.
    std::vector<std::string> SetParameters()
    {
        std::vector<std::string> set;
        for (const char* name : kCameraRigTriggers)
            if (Is(name))
                set.push_back(name);
        for (const char* name : kCameraRigBools)
            if (Is(name))
                set.push_back(name);
        return set;
    }
    // Triggers and bools need different calls to clear. The event tests run no pass between cases,
    // so without this the parameters of earlier cases would pile up.
    void ClearParameters()
    {
        for (const char* name : kCameraRigTriggers)
            m_CameraAnimator->ResetTrigger(mecanim::CRCKey(name));
        for (const char* name : kCameraRigBools)
            m_CameraAnimator->SetBool(mecanim::CRCKey(name), false);
    }
    // States are known by the hash of their name, so callers compare the result with CRCKey of the
    // state they expect.
    uint32_t LayerState(int32_t layer)
    {
        AnimatorStateInfo info;
        EXPECT_TRUE(m_CameraAnimator->GetAnimatorStateInfo(layer, 0, info));
        return uint32_t(info.m_Name);
    }

    ::GameObject* m_CameraObject = nullptr;
    Animator* m_CameraAnimator = nullptr;
    Blur* m_Blur = nullptr;
    cCameraBlurControl* m_BlurControl = nullptr;
    cCameraManager* m_Manager = nullptr;
    bool m_SavedCollisions = false;
};

TEST_F(CameraRigTest, TheManagerWakesOnItsAnimatorWithAShakeAndTheBlur)
{
    // The manager holds the script-side wrapper, so the native Animator is translated before
    // comparing.
    EXPECT_EQ(m_Manager->m_Animator.Get(), ScriptingWrapperFor(m_CameraAnimator));
    // The fixture adds no cCameraShake itself, so a set field means one came with adding or waking
    // the manager.
    EXPECT_TRUE(m_Manager->m_CameraShake);
    EXPECT_EQ(m_Manager->m_CameraBlur.Get(), m_BlurControl);
    // The field is signed and the hash unsigned; the cast compares them as the same 32 bits.
    EXPECT_EQ(m_Manager->m_TriggerDeathSlideID, int32_t(mecanim::CRCKey("TriggerDeathSlide")));
    EXPECT_EQ(LayerState(0), mecanim::CRCKey("Camera_HQ_idle"));
    m_Manager->StartBlur(false);
    EXPECT_EQ(m_BlurControl->m_State, cCameraBlurControl::BLUR_IN);
    // No frame runs after this call, so the blur component must be off as soon as it returns.
    m_Manager->EndBlur(true);
    EXPECT_FALSE(m_Blur->get_enabled());
}

TEST_F(CameraRigTest, EachEventSetsItsParameter)
{
    // An empty list means the event must leave the listed triggers and bools alone, not that it is
    // left unchecked.
    const struct
    {
        eCamera event;
        std::vector<std::string> set;
    } cases[] = {
        {CAMERA_HQ_IDLE, {}},
        {CAMERA_HQ_START_RUN, {"TriggerStartRun"}},
        {CAMERA_RUN, {}},
        {CAMERA_CHANGE_LANE_LEFT, {"TriggerSwitchLaneLeft"}},
        {CAMERA_CHANGE_LANE_RIGHT, {"TriggerSwitchLaneRight"}},
        {CAMERA_JUMP, {"TriggerJump"}},
        {CAMERA_SLIDE_START, {"TriggerSlideStart"}},
        {CAMERA_DEATH_HIT, {"TriggerDeathHit"}},
        {CAMERA_DEATH_FALL, {"TriggerDeathFall"}},
        {CAMERA_DEATH_STUMBLE, {"TriggerDeathStumble"}},
        {CAMERA_JETPACK_ON, {"TriggerJetpackOn"}},
        {CAMERA_JETPACK_OFF, {"TriggerJetpackOff"}},
        {CAMERA_TURN_LEFT_IN, {"bTurnLeft"}},
        {CAMERA_TURN_RIGHT_IN, {"bTurnRight"}},
        {CAMERA_TRANSITION_TO_BASE, {"TriggerTransitionToBase"}},
        {CAMERA_SHAKE_SHOOTING, {}},
        {CAMERA_JETPACK_BLEND, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.event));
        ClearParameters();
        m_Manager->SetCamera(c.event);
        EXPECT_EQ(SetParameters(), c.set);
    }
    // Turns are bools and stay on until the matching out event, so they are checked as a pair. The
    // jetpack state is a field of the manager, not an Animator parameter, and is read directly.
    m_Manager->SetCamera(CAMERA_TURN_LEFT_IN);
    m_Manager->SetCamera(CAMERA_TURN_LEFT_OUT);
    EXPECT_FALSE(Is("bTurnLeft"));
    m_Manager->SetCamera(CAMERA_JETPACK_ON);
    EXPECT_TRUE(m_Manager->m_bJetpack);
    m_Manager->SetCamera(CAMERA_JETPACK_OFF);
    EXPECT_FALSE(m_Manager->m_bJetpack);
}

TEST_F(CameraRigTest, TheSlideDeathHasTheFirstMoveOnlyForItsSixRunners)
{
    const struct
    {
        eRunner runner;
        const char* trigger;
    } cases[] = {{Brisko, "TriggerDeathSlide"},
                 {Brisko_Groovy, "TriggerDeathSlide"},
                 {Brisko_Tuxedo, "TriggerDeathSlide"},
                 {Brisko_Tacticalturtleneck, "TriggerDeathSlide"},
                 {Brisko_Gold, "TriggerDeathSlide"},
                 {Brisko_Swimsuit, "TriggerDeathSlide"},
                 {Brisko_blocky, "TriggerDeathSlide_2"},
                 {RizozeRadiriz, "TriggerDeathSlide_2"},
                 {Dudazez_Formal, "TriggerDeathSlide_2"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.runner));
        ClearParameters();
        // The runner is changed with the manager already awake, so the trigger must be chosen when
        // the event arrives. Comparing the whole list also proves that the other slide trigger
        // stays off.
        m_Character->m_Character = c.runner;
        m_Manager->SetCamera(CAMERA_DEATH_SLIDE);
        EXPECT_EQ(SetParameters(), std::vector<std::string>{c.trigger});
    }
}

TEST_F(CameraRigTest, OnTheWayIntoTheBaseOnlyJetpackOffAndTheBaseMoveGetThrough)
{
    m_Section->m_bTransitionToBase = true;
    m_Manager->SetCamera(CAMERA_JETPACK_ON); // ignored: no sway either
    EXPECT_FALSE(m_Manager->m_bJetpack);
    // Sends each value from 0 up to CAMERA_JETPACK_BLEND, so events other than the two expected
    // ones are shown to be dropped. An event added after that value would need a new loop end.
    for (int32_t event = 0; event <= CAMERA_JETPACK_BLEND; ++event)
        m_Manager->SetCamera(static_cast<eCamera>(event));
    // Listed in table order, not in the order the events were sent.
    EXPECT_EQ(SetParameters(), (std::vector<std::string>{"TriggerTransitionToBase", "TriggerJetpackOff"}));
}

TEST_F(CameraRigTest, ResettingTheTriggersSparesJetpackOnAndTheSecondSlideDeath)
{
    // This runner's slide death sets TriggerDeathSlide_2, one of the two triggers the reset must
    // spare.
    m_Character->m_Character = Brisko_blocky;
    for (int32_t event = 0; event <= CAMERA_JETPACK_BLEND; ++event)
        m_Manager->SetCamera(static_cast<eCamera>(event));
    // Both turns are switched on again after the loop, so the reset has two set bools to clear
    // whatever the turn-out events did.
    m_Manager->SetCamera(CAMERA_TURN_LEFT_IN);
    m_Manager->SetCamera(CAMERA_TURN_RIGHT_IN);
    // No event in the parameter table above sets this trigger, so it is set on the Animator
    // directly.
    m_CameraAnimator->SetTrigger(mecanim::CRCKey("TriggerSlideStop"));
    m_Manager->ToggleCameraShake(true);
    // A stopped Animator shows that the reset also puts the speed back to 1.
    m_Manager->m_Animator->set_speed(0.0f);
    m_Manager->ResetAnimationTriggers();
    EXPECT_EQ(SetParameters(), (std::vector<std::string>{"TriggerJetpackOn", "TriggerDeathSlide_2"}));
    EXPECT_FALSE(m_Manager->m_bShooting);
    EXPECT_FALSE(m_Manager->m_bJetpack);
    EXPECT_EQ(m_CameraAnimator->m_Speed, 1.0f);
}

TEST_F(CameraRigTest, TheResetAndTheContinueReturnTheLayersToTheirRunStates)
{
    const uint32_t idle = mecanim::CRCKey("idle");
    const uint32_t jetpackOff = mecanim::CRCKey("Camera_Jetpack_OFF");
    m_Manager->SetCamera(CAMERA_HQ_START_RUN);
    // The passes let the machine act on the start trigger, so that the idle state found later is
    // the work of the reset.
    CameraPass();
    CameraPass();
    m_Manager->ResetGame();
    CameraPass();
    EXPECT_EQ(LayerState(0), mecanim::CRCKey("Camera_HQ_idle"));
    EXPECT_EQ(LayerState(1), idle);
    EXPECT_EQ(LayerState(2), jetpackOff);
    // The same reset is run again with only this flag changed; layer 0 must now land in Camera_Run
    // instead of Camera_HQ_idle.
    m_Tutorial->m_bTutorialEnabled = true;
    m_Manager->ResetGame();
    CameraPass();
    EXPECT_EQ(LayerState(0), mecanim::CRCKey("Camera_Run")) << "the tutorial starts running";
    m_Tutorial->m_bTutorialEnabled = false;
    // Gives ContinueGame a set bool to clear, in contrast to StartAirDrop below, which must keep
    // the jump trigger.
    m_Manager->SetCamera(CAMERA_TURN_RIGHT_IN);
    m_Manager->ContinueGame();
    CameraPass();
    EXPECT_EQ(LayerState(0), mecanim::CRCKey("Camera_Run"));
    EXPECT_FALSE(Is("bTurnRight"));
    m_Manager->SetCamera(CAMERA_JUMP);
    m_Manager->StartAirDrop();
    EXPECT_TRUE(Is("TriggerJump")) << "the air drop keeps the triggers";
}

TEST_F(CameraRigTest, FallingRocksTwiceRestartsTheShakeAndAnotherValueEndsIt)
{
    cCameraShake* shake = m_Manager->m_CameraShake.Get();
    Transform& transform = m_CameraObject->GetTransform();
    // A known rest position makes the shake's offset measurable.
    transform.SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    m_Manager->ShakeCamera(FALLING_ROCKS);
    shake->LateUpdate();
    // One frame takes 0.005 off the starting 0.1. The offset is held to the starting intensity,
    // with a little room for rounding.
    EXPECT_NEAR(shake->m_ShakeIntensity, 0.095f, 1e-6f);
    EXPECT_LE(Magnitude(transform.GetPosition() - Vector3f(1.0f, 2.0f, 3.0f)), 0.1f + 1e-5f);
    // Brings the intensity below 0.095, so the exact 0.1 after the next call can only come from a
    // restart.
    shake->LateUpdate();
    m_Manager->ShakeCamera(FALLING_ROCKS);
    EXPECT_EQ(shake->m_ShakeIntensity, 0.1f) << "restarted";
    m_Manager->ShakeCamera(static_cast<eCameraShake>(1));
    // Taken after the shake was ended, so whatever offset is left counts as rest and only further
    // movement fails.
    const Vector3f still = transform.GetPosition();
    shake->LateUpdate();
    EXPECT_EQ(transform.GetPosition(), still) << "the next frame does not shake";
    // Twenty frames of falling rocks and the shake is over.
    m_Manager->ShakeCamera(FALLING_ROCKS);
    // 20 steps of 0.005 use up the 0.1; repeated float subtraction may leave a trace, hence the
    // tolerance.
    for (int frame = 0; frame < 20; ++frame)
        shake->LateUpdate();
    EXPECT_LE(shake->m_ShakeIntensity, 1e-5f);
}

TEST_F(CameraRigTest, LaneSwitchesShiftTheCameraTarget)
{
    m_Follow->m_fCameraLaneOffset = 0.3f;
    // The last two cases pair a direction with a lane it cannot lead to, left into the right lane
    // and right into the left one; the target then keeps the x of -1 it had.
    const struct
    {
        bool left;
        eLane lane;
        float x; // the target's x; the previous shift was -1
    } cases[] = {{true, LANE_LEFT, 0.3f},  {true, LANE_MIDDLE, 0.0f},  {false, LANE_RIGHT, -0.3f},
                 {false, LANE_MIDDLE, 0.0f}, {true, LANE_RIGHT, -1.0f}, {false, LANE_LEFT, -1.0f}};
    for (const auto& c : cases)
    {
        // -1 is a value none of the three lanes produces, so an untouched target is told apart
        // from the middle lane's 0. The y of 0.5 must carry through unchanged.
        m_Follow->m_NewPosition = {-1.0f, 0.5f, 0.0f};
        if (c.left)
            m_Follow->SwitchLaneLeft(c.lane);
        else
            m_Follow->SwitchLaneRight(c.lane);
        EXPECT_EQ(m_Follow->m_TargetPosition.x, c.x) << c.left << " " << int(c.lane);
        EXPECT_EQ(m_Follow->m_TargetPosition.y, 0.5f);
        EXPECT_EQ(m_Follow->m_SourcePosition.x, -1.0f);
    }
    // Half way through the switch the eased fraction is 0.5, so the camera stands at 0.5 * 0.3 =
    // 0.15 between source and target.
    m_Character->m_LastLaneSwitchTimer = 0.5f;
    m_Follow->m_SourcePosition = {0.0f, 0.0f, 0.0f};
    m_Follow->m_TargetPosition = {0.3f, 0.0f, 0.0f};
    m_Follow->UpdatePosition();
    EXPECT_NEAR(m_Follow->m_NewPosition.x, 0.15f, 1e-6f);
    EXPECT_EQ(cCameraFollow::SmoothStep(0.5f), 0.5f);
}

TEST_F(CameraRigTest, AnOvershootingFrameLandsTheAirDropOnTwoSecondsAndFinishesItOnce)
{
    ::GameObject& rig = m_Ui->Native("Camera Rig");
    // A second follow camera on the rig of the UI, separate from the fixture's m_Follow, so its
    // start and updates are called here.
    cCameraFollow* follow = Add<cCameraFollow>(rig);
    follow->Start();
    m_Character->m_fLaneSwitchTimer = cTweakables::m_fLaneSwitchTime; // no switch running
    m_Game->m_bStartInAirDrop = true;
    follow->Update();
    EXPECT_EQ(follow->get_transform()->get_localPosition(), follow->m_PositionOffsetForAirDrop);

    m_Game->m_bEndAirDrop = true;
    // Set to true so that finishing the drop has something to switch back.
    cTweakables::m_bRunnerCollisionsDisabled = true;
    // 1.9 plus the 0.3 s frame would be 2.2; the timer must stop at exactly 2 and the position at
    // exactly the normal offset, hence the comparisons without tolerance.
    follow->m_fAirDropEndTimer = 1.9f;
    // Emptied so that the count below covers only the end of the drop.
    RunCallLog().clear();
    RunEngineManagers::ClockNow() += 0.3;
    m_Time->Update();
    follow->Update();
    EXPECT_EQ(follow->m_fAirDropEndTimer, 2.0f);
    EXPECT_EQ(follow->get_transform()->get_localPosition(), follow->m_PositionOffset);
    EXPECT_FALSE(m_Game->m_bEndAirDrop);
    EXPECT_FALSE(m_Game->m_bStartInAirDrop);
    EXPECT_FALSE(cTweakables::m_bRunnerCollisionsDisabled);
    // A further frame past the end: a drop that finished again would log DisableParachute a second
    // time.
    RunEngineManagers::ClockNow() += 0.3;
    m_Time->Update();
    follow->Update();
    EXPECT_EQ(std::count(RunCallLog().begin(), RunCallLog().end(), "cAnimationController.DisableParachute"), 1)
        << "finished once";
    EXPECT_EQ(follow->m_fAirDropEndTimer, 2.0f);
}

TEST_F(CameraRigTest, TheJetpackSwayPicksANewTargetEveryFifthOfASecond)
{
    m_Manager->SetCamera(CAMERA_JETPACK_ON);
    // Kept because the next segment must start from the point where this one was heading.
    const float firstTarget = m_Manager->m_fJeptackBlendTarget;
    for (int frame = 0; frame < 10; ++frame)
    {
        RunEngineManagers::ClockNow() += kFrame;
        m_Time->Update();
        m_Manager->Update();
    }
    // Ten frames make 0.2 s. The timer must be exactly 0, so the new segment starts afresh and
    // carries over no remainder.
    EXPECT_EQ(m_Manager->m_fJetpackBlendTimer, 0.0f) << "ten frames of 0.02 s end the segment";
    EXPECT_EQ(m_Manager->m_fJeptackBlendSource, firstTarget);
}
} // namespace CameraRig
