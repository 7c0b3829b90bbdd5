// Gems, the two special pickups and the drone on the run world: the gems' values by colour through
// the score multiplier, a second report and a pull, the letter's and the briefcase's placing,
// collection and parking (the briefcase through the sections' placement), and the drone's ends on
// the fixed 1/60 s clock.
#include "Game/Run/tests/RunTestSupport.h"

#include "Game/Progression/DailyChallengeManager.h"
#include "Game/Run/DailyPlayLetters.h"
#include "Game/Run/Gems.h"
#include "Game/Run/MysteryBoxPickup.h"
#include "Game/Run/Magnet.h"
#include "Game/Run/Obstacle.h"
#include "Game/World/SectionSets.h"
#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshFilter.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/MeshFilterInternalCalls.h"

#include <cstring>
#include <map>

namespace RunTests
{
namespace
{
// Shared by the load function, which is a plain function without state, and by the fixture that
// fills it. The map holds raw pointers, so its entries are valid just for the test that put them
// there.
std::map<std::string, Managed::ObjectHeader*>& PickupsStandInResources()
{
    static std::map<std::string, Managed::ObjectHeader*> resources;
    return resources;
}

// Ignores the requested type and looks the path up by its exact text. A path not in the map gives
// null, which is how the tests get a missing prefab or mesh.
Managed::ObjectHeader* PickupsStandInLoad(Managed::StringObject* path, Managed::ObjectHeader*)
{
    auto found = PickupsStandInResources().find(Managed::StringToUTF8(path));
    return found != PickupsStandInResources().end() ? found->second : nullptr;
}

// Resources::Load answered from PickupsStandInResources for the test's length.
class PickupsLoadStandIn
{
public:
    PickupsLoadStandIn()
    {
        // Walks the linked list of slots until the signature matches in full. If none does, m_Slot
        // ends as null and Ready() reports it.
        m_Slot = InternalCallSlotBase::First();
        while (m_Slot != nullptr && std::strcmp(m_Slot->GetText(), "OrvexEngine.Resources::Load(System.String,System.Type)") != 0)
            m_Slot = m_Slot->Next();
        // Exchange hands back the function installed before, which the destructor needs to restore
        // the slot.
        if (m_Slot != nullptr)
            m_Previous = m_Slot->Exchange(reinterpret_cast<InternalCallFunction>(&PickupsStandInLoad));
    }
    // As a local of the test body this runs before the fixture's TearDown, and also when an ASSERT
    // leaves the test early. The map is emptied even if no slot was found, so no pointer reaches
    // the next test.
    ~PickupsLoadStandIn()
    {
        if (m_Slot != nullptr)
            m_Slot->Exchange(m_Previous);
        PickupsStandInResources().clear();
    }
    // Tests assert this before making a pickup; without the slot their loads would not reach the
    // map.
    bool Ready() const { return m_Slot != nullptr; }

private:
    InternalCallSlotBase* m_Slot = nullptr;
    InternalCallFunction m_Previous = nullptr;
};

// Base for the gem, pickup and drone tests. Script objects are built inactive, filled in and then
// activated, so that Awake sees the finished fields.
class GemsPickupsDroneTest : public RunTest
{
protected:
    void SetUp() override
    {
        // Must come first: the lines below use the game and the runner that the base fixture
        // provides.
        RunTest::SetUp();
        RegisterMeshFilterInternalCalls(); // the letter's mesh
        MakeLevel();
        Step(); // Start
        m_Game->m_bGamePaused = false;
        // The runner's back attach point, where the pickups' effect plays.
        ::GameObject& back = Native("Back", true);
        auto* points = static_cast<Managed::Array<OrvexEngine::GameObject*>*>(
            Managed::ArrayNew(Managed::ClassOf<OrvexEngine::GameObject>(), 1));
        (*points)[0] = Wrap(back);
        m_Runner->m_GadgetAttachPoint = points;
        m_Back = &back;
        // Setting up may itself log calls; clearing last means a test reads its own calls alone.
        RunCallLog().clear();
    }

    static OrvexEngine::GameObject* Wrap(::GameObject& native) { return UiEventTest::UiWorld::Wrap(native); }
    template <typename T> static T* WrapComponent(::Object& native) { return static_cast<T*>(ScriptingWrapperFor(&native)); }
    // Follows the wrapper's cached native pointer without a null check, so callers first make sure
    // the reference is set, as the letter test does with its ASSERT_TRUE lines.
    static ::GameObject& NativeOf(const OrvexEngine::Ref<OrvexEngine::GameObject>& wrapper)
    {
        return *static_cast<::GameObject*>(static_cast<Managed::WrapperObject*>(wrapper.Get())->m_CachedPtr);
    }
    // The game object a script component sits on.
    static ::GameObject& ObjectOf(const OrvexEngine::MonoBehaviour* script)
    {
        return static_cast<::MonoBehaviour*>(script->m_CachedPtr)->GetGameObject();
    }
    // Where a pickup is parked or placed shows in its parent: its own object when parked, the
    // section's sets when placed, the runner's back for a playing effect.
    static ::Transform* ParentOf(const OrvexEngine::Ref<OrvexEngine::GameObject>& wrapper)
    {
        return NativeOf(wrapper).GetTransform().GetParent();
    }

    // Mixes script objects (gem, pull) with native ones (object, renderer, sparkle), so a test can
    // call the script and read the engine's state directly.
    struct Gem
    {
        cGems* gem;
        ::GameObject* object;
        ::Renderer* renderer;
        cMagnet* pull;
        ::GameObject* sparkle;
    };
    // Builds the gem script on a parent object, with the renderer and the magnet on a mesh child
    // and the sparkle on a second child. Switching the renderer off thus hides the gem without
    // deactivating its object.
    Gem MakeGem(eGemType type)
    {
        ::GameObject& object = Native("Gem", false);
        ::GameObject& mesh = Native("Gem Mesh", true, "MeshRenderer");
        mesh.GetTransform().SetParent(&object.GetTransform());
        ::GameObject& sparkle = Native("Gem Sparkle", false);
        sparkle.GetTransform().SetParent(&object.GetTransform());
        Gem made{AddScript<cGems>(object), &object, mesh.QueryComponent<::Renderer>(), AddScript<cMagnet>(mesh), &sparkle};
        made.gem->m_Type = type;
        made.gem->m_Renderer = WrapComponent<OrvexEngine::Renderer>(*made.renderer);
        // The pull starts off, so finding it on later can be put down to EnableMagnet.
        made.pull->set_enabled(false);
        made.gem->m_Magnet = made.pull;
        (*made.gem->m_EffectsList)[0] = Wrap(sparkle);
        // Activation comes last because the gem takes its score and gem amount from m_Type when it
        // wakes; a type set later would miss that.
        object.Activate();
        return made;
    }

    ::Mesh* MakeMesh()
    {
        auto* mesh = static_cast<::Mesh*>(::Object::Produce(::Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        m_RunObjects.push_back(mesh->GetInstanceID());
        return mesh;
    }

    // The pickups' prefabs as the resources hold them: the briefcase, the letter (its mesh filter
    // on a child), the collect effect, and the meshes of the letters A and C only.
    void MakePickupResources()
    {
        ::GameObject& briefcase = Native("Briefcase Prefab", true);
        ::GameObject& letter = Native("Letter Prefab", true);
        ::GameObject& letterMesh = Native("Letter Mesh", true, "MeshFilter");
        // The letter's mesh filter has to be found below the letter's root, and the tests read it
        // back through GetChild(0).
        letterMesh.GetTransform().SetParent(&letter.GetTransform());
        ::GameObject& effect = Native("Effect Prefab", true);
        // Two separate meshes have different instance IDs, which is what lets a test tell which
        // letter is shown.
        m_MeshA = MakeMesh();
        m_MeshC = MakeMesh();
        auto& resources = PickupsStandInResources();
        resources["Pickups/pickup_mystery_briefcase"] = Wrap(briefcase);
        resources["Pickups/DailyPlayAlphabet/pickup_daily_play_letter"] = Wrap(letter);
        resources["Effects/PFX_pickup_collect"] = Wrap(effect);
        resources["Pickups/DailyPlayAlphabet/Meshes/pickup_daily_play_a"] = ScriptingWrapperFor(m_MeshA);
        resources["Pickups/DailyPlayAlphabet/Meshes/pickup_daily_play_c"] = ScriptingWrapperFor(m_MeshC);
    }

    // The script is added while its object is inactive, so Awake waits for Activate and Start for
    // the step. Resources the pickup should find must be in the map before this call.
    template <typename T> T* MakePickup(const char* name)
    {
        ::GameObject& object = Native(name, false);
        T* pickup = AddScript<T>(object);
        object.Activate(); // Awake
        Step();            // Start
        return pickup;
    }

    ::GameObject* m_Back = nullptr;
    ::Mesh* m_MeshA = nullptr;
    ::Mesh* m_MeshC = nullptr;
};

// Gems

struct GemCase
{
    // Becomes the suffix of the generated test's name, so it must be unique and made of letters,
    // digits or underscores.
    const char* name;
    eGemType type;
    // Points for one gem before the score multiplier.
    int score;
    // Gems counted for one pickup; the multiplier does not apply here.
    int gems;
};
const GemCase kGemCases[] = {
    {"White", eGemType::WHITE, 20, 1},
    {"Blue", eGemType::BLUE, 40, 2},
    {"Red", eGemType::RED, 60, 3},
};

class GemValuesTest : public GemsPickupsDroneTest, public testing::WithParamInterface<GemCase>
{
};

// Collects the same gem twice and compares the statistics with values read beforehand, so that
// nothing depends on what the counters held at the start.
TEST_P(GemValuesTest, ACollectedGemPaysItsColourOnceThroughTheScoreMultiplier)
{
    const GemCase& c = GetParam();
    Gem gem = MakeGem(c.type);
    EXPECT_EQ(gem.gem->m_ScorePerGem, c.score);
    EXPECT_EQ(gem.gem->m_GemsAmount, c.gems);
    m_Game->m_ScoreMultiplier = 3.0f;
    const int points = Stat(INTSTAT_POINTS_SCORED);
    const int gems = Stat(INTSTAT_GEMS_COLLECTED);
    const int effect = m_Controller->m_GemPickupEffectNumber;

    gem.gem->CollectGem();
    // With the multiplier at 3 a red gem scores 3 * 60 = 180 points but still counts as 3 gems.
    EXPECT_EQ(Stat(INTSTAT_POINTS_SCORED) - points, 3 * c.score);
    EXPECT_EQ(Stat(INTSTAT_GEMS_COLLECTED) - gems, c.gems);
    EXPECT_FALSE(gem.renderer->GetEnabled());
    EXPECT_TRUE(gem.object->IsActive()) << "the gem stays in place, invisible";
    // The effect number runs through 0, 1, 2 and wraps: from 2 the next is (2 + 1) % 3 = 0.
    EXPECT_EQ(m_Controller->m_GemPickupEffectNumber, (effect + 1) % 3);

    // The same contact reported again finds the mesh off: nothing more.
    gem.gem->CollectGem();
    EXPECT_EQ(Stat(INTSTAT_POINTS_SCORED) - points, 3 * c.score);
    EXPECT_EQ(Stat(INTSTAT_GEMS_COLLECTED) - gems, c.gems);
    EXPECT_EQ(m_Controller->m_GemPickupEffectNumber, (effect + 1) % 3);
    EXPECT_EQ(AllErrors(), "");
}

INSTANTIATE_TEST_SUITE_P(Gems, GemValuesTest, testing::ValuesIn(kGemCases),
                         [](const testing::TestParamInfo<GemCase>& info) { return std::string(info.param.name); });

TEST_F(GemsPickupsDroneTest, APulledGemCollectedStopsItsPullAndComesBackWithItsSection)
{
    // A gem's life in order: seen, pulled, collected, then switched off and on with its section.
    // Each stage relies on the state the one before it left.
    Gem gem = MakeGem(eGemType::WHITE);
    gem.gem->OnBecameVisible();
    EXPECT_TRUE(gem.sparkle->IsActive());
    gem.gem->EnableMagnet();
    EXPECT_TRUE(gem.pull->get_enabled());
    EXPECT_FALSE(gem.sparkle->IsActive()) << "a pulled gem shows no sparkles";

    gem.gem->CollectGem();
    // Collecting has to stop the pull as well as hide the mesh, since the object itself stays
    // active.
    EXPECT_FALSE(gem.pull->get_enabled());
    EXPECT_FALSE(gem.renderer->GetEnabled());
    // The magnet's trigger meeting the taken gem afterwards leaves its pull off.
    gem.gem->EnableMagnet();
    EXPECT_FALSE(gem.pull->get_enabled()) << "a collected gem is pulled again";

    // Its section switches it off and on: collectable again, and it pays again.
    gem.object->Deactivate();
    // The renderer is already back on after Deactivate, before the object is activated again, so
    // the gem returns visible.
    EXPECT_TRUE(gem.renderer->GetEnabled());
    EXPECT_FALSE(gem.pull->get_enabled());
    gem.object->Activate();
    const int points = Stat(INTSTAT_POINTS_SCORED);
    gem.gem->CollectGem();
    // One white gem at the multiplier this test leaves unchanged, which shows that the earlier
    // collection no longer blocks payment.
    EXPECT_EQ(Stat(INTSTAT_POINTS_SCORED) - points, 20);
    EXPECT_EQ(AllErrors(), "");
}

TEST_F(GemsPickupsDroneTest, LowQualityGemsShowNoSparklesButCollectTheSame)
{
    // Set before the gem is made, so the flag holds both when the gem wakes and when it becomes
    // visible.
    m_Game->m_bLowQuality = true;
    Gem gem = MakeGem(eGemType::BLUE);
    gem.gem->OnBecameVisible();
    EXPECT_FALSE(gem.sparkle->IsActive());
    const int gems = Stat(INTSTAT_GEMS_COLLECTED);
    gem.gem->CollectGem();
    EXPECT_EQ(Stat(INTSTAT_GEMS_COLLECTED) - gems, 2);
}

TEST_F(GemsPickupsDroneTest, AGemOfNoColourKeepsTheScenesValues)
{
    ::GameObject& object = Native("Odd Gem", false);
    // Built by hand instead of through MakeGem, because the amounts must be in place before
    // activation. 7 and 9 occur in no colour's row, so a colour's values written over them would
    // show.
    cGems* gem = AddScript<cGems>(object);
    gem->m_Type = eGemType::COUNT;
    gem->m_ScorePerGem = 7;
    gem->m_GemsAmount = 9;
    object.Activate();
    EXPECT_EQ(gem->m_ScorePerGem, 7);
    EXPECT_EQ(gem->m_GemsAmount, 9);
}

// The letter and the briefcase

TEST_F(GemsPickupsDroneTest, TheLetterIsPlacedWithItsMeshCollectedOntoTheRunnerAndParkedByItsSection)
{
    // Must exist before MakePickup, which runs the pickup's Awake and Start and with them its
    // loads.
    PickupsLoadStandIn loads;
    ASSERT_TRUE(loads.Ready());
    MakePickupResources();
    cDailyPlayLetters* letters = MakePickup<cDailyPlayLetters>("Letters");
    // These stop the test early if a load failed, since the checks below follow the references
    // without testing them.
    ASSERT_TRUE(letters->m_Letter);
    ASSERT_TRUE(letters->m_PickupEffect);
    ASSERT_TRUE(letters->m_LetterMeshFilter);
    ::Transform& home = ObjectOf(letters).GetTransform();
    EXPECT_FALSE(NativeOf(letters->m_Letter).IsActive());
    // Parked means inactive and a child of the pickup's own object. Placing moves the letter away
    // from here, and collecting brings it back.
    EXPECT_EQ(ParentOf(letters->m_Letter), &home);
    EXPECT_EQ(ParentOf(letters->m_PickupEffect), &home);
    EXPECT_FALSE(NativeOf(letters->m_PickupEffect).IsActive());
    // A letter whose mesh did not load leaves its slot empty.
    EXPECT_EQ((*letters->m_Meshes)[0], ScriptingWrapperFor(m_MeshA));
    // No mesh for this slot is in the map, so the load returned null, while the slots around it
    // are still filled.
    EXPECT_EQ((*letters->m_Meshes)[1], nullptr);

    ::GameObject& sets = Native("Sets", true);
    // Both ends of the enum lie outside the real letters. A refusal must leave the letter parked
    // and set no current letter.
    for (eLetter outside : {eLetter::NONE, eLetter::COUNT})
    {
        EXPECT_FALSE(letters->TryPositionNewLetter({1.0f, 2.0f, 3.0f}, outside, Wrap(sets)->get_transform().Get()));
        EXPECT_FALSE(NativeOf(letters->m_Letter).IsActive());
        EXPECT_EQ(letters->m_CurrentLetter, eLetter::NONE);
        EXPECT_FALSE(letters->m_CurrentLetterGameObject);
    }

    ASSERT_TRUE(letters->TryPositionNewLetter({1.0f, 2.0f, 3.0f}, eLetter::C, Wrap(sets)->get_transform().Get()));
    ::GameObject& letter = NativeOf(letters->m_Letter);
    EXPECT_TRUE(letter.IsActive());
    EXPECT_EQ(letter.GetTransform().GetParent(), &sets.GetTransform());
    // The position given is local to the new parent, not a world position.
    EXPECT_EQ(letter.GetTransform().GetLocalPosition(), Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(letters->GetCurrentLetter(), eLetter::C);
    ::MeshFilter* filter = letter.GetTransform().GetChild(0).GetGameObject().QueryComponent<::MeshFilter>();
    // Compares instance IDs to prove that the mesh was switched to C's and is not A's.
    EXPECT_EQ(filter->GetMeshReference().GetInstanceID(), m_MeshC->GetInstanceID());

    letters->CollectLetter();
    EXPECT_EQ(m_Audio->m_LastSound, PICK_UP_COLLECTED);
    EXPECT_TRUE(NativeOf(letters->m_PickupEffect).IsActive());
    // On collection the two objects part: the effect moves to the runner's back and plays, while
    // the letter goes home inactive.
    EXPECT_EQ(ParentOf(letters->m_PickupEffect), &m_Back->GetTransform());
    EXPECT_FALSE(letter.IsActive());
    EXPECT_EQ(letter.GetTransform().GetParent(), &home);
    // Collected: no current letter, while the letter itself is kept until its section goes.
    EXPECT_EQ(letters->GetCurrentLetter(), eLetter::NONE);
    EXPECT_EQ(letters->m_CurrentLetter, eLetter::C);

    // This call, not the collection, clears m_CurrentLetter and brings the effect home from the
    // runner.
    letters->DeactivateCurrentLetter(true);
    EXPECT_EQ(letters->m_CurrentLetter, eLetter::NONE);
    EXPECT_FALSE(NativeOf(letters->m_PickupEffect).IsActive());
    EXPECT_EQ(ParentOf(letters->m_PickupEffect), &home);
    EXPECT_EQ(AllErrors(), "");
}

TEST_F(GemsPickupsDroneTest, WithoutItsPrefabsNeitherPickupIsPlaced)
{
    // The map is left empty here, so every load made through it returns null.
    PickupsLoadStandIn loads;
    ASSERT_TRUE(loads.Ready());
    cDailyPlayLetters* letters = MakePickup<cDailyPlayLetters>("Letters");
    cMysteryBoxPickup* box = MakePickup<cMysteryBoxPickup>("Briefcase");
    ::GameObject& sets = Native("Sets", true);
    EXPECT_FALSE(letters->TryPositionNewLetter({}, eLetter::A, Wrap(sets)->get_transform().Get()));
    EXPECT_FALSE(box->TryPositionMysteryBox({}, Wrap(sets)->get_transform().Get()));
    EXPECT_FALSE(box->IsPlaced());
    // Collecting without an effect still plays the sound.
    box->Collect();
    EXPECT_EQ(m_Audio->m_LastSound, PICK_UP_COLLECTED);
    EXPECT_EQ(AllErrors(), "");
}

TEST_F(GemsPickupsDroneTest, NoNewBriefcaseBeforeTheSectionHoldingTheCollectedOneIsRecycled)
{
    PickupsLoadStandIn loads;
    ASSERT_TRUE(loads.Ready());
    MakePickupResources();
    cMysteryBoxPickup* box = MakePickup<cMysteryBoxPickup>("Briefcase");
    // The sections reach the briefcase through their section manager, so it has to be set there
    // before any placement.
    m_Sections->m_MysteryBox = box;
    auto* item = static_cast<cSetItem*>(Managed::ObjectNewConstructed(Managed::ClassOf<cSetItem>()));
    // The handle keeps the item alive, as the test itself holds just a raw pointer.
    m_Handles.push_back(Managed::GCHandleNew(item));
    cSection* sections[2];
    for (int i = 0; i < 2; ++i)
    {
        sections[i] = MakeSection(i == 0 ? "First" : "Second", eEnvironment::JUNGLE, i + 1);
        sections[i]->m_SectionManager = m_Sections;
        sections[i]->m_SectionSets = Wrap(Native(i == 0 ? "First Sets" : "Second Sets", true));
    }
    // Clears the run's briefcase count and the distance still to go. Called before each attempt,
    // it leaves the briefcase's own state as the reason for a refusal.
    auto allow = [this] {
        m_Game->m_iMysteryBoxRunCount = 0;
        m_Game->m_fNextMysteryBoxPossibleIn = 0.0f;
    };
    allow();
    ASSERT_TRUE(sections[0]->TryPlacingMysteryBox(item));
    EXPECT_TRUE(box->IsPlaced());
    EXPECT_EQ(ParentOf(box->m_Box), &NativeOf(sections[0]->m_SectionSets).GetTransform());

    box->Collect();
    EXPECT_FALSE(NativeOf(box->m_Box).IsActive());
    EXPECT_TRUE(NativeOf(box->m_PickupEffect).IsActive());
    EXPECT_TRUE(box->IsPlaced()) << "collected, but its section still holds it";
    allow();
    // Refused although allow() has just run: the collected briefcase still belongs to the first
    // section.
    EXPECT_FALSE(sections[1]->TryPlacingMysteryBox(item));

    // Recycling the first section releases the briefcase and stops its effect, after which the
    // second section may place it.
    sections[0]->ResetSection();
    EXPECT_FALSE(box->IsPlaced());
    EXPECT_FALSE(NativeOf(box->m_PickupEffect).IsActive());
    allow();
    EXPECT_TRUE(sections[1]->TryPlacingMysteryBox(item));
    EXPECT_EQ(ParentOf(box->m_Box), &NativeOf(sections[1]->m_SectionSets).GetTransform());
    EXPECT_TRUE(NativeOf(box->m_Box).IsActive());
}

TEST_F(GemsPickupsDroneTest, ASectionPlacesTheLetterTheDailyChallengeAsksForNext)
{
    PickupsLoadStandIn loads;
    ASSERT_TRUE(loads.Ready());
    MakePickupResources();
    cDailyPlayLetters* letters = MakePickup<cDailyPlayLetters>("Letters");
    m_Sections->m_DailyPlayLetters = letters;
    // A live challenge component, not woken: only its next letters matter here.
    cDailyChallengeManager* challenge = AddScript<cDailyChallengeManager>(Native("Daily Challenge", false));
    // The letters to ask for, in order; m_NextLetterIndex picks one, so index 0 asks for C and
    // index 1 for A.
    challenge->m_NextLettersEnum =
        static_cast<Managed::Array<eLetter>*>(Managed::ArrayNew(Managed::ClassOf<eLetter>(), 2));
    (*challenge->m_NextLettersEnum)[0] = eLetter::C;
    (*challenge->m_NextLettersEnum)[1] = eLetter::A;
    challenge->m_NextLetterIndex = 0;
    // The static instance outlives the test, so the previous one is kept and put back at the end.
    cDailyChallengeManager* previous = cDailyChallengeManager::s_Instance;
    cDailyChallengeManager::s_Instance = challenge;
    auto* item = static_cast<cSetItem*>(Managed::ObjectNewConstructed(Managed::ClassOf<cSetItem>()));
    m_Handles.push_back(Managed::GCHandleNew(item));
    cSection* sections[2];
    for (int i = 0; i < 2; ++i)
    {
        sections[i] = MakeSection(i == 0 ? "First" : "Second", eEnvironment::JUNGLE, i + 1);
        sections[i]->m_SectionManager = m_Sections;
        sections[i]->m_SectionSets = Wrap(Native(i == 0 ? "First Sets" : "Second Sets", true));
    }

    m_Game->m_fNextDCLetterPossibleIn = 0.0f;
    ASSERT_TRUE(sections[0]->TryPlacingDailyChallengeLetter(item));
    EXPECT_TRUE(sections[0]->m_bDailychallengeLetterOnThisSection);
    EXPECT_EQ(letters->GetCurrentLetter(), eLetter::C);
    EXPECT_EQ(ParentOf(letters->m_Letter), &NativeOf(sections[0]->m_SectionSets).GetTransform());
    // While it waits uncollected no other section gets one, whatever the distance.
    m_Game->m_fNextDCLetterPossibleIn = 0.0f;
    // The distance was zeroed again just above, so the refusal comes from the letter still waiting
    // in the first section.
    EXPECT_FALSE(sections[1]->TryPlacingDailyChallengeLetter(item));
    EXPECT_FALSE(sections[1]->m_bDailychallengeLetterOnThisSection);

    // Collected (the challenge then asks for its next letter): the next section may show that one.
    letters->CollectLetter();
    // Moved by hand, since the challenge component is not awake in this test.
    challenge->m_NextLetterIndex = 1;
    m_Game->m_fNextDCLetterPossibleIn = 0.0f;
    EXPECT_TRUE(sections[1]->TryPlacingDailyChallengeLetter(item));
    EXPECT_EQ(letters->GetCurrentLetter(), eLetter::A);
    EXPECT_EQ(ParentOf(letters->m_Letter), &NativeOf(sections[1]->m_SectionSets).GetTransform());
    ::MeshFilter* filter = NativeOf(letters->m_Letter).GetTransform().GetChild(0).GetGameObject().QueryComponent<::MeshFilter>();
    EXPECT_EQ(filter->GetMeshReference().GetInstanceID(), m_MeshA->GetInstanceID());
    cDailyChallengeManager::s_Instance = previous;
    EXPECT_EQ(AllErrors(), "");
}

// The drone on the fixed clock

class DroneTest : public GemsPickupsDroneTest
{
protected:
    void SetUp() override
    {
        GemsPickupsDroneTest::SetUp();
        ::GameObject& droneObject = ObjectOf(m_Drone);
        // Pairs the address of each drone field with a name, so one loop can create the part
        // inactive below the drone and store its wrapper in that field.
        for (auto [field, name] : {std::pair{&m_Drone->m_DroneObject, "Drone Model"}, std::pair{&m_Drone->m_DroneLensBeam, "Lens Beam"},
                                   std::pair{&m_Drone->m_DestroyObstacleEffect, "Destroy Effect"}})
        {
            ::GameObject& part = Native(name, false);
            part.GetTransform().SetParent(&droneObject.GetTransform());
            *field = Wrap(part);
        }
        m_Drone->m_Animations = AddScript<cDroneAnimator>(droneObject);
        // One second of flight is 60 steps of the fixed clock, the basis of the frame counts
        // below.
        m_Drone->m_fDuration = 1.0f;
        m_Game->m_DroneUsesLeftForRun = 2;
        ASSERT_TRUE(m_Game->m_TutorialManager);
        m_Game->m_TutorialManager->m_bTutorialEnabled = false;
        // No tutorial runs: its component is off, so the drone's button may come back.
        m_Game->m_TutorialManager->set_enabled(false);
        RunCallLog().clear();
    }

    // Frames until the call is written down (at most `limit`); -1 when it never is.
    int FramesUntil(const std::string& call, int limit)
    {
        // Counts from 1, so a call written during the first step gives 1. The whole log is
        // searched, so a call left from earlier would also give 1; clear the log first when
        // waiting for a repeat.
        for (int frame = 1; frame <= limit; ++frame)
        {
            Step();
            if (Logged(call))
                return frame;
        }
        return -1;
    }
    std::vector<std::string> DroneCalls() const
    {
        std::vector<std::string> calls;
        // rfind with position 0 tests for a prefix. "cDrone" also matches the cDroneAnimator
        // calls, so the animations stay in the list in their true order.
        for (const std::string& call : RunCallLog())
            if (call.rfind("cDrone", 0) == 0 || call.rfind("cEasyMenu.ShowButton 24", 0) == 0 ||
                call.rfind("cEasyMenu.HideButton 24", 0) == 0 || call.rfind("cEasyMenu.ShowBar 6", 0) == 0 ||
                call.rfind("cEasyMenu.HideBar 6", 0) == 0)
                calls.push_back(call);
        return calls;
    }
    bool ModelShown() const { return NativeOf(m_Drone->m_DroneObject).IsActive(); }
};

TEST_F(DroneTest, ATimeOutEndsWithItsAnimationACooldownAndTheButtonThreeSecondsLater)
{
    ASSERT_TRUE(m_Drone->TryActivate());
    EXPECT_EQ(m_Game->m_DroneUsesLeftForRun, 1);
    EXPECT_TRUE(ModelShown());
    EXPECT_TRUE(m_Drone->m_bActive);
    EXPECT_EQ(DroneCalls(), (std::vector<std::string>{"cEasyMenu.HideButton 24 1", "cEasyMenu.ShowBar 6", "cDroneAnimator.Animate 0"}));
    RunCallLog().clear();

    const int flight = FramesUntil("cDrone.Deactivate 0", 70);
    // 1 s at 60 steps a second is 60 frames; the one extra allows for rounding, as 1/60 has no
    // exact float value.
    EXPECT_GE(flight, 60);
    EXPECT_LE(flight, 61);
    EXPECT_EQ(DroneCalls(), (std::vector<std::string>{"cDrone.Deactivate 0", "cEasyMenu.HideBar 6", "cDroneAnimator.Animate 1"}));
    EXPECT_TRUE(m_Boosts->m_bInvicibilityCooldown) << "the runner blinks";
    EXPECT_FALSE(m_Drone->m_bActive);
    // m_bActive covers the flight alone, while IsActive() stays true until the reset; the
    // character controller's count likewise outlasts the flight.
    EXPECT_TRUE(m_Drone->IsActive()) << "counted as in use while it cools down";
    EXPECT_TRUE(m_Controller->IsDroneActivated());
    EXPECT_TRUE(ModelShown()) << "the end animation plays";
    RunCallLog().clear();

    const int reset = FramesUntil("cEasyMenu.ShowButton 24 1", 200);
    // Counted from the end of the flight: 3 s are 180 frames, again with one to spare.
    EXPECT_GE(reset, 180);
    EXPECT_LE(reset, 181);
    EXPECT_FALSE(ModelShown());
    EXPECT_FALSE(m_Drone->IsActive());
    EXPECT_EQ(AllErrors(), "");
}

TEST_F(DroneTest, WithOneUseLeftTheButtonStaysHiddenAfterTheFlight)
{
    m_Game->m_DroneUsesLeftForRun = 1;
    ASSERT_TRUE(m_Drone->TryActivate());
    EXPECT_EQ(m_Game->m_DroneUsesLeftForRun, 0);
    // 5 s cover the 1 s flight and the 3 s until the reset, so a button that was coming back would
    // have been logged by now.
    Step(60 * 5);
    EXPECT_FALSE(ModelShown());
    EXPECT_FALSE(Logged("cEasyMenu.ShowButton 24 0"));
    EXPECT_FALSE(m_Drone->TryActivate()) << "no uses left";
}

TEST_F(DroneTest, TheTutorialRefusesABoughtDroneButLaunchesItsOwn)
{
    m_Game->m_TutorialManager->m_bTutorialEnabled = true;
    EXPECT_FALSE(m_Drone->TryActivate());
    // A refused launch must not spend a use.
    EXPECT_EQ(m_Game->m_DroneUsesLeftForRun, 2);
    m_Drone->ActivateTutorialDrone();
    EXPECT_TRUE(m_Drone->m_bActive);
    EXPECT_EQ(m_Game->m_DroneUsesLeftForRun, 2);
    // Unlike a bought launch, this one hides no button and leaves the uses at 2.
    EXPECT_EQ(DroneCalls(), (std::vector<std::string>{"cEasyMenu.ShowBar 6", "cDroneAnimator.Animate 0"}));
}

TEST_F(DroneTest, ACrashJustBeforeTheTimeOutEndsTwiceTimeOutFirst)
{
    ASSERT_TRUE(m_Drone->TryActivate());
    // Leaves at most 0.1 s, about 6 frames, of flight. A crash takes about 12 frames to end the
    // drone, so the time-out comes first and the crash's end follows.
    while (m_Drone->m_fActivationTimeLeft > 0.1f)
        Step();
    m_Drone->ReactToCollision();
    // The destroy effect shows at once; the end of the drone is what waits.
    EXPECT_TRUE(NativeOf(m_Drone->m_DestroyObstacleEffect).IsActive());
    RunCallLog().clear();
    ASSERT_GT(FramesUntil("cDrone.Deactivate 0", 20), 0);
    EXPECT_TRUE(m_Boosts->m_bInvicibilityCooldown);
    m_Boosts->m_bInvicibilityCooldown = false; // to see the second end give its own
    ASSERT_GT(FramesUntil("cDrone.Deactivate 1", 20), 0);
    EXPECT_EQ(DroneCalls(), (std::vector<std::string>{"cDrone.Deactivate 0", "cEasyMenu.HideBar 6", "cDroneAnimator.Animate 1",
                                                      "cDrone.Deactivate 1", "cEasyMenu.HideBar 6", "cDroneAnimator.Animate 2"}));
    EXPECT_TRUE(m_Boosts->m_bInvicibilityCooldown);
    EXPECT_TRUE(NativeOf(m_Drone->m_DroneLensBeam).IsActive());
    // A collision end resets after 2 s, where a death takes 10 s.
    EXPECT_FLOAT_EQ(m_Drone->m_fDelayedDeactivation, 2.0f);
    EXPECT_FALSE(m_Drone->m_bReactToCollision);
}

TEST_F(DroneTest, AfterAnEndACrashIsStillAbsorbedUntilTheDroneIsReset)
{
    ASSERT_TRUE(m_Drone->TryActivate());
    ASSERT_GT(FramesUntil("cDrone.Deactivate 0", 70), 0);
    // The character controller still counts the drone, so the runner's crash goes to it.
    Step(60 * 2);
    ASSERT_TRUE(m_Controller->IsDroneActivated());
    RunCallLog().clear();
    m_Drone->ReactToCollision();
    const int down = FramesUntil("cDrone.Deactivate 1", 20);
    // The crash ends the drone about 0.2 s after it is reported: 12 frames, or 13 with rounding.
    EXPECT_GE(down, 12);
    EXPECT_LE(down, 13);
    EXPECT_TRUE(m_Controller->IsDroneActivated()) << "a new end starts a new 5 s";
    // The collision end's reset, 2 s later, clears that count.
    Step(60 * 2 - 2);
    EXPECT_TRUE(m_Controller->IsDroneActivated());
    Step(3);
    EXPECT_FALSE(m_Controller->IsDroneActivated());
    EXPECT_EQ(AllErrors(), "");
}

TEST_F(DroneTest, TheRunnersDeathDropsTheDroneWithoutCooldownAndResetsItTenSecondsLater)
{
    // The second round can launch again because the first one waits for its reset to finish.
    for (eDeactivationType death : {eDeactivationType::PLAYER_DEATH_HIT, eDeactivationType::PLAYER_DEATH_FALL})
    {
        SCOPED_TRACE(static_cast<int>(death));
        m_Game->m_DroneUsesLeftForRun = 2;
        ASSERT_TRUE(m_Drone->TryActivate());
        // Leaves a crash waiting, so the death has something to drop.
        m_Drone->ReactToCollision();
        RunCallLog().clear();
        m_Boosts->m_bInvicibilityCooldown = false;
        m_Drone->Deactivate(death);
        EXPECT_EQ(DroneCalls(), (std::vector<std::string>{"cDrone.Deactivate " + std::to_string(static_cast<int>(death)),
                                                          "cEasyMenu.HideBar 6", "cDroneAnimator.Animate 3"}));
        EXPECT_FALSE(m_Drone->m_bReactToCollision) << "the absorbed crash is dropped";
        EXPECT_FLOAT_EQ(m_Drone->m_fDelayedDeactivation, 10.0f);
        // 10 s are 600 frames; the model is still shown after 598 and gone by 601.
        Step(60 * 10 - 2);
        EXPECT_TRUE(ModelShown());
        Step(3);
        EXPECT_FALSE(ModelShown());
        EXPECT_FALSE(m_Boosts->m_bInvicibilityCooldown) << "no blink after a death";
    }
}

TEST_F(DroneTest, AGameResetIdlesAtOnceAndMovesGlideInAThirdOfASecond)
{
    ASSERT_TRUE(m_Drone->TryActivate());
    // The y of 5 is given to show that it is ignored: the drone ends at x = 2 and z = 4 at its old
    // height.
    m_Drone->MakeMove(OrvexEngine::Vector3{2.0f, 5.0f, 4.0f});
    const float y = m_Drone->get_transform()->get_localPosition().y;
    // A third of a second is 20 frames, so the drone is still gliding after 10 and has arrived
    // after 20.
    Step(10);
    EXPECT_TRUE(m_Drone->m_bFollow);
    Step(10);
    EXPECT_FALSE(m_Drone->m_bFollow);
    const OrvexEngine::Vector3 at = m_Drone->get_transform()->get_localPosition();
    EXPECT_FLOAT_EQ(at.x, 2.0f);
    EXPECT_FLOAT_EQ(at.z, 4.0f);
    EXPECT_FLOAT_EQ(at.y, y) << "the height stays";
    // Slide end plays even while idle, slide start and jumps only in flight.
    RunCallLog().clear();
    m_Drone->Deactivate(eDeactivationType::GAME_RESET);
    EXPECT_FALSE(ModelShown());
    EXPECT_FALSE(m_Drone->IsActive());
    m_Drone->Slide(true);
    m_Drone->Jump();
    m_Drone->Slide(false);
    m_Drone->MakeMove(cDrone::TOUCH_WALL_LEFT);
    // Of the four moves made after the reset one reaches the animator, the slide's end; the other
    // three write nothing.
    EXPECT_EQ(DroneCalls(), (std::vector<std::string>{"cDrone.Deactivate 4", "cEasyMenu.HideBar 6", "cDroneAnimator.Animate 6",
                                                      "cDroneAnimator.Animate 11"}));
    EXPECT_EQ(AllErrors(), "");
}
} // namespace
} // namespace RunTests
