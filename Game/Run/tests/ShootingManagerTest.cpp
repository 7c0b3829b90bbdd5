// The shooting at the bases in the run's world: the shots each base needs, targets registered from
// the target trigger, the nearest one hit, the first target's head start, the base destroyed once
// with its bonus and banner, the banners' timers, the gun's muzzle effect.
#include "Game/Run/tests/RunTestSupport.h"

#include "Game/Run/ShootingDestructible.h"
#include "Game/Run/Weapon.h"
#include "Runtime/Physics3DGlue/Collider.h"
#include "ScriptApi/Physics.h"

namespace RunTests
{
namespace
{
// SetUp registers this number under the tag name, so a collider carrying it counts as the target
// trigger. A collider tagged 0 serves as the counter-example.
constexpr int kHelperColliderTag = 20001;

// The fixture drives the manager through the running game object and reads its fields and lists
// directly. Tests call its methods by hand, so time moves only where a test calls Step or Update.
class ShootingManagerTest : public RunTest
{
protected:
    void SetUp() override
    {
        RunTest::SetUp();
        m_Tags->RegisterTag(kHelperColliderTag, "Player_Helper_Collider");
        MakeLevel();
        Step(); // Start
        RunCallLog().clear();
        // A multiplier other than 1 shows that it is applied to shots and bonus alike: a shot
        // gives 10 * 2 = 20 points, a fallen base 2000 * 2 = 4000.
        m_Game->m_ScoreMultiplier = 2.0f;
    }

    cShootingManager& Shooting() { return *m_Game->m_pShootingManager; }

    // A target at z with its intact and destroyed looks, woken with both set.
    cShootingDestructible* Target(const char* name, float z, float x = 0.0f)
    {
        ::GameObject& object = Native(name, false, "BoxCollider");
        ::GameObject& intact = Native("Intact", true);
        ::GameObject& wreck = Native("Wreck", true);
        intact.GetTransform().SetParent(&object.GetTransform());
        wreck.GetTransform().SetParent(&object.GetTransform());
        auto* target = AddScript<cShootingDestructible>(object);
        target->m_pDefaultObject = UiEventTest::UiWorld::Wrap(intact);
        target->m_pDestroyedObject = UiEventTest::UiWorld::Wrap(wreck);
        object.GetTransform().SetPosition(Vector3f(x, 0.0f, z));
        // Activation comes last, after the looks and the position are in place, because the
        // script's waking may depend on them.
        object.Activate();
        return target;
    }
    static bool Intact(cShootingDestructible* target) { return target->m_pDefaultObject->get_activeSelf(); }
    static bool Wrecked(cShootingDestructible* target) { return target->m_pDestroyedObject->get_activeSelf(); }
    int32_t Registered() { return Shooting().m_DestructibleList->m_Size; }
    // The hit counts sit in a list parallel to the targets, so index is the target's place in
    // registration order. It must be below Registered(), and it goes stale once an earlier target
    // is removed.
    int32_t Hits(int32_t index)
    {
        return *static_cast<int32_t*>(Managed::ListElementAddress(Shooting().m_DestructibleShotCount, index));
    }
    // A trigger collider with the tag given.
    OrvexEngine::Component* Trigger(const char* name, int tag)
    {
        ::GameObject& object = Native(name, true, "BoxCollider");
        object.SetTag(tag);
        return static_cast<OrvexEngine::Component*>(ScriptingWrapperFor(object.QueryComponent<::Collider>()));
    }
    // All the shots fall within one frame: nothing advances the timers between them.
    void Shoot(int times)
    {
        for (int i = 0; i < times; ++i)
            Shooting().TryMakeShot();
    }
    int Score() { return Stat(INTSTAT_POINTS_SCORED); }
};

TEST_F(ShootingManagerTest, EachBaseOfARunNeedsMoreShotsAndTheResetStartsAgain)
{
    // The table below is built on this starting value, so the test stops here if the tweakable
    // changes.
    ASSERT_EQ(cTweakables::m_NumberOfShots, 15);
    // The numbers fit a growth of a fifth per base with the fraction dropped at each step: 21
    // gives 25.2, so 25, and then 30. Carrying the fraction along would give 31 for the fifth
    // base.
    const int32_t expected[] = {15, 18, 21, 25, 30, 36, 43};
    for (int32_t base = 0; base < 7; ++base)
    {
        Shooting().SetShootingActive(true);
        EXPECT_EQ(Shooting().m_ShotsRequired, expected[base]) << base;
        // Switching off and on again is what moves to the next base; without it the requirement
        // would not climb.
        Shooting().SetShootingActive(false);
    }
    Shooting().ResetGame();
    EXPECT_EQ(Shooting().m_BaseNumber, 0);
    Shooting().SetShootingActive(true);
    EXPECT_EQ(Shooting().m_ShotsRequired, 15);
}

TEST_F(ShootingManagerTest, TheFirstTargetFallsToOneHitTheNextToFiveTheNearestFirst)
{
    Shooting().SetShootingActive(true);
    cShootingDestructible* far = Target("Far", 30.0f);
    cShootingDestructible* near = Target("Near", 10.0f);
    EXPECT_TRUE(Intact(far));
    EXPECT_FALSE(Wrecked(far));
    // The farther target is registered first on purpose, so that the head start and the
    // nearest-first choice fall on different targets.
    Shooting().AddDestructibleObject(far);  // first registered: the head start
    Shooting().AddDestructibleObject(near);
    // A target falls at five hits. Starting at 4 leaves one to go, while the second target starts
    // at 0 and needs all five.
    EXPECT_EQ(Hits(0), 4);
    EXPECT_EQ(Hits(1), 0);

    Shoot(4);
    EXPECT_EQ(Hits(1), 4) << "the nearer target takes the shots";
    EXPECT_TRUE(Intact(near));
    Shoot(1);
    EXPECT_FALSE(Intact(near));
    EXPECT_TRUE(Wrecked(near));
    // The destroyed target must have left the list, or the next shot could not reach the far one.
    ASSERT_EQ(Registered(), 1);
    Shoot(1);
    EXPECT_TRUE(Wrecked(far)) << "the first target of the base falls to one hit";
    EXPECT_EQ(Registered(), 0);
    EXPECT_EQ(Shooting().m_DestructibleShotCount->m_Size, 0);
}

TEST_F(ShootingManagerTest, OfTwoTargetsAtOneDistanceTheEarlierRegisteredIsHit)
{
    Shooting().SetShootingActive(true);
    // With the head start, the first registered target would begin at 4 and the count after one
    // shot would not be 1.
    Shooting().m_bFirstTankMarked = true; // no head start in this base
    cShootingDestructible* left = Target("Left", 10.0f, -2.0f);
    cShootingDestructible* right = Target("Right", 10.0f, 2.0f);
    // Registration runs against the order of creation, so the result can only come from the place
    // in the list.
    Shooting().AddDestructibleObject(right);
    Shooting().AddDestructibleObject(left);
    Shoot(1);
    EXPECT_EQ(Hits(0), 1);
    EXPECT_EQ(Hits(1), 0);
}

TEST_F(ShootingManagerTest, OnlyTheTargetTriggerRegistersATargetAndTwiceCountsOnce)
{
    Shooting().SetShootingActive(true);
    cShootingDestructible* target = Target("Tank", 10.0f);
    OrvexEngine::Component* helper = Trigger("Helper", kHelperColliderTag);
    OrvexEngine::Component* other = Trigger("Other", 0);
    target->OnTriggerEnter(other);
    EXPECT_EQ(Registered(), 0);
    target->OnTriggerEnter(helper);
    target->OnTriggerEnter(helper); // a second collider of the same object
    EXPECT_EQ(Registered(), 1);
    EXPECT_EQ(Hits(0), 4);
    target->OnTriggerExit(other);
    EXPECT_EQ(Registered(), 1);
    // One exit is enough after two enters: the colliders inside are not counted.
    target->OnTriggerExit(helper);
    EXPECT_EQ(Registered(), 0);
    EXPECT_EQ(Shooting().m_DestructibleShotCount->m_Size, 0);
}

TEST_F(ShootingManagerTest, ShotsScoreAndTheBaseFallsOnceWithItsBonusAndBanner)
{
    Shooting().SetShootingActive(true);
    const int before = Score();
    // One shot short of the 15 the first base needs, to pin the exact shot on which it falls.
    Shoot(14);
    EXPECT_EQ(Score() - before, 14 * 10 * 2) << "no target in range: the shots still score";
    EXPECT_FALSE(Shooting().m_bAnimateBaseDestroyed);
    EXPECT_EQ(Stat(INTSTAT_SHOTS_FIRED), 14);
    Shoot(1);
    EXPECT_EQ(Score() - before, 15 * 10 * 2 + 2000 * 2);
    EXPECT_TRUE(Shooting().m_bAnimateBaseDestroyed);
    EXPECT_FLOAT_EQ(Shooting().m_fAnimateBaseDestroyedTimer, 1.0f);
    EXPECT_EQ(Stat(INTSTAT_BASES_DESTROYED), 1);
    Shoot(10);
    EXPECT_EQ(Score() - before, 25 * 10 * 2 + 2000 * 2) << "the bonus once per base";
    EXPECT_EQ(Stat(INTSTAT_BASES_DESTROYED), 1);
    EXPECT_EQ(m_Audio->m_LastSoundDelay, 0.1f) << "an adult's shot ends on a delayed crash or ricochet";
    EXPECT_TRUE((m_Audio->m_LastSound >= METAL_CRASH_1 && m_Audio->m_LastSound <= RICOCHET_4));

    // The next base can fall again.
    Shooting().SetShootingActive(false);
    Shooting().SetShootingActive(true);
    // The second base needs 18 shots, and the count starts afresh; the off and on above also lets
    // the bonus be given again.
    Shoot(18);
    EXPECT_EQ(Stat(INTSTAT_BASES_DESTROYED), 2);
    const std::vector<std::string> errors = RecordingScripts::LogCapture::Messages(kLogTypeError);
    // The banner's page does not exist in this world, so each attempt to show it logs this error.
    // Two errors for two bases show that the ten extra shots did not ask for it again.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), "Page with page name ingame_BaseDestroyedPage can not be found"), 2);
}

TEST_F(ShootingManagerTest, TheBannersCountDownOnFrameTimeAndStayWhilePaused)
{
    Shooting().SetShootingActive(true);
    Shooting().m_bShootingActive = false; // the runner's animation is not watched here
    Shoot(15);
    m_Game->m_bGamePaused = true;
    Step();
    EXPECT_FLOAT_EQ(Shooting().m_fAnimateTapToShootTimer, 1.5f);
    EXPECT_FLOAT_EQ(Shooting().m_fAnimateBaseDestroyedTimer, 1.0f);
    m_Game->m_bGamePaused = false;
    // The counts fit frames of a sixtieth of a second: 59 leave the one-second banner just
    // showing, and 61 end it. The tap banner's 1.5 seconds are 90 frames, passed at 59 + 2 + 31 =
    // 92. The spare frames absorb float rounding.
    for (int frame = 0; frame < 59; ++frame)
        Shooting().Update();
    EXPECT_TRUE(Shooting().m_bAnimateBaseDestroyed);
    for (int frame = 0; frame < 2; ++frame)
        Shooting().Update();
    EXPECT_FALSE(Shooting().m_bAnimateBaseDestroyed);
    // The timer stops at exactly zero instead of keeping the negative rest of the last frame.
    EXPECT_FLOAT_EQ(Shooting().m_fAnimateBaseDestroyedTimer, 0.0f);
    EXPECT_TRUE(Shooting().m_bAnimateTapToShoot);
    for (int frame = 0; frame < 31; ++frame)
        Shooting().Update();
    EXPECT_FALSE(Shooting().m_bAnimateTapToShoot);
    EXPECT_FLOAT_EQ(Shooting().m_fAnimateTapToShootTimer, 0.0f);
}

TEST_F(ShootingManagerTest, ATargetTurnedLessThanAQuarterMovesItsTriggerBoxByItsDepth)
{
    struct Case
    {
        float yaw;
        float centreZ;
    };
    // 89 and 90 bracket the limit: a quarter turn itself no longer moves the box.
    for (const Case& c : {Case{0.0f, 1.0f}, Case{89.0f, 1.0f}, Case{90.0f, 0.0f}, Case{180.0f, 0.0f}})
    {
        // Each case takes a fresh target, so a box moved by one case cannot carry over into the
        // next.
        cShootingDestructible* target = Target("Turned", 10.0f);
        target->get_transform()->set_localEulerAngles({0.0f, c.yaw, 0.0f});
        // Start is called by hand once the yaw is set, since it is the step that places the box by
        // the rotation.
        target->Start();
        EXPECT_FLOAT_EQ(target->GetComponent<OrvexEngine::BoxCollider>()->get_center().z, c.centreZ) << c.yaw;
    }
}

TEST_F(ShootingManagerTest, AGunWithoutParticlesSaysSoAndTheShotStillCounts)
{
    ::GameObject& gun = Native("Gun", true);
    auto* weapon = AddScript<cWeapon>(gun);
    // Both hands share one weapon, so its call count holds whichever hand fires.
    m_Runner->m_LeftHandGun = weapon;
    m_Runner->m_RightHandGun = weapon;
    Shooting().SetShootingActive(true);
    Shoot(2);
    EXPECT_EQ(weapon->m_PlayAnimationCalls, 2);
    EXPECT_EQ(Shooting().m_NumberOfShots, 2);
    const std::vector<std::string> errors = RecordingScripts::LogCapture::Messages(kLogTypeError);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), "There are no particles assigned to the gun!"), 2);
    // No expectation follows: the call passes by returning without an effect to work on.
    weapon->SetMaterialRenderQueue(3100); // nothing to set without the effect
}
} // namespace
} // namespace RunTests
