// Section animations on the run's world: the crate that bursts only when slid into (or with the
// smash perk), its score and statistics, the jetpack-only hazard, the once-per-activation rule, the
// rewind at each activation and the manual effects it starts.
#include "Game/Run/tests/RunTestSupport.h"
#include "Game/Run/tests/BoostTestSupport.h"

#include "Game/World/CameraManager.h"
#include "Game/World/CameraShake.h"
#include "Game/World/SectionAnimation.h"
#include "Game/World/SectionEffect.h"
#include "Runtime/AnimatorStateMachines/Animator.h"

namespace RunTests
{
namespace
{
// The tests build an obstacle, play it and read the outcome from the mesh renderer, the integer
// statistics and the audio manager's counters. MakeObstacle leaves its latest object and mesh in
// the fixture's members, so the assertions speak of the obstacle made last. PlayAnimation answers
// true once per activation, even when nothing visible happens; switching the object off and on
// again arms it anew. SetUp must first wire the boosts, the character animation and the perks,
// whose state decides how an obstacle reacts.
constexpr int kSectionAnimationTag = 20100;
}

class SectionAnimationTest : public RunTest
{
protected:
    void SetUp() override
    {
        RunTest::SetUp();
        // Registered before an obstacle is made, because the first test expects the activated
        // object to carry this tag number.
        m_Tags->RegisterTag(kSectionAnimationTag, "Trigger_Animation");
        MakeLevel();
        Frame(); // the managers hand themselves to the game manager
        // With a multiplier of 1 the crate points stay at the plain 200 and 400 that the table
        // below expects.
        m_Game->m_ScoreMultiplier = 1.0f;
        m_Game->m_BoostsManager = m_Boosts;
        m_Game->m_AnimationController = m_Animation;
        cCharacterPerkManager::m_sInstance = m_Perks;
        // Perk 0 changes nothing: in the table a running character with it leaves the crate whole.
        m_Perks->m_CurrentPerk = 0;
        ::GameObject& character = Native("Character", true, "Animator");
        m_Animation->m_CharacterAnimator =
            static_cast<OrvexEngine::Animator*>(ScriptingWrapperFor(character.QueryComponent<::Animator>()));
    }

    // An obstacle: a parent holding the animated object and its intact mesh (named `meshName`),
    // and effects of the given types beside them.
    cSectionAnimation* MakeObstacle(cSectionAnimation::eType type, const char* meshName,
                                    std::vector<eEffectType> effects = {})
    {
        ::GameObject& parent = Native("Obstacle", true);
        // The effects must stand beside the object with their types set before it is activated,
        // since activation is when they are collected.
        for (size_t i = 0; i < effects.size(); ++i)
        {
            ::GameObject& effect = Native(("Effect " + std::to_string(i)).c_str(), true);
            effect.GetTransform().SetParent(&parent.GetTransform());
            AddScript<cSectionEffect>(effect)->m_EffectType = effects[i];
            m_Effects.push_back(&effect);
        }
        ::GameObject& object = Native("Animated", false);
        object.GetTransform().SetParent(&parent.GetTransform());
        ::GameObject& mesh = Native(meshName, true, "MeshRenderer");
        mesh.GetTransform().SetParent(&object.GetTransform());
        m_Mesh = mesh.QueryComponent<::Renderer>();
        cSectionAnimation* animation = AddScript<cSectionAnimation>(object);
        animation->m_AnimationType = type;
        // The component holds the scripting renderer while m_Mesh keeps the native one, so that
        // the assertions can read the enabled flag directly.
        animation->m_MeshToDisable = static_cast<OrvexEngine::Renderer*>(ScriptingWrapperFor(m_Mesh));
        // The object was made inactive and is activated last, so that its type, mesh and sibling
        // effects are in place when the activation reads them.
        object.Activate();
        m_Object = &object;
        return animation;
    }

    int Stat(eIntStats stat) { return m_Stats->GetIntStat(stat, STATPERIOD_CURRENT_GAME); }
    int Score() { return Stat(INTSTAT_POINTS_SCORED); }

    ::GameObject* m_Object = nullptr;
    ::Renderer* m_Mesh = nullptr;
    std::vector<::GameObject*> m_Effects;
};

TEST_F(SectionAnimationTest, ActivationTagsTheObjectAndCollectsOnlyTheManualEffectsSwitchedOff)
{
    cSectionAnimation* animation = MakeObstacle(cSectionAnimation::TRIGGERED_ON_COLLISION, "barrier",
                                                {TYPE_STATIC, TYPE_MANUAL, TYPE_DYNAMIC, TYPE_MANUAL});
    EXPECT_EQ(m_Object->GetTag(), kSectionAnimationTag);
    EXPECT_EQ(m_Object->GetLayer(), cSectionAnimation::kLayer);
    ASSERT_NE(animation->m_EffectsToStart, nullptr);
    ASSERT_EQ(animation->m_EffectsToStart->m_Size, 2);
    EXPECT_TRUE(m_Effects[0]->IsActive());
    EXPECT_FALSE(m_Effects[1]->IsActive());
    EXPECT_TRUE(m_Effects[2]->IsActive());
    EXPECT_FALSE(m_Effects[3]->IsActive());

    // Playing does two things at once: it switches the two collected effects on and the intact
    // mesh off.
    EXPECT_TRUE(animation->PlayAnimation());
    EXPECT_TRUE(m_Effects[1]->IsActive());
    EXPECT_TRUE(m_Effects[3]->IsActive());
    EXPECT_FALSE(m_Mesh->GetEnabled());
    EXPECT_FALSE(animation->PlayAnimation()) << "once until the next activation";

    // Taken from the pool again: rewound, once collected.
    m_Object->Deactivate();
    m_Object->Activate();
    EXPECT_TRUE(m_Mesh->GetEnabled());
    EXPECT_FALSE(m_Effects[1]->IsActive());
    // A second activation that collected again on top of the first would make this 4.
    EXPECT_EQ(animation->m_EffectsToStart->m_Size, 2);
    EXPECT_TRUE(animation->PlayAnimation());
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(SectionAnimationTest, ACrateBurstsOnlyWhenSlidIntoAndScoresByThePerk)
{
    struct Case
    {
        const char* name;
        bool sliding;
        int32_t perk;
        const char* mesh;
        // True if the mesh vanishes; PlayAnimation itself returns true in all five cases.
        bool reacts;
        int score;
        // Whether the smashed-crate statistics rise and a sound plays. The barrel case scores 200
        // without either, and it differs from the "sliding" case in its mesh name alone.
        bool counted;
    };
    const Case cases[] = {
        {"running", false, 0, "destructible_crate_01", false, 0, false},
        {"running with the smash perk", false, 8, "destructible_crate_01", true, 200, true},
        {"sliding", true, 0, "destructible_crate_01", true, 200, true},
        {"sliding with double crate score", true, cCharacterPerkManager::PERK_TYPE_CRATES_DOUBLE_SCORE,
         "destructible_crate_01", true, 400, true},
        {"sliding into a barrel", true, 0, "barrel", true, 200, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Animation->m_bSliding = c.sliding;
        m_Perks->m_CurrentPerk = c.perk;
        cSectionAnimation* crate = MakeObstacle(cSectionAnimation::PLAYED_ON_DESTRUCTIBLE_OBJECT, c.mesh);
        // Baselines, as earlier cases have already added to the totals. By the barrel case 200 +
        // 200 + 400 points have been scored, and its own 200 is what is left after subtracting.
        const int score = Score();
        const int smashed = Stat(INTSTAT_CRATES_SMASHED);
        const int jungle = Stat(INTSTAT_CRATES_SMASHED_JUNGLE);
        const int sounds = m_Audio->m_SoundsPlayed;
        EXPECT_TRUE(crate->PlayAnimation());
        EXPECT_EQ(m_Mesh->GetEnabled(), !c.reacts);
        EXPECT_EQ(Score() - score, c.score);
        EXPECT_EQ(Stat(INTSTAT_CRATES_SMASHED) - smashed, c.counted ? 1 : 0);
        EXPECT_EQ(Stat(INTSTAT_CRATES_SMASHED_JUNGLE) - jungle, c.counted ? 1 : 0);
        EXPECT_EQ(m_Audio->m_SoundsPlayed - sounds, c.counted ? 1 : 0);
        if (c.counted)
        {
            // The burst may use any sound of this range, so the bounds are tested and not one
            // value.
            EXPECT_GE(m_Audio->m_LastSound, CRATE_DESTRUCTION_1);
            EXPECT_LE(m_Audio->m_LastSound, CRATE_DESTRUCTION_3);
        }
        // This holds for the "running" case too: its touch without effect has used up the one
        // play.
        EXPECT_FALSE(crate->PlayAnimation()) << "a second touch does nothing";
        EXPECT_EQ(Score() - score, c.score);
    }
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(SectionAnimationTest, TheJetpackHazardReactsOnlyToTheJetpackAndCountsAsPlayedEitherWay)
{
    cSectionAnimation* hazard = MakeObstacle(cSectionAnimation::DESTROY_IF_JETPACK_EQUIPPED, "tree");
    const int score = Score();
    const int sounds = m_Audio->m_SoundsPlayed;
    EXPECT_TRUE(hazard->PlayAnimation());
    EXPECT_TRUE(m_Mesh->GetEnabled());
    EXPECT_EQ(m_Audio->m_SoundsPlayed, sounds);
    // Getting the jetpack after the first touch does not make up for it: the play was spent
    // without it.
    m_Boosts->m_ActiveBoost = BoostTests::RunningGadget(BOOST_JETPACK);
    EXPECT_FALSE(hazard->PlayAnimation()) << "already played";

    m_Object->Deactivate();
    m_Object->Activate();
    EXPECT_TRUE(hazard->PlayAnimation());
    EXPECT_FALSE(m_Mesh->GetEnabled());
    EXPECT_EQ(m_Audio->m_LastSound, CRATE_DESTRUCTION_1);
    EXPECT_EQ(Score(), score) << "no points for a flight";

    // An object that stays still while the jetpack flies.
    cSectionAnimation* quiet = MakeObstacle(cSectionAnimation::TRIGGERED_ON_COLLISION, "rocks");
    // The jetpack from above is still active here. The flag is set after the activation and still
    // counts, so it is read when the animation plays.
    quiet->NoAnimationWhenJetpackEnabled = true;
    EXPECT_TRUE(quiet->PlayAnimation());
    EXPECT_TRUE(m_Mesh->GetEnabled());
    EXPECT_FALSE(quiet->PlayAnimation());
}

TEST_F(SectionAnimationTest, ItsOwnSoundsPlayThroughTheAudioManager)
{
    cSectionAnimation* rocks = MakeObstacle(cSectionAnimation::TRIGGERED_ON_COLLISION, "rocks");
    const eSound sound = RUMBLE_LOOP;
    Managed::ListAdd(rocks->m_SoundsToPlay, &sound);
    const int sounds = m_Audio->m_SoundsPlayed;
    EXPECT_TRUE(rocks->PlayAnimation());
    EXPECT_EQ(m_Audio->m_SoundsPlayed - sounds, 1);
    EXPECT_EQ(m_Audio->m_LastSound, RUMBLE_LOOP);
    EXPECT_TRUE(m_Audio->m_LastSoundAllowedDuplicates);
    // SetUp does not wire the camera. The shake is reached through the game manager, so both links
    // are set before RocksShakeCamera uses them.
    m_Game->m_CameraManager = m_Camera;
    m_Camera->m_CameraShake = AddScript<cCameraShake>(Native("Shaker", true));
    rocks->RocksShakeCamera();
    EXPECT_FLOAT_EQ(m_Camera->m_CameraShake->m_ShakeIntensity, 0.1f) << "the falling rocks' shake";
    EXPECT_EQ(m_Audio->m_LastSound, FALLING_ROCKS_IMPACT);
    EXPECT_TRUE(m_Audio->m_LastSoundAllowedDuplicates);
}
} // namespace RunTests
