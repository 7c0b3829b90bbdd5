// The sections' loading on the run's world (the store manager of the game's catalogue, the game
// manager, the level's objects) with section prefabs the test makes: the copies per environment,
// the track length's extra connecting sections, parking, the start environment from the equipped
// starting area or the stored backup while the store syncs, the tutorial's start, the progress, and
// a prefab missing from the resources. The resources' load is a stand-in handing out the test's
// prefabs by path.
#include "Game/Run/tests/RunPreferencesTestSupport.h"
#include "Game/Run/tests/RunTestSupport.h"

#include "Game/Run/GameInit.h"
#include "Game/VirtualGoods/StoreInventory.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/PlayerPrefs.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace RunTests
{
namespace
{
// Swaps the engine's resource load for a lookup by path and lets the sections manager fill its
// pools from prefabs made here, so that copies, loads and progress can be counted. SetUp fills the
// map and exchanges the internal call; Load builds the level and steps frames until the loading
// flag falls; Pool, At and Count then read the pools. The map and the log of loads are statics
// that outlive a test, which is why SetUp clears them. TearDown must hand the previous load
// function back, since the slot is shared by the whole process.
std::map<std::string, Managed::ObjectHeader*>& SectionPrefabs()
{
    static std::map<std::string, Managed::ObjectHeader*> s_Prefabs; // by path
    return s_Prefabs;
}
// Paths asked for, in the order of the calls; a path asked for twice is listed twice, and one
// without a prefab is listed too.
std::vector<std::string>& SectionLoads()
{
    static std::vector<std::string> s_Loads;
    return s_Loads;
}
// Takes the place of the load by path and type; the type is ignored. An unknown path gives null,
// which is what the last test relies on for its erased prefab.
Managed::ObjectHeader* SectionPrefabsLoad(Managed::StringObject* path, Managed::ObjectHeader*)
{
    const std::string text = Managed::StringToUTF8(path);
    // rfind with position 0 can match only at the start, so this is a prefix test. It keeps other
    // resources loaded through the same call out of the count.
    if (text.rfind("Environments/", 0) == 0)
        SectionLoads().push_back(text);
    auto found = SectionPrefabs().find(text);
    return found != SectionPrefabs().end() ? found->second : nullptr;
}

// The index is the value of eEnvironment, as SetUp casts it. Another order here would give prefabs
// the wrong environment.
const char* const kSectionLoadingEnvironments[] = {"JUNGLE", "TOWN", "SNOW", "BASE"};

class SectionLoadingTest : public RunTest
{
protected:
    void SetUp() override
    {
        RunTest::SetUp();
        m_Preferences = std::make_unique<PreferencesFolder>();
        SectionPrefabs().clear();
        SectionLoads().clear();
        // The slots form a linked list and are matched by the full signature text, so the overload
        // with the type is the one replaced.
        InternalCallSlotBase* slot = InternalCallSlotBase::First();
        while (slot != nullptr && std::strcmp(slot->GetText(), "OrvexEngine.Resources::Load(System.String,System.Type)") != 0)
            slot = slot->Next();
        ASSERT_NE(slot, nullptr);
        m_LoadSlot = slot;
        m_Load = slot->Exchange(reinterpret_cast<InternalCallFunction>(&SectionPrefabsLoad));
        // The prefabs wait under an inactive object, as assets never wake.
        m_Prefabs = &Native("Section prefabs", false);
        for (int32_t environment = 0; environment < 4; ++environment)
        {
            const std::string name = kSectionLoadingEnvironments[environment];
            const eEnvironment e = static_cast<eEnvironment>(environment);
            // Builds one prefab and files it under its path: suffix "_section04" in TOWN gives
            // "Environments/TOWN/env_TOWN_section04". The number and type are written straight
            // into the component, not read from the name.
            auto prefab = [&](const std::string& suffix, int32_t number, eSectionType type) {
                const std::string path = "Environments/" + name + "/env_" + name + suffix;
                ::GameObject& object = Native(("env_" + name + suffix).c_str(), true);
                object.GetTransform().SetParent(&m_Prefabs->GetTransform());
                cSection* section = AddScript<cSection>(object);
                section->m_EnvironmentType = e;
                section->m_SectionNumberFromName = number;
                section->m_Type = type;
                SectionPrefabs()[path] = UiEventTest::UiWorld::Wrap(object);
            };
            if (e == eEnvironment::JUNGLE)
                prefab("_section00", 0, TYPE_STRAIGHT);
            for (int32_t number : {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19})
            {
                // These six numbers exist in the base alone, which leaves 12 straight sections in
                // this list for each other environment and 18 for the base.
                const bool baseOnly = number == 6 || number == 7 || number == 8 || number == 16 || number == 18 || number == 19;
                if (baseOnly && e != eEnvironment::BASE)
                    continue;
                // Pads to two digits: 4 becomes "_section04", 17 becomes "_section17".
                prefab("_section" + std::string(number < 10 ? "0" : "") + std::to_string(number), number, TYPE_STRAIGHT);
            }
            prefab("_section_turn01", 1, TYPE_TURN_BOTH);
            prefab("_section_turn02", 2, TYPE_TURN_LEFT);
            prefab("_section_turn03", 3, TYPE_TURN_RIGHT);
            if (e == eEnvironment::BASE)
                continue;
            for (const char* set : {"a", "b", "c"})
            {
                // Leaves sets a and b for JUNGLE, a and c for TOWN and all three for SNOW, the
                // same choice the start test expects of the bridge drawn.
                if ((set[0] == 'b' && e == eEnvironment::TOWN) || (set[0] == 'c' && e == eEnvironment::JUNGLE))
                    continue;
                for (int32_t piece = 1; piece <= 3; ++piece)
                    prefab(std::string("_section_transition_") + set + "0" + std::to_string(piece), piece, TYPE_STRAIGHT);
            }
        }
        // JUNGLE 1 + 12 + 3 + 6 = 22, TOWN 12 + 3 + 6 = 21, SNOW 12 + 3 + 9 = 24 and BASE 18 + 3 =
        // 21 make 88. A changed number list shows up here before it disturbs the pool counts.
        ASSERT_EQ(SectionPrefabs().size(), 88u);
    }
    void TearDown() override
    {
        if (m_LoadSlot != nullptr)
            m_LoadSlot->Exchange(m_Load);
        // One test takes the store away; it is put back here so that a test which stops early
        // cannot leave the pointer null.
        Quillon::cQuilStoreManager::m_Instance = m_Store;
        cGameInit::m_Instance = nullptr;
        RunTest::TearDown();
        // Released after the base tear-down, so the folder is still there while the world goes.
        m_Preferences.reset();
    }

    // The level with a start-up component; `configure` runs after the wake, before the loading
    // reaches what it sets. Then frames until the loading is over (bounded).
    template <typename F> void Load(F configure, bool expectEnd = true)
    {
        ::GameObject& init = Native("Game Init", true);
        m_Init = AddScript<cGameInit>(init);
        // Zeroed before the level is made, since the sections manager adds to the progress when it
        // wakes.
        m_Init->m_fLoadingProgress = 0.0f;
        // Only the progress total is watched: its percentage display (without a label here) stays off.
        m_Init->set_enabled(false);
        MakeLevel(false);
        // The default for the tests; configure runs after it and can turn the tutorial on again.
        m_Game->m_bShowTutorialOnGameStart = false;
        configure();
        // The bound turns a loading that gets stuck into a failed expectation instead of an
        // endless loop; 92 loads at one per frame fit well within 400.
        for (int frame = 0; frame < 400 && m_Sections->m_bInitialLoading; ++frame)
            Step();
        if (expectEnd)
            EXPECT_FALSE(m_Sections->m_bInitialLoading) << AllErrors();
    }
    void Load()
    {
        Load([] {});
    }

    Managed::List<cSection*>* Pool(eEnvironment environment) const
    {
        return (*m_Sections->m_SectionsPool)[static_cast<int32_t>(environment)];
    }
    static cSection* At(Managed::List<cSection*>* pool, int32_t index)
    {
        return *static_cast<cSection**>(Managed::ListElementAddress(pool, index));
    }
    // All three are compared because numbers repeat: in SNOW the straight section 02, the left
    // turn and the middle bridge pieces carry number 2 alike.
    int32_t Count(eEnvironment environment, int32_t number, eSectionType type = TYPE_STRAIGHT, bool transition = false) const
    {
        int32_t count = 0;
        Managed::List<cSection*>* pool = Pool(environment);
        for (int32_t i = 0; i < pool->m_Size; ++i)
        {
            cSection* section = At(pool, i);
            count += section->m_SectionNumberFromName == number && section->m_Type == type &&
                             section->m_bTransitionToBase == transition ? 1 : 0;
        }
        return count;
    }
    void SetSyncing(bool syncing) { m_Store->m_KestroSyncState = syncing ? Quillon::STATE_SYNC : Quillon::NONE; }

    std::unique_ptr<PreferencesFolder> m_Preferences;
    InternalCallSlotBase* m_LoadSlot = nullptr;
    InternalCallFunction m_Load = nullptr;
    ::GameObject* m_Prefabs = nullptr;
    cGameInit* m_Init = nullptr;
};

TEST_F(SectionLoadingTest, SevenSectionsOnTheTrackMakeEachEnvironmentsCopiesParkedUnderTheManager)
{
    Load();
    EXPECT_EQ(Pool(eEnvironment::JUNGLE)->m_Size, 41);
    EXPECT_EQ(Pool(eEnvironment::TOWN)->m_Size, 40);
    EXPECT_EQ(Pool(eEnvironment::SNOW)->m_Size, 43);
    EXPECT_EQ(Pool(eEnvironment::BASE)->m_Size, 49);
    EXPECT_EQ(Count(eEnvironment::JUNGLE, 0), 1);
    // Two copies of section 17 and four extra connecting ones; the test with three sections on the
    // track gets just the two.
    EXPECT_EQ(Count(eEnvironment::TOWN, 17), 2 + 4);
    EXPECT_EQ(Count(eEnvironment::BASE, 6), 4);
    EXPECT_EQ(Count(eEnvironment::BASE, 16), 1);
    EXPECT_EQ(Count(eEnvironment::SNOW, 3, TYPE_TURN_RIGHT), 2);
    EXPECT_EQ(Count(eEnvironment::SNOW, 2, TYPE_STRAIGHT, true), 3) << "bridge piece 2 of sets A, B and C";
    EXPECT_EQ(Count(eEnvironment::TOWN, 2, TYPE_STRAIGHT, true), 2);
    // Each prefab loaded once, in the environments' order, one per frame; 0.06 of progress each
    // (beside the pools' 8, the sections manager's 1 at its wake and the perk manager's 4 at its
    // start; it wakes before the boot object is there).
    EXPECT_EQ(SectionLoads().size(), 92u);
    EXPECT_EQ(SectionLoads().front(), "Environments/JUNGLE/env_JUNGLE_section00");
    EXPECT_EQ(SectionLoads()[1], "Environments/JUNGLE/env_JUNGLE_section01");
    EXPECT_EQ(SectionLoads().back(), "Environments/BASE/env_BASE_section_turn03");
    // 5.52 from the loads and 13 from the rest make 18.52.
    EXPECT_NEAR(m_Init->m_fLoadingProgress, 92 * 0.06f + 8.0f + 1.0f + 4.0f, 1e-3f);
    // All copies sit under the manager; the base's, which no start uses, 500 units down.
    const int32_t manager = m_Sections->get_transform()->GetInstanceID();
    for (eEnvironment environment : {eEnvironment::JUNGLE, eEnvironment::TOWN, eEnvironment::SNOW, eEnvironment::BASE})
        for (int32_t i = 0; i < Pool(environment)->m_Size; ++i)
        {
            cSection* section = At(Pool(environment), i);
            EXPECT_EQ(section->get_transform()->get_parent()->GetInstanceID(), manager);
            EXPECT_EQ(section->m_SectionManager.Get(), m_Sections);
            if (environment == eEnvironment::BASE)
                EXPECT_FLOAT_EQ(section->get_transform()->get_position().y, -500.0f);
        }
    EXPECT_EQ(m_Sections->m_PrepareGameStartCalls, 1);
    EXPECT_EQ(cTweakables::m_StartInEnvironment, eEnvironment::JUNGLE);
}

TEST_F(SectionLoadingTest, ThreeSectionsOnTheTrackMakeNoExtraConnectingSections)
{
    Load([this] { m_Sections->m_MaxNumberOfSectionsOnScene = 3; });
    for (eEnvironment environment : {eEnvironment::JUNGLE, eEnvironment::TOWN, eEnvironment::SNOW, eEnvironment::BASE})
        EXPECT_EQ(Count(environment, 17), 2) << static_cast<int>(environment);
    // 41 with seven sections on the track, less the four extra copies of 17.
    EXPECT_EQ(Pool(eEnvironment::JUNGLE)->m_Size, 37);
}

struct StartAreaCase
{
    const char* name;
    const char* equipped; // nullptr: none
    bool syncing;         // the store still syncs after the wait
    int32_t backup;       // -1: no stored key
    eEnvironment start;
};
std::ostream& operator<<(std::ostream& out, const StartAreaCase& c)
{
    return out << c.name;
}

class SectionLoadingStartTest : public SectionLoadingTest, public testing::WithParamInterface<StartAreaCase>
{
};

TEST_P(SectionLoadingStartTest, TheStartEnvironmentFollowsTheStoreOrTheStoredBackup)
{
    const StartAreaCase& c = GetParam();
    if (c.backup >= 0)
        OrvexEngine::PlayerPrefs::SetInt(S("backup_starting_area"), c.backup);
    if (c.equipped != nullptr)
    {
        // Given first, then equipped; the ASSERT ends the case if that did not take, as the
        // expected start would then prove nothing.
        KestroKit::StoreInventory::GiveItem(c.equipped, 1);
        KestroKit::StoreInventory::EquipVirtualGood(c.equipped);
        ASSERT_TRUE(m_Store->IsEquipped(S(c.equipped)));
    }
    SetSyncing(c.syncing);
    // No case expects BASE, so a start left unwritten by the loading fails.
    cTweakables::m_StartInEnvironment = eEnvironment::BASE;
    Load();
    EXPECT_EQ(cTweakables::m_StartInEnvironment, c.start);
    EXPECT_EQ(m_Sections->m_MeshesLoaded, c.start);
    // A bridge set the start environment has (drawn at random).
    const eBaseBridgeType bridge = m_Sections->m_BaseBridgeType;
    if (c.start == eEnvironment::JUNGLE)
        EXPECT_NE(bridge, eBaseBridgeType::C);
    if (c.start == eEnvironment::TOWN)
        EXPECT_NE(bridge, eBaseBridgeType::B);
    SetSyncing(false);
}

// The cases with both values tell the two sources apart: with the town equipped and backup 2,
// which is SNOW, a settled store gives TOWN and a store still syncing gives SNOW.
INSTANTIATE_TEST_SUITE_P(
    Areas, SectionLoadingStartTest,
    testing::Values(StartAreaCase{"NoneEquipped", nullptr, false, -1, eEnvironment::JUNGLE},
                    StartAreaCase{"TownEquipped", "Starting_Area_Town", false, 2, eEnvironment::TOWN},
                    StartAreaCase{"SnowEquipped", "Starting_Area_Snow", false, -1, eEnvironment::SNOW},
                    StartAreaCase{"StillSyncingWithBackupSnow", "Starting_Area_Town", true, 2, eEnvironment::SNOW},
                    StartAreaCase{"StillSyncingWithoutBackup", nullptr, true, -1, eEnvironment::JUNGLE}),
    [](const testing::TestParamInfo<StartAreaCase>& info) { return std::string(info.param.name); });

TEST_F(SectionLoadingTest, TheStoreIsAwaitedAndTheTutorialStartPlacesNoStartSections)
{
    Quillon::cQuilStoreManager::m_Instance = nullptr;
    Load([this] { m_Game->m_bShowTutorialOnGameStart = true; }, false);
    // Without a store the loading waits after parking, however long.
    EXPECT_TRUE(m_Sections->m_bInitialLoading);
    EXPECT_EQ(Pool(eEnvironment::BASE)->m_Size, 49);
    Quillon::cQuilStoreManager::m_Instance = m_Store;
    for (int frame = 0; frame < 10 && m_Sections->m_bInitialLoading; ++frame)
        Step();
    EXPECT_FALSE(m_Sections->m_bInitialLoading);
    // The tutorial flag set in configure keeps the loading from preparing a normal start.
    EXPECT_EQ(m_Sections->m_PrepareGameStartCalls, 0);
    EXPECT_EQ(Pool(eEnvironment::JUNGLE)->m_Size, 41);
}

TEST_F(SectionLoadingTest, AMissingPrefabIsNamedOnceAndTheOtherCopiesAreMade)
{
    SectionPrefabs().erase("Environments/TOWN/env_TOWN_section_transition_c02");
    // A different failure from the erased path: the load succeeds, but the object has no cSection
    // on it.
    SectionPrefabs()["Environments/SNOW/env_SNOW_section09"] = UiEventTest::UiWorld::Wrap(Native("Not a section", false));
    Load();
    std::vector<std::string> sectionErrors;
    for (const std::string& error : RecordingScripts::LogCapture::Messages(kLogTypeError))
        if (error.find("section") != std::string::npos || error.find("Section") != std::string::npos)
            sectionErrors.push_back(error);
    EXPECT_EQ(sectionErrors,
              (std::vector<std::string>{"Section prefab missing from the resources: Environments/TOWN/env_TOWN_section_transition_c02",
                                        "Resource is not a section prefab: Environments/SNOW/env_SNOW_section09"}));
    // One copy fewer than 40, as a bridge piece has a single copy.
    EXPECT_EQ(Pool(eEnvironment::TOWN)->m_Size, 39);
    // Two fewer than 43: section 09 has two copies here, yet its error is logged once.
    EXPECT_EQ(Pool(eEnvironment::SNOW)->m_Size, 41);
    EXPECT_EQ(Pool(eEnvironment::BASE)->m_Size, 49);
    EXPECT_EQ(m_Sections->m_PrepareGameStartCalls, 1);
}
} // namespace
} // namespace RunTests
