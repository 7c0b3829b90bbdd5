/*
 * Draws a prize for each mystery box the player owns, queues it, shows the popup and pays the
 * prize out. Boxes picked up in a run are first given to the store, and after a delay the store's
 * balance is turned into draws. Entry 0 of m_CurrentList is the box on show; PopupFinished pays
 * it, removes it and moves on to the next. The draw depends on m_PercentageTotal matching the
 * allowed flags and the tweakable percentages, so a change to either must be followed by
 * CalculateTotalPercentage. m_PrizeInfos is filled from the store catalogue, which may arrive
 * late.
 */
#include "Game/StoreFront/MysteryBoxManager.h"
#include "Game/StoreFront/eMysteryPrizes.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/Tweakables.h"
#include "Game/Services/AnalyticsManager.h"
#include "Game/StoreFront/CharacterManager.h"
#include "Game/UI/PopupManager.h"
#include "Game/VirtualGoods/StoreInfo.h"
#include "Game/VirtualGoods/VirtualGoods.h"
#include "Game/VirtualGoods/VirtualItems.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Time.h"

#include <string>

cMysteryBoxManager* cMysteryBoxManager::s_Instance = nullptr;
// Raised by PopupFinished once the prize is paid, while the event below is raised by PopupHidden.
cStaticEvent<> cMysteryBoxManager::OnMysteryRewardGiven;
cStaticEvent<> cMysteryBoxManager::OnMysteryRewardDismissed;

void RegisterManagedClass(eMysteryPrizes*)
{
    Managed::ClassBuilder<eMysteryPrizes>(kGameAssemblyFileName, "", "eMysteryPrizes").Done();
}

namespace
{
// Links a prize to its catalogue entries. A null givenGood marks a currency prize, whose currency
// is read from the price of prizeGood instead.
struct sPrizeIds
{
    const char* prizeGood;
    const char* givenGood; // goods prizes only
};

// By eMysteryPrizes value.
constexpr sPrizeIds kPrizeIds[kMysteryPrizeCount] = {
    {"mystery_prize_tier1_gems_currency", nullptr},
    {"mystery_prize_tier2_gems_currency", nullptr},
    {"mystery_prize_tier3_gems_currency", nullptr},
    {"mystery_prize_tier4_gems_currency", nullptr},
    {"mystery_prize_tier5_gems_currency", nullptr},
    {"mystery_prize_tier6_gems_currency", nullptr},
    {"mystery_prize_tier7_gems_currency", nullptr},
    {"mystery_prize_small_microfilms_currency", nullptr},
    {"mystery_prize_medium_microfilms_currency", nullptr},
    {"mystery_prize_large_microfilms_currency", nullptr},
    {"mystery_prize_small_blockybrisko_currency", nullptr},
    {"mystery_prize_medium_blockybrisko_currency", nullptr},
    {"mystery_prize_large_blockybrisko_currency", nullptr},
    {"mystery_prize_small_blockyriley_currency", nullptr},
    {"mystery_prize_medium_blockyriley_currency", nullptr},
    {"mystery_prize_large_blockyriley_currency", nullptr},
    {"mystery_prize_small_swimsuit_brisko_currency", nullptr},
    {"mystery_prize_medium_swimsuit_brisko_currency", nullptr},
    {"mystery_prize_large_swimsuit_brisko_currency", nullptr},
    {"mystery_prize_small_swimsuit_radiriz_currency", nullptr},
    {"mystery_prize_medium_swimsuit_radiriz_currency", nullptr},
    {"mystery_prize_large_swimsuit_radiriz_currency", nullptr},
    {"mystery_prize_5X_multipliers", "5X_Multiplier"},
    {"mystery_prize_airdrops", "Boost_AirDrop"},
    {"mystery_prize_drones", "Standard_Drone"},
};

Managed::StringObject* MysteryText(const char* text)
{
    return Managed::StringNew(text);
}

// The arguments are one name and value pair. A prize outside the table is logged with an empty
// name rather than read past the end of kMysteryPrizeNames.
void LogMysteryBoxOpened(eMysteryPrizes prize)
{
    cAnalyticsManager* analytics = cAnalyticsManager::GetInstance();
    if (analytics == nullptr)
        return;
    auto* args = static_cast<Managed::Array<Managed::StringObject*>*>(Managed::ArrayNew(Managed::Corlib().m_String, 2));
    (*args)[0] = MysteryText("Type");
    (*args)[1] = MysteryText(prize >= 0 && prize < kMysteryPrizeCount ? kMysteryPrizeNames[prize] : "");
    analytics->LogEvent(MysteryText("Mystery Box"), args);
}
} // namespace

cMysteryBoxManager::cMysteryBoxManager()
    : m_CurrentList(static_cast<Managed::List<int32_t>*>(Managed::ListNew(Managed::ClassOf<Managed::List<int32_t>>(), 0))),
      m_CurrentPrizeKestroID(MysteryText(""))
{
    for (sPrizeInfo& info : m_PrizeInfos)
        info.Reset();
}

// Keeps one manager across scene loads: a later one destroys its own object while the first is
// still alive.
void cMysteryBoxManager::Awake()
{
    // A manager destroyed with its objects no longer counts as the first.
    if (s_Instance != nullptr && s_Instance != this && OrvexEngine::Ref<cMysteryBoxManager>(s_Instance))
        DestroyImmediate(get_gameObject());
    else
    {
        s_Instance = this;
        DontDestroyOnLoad(get_gameObject());
    }
    for (bool& allowed : m_bPrizesAllowed)
        allowed = true;
}

// Prizes are set up now if the catalogue is there, otherwise by Update as soon as it is. They are
// also rebuilt after each store sync, since that can change names and amounts.
void cMysteryBoxManager::Start()
{
    CalculateTotalPercentage();
    // The store starts its catalogue in its own first frame, which may come after this one.
    if (KestroKit::StoreInfo::VirtualItems()->empty())
        m_bPrizesWaitForCatalogue = true;
    else
        SetupPrizes();
    Quillon::cQuilStoreManager::OnKestroSyncFinished.Add(this, [](Managed::ObjectHeader* target) {
        if (target != nullptr)
            static_cast<cMysteryBoxManager*>(target)->SetupPrizes();
    });
}

// The handler must go before the object does, or the next sync would call into a destroyed
// manager. A duplicate being destroyed leaves s_Instance alone, as it belongs to the other one.
void cMysteryBoxManager::OnDestroy()
{
    Quillon::cQuilStoreManager::OnKestroSyncFinished.Remove(this);
    if (s_Instance == this)
        s_Instance = nullptr;
}

// Handles two separate waits: for the catalogue, and for the delay before the inventory is
// checked. A delay of 0 means no check is pending.
void cMysteryBoxManager::Update()
{
    if (m_bPrizesWaitForCatalogue && !KestroKit::StoreInfo::VirtualItems()->empty())
    {
        m_bPrizesWaitForCatalogue = false;
        SetupPrizes();
    }
    if (m_fShowPopupDelay <= 0.0f)
        return;
    // Never during a run, its intro or a continue offer: the delay waits for them.
    if (const cGameManager* game = cGameManager::GetInstance())
        if (game->IsRunnerMode() || game->IsIntroRunStarted() || game->GetContinueState())
            return;
    m_fShowPopupDelay -= OrvexEngine::Time::get_deltaTime();
    // Fires once per delay. With 0.03 s left and frames of 0.02 s, the value goes to 0.01, then to
    // -0.01, is set to 0 and the check runs.
    if (m_fShowPopupDelay <= 0.0f)
    {
        m_fShowPopupDelay = 0.0f;
        CheckForMysteryBoxesInventory();
    }
}

// A missing table, or one shorter than the prize list, gives 0, which AddMysteryBox treats as a
// prize that cannot be drawn.
float cMysteryBoxManager::PrizePercentage(int32_t prize)
{
    Managed::Array<float>* table = cTweakables::m_MysteryBoxPrizePercentages;
    if (table == nullptr || prize < 0 || prize >= table->m_Length)
        return 0.0f;
    return (*table)[prize];
}

// Relies on the small, medium and large prize of each runner being neighbours in eMysteryPrizes,
// so a new prize must not be put inside one of these ranges. `runner` is left as it was when the
// result is false.
bool cMysteryBoxManager::CollectableRunner(int32_t prize, eRunner& runner)
{
    if (prize >= PRIZE_SMALL_BLOCKYBRISKO_CURRENCY && prize <= PRIZE_LARGE_BLOCKYBRISKO_CURRENCY)
        runner = Brisko_blocky;
    else if (prize >= PRIZE_SMALL_BLOCKYRILEY_CURRENCY && prize <= PRIZE_LARGE_BLOCKYRILEY_CURRENCY)
        runner = AgentRezur_blocky;
    else if (prize >= PRIZE_SMALL_SWIMSUIT_BRISKO_CURRENCY && prize <= PRIZE_LARGE_SWIMSUIT_BRISKO_CURRENCY)
        runner = Brisko_Swimsuit;
    else if (prize >= PRIZE_SMALL_SWIMSUIT_RADIRIZ_CURRENCY && prize <= PRIZE_LARGE_SWIMSUIT_RADIRIZ_CURRENCY)
        runner = RizozeRadiriz_swimsuit;
    else
        return false;
    return true;
}

// Disallowed prizes are left out, just as AddMysteryBox skips them, so the roll's range and the
// sums it is compared with agree.
void cMysteryBoxManager::CalculateTotalPercentage()
{
    m_PercentageTotal = 0.0f;
    for (int32_t i = 0; i < kMysteryPrizeCount; ++i)
        if (m_bPrizesAllowed[i])
            m_PercentageTotal += PrizePercentage(i);
}

// Changes only what it has to: isCurrency is never set to true here, so the caller starts it at
// true and a goods prize turns it off.
void cMysteryBoxManager::GetKestroIDsForPrize(eMysteryPrizes prize, Managed::StringObject*& prizeKestroId,
                                              Managed::StringObject*& givenKestroId, bool& isCurrency)
{
    if (prize < 0 || prize >= kMysteryPrizeCount)
        return;
    prizeKestroId = MysteryText(kPrizeIds[prize].prizeGood);
    if (kPrizeIds[prize].givenGood != nullptr)
    {
        givenKestroId = MysteryText(kPrizeIds[prize].givenGood);
        isCurrency = false;
    }
}

// Fills one entry per prize from the catalogue. It can run repeatedly, because each entry is reset
// first; one whose catalogue item is absent or of another kind stays reset.
void cMysteryBoxManager::SetupPrizes()
{
    for (int32_t i = 0; i < kMysteryPrizeCount; ++i)
    {
        sPrizeInfo& info = m_PrizeInfos[i];
        info.Reset();
        Managed::StringObject* prizeId = MysteryText("");
        Managed::StringObject* givenId = MysteryText("");
        bool isCurrency = true;
        GetKestroIDsForPrize(static_cast<eMysteryPrizes>(i), prizeId, givenId, isCurrency);
        KestroKit::VirtualItem* prizeGood = KestroKit::StoreInfo::GetItemByItemId(Managed::StringToUTF8(prizeId));
        if (Managed::ObjectIsInstance(prizeGood, Managed::ClassOf<KestroKit::PurchasableVirtualItem>()) == nullptr)
            continue;
        auto* purchasable = static_cast<KestroKit::PurchasableVirtualItem*>(prizeGood);
        // The price of the prize good is not charged to anyone: its amount is what the player
        // receives and, for currency prizes, its target item is the currency. If
        // "mystery_prize_drones" were priced at 3 of something, the player would get 3
        // "Standard_Drone", since goods take the item from the table and only the amount from the
        // price.
        auto* price = static_cast<KestroKit::PurchaseWithVirtualItem*>(
            Managed::ObjectIsInstance(purchasable->m_PurchaseType, Managed::ClassOf<KestroKit::PurchaseWithVirtualItem>()));
        if (price == nullptr)
            continue;
        Managed::StringObject* givenItemId = isCurrency ? price->TargetItemId : givenId;
        KestroKit::VirtualItem* given = KestroKit::StoreInfo::GetItemByItemId(Managed::StringToUTF8(givenItemId));
        info.Setup(isCurrency, givenItemId, given->Name, price->Amount);
    }
}

// Writes into the shared tweakables table, so the new chance holds for everything that reads it.
// The total is worked out again at once, because the next roll uses it as its upper end.
void cMysteryBoxManager::SetPrizeChance(int32_t prize, float percentage)
{
    Managed::Array<float>* table = cTweakables::m_MysteryBoxPrizePercentages;
    if (table == nullptr || prize < 0 || prize >= kMysteryPrizeCount || prize >= table->m_Length)
    {
        OrvexEngine::Debug::LogError(MysteryText(
            ("SetPrizeChance: prize " + std::to_string(prize) + " is not one of the 25 mystery prizes").c_str()));
        return;
    }
    (*table)[prize] = percentage;
    CalculateTotalPercentage();
}

// Moves the boxes collected in the run into the store and the statistics, then starts the wait.
// The delay is set even with no new boxes, so boxes already in the inventory get their check too.
// The bool is not used.
void cMysteryBoxManager::ProcessDelayedMysteryBoxes(bool, float delay)
{
    if (m_iDelayedBoxes > 0)
    {
        if (Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance())
            store->GiveItemForFree(MysteryText("Mystery_Box"), m_iDelayedBoxes, MysteryText("Collected mystery box in run."));
        if (cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance())
            stats->IncrementStatAllPeriods(INTSTAT_MYSTERYBOXES_PICKED_UP, m_iDelayedBoxes);
    }
    m_iDelayedBoxes = 0;
    m_fShowPopupDelay = delay;
}

// One draw for each box owned. The balance is read once before the loop; drawing takes nothing
// from it, as PopupFinished removes a box only when its prize is paid.
void cMysteryBoxManager::CheckForMysteryBoxesInventory()
{
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    if (store == nullptr)
        return;
    const int32_t boxes = store->GetItemBalance(MysteryText("Mystery_Box"));
    for (int32_t i = 0; i < boxes; ++i)
        AddMysteryBox();
}

// s_RollForTesting, when set, replaces the random draw, so a test can choose the prize.
float cMysteryBoxManager::RollPrize(float total)
{
    if (s_RollForTesting != nullptr)
        return s_RollForTesting(total);
    return OrvexEngine::Random::Range(0.0f, total);
}

// Weighted draw: walks the prizes, adding up their percentages, and takes the first whose running
// sum passes the roll. With chances 10, 0 and 30 the total is 40; a roll of 5 takes the first,
// while a roll of 10 fails 10 < 10, skips the zero and takes the third at 40.
void cMysteryBoxManager::AddMysteryBox()
{
    const float r = RollPrize(m_PercentageTotal);
    float sum = 0.0f;
    int32_t chosen = -1;
    for (int32_t i = 0; i < kMysteryPrizeCount && chosen < 0; ++i)
    {
        const float percentage = PrizePercentage(i);
        if (percentage <= 0.0f || !m_bPrizesAllowed[i])
            continue;
        sum += percentage;
        if (r < sum)
            chosen = i;
    }
    // Reached when no prize has a chance, for instance with no percentage table; the box then
    // stays in the inventory without a popup.
    if (chosen < 0)
        return;
    eRunner runner = Brisko;
    // A refusal has drawn again already.
    if (CollectableRunner(chosen, runner) && !ShouldGiveCollectable(static_cast<eMysteryPrizes>(chosen), runner))
        return;
    Managed::ListAdd(m_CurrentList, &chosen);
    ShowPopup();
}

// Accepts a costume prize only for a valid runner the player does not own yet. Otherwise it rules
// that prize out, draws again and returns false, so the caller must drop its own pick.
// AddMysteryBox and this method call each other, but the chain ends: each refusal removes one
// prize from the draw, and only the 12 costume prizes can be refused.
bool cMysteryBoxManager::ShouldGiveCollectable(eMysteryPrizes prize, eRunner runner)
{
    cCharacterManager* characters = cCharacterManager::GetInstance();
    if (characters != nullptr && characters->IsValidCharacter(runner) && !characters->IsCharacterOwned(runner))
        return true;
    if (prize >= 0 && prize < kMysteryPrizeCount)
        m_bPrizesAllowed[prize] = false;
    // Must come before the new draw, or the roll could land in the share of the prize just
    // removed.
    CalculateTotalPercentage();
    AddMysteryBox();
    return false;
}

// The current prize is worked out before the popup is opened, so that it is there when the popup
// asks for it.
void cMysteryBoxManager::ShowPopup()
{
    WorkOutCurrentPrize();
    if (cPopupManager* popups = cPopupManager::GetInstance())
        popups->OpenPopup(MysteryText("popup_MysteryBriefcase"));
}

// Copies the front of the queue into the m_CurrentPrize fields. An empty queue changes nothing, so
// after the last box the fields still describe the prize just given.
void cMysteryBoxManager::WorkOutCurrentPrize()
{
    if (GetCurrentBoxCount() == 0)
        return;
    const int32_t prize = *static_cast<int32_t*>(Managed::ListElementAddress(m_CurrentList, 0));
    m_CurrentMysteryPrize = static_cast<eMysteryPrizes>(prize);
    if (prize < 0 || prize >= kMysteryPrizeCount)
        return;
    m_CurrentPrizeAmount = m_PrizeInfos[prize].iAmount;
    m_CurrentPrizeKestroID = m_PrizeInfos[prize].PrizeKestroID;
}

void cMysteryBoxManager::GiveCurrentPrize()
{
    if (Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance())
        store->GiveItemForFree(m_CurrentPrizeKestroID, m_CurrentPrizeAmount, MysteryText("Mystery Box Prize"));
}

// Settles the box on show. Logging and paying use the current prize, so they come before the queue
// moves on and WorkOutCurrentPrize replaces it.
void cMysteryBoxManager::PopupFinished()
{
    LogMysteryBoxOpened(m_CurrentMysteryPrize);
    GiveCurrentPrize();
    if (cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance())
        stats->IncrementStatAllPeriods(INSTAT_MYSTERYBOXES_OPENED, 1);
    if (GetCurrentBoxCount() > 0)
    {
        // Removes the front entry by shifting the others down: 4, 22, 7 becomes 22, 7.
        for (int32_t i = 1; i < m_CurrentList->m_Size; ++i)
            *static_cast<int32_t*>(Managed::ListElementAddress(m_CurrentList, i - 1)) =
                *static_cast<int32_t*>(Managed::ListElementAddress(m_CurrentList, i));
        --m_CurrentList->m_Size;
        // List enumerators compare this number to notice a change, and an edit made directly on
        // the elements has to raise it by hand.
        ++m_CurrentList->m_Version;
    }
    // The box leaves the inventory only now, so one whose popup was never finished is still owned
    // and can be drawn for again.
    if (Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance())
        store->TakeItem(MysteryText("Mystery_Box"), 1, MysteryText(""));
    // Raised before the next prize is loaded, so listeners still find the one just given in the
    // current fields.
    OnMysteryRewardGiven.Raise();
    WorkOutCurrentPrize();
}

// Unlocks are looked at only after the last queued box, when all the costume currency of this
// round has been paid. The dismissed event is raised for every box.
void cMysteryBoxManager::PopupHidden()
{
    if (GetCurrentBoxCount() == 0)
        if (cCharacterManager* characters = cCharacterManager::GetInstance())
            characters->CheckUnlockableCharacters();
    OnMysteryRewardDismissed.Raise();
}

// Gives the title in the plural by adding an "s" unless it already ends in one: "Drone" becomes
// "Drones" and "Gems" stays. For a prize outside the range, both outputs keep the caller's values.
void cMysteryBoxManager::GetPrizeDetails(eMysteryPrizes prize, Managed::StringObject*& title, int32_t& amount)
{
    if (prize < 0 || prize >= kMysteryPrizeCount)
        return;
    const sPrizeInfo& info = m_PrizeInfos[prize];
    amount = info.iAmount;
    std::string text = info.Title != nullptr ? Managed::StringToUTF8(info.Title) : std::string();
    if (text.empty() || text.back() != 's')
        text += "s";
    title = MysteryText(text.c_str());
}

void cMysteryBoxManager::RegisterManagedClass()
{
    using namespace Managed;
    using C = cMysteryBoxManager;
    const uint16_t state = kFieldPrivate | kFieldNotSerialized;
    // The enum's class is requested first, because a field and a method parameter registered below
    // are of that type.
    ClassOf<eMysteryPrizes>();
    ClassBuilder<C>(kGameAssemblyFileName, "", "cMysteryBoxManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_PercentageTotal", &C::m_PercentageTotal, state)
        .Field("m_CurrentList", &C::m_CurrentList, state)
        .Field("m_CurrentPrizeAmount", &C::m_CurrentPrizeAmount, state)
        .Field("m_CurrentPrizeKestroID", &C::m_CurrentPrizeKestroID, state)
        .Field("m_CurrentMysteryPrize", &C::m_CurrentMysteryPrize, state)
        .Field("m_iDelayedBoxes", &C::m_iDelayedBoxes, state)
        .Field("m_fShowPopupDelay", &C::m_fShowPopupDelay, state)
        .StaticField("m_Instance", &C::s_Instance, kFieldPrivate)
        .Method<&C::Awake>("Awake", kMethodPrivate)
        .Method<&C::Start>("Start", kMethodPrivate)
        .Method<&C::Update>("Update", kMethodPrivate)
        .Method<&C::OnDestroy>("OnDestroy", kMethodPrivate)
        .Method<&C::GetCurrentBoxCount>("GetCurrentBoxCount")
        .Method<&C::CalculateTotalPercentage>("CalculateTotalPercentage")
        .Method<&C::SetupPrizes>("SetupPrizes")
        .Method<&C::SetPrizeChance>("SetPrizeChance")
        .Method<&C::AddDelayedMysteryBox>("AddDelayedMysteryBox")
        .Method<&C::ProcessDelayedMysteryBoxes>("ProcessDelayedMysteryBoxes")
        .Method<&C::CheckForMysteryBoxesInventory>("CheckForMysteryBoxesInventory")
        .Method<&C::AddMysteryBox>("AddMysteryBox")
        .Method<&C::ShouldGiveCollectable>("ShouldGiveCollectable")
        .Method<&C::ShowPopup>("ShowPopup")
        .Method<&C::WorkOutCurrentPrize>("WorkOutCurrentPrize")
        .Method<&C::GiveCurrentPrize>("GiveCurrentPrize")
        .Method<&C::PopupFinished>("PopupFinished")
        .Method<&C::PopupHidden>("PopupHidden")
        .Done();
}
