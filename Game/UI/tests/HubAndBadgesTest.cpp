// The hub's page actions and the store's new-item badges in a test scene with the run's game
// manager, the popup and UI managers and the player's record: the pause-quit advert and its mark,
// the save before the store's advert, the alternating social buttons, and the tab and shop-button
// badges from item badges, store visits and unseen characters. Adverts go through the advert
// front, which records its calls.
#include "Game/UI/tests/PopupTestSupport.h"

#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Progression/SaveDataManager.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Progression/SaveDataStats.h"
#include "Game/Services/AdFrameworkManager.h"
#include "Game/Social/FacebookManager.h"
#include "Game/StoreFront/CharacterManager.h"
#include "Game/UI/HUBActions.h"
#include "Game/UI/NewItemNotificationManager.h"
#include "Game/UI/UITabs.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Runtime/Audio/AudioScriptCalls.h"
#include "Game/Run/CharacterController.h"
#include "Game/World/PoolManager.h"
#include "Game/World/SectionsManager.h"
#include "Runtime/IosPlayerGlue/ShellEntries.h"
#include "Runtime/IosPlayerGlue/ShellServices.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/UiLibrary/UI/GraphicRaycaster.h"

#include <algorithm>

namespace UITest
{
class HubAndBadgesTest : public PopupTest
{
protected:
    void SetUp() override
    {
        PopupTest::SetUp();
        ResetHubStatics();
        m_Player = New<cSaveDataComponent_Player>();
        m_Player->Awake();
        m_Stats = New<cSaveDataComponent_Stats>();
        m_Stats->set_SaveData(cSaveDataStats::New());
        cSaveDataComponent_Stats::s_Instance = m_Stats;
        m_Saves = New<cSaveDataManager>();
        m_Saves->m_RegistrationComplete = m_Saves->m_KeysChecked = m_Saves->m_KeysValid = true;
        cSaveDataManager::m_Instance = m_Saves;
        // Saves and advert calls in one order.
        cSaveDataManager::OnGameDataSaved.Add(nullptr, [](Managed::ObjectHeader*) { AdFrameworkManager::Calls().push_back("Save"); });
        m_Ads = Add<AdFrameworkManager>(Made("Ads"));
        m_Ads->m_bInterstitialAvailable = true;
        // The audio manager makes its channels at wake and records the fades and toggles.
        RegisterAudioInternalCalls();
        m_HubAudio = Add<cAudioManager>(Made("Audio"));
        m_Game->m_AudioManager = m_HubAudio;
    }
    void TearDown() override
    {
        ResetHubStatics();
        PopupTest::TearDown();
        ResetHubStatics();
        for (Managed::GCHandle handle : m_Handles)
            Managed::GCHandleFree(handle);
    }
    static void ResetHubStatics()
    {
        cSaveDataComponent_Player::s_Instance = nullptr;
        cSaveDataComponent_Stats::s_Instance = nullptr;
        cSaveDataManager::m_Instance = nullptr;
        cSaveDataManager::OnGameDataSaved.Clear();
        AdFrameworkManager::s_Instance = nullptr;
        AdFrameworkManager::Calls().clear();
        cNewItemNotificationManager::m_Instance = nullptr;
        cUITab::OnTabPressed.Clear();
        cCharacterManager::s_Instance = nullptr;
        cFacebookManager::s_Instance = nullptr;
        cFacebookManager::Calls().clear();
    }
    template <typename C> C* New()
    {
        C* object = static_cast<C*>(Managed::ObjectNewConstructed(Managed::ClassOf<C>()));
        m_Handles.push_back(Managed::GCHandleNew(object));
        return object;
    }
    cSaveDataPlayer* Record() { return m_Player->GetSaveData(); }

    // The hub's UI: a root group with "HUB" and the hub's screens, shown on "HUB"; the hub script
    // with its two social buttons.
    cHUBActions* MakeHub()
    {
        m_Ui = MakeManager();
        MakeGroup("Main", GROUP_TYPE_ROOT_LEVEL,
                  {"HUB", "Settings", "Store_White_Background_Bottom", "Mission_Objectives", "Other_Page"});
        Frame(3);
        m_Ui->ShowPage(Str("HUB"));
        Frame(3);
        ::GameObject& object = Made("Hub");
        m_Facebook = &Made("Facebook_Like", &object);
        m_Twitter = &Made("Twitter_Follow", &object);
        cHUBActions* hub = Add<cHUBActions>(object);
        hub->m_FacebookLikeButton = UiEventTest::UiWorld::Wrap(*m_Facebook);
        hub->m_TwitterFollowButton = UiEventTest::UiWorld::Wrap(*m_Twitter);
        Frame(1); // its start subscribes to the page events
        AdFrameworkManager::Calls().clear();
        return hub;
    }
    std::vector<std::string> Interstitials() const
    {
        std::vector<std::string> shown;
        for (const std::string& call : AdFrameworkManager::Calls())
            if (call.rfind("ShowInterstitial", 0) == 0)
                shown.push_back(call);
        return shown;
    }
    std::string SocialShown() const
    {
        return std::string(m_Facebook->IsActive() ? "F" : "-") + (m_Twitter->IsActive() ? "T" : "-");
    }

    cSaveDataComponent_Player* m_Player = nullptr;
    cSaveDataComponent_Stats* m_Stats = nullptr;
    cSaveDataManager* m_Saves = nullptr;
    AdFrameworkManager* m_Ads = nullptr;
    cAudioManager* m_HubAudio = nullptr;
    cUIManager* m_Ui = nullptr;
    ::GameObject* m_Facebook = nullptr;
    ::GameObject* m_Twitter = nullptr;
    std::vector<Managed::GCHandle> m_Handles;
};

TEST_F(HubAndBadgesTest, EnteringTheHubAfterAPauseQuitShowsOnePauseQuitAdvertAndClearsTheMark)
{
    cHUBActions* hub = MakeHub();
    m_Game->SetExitedViaPause(true);
    cUIPage::OnPageEnterAction.Raise(Str("HUB"));
    EXPECT_EQ(Interstitials(), std::vector<std::string>{"ShowInterstitial PauseQuit"});
    EXPECT_FALSE(m_Game->GetExitedViaPause());
    EXPECT_TRUE(hub->m_bAdActive);
    EXPECT_TRUE(hub->m_bIsInHUB);
    EXPECT_TRUE(hub->m_SFXWasPlaying);
    EXPECT_FALSE(m_Game->m_bSoundEnabled) << "the sounds are silenced for the advert";

    // Any other way in: no advert.
    AdFrameworkManager::Calls().clear();
    cUIPage::OnPageEnterAction.Raise(Str("HUB"));
    EXPECT_TRUE(Interstitials().empty());

    // During a run the pause-quit mark is cleared without an advert.
    m_Game->SetExitedViaPause(true);
    m_Game->m_bRunnerMode = true;
    cUIPage::OnPageEnterAction.Raise(Str("HUB"));
    EXPECT_TRUE(Interstitials().empty());
    EXPECT_FALSE(m_Game->GetExitedViaPause());
}

struct sHubExitCase
{
    const char* closingPage;
    // Saves and advert calls, in order; the save after an advert is the silenced sound's setting.
    std::vector<std::string> calls;
};

class HubExitTest : public HubAndBadgesTest, public testing::WithParamInterface<sHubExitCase>
{
};

TEST_P(HubExitTest, LeavingAHubScreenPicksItsAdvertAfterAnySave)
{
    const sHubExitCase& c = GetParam();
    cFacebookManager* facebook = Add<cFacebookManager>(Made("FacebookManager"));
    cFacebookManager::s_Instance = facebook;
    MakeHub();
    cUIPage::OnPageExitAction.Raise(Str(c.closingPage));
    // The hub's activation restarts the video check; its question is not the screen's advert.
    std::vector<std::string> calls;
    for (const std::string& call : AdFrameworkManager::Calls())
        if (call != "CanShowRewardedVideo MainMenu")
            calls.push_back(call);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(cFacebookManager::Calls(), std::vector<std::string>{"ProcessLoginRewards"});
}

INSTANTIATE_TEST_SUITE_P(
    Pages, HubExitTest,
    testing::Values(sHubExitCase{"Settings", {"CanShowInterstitial Settings", "ShowInterstitial Settings", "Save"}},
                    sHubExitCase{"Store_White_Background_Bottom", {"Save", "CanShowInterstitial Store", "ShowInterstitial Store", "Save"}},
                    sHubExitCase{"Leaderboard_White_Background", {"CanShowInterstitial Friends", "ShowInterstitial Friends", "Save"}},
                    sHubExitCase{"Mission_Objectives", {"CanShowInterstitial Missions", "ShowInterstitial Missions", "Save"}},
                    sHubExitCase{"Results_Results", {"CanShowInterstitial ResultsQuit", "ShowInterstitial ResultsQuit", "Save"}},
                    sHubExitCase{"Other_Page", {}}),
    [](const testing::TestParamInfo<sHubExitCase>& info) { return std::string(info.param.closingPage); });

TEST_F(HubAndBadgesTest, LeavingAScreenDuringARunOrLeavingTheHubItselfShowsNoAdvert)
{
    cHUBActions* hub = MakeHub();
    cUIPage::OnPageExitAction.Raise(Str("Top_Bar_Hub"));
    cUIPage::OnPageExitAction.Raise(Str("HUB"));
    EXPECT_FALSE(hub->m_bIsInHUB);
    m_Game->m_bRunnerMode = true;
    cUIPage::OnPageExitAction.Raise(Str("Settings"));
    EXPECT_TRUE(AdFrameworkManager::Calls().empty());
}

TEST_F(HubAndBadgesTest, SocialButtonsAlternateAndOncePressedNeverShowAgain)
{
    cHUBActions* hub = MakeHub();
    hub->ShowSocialButton();
    EXPECT_EQ(SocialShown(), "--") << "too few runs yet";
    for (int run = 0; run < 5; ++run)
        Record()->IncrementSocialButtonRunCounter();
    std::string sequence;
    for (int call = 0; call < 4; ++call)
    {
        hub->ShowSocialButton();
        sequence += SocialShown() + " ";
    }
    EXPECT_EQ(sequence, "F- -T F- -T ");

    hub->PressFBSocialButton();
    EXPECT_EQ(SocialShown(), "--");
    hub->ShowSocialButton();
    EXPECT_EQ(SocialShown(), "--") << "a press starts the run count again";
    for (int run = 0; run < 5; ++run)
        Record()->IncrementSocialButtonRunCounter();
    sequence.clear();
    for (int call = 0; call < 3; ++call)
    {
        hub->ShowSocialButton();
        sequence += SocialShown() + " ";
    }
    EXPECT_EQ(sequence, "-T -T -T ") << "only Twitter is left";

    hub->PressTwitterSocialButton();
    for (int run = 0; run < 5; ++run)
        Record()->IncrementSocialButtonRunCounter();
    for (int call = 0; call < 3; ++call)
    {
        hub->ShowSocialButton();
        EXPECT_EQ(SocialShown(), "--") << "both pressed: neither";
    }
}

TEST_F(HubAndBadgesTest, TwitterPressedFirstLeavesFacebookAlone)
{
    cHUBActions* hub = MakeHub();
    Record()->PressedTwitterSocialButton();
    for (int run = 0; run < 5; ++run)
        Record()->IncrementSocialButtonRunCounter();
    for (int call = 0; call < 3; ++call)
    {
        hub->ShowSocialButton();
        EXPECT_EQ(SocialShown(), "F-");
    }
}

// ---- the rewarded video and the audio around adverts ----

// The device's network as the engine reads it: reachable over Wi-Fi or not at all.
class HubVideoTest : public HubAndBadgesTest
{
protected:
    void SetUp() override
    {
        HubAndBadgesTest::SetUp();
        RegisterApplicationInternalCalls();
        m_SavedEntries = GetShellEntries();
        SetNetwork(true);
    }
    void TearDown() override
    {
        SetShellEntries(m_SavedEntries);
        ResetShellServiceCaches();
        HubAndBadgesTest::TearDown();
    }
    void SetNetwork(bool reachable)
    {
        ShellEntries entries = m_SavedEntries;
        entries.readReachabilityFlags = reachable ? +[](uint32_t* flags)
        {
            *flags = kShellReachabilityReachable;
            return true;
        }
                                                  : +[](uint32_t* flags)
        {
            *flags = 0;
            return true;
        };
        SetShellEntries(entries);
        ResetShellServiceCaches();
    }
    // The hub with its (hidden) video button and the UI's raycasting.
    cHUBActions* MakeVideoHub()
    {
        cHUBActions* hub = MakeHub();
        m_Video = &Made("Video_Button");
        m_Video->Deactivate();
        hub->m_VideoButton = UiEventTest::UiWorld::Wrap(*m_Video);
        m_Raycaster = Add<OrvexEngine::UI::GraphicRaycaster>(Made("Raycasting", m_Canvas));
        m_Ui->m_GraphicsRaycasting = m_Raycaster;
        return hub;
    }
    // What the hub's Update needs of a loaded game: the pools, the sections and the runner.
    void MakeGameLoaded()
    {
        ::GameObject& level = Made("Level");
        level.Deactivate();
        cSectionsManager* sections = Add<cSectionsManager>(level);
        sections->m_bInitialLoading = false;
        cPoolManager* pools = Add<cPoolManager>(level);
        pools->m_bPoolLoaded = true;
        sections->m_PoolManager = pools;
        cCharacterController* controller = Add<cCharacterController>(level);
        controller->m_RunnerObject = UiEventTest::UiWorld::Wrap(Made("Runner", &level));
        m_Game->m_SectionsManager = sections;
        m_Game->m_CharacterController = controller;
        m_Ui->m_bLoaded = true;
        ASSERT_TRUE(m_Game->IsGameLoaded());
    }
    int VideoChecks() const
    {
        return static_cast<int>(std::count(AdFrameworkManager::Calls().begin(), AdFrameworkManager::Calls().end(),
                                           std::string("CanShowRewardedVideo MainMenu")));
    }
    // Frames of 1/30 s covering that many real seconds.
    void Seconds(double seconds) { Frame(static_cast<int>(seconds * 30.0 + 0.5)); }

    ShellEntries m_SavedEntries;
    ::GameObject* m_Video = nullptr;
    OrvexEngine::UI::GraphicRaycaster* m_Raycaster = nullptr;
};

TEST_F(HubVideoTest, TheVideoButtonShowsAtTheFirstCheckThatFindsAVideoAndTheNetworkThenTheChecksStop)
{
    cHUBActions* hub = MakeVideoHub();
    Seconds(3.1);
    EXPECT_EQ(VideoChecks(), 1) << "one check every three real seconds";
    EXPECT_FALSE(m_Video->IsActive());
    EXPECT_TRUE(hub->m_bVideoChecking);
    // A video, but no network: still hidden.
    m_Ads->m_bRewardedVideoAvailable = true;
    SetNetwork(false);
    Seconds(3.0);
    EXPECT_EQ(VideoChecks(), 2);
    EXPECT_FALSE(m_Video->IsActive());
    SetNetwork(true);
    Seconds(3.0);
    EXPECT_EQ(VideoChecks(), 3);
    EXPECT_TRUE(m_Video->IsActive());
    EXPECT_FALSE(hub->m_bVideoChecking);
    Seconds(9.0);
    EXPECT_EQ(VideoChecks(), 3) << "the check ends once the button shows";
}

TEST_F(HubVideoTest, TheVideoButtonWithoutTheNetworkOnlyHidesItself)
{
    cHUBActions* hub = MakeVideoHub();
    m_Ads->m_bRewardedVideoAvailable = true;
    m_Video->Activate();
    SetNetwork(false);
    AdFrameworkManager::Calls().clear();
    hub->OnVideoAdClicked();
    EXPECT_FALSE(m_Video->IsActive());
    EXPECT_FALSE(hub->m_bAdActive);
    EXPECT_EQ(AdFrameworkManager::Calls(), std::vector<std::string>{});
    EXPECT_TRUE(m_Raycaster->get_enabled());
    EXPECT_TRUE(m_Game->m_bSoundEnabled);
}

struct sAdvertAudioCase
{
    bool music;
    bool sound;
};

class HubAdvertAudioTest : public HubVideoTest, public testing::WithParamInterface<sAdvertAudioCase>
{
};

// The video silences what was on and, once the advert is gone, brings back exactly that: music
// faded out over 1 s and in over 0.5 s, the sounds switched off and on again.
TEST_P(HubAdvertAudioTest, TheVideoSilencesTheGameAndTheAdvertsEndBringsBackWhatWasOn)
{
    const sAdvertAudioCase& c = GetParam();
    m_Game->m_bMusicEnabled = c.music;
    m_Game->m_bSoundEnabled = c.sound;
    cHUBActions* hub = MakeVideoHub();
    MakeGameLoaded();
    m_Ads->m_bRewardedVideoAvailable = true;
    m_Video->Activate();
    AdFrameworkManager::Calls().clear();
    const int32_t fades = m_HubAudio->m_MusicFades;

    hub->OnVideoAdClicked();
    // The silenced sound is a setting: it is saved.
    std::vector<std::string> calls{"ShowRewardedVideo MainMenu exact_microfilms"};
    if (c.sound)
        calls.push_back("Save");
    EXPECT_EQ(AdFrameworkManager::Calls(), calls);
    EXPECT_TRUE(hub->m_bAdActive);
    EXPECT_FALSE(m_Video->IsActive());
    EXPECT_FALSE(m_Raycaster->get_enabled()) << "no taps reach the pages under the advert";
    EXPECT_FALSE(m_Game->m_bSoundEnabled);
    EXPECT_EQ(m_HubAudio->m_MusicFades - fades, c.music ? 1 : 0);
    if (c.music)
    {
        EXPECT_FALSE(m_HubAudio->m_LastFadeIn);
        EXPECT_FLOAT_EQ(m_HubAudio->m_LastFadeLength, 1.0f);
    }

    Seconds(1.0); // the advert plays
    EXPECT_TRUE(hub->m_bAdActive);
    EXPECT_FALSE(m_Game->m_bSoundEnabled);
    EXPECT_EQ(m_HubAudio->m_MusicFades - fades, c.music ? 1 : 0);

    m_Ads->m_bAdOnScreen = false;
    m_Ads->m_bRewardedVideoAvailable = false;
    Frame(1);
    EXPECT_FALSE(hub->m_bAdActive);
    EXPECT_EQ(m_Game->m_bSoundEnabled, c.sound);
    EXPECT_EQ(m_HubAudio->m_MusicFades - fades, c.music ? 2 : 0);
    if (c.music)
    {
        EXPECT_TRUE(m_HubAudio->m_LastFadeIn);
        EXPECT_FLOAT_EQ(m_HubAudio->m_LastFadeLength, 0.5f);
    }
    EXPECT_FALSE(hub->m_MusicWasPlaying);
    EXPECT_FALSE(hub->m_SFXWasPlaying);
    EXPECT_TRUE(m_Raycaster->get_enabled());
    EXPECT_TRUE(hub->m_bVideoChecking) << "the video check starts again";
    Frame(1);
    EXPECT_EQ(m_Game->m_bSoundEnabled, c.sound) << "the end is handled once";
    EXPECT_EQ(m_HubAudio->m_MusicFades - fades, c.music ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(Settings, HubAdvertAudioTest,
                         testing::Values(sAdvertAudioCase{true, true}, sAdvertAudioCase{true, false},
                                         sAdvertAudioCase{false, true}, sAdvertAudioCase{false, false}),
                         [](const testing::TestParamInfo<sAdvertAudioCase>& info)
                         { return std::string(info.param.music ? "Music" : "NoMusic") + (info.param.sound ? "Sound" : "NoSound"); });

// ---- badges ----

class BadgesTest : public HubAndBadgesTest
{
protected:
    using Badges = Managed::Array<OrvexEngine::GameObject*>;

    // One badge object per name, active or not.
    Badges* BadgeObjects(const std::vector<std::pair<const char*, bool>>& badges)
    {
        std::vector<OrvexEngine::GameObject*> objects;
        for (const auto& [name, active] : badges)
        {
            ::GameObject& object = Made(name);
            if (!active)
                object.Deactivate();
            objects.push_back(UiEventTest::UiWorld::Wrap(object));
        }
        return ArrayOf(objects, Managed::ClassOf<OrvexEngine::GameObject>());
    }
    cNewItemNotificationManager* MakeBadges()
    {
        cNewItemNotificationManager* badges = Add<cNewItemNotificationManager>(Made("NewItems"));
        badges->m_AnythingNewIcons = BadgeObjects({{"ShopBadgeHub", true}, {"ShopBadgeResults", false}});
        badges->m_TabGadgetIcons = BadgeObjects({{"TabGadgets", true}});
        badges->m_TabCharacterIcons = BadgeObjects({{"TabCharacters", true}});
        badges->m_TabAreaIcons = BadgeObjects({{"TabAreas", true}});
        badges->m_TabGoodieIcons = BadgeObjects({{"TabGoodies", true}});
        badges->m_TabDealIcons = BadgeObjects({{"TabDeals", true}});
        badges->m_GadgetsItemsIcons = BadgeObjects({{"ItemMagnet", false}, {"ItemJetpack", false}});
        badges->m_AreasItemsIcons = BadgeObjects({{"ItemJungle", false}});
        badges->m_GoodiesItemsIcons = BadgeObjects({});
        badges->m_DealsItemsIcons = BadgeObjects({{"ItemDeal", false}});
        (*badges->m_CharactersItemsIcons)[0] = UiEventTest::UiWorld::Wrap(Made("ItemBrisko"));
        (*badges->m_CharactersItemsIcons)[0]->SetActive(false);
        return badges;
    }
    void VisitAll()
    {
        for (eIntStats stat : {INTSTAT_VISIT_STORE_PAGE_GADGETS, INTSTAT_VISIT_STORE_PAGE_CHARACTERSELECT,
                               INTSTAT_VISIT_STORE_PAGE_STARTINGAREAS, INTSTAT_VISIT_STORE_PAGE_GOODIES,
                               INTSTAT_VISIT_STORE_PAGE_DEALS})
            m_Stats->SetStat(stat, STATPERIOD_ALL_TIME, 1);
    }
    static bool On(Badges* badges, int index = 0) { return (*badges)[index]->get_activeSelf(); }
    static std::string Tabs(cNewItemNotificationManager* b)
    {
        std::string shown;
        for (Badges* tab : {b->m_TabGadgetIcons, b->m_TabCharacterIcons, b->m_TabAreaIcons, b->m_TabGoodieIcons, b->m_TabDealIcons})
            shown += On(tab) ? "1" : "0";
        return shown;
    }
};

TEST_F(BadgesTest, TheCharacterListsBadgesStartEmpty)
{
    cNewItemNotificationManager* badges = Add<cNewItemNotificationManager>(Made("NewItems"));
    ASSERT_EQ(cNewItemNotificationManager::GetInstance(), badges);
    ASSERT_EQ(badges->m_CharactersItemsIcons->m_Length, 27);
    for (int32_t i = 0; i < 27; ++i)
        EXPECT_EQ((*badges->m_CharactersItemsIcons)[i], nullptr);
}

TEST_F(BadgesTest, NothingNewAndEveryPageVisitedHidesEveryBadge)
{
    cNewItemNotificationManager* badges = MakeBadges();
    VisitAll();
    badges->RefreshNewIcons();
    EXPECT_EQ(Tabs(badges), "00000");
    EXPECT_FALSE(On(badges->m_AnythingNewIcons, 0));
    EXPECT_FALSE(On(badges->m_AnythingNewIcons, 1));
}

TEST_F(BadgesTest, ANewItemOrANeverVisitedPageShowsItsTabAndTheShopButtons)
{
    cNewItemNotificationManager* badges = MakeBadges();
    VisitAll();
    m_Stats->SetStat(INTSTAT_VISIT_STORE_PAGE_GOODIES, STATPERIOD_ALL_TIME, 0);
    (*badges->m_GadgetsItemsIcons)[1]->SetActive(true);
    badges->RefreshNewIcons();
    EXPECT_EQ(Tabs(badges), "10010") << "the new jetpack and the never-visited goodies page";
    EXPECT_TRUE(On(badges->m_AnythingNewIcons, 0));
    EXPECT_TRUE(On(badges->m_AnythingNewIcons, 1));

    // A tab press refreshes them (the strip raises its event on every press).
    (*badges->m_GadgetsItemsIcons)[1]->SetActive(false);
    m_Stats->SetStat(INTSTAT_VISIT_STORE_PAGE_GOODIES, STATPERIOD_ALL_TIME, 3);
    Frame(1); // the manager's start subscribes
    cUITab::OnTabPressed.Raise();
    EXPECT_EQ(Tabs(badges), "00000");
    EXPECT_FALSE(On(badges->m_AnythingNewIcons, 0));
}

TEST_F(BadgesTest, BeforeTheCharacterListExistsAnUnseenScrollCharacterShowsTheCharacterBadge)
{
    cNewItemNotificationManager* badges = MakeBadges();
    VisitAll();
    cCharacterManager* characters = Add<cCharacterManager>(Made("Characters"));
    cCharacterManager::s_Instance = characters;
    auto* scroll = static_cast<Managed::Array<int32_t>*>(Managed::ArrayNew(Managed::Corlib().m_Int32, 2));
    (*scroll)[0] = 0;
    (*scroll)[1] = BriskoJr; // unseen in a new record
    characters->scrollChars = scroll;

    badges->RefreshNewIcons();
    EXPECT_EQ(Tabs(badges), "00000") << "the list's badges exist: only they count";

    (*badges->m_CharactersItemsIcons)[0] = nullptr; // before the list is built
    badges->RefreshNewIcons();
    EXPECT_EQ(Tabs(badges), "01000");
    EXPECT_TRUE(On(badges->m_AnythingNewIcons, 0));

    Record()->SetCharacterSeen(BriskoJr);
    badges->RefreshNewIcons();
    EXPECT_EQ(Tabs(badges), "00000");
}
} // namespace UITest
