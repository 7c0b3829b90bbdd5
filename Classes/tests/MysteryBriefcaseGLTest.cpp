// A run's mystery briefcase on the built sample data, played as a player plays it: a returning
// player taps the hub's "Play" through the touch table, picks up a briefcase during the run (as
// the runner's pickup reports it to the briefcase manager) and runs on untouched until the crash;
// the continue offer runs out and the results open. After their count-up the briefcase is handed
// over, drawn and shown in "popup_MysteryBriefcase": a tap opens the 3D briefcase, its opening
// clip's event reveals the prize, and the frame shows the prize model's flat colour at the
// screen's centre and the popup's background picture around it, where the closed briefcase stood
// before the tap (both frames are kept beside the test program). The balance holds the prize and the briefcase is gone; the next tap closes the popup.

#include "Classes/tests/BuiltRunTestSupport.h"
#include "Classes/tests/PngFrameTestSupport.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/StoreFront/MysteryBox3DObject.h"
#include "Game/StoreFront/MysteryBoxManager.h"
#include "Game/StoreFront/PopupMysteryBox.h"
#include "Game/StoreFront/eMysteryPrizes.h"
#include "Game/UI/PopupManager.h"
#include "Game/UI/UIManager.h"
#include "Game/World/SectionsManager.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/PlayerAndLoading/Player/ScreenshotWriter.h"
#include "ScriptApi/AnimationClasses.h"
#include "ScriptApi/EngineObjects.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
constexpr int kBriefcaseChannelTolerance = 8;
// The sample's background picture "2D/Loading Screen/loading_screen".
constexpr std::array<int, 3> kBriefcaseBackground = {40, 90, 160};
// The sample briefcase's case.
constexpr std::array<int, 3> kBriefcaseCase = {120, 70, 30};

// The sample's flat colour of the model shown for a prize.
std::array<int, 3> BriefcasePrizeColour(int prize)
{
    if (prize <= PRIZE_TIER7_GEMS_CURRENCY)
        return {60, 200, 230};
    if (prize <= PRIZE_LARGE_MICROFILMS_CURRENCY)
        return {230, 230, 60};
    if (prize <= PRIZE_LARGE_BLOCKYBRISKO_CURRENCY)
        return {220, 40, 40};
    if (prize <= PRIZE_LARGE_BLOCKYRILEY_CURRENCY)
        return {40, 60, 220};
    if (prize <= PRIZE_LARGE_SWIMSUIT_BRISKO_CURRENCY)
        return {240, 90, 200};
    if (prize <= PRIZE_LARGE_SWIMSUIT_RADIRIZ_CURRENCY)
        return {140, 40, 200};
    if (prize == PRIZE_5X_MULTIPLIERS)
        return {60, 210, 70};
    if (prize == PRIZE_AIRDROPS)
        return {240, 120, 30};
    return {250, 250, 250};
}

Managed::StringObject* BriefcaseText(const char* text)
{
    return Managed::StringNew(text);
}

// What the frame shows at a canvas point (units from the centre, y up; the canvas is 750 wide).
std::string BriefcaseProbe(const PngFrameTest::RgbaFrame& frame, const char* what, double x, double y, const std::array<int, 3>& expected,
                           const char* shot)
{
    const double pixelsPerUnit = frame.width / 750.0;
    const int px = int(frame.width / 2.0 + x * pixelsPerUnit);
    const int py = int(frame.height / 2.0 - y * pixelsPerUnit);
    const std::array<int, 3> seen = frame.At(px, py);
    for (int c = 0; c < 3; ++c)
        if (std::abs(seen[size_t(c)] - expected[size_t(c)]) > kBriefcaseChannelTolerance)
            return std::string("the frame shows ") + PngFrameTest::ColorText(seen) + " at " + what + " (" + std::to_string(px) + ", " +
                   std::to_string(py) + "), not " + PngFrameTest::ColorText(expected) + " (the frame is MysteryBriefcaseGLTest-" + shot + ".png)\n";
    return "";
}

const char* g_BriefcaseStage = "";

std::string BriefcasePlay()
{
    using namespace BuiltRun;
    std::string problems;
    ReturningPlayer returning;
    if (!returning.Begin(problems))
        return problems;
    SeedGlobalRandom(7);
    if (!LoadLevelAndStart("MainScene", problems))
        return problems;
    const RunObjects run = FindRunObjects(problems);
    if (!problems.empty())
        return problems;
    cUIManager* ui = cUIManager::GetInstance();
    cSectionsManager* sections = run.game->m_SectionsManager.Get();
    cMysteryBoxManager* boxes = cMysteryBoxManager::GetInstance();
    cPopupManager* popups = cPopupManager::GetInstance();
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    if (ui == nullptr || sections == nullptr || boxes == nullptr || popups == nullptr || store == nullptr)
        return "no UI manager, sections manager, briefcase manager, popup manager or store manager\n";
    Managed::StringObject* popupName = BriefcaseText("popup_MysteryBriefcase");
    GameObject* popupObject = FindBootGameObject("popup_MysteryBriefcase");
    if (popupObject == nullptr)
        return "the sample has no \"popup_MysteryBriefcase\"\n";
    const int briefcasesBefore = store->GetItemBalance(BriefcaseText("Mystery_Box"));

    g_BriefcaseStage = "playing the run";
    if (!StepUntil(600, problems, [&] {
            return ui->m_bLoaded && BuiltRun::TheHubIsReadyToPlay(run);
        }))
        return problems + "ten seconds after the level's start the hub is not up or the track not laid\n";
    // The popups register some seconds after the hub switched their scheduling on.
    if (!StepUntil(600, problems, [&] { return popups->GetPopup(popupName) != nullptr; }))
        return problems + "ten seconds after the hub showed \"popup_MysteryBriefcase\" is not registered\n";
    auto* popup = static_cast<cPopupMysteryBox*>(popups->GetPopup(popupName));
    if (!TapPopupsAway(problems))
        return problems;
    GameObject* play = FindBootGameObject("Play");
    if (play == nullptr)
        return problems + "no \"Play\" on the hub\n";
    if (!TapObject(*play, problems))
        return problems;
    if (!StepUntil(300, problems, [&] { return run.game->IsRunnerMode(); }))
        return problems + "five seconds after the tap on \"Play\" the run has not started\n" + HubPlayStateText();
    StepFrames(60, problems);
    // The runner's pickup of a briefcase, as its trigger reports it.
    boxes->AddDelayedMysteryBox();
    run.game->MysteryBoxCollected();
    if (!StepUntil(60 * 90, problems, [&] { return run.game->m_bRunnerDead; }))
        return problems + "ninety seconds into the run the runner is still alive\n";
    if (!boxes->m_iDelayedBoxes || boxes->GetCurrentBoxCount() != 0)
        problems += "the briefcase was handed over or drawn during the run\n";

    g_BriefcaseStage = "waiting for the briefcase popup";
    // The results count up and hand the briefcase over; other popups (a new best) are tapped away.
    bool shown = false;
    for (int frame = 0; frame < 60 * 30 && !shown; ++frame)
    {
        if (popups->IsPopupActive(popupName))
            shown = popup->GetPopupState() == POPUP_SHOWN;
        else if (popups->AreAnyPopupsActive())
        {
            Managed::StringObject* top =
                *static_cast<Managed::StringObject**>(Managed::ListElementAddress(popups->m_ActivePopups, 0));
            GameObject* other = FindBootGameObject(Managed::StringToUTF8(top).c_str());
            if (other != nullptr && StepFrames(30, problems) && popups->IsPopupActive(top) && !TapObject(*other, problems))
                return problems;
        }
        if (!shown && !StepFrames(1, problems))
            return problems;
    }
    if (!shown)
        return problems + "thirty seconds after the crash \"popup_MysteryBriefcase\" is not shown (briefcases waiting " +
               std::to_string(boxes->GetCurrentBoxCount()) + ", delay " + std::to_string(boxes->m_fShowPopupDelay) +
               ", results visible " + std::to_string(ui->IsPageVisible(BriefcaseText("Results_Results"))) + ")\n";
    if (store->GetItemBalance(BriefcaseText("Mystery_Box")) != briefcasesBefore + 1)
        problems += "the results did not hand the run's briefcase over as a \"Mystery_Box\"\n";
    const int prize = boxes->m_CurrentMysteryPrize;
    Managed::StringObject* prizeItem = boxes->m_CurrentPrizeKestroID;
    const int prizeAmount = boxes->m_CurrentPrizeAmount;
    if (Managed::IsNullOrEmpty(prizeItem) || prizeAmount <= 0)
        return problems + "the drawn prize " + std::to_string(prize) + " gives nothing\n";
    const int prizeBefore = store->GetItemBalance(prizeItem);
    if (popup->m_State != STATE_LOCKED || Managed::StringToUTF8(popup->m_TapToContinueText->get_text()) != "Tap to open!")
        problems += "the popup does not wait for its first tap with \"Tap to open!\"\n";

    g_BriefcaseStage = "looking at the closed briefcase";
    PngFrameTest::RgbaFrame closed;
    if (!BuiltRun::ShootNextFrame("MysteryBriefcaseGLTest-closed.png", closed, problems))
        return problems;
    problems += BriefcaseProbe(closed, "the screen's centre, the closed briefcase", 0.0, 0.0, kBriefcaseCase, "closed");
    problems += BriefcaseProbe(closed, "the upper left, the background", -300.0, 450.0, kBriefcaseBackground, "closed");

    g_BriefcaseStage = "opening the briefcase";
    if (!TapObject(*popupObject, problems))
        return problems;
    if (popup->m_State != STATE_OPENING && popup->m_State != STATE_OPEN)
        return problems + "a tap on the popup did not open the briefcase\n";
    if (!StepUntil(180, problems, [&] { return popup->m_State == STATE_OPEN; }))
    {
        cMysteryBox3DObject* briefcase = popup->m_3DBriefcase.Get();
        std::string state = briefcase == nullptr ? "no briefcase component" : !briefcase->m_3DGameObject ? std::string("no briefcase made, prefab ") + (briefcase->m_BriefcasePrefab ? "there" : "missing") + ", active " + std::to_string(briefcase->get_isActiveAndEnabled()) : !briefcase->m_bObjectAnimator ? "no animator" : "";
        if (state.empty())
        {
            const OrvexEngine::AnimatorStateInfo info = briefcase->m_bObjectAnimator->GetCurrentAnimatorStateInfo(0);
            state = "state Open " + std::to_string(info.IsName(BriefcaseText("Open"))) + " at " + std::to_string(info.m_NormalizedTime) +
                    ", length " + std::to_string(info.m_Length) + ", events " + std::to_string(bool(briefcase->m_3DGameObject->GetComponent<cMysteryBoxEvents>()));
        }
        return problems + "three seconds after the tap the opening clip has not revealed the prize (" + state + ")\n";
    }
    // The prize model's intro clip (0.4 s) ends; the model spins on in its loop.
    StepFrames(40, problems);
    if (Managed::StringToUTF8(popup->m_TapToContinueText->get_text()) != "Tap to continue!")
        problems += "the revealed prize does not ask \"Tap to continue!\"\n";
    if (!popup->m_PrizeAnimation || !popup->m_PrizeAnimation->IsPlaying(BriefcaseText("MysteryBriefcaseLoopAnimation")))
        problems += "the prize model does not turn in its loop once its intro has ended\n";

    g_BriefcaseStage = "looking at the prize";
    PngFrameTest::RgbaFrame frame;
    if (!BuiltRun::ShootNextFrame("MysteryBriefcaseGLTest-prize.png", frame, problems))
        return problems;
    problems += BriefcaseProbe(frame, "the screen's centre, the prize model", 0.0, 0.0, BriefcasePrizeColour(prize), "prize");
    problems += BriefcaseProbe(frame, "the upper left, the background", -300.0, 450.0, kBriefcaseBackground, "prize");
    problems += BriefcaseProbe(frame, "the lower right, the background", 300.0, -200.0, kBriefcaseBackground, "prize");
    if (store->GetItemBalance(prizeItem) != prizeBefore + prizeAmount)
        problems += "the balance of " + Managed::StringToUTF8(prizeItem) + " is " + std::to_string(store->GetItemBalance(prizeItem)) +
                    ", not " + std::to_string(prizeBefore + prizeAmount) + " after the reveal\n";
    if (store->GetItemBalance(BriefcaseText("Mystery_Box")) != briefcasesBefore)
        problems += "the revealed briefcase is still in the inventory\n";

    g_BriefcaseStage = "closing the popup";
    if (!TapObject(*popupObject, problems))
        return problems;
    if (!StepUntil(120, problems, [&] { return !popups->IsPopupActive(popupName); }))
        problems += "two seconds after the last tap the briefcase popup is still open\n";
    // The hub is left as the bodies after this one expect it.
    GameObject* homeObject = FindBootGameObject("Results Home");
    if (homeObject != nullptr && StepUntil(600, problems, [&] { return homeObject->IsActiveInHierarchy(); }) &&
        TapObject(*homeObject, problems))
        StepUntil(120, problems, [&] { return ui->IsPageVisible(BriefcaseText("HUB")); });
    BuiltRun::TapPopupsAway(problems);
    return problems;
}

std::string ARunsBriefcaseOpensAtTheResultsAndGivesItsPrize()
{
    return BuiltRun::PlayCatchingScriptErrors(&BriefcasePlay, g_BriefcaseStage);
}

[[maybe_unused]] const bool kBriefcaseBodies = BuiltRun::RegisterRunBodies({
    {"MysteryBriefcaseGLTest.ARunsBriefcaseOpensAtTheResultsAndGivesItsPrize", &ARunsBriefcaseOpensAtTheResultsAndGivesItsPrize},
});

class MysteryBriefcaseGLTest : public BuiltRun::BuiltRunTest
{
};

TEST_F(MysteryBriefcaseGLTest, ARunsBriefcaseOpensAtTheResultsAndGivesItsPrize)
{
    ExpectTheRunHeld(&ARunsBriefcaseOpensAtTheResultsAndGivesItsPrize);
}
} // namespace
