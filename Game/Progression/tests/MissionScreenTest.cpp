// The mission screen and top bar on a UI built in code, stepped frame by frame: the set's share,
// the bar climbing one unit a frame, the items' states and texts, the set collected by the open
// screen when its bar fills or when it closes, and the screen with no missions left.

#include "Game/Progression/tests/MissionScreensTestSupport.h"
#include "Game/UI/tests/UITestSupport.h"

#include "Game/Progression/MissionScreen.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Progression/SaveDataStats.h"
#include "Game/VirtualGoods/StoreInfo.h"
#include "Game/VirtualGoods/VirtualGoods.h"
#include "Game/VirtualGoods/VirtualItems.h"
#include "Platform/TextComponents/TextComponents.h"

namespace
{
using MissionScreensTests::MakeMissionManager;
using MissionScreensTests::MissionXml;
using UITest::Str;
using UITest::Utf8;

// Fixture that puts the real mission manager, player and statistics behind a screen built in code.
// Objects made with New belong to no game object, so the fixture wakes and steps them by hand and
// keeps them alive through m_Handles; scene objects come from Made and Add of the base.
class MissionScreenTest : public UITest::UIPageTest
{
protected:
    void SetUp() override
    {
        UIPageTest::SetUp();
        // The texts are the text-components kit's.
        MonoManager& manager = ScriptComponentTest::EnsureLoadedManager();
        ScriptComponentTest::ListImages(manager, {kTextComponentsAssemblyFileName});
        // A catalogue of two skip items: groups 1 and 3 (group 2 has none).
        KestroKit::StoreInfo::ResetForTesting();
        // The prices differ so that a text tells which skip was found: 1700 has to appear as
        // "1,700". Leaving out group 2 lets the first test reach a set without a skip of its own.
        for (auto [id, price] : {std::pair<const char*, int>{"Mission_Skip_001", 1700}, {"Mission_Skip_003", 1900}})
            (*KestroKit::StoreInfo::VirtualItems())[id] = KestroKit::SingleUseVG::New(
                Str("Skip"), Str(""), Str(id), KestroKit::PurchaseWithVirtualItem::New(Str("currency_gems"), price));
        // Statics outlive a test, so the instance is emptied before a new component wakes.
        cSaveDataComponent_Player::s_Instance = nullptr;
        m_Player = New<cSaveDataComponent_Player>();
        m_Player->Awake();
        cSaveDataComponent_Stats::s_Instance = nullptr;
        auto* stats = New<cSaveDataComponent_Stats>();
        stats->Awake();
        // Three missions in set 1, one in set 2, none after.
        m_Missions = MakeMissionManager(MissionXml(1, 1, "MISSION_EVENT_JUMP", 1) + MissionXml(2, 1, "MISSION_EVENT_SLIDE", 3) +
                                            MissionXml(3, 1, "MISSION_EVENT_GEMS", 1) + MissionXml(4, 2, "MISSION_EVENT_SHOOT", 1),
                                        m_Handles);
    }
    void TearDown() override
    {
        // The statics are emptied before the handles are freed; otherwise they would go on
        // pointing at objects the collector may already have taken.
        cMissionManager::m_sInstance = nullptr;
        cMissionManager::OnMissionsChanged.Clear();
        cSaveDataComponent_Player::s_Instance = nullptr;
        cSaveDataComponent_Stats::s_Instance = nullptr;
        // The list also holds the mission manager, which MakeMissionManager added through the
        // reference it was given.
        for (Managed::GCHandle handle : m_Handles)
            Managed::GCHandleFree(handle);
        KestroKit::StoreInfo::ResetForTesting();
        UIPageTest::TearDown();
    }

    template <typename T>
    T* New()
    {
        // The constructor runs here but no Awake does; a caller that needs it calls it, as SetUp
        // does for the player and the statistics.
        T* object = static_cast<T*>(Managed::ObjectNewConstructed(Managed::ClassOf<T>()));
        m_Handles.push_back(Managed::GCHandleNew(object));
        return object;
    }
    // The screen's fields hold script-side objects, while Made returns the native one.
    OrvexEngine::GameObject* Wrapped(::GameObject& object) { return static_cast<OrvexEngine::GameObject*>(ScriptingWrapperFor(&object)); }
    TMPro::TextMeshProUGUI* Text(const char* name, ::GameObject& parent) { return Add<TMPro::TextMeshProUGUI>(Made(name, &parent)); }
    OrvexEngine::UI::Slider* Bar(const char* name, ::GameObject& parent)
    {
        auto* slider = Add<OrvexEngine::UI::Slider>(Made(name, &parent));
        // The bars show percentages, so the range has to reach 100 for a share such as 66 to fit.
        slider->set_maxValue(100.0f);
        return slider;
    }

    // The screen with its three items, share and multiplier texts, bar and the two list objects,
    // switched on once everything is set (as the page shows it).
    cMissionScreen* MakeScreen()
    {
        ::GameObject& root = Made("Mission_Objectives", m_Canvas);
        ::GameObject& list = Made("Items", &root);
        ::GameObject& none = Made("No more missions", &root);
        std::vector<cMissionItem*> items;
        for (const char* name : {"Item 1", "Item 2", "Item 3"})
        {
            ::GameObject& object = Made(name, &list);
            cMissionItem* item = Add<cMissionItem>(object);
            item->Incomplete = Wrapped(Made("Incomplete", &object));
            item->Complete = Wrapped(Made("Complete", &object));
            item->NameText = Text("Name", object);
            item->DescriptionText = Text("Description", object);
            // The price holder is a plain managed object around a text component, hence New and
            // not Add.
            item->m_PriceText = New<cTemporaryTextHolder>();
            item->m_PriceText->m_TextMeshPro = Text("Price", object);
            items.push_back(item);
        }
        // Added switched off, because its fields are still null at this point.
        cMissionScreen* screen = m_Ui->Add<cMissionScreen>(root, nullptr, false);
        // A second loop, since the screen the items point back to did not exist while they were
        // being made.
        for (cMissionItem* item : items)
            item->m_MissionScreen = screen;
        // The array keeps the order of the list: slot 0 is "Item 1", slot 2 is "Item 3".
        screen->m_MissionItems = UITest::ArrayOf(items, Managed::ClassOf<cMissionItem>());
        screen->m_PercentageComplete = Text("Percentage", root);
        screen->m_NextMultiplierText = Text("Next multiplier", root);
        screen->m_ProgressSliderBar = Bar("Progress", root);
        screen->m_ItemsObj = Wrapped(list);
        screen->m_NoMoreMissionsObj = Wrapped(none);
        screen->set_enabled(true);
        return screen;
    }

    // One frame of the UI, the mission manager's own frame after it.
    void MissionFrame(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            // The UI steps first, so a bar that reaches 100 lets the screen collect before the
            // manager's Update gets its turn. Frame alone never updates the manager, which has no
            // game object.
            Frame();
            m_Missions->Update();
        }
    }
    int CurrentSet() { return m_Missions->GetSaveData()->m_CurrentSet; }
    static std::string Shown(OrvexEngine::Ref<TMPro::TextMeshProUGUI> text) { return Utf8(text->get_text()); }
    static bool Active(OrvexEngine::Ref<OrvexEngine::GameObject> object) { return object->get_activeSelf(); }
    static std::string T(Managed::StringObject* text) { return Utf8(text); }
    cMissionItem* Item(cMissionScreen* screen, int slot) { return (*screen->m_MissionItems)[slot]; }

    cSaveDataComponent_Player* m_Player = nullptr;
    cMissionManager* m_Missions = nullptr;
    std::vector<Managed::GCHandle> m_Handles;
};
} // namespace

TEST_F(MissionScreenTest, OpenScreenShowsTheSetAndCollectsItWhenTheBarFills)
{
    cMissionScreen* screen = MakeScreen();
    MissionFrame();
    EXPECT_TRUE(m_Missions->m_bMissionScreenActive);
    EXPECT_EQ(Shown(Item(screen, 1)->NameText), "Mission 2");
    // The skip goes by set, not by mission: mission 2 sits in group 1 and gets the item ending in
    // 001.
    EXPECT_EQ(T(Item(screen, 1)->m_KestroItemID), "Mission_Skip_001");
    EXPECT_EQ(Utf8(Item(screen, 1)->m_PriceText->get_text()), "1,700") << "the skip's price";
    EXPECT_EQ(Shown(Item(screen, 1)->DescriptionText), "Do it 3 times, 3 to go (0 done)");
    EXPECT_EQ(Shown(screen->m_PercentageComplete), "0% Complete");
    EXPECT_EQ(Shown(screen->m_NextMultiplierText), "x2");
    // A value of -1 counts one, so the text moves from 0 done to 1 done.
    m_Missions->OnEvent(MISSION_EVENT_SLIDE, -1, false);
    // Asked for by hand here; the completions below reach texts, states and target with neither a
    // Refresh nor a frame.
    screen->Refresh();
    EXPECT_EQ(Shown(Item(screen, 1)->DescriptionText), "Do it 3 times, 2 to go (1 done)");

    m_Missions->OnEvent(MISSION_EVENT_JUMP, -1, false);
    // Without the add flag the value replaces the count: 1 becomes 3, the goal, and not 4.
    m_Missions->OnEvent(MISSION_EVENT_SLIDE, 3, false);
    EXPECT_EQ(Shown(screen->m_PercentageComplete), "66.66667% Complete");
    // The target drops the fraction: two of three is 66.66667, which gives 66 and not 67.
    EXPECT_EQ(screen->m_TargetProgressBar, 66);
    for (int slot : {0, 1})
    {
        EXPECT_EQ(Item(screen, slot)->m_State, MISSIONITEM_STATE_COMPLETE) << slot;
        EXPECT_FALSE(Active(Item(screen, slot)->Incomplete)) << slot;
        EXPECT_TRUE(Active(Item(screen, slot)->Complete)) << slot;
    }
    EXPECT_EQ(Shown(Item(screen, 1)->DescriptionText), "Done 2");
    EXPECT_EQ(Item(screen, 2)->m_State, MISSIONITEM_STATE_ACTIVE);
    EXPECT_TRUE(Active(Item(screen, 2)->Incomplete));

    // One unit a frame, up to the share and no further.
    float last = screen->m_ProgressSliderBar->get_value();
    // The bar needs 66 frames from 0, so the last 14 of the 80 prove that it stays put.
    for (int frame = 0; frame < 80; ++frame)
    {
        MissionFrame();
        const float value = screen->m_ProgressSliderBar->get_value();
        EXPECT_EQ(value, std::min(last + 1.0f, 66.0f)) << frame;
        last = value;
    }
    EXPECT_EQ(CurrentSet(), 1);

    // The third fills the bar; the manager holds back while the screen is open, the screen
    // collects once its bar reaches 100.
    m_Missions->OnEvent(MISSION_EVENT_GEMS, -1, false);
    EXPECT_EQ(screen->m_TargetProgressBar, 100);
    // 66 + 33 = 99, one short of full, so the set must still be the first.
    MissionFrame(33);
    EXPECT_EQ(screen->m_ProgressSliderBar->get_value(), 99.0f);
    EXPECT_EQ(CurrentSet(), 1);
    // The 34th frame brings the bar to 100 and collects the set within that same frame.
    MissionFrame();
    EXPECT_EQ(CurrentSet(), 2);
    EXPECT_EQ(m_Player->GetSaveData()->GetScoreMultiplier(false), 2.0f);
    EXPECT_EQ(Shown(Item(screen, 0)->NameText), "Mission 4");
    EXPECT_EQ(Item(screen, 0)->m_State, MISSIONITEM_STATE_ACTIVE);
    // Set 2 has a single mission, which leaves the slots after the first without one.
    EXPECT_EQ(Item(screen, 1)->m_State, MISSIONITEM_STATE_INACTIVE);
    EXPECT_EQ(Shown(screen->m_NextMultiplierText), "x3");
    EXPECT_EQ(T(Item(screen, 0)->m_KestroItemID), "Mission_Skip_001") << "group 2 has no skip: the highest that worked";
    // The drop takes one further frame but is made in one go, not a unit at a time.
    MissionFrame();
    EXPECT_EQ(screen->m_ProgressSliderBar->get_value(), 0.0f) << "the new set's share";

    screen->set_enabled(false);
    EXPECT_FALSE(m_Missions->m_bMissionScreenActive);
}

TEST_F(MissionScreenTest, ClosingTheScreenCollectsAndAnEmptySetShowsNoMoreMissions)
{
    cMissionScreen* screen = MakeScreen();
    MissionFrame();
    m_Missions->OnEvent(MISSION_EVENT_JUMP, -1, false);
    m_Missions->OnEvent(MISSION_EVENT_SLIDE, 3, false);
    m_Missions->OnEvent(MISSION_EVENT_GEMS, -1, false);
    // Five frames bring the bar to about 5, far from the 100 at which the open screen would
    // collect.
    MissionFrame(5);
    EXPECT_EQ(CurrentSet(), 1);
    // Switching the screen off collects at once; no frame runs before the next check.
    screen->set_enabled(false);
    EXPECT_EQ(CurrentSet(), 2);

    // Closed: the manager collects set 2 itself; set 3 has no missions.
    m_Missions->OnEvent(MISSION_EVENT_SHOOT, -1, false);
    // MissionFrame and not Frame, because the manager's own Update does the collecting here.
    MissionFrame();
    EXPECT_EQ(CurrentSet(), 3);
    screen->set_enabled(true);
    MissionFrame();
    EXPECT_TRUE(screen->m_bOutOfMissions);
    EXPECT_FALSE(Active(screen->m_ItemsObj));
    EXPECT_TRUE(Active(screen->m_NoMoreMissionsObj));
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(Item(screen, slot)->m_State, MISSIONITEM_STATE_INACTIVE) << slot;
    // With no missions to divide by, the share reads as 0.
    EXPECT_EQ(Shown(screen->m_PercentageComplete), "0% Complete");
}

TEST_F(MissionScreenTest, TopBarFollowsTheShareOfTheSet)
{
    ::GameObject& object = Made("Top bar", m_Canvas);
    cMissionTopBar* bar = Add<cMissionTopBar>(object);
    bar->m_Slider = Bar("Slider", object);
    // One mission of three gives a share of 33.33, a value that whole steps cannot hit.
    m_Missions->OnEvent(MISSION_EVENT_JUMP, -1, false);
    Frame();
    const float first = bar->m_Slider->get_value();
    // Only the difference is checked, so it does not matter where the first frame left the bar.
    Frame(3);
    EXPECT_EQ(bar->m_Slider->get_value(), first + 3.0f) << "one unit a frame";
    // More frames than the share needs: the bar steps to 34, beyond 33.33, and is then set to the
    // exact share.
    Frame(40);
    EXPECT_FLOAT_EQ(bar->m_Slider->get_value(), 100.0f / 3.0f) << "a step past, then back to the share";
    // A lower share is taken at once.
    m_Missions->GetActiveMission(0)->m_SaveData->m_bComplete = false;
    // With the record of the one completed mission reopened, the share is 0 and a single frame has
    // to bring the bar down.
    Frame();
    EXPECT_EQ(bar->m_Slider->get_value(), 0.0f);
}
