// The runner's colliders: the main trigger's decision over layers, tags and the run's state (one
// table), the body parts' deaths, the obstacle and water statistics, the section's lane query, and
// the runner model's guns, events and death times.

#include "Game/GameClasses.h"
#include "Game/Progression/eIntStats.h"
#include "Game/Run/AnimationController.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/Obstacle.h"
#include "Game/Run/Runner.h"
#include "Game/Run/RunnerCollisions.h"
#include "Game/World/Section.h"
#include "Game/World/WorldEnums.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"

#include <gtest/gtest.h>

#include <string>

namespace RunnerCollisionsTesting
{
using A = eRunnerContactAction;
using D = cAnimationController::eType;

// State bits of a row.
enum : uint32_t
{
    // The bits exist for this table alone: the test below copies each of them into one bool of
    // sRunnerContactState. DRONE | SLIDING is 64 + 128 = 192, which comes out as drone and sliding
    // true and the other eight false. A new bit needs a value of its own and a copy line in the
    // test, or its rows pass without testing it.
    TUTORIAL = 1u << 0,
    CONTINUE = 1u << 1,
    // Unlike JET, this switch leaves the statistic triggers counting: the same pass trigger gives
    // STATISTIC with OFF and NONE with JET.
    OFF = 1u << 2, // the tweakable switches collisions off
    JET = 1u << 3,
    AIRDROP = 1u << 4,
    INV = 1u << 5,
    DRONE = 1u << 6,
    SLIDING = 1u << 7,
    JUMPING = 1u << 8,
    // The rocks reach the decision as a finished yes or no, so no object name is needed here. On
    // the section-animation layer the bit holds the animation back in the tutorial and makes no
    // difference outside it.
    ROCKS = 1u << 9,
};

// A row holds the inputs of one contact (layer, tag, state) and then the three parts of the
// decision expected for it. Rows are filled by position, so the members have to stay in the order
// of the table's columns.
struct ContactCase
{
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits and underscores; gtest refuses other names.
    const char* name;
    int32_t layer;
    // Kept as text rather than as an eRunnerContactTag, so a row runs through ClassifyTag as well
    // as DecideContact.
    const char* tag;
    uint32_t state;
    eRunnerContactAction action;
    // Its meaning depends on the action: the death animation for DEATH and the two laser deaths,
    // the boost for ENABLE_BOOST and PICKUP_BOOST, the trigger's tag for STATISTIC. The remaining
    // actions, WATER_DEATH and ENABLE_JETPACK among them, expect 0.
    int32_t value;
    // Independent of the action: AnimatedContinue expects the animation together with NONE,
    // AnimatedHit the animation together with a death.
    bool sectionAnimation;
};

// With this layer the outcome rests on the tag and the state alone.
constexpr int32_t kTrack = 0; // a layer with no meaning of its own
// A STATISTIC decision carries the tag of the trigger, not the statistic to count. The tag alone
// is not enough for that: ObstacleStatistic also needs the obstacle's kind, which DecideContact is
// not given.
constexpr int32_t kSlideStat = static_cast<int32_t>(eRunnerContactTag::TRIGGER_HELPER_SLIDE);
constexpr int32_t kJumpStat = static_cast<int32_t>(eRunnerContactTag::TRIGGER_HELPER_JUMP);
constexpr int32_t kPassStat = static_cast<int32_t>(eRunnerContactTag::TRIGGER_HELPER_PASS);

// Many rows exist to fix which rule wins when two apply. WaterTaggedHit: the water layer beats the
// hit tag, so WATER_DEATH and not DEATH. DroneInvincibleCrate: invincibility comes before the
// drone, so the contact is ignored and the drone is not spent. TutorialDroneLaserObstacle: the
// drone still acts in the tutorial although JET is set. ContinueGem: continue mode stops even the
// gems that an air-drop start lets through. A change to the order of the checks in DecideContact
// shows up in rows of this kind first.
const ContactCase kContactCases[] = {
    // The plain deaths.
    {"Hit", kTrack, "Collision_Hit", 0, A::DEATH, D::DEATH_HIT, false},
    {"Stumble", kTrack, "Collision_Stumble", 0, A::DEATH, D::DEATH_STUMBLE, false},
    {"Fall", kTrack, "Collision_Fall", 0, A::DEATH, D::TYPE_DEATH_FALL, false},
    {"Laser", kTrack, "Collision_Laser", 0, A::LASER_DEATH, D::TYPE_DEATH_LASER, false},
    {"LaserObstacle", kTrack, "Collision_Laser_Obstacle", 0, A::LASER_OBSTACLE_DEATH, D::TYPE_DEATH_LASER, false},
    {"HitObstacle", kTrack, "Collision_Hit_Obstacle", 0, A::DEATH, D::DEATH_HIT, false},
    {"StumbleObstacle", kTrack, "Collision_Stumble_Obstacle", 0, A::DEATH, D::DEATH_STUMBLE, false},
    {"Crate", kTrack, "Collision_Hit_Crate", 0, A::DEATH, D::TYPE_DEATH_HIT_CRATE, false},
    {"IgnoreSlide", kTrack, "Collision_Hit_Ignore_Slide", 0, A::DEATH, D::TYPE_DEATH_HIT_IGNORE_SLIDE, false},
    {"Water", RUNNER_LAYER_WATER, "Untagged", 0, A::WATER_DEATH, 0, false},
    {"UntaggedTrack", kTrack, "Untagged", 0, A::NONE, 0, false},
    {"TagsCompareExactly", kTrack, "collision_hit", 0, A::NONE, 0, false},
    // A jetpack (or the tweakable, or an air-drop start) turns every death off; on layer 28 the
    // statistic triggers then count nothing.
    {"JetpackHit", kTrack, "Collision_Hit", JET, A::NONE, 0, false},
    {"JetpackStatistic", RUNNER_LAYER_STATISTIC, "Trigger_Helper_Pass", JET, A::NONE, 0, false},
    {"AirDropStatistic", RUNNER_LAYER_STATISTIC, "Trigger_Helper_Pass", AIRDROP, A::NONE, 0, false},
    {"TweakableOffHit", kTrack, "Collision_Hit", OFF, A::NONE, 0, false},
    {"TweakableOffLaser", kTrack, "Collision_Laser", OFF, A::NONE, 0, false},
    {"TweakableOffStatisticCounts", RUNNER_LAYER_STATISTIC, "Trigger_Helper_Pass", OFF, A::STATISTIC, kPassStat, false},
    // Invincible: the plain tags and water still kill, the obstacle, crate and ignore-slide tags do not.
    {"InvincibleHit", kTrack, "Collision_Hit", INV, A::DEATH, D::DEATH_HIT, false},
    {"InvincibleLaser", kTrack, "Collision_Laser", INV, A::LASER_DEATH, D::TYPE_DEATH_LASER, false},
    {"InvincibleStumble", kTrack, "Collision_Stumble", INV, A::DEATH, D::DEATH_STUMBLE, false},
    {"InvincibleFall", kTrack, "Collision_Fall", INV, A::DEATH, D::TYPE_DEATH_FALL, false},
    {"InvincibleWater", RUNNER_LAYER_WATER, "Untagged", INV, A::WATER_DEATH, 0, false},
    {"InvincibleHitObstacle", kTrack, "Collision_Hit_Obstacle", INV, A::NONE, 0, false},
    {"InvincibleStumbleObstacle", kTrack, "Collision_Stumble_Obstacle", INV, A::NONE, 0, false},
    {"InvincibleLaserObstacle", kTrack, "Collision_Laser_Obstacle", INV, A::NONE, 0, false},
    {"InvincibleCrate", kTrack, "Collision_Hit_Crate", INV, A::NONE, 0, false},
    {"InvincibleIgnoreSlide", kTrack, "Collision_Hit_Ignore_Slide", INV, A::NONE, 0, false},
    // The drone takes the obstacle tags; the crate and ignore-slide only while the runner is not
    // sliding; never the plain tags.
    {"DroneCrate", kTrack, "Collision_Hit_Crate", DRONE, A::DRONE_GUARD, 0, false},
    {"DroneCrateSliding", kTrack, "Collision_Hit_Crate", DRONE | SLIDING, A::DEATH, D::TYPE_DEATH_HIT_CRATE, false},
    {"DroneIgnoreSlide", kTrack, "Collision_Hit_Ignore_Slide", DRONE, A::DRONE_GUARD, 0, false},
    {"DroneIgnoreSlideSliding", kTrack, "Collision_Hit_Ignore_Slide", DRONE | SLIDING, A::DEATH, D::TYPE_DEATH_HIT_IGNORE_SLIDE,
     false},
    {"DroneHitObstacle", kTrack, "Collision_Hit_Obstacle", DRONE | SLIDING, A::DRONE_GUARD, 0, false},
    {"DroneStumbleObstacle", kTrack, "Collision_Stumble_Obstacle", DRONE, A::DRONE_GUARD, 0, false},
    {"DroneLaserObstacle", kTrack, "Collision_Laser_Obstacle", DRONE, A::DRONE_GUARD, 0, false},
    {"DroneHit", kTrack, "Collision_Hit", DRONE, A::DEATH, D::DEATH_HIT, false},
    {"DroneInvincibleCrate", kTrack, "Collision_Hit_Crate", DRONE | INV, A::NONE, 0, false},
    // Water with the stumble protection on falls through and does not kill.
    {"WaterJetpack", RUNNER_LAYER_WATER, "Untagged", JET, A::NONE, 0, false},
    {"WaterTweakableOff", RUNNER_LAYER_WATER, "Collision_Stumble", OFF, A::NONE, 0, false},
    {"WaterTaggedHit", RUNNER_LAYER_WATER, "Collision_Hit", 0, A::WATER_DEATH, 0, false},
    // Pickups; an air-drop start ignores them but still collects gems.
    {"Magnet", RUNNER_LAYER_PICKUP, "Pickup_Magnet", 0, A::ENABLE_BOOST, BOOST_MAGNET, false},
    {"Jetpack", RUNNER_LAYER_PICKUP, "Pickup_Jetpack", 0, A::ENABLE_JETPACK, 0, false},
    {"JetpackWhileFlyingStays", RUNNER_LAYER_PICKUP, "Pickup_Jetpack", JET, A::NONE, 0, false},
    {"Cloak", RUNNER_LAYER_PICKUP, "Pickup_Cloak", 0, A::ENABLE_BOOST, BOOST_CLOAK, false},
    {"SloMo", RUNNER_LAYER_PICKUP, "Pickup_SloMo", 0, A::PICKUP_BOOST, BOOST_SLOMO, false},
    {"Multiplier", RUNNER_LAYER_PICKUP, "Pickup_MultiplierGadget", 0, A::ENABLE_BOOST, BOOST_MULTIPLIER, false},
    {"MagnetWhileFlying", RUNNER_LAYER_PICKUP, "Pickup_Magnet", JET, A::ENABLE_BOOST, BOOST_MAGNET, false},
    {"UntaggedPickup", RUNNER_LAYER_PICKUP, "Collision_Hit", 0, A::NONE, 0, false},
    {"AirDropMagnet", RUNNER_LAYER_PICKUP, "Pickup_Magnet", AIRDROP, A::NONE, 0, false},
    {"AirDropGem", RUNNER_LAYER_GEM, "Untagged", AIRDROP, A::GEM, 0, false},
    {"Gem", RUNNER_LAYER_GEM, "Collision_Hit", 0, A::GEM, 0, false},
    {"MysteryBox", RUNNER_LAYER_MYSTERY_BOX, "Untagged", 0, A::MYSTERY_BOX, 0, false},
    {"DailyLetter", RUNNER_LAYER_DAILY_LETTER, "Untagged", 0, A::DAILY_LETTER, 0, false},
    // Statistic triggers on foot: slides and jumps count only in that pose and not invincible.
    {"SlideTriggerSliding", RUNNER_LAYER_STATISTIC, "Trigger_Helper_Slide", SLIDING, A::STATISTIC, kSlideStat, false},
    {"SlideTriggerRunning", RUNNER_LAYER_STATISTIC, "Trigger_Helper_Slide", JUMPING, A::NONE, 0, false},
    {"SlideTriggerInvincible", RUNNER_LAYER_STATISTIC, "Trigger_Helper_Slide", SLIDING | INV, A::NONE, 0, false},
    {"JumpTriggerJumping", RUNNER_LAYER_STATISTIC, "Trigger_Helper_Jump", JUMPING, A::STATISTIC, kJumpStat, false},
    {"JumpTriggerSliding", RUNNER_LAYER_STATISTIC, "Trigger_Helper_Jump", SLIDING, A::NONE, 0, false},
    {"PassTriggerInvincible", RUNNER_LAYER_STATISTIC, "Trigger_Helper_Pass", INV, A::STATISTIC, kPassStat, false},
    {"StatisticLayerHitOnFoot", RUNNER_LAYER_STATISTIC, "Collision_Hit", 0, A::NONE, 0, false},
    // Section animations play and handling goes on.
    {"AnimatedHit", RUNNER_LAYER_SECTION_ANIMATION, "Collision_Hit", 0, A::DEATH, D::DEATH_HIT, true},
    {"AnimatedContinue", RUNNER_LAYER_SECTION_ANIMATION, "Collision_Hit", CONTINUE, A::NONE, 0, true},
    {"ContinueHit", kTrack, "Collision_Hit", CONTINUE, A::NONE, 0, false},
    {"ContinueGem", RUNNER_LAYER_GEM, "Untagged", CONTINUE, A::NONE, 0, false},
    // The tutorial has no deaths: only its slow motion, its drone and its animations.
    {"TutorialHit", kTrack, "Collision_Hit", TUTORIAL, A::NONE, 0, false},
    {"TutorialWater", RUNNER_LAYER_WATER, "Untagged", TUTORIAL, A::NONE, 0, false},
    {"TutorialLaser", kTrack, "Collision_Laser", TUTORIAL, A::NONE, 0, false},
    {"TutorialLaserObstacle", kTrack, "Collision_Laser_Obstacle", TUTORIAL, A::NONE, 0, false},
    {"TutorialDroneLaserObstacle", kTrack, "Collision_Laser_Obstacle", TUTORIAL | DRONE | JET, A::DRONE_GUARD, 0, false},
    {"TutorialGem", RUNNER_LAYER_GEM, "Untagged", TUTORIAL, A::NONE, 0, false},
    {"TutorialSloMo", kTrack, "Pickup_SloMo", TUTORIAL, A::PICKUP_BOOST, BOOST_SLOMO, false},
    {"TutorialMagnet", RUNNER_LAYER_PICKUP, "Pickup_Magnet", TUTORIAL, A::NONE, 0, false},
    {"TutorialAnimated", RUNNER_LAYER_SECTION_ANIMATION, "Collision_Hit", TUTORIAL, A::NONE, 0, true},
    {"TutorialAnimatedFall", RUNNER_LAYER_SECTION_ANIMATION, "Collision_Fall", TUTORIAL, A::NONE, 0, false},
    {"TutorialAnimatedRocks", RUNNER_LAYER_SECTION_ANIMATION, "Untagged", TUTORIAL | ROCKS, A::NONE, 0, false},
    {"RocksOutsideTheTutorial", RUNNER_LAYER_SECTION_ANIMATION, "Untagged", ROCKS, A::NONE, 0, true},
};

class RunnerContactTest : public testing::TestWithParam<ContactCase>
{
};

// Both functions under test are static and work on plain values, so a contact is decided here
// without a scene, a collider or a game manager. The world tests cover the same decision with real
// contacts and its effects.
TEST_P(RunnerContactTest, DecidesByLayerTagAndState)
{
    // Runs again for each row in the same process, so registering a second time has to be
    // harmless.
    RegisterGameClasses();
    const ContactCase& c = GetParam();
    sRunnerContactState state;
    // All ten bits are copied, set or clear, so these fields do not depend on the struct's
    // defaults. For state 0 they are all false, which is a runner on foot in an ordinary run.
    state.tutorial = (c.state & TUTORIAL) != 0;
    state.continueMode = (c.state & CONTINUE) != 0;
    state.collisionsDisabled = (c.state & OFF) != 0;
    state.jetpack = (c.state & JET) != 0;
    state.startInAirDrop = (c.state & AIRDROP) != 0;
    state.invincible = (c.state & INV) != 0;
    state.drone = (c.state & DRONE) != 0;
    state.sliding = (c.state & SLIDING) != 0;
    state.jumping = (c.state & JUMPING) != 0;
    state.nameHasRocks = (c.state & ROCKS) != 0;
    const sRunnerContactDecision decision =
        cRunnerCollisions::DecideContact(c.layer, cRunnerCollisions::ClassifyTag(Managed::StringNew(c.tag)), state);
    // The three checks are EXPECTs, so a wrong action does not hide a wrong value or animation
    // flag in the same row.
    EXPECT_EQ(decision.m_Action, c.action);
    // Compared for NONE too, so a refused contact has to come back with value 0 and not with the
    // death or boost it would have had.
    EXPECT_EQ(decision.m_Value, c.value);
    EXPECT_EQ(decision.m_bPlaySectionAnimation, c.sectionAnimation);
}

// The row's name replaces gtest's running index, so a failure reads like
// Collisions/RunnerContactTest.DecidesByLayerTagAndState/DroneCrate and keeps its name when rows
// are inserted.
INSTANTIATE_TEST_SUITE_P(Collisions, RunnerContactTest, testing::ValuesIn(kContactCases),
                         [](const testing::TestParamInfo<ContactCase>& info) { return std::string(info.param.name); });

// Pins the numbers of eRunnerContactTag as well as the names: the world code and the tables here
// pass these values around as plain integers.
TEST(RunnerContactTagTest, EveryHandledTagHasItsOwnKindAndNullIsOther)
{
    RegisterGameClasses();
    // The order is that of the enum. Entry i has to classify as i + 1, so "Collision_Hit" at index
    // 0 gives 1 and "Trigger_Helper_Pass" at index 16 gives 17. A tag added in the middle of the
    // enum has to be added at the same place here.
    const char* tags[] = {"Collision_Hit", "Collision_Hit_Obstacle", "Collision_Hit_Crate", "Collision_Hit_Ignore_Slide",
                          "Collision_Stumble", "Collision_Stumble_Obstacle", "Collision_Fall", "Collision_Laser",
                          "Collision_Laser_Obstacle", "Pickup_Magnet", "Pickup_Jetpack", "Pickup_Cloak", "Pickup_SloMo",
                          "Pickup_MultiplierGadget", "Trigger_Helper_Slide", "Trigger_Helper_Jump", "Trigger_Helper_Pass"};
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(tags)); ++i)
        EXPECT_EQ(static_cast<int32_t>(cRunnerCollisions::ClassifyTag(Managed::StringNew(tags[i]))), i + 1) << tags[i];
    EXPECT_EQ(cRunnerCollisions::ClassifyTag(nullptr), eRunnerContactTag::OTHER);
    // The trailing space shows that the whole text is compared; a match on the beginning alone
    // would take this for Collision_Hit.
    EXPECT_EQ(cRunnerCollisions::ClassifyTag(Managed::StringNew("Collision_Hit ")), eRunnerContactTag::OTHER);
    EXPECT_EQ(cRunnerCollisions::ClassifyTag(Managed::StringNew("")), eRunnerContactTag::OTHER);
}

// The helper trigger and the obstacle's kind together choose the statistic, and a pair that does
// not fit gives -1. The samples sit at the borders between the kinds: 8 counts for a jump and not
// for a slide, 9 for a slide and not for a jump, 16 for a slide and not for a pass.
TEST(RunnerContactStatisticTest, ObstacleKindsSelectTheirTriggersStatistics)
{
    using T = eRunnerContactTag;
    // Takes the kind as a plain number so that values outside the enum's names, such as 19 and -1,
    // can be tried too.
    const auto stat = [](T trigger, int32_t kind) { return cRunnerCollisions::ObstacleStatistic(trigger, static_cast<eObstacleType>(kind)); };
    EXPECT_EQ(stat(T::TRIGGER_HELPER_JUMP, 1), INTSTAT_JUMP_JUNGLE_BARRELS);
    EXPECT_EQ(stat(T::TRIGGER_HELPER_JUMP, 3), INTSTAT_JUMP_BASE_LASERS);
    EXPECT_EQ(stat(T::TRIGGER_HELPER_JUMP, 8), INTSTAT_JUMP_SNOW_DANGER_BARRIERS);
    EXPECT_EQ(stat(T::TRIGGER_HELPER_SLIDE, 9), INTSTAT_SLIDE_JUNGLE_TREES);
    EXPECT_EQ(stat(T::TRIGGER_HELPER_SLIDE, 15), INTSTAT_SLIDE_SNOW_CABLECAR);
    EXPECT_EQ(stat(T::TRIGGER_HELPER_SLIDE, 16), INTSTAT_SLIDE_SNOW_DANGER_BARRIERS);
    EXPECT_EQ(stat(T::TRIGGER_HELPER_PASS, 17), INTSTAT_DODGE_BASE_LAVA_PILLARS);
    EXPECT_EQ(stat(T::TRIGGER_HELPER_PASS, 18), INTSTAT_DODGE_BASE_FALLING_ROCKS);
    // A kind of the other trigger, NOT_SET or one outside the table counts nothing.
    for (int32_t kind : {0, 9, 17, 18, 19, -1})
        EXPECT_EQ(stat(T::TRIGGER_HELPER_JUMP, kind), -1) << kind;
    // 8 and 17 are the neighbours just outside the slide kinds; an off-by-one at either end of the
    // range would turn one of them into a statistic.
    for (int32_t kind : {0, 8, 17, 19})
        EXPECT_EQ(stat(T::TRIGGER_HELPER_SLIDE, kind), -1) << kind;
    for (int32_t kind : {0, 1, 16, 19})
        EXPECT_EQ(stat(T::TRIGGER_HELPER_PASS, kind), -1) << kind;
    // Kind 1 counts for the jump trigger, so the -1 here comes from the tag: a collision tag has
    // no statistics of its own.
    EXPECT_EQ(stat(T::COLLISION_HIT, 1), -1);
}

// The result depends on three things in order: the environment, then the section type, then the
// section number. Only the base looks past the first one.
TEST(RunnerContactStatisticTest, WaterCountsAcidLavaOrWaterByTheMainSection)
{
    const int32_t base = static_cast<int32_t>(eEnvironment::BASE);
    // Number 9 is a lava number on a straight section, yet the junction gives acid: the section
    // type has to be tested before the number.
    EXPECT_EQ(cRunnerCollisionsEffects::WaterStatistic(base, TYPE_TURN_BOTH, 9), INTSTAT_DEATHS_BY_ACID);
    for (int32_t number : {9, 11, 13})
        EXPECT_EQ(cRunnerCollisionsEffects::WaterStatistic(base, TYPE_STRAIGHT, number), INTSTAT_DEATHS_BY_LAVA) << number;
    // Neither being odd nor lying between 9 and 13 is enough for lava: 7 is odd, 10 and 12 lie
    // between, and they count as water.
    for (int32_t number : {0, 7, 10, 12})
        EXPECT_EQ(cRunnerCollisionsEffects::WaterStatistic(base, TYPE_TURN_LEFT, number), INTSTAT_DEATHS_BY_WATER) << number;
    // Uses the very arguments that mean acid in the base, so these rows fail if the environment is
    // not checked first.
    for (eEnvironment other : {eEnvironment::JUNGLE, eEnvironment::TOWN, eEnvironment::SNOW})
        EXPECT_EQ(cRunnerCollisionsEffects::WaterStatistic(static_cast<int32_t>(other), TYPE_TURN_BOTH, 9), INTSTAT_DEATHS_BY_WATER);
}

// One contact of a body part: the tag it touches, the runner's two protections, the part's own
// kind and the death that has to follow.
struct BodyPartCase
{
    const char* name;
    const char* tag;
    // The two differ in strength. Protection refuses even the plain hit (HitProtected), while
    // invincibility stops the crate and obstacle tags but lets the plain hit, stumble and fall
    // through.
    bool protection, invincible;
    // A fall needs both sides to agree: Collision_Fall kills through a part marked FALL and does
    // nothing through a part marked NONE.
    eSpecificCollision specific;
    // The none value has to be negative, as 0 is a real death: the world tests see a hit arrive as
    // animation 0.
    int32_t death; // -1: none
};

// The laser row uses a FALL part on purpose: the mark adds the fall tag and opens nothing else.
const BodyPartCase kBodyPartCases[] = {
    {"Hit", "Collision_Hit", false, false, eSpecificCollision::NONE, D::DEATH_HIT},
    {"HitInvincible", "Collision_Hit", false, true, eSpecificCollision::NONE, D::DEATH_HIT},
    {"HitProtected", "Collision_Hit", true, false, eSpecificCollision::NONE, -1},
    {"Stumble", "Collision_Stumble", false, true, eSpecificCollision::NONE, D::DEATH_STUMBLE},
    {"Crate", "Collision_Hit_Crate", false, false, eSpecificCollision::NONE, D::TYPE_DEATH_HIT_CRATE},
    {"CrateInvincible", "Collision_Hit_Crate", false, true, eSpecificCollision::NONE, -1},
    {"IgnoreSlide", "Collision_Hit_Ignore_Slide", false, false, eSpecificCollision::NONE, D::TYPE_DEATH_HIT_IGNORE_SLIDE},
    {"HitObstacle", "Collision_Hit_Obstacle", false, false, eSpecificCollision::NONE, D::DEATH_HIT},
    {"StumbleObstacleInvincible", "Collision_Stumble_Obstacle", false, true, eSpecificCollision::NONE, -1},
    {"FallOnAPlainPart", "Collision_Fall", false, false, eSpecificCollision::NONE, -1},
    {"FallOnAFallPart", "Collision_Fall", false, true, eSpecificCollision::FALL, D::TYPE_DEATH_FALL},
    {"FallProtected", "Collision_Fall", true, false, eSpecificCollision::FALL, -1},
    // No lasers and no pickups on the body parts.
    {"Laser", "Collision_Laser", false, false, eSpecificCollision::FALL, -1},
    {"LaserObstacle", "Collision_Laser_Obstacle", false, false, eSpecificCollision::NONE, -1},
    {"Magnet", "Pickup_Magnet", false, false, eSpecificCollision::NONE, -1},
};

class RunnerBodyPartTest : public testing::TestWithParam<BodyPartCase>
{
};

// DecideDeath gets the classified tag and no layer, so body parts and the main trigger share
// ClassifyTag but not DecideContact.
TEST_P(RunnerBodyPartTest, DiesOnlyOfItsTags)
{
    RegisterGameClasses();
    const BodyPartCase& c = GetParam();
    EXPECT_EQ(cRunnerBodyPartCollision::DecideDeath(cRunnerCollisions::ClassifyTag(Managed::StringNew(c.tag)), c.protection,
                                                    c.invincible, c.specific),
              c.death);
}

INSTANTIATE_TEST_SUITE_P(BodyParts, RunnerBodyPartTest, testing::ValuesIn(kBodyPartCases),
                         [](const testing::TestParamInfo<BodyPartCase>& info) { return std::string(info.param.name); });

// A live drone takes a body part's contact exactly where it takes the capsule's, for every death a
// body part can die of, sliding or not.
TEST(RunnerBodyPartDroneTest, TakesWhatTheCapsulesDroneGuardTakes)
{
    RegisterGameClasses();
    // The laser tags are left out because a body part does not die of them, so there is no death
    // there for the drone to take.
    for (const char* name : {"Collision_Hit", "Collision_Hit_Obstacle", "Collision_Hit_Crate", "Collision_Hit_Ignore_Slide",
                             "Collision_Stumble", "Collision_Stumble_Obstacle", "Collision_Fall"})
        for (bool sliding : {false, true})
        {
            // The check below sits in two loops; without this trace a failure would not say which
            // of the 14 combinations it belongs to.
            SCOPED_TRACE(std::string(name) + (sliding ? " sliding" : ""));
            const eRunnerContactTag tag = cRunnerCollisions::ClassifyTag(Managed::StringNew(name));
            sRunnerContactState state;
            // The fields not set here stay at their defaults. Invincibility in particular has to
            // be off, as it would make the capsule ignore the contact before the drone gets it.
            state.drone = true;
            state.sliding = sliding;
            // The expected value is computed by the capsule's own rule and not written down, so
            // the two rules cannot drift apart unnoticed. For the crate tag it is true on foot and
            // false in a slide; for the plain hit it is false both times.
            const bool capsule = cRunnerCollisions::DecideContact(0, tag, state).m_Action == eRunnerContactAction::DRONE_GUARD;
            EXPECT_EQ(cRunnerBodyPartCollision::DroneTakes(tag, sliding), capsule);
        }
}

TEST(SectionLaneQueryTest, BlockedLanesAreNotFreeAndOtherLaneValuesAre)
{
    RegisterGameClasses();
    // Made as a bare managed object without a game object, which is enough because IsLaneFree is
    // asked about nothing but the field set below.
    auto* section = static_cast<cSection*>(Managed::ObjectNewConstructed(Managed::ClassOf<cSection>()));
    // NONE, LEFT, LEFT_AND_MIDDLE, MIDDLE, RIGHT, RIGHT_AND_MIDDLE.
    const bool leftFree[] = {true, false, false, true, true, true};
    // The three arrays are indexed by the blocked value and read as columns. For 2,
    // LEFT_AND_MIDDLE, they give false, false, true: only the right lane can be used.
    const bool middleFree[] = {true, true, false, false, true, false};
    const bool rightFree[] = {true, true, true, true, false, false};
    for (int32_t blocked = 0; blocked < 6; ++blocked)
    {
        section->m_LaneBlocked = static_cast<eLaneBlocked>(blocked);
        EXPECT_EQ(section->IsLaneFree(LANE_LEFT), leftFree[blocked]) << blocked;
        EXPECT_EQ(section->IsLaneFree(LANE_MIDDLE), middleFree[blocked]) << blocked;
        EXPECT_EQ(section->IsLaneFree(LANE_RIGHT), rightFree[blocked]) << blocked;
        // A lane number outside the three counts as free even while lanes are blocked, so callers
        // cannot use the query to check that a lane exists.
        EXPECT_TRUE(section->IsLaneFree(static_cast<eLane>(3))) << blocked;
        EXPECT_TRUE(section->IsLaneFree(static_cast<eLane>(-1))) << blocked;
    }
}

TEST(RunnerModelTest, DeathTimesComeFromTheTableExceptTheLaserAndPastIt)
{
    RegisterGameClasses();
    auto* runner = static_cast<cRunner*>(Managed::ObjectNewConstructed(Managed::ClassOf<cRunner>()));
    // These two are ASSERTs because the loop below writes eight entries through the pointer; a
    // missing or shorter array has to stop the test here.
    ASSERT_NE(runner->m_fAnimationTime, nullptr);
    ASSERT_EQ(runner->m_fAnimationTime->m_Length, 8);
    EXPECT_EQ(runner->m_GadgetAttachPoint->m_Length, 7);
    EXPECT_EQ(runner->m_GadgetScale->m_Length, 5);
    EXPECT_EQ(runner->m_GadgetOffset->m_Length, 5);
    // Gives entry i the value 1 + 0.25 * i, from 1.0 to 2.75, so a result tells which entry was
    // read: 2.5 is entry 6. No entry holds 3.0, so a 3.0 below can only be the fallback.
    for (int32_t i = 0; i < 8; ++i)
        (*runner->m_fAnimationTime)[i] = 1.0f + 0.25f * static_cast<float>(i);
    EXPECT_EQ(runner->GetDeathAnimationTime(eAnimationTime::DEATH_HIT), 1.0f);
    EXPECT_EQ(runner->GetDeathAnimationTime(eAnimationTime::DEATH_WATER), 2.5f);
    EXPECT_EQ(runner->GetDeathAnimationTime(eAnimationTime::DEATH_LASER), 2.0f) << "whatever the table holds";
    EXPECT_EQ(runner->GetDeathAnimationTime(eAnimationTime::COUNT), 3.0f);
    // A negative index has to be caught as well as one past the end, or the lookup would read in
    // front of the array.
    EXPECT_EQ(runner->GetDeathAnimationTime(static_cast<eAnimationTime>(-1)), 3.0f);
    // A short table: past its end 3.0, the laser still 2.0.
    runner->m_fAnimationTime = static_cast<Managed::Array<float>*>(Managed::ArrayNew(Managed::ClassOf<float>(), 2));
    (*runner->m_fAnimationTime)[1] = 0.5f;
    // Entry 1 is the last one of the short table, so this read is still inside it; the fall lies
    // beyond and gets 3.0. The limit is the array's actual length and not the fixed 8.
    EXPECT_EQ(runner->GetDeathAnimationTime(eAnimationTime::DEATH_HIT_2), 0.5f);
    EXPECT_EQ(runner->GetDeathAnimationTime(eAnimationTime::DEATH_FALL), 3.0f);
    EXPECT_EQ(runner->GetDeathAnimationTime(eAnimationTime::DEATH_LASER), 2.0f);
    // A runner without a table behaves like one whose table is too short and does not fail.
    runner->m_fAnimationTime = nullptr;
    EXPECT_EQ(runner->GetDeathAnimationTime(eAnimationTime::DEATH_HIT), 3.0f);
}

TEST(RunnerModelTest, EventNamesMapToTheirEventsAndOthersToNone)
{
    RegisterGameClasses();
    auto* runner = static_cast<cRunner*>(Managed::ObjectNewConstructed(Managed::ClassOf<cRunner>()));
    EXPECT_EQ(runner->GetEvent(Managed::StringNew("Character_Land")), eEvent::SOUND_CHARACTER_LAND);
    EXPECT_EQ(runner->GetEvent(Managed::StringNew("Character_Footstep")), eEvent::SOUND_CHARACTER_FOOTSTEP);
    EXPECT_EQ(runner->GetEvent(Managed::StringNew("Character_Draw_Gun")), eEvent::ACTION_CHARACTER_DRAW_GUN);
    EXPECT_EQ(runner->GetEvent(Managed::StringNew("Character_Hide_Gun")), eEvent::ACTION_CHARACTER_HIDE_GUN);
    // Names are matched with their case and in full: neither the lower-case form nor the bare
    // "Footstep" is taken for the event it resembles.
    EXPECT_EQ(runner->GetEvent(Managed::StringNew("character_land")), eEvent::NONE);
    EXPECT_EQ(runner->GetEvent(Managed::StringNew("Footstep")), eEvent::NONE);
    EXPECT_EQ(runner->GetEvent(nullptr), eEvent::NONE);
    // Unknown events touch nothing: no game manager is needed for them.
    cGameManager* previous = cGameManager::s_Instance;
    // With the instance gone, a call that went for the manager would have nothing to work on. The
    // old pointer is put back at the end because it is a static shared with the other tests of the
    // process.
    cGameManager::s_Instance = nullptr;
    runner->ExecuteAnimationEvent(Managed::StringNew("Character_Jump"));
    // Drawing the gun is a known event but an action and not a sound, so PlaySound has to leave it
    // alone too.
    runner->PlaySound(Managed::StringNew("Character_Draw_Gun"));
    runner->PlaySound(Managed::StringNew("Nothing"));
    cGameManager::s_Instance = previous;
}
} // namespace RunnerCollisionsTesting
