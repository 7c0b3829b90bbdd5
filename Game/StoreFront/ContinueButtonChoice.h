#pragma once
// cContinueButtonChoice: the game-over page's choice between one button (continue) and two
// (continue, or continue by watching a rewarded video, once per run), and the replay of a continue
// purchase that failed for want of currency: the page's countdown asks every frame whether one is
// pending and requests it, which buys it when the player can now pay and forgets it otherwise.
// Main thread.

#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"

struct cStoreItemContinue;

struct cContinueButtonChoice : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<OrvexEngine::GameObject> m_OneButtonHolder;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_TwoButtonHolder;
    OrvexEngine::Ref<cStoreItemContinue> m_OneButtonContinueItem; // found on first need when unset
    OrvexEngine::Ref<cStoreItemContinue> m_TwoButtonContinueItem; // found on first need when unset

    // Engine message: the layout (nothing while either holder is unset).
    void OnEnable();
    // The video button: shows the video, resumes the run at once and uses the run's video continue.
    void VideoButtonPressed();
    // Fills the active layout's continue cell when unset (the one-button holder first).
    void SetupContinueItems();
    // The active layout's cell has a purchase pending (false without a cell).
    bool HasAttemptedToBuy();
    // Buys the pending continue when the player can pay, else forgets it.
    void RequestPurchase();

    static void RegisterManagedClass();

private:
    // The continue cell of the active holder (found when unset), or null.
    cStoreItemContinue* ActiveContinueItem();
};
