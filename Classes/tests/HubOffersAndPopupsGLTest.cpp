// What the sample's scenes add to the hub, the store and the popups, on the built game as a player
// meets it (taps through the touch table, frames looked at):
// - after the fifth run, quitting it from the pause page brings the hub back with the Facebook
//   "like" button; its tap records the press and hides it, and the next such quit offers the
//   Twitter "follow" button, which goes the same way (the hub offers the two in turn: after an
//   earlier offer of the same boot, Twitter's comes first);
// - the store's tabs and the shop buttons carry "new" badges: a tab shows its badge while one of
//   its items is new or the player has never opened it, the shop buttons while any tab does; the
//   goodies' drone and briefcase banners go once a drone was bought and a briefcase opened;
// - each gadget bar's indicator sits under the marker of its chain on show;
// - the character page's swipe hint fades in and out, plays the swipe sound and goes again;
// - the suggested-character popup and the unlocked-character screen show the character's model,
//   the unlocked screen offers its story (a logged-out player is asked to log in) and lets go of
//   what nothing uses once it closes;
// - a tap on the hub's friends board opens the world scores, where the global board lists the
//   player at rank 1 with the best score, and finishes the "check out friends' scores" mission.

#include "Classes/tests/BuiltRunTestSupport.h"
#include "Classes/tests/KeptCharacterTestSupport.h"
#include "Classes/tests/PngFrameTestSupport.h"
#include "Classes/tests/UiLayoutTestSupport.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/Economy/SingleUseStoreItemManager.h"
#include "Game/Progression/Mission.h"
#include "Game/Progression/MissionManager.h"
#include "Game/Progression/SaveDataMissions.h"
#include "Game/Social/FacebookManager.h"
#include "Game/Social/LeaderboardDisplay.h"
#include "Game/Social/ShareAction.h"
#include "Game/Social/SocialPlayer.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Game/Social/AvatarDisplay.h"
#include "Game/StoreFront/CharacterManager.h"
#include "Game/StoreFront/MenuCharacter.h"
#include "Game/Run/CharacterChangeController.h"
#include "Game/StoreFront/ScrollContentsCreator.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Game/StoreFront/StoreCategorySequentialUpgrades.h"
#include "Game/StoreFront/SuggestedPurchaseManager.h"
#include "Game/StoreFront/UpgradeLevelProgress.h"
#include "Game/UI/HUBActions.h"
#include "Game/UI/NewItemNotificationManager.h"
#include "Game/UI/PopupManager.h"
#include "Game/UI/PopupUnlockedMessage.h"
#include "Game/UI/UICameraManager.h"
#include "Game/UI/UIManager.h"
#include "Game/World/AudioManager.h"
#include "Game/World/SmallSceneScripts.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlayerAndLoading/ResourceManager.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/UI/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// The step a body is in, handed to PlayCatchingScriptErrors along with the body. Only the pointer
// is kept, so whatever is assigned must outlive the step; string literals do. HubOffersTap
// overwrites it with the name of its target, so a wording set before a tap lasts only until that
// tap.
const char* g_HubOffersStage = "";

Managed::StringObject* HubOffersText(const char* text)
{
    return Managed::StringNew(text);
}

// A null managed string reads as empty text, so a field that was never set turns up as a failed
// comparison in a message, not as a null dereference.
std::string HubOffersTextOf(Managed::StringObject* text)
{
    return text != nullptr ? Managed::StringToUTF8(text) : std::string();
}

// Asks for the hierarchy's state, so an object whose own flag is on but whose page is hidden
// counts as not shown, and so does a name that is not found. The badge checks need the other
// question and ask IsActive instead.
bool HubOffersShows(const char* name)
{
    GameObject* object = FindBootGameObject(name);
    return object != nullptr && object->IsActiveInHierarchy();
}

// Returns once the tap is delivered and does not wait for what the tap causes. The caller has to
// wait for the page or object it expects before it taps again. On failure the reason is appended
// to the problems and the caller is expected to stop or add its own line.
bool HubOffersTap(const char* name, std::string& problems)
{
    g_HubOffersStage = name;
    GameObject* object = FindBootGameObject(name);
    if (object == nullptr || !object->IsActiveInHierarchy())
    {
        problems += std::string("there is no \"") + name + "\" on the screen to tap (pages " + InProcessBootPagesOnScreen() + ")\n";
        return false;
    }
    return BuiltRun::TapObject(*object, problems);
}

// Waits up to 180 frames, three seconds at 60 a second, for the page to reach the wanted state.
// The manager must also have no page change under way, so that the next tap does not land in the
// middle of a transition.
bool HubOffersWaitFor(const char* page, bool visible, std::string& problems)
{
    cUIManager* ui = cUIManager::GetInstance();
    if (BuiltRun::StepUntil(180, problems, [&] {
            // The strings are made anew on each poll, so no managed string has to be held across
            // the frames stepped between polls.
            return (visible ? ui->IsPageVisible(HubOffersText(page)) : ui->IsPageHidden(HubOffersText(page))) &&
                   !ui->IsWaitingForPages();
        }))
        return true;
    problems += std::string("three seconds on, \"") + page + "\" is " + (visible ? "not shown" : "still shown") + " (pages " +
                InProcessBootPagesOnScreen() + ")\n";
    return false;
}

// "MainScene" anew for a returning player, the hub up, its popups set up and tapped away.
bool HubOffersHubReady(BuiltRun::RunObjects& run, std::string& problems)
{
    g_HubOffersStage = "waiting for the hub";
    // The order matters: the level is loaded first, and the wait for the hub then works on the
    // objects that load put into the run.
    if (!BuiltRun::LoadTheRunLevel(1, run, problems) || !BuiltRun::WaitForTheHubToTakePlay(run, problems))
        return false;
    cPopupManager* popups = cPopupManager::GetInstance();
    // Popups cannot be tapped away reliably before the manager has gathered them, so this waits up
    // to 600 frames, ten seconds, for its flag. A missing manager is reported the same way as one
    // that never finishes.
    if (popups == nullptr || !BuiltRun::StepUntil(600, problems, [&] { return popups->m_PopupsInitialised; }))
    {
        problems += "the popup manager never gathered its popups\n";
        return false;
    }
    // A popup left over the hub could take the taps meant for the hub's buttons, so the hub only
    // counts as ready once this has succeeded.
    return BuiltRun::TapPopupsAway(problems);
}

// The pixel of the frame at a screen point (pixels from the bottom left).
std::array<int, 3> HubOffersPixel(const PngFrameTest::RgbaFrame& frame, float x, float y)
{
    // Points off the frame are clamped to its border, so a box that reaches past the screen still
    // gives a pixel.
    const int column = std::clamp(int(x), 0, frame.width - 1);
    // Screen y grows upwards while frame rows count from the top, so y is turned over. In a frame
    // 720 high, y 0 gives row 719 and y 719 gives row 0; y 720 would give -1 and is clamped to row
    // 0.
    const int row = std::clamp(frame.height - 1 - int(y), 0, frame.height - 1);
    return frame.At(column, row);
}

// Compares channel by channel, the tolerance included: with 12, an expected 59 accepts 47 to 71.
// One channel outside its range is enough to make the colours differ.
bool HubOffersNear(const std::array<int, 3>& got, const std::array<int, 3>& expected, int tolerance)
{
    for (size_t c = 0; c < 3; ++c)
        if (std::abs(got[c] - expected[c]) > tolerance)
            return false;
    return true;
}

// The object of that name's box on the screen, or the reason there is none.
bool HubOffersBox(const char* name, UiLayout::Box& box, std::string& problems)
{
    // The box is meant to be read only after a true return. The name lookup may give null, and
    // BoxOf is relied on to answer false for it.
    if (UiLayout::BoxOf(FindBootGameObject(name), box))
        return true;
    problems += std::string("no box on the screen for \"") + name + "\"\n";
    return false;
}

// The colour the frame shows just inside the left edge of the object's box, half-way up: clear of
// a label centred on it.
bool HubOffersEdgeColour(const PngFrameTest::RgbaFrame& frame, const char* name, std::array<int, 3>& colour, std::string& problems)
{
    UiLayout::Box box;
    if (!HubOffersBox(name, box, problems))
        return false;
    // Two pixels in from the left, so that neither the pixel next to the object nor a blended edge
    // is sampled.
    colour = HubOffersPixel(frame, box.left + 2.0f, (box.bottom + box.top) / 2.0f);
    return true;
}

// Turns colour parts from 0 to 1 into bytes by rounding, not by cutting off: 0.2313726, 0.3490196,
// 0.5960785 become 59, 89, 152. Cutting off could give one less where the product falls just below
// a whole number.
std::array<int, 3> HubOffersByte(float r, float g, float b)
{
    return {int(std::lround(r * 255.0f)), int(std::lround(g * 255.0f)), int(std::lround(b * 255.0f))};
}

// ---- the social buttons

// The player's social record as it was, put back after.
struct HubOffersSocialRecord
{
    // Null until Begin, which is how the destructor knows that there is nothing to put back when a
    // body returns early.
    cSaveDataPlayer* player = nullptr;
    int32_t counter = 0;
    bool facebook = false, twitter = false;
    // Keeps a pointer to the record as well as copies of its values, so the record must outlive
    // this object. It has to be called before the body changes the counter or the flags, or the
    // changed values would be the ones restored.
    void Begin(cSaveDataPlayer& record)
    {
        player = &record;
        counter = record.m_iSocialButtonRunCounter;
        facebook = record.m_bSocialFBButtonClicked;
        twitter = record.m_bSocialTwitterButtonClicked;
    }
    ~HubOffersSocialRecord()
    {
        if (player == nullptr)
            return;
        player->m_iSocialButtonRunCounter = counter;
        player->m_bSocialFBButtonClicked = facebook;
        player->m_bSocialTwitterButtonClicked = twitter;
    }
};

// The fifth run since the last offer: "Play", then PAUSE and HOME a second into the run; true once
// the hub takes taps again.
bool HubOffersQuitTheFifthRun(BuiltRun::RunObjects& run, cSaveDataPlayer& record, std::string& problems)
{
    using namespace BuiltRun;
    // Four runs played since the last social offer: this run is the fifth.
    record.m_iSocialButtonRunCounter = 4;
    g_HubOffersStage = "playing the fifth run";
    if (!HubOffersTap("Play", problems))
        return false;
    // The tap only asks for the run; play goes over to runner mode some frames later. Five seconds
    // are allowed, and the hub's state goes into the message to show what held it back.
    if (!StepUntil(300, problems, [&] { return run.game->IsRunnerMode(); }))
    {
        problems += "five seconds after the tap on \"Play\" the run has not started: " + HubPlayStateText();
        return false;
    }
    // The chain stops at the first failure and keeps the order: the run plays for 90 frames, pause
    // is tapped, and the pause page must be fully up before its HOME button is looked for.
    if (!StepFrames(90, problems) || !HubOffersTap("Button_Pause", problems) || !HubOffersWaitFor("pause_ui_page", true, problems) ||
        !HubOffersTap("Pause Home", problems))
        return false;
    g_HubOffersStage = "waiting for the hub after HOME";
    // The hub must accept play and the page changes must be over. With only one of the two, the
    // caller's look at the social buttons could come while the pages are still moving.
    if (!StepUntil(300, problems, [&] { return TheHubTakesPlay() && !cUIManager::GetInstance()->IsWaitingForPages(); }))
    {
        problems += "five seconds after HOME the hub does not take \"Play\": " + HubPlayStateText();
        return false;
    }
    return true;
}

std::string HubOffersSocialButtonsPlay()
{
    using namespace BuiltRun;
    // Collects what went wrong as text, and stays empty when the body held. Where later steps
    // depend on a failed one the body returns at once; elsewhere it adds a line and goes on, so
    // that one run can report several problems.
    std::string problems;
    RunObjects run;
    ReturningPlayer returning;
    if (!returning.Begin(problems) || !HubOffersHubReady(run, problems))
        return problems;
    cSaveDataPlayer& record = *returning.player;
    // Declared after the returning player, so it is destroyed first and puts its three values back
    // while that object still exists. Begin comes before the flags are cleared below.
    HubOffersSocialRecord kept;
    kept.Begin(record);
    record.m_bSocialFBButtonClicked = false;
    record.m_bSocialTwitterButtonClicked = false;
    // An offer made by an earlier body's runs in this boot stays on the hub until tapped: start
    // from a hub that shows none, as a player's does before the fifth run.
    for (const char* name : {"HUB Facebook Like", "HUB Twitter Follow"})
        if (GameObject* shown = FindBootGameObject(name); shown != nullptr && shown->IsActive())
            shown->Deactivate();

    // Each entry pairs a button with the other one, the save flag its tap must set, and its
    // colour. The pointer to member lets one loop check either flag. Facebook's entry must stay
    // first, as the turn arithmetic and the picture's name below depend on it.
    const struct
    {
        const char* shown;
        const char* hidden;
        bool cSaveDataPlayer::* pressed;
        std::array<int, 3> colour;
    } offers[] = {
        {"HUB Facebook Like", "HUB Twitter Follow", &cSaveDataPlayer::m_bSocialFBButtonClicked, HubOffersByte(0.2313726f, 0.3490196f, 0.5960785f)},
        {"HUB Twitter Follow", "HUB Facebook Like", &cSaveDataPlayer::m_bSocialTwitterButtonClicked, HubOffersByte(0.1137255f, 0.6313726f, 0.9490196f)},
    };
    // The hub offers the two in turn, and an offer made by an earlier run of this boot (another
    // check's fifth run) has moved the turn on: the first offer is the one whose turn it is.
    cHUBActions* hub = OrvexEngine::Object::FindObjectOfType<cHUBActions>().Get();
    if (hub == nullptr)
        return problems + "no hub actions in the scene\n";
    // Read once, before the loop, because each offer moves the hub's turn on; reading it again
    // inside the loop would pick the wrong entry for the second offer.
    const bool facebookFirst = hub->m_bShowFBButton;
    for (const size_t turn : {size_t(0), size_t(1)})
    {
        // With Facebook's turn first the entries are taken as 0, 1. With Twitter's first, turn 0
        // gives 1 - 0 = 1 and turn 1 gives 1 - 1 = 0, so the same table is walked backwards.
        const auto& offer = offers[facebookFirst ? turn : 1 - turn];
        if (!HubOffersQuitTheFifthRun(run, record, problems))
            return problems;
        g_HubOffersStage = offer.shown;
        // Both halves count: the button whose turn it is must show, and the other must not show
        // beside it.
        if (!HubOffersShows(offer.shown) || HubOffersShows(offer.hidden))
        {
            problems += std::string("back from the fifth run the hub shows ") + (HubOffersShows(offer.shown) ? "" : "no ") + offer.shown +
                        (HubOffersShows(offer.hidden) ? std::string(" and ") + offer.hidden : std::string()) + "\n";
            // There is no right button to photograph or tap, so this turn ends here and the loop
            // goes on to the other one.
            continue;
        }
        PngFrameTest::RgbaFrame frame;
        std::array<int, 3> colour{};
        // The two member pointers are compared so that the picture is named after the button and
        // not after the turn. The name stays right whichever offer comes first.
        const std::string shot = std::string("HubOffersAndPopupsGLTest-") + (offer.pressed == offers[0].pressed ? "like" : "follow") + ".png";
        // The picture has to be taken before the tap, because the tap hides the button.
        if (!ShootNextFrame(shot.c_str(), frame, problems) || !HubOffersEdgeColour(frame, offer.shown, colour, problems))
            return problems;
        // A wrong colour is noted without returning, so the tap and the record of it are still
        // checked.
        if (!HubOffersNear(colour, offer.colour, 12))
            problems += std::string(offer.shown) + " is drawn " + PngFrameTest::ColorText(colour) + ", not " +
                        PngFrameTest::ColorText(offer.colour) + " (the frame is " + shot + ")\n";
        if (!HubOffersTap(offer.shown, problems))
            return problems;
        // Reads whichever flag this entry names. Both were cleared at the start, so a flag that is
        // set here was set during this body.
        if (!(record.*offer.pressed))
            problems += std::string("the tap on ") + offer.shown + " was not recorded\n";
        if (HubOffersShows(offer.shown) || HubOffersShows(offer.hidden))
            problems += std::string("after the tap on ") + offer.shown + " a social button still shows\n";
    }
    // Both pressed: neither is offered again.
    if (!HubOffersQuitTheFifthRun(run, record, problems))
        return problems;
    // The run counter was set to 4 once more, so this quit comes at the same point as the two that
    // made an offer. Only the pressed flags are different, and they are what must keep both
    // buttons away.
    if (HubOffersShows("HUB Facebook Like") || HubOffersShows("HUB Twitter Follow"))
        problems += "with both social buttons pressed one is offered again\n";
    return problems;
}

std::string TheFifthRunsQuitOffersFacebookThenTwitter()
{
    return BuiltRun::PlayCatchingScriptErrors(&HubOffersSocialButtonsPlay, g_HubOffersStage);
}

// ---- the "new" badges

// The store from the hub's "Shop": the gadget page and the tabs up.
bool HubOffersOpenTheStore(std::string& problems)
{
    if (!HubOffersTap("Shop", problems))
        return false;
    // Two pages come up for one tap. The tabs are waited for as well because the callers tap them
    // next.
    return HubOffersWaitFor("gadget", true, problems) && HubOffersWaitFor("store_tabs", true, problems);
}

// Looks at each icon's own flag, not at whether it is on the screen, since an item can be new
// while the page that holds it is closed. A null array or null entries count as nothing active.
bool HubOffersAnyActive(Managed::Array<OrvexEngine::GameObject*>* icons)
{
    if (icons == nullptr)
        return false;
    for (int i = 0; i < icons->m_Length; ++i)
        if (OrvexEngine::GameObject* icon = (*icons)[i]; icon != nullptr && icon->get_activeSelf())
            return true;
    return false;
}

// Unlike HubOffersAnyActive, this asks whether the array holds icons at all, shown or not. An
// array with nothing but null entries counts as empty.
bool HubOffersAnyEntry(Managed::Array<OrvexEngine::GameObject*>* icons)
{
    if (icons == nullptr)
        return false;
    for (int i = 0; i < icons->m_Length; ++i)
        if ((*icons)[i] != nullptr)
            return true;
    return false;
}

// Whether each tab's badge and the shop badge show as the player's items and visits say they
// should; the problems otherwise.
std::string HubOffersBadgesAsTheStoreSays(const char* when)
{
    std::string problems;
    // The manager, the statistics and the player's record are used without null checks, so the
    // caller has to make sure of them first, as HubOffersBadgesPlay does for the manager and the
    // statistics.
    cNewItemNotificationManager* badges = cNewItemNotificationManager::GetInstance();
    cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance();
    cSaveDataPlayer* record = cSaveDataComponent_Player::GetInstance()->GetSaveData();
    // The arrays are read afresh on each call, so the check works on the icons the manager holds
    // at that moment.
    const struct
    {
        const char* tab;
        const char* badge;
        Managed::Array<OrvexEngine::GameObject*>* items;
        eIntStats visits;
    } tabs[] = {
        {"gadgets", "StorePages Tab Gadgets New", badges->m_GadgetsItemsIcons, INTSTAT_VISIT_STORE_PAGE_GADGETS},
        {"characters", "StorePages Tab Characters New", badges->m_CharactersItemsIcons, INTSTAT_VISIT_STORE_PAGE_CHARACTERSELECT},
        {"areas", "StorePages Tab Areas New", badges->m_AreasItemsIcons, INTSTAT_VISIT_STORE_PAGE_STARTINGAREAS},
        {"goodies", "StorePages Tab Goodies New", badges->m_GoodiesItemsIcons, INTSTAT_VISIT_STORE_PAGE_GOODIES},
    };
    bool any = false;
    for (const auto& tab : tabs)
    {
        // A tab never visited shows its badge even with nothing new. With 0 visits and no active
        // icon the badge is expected; with 3 visits and none it is not; with 3 visits and one
        // active icon it is expected again.
        bool expected = HubOffersAnyActive(tab.items) || stats->GetIntStat(tab.visits, STATPERIOD_ALL_TIME) <= 0;
        // When the characters tab has no icons to ask, the save record decides instead: the badge
        // is also expected while some of the scroll's characters have not been seen. Once there
        // are icon entries this question is skipped.
        if (tab.visits == INTSTAT_VISIT_STORE_PAGE_CHARACTERSELECT && !HubOffersAnyEntry(tab.items))
            expected = expected || !record->HasSeenAllScrollCharacters();
        // Gathers what is expected, not what is seen, so a tab badge in the wrong state does not
        // mislead the check of the shop badges below.
        any = any || expected;
        GameObject* badge = FindBootGameObject(tab.badge);
        // IsActive is compared instead of HubOffersShows because this also runs on the hub, where
        // the store's pages are closed and their badges would count as not shown whatever their
        // state.
        if (badge == nullptr || badge->IsActive() != expected)
            problems += std::string(when) + ", the " + tab.tab + " tab's badge " +
                        (badge == nullptr ? "is missing" : badge->IsActive() ? "shows" : "is hidden") + " (visits " +
                        std::to_string(stats->GetIntStat(tab.visits, STATPERIOD_ALL_TIME)) + ", an item new: " +
                        (HubOffersAnyActive(tab.items) ? "yes" : "no") + ")\n";
    }
    for (const char* shop : {"Shop New", "Results Shop New"})
    {
        // Both shop badges are held to the same answer, whichever of their pages is up. One tab
        // with something new is enough for both.
        GameObject* badge = FindBootGameObject(shop);
        if (badge == nullptr || badge->IsActive() != any)
            problems += std::string(when) + ", the badge \"" + shop + "\" " + (badge == nullptr ? "is missing" : badge->IsActive() ? "shows" : "is hidden") +
                        " while " + (any ? "a" : "no") + " tab has something new\n";
    }
    return problems;
}

std::string HubOffersBadgesPlay()
{
    using namespace BuiltRun;
    std::string problems;
    RunObjects run;
    ReturningPlayer returning;
    if (!returning.Begin(problems) || !HubOffersHubReady(run, problems))
        return problems;
    cNewItemNotificationManager* badges = cNewItemNotificationManager::GetInstance();
    cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance();
    // Besides the goodies' cells, this makes sure of the two objects that
    // HubOffersBadgesAsTheStoreSays uses without checking.
    if (badges == nullptr || stats == nullptr || !badges->m_SingleUseItemsManager)
        return problems + "no new-item manager over the goodies' single-use cells, or no statistics\n";
    // A moment after the hub came up its badges were worked out.
    if (!StepFrames(30, problems))
        return problems;
    // The result is added without returning, so the store's part still runs when a badge on the
    // hub is wrong.
    problems += HubOffersBadgesAsTheStoreSays("on the hub");
    // The shop button's badge, drawn at its corner when it shows.
    if (HubOffersShows("Shop New"))
    {
        PngFrameTest::RgbaFrame frame;
        UiLayout::Box box;
        if (ShootNextFrame("HubOffersAndPopupsGLTest-badges.png", frame, problems) && HubOffersBox("Shop New", box, problems))
        {
            // Sampled at the middle of the badge. The expected colour is 255, 217, 26 in bytes,
            // and with a tolerance of 16 green may lie between 201 and 233.
            const std::array<int, 3> got = HubOffersPixel(frame, (box.left + box.right) / 2.0f, (box.bottom + box.top) / 2.0f);
            if (!HubOffersNear(got, HubOffersByte(1.0f, 0.85f, 0.1f), 16))
                problems += "the shop button's badge is drawn " + PngFrameTest::ColorText(got) +
                            " (the frame is HubOffersAndPopupsGLTest-badges.png)\n";
        }
    }

    g_HubOffersStage = "opening the store";
    if (!HubOffersOpenTheStore(problems))
        return problems;
    // A player who has bought a drone and opened a briefcase: the goodies' banners go at the next
    // refresh, which a tab's press makes.
    if (stats->GetIntStat(INTSTAT_DRONES_PURCHASED, STATPERIOD_ALL_TIME) <= 0)
        stats->IncrementStatAllPeriods(INTSTAT_DRONES_PURCHASED, 1);
    // A count that is already above zero is left alone; only a player with none gets one. This
    // comes before the tabs are pressed because the first press brings the refresh that has to see
    // it.
    if (stats->GetIntStat(INSTAT_MYSTERYBOXES_OPENED, STATPERIOD_ALL_TIME) <= 0)
        stats->IncrementStatAllPeriods(INSTAT_MYSTERYBOXES_OPENED, 1);
    // The store opened on the gadget page, so the gadgets tab is pressed last, when another page
    // is showing and the press really changes the page.
    const struct
    {
        const char* tab;
        const char* page;
        const char* badge;
    } tabs[] = {{"StorePages Tab Areas", "areas", "StorePages Tab Areas New"},
                {"StorePages Tab Goodies", "goodies", "StorePages Tab Goodies New"},
                {"StorePages Tab Gadgets", "gadget", "StorePages Tab Gadgets New"}};
    for (const auto& tab : tabs)
    {
        if (!HubOffersTap(tab.tab, problems) || !HubOffersWaitFor(tab.page, true, problems))
            return problems;
        // Ten frames after the page is up, to let the visit be counted and the badges be worked
        // out again before they are read.
        if (!StepFrames(10, problems))
            return problems;
        // Visited, with nothing new in it: the tab's badge is gone.
        if (HubOffersShows(tab.badge))
            problems += std::string("once the ") + tab.page + " page was opened its tab's badge still shows\n";
        // The characters tab is not pressed in this body, so its badge may rightly remain, and the
        // shop badges with it. That is why the whole rule is checked again here instead of
        // expecting the shop badges to go.
        problems += HubOffersBadgesAsTheStoreSays((std::string("after the ") + tab.page + " tab").c_str());
    }
    // The length is checked first because HubOffersAnyActive also answers false for a missing or
    // empty array, which would look just like banners that had gone.
    if (badges->m_GoodiesItemsIcons == nullptr || badges->m_GoodiesItemsIcons->m_Length != 2)
        problems += "the new-item manager does not hold the goodies' two banners\n";
    else if (HubOffersAnyActive(badges->m_GoodiesItemsIcons))
        problems += "the goodies' drone or briefcase banner still shows after a drone was bought and a briefcase opened\n";
    // Goes back to the hub because the bodies can share one boot, and what this one leaves on the
    // screen would be there for the next.
    if (!HubOffersTap("store_tabs Close", problems) || !HubOffersWaitFor("HUB", true, problems))
        return problems + "the store's CLOSE did not bring the hub back\n";
    return problems;
}

std::string TheStoreTabsAndShopButtonsShowTheirNewBadges()
{
    return BuiltRun::PlayCatchingScriptErrors(&HubOffersBadgesPlay, g_HubOffersStage);
}

// ---- the gadget bars' indicators

std::string HubOffersIndicatorsPlay()
{
    using namespace BuiltRun;
    std::string problems;
    RunObjects run;
    ReturningPlayer returning;
    if (!returning.Begin(problems) || !HubOffersHubReady(run, problems))
        return problems;
    g_HubOffersStage = "opening the gadgets";
    if (!HubOffersOpenTheStore(problems))
        return problems;
    const char* const categories[] = {"Jetpacks", "Magnets", "SloMo", "Cloak", "Multiplier Gadget"};
    // A bar is at rest when its slider has been set up and is not moving, no refresh is due and it
    // has markers. A category that is missing, or has no bar, answers false, so it shows up as a
    // timeout below instead of a crash.
    const auto resting = [&](const char* name) {
        auto* category = InProcessBootScriptOn<cStoreCategorySequentialUpgrades>(FindBootGameObject(name));
        if (category == nullptr || !category->m_LevelProgressBar)
            return false;
        cUpgradeLevelProgress& bar = *category->m_LevelProgressBar;
        // The list must not be empty: the clamp further down runs from 0 to the size less one, and
        // std::clamp is undefined when its upper bound is below its lower.
        return bar.m_SliderSetup && !bar.m_SliderMoving && !category->m_RefreshProgressBar && bar.m_UpgradeItems != nullptr &&
               bar.m_UpgradeItems->m_Size > 0;
    };
    if (!StepUntil(600, problems, [&] { return std::all_of(std::begin(categories), std::end(categories), resting); }))
        return problems + "ten seconds after the gadget page opened its bars are not at rest\n";
    // Half a second more once the bars report rest, so that the boxes are measured on a settled
    // page.
    if (!StepFrames(30, problems))
        return problems;
    for (const char* name : categories)
    {
        // Dereferenced without checks because the wait above held only when each of these
        // categories had its script and its bar. A name added to the list is covered by that same
        // wait.
        cUpgradeLevelProgress& bar = *InProcessBootScriptOn<cStoreCategorySequentialUpgrades>(FindBootGameObject(name))->m_LevelProgressBar;
        if (!bar.m_SelectedItemIndicator)
        {
            problems += std::string("the ") + name + " bar has no selection indicator\n";
            continue;
        }
        // The chain on show is the category's; its marker and the indicator, as the player sees them.
        auto* category = InProcessBootScriptOn<cStoreCategorySequentialUpgrades>(FindBootGameObject(name));
        const int32_t count = bar.m_UpgradeItems->m_Size;
        // Keeps the index inside the marker list: with 5 markers, an index of 5 gives 4, the last,
        // and -1 gives 0.
        const int32_t shown = std::clamp(category->m_CurrentlyShowingIndex, 0, count - 1);
        // The call gives the address of the list's slot, not the item. The slot holds a pointer to
        // the item, hence the cast to a pointer to a pointer and the one dereference.
        auto* marker = *static_cast<cUpgradeLevelProgressItem**>(Managed::ListElementAddress(bar.m_UpgradeItems, shown));
        UiLayout::Box markerBox, indicatorBox;
        if (!UiLayout::BoxOf(*marker, markerBox) || !UiLayout::BoxOf(*bar.m_SelectedItemIndicator.Get(), indicatorBox))
        {
            problems += std::string("no box for the ") + name + " bar's marker or indicator\n";
            continue;
        }
        const float markerX = (markerBox.left + markerBox.right) / 2.0f;
        const float indicatorX = (indicatorBox.left + indicatorBox.right) / 2.0f;
        // The centres may be 1.5 pixels apart: a marker centred on 110 accepts an indicator at 111
        // but not at 112. As y grows upwards, the indicator is under the marker when its top is no
        // more than one pixel above the marker's bottom.
        if (std::fabs(markerX - indicatorX) > 1.5f || indicatorBox.top > markerBox.bottom + 1.0f)
            problems += std::string("the ") + name + " bar's indicator " + UiLayout::BoxText(indicatorBox) + " is not under its marker " +
                        UiLayout::BoxText(markerBox) + "\n";
    }
    PngFrameTest::RgbaFrame frame;
    if (ShootNextFrame("HubOffersAndPopupsGLTest-gadgets.png", frame, problems))
    {
        UiLayout::Box box;
        if (HubOffersBox("gadget Jetpacks Bar Selected", box, problems))
        {
            const std::array<int, 3> got = HubOffersPixel(frame, (box.left + box.right) / 2.0f, (box.bottom + box.top) / 2.0f);
            // White within 40, so each channel must be at least 215. The places are checked for
            // all the bars above; the drawing is sampled on the jetpacks bar alone.
            if (!HubOffersNear(got, {255, 255, 255}, 40))
                problems += "the jetpacks bar's indicator is drawn " + PngFrameTest::ColorText(got) +
                            " (the frame is HubOffersAndPopupsGLTest-gadgets.png)\n";
        }
    }
    if (!HubOffersTap("store_tabs Close", problems) || !HubOffersWaitFor("HUB", true, problems))
        return problems + "the store's CLOSE did not bring the hub back\n";
    return problems;
}

std::string TheGadgetBarsIndicatorsSitUnderTheirChains()
{
    return BuiltRun::PlayCatchingScriptErrors(&HubOffersIndicatorsPlay, g_HubOffersStage);
}

// ---- the character page's swipe hint

std::string HubOffersSwipeHintPlay()
{
    using namespace BuiltRun;
    std::string problems;
    RunObjects run;
    ReturningPlayer returning;
    if (!returning.Begin(problems) || !HubOffersHubReady(run, problems))
        return problems;
    cGameManager* game = cGameManager::GetInstance();
    cAudioManager* audio = game != nullptr ? game->m_AudioManager : nullptr;
    if (audio == nullptr)
        return problems + "no audio manager\n";
    if (!HubOffersOpenTheStore(problems))
        return problems;
    // Visited twice because the hint must play again each time the page is opened, not just the
    // first time. The goodies page is opened in between so that the second press really changes
    // the page.
    for (int visit = 0; visit < 2; ++visit)
    {
        const std::string which = visit == 0 ? "the first visit: " : "the second visit: ";
        g_HubOffersStage = "opening the characters";
        if (!HubOffersTap("StorePages Tab Characters", problems))
            return problems;
        // Looked up straight after the tap, without waiting for the page, because the frames
        // counted below are to cover the hint's whole life. Waiting first could miss the fade in
        // and the sound.
        GameObject* hint = FindBootGameObject("character_select Swipe Hint");
        auto* colour = InProcessBootScriptOn<cLegacyAnimationHelper>(hint);
        if (hint == nullptr || colour == nullptr || !colour->m_Image)
            return problems + "the character page has no swipe hint with its colour helper\n";
        // The hint fades in over 0.3 s, when the swipe sounds, and out by 1 s; it goes at 1.5 s.
        float brightest = 0.0f;
        int swipes = 0, frames = 0;
        // The count of sounds as it stands after the tap; only sounds played beyond this number
        // are looked at.
        int32_t played = audio->m_SoundsPlayed;
        // Steps one frame at a time until the hint goes, and gives up after 120 frames, two
        // seconds. Going at 1.5 seconds means about 90 frames.
        for (; frames < 120 && hint->IsActive(); ++frames)
        {
            if (!StepFrames(1, problems))
                return problems;
            brightest = std::max(brightest, colour->m_Image->get_color().a);
            // The last sound is looked at only when the count has moved on; otherwise a single
            // swipe would be counted again on each following frame. The comparison adds 1 for a
            // swipe and 0 for another sound.
            if (audio->m_SoundsPlayed != played)
                swipes += audio->m_LastSound == UI_MENU_SWIPE;
            played = audio->m_SoundsPlayed;
        }
        // Less than full alpha is enough, because the value is read once a frame and the peak may
        // fall between two readings.
        if (!(brightest > 0.8f))
            problems += which + "the hint's alpha never rose above " + std::to_string(brightest) + "\n";
        if (swipes < 1)
            problems += which + "no swipe sound played while the hint showed\n";
        // Two ways to fail: the hint is still active when the 120 frames run out, or it went
        // before 80, about 1.3 seconds. The gap between 80 and the nominal 90 leaves room for
        // uneven frames.
        if (hint->IsActive() || frames < 80)
            problems += which + "the hint " + (hint->IsActive() ? "still shows" : "went") + " after " + std::to_string(frames) + " frames\n";
        if (visit == 0 && (!HubOffersTap("StorePages Tab Goodies", problems) || !HubOffersWaitFor("goodies", true, problems)))
            return problems;
    }
    if (!HubOffersTap("store_tabs Close", problems) || !HubOffersWaitFor("HUB", true, problems))
        return problems + "the store's CLOSE did not bring the hub back\n";
    return problems;
}

std::string TheCharacterPagesSwipeHintFadesSoundsAndGoes()
{
    return BuiltRun::PlayCatchingScriptErrors(&HubOffersSwipeHintPlay, g_HubOffersStage);
}

// ---- the popups' characters

// The menu character's model is placed on the popups' 3D layer and the popup camera draws it over
// the popup: the frame's pixel at the model differs from the popup's own colour.
std::string HubOffersModelShows(const char* what, c3DMenuCharacter& character, const char* shot, const std::array<int, 3>& popupColour)
{
    std::string problems;
    // The object is checked before its readiness, and both are needed: once this holds, the model
    // can be dereferenced below.
    if (!BuiltRun::StepUntil(300, problems, [&] { return character.m_RunnerObject && character.IsCharacterReady(); }))
        return problems + what + ": five seconds on, no model is placed\n";
    // The script-side object carries a pointer to the engine's own object, and it is the engine's
    // one that answers for the layer and the transform. The popup camera is unwrapped the same
    // way.
    GameObject* model = reinterpret_cast<GameObject*>(character.m_RunnerObject->m_CachedPtr);
    // Layer 17 has to agree with the bit tested in the camera's mask below; if the layer changes,
    // both must.
    if (model->GetLayer() != 17)
        problems += std::string(what) + ": the model is on layer " + std::to_string(model->GetLayer()) + ", not \"Results3DObject\"\n";
    cUICameraManager* cameras = cUICameraManager::GetInstance();
    OrvexEngine::Ref<OrvexEngine::Camera> popupCamera = cameras != nullptr ? cameras->GetPopupCamera() : OrvexEngine::Ref<OrvexEngine::Camera>();
    Camera* camera = popupCamera ? reinterpret_cast<Camera*>(popupCamera->m_CachedPtr) : nullptr;
    // The mask has one bit per layer, so layer 17 is the bit 1 << 17, or 131072. Without it the
    // camera skips the model and the picture below could not show it, so the check ends here.
    if (camera == nullptr || (camera->GetCullingMask() & (1u << 17)) == 0)
        return problems + what + ": the popup camera does not draw \"Results3DObject\"\n";
    // Past the popup's slide and the model's entry.
    if (!BuiltRun::StepFrames(40, problems))
        return problems;
    // Worked out after the frames above have passed, because the model moves while it enters and
    // an earlier position would point at the wrong pixel.
    const Vector3f at = camera->WorldToScreenPoint(model->QueryTransform()->GetPosition());
    PngFrameTest::RgbaFrame frame;
    if (!BuiltRun::ShootNextFrame(shot, frame, problems))
        return problems;
    // The model stands on its origin: its body is a little above it.
    const float up = float(frame.height) * 0.01f;
    // One hundredth of the frame's height above the origin, which is 7.2 pixels in a frame 720
    // high. Adding to y moves up, as HubOffersPixel counts y from the bottom.
    const std::array<int, 3> got = HubOffersPixel(frame, at.x, at.y + up);
    // A match is the failure here: the popup's own colour at this point means that nothing was
    // drawn over it. One channel more than 20 away is enough to count as something else.
    if (HubOffersNear(got, popupColour, 20))
        problems += std::string(what) + ": the frame shows the popup's own colour " + PngFrameTest::ColorText(got) + " where the model stands (" +
                    std::to_string(at.x) + ", " + std::to_string(at.y) + "; the frame is " + shot + ")\n";
    return problems;
}

std::string HubOffersSuggestedCharacterPlay()
{
    using namespace BuiltRun;
    std::string problems;
    RunObjects run;
    ReturningPlayer returning;
    if (!returning.Begin(problems) || !HubOffersHubReady(run, problems))
        return problems;
    cPopupManager* popups = cPopupManager::GetInstance();
    cSuggestedPurchaseManager* suggestions = cSuggestedPurchaseManager::GetInstance();
    cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance();
    if (suggestions == nullptr || stats == nullptr)
        return problems + "no suggestion manager or statistics\n";
    // A short run's results, three runs after the last character bought, the suggestion due: the
    // characters' option or the areas' (of the same priority) is offered; the areas' is declined.
    g_HubOffersStage = "waiting for the character suggestion";
    Managed::StringObject* name = HubOffersText("popup_Suggested_Purchase_Character");
    // Kept so that the player's usual frequency can go back after each forced suggestion.
    const int32_t frequency = suggestions->m_RunFrequency;
    bool offered = false;
    for (int attempt = 0; attempt < 8 && !offered; ++attempt)
    {
        // A frequency of 1 with the run count started again makes a suggestion due. The conditions
        // are set up anew on each attempt, since a suggestion that was shown may have changed
        // them.
        suggestions->m_RunFrequency = 1;
        suggestions->ResetRunCount();
        stats->SetStat(INTSTAT_DISTANCE_RUN, STATPERIOD_CURRENT_GAME, 100);
        stats->SetStatAllPeriods(INTSTAT_RUNS_SINCE_CHARACTER_BOUGHT, 5);
        suggestions->ShowSuggestedPopup();
        // Put back straight after the call, before the waits and returns that follow, so leaving
        // the body early does not leave the forced value behind.
        suggestions->m_RunFrequency = frequency;
        // No popup within two seconds uses up this attempt and the next one starts. A popup that
        // is not the character's is tapped away below, as it would block the next suggestion.
        if (!StepUntil(120, problems, [&] { return popups->AreAnyPopupsActive(); }))
            continue;
        offered = popups->IsPopupActive(name);
        if (!offered && !TapPopupsAway(problems))
            return problems;
    }
    suggestions->m_RunFrequency = frequency;
    if (!offered)
        return problems + "eight suggestions after short runs never offered a character\n";
    auto* model = InProcessBootScriptOn<c3DMenuCharacter>(FindBootGameObject("popup_Suggested_Purchase_Character Model"));
    if (model == nullptr)
        return problems + "the suggested-character popup has no menu character\n";
    // The last argument is the popup's own colour, 80, 60, 140 in bytes, which must not be what is
    // seen where the model stands.
    problems += HubOffersModelShows("the suggested character", *model, "HubOffersAndPopupsGLTest-suggested.png",
                                    HubOffersByte(0.3137255f, 0.2352941f, 0.5490196f));
    if (!TapPopupsAway(problems))
        return problems;
    return problems;
}

std::string TheSuggestedCharacterPopupShowsItsModel()
{
    return BuiltRun::PlayCatchingScriptErrors(&HubOffersSuggestedCharacterPlay, g_HubOffersStage);
}

std::string HubOffersUnlockedCharacterPlay()
{
    using namespace BuiltRun;
    std::string problems;
    RunObjects run;
    ReturningPlayer returning;
    if (!returning.Begin(problems) || !HubOffersHubReady(run, problems))
        return problems;
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    cCharacterManager* characters = cCharacterManager::GetInstance();
    cPopupManager* popups = cPopupManager::GetInstance();
    if (store == nullptr || characters == nullptr)
        return problems + "no store or character manager\n";
    KeptPlayerCharacter kept;
    // Has to come before the outfit is taken away, the character changed and the currency given,
    // so that it records the player as they were. It also fills in whether the outfit was owned,
    // which the next step reads.
    kept.Begin(*store, *characters);
    if (kept.owned)
        store->TakeItem(HubOffersText("Character_Groovy_Outfit_Brisko"), 1, HubOffersText("test"));
    // The outfit belongs to this character, so he is the one equipped before the page is opened,
    // and the 300 microfilms given next are there to pay for it.
    characters->EquipCharacter(Brisko);
    store->GiveItemForFree(HubOffersText("currency_microfilms"), 300, HubOffersText("test"));

    // The groovy outfit bought on the character page, as a player buys it.
    g_HubOffersStage = "buying the groovy outfit";
    if (!HubOffersOpenTheStore(problems) || !HubOffersTap("StorePages Tab Characters", problems) ||
        !HubOffersWaitFor("character_select", true, problems))
        return problems;
    // Each tap waits for what it needs: the outfit's entry must show and settle for half a second,
    // and the purchase button appears only after the outfit is chosen.
    if (!StepUntil(300, problems, [&] { return HubOffersShows("Outfit 1"); }) || !StepFrames(30, problems) ||
        !HubOffersTap("Outfit 1", problems) || !StepUntil(60, problems, [&] { return HubOffersShows("Purchase Button"); }) ||
        !HubOffersTap("Purchase Button", problems))
        return problems + "the groovy outfit could not be bought on the character page\n";
    Managed::StringObject* unlocked = HubOffersText("popup_unlocked_message");
    if (!StepUntil(300, problems, [&] { return popups->IsPopupActive(unlocked); }))
        return problems + "five seconds after the purchase the unlocked screen has not opened\n";
    auto* popup = InProcessBootScriptOn<cPopupUnlockedMessage>(FindBootGameObject("popup_unlocked_message"));
    // Both references are dereferenced further down, the menu character by the model check and the
    // share button by the story check.
    if (popup == nullptr || !popup->m_3DMenuCharacter || !popup->m_ShareAction)
        return problems + "the unlocked screen has no menu character or no share button\n";
    problems += HubOffersModelShows("the unlocked character", *popup->m_3DMenuCharacter, "HubOffersAndPopupsGLTest-unlocked.png",
                                    HubOffersByte(0.5490196f, 0.1960784f, 0.4705882f));
    // The picture only proves that something is drawn over the popup; this tells whether it is the
    // right character.
    if (popup->m_3DMenuCharacter->m_Character != Brisko_Groovy)
        problems += "the unlocked screen shows member " + std::to_string(popup->m_3DMenuCharacter->m_Character) + ", not the groovy outfit\n";

    // Its story is offered: the share is set up for the unlock, and a logged-out player's tap asks
    // for the Facebook log-in (offline it fails).
    g_HubOffersStage = "sharing the unlock";
    // Checked before the tap, so a share that was never set up is told apart from one that was set
    // up but did not lead to the log-in.
    cShareAction& share = *popup->m_ShareAction;
    if (!share.m_ShareCharacterUnlock || HubOffersTextOf(share.m_CharacterKestroID) != "Character_Groovy_Outfit_Brisko" ||
        HubOffersTextOf(share.m_UnlockedStoryID) != "character_unlock")
        problems += "the unlocked screen's share is not set up for the groovy outfit's unlock story\n";
    // The log of calls is shared and may hold a log-in from earlier in the boot, which would
    // satisfy the wait below at once. It is cleared just before the tap so that only calls made
    // from here on count.
    cFacebookManager::Calls().clear();
    if (!HubOffersTap("popup_unlocked_message Share", problems))
        return problems;
    // Searches the log again on each call, because entries are added while the frames are stepped.
    const auto called = [](const char* call) {
        const std::vector<std::string>& calls = cFacebookManager::Calls();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    };
    // Either outcome will do, because the check is that a log-in was tried, not that it worked.
    if (!StepUntil(300, problems, [&] { return called("FBLoginCallback_Failed") || called("FBLoginCallback_Success"); }))
        problems += "five seconds after SHARE on the unlocked screen no Facebook log-in was tried\n";
    // Nothing holds the town's loading picture: the screen's close lets it go.
    g_HubOffersStage = "closing the unlocked screen";
    // The two ends of the range are equal when nothing has that path. The path is given in lower
    // case, as the resource table keeps its keys.
    ResourceManager::Range town = GetResourceManager().GetPathRange("2d/loading screen/loading_town");
    if (town.first == town.second)
        return problems + "the sample has no resource \"2D/Loading Screen/loading_town\"\n";
    // Only the ID is kept, since a pointer could not be used to ask about the picture once it has
    // been unloaded.
    const int32_t townID = town.first->second.GetInstanceID();
    // Brings the picture into memory on purpose. Without this its absence after the close would
    // prove nothing, as it might never have been loaded.
    if (InstanceIDToObjectOrLoad(townID) == nullptr)
        return problems + "the town's loading picture could not be loaded\n";
    GameObject* screen = FindBootGameObject("popup_unlocked_message");
    if (screen == nullptr || !TapObject(*screen, problems) || !StepUntil(120, problems, [&] { return !popups->IsPopupActive(unlocked); }))
        return problems + "a tap on the unlocked screen did not close it\n";
    // FindObjectInMemory looks without loading. Asking with InstanceIDToObjectOrLoad here would
    // bring the picture back each time, and the wait could never succeed.
    if (!StepUntil(60, problems, [&] { return FindObjectInMemory(townID) == nullptr; }))
        problems += "a second after the unlocked screen closed the unused town picture is still in memory\n";
    // Offline the log-in ends in its failure notice, which shows once the screen has gone; the
    // player taps it away.
    if (!TapPopupsAway(problems))
        return problems;
    // The queue must be empty as well as the screen, since a notice still waiting could open over
    // the store's CLOSE button. The limit is 900 frames, fifteen seconds.
    if (!StepUntil(60 * 15, problems, [&] { return !popups->AreAnyPopupsActive() && !popups->AreAnyPopupsInQueue(); }))
        return problems + "fifteen seconds after the unlocked screen closed a notice still shows\n";
    if (!HubOffersTap("store_tabs Close", problems) || !HubOffersWaitFor("HUB", true, problems))
        return problems + "the store's CLOSE did not bring the hub back\n";
    return problems;
}

std::string TheUnlockedScreenShowsTheCharacterOffersItsStoryAndLetsGo()
{
    return BuiltRun::PlayCatchingScriptErrors(&HubOffersUnlockedCharacterPlay, g_HubOffersStage);
}

// ---- the friends' board and the world scores

// The player's missions as they were, put back after.
struct HubOffersKeptMissions
{
    cMissionManager* missions = nullptr;
    int32_t set = 0;
    std::vector<int> active;
    // Undoes the body's change in order: whatever is active now is switched off, the old set
    // number goes back, and then the kept missions are switched on. Without the first step the
    // fourth set's missions would stay active beside the old ones. A null manager means nothing
    // was changed.
    ~HubOffersKeptMissions()
    {
        if (missions == nullptr)
            return;
        cSaveDataMissions* record = missions->GetSaveData();
        for (int slot = 0; slot < record->SlotCount(); ++slot)
            if (cMission* mission = missions->GetActiveMission(slot))
                missions->SetMissionActive(mission->GetID(), false);
        record->m_CurrentSet = set;
        for (int id : active)
            missions->SetMissionActive(id, true);
    }
};

std::string HubOffersFriendsPagePlay()
{
    using namespace BuiltRun;
    std::string problems;
    RunObjects run;
    ReturningPlayer returning;
    if (!returning.Begin(problems) || !HubOffersHubReady(run, problems))
        return problems;
    cMissionManager* missions = cMissionManager::GetInstance();
    cSocialPlayerManager* social = cSocialPlayerManager::GetInstance();
    if (missions == nullptr || missions->GetSaveData() == nullptr || social == nullptr || social->GetMe() == nullptr)
        return problems + "no mission manager with its record, or no social player\n";
    // A player on the fourth set of missions, whose first is to check out the friends' scores.
    HubOffersKeptMissions kept;
    kept.missions = missions;
    cSaveDataMissions* record = missions->GetSaveData();
    kept.set = record->m_CurrentSet;
    // The IDs are gathered first and the missions switched off in a second loop, so the slots do
    // not change while they are being read. An empty slot gives null and is passed over.
    for (int slot = 0; slot < record->SlotCount(); ++slot)
        if (cMission* mission = missions->GetActiveMission(slot))
            kept.active.push_back(mission->GetID());
    for (int id : kept.active)
        missions->SetMissionActive(id, false);
    // The set number is changed together with the group, so the record and the active missions
    // agree, as they do again once the destructor has run.
    record->m_CurrentSet = 4;
    missions->ActivateGroup(4);
    cMission* friends = missions->GetMissionFromID(10);
    // The mission must be open at this point. If it were already complete, finding it complete
    // after the tap would say nothing about the friends' page.
    if (friends == nullptr || !friends->IsActive() || friends->IsComplete())
        return problems + "the fourth set's \"check out friends' scores\" mission is not active and open\n";

    g_HubOffersStage = "opening the friends' page";
    if (!HubOffersTap("Friends Leaderboard", problems) || !HubOffersWaitFor("Leaderboard_White_Background", true, problems))
        return problems + "a tap on the hub's friends board did not open the world scores\n";
    // Looked at as soon as the page is up, with nothing else tapped, because opening the page is
    // by itself what finishes the mission.
    if (!friends->IsComplete())
        problems += "the friends' page opened and the \"check out friends' scores\" mission is not finished\n";
    auto* board = InProcessBootScriptOn<cLeaderboardDisplay_GlobalNative>(FindBootGameObject("Leaderboard_White_Background Global"));
    if (board == nullptr)
        return problems + "the world scores page has no global board\n";
    // Logged out of Game Center: one row, me, rank 1, my best score.
    const auto filled = [&] {
        // Both parts are needed: before the first refresh is asked for nothing is queued either,
        // so the count shows that at least one has taken place.
        return !board->m_RefreshQueued && board->m_RefreshCount > 0;
    };
    if (!StepUntil(300, problems, filled))
        return problems + "five seconds after the page opened the global board has not filled\n";
    std::vector<cAvatarDisplay*> rows;
    // Only active children that carry an avatar count as rows, so a row kept switched off or an
    // object of another kind does not spoil the count.
    if (OrvexEngine::Ref<OrvexEngine::Transform> content = board->m_AddItemsToObjectTransform)
        for (int32_t i = 0; i < content->get_childCount(); ++i)
        {
            OrvexEngine::Ref<OrvexEngine::Transform> child = content->GetChild(i);
            if (child && child->get_gameObject()->get_activeSelf())
                if (OrvexEngine::Ref<cAvatarDisplay> avatar = child->get_gameObject()->GetComponent<cAvatarDisplay>())
                    rows.push_back(avatar.Get());
        }
    // The lines below use the first row without asking, so any number other than one ends the body
    // here, zero included.
    if (rows.size() != 1)
        return problems + "the global board shows " + std::to_string(rows.size()) + " rows, not my one\n";
    const auto textOf = [](const OrvexEngine::Ref<TMPro::TextMeshProUGUI>& text) {
        return text ? HubOffersTextOf(text->get_text()) : std::string();
    };
    const int32_t best = social->GetMe()->GetHighscore(HubOffersText("Main"));
    const std::string rank = textOf(rows[0]->m_Rank), score = textOf(rows[0]->m_Score);
    // The row must hold the very same player object that the social manager gives for me, not just
    // one with an equal name.
    if (rows[0]->m_SocialPlayer != social->GetMe() || rank != "1")
        problems += "the global board's row is not me at rank 1 (rank \"" + rank + "\")\n";
    // Only the last three digits are looked for, so a separator between groups does not matter:
    // 12345 gives 345, which is found in "12,345" as well as in "12345". With no best score yet
    // there is nothing to compare.
    if (best > 0 && score.find(std::to_string(best % 1000)) == std::string::npos)
        problems += "the global board's row shows \"" + score + "\", not my best score " + std::to_string(best) + "\n";
    PngFrameTest::RgbaFrame frame;
    std::array<int, 3> colour{};
    // Again a match is the failure: 20, 24, 40 is the page's colour, and seeing it within 6 just
    // inside the board's edge means that the panel was not drawn there.
    if (ShootNextFrame("HubOffersAndPopupsGLTest-world.png", frame, problems) &&
        HubOffersEdgeColour(frame, "Leaderboard_White_Background Global", colour, problems) &&
        HubOffersNear(colour, HubOffersByte(0.0784314f, 0.0941176f, 0.1568627f), 6))
        problems += "the global board's panel is not drawn over the page (the frame is HubOffersAndPopupsGLTest-world.png)\n";

    if (!HubOffersTap("Leaderboard_White_Background Close", problems) || !HubOffersWaitFor("Leaderboard_White_Background", false, problems))
        return problems + "the world scores' CLOSE did not close the page\n";
    if (!HubOffersWaitFor("HUB", true, problems))
        return problems;
    // Clears any popup that came up over the hub in the meantime, so the hub is left free for
    // whatever runs next.
    if (!TapPopupsAway(problems))
        return problems;
    return problems;
}

std::string TheFriendsBoardOpensTheWorldScoresAndFinishesTheFriendsMission()
{
    return BuiltRun::PlayCatchingScriptErrors(&HubOffersFriendsPagePlay, g_HubOffersStage);
}

// The flag exists so that the bodies are registered while the program's static objects are set up,
// before a test starts. Each name is the fixture and test name of a TEST_F below, paired with the
// function that test passes to ExpectTheRunHeld, so adding or renaming a test means changing both
// places.
[[maybe_unused]] const bool kHubOffersBodies = BuiltRun::RegisterRunBodies({
    {"HubOffersAndPopupsGLTest.TheFifthRunsQuitOffersFacebookThenTwitter", &TheFifthRunsQuitOffersFacebookThenTwitter},
    {"HubOffersAndPopupsGLTest.TheStoreTabsAndShopButtonsShowTheirNewBadges", &TheStoreTabsAndShopButtonsShowTheirNewBadges},
    {"HubOffersAndPopupsGLTest.TheGadgetBarsIndicatorsSitUnderTheirChains", &TheGadgetBarsIndicatorsSitUnderTheirChains},
    {"HubOffersAndPopupsGLTest.TheCharacterPagesSwipeHintFadesSoundsAndGoes", &TheCharacterPagesSwipeHintFadesSoundsAndGoes},
    {"HubOffersAndPopupsGLTest.TheSuggestedCharacterPopupShowsItsModel", &TheSuggestedCharacterPopupShowsItsModel},
    {"HubOffersAndPopupsGLTest.TheUnlockedScreenShowsTheCharacterOffersItsStoryAndLetsGo",
     &TheUnlockedScreenShowsTheCharacterOffersItsStoryAndLetsGo},
    {"HubOffersAndPopupsGLTest.TheFriendsBoardOpensTheWorldScoresAndFinishesTheFriendsMission",
     &TheFriendsBoardOpensTheWorldScoresAndFinishesTheFriendsMission},
});

// Adds nothing to its base; it gives the tests the suite name that the registered names begin
// with.
class HubOffersAndPopupsGLTest : public BuiltRun::BuiltRunTest
{
};

TEST_F(HubOffersAndPopupsGLTest, TheFifthRunsQuitOffersFacebookThenTwitter)
{
    // The test itself only hands over its body's function; the steps and checks are in the body,
    // which reports through the text it returns.
    ExpectTheRunHeld(&TheFifthRunsQuitOffersFacebookThenTwitter);
}

TEST_F(HubOffersAndPopupsGLTest, TheStoreTabsAndShopButtonsShowTheirNewBadges)
{
    ExpectTheRunHeld(&TheStoreTabsAndShopButtonsShowTheirNewBadges);
}

TEST_F(HubOffersAndPopupsGLTest, TheGadgetBarsIndicatorsSitUnderTheirChains)
{
    ExpectTheRunHeld(&TheGadgetBarsIndicatorsSitUnderTheirChains);
}

TEST_F(HubOffersAndPopupsGLTest, TheCharacterPagesSwipeHintFadesSoundsAndGoes)
{
    ExpectTheRunHeld(&TheCharacterPagesSwipeHintFadesSoundsAndGoes);
}

TEST_F(HubOffersAndPopupsGLTest, TheSuggestedCharacterPopupShowsItsModel)
{
    ExpectTheRunHeld(&TheSuggestedCharacterPopupShowsItsModel);
}

TEST_F(HubOffersAndPopupsGLTest, TheUnlockedScreenShowsTheCharacterOffersItsStoryAndLetsGo)
{
    ExpectTheRunHeld(&TheUnlockedScreenShowsTheCharacterOffersItsStoryAndLetsGo);
}

TEST_F(HubOffersAndPopupsGLTest, TheFriendsBoardOpensTheWorldScoresAndFinishesTheFriendsMission)
{
    ExpectTheRunHeld(&TheFriendsBoardOpensTheWorldScoresAndFinishesTheFriendsMission);
}
} // namespace
