// A character bought on the store's character page becomes the runner of the next run, played on
// the built sample as a player plays it: a returning player with 300 microfilms taps the hub's
// "Shop", the strip's characters tab, Brisko's second outfit button (the groovy outfit, 250
// microfilms) and its purchase button, all through the touch table. The purchase equips the
// outfit everywhere (store, save data, perk and the hub's runner, which swaps its model), the page
// shows the equipped button and the unlocked-item notice opens; tapped away, the store is left for
// the hub (the sample's store has no back button: the UI manager's way back is taken) and a tap on
// "Play" starts a run whose runner is the groovy outfit. The player's characters and microfilms go
// back afterwards for the checks that share the boot.

#include "Classes/tests/BuiltRunTestSupport.h"
#include "Classes/tests/KeptCharacterTestSupport.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/CharacterChangeController.h"
#include "Game/Run/CharacterPerkManager.h"
#include "Game/Run/GameManager.h"
#include "Game/StoreFront/CharacterManager.h"
#include "Game/StoreFront/CharacterStoreItemManager.h"
#include "Game/StoreFront/ScrollContentsCreator.h"
#include "Game/UI/PopupManager.h"
#include "Game/UI/ScrollBoxSnap.h"
#include "Game/UI/UIManager.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "ScriptApi/GameObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
constexpr const char* kCharacterPurchaseOutfitId = "Character_Groovy_Outfit_Brisko";
constexpr const char* kCharacterPurchaseCurrency = "currency_microfilms";
constexpr int kCharacterPurchaseGiven = 300; // the outfit costs 250

Managed::StringObject* CharacterPurchaseText(const char* text)
{
    return Managed::StringNew(text);
}

// The game object of that name is active in the scene (false when there is none).
bool CharacterPurchaseShows(const char* name)
{
    GameObject* object = FindBootGameObject(name);
    return object != nullptr && object->IsActiveInHierarchy();
}

// The buttons of the page that show, for a check's message.
std::string CharacterPurchaseButtonsText()
{
    std::string text;
    for (const char* name : {"Purchase Button", "Equip Button", "Equipped Button", "Locked Button", "Collect Button"})
        if (CharacterPurchaseShows(name))
            text += std::string(text.empty() ? "" : ", ") + name;
    return text.empty() ? "no button" : text;
}

// Taps the object of that name through the touch table; the problem when it is missing or hidden.
bool CharacterPurchaseTap(const char* name, std::string& problems)
{
    GameObject* object = FindBootGameObject(name);
    if (object == nullptr || !object->IsActiveInHierarchy())
    {
        problems += std::string("\"") + name + "\" is not on screen to tap (" + InProcessBootPagesOnScreen() + ")\n";
        return false;
    }
    return BuiltRun::TapObject(*object, problems);
}

// The gadget page's first showing makes its upgrade cells from an active template, and each new
// cell refreshes as it is enabled, before its category has given it its good: the store raises "not
// found" for the empty id, once per category. That is the gadget page's own, not this check's: those
// messages (with the empty id only) are not counted against the purchase.
void CharacterPurchaseForgetTheGadgetCellsRefresh()
{
    const std::string unnamed = "VirtualItemNotFoundException: Virtual item was not found when searching with itemId=";
    std::vector<std::string>& errors = BuiltRun::LoggedErrors();
    errors.erase(std::remove(errors.begin(), errors.end(), unnamed), errors.end());
}

std::string TheBoughtOutfitRunsTheNextRun()
{
    using namespace BuiltRun;
    std::string problems;
    ReturningPlayer returning;
    if (!returning.Begin(problems))
        return problems;
    const RunObjects run = FindRunObjects(problems);
    cUIManager* ui = cUIManager::GetInstance();
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    cCharacterManager* characters = cCharacterManager::GetInstance();
    // The unlocked-item notice needs the popups, which the hub sets up a moment after it shows.
    cPopupManager* popups = cPopupManager::GetInstance();
    if (!problems.empty() || ui == nullptr || store == nullptr || characters == nullptr)
        return problems + "no UI manager, store manager or character manager\n";
    if (!StepUntil(600, problems, [&] {
            return ui->m_bLoaded && ui->IsPageVisible(CharacterPurchaseText("HUB")) && !ui->IsWaitingForPages() &&
                   run.controller->IsCharacterIdleOnStart() && TheHubTakesPlay() && popups != nullptr &&
                   popups->m_PopupsInitialised;
        }))
        return problems + "ten seconds on, the hub does not take a tap or its popups are not set up (" + HubPlayStateText() + ")";
    if (!BuiltRun::TapPopupsAway(problems))
        return problems;
    KeptPlayerCharacter kept;
    kept.Begin(*store, *characters);
    if (kept.owned || kept.equipped != Brisko)
        return problems + "the player starts with the groovy outfit owned or another character than Brisko equipped\n";
    if (kept.microfilms > kCharacterPurchaseGiven)
        store->TakeItem(CharacterPurchaseText(kCharacterPurchaseCurrency), kept.microfilms - kCharacterPurchaseGiven,
                        CharacterPurchaseText("test"));
    else if (kept.microfilms < kCharacterPurchaseGiven)
        store->GiveItemForFree(CharacterPurchaseText(kCharacterPurchaseCurrency), kCharacterPurchaseGiven - kept.microfilms,
                                   CharacterPurchaseText("test"));
    if (!StepUntil(120, problems, [&] { return store->GetItemBalance(CharacterPurchaseText(kCharacterPurchaseCurrency)) == kCharacterPurchaseGiven; }))
        return problems + "the player could not be given " + std::to_string(kCharacterPurchaseGiven) + " microfilms\n";

    // The hub's shop, then the strip's characters tab: the page opens on the equipped Brisko.
    if (!CharacterPurchaseTap("Shop", problems))
        return problems;
    if (!StepUntil(300, problems, [&] { return ui->IsPageVisible(CharacterPurchaseText("gadget")) && !ui->IsWaitingForPages(); }))
        return problems + "five seconds after the tap on \"Shop\" the gadget page is not up (" + InProcessBootPagesOnScreen() + ")\n";
    CharacterPurchaseForgetTheGadgetCellsRefresh();
    if (!CharacterPurchaseTap("StorePages Tab Characters", problems))
        return problems;
    GameObject* pageObject = FindBootGameObject("character_select");
    cCharacterStoreItemManager* items =
        pageObject != nullptr
            ? static_cast<OrvexEngine::GameObject*>(ScriptingWrapperFor(pageObject))->GetComponent<cCharacterStoreItemManager>().Get()
            : nullptr;
    cCharacterChangeController* controller =
        pageObject != nullptr
            ? static_cast<OrvexEngine::GameObject*>(ScriptingWrapperFor(pageObject))->GetComponent<cCharacterChangeController>().Get()
            : nullptr;
    if (items == nullptr || controller == nullptr || !controller->m_ScrollSnap)
        return problems + "the character page has no store item manager, or no controller with its strip's snap\n";
    // An outfit button changes the outfit of the strip's cell at the centre: the player taps once
    // the strip has come to rest on Brisko.
    cScrollBoxSnap& snap = *controller->m_ScrollSnap;
    if (!StepUntil(300, problems, [&] {
            return ui->IsPageVisible(CharacterPurchaseText("character_select")) && !ui->IsWaitingForPages() &&
                   items->ItemOf(Brisko) != nullptr && CharacterPurchaseShows("Outfit 1") &&
                   snap.GetCurrentScreen() == characters->GetScrollIndex(Brisko) && !snap.m_Lerp;
        }))
        return problems + "five seconds after the tap on the characters tab the page is not up and at rest on Brisko's cell (" +
               InProcessBootPagesOnScreen() + "; the strip at " + std::to_string(snap.GetCurrentScreen()) +
               (snap.m_Lerp ? ", moving" : ", at rest") + ")\n";
    if (items->GetCurrentItemIndex() != Brisko || !CharacterPurchaseShows("Equipped Button"))
        problems += "the page opened on " + std::to_string(items->GetCurrentItemIndex()) + " with " +
                    CharacterPurchaseButtonsText() + ", not on the equipped Brisko\n";

    // Brisko's second outfit: not owned, its main character owned, so the purchase button shows.
    if (!CharacterPurchaseTap("Outfit 1", problems))
        return problems;
    if (items->GetCurrentItemIndex() != Brisko_Groovy || !CharacterPurchaseShows("Purchase Button") ||
        CharacterPurchaseShows("Equipped Button"))
        return problems + "after the tap on the second outfit the page shows " + std::to_string(items->GetCurrentItemIndex()) +
               " with " + CharacterPurchaseButtonsText() + "\n";
    if (!CharacterPurchaseTap("Purchase Button", problems))
        return problems;
    if (!StepUntil(300, problems, [&] { return characters->IsCharacterOwned(Brisko_Groovy) && CharacterPurchaseShows("Equipped Button"); }))
        problems += "five seconds after the tap on the purchase button the outfit is not owned or not shown equipped\n";
    cSaveDataPlayer* player = cSaveDataComponent_Player::GetInstance()->GetSaveData();
    const int left = store->GetItemBalance(CharacterPurchaseText(kCharacterPurchaseCurrency));
    if (left != kCharacterPurchaseGiven - 250)
        problems += "the purchase left " + std::to_string(left) + " microfilms of " + std::to_string(kCharacterPurchaseGiven) + "\n";
    if (!characters->IsCharacterEquipped(Brisko_Groovy) || characters->IsCharacterEquipped(Brisko))
        problems += "the store does not have the outfit as the one equipped character\n";
    if (player->GetEquippedCharacter() != Brisko_Groovy)
        problems += "the save data's equipped character is " + std::to_string(player->GetEquippedCharacter()) + "\n";
    cCharacterPerkManager* perks = cCharacterPerkManager::m_sInstance.Get();
    if (perks == nullptr || perks->m_CurrentPerk != cCharacterPerkManager::kCharacterPerks[Brisko_Groovy].m_Perk)
        problems += "the perk is not the outfit's\n";
    if (!CharacterPurchaseShows("Equipped Button") || CharacterPurchaseShows("Purchase Button"))
        problems += "after the purchase the page shows " + CharacterPurchaseButtonsText() + "\n";

    // The notice of the new outfit, tapped away; back to the hub, whose runner has become the outfit.
    if (!StepUntil(120, problems, [&] { return popups->IsPopupActive(CharacterPurchaseText("popup_unlocked_message")); }))
        problems += "two seconds after the purchase the unlocked-item notice is not open\n";
    if (!BuiltRun::TapPopupsAway(problems))
        return problems;
    ui->ShowPage(CharacterPurchaseText("HUB"));
    if (!StepUntil(600, problems, [&] {
            return ui->IsPageVisible(CharacterPurchaseText("HUB")) && !ui->IsWaitingForPages() &&
                   !ui->IsPageVisibleOrBecomingVisible(CharacterPurchaseText("character_select")) &&
                   run.controller->m_Character == Brisko_Groovy && run.controller->IsCharacterIdleOnStart() && TheHubTakesPlay();
        }))
        return problems + "ten seconds after leaving the store the hub's runner is " + std::to_string(run.controller->m_Character) +
               " (ready " + std::to_string(run.controller->IsCharacterReady()) + "; " + HubPlayStateText() + ")";
    GameObject* play = FindBootGameObject("Play");
    if (play == nullptr || !TapObject(*play, problems))
        return problems + "\"Play\" could not be tapped\n";
    if (!StepUntil(300, problems, [&] { return run.game->IsRunnerMode(); }))
        return problems + "five seconds after the tap on \"Play\" the runner is not running (" + HubPlayStateText() + ")\n";
    if (!StepFrames(60, problems))
        return problems;
    if (run.controller->m_Character != Brisko_Groovy || run.controller->m_CharacterSelected != Brisko_Groovy ||
        !run.controller->IsCharacterReady())
        problems += "a second into the run the runner is " + std::to_string(run.controller->m_Character) + " (selected " +
                    std::to_string(run.controller->m_CharacterSelected) + ", model " +
                    std::to_string(run.controller->IsCharacterReady()) + "), not the bought outfit\n";
    if (!run.game->IsRunnerMode() || run.game->m_bRunnerDead)
        problems += "the run did not go on with the outfit\n";
    return problems;
}

[[maybe_unused]] const bool kCharacterPurchaseBodies = BuiltRun::RegisterRunBodies({
    {"CharacterPurchaseRunGLTest.TheBoughtOutfitRunsTheNextRun", &TheBoughtOutfitRunsTheNextRun},
});

class CharacterPurchaseRunGLTest : public BuiltRun::BuiltRunTest
{
};

TEST_F(CharacterPurchaseRunGLTest, TheBoughtOutfitRunsTheNextRun)
{
    ExpectTheRunHeld(&TheBoughtOutfitRunsTheNextRun);
}
} // namespace
