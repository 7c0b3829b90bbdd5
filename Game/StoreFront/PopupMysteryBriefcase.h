#pragma once
// cPopupMysteryBriefcase: the mystery briefcase's information popup: nine sample prizes, each in a
// cMysteryBoxInfoBox with its icon, title and amount, and the jackpot's title and amount.

#include "Game/StoreFront/eMysteryPrizes.h"
#include "Game/UI/PopupBase.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>

struct cMysteryBoxInfoBox;

struct cPopupMysteryBriefcase : cPopupBase
{
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_JackpotAmountText;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_JackpotTitleText;
    Managed::Array<cMysteryBoxInfoBox*>* m_PrizeBoxes = nullptr;
    OrvexEngine::Ref<OrvexEngine::Sprite> m_DiamondSprite;
    OrvexEngine::Ref<OrvexEngine::Sprite> m_MicrofilmSprite;
    OrvexEngine::Ref<OrvexEngine::Sprite> m_AirDropSprite;
    OrvexEngine::Ref<OrvexEngine::Sprite> m_ScoreBoostSprite;
    OrvexEngine::Ref<OrvexEngine::Sprite> m_BriskoBlockSprite;
    OrvexEngine::Ref<OrvexEngine::Sprite> m_RezurBlockSprite;
    OrvexEngine::Ref<OrvexEngine::Sprite> m_BriskoSwimsuitSprite;
    OrvexEngine::Ref<OrvexEngine::Sprite> m_RadirizSwimsuitSprite;
    OrvexEngine::Ref<OrvexEngine::Sprite> m_DroneSprite;
    Managed::Array<int32_t>* m_PrizeList = nullptr; // eMysteryPrizes, the nine sample prizes
    eMysteryPrizes m_JackpotPrize = PRIZE_TIER7_GEMS_CURRENCY;

    cPopupMysteryBriefcase();

    // The box's icon becomes the prize's (none for a value without one).
    void SwapIcon(eMysteryPrizes prize, int32_t box);
    // The box's title and amount become the manager's details of the prize.
    void SetUpText(eMysteryPrizes prize, int32_t box);
    OrvexEngine::Ref<OrvexEngine::Sprite> PrizeIcon(int32_t prize) const;

    static void RegisterManagedClass();

protected:
    bool SetupPopupOverride();
    void UpdateContentsOverride();
};
