// The continue offer on the built sample, played as a player plays it: a returning player with no
// microfilms, no owned continue and no rewarded video to watch replays the recording that swipes into the left lane and
// crashes at its first obstacle; "GameOver" shows the one-button layout, its continue priced "1".
// A tap on it through the touch table opens "popup_not_enough_microfilms" and freezes the
// countdown; one microfilm is given and a tap on the popup's cancel button closes it, after which
// the countdown buys the continue it remembered: the run resumes with one continue used, paid,
// and the microfilm spent. Nothing is logged as an error.

#include "Classes/tests/RecordedRunTestSupport.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/StoreFront/ContinueButtonChoice.h"
#include "Game/StoreFront/PopupNotEnoughGems.h"
#include "Game/StoreFront/StoreItemContinue.h"
#include "Game/UI/PopupManager.h"
#include "Game/UI/RunScreenHelpers.h"
#include "Game/UI/UIManager.h"
#include "Libraries/Plugins/iOS/AdFramework/AdController.h"
#include "Platform/AdNetworks/AdNetworkSettings.h"
#include "Platform/Foundation/SettingsFile.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/ObjectModel/RectTransform.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/UiLibrary/UI/Button.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
Managed::StringObject* ContinueOfferText(const char* text)
{
    return Managed::StringNew(text);
}

// The engine object behind a script-side wrapper (null for none).
template <typename T> T* ContinueOfferNative(const Managed::WrapperObject* wrapper)
{
    return wrapper != nullptr ? reinterpret_cast<T*>(wrapper->m_CachedPtr) : nullptr;
}

// Takes every unit of the item the player holds.
void ContinueOfferTakeAll(Quillon::cQuilStoreManager& store, const char* itemId)
{
    const int32_t balance = store.GetItemBalance(ContinueOfferText(itemId));
    if (balance > 0)
        store.TakeItem(ContinueOfferText(itemId), balance, ContinueOfferText("test"));
}

// While it lives no rewarded video can be shown (the ad networks' answers have none, and a video an
// earlier body of the shared run had the framework cache is dropped), so the game-over page offers
// the continue alone; the bundle's answers and the cache go back afterwards.
struct ContinueOfferNoVideo
{
    Foundation::SettingsFile bundleAnswers;
    bool loaded = false;
    bool cached = false;

    ContinueOfferNoVideo()
    {
        const char* bundle = std::getenv("ORVEX_BUILT_RUN_TEST_BUNDLE");
        loaded = bundle != nullptr && bundleAnswers.Load((std::filesystem::path(bundle) / "AdNetworks.settings").c_str());
        Foundation::SettingsFile none = bundleAnswers;
        none.Set("chartboost.rewardedVideo", "none");
        none.Set("fyber.rewardedVideo", "unavailable");
        AdNetworks::SetAdNetworkSettings(none);
        AdFramework::Controller::cAdController& controller = AdFramework::Controller::GetAdController();
        cached = controller.m_bRewardedVideoCached;
        controller.m_bRewardedVideoCached = false;
    }
    ~ContinueOfferNoVideo()
    {
        if (loaded)
            AdNetworks::SetAdNetworkSettings(bundleAnswers);
        AdFramework::Controller::GetAdController().m_bRewardedVideoCached = cached;
    }
};

std::string TheContinueIsBoughtOnceTheMicrofilmsPopupCloses()
{
    using namespace BuiltRun;
    std::string problems;
    const ContinueOfferNoVideo noVideo;
    std::vector<TouchRecording::RecordedTouch> touches;
    std::string error;
    if (!TouchRecording::Load(RecordedRun::DataPath("RecordedRunLeftOnly.touches"), touches, error))
        return error + "\n";
    Managed::StringObject* gameOverPage = ContinueOfferText("GameOver");
    Managed::StringObject* microfilms = ContinueOfferText("currency_microfilms");
    bool emptied = false;
    bool onGameOver = false;
    RecordedRun::Outcome outcome;
    // The recording plays from the hub until the game-over page shows; the player's microfilms and
    // owned continues go before the run starts.
    const bool played = RecordedRun::PlayFromTheHub(
        [&](const std::function<bool(int)>& afterFrame, std::string& playProblems) {
            return TouchReplay::Play(touches, 60 * 90, playProblems, [&](int frame) {
                if (!emptied)
                    if (Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance())
                    {
                        ContinueOfferTakeAll(*store, "currency_microfilms");
                        ContinueOfferTakeAll(*store, "Continue_Running");
                        emptied = true;
                    }
                cUIManager* ui = cUIManager::GetInstance();
                if (ui != nullptr && ui->IsPageVisible(gameOverPage))
                {
                    onGameOver = true;
                    return false;
                }
                return afterFrame(frame);
            });
        },
        outcome, problems);
    if (!played)
        return problems;
    if (!onGameOver)
        return problems + "the recorded run never showed \"GameOver\" (page \"" + outcome.page + "\"; " +
               BuiltRun::HubPlayStateText() + ")\n";
    const RunObjects run = FindRunObjects(problems);
    cUIManager* ui = cUIManager::GetInstance();
    cPopupManager* popups = cPopupManager::GetInstance();
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    if (!problems.empty() || ui == nullptr || popups == nullptr || store == nullptr)
        return problems + "no UI manager, popup manager or store manager\n";
    if (store->GetItemBalance(microfilms) != 0)
        return problems + "the player still has " + std::to_string(store->GetItemBalance(microfilms)) + " microfilms\n";

    // The page's layout: the continue alone, priced one microfilm.
    GameObject* page = FindBootGameObject("GameOver");
    cContinueButtonChoice* choice =
        page != nullptr ? static_cast<OrvexEngine::GameObject*>(ScriptingWrapperFor(page))->GetComponent<cContinueButtonChoice>().Get()
                        : nullptr;
    if (choice == nullptr || !choice->m_OneButtonHolder || !choice->m_TwoButtonHolder)
        return problems + "\"GameOver\" has no continue choice with its two holders\n";
    if (!choice->m_OneButtonHolder->get_activeSelf() || choice->m_TwoButtonHolder->get_activeSelf())
        problems += "the game-over page does not show the one-button layout\n";
    choice->SetupContinueItems();
    cStoreItemContinue* cell = choice->m_OneButtonContinueItem.Get();
    if (cell == nullptr || cell->m_PriceText == nullptr || !cell->m_PriceText->m_TextMeshPro)
        return problems + "the one-button layout has no continue cell with a price text\n";
    const auto price = [&] {
        Managed::StringObject* shown = cell->m_PriceText->get_text();
        return shown != nullptr ? Managed::StringToUTF8(shown) : std::string("<none>");
    };
    // The page's opening slide ends before the player taps.
    if (!BuiltRun::StepUntil(60, problems, [&] { return !ui->IsWaitingForPages() && price() == "1"; }))
        return problems + "the continue shows \"" + price() + "\", not \"1\"\n";
    if (run.game->GetContinuesUsed() != 0 || run.game->GetPaidContinuesUsed() != 0)
        return problems + "a continue was used before the tap\n";

    // A tap with no microfilms: the top-up popup, the countdown frozen, the run still over.
    GameObject* cellObject = ContinueOfferNative<GameObject>(cell->get_gameObject().Get());
    if (cellObject == nullptr || !BuiltRun::TapObject(*cellObject, problems))
        return problems + "the continue could not be tapped\n";
    Managed::StringObject* popupName = ContinueOfferText("popup_not_enough_microfilms");
    if (!BuiltRun::StepUntil(60, problems, [&] { return popups->IsPopupActive(popupName); }))
        return problems + "a second after the tap \"popup_not_enough_microfilms\" is not open\n";
    if (!cell->HasAttemptedToBuy())
        problems += "the cell does not remember the purchase it could not pay for\n";
    if (run.game->IsRunnerMode() || run.game->GetContinuesUsed() != 0)
        problems += "the run resumed without a microfilm\n";
    cCountdownTimer* countdown = OrvexEngine::Object::FindObjectOfType<cCountdownTimer>().Get();
    const float left = countdown != nullptr ? countdown->m_Timer : -1.0f;
    if (!StepFrames(30, problems))
        return problems;
    if (countdown == nullptr || countdown->m_Timer != left || !ui->IsPageVisible(gameOverPage))
        problems += "the countdown did not wait while the popup was open\n";

    // One microfilm, and the popup closed by its cancel button: the remembered continue is bought.
    store->GiveItemForFree(microfilms, 1, ContinueOfferText("test"));
    GameObject* popupObject = FindBootGameObject("popup_not_enough_microfilms");
    cPopupNotEnoughGems* popup =
        popupObject != nullptr
            ? static_cast<OrvexEngine::GameObject*>(ScriptingWrapperFor(popupObject))->GetComponent<cPopupNotEnoughGems>().Get()
            : nullptr;
    GameObject* cancel = popup != nullptr && popup->m_CloseButton
                             ? ContinueOfferNative<GameObject>(popup->m_CloseButton->get_gameObject().Get())
                             : nullptr;
    if (cancel == nullptr || !BuiltRun::TapObject(*cancel, problems))
        return problems + "the popup's cancel button could not be tapped\n";
    if (!BuiltRun::StepUntil(120, problems, [&] { return run.game->GetContinuesUsed() == 1; }))
        return problems + "two seconds after the popup was closed with a microfilm the run has not resumed\n";
    if (!BuiltRun::StepUntil(120, problems, [&] { return run.game->IsRunnerMode() && !popups->IsPopupActive(popupName); }))
        problems += "the run is not running again, or the popup is still open\n";
    if (run.game->GetPaidContinuesUsed() != 1)
        problems += "paid continues: " + std::to_string(run.game->GetPaidContinuesUsed()) + ", not 1\n";
    if (store->GetItemBalance(microfilms) != 0)
        problems += "the microfilm was not spent: " + std::to_string(store->GetItemBalance(microfilms)) + " left\n";
    if (cell->HasAttemptedToBuy())
        problems += "the bought continue is still remembered\n";
    // The resumed run ends as a player's untouched run ends, on the results, and goes home from
    // there: a run left going keeps the next body's "Play" from starting one.
    const char* stuck = nullptr;
    GameObject* home = nullptr;
    if (!BuiltRun::StepUntil(60 * 90, problems, [&] { return run.game->m_bRunnerDead; }))
        stuck = "the resumed run did not end";
    else if (!BuiltRun::StepUntil(60 * 15, problems, [&] {
                 home = FindBootGameObject("Results Home");
                 return ui->IsPageVisible(ContinueOfferText("Results_Results")) && home != nullptr &&
                        home->IsActiveInHierarchy() && !ui->IsWaitingForPages();
             }))
        stuck = "the results did not come after the resumed run";
    else if (!BuiltRun::TapPopupsAway(problems) || !BuiltRun::StepFrames(120, problems) || !BuiltRun::TapObject(*home, problems) ||
             !BuiltRun::StepUntil(300, problems, [&] {
                 return ui->IsPageVisible(ContinueOfferText("HUB")) && BuiltRun::TheHubTakesPlay();
             }))
        stuck = "the results' HOME did not bring the hub back";
    if (stuck != nullptr)
        problems += std::string(stuck) + ": " + BuiltRun::HubPlayStateText();
    return problems;
}

[[maybe_unused]] const bool kContinueOfferBodies = BuiltRun::RegisterRunBodies({
    {"ContinueOfferGLTest.TheContinueIsBoughtOnceTheMicrofilmsPopupCloses", &TheContinueIsBoughtOnceTheMicrofilmsPopupCloses},
});

class ContinueOfferGLTest : public BuiltRun::BuiltRunTest
{
};

TEST_F(ContinueOfferGLTest, TheContinueIsBoughtOnceTheMicrofilmsPopupCloses)
{
    ExpectTheRunHeld(&TheContinueIsBoughtOnceTheMicrofilmsPopupCloses);
}
} // namespace
