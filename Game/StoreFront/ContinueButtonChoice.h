#pragma once
// cContinueButtonChoice in its least form so far: the game-over page's pending continue purchase.
// The attempt is state that tests set (the continue cells come with the store front); a requested
// purchase is counted and clears the attempt, as one the player cannot afford does.

#include "ScriptApi/EngineObjects.h"

#include <cstdint>

struct cContinueButtonChoice : OrvexEngine::MonoBehaviour
{
    bool m_bAttemptedToBuy = false;
    int32_t m_PurchaseRequests = 0;

    bool HasAttemptedToBuy() const { return m_bAttemptedToBuy; }
    void RequestPurchase();

    static void RegisterManagedClass();
};
