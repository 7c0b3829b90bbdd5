/*
 * Fills an information popup from two fixed inputs, the sample list m_PrizeList and
 * m_JackpotPrize; no prize is drawn or given here. UpdateContentsOverride pairs list entry i with
 * box i, has SwapIcon choose the picture and SetUpText fetch title and amount, then writes the
 * jackpot texts. Titles and amounts are asked of cMysteryBoxManager at each update and not kept,
 * so they follow its prize table.
 */
#include "Game/StoreFront/PopupMysteryBriefcase.h"

#include "Game/GameClasses.h"
#include "Game/StoreFront/MysteryBoxManager.h"
#include "Game/UI/MysteryBoxInfoBox.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"

#include <string>

cPopupMysteryBriefcase::cPopupMysteryBriefcase()
    : m_PrizeList(static_cast<Managed::Array<int32_t>*>(Managed::ArrayNew(Managed::Corlib().m_Int32, 9)))
{
    // The position is the box number: PRIZE_TIER6_GEMS_CURRENCY goes to box 0 and
    // PRIZE_SMALL_BLOCKYRILEY_CURRENCY to box 8. The length 9 is repeated in the allocation above
    // and the loop below, so all three must change together.
    const int32_t prizes[] = {PRIZE_TIER6_GEMS_CURRENCY,         PRIZE_SMALL_MICROFILMS_CURRENCY, PRIZE_STANDARD_DRONE,
                              PRIZE_TIER5_GEMS_CURRENCY,         PRIZE_5X_MULTIPLIERS,            PRIZE_AIRDROPS,
                              PRIZE_TIER4_GEMS_CURRENCY,         PRIZE_SMALL_BLOCKYBRISKO_CURRENCY,
                              PRIZE_SMALL_BLOCKYRILEY_CURRENCY};
    for (int32_t i = 0; i < 9; ++i)
        (*m_PrizeList)[i] = prizes[i];
}

bool cPopupMysteryBriefcase::SetupPopupOverride()
{
    UpdateContents();
    return true;
}

// Uses the same prize families as cPopupMysteryBox::PrizeModel, so a new prize needs an entry in
// both. PRIZE_TIER6_GEMS_CURRENCY, for example, falls in the first range and gets m_DiamondSprite.
// Prizes outside the ranges and cases get null.
OrvexEngine::Ref<OrvexEngine::Sprite> cPopupMysteryBriefcase::PrizeIcon(int32_t prize) const
{
    if (prize >= PRIZE_TIER1_GEMS_CURRENCY && prize <= PRIZE_TIER7_GEMS_CURRENCY)
        return m_DiamondSprite;
    if (prize >= PRIZE_SMALL_MICROFILMS_CURRENCY && prize <= PRIZE_LARGE_MICROFILMS_CURRENCY)
        return m_MicrofilmSprite;
    if (prize >= PRIZE_SMALL_BLOCKYBRISKO_CURRENCY && prize <= PRIZE_LARGE_BLOCKYBRISKO_CURRENCY)
        return m_BriskoBlockSprite;
    if (prize >= PRIZE_SMALL_BLOCKYRILEY_CURRENCY && prize <= PRIZE_LARGE_BLOCKYRILEY_CURRENCY)
        return m_RezurBlockSprite;
    if (prize >= PRIZE_SMALL_SWIMSUIT_BRISKO_CURRENCY && prize <= PRIZE_LARGE_SWIMSUIT_BRISKO_CURRENCY)
        return m_BriskoSwimsuitSprite;
    if (prize >= PRIZE_SMALL_SWIMSUIT_RADIRIZ_CURRENCY && prize <= PRIZE_LARGE_SWIMSUIT_RADIRIZ_CURRENCY)
        return m_RadirizSwimsuitSprite;
    switch (prize)
    {
    case PRIZE_5X_MULTIPLIERS: return m_ScoreBoostSprite;
    case PRIZE_AIRDROPS: return m_AirDropSprite;
    case PRIZE_STANDARD_DRONE: return m_DroneSprite;
    default: return nullptr;
    }
}

void cPopupMysteryBriefcase::SwapIcon(eMysteryPrizes prize, int32_t box)
{
    if (m_PrizeBoxes == nullptr || box < 0 || box >= m_PrizeBoxes->m_Length)
        return;
    OrvexEngine::Ref<cMysteryBoxInfoBox> info((*m_PrizeBoxes)[box]);
    // An empty slot is skipped, and a prize without a sprite leaves the box's present icon in
    // place instead of clearing it.
    if (OrvexEngine::Ref<OrvexEngine::Sprite> icon = PrizeIcon(prize); info && icon)
        info->ChangeIcon(icon);
}

// Without a manager, or with a box number outside the array or an empty slot, the box keeps its
// old texts.
void cPopupMysteryBriefcase::SetUpText(eMysteryPrizes prize, int32_t box)
{
    cMysteryBoxManager* manager = cMysteryBoxManager::GetInstance();
    if (manager == nullptr || m_PrizeBoxes == nullptr || box < 0 || box >= m_PrizeBoxes->m_Length)
        return;
    OrvexEngine::Ref<cMysteryBoxInfoBox> info((*m_PrizeBoxes)[box]);
    if (!info)
        return;
    // GetPrizeDetails answers through references, so both values are given a defined start before
    // the call.
    Managed::StringObject* title = Managed::StringNew("");
    int32_t amount = 0;
    manager->GetPrizeDetails(prize, title, amount);
    info->ChangeAmount(amount);
    info->ChangeTitle(title);
}

void cPopupMysteryBriefcase::UpdateContentsOverride()
{
    // The shorter of the two arrays sets the end: with six boxes only entries 0 to 5 are shown,
    // and boxes beyond the ninth are left untouched.
    if (m_PrizeBoxes != nullptr && m_PrizeList != nullptr)
        for (int32_t i = 0; i < m_PrizeBoxes->m_Length && i < m_PrizeList->m_Length; ++i)
        {
            const auto prize = static_cast<eMysteryPrizes>((*m_PrizeList)[i]);
            SwapIcon(prize, i);
            SetUpText(prize, i);
        }
    cMysteryBoxManager* manager = cMysteryBoxManager::GetInstance();
    // The icons need no manager and are already set at this point; only the jackpot texts stay as
    // they were.
    if (manager == nullptr)
        return;
    Managed::StringObject* title = Managed::StringNew("");
    int32_t amount = 0;
    manager->GetPrizeDetails(m_JackpotPrize, title, amount);
    if (m_JackpotTitleText)
        m_JackpotTitleText->set_text(Managed::StringNew((Managed::StringToUTF8(title) + "!").c_str()));
    // The format groups thousands and keeps a lone zero: 1500 becomes "1,500" and 0 becomes "0".
    // The boxes above get their amounts as plain numbers instead.
    if (m_JackpotAmountText)
        m_JackpotAmountText->set_text(Managed::StringNew(Managed::FormatInt32(amount, "#,##0").c_str()));
}

void cPopupMysteryBriefcase::RegisterManagedClass()
{
    using namespace Managed;
    using C = cPopupMysteryBriefcase;
    // The sample list and the jackpot prize are registered as not serialized, so their values come
    // from the constructor and the member initialiser; changing them means changing code. The
    // boxes, sprites and texts are registered without this flag.
    const uint16_t state = kFieldPrivate | kFieldNotSerialized;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cPopupMysteryBriefcase", cPopupBase::Class())
        .Field("m_JackpotAmountText", &C::m_JackpotAmountText)
        .Field("m_JackpotTitleText", &C::m_JackpotTitleText)
        .Field("m_PrizeBoxes", &C::m_PrizeBoxes)
        .Field("m_DiamondSprite", &C::m_DiamondSprite)
        .Field("m_MicrofilmSprite", &C::m_MicrofilmSprite)
        .Field("m_AirDropSprite", &C::m_AirDropSprite)
        .Field("m_ScoreBoostSprite", &C::m_ScoreBoostSprite)
        .Field("m_BriskoBlockSprite", &C::m_BriskoBlockSprite)
        .Field("m_RezurBlockSprite", &C::m_RezurBlockSprite)
        .Field("m_BriskoSwimsuitSprite", &C::m_BriskoSwimsuitSprite)
        .Field("m_RadirizSwimsuitSprite", &C::m_RadirizSwimsuitSprite)
        .Field("m_DroneSprite", &C::m_DroneSprite)
        .Field("m_PrizeList", &C::m_PrizeList, state)
        .Field("m_JackpotPrize", &C::m_JackpotPrize, state)
        .Method<&C::SetupPopupOverride>("SetupPopup", cPopupBase::kPopupVirtual)
        .Method<&C::UpdateContentsOverride>("UpdateContents", cPopupBase::kPopupVirtual)
        .Method<&C::SwapIcon>("SwapIcon")
        .Method<&C::SetUpText>("SetUpText")
        .Done();
}
