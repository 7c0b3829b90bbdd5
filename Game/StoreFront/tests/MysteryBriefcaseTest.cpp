// The mystery briefcase over the game's catalogue and the real store and popup managers: the draw
// over the prize table with r put in by the test (its exact boundaries, the collectable pieces of
// owned characters, the chances), the hand-over after a run and its delay, the reveal's effects in
// their order, the texts, and the popup's taps, states and music.

#include "Game/Economy/tests/EconomyTestSupport.h"

#include "Game/Run/GameManager.h"
#include "Game/Run/Tweakables.h"
#include "Game/Services/AnalyticsManager.h"
#include "Game/StoreFront/CharacterManager.h"
#include "Game/StoreFront/MysteryBox3DObject.h"
#include "Game/StoreFront/PopupMysteryBox.h"
#include "Game/StoreFront/PopupMysteryBriefcase.h"
#include "Game/StoreFront/StorePopupController.h"
#include "Game/Social/FacebookManager.h"
#include "Game/UI/MysteryBoxInfoBox.h"
#include "Game/UI/PopupManager.h"
#include "Game/UI/tests/PopupStaticsTestSupport.h"
#include "Game/World/AudioManager.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/TextComponents/TextComponents.h"
#include "ScriptApi/AnimationClasses.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/TransformInternalCalls.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"

#include <cmath>
#include <vector>

namespace
{
// The roll is installed as a plain function pointer, which cannot carry the fixture with it, so
// its input and its record live in function-local statics that ClearStatics empties.
std::vector<float>& MysteryRolls()
{
    static std::vector<float> s_Rolls;
    return s_Rolls;
}
// The totals each draw was made over.
std::vector<float>& MysteryRolledTotals()
{
    // The length of this list doubles as the position in the rolls, so clearing it also starts the
    // sequence again from the first r.
    static std::vector<float> s_Totals;
    return s_Totals;
}
// The test's r in turn, the last one again once they run out.
float MysteryTestRoll(float total)
{
    // The total is recorded first, so the position is the new size less one: 0 for the first draw
    // after a clear.
    MysteryRolledTotals().push_back(total);
    const size_t at = MysteryRolledTotals().size() - 1;
    // With rolls {40, 40} a third draw has position 2, past the end, and gets the last 40 again.
    // With no rolls at all it gets 0, which lands on the first prize that can be drawn.
    return MysteryRolls().empty() ? 0.0f : MysteryRolls()[at < MysteryRolls().size() ? at : MysteryRolls().size() - 1];
}

// The fixture wires store, statistics, analytics, audio, popup manager and box manager together by
// hand. Tests either draw at once through Draw or go through the hand-over after a run, then read
// the waiting prizes with Drawn and the queued popups with QueuedPopups.
class MysteryBriefcaseTest : public EconomyTest
{
protected:
    void SetUp() override
    {
        EconomyTest::SetUp();
        // An error raised by script code while the world is built is caught and reported with its
        // class and message. An ASSERT inside SetUpWorld only returns from that function, but it
        // is still a fatal failure, so GoogleTest does not run the test body.
        const StoreKitScriptTests::RaisedError raised = StoreKitScriptTests::CatchRaised([&] { SetUpWorld(); });
        ASSERT_FALSE(raised.Raised()) << raised.m_Class << ": " << raised.m_Message;
    }
    void SetUpWorld()
    {
        RegisterTransformInternalCalls();
        RegisterAnimationInternalCalls();
        // Clearing here as well as in TearDown means the world does not depend on what an earlier
        // test left in the statics.
        ClearStatics();
        StartQuilStore();
        MonoManager* mono = GetMonoManagerPtr();
        ASSERT_NE(mono, nullptr);
        ScriptComponentTest::ListImages(*mono, {kUiAssemblyFileName, kTextComponentsAssemblyFileName, kGameAssemblyFileName});
        // The images' loading put its own log hook in place.
        SetLogMessageHook(&StoreKitScriptTests::RecordLine);
        m_Store = MakeStoreManager("Store manager");
        Quillon::cQuilStoreManager::m_Instance = m_Store;
        // The built-in prize chances, put back after each test.
        Managed::ClassOf<cTweakables>();
        // Asking for the class on the line before is done for its effect: the static table of
        // chances has to exist before it can be copied.
        ASSERT_NE(cTweakables::m_MysteryBoxPrizePercentages, nullptr);
        // SetPrizeChance writes into this static table, which outlives the test, so each value is
        // kept here and written back by TearDown.
        for (int i = 0; i < kMysteryPrizeCount; ++i)
            m_Chances.push_back((*cTweakables::m_MysteryBoxPrizePercentages)[i]);
        m_Stats = UseStats();
        m_Analytics = New<cAnalyticsManager>();
        cAnalyticsManager::s_Instance = m_Analytics;
        m_Game = New<cGameManager>();
        m_Audio = Make<cAudioManager>("Audio");
        // The popup's music and sounds are checked on this audio manager, which is reached through
        // the game manager, so it is attached before the game manager becomes the instance.
        m_Game->m_AudioManager = m_Audio;
        cGameManager::s_Instance = m_Game;
        // The popup manager with the briefcase popup registered under its object name.
        m_Popups = Make<cPopupManager>("Popups");
        m_Popups->m_PopupsAttachedTo = m_Popups->get_transform();
        // The box manager queues its popup under exactly this name, and QueuedPopups counts the
        // same string.
        m_Popup = Make<cPopupMysteryBox>("popup_MysteryBriefcase");
        // The popup is parented below the manager's attach transform before InitialisePopups runs,
        // since that call is what registers it.
        m_Popup->get_transform()->SetParent(m_Popups->get_transform(), false);
        m_Popup->m_MessageText = Make<TMPro::TextMeshProUGUI>("Message");
        m_Popup->m_TapToContinueText = Make<TMPro::TextMeshProUGUI>("Hint");
        m_Briefcase = Make<cMysteryBox3DObject>("Briefcase");
        m_Popup->m_3DBriefcase = m_Briefcase;
        m_Popups->InitialisePopups();
        m_Boxes = Make<cMysteryBoxManager>("Mystery boxes");
        // The tests work on m_Boxes while the game code asks for GetInstance, so both must be the
        // same object for the checks to mean anything.
        ASSERT_EQ(cMysteryBoxManager::GetInstance(), m_Boxes);
        // From here on r comes from the test and not from chance. It is set before the first
        // frame, so no draw can take place without it.
        cMysteryBoxManager::s_RollForTesting = &MysteryTestRoll;
        Step(); // the manager's Start builds its table
    }
    void TearDown() override
    {
        // Both guards are for a set-up that stopped early. If the chances were never copied,
        // m_Chances is empty and there is nothing to write back.
        if (!m_Chances.empty() && cTweakables::m_MysteryBoxPrizePercentages != nullptr)
            for (int i = 0; i < kMysteryPrizeCount; ++i)
                (*cTweakables::m_MysteryBoxPrizePercentages)[i] = m_Chances[static_cast<size_t>(i)];
        // The static pointers are dropped before the base tears the world down, while the objects
        // behind them still exist.
        ClearStatics();
        EconomyTest::TearDown();
    }
    static void ClearStatics()
    {
        cMysteryBoxManager::s_Instance = nullptr;
        cMysteryBoxManager::s_RollForTesting = nullptr;
        cMysteryBoxManager::OnMysteryRewardGiven.Clear();
        cCharacterManager::s_Instance = nullptr;
        cAnalyticsManager::s_Instance = nullptr;
        cAnalyticsManager::LoggedEvents().clear();
        UITest::ResetPopupStatics();
        // Rolls and totals are emptied together, as the number of totals decides which roll comes
        // next.
        MysteryRolls().clear();
        MysteryRolledTotals().clear();
    }

    template <typename T>
    T* New()
    {
        T* object = static_cast<T*>(Managed::ObjectNewConstructed(Managed::ClassOf<T>()));
        // These objects belong to no game object in the scene, and a pointer in the fixture is
        // nothing the garbage collector can see. The handle is what keeps them alive.
        m_Handles.push_back(Managed::GCHandleNew(object));
        return object;
    }

    // The game's character manager with the catalogue ids of the four collectable characters.
    cCharacterManager* Characters()
    {
        auto* characters = Make<cCharacterManager>("Characters");
        // Only the tests that call this have a character manager. In the others the instance stays
        // null, and every collectable piece drawn there is refused.
        cCharacterManager::s_Instance = characters;
        auto* ids = static_cast<Managed::Array<Managed::StringObject*>*>(Managed::ArrayNew(Managed::Corlib().m_String, CHARACTER_COUNT));
        // A new array of references starts out all null, so each entry first gets an empty string.
        // Characters outside the four then have an id that can be read, though it names no item.
        for (int i = 0; i < CHARACTER_COUNT; ++i)
            (*ids)[i] = S("");
        (*ids)[Brisko_blocky] = S("Character_Blocky_Brisko");
        (*ids)[AgentRezur_blocky] = S("Character_Blocky_Rezur");
        (*ids)[Brisko_Swimsuit] = S("Character_Swimsuit_Brisko");
        (*ids)[RizozeRadiriz_swimsuit] = S("Character_Bikini_Radiriz");
        characters->m_CharacterItemIDs = ids;
        return characters;
    }

    int Balance(const char* itemId) { return m_Store->GetItemBalance(S(itemId)); }
    void Give(const char* itemId, int amount)
    {
        m_Store->GiveItemForFree(S(itemId), amount, S("test"));
        // The store's balances change a frame after the request, so without this step the caller
        // would still read the old amount.
        Step();
    }
    // Copies the prizes still waiting, oldest first. While a prize is waiting, the first entry is
    // the one the popup is about to reveal.
    std::vector<int> Drawn() const
    {
        std::vector<int> drawn;
        for (int i = 0; i < m_Boxes->GetCurrentBoxCount(); ++i)
            drawn.push_back(*static_cast<int32_t*>(Managed::ListElementAddress(m_Boxes->m_CurrentList, i)));
        return drawn;
    }
    int QueuedPopups() const
    {
        int queued = 0;
        // Each comparison adds 0 or 1, so other popups in the queue are passed over and do not
        // disturb the count.
        for (int i = 0; i < m_Popups->m_PopupQueue->m_Size; ++i)
            queued += T(*static_cast<Managed::StringObject**>(Managed::ListElementAddress(m_Popups->m_PopupQueue, i))) ==
                      "popup_MysteryBriefcase";
        return queued;
    }
    // Only the waiting prizes, the popup queue and the recorded totals are forgotten. Prizes
    // already ruled out and the reduced total stay as they are, which the test of owned characters
    // relies on.
    void ForgetDraws()
    {
        Managed::ListClear(m_Boxes->m_CurrentList);
        Managed::ListClear(m_Popups->m_PopupQueue);
        MysteryRolledTotals().clear();
    }
    // Draws with the given r in turn.
    void Draw(std::vector<float> rolls)
    {
        MysteryRolls() = std::move(rolls);
        // Clearing the totals makes the first draw of this call take the first r given, whatever
        // was drawn before.
        MysteryRolledTotals().clear();
        // This draws at once, without the hand-over and its delay, and adds no briefcase to the
        // store. One call can roll several times when a piece is refused.
        m_Boxes->AddMysteryBox();
    }
    static std::string Events()
    {
        // Flattens the events into one string, so a single comparison checks their number, order,
        // names and pairs. One event reads "Mystery Box: Type=PRIZE_AIRDROPS|".
        std::string all;
        for (const cAnalyticsManager::sLoggedEvent& event : cAnalyticsManager::LoggedEvents())
        {
            all += event.m_Name + ":";
            for (const auto& [key, value] : event.m_Pairs)
                all += " " + key + "=" + value;
            all += "|";
        }
        return all;
    }
    static std::string Shown(const OrvexEngine::Ref<TMPro::TextMeshProUGUI>& text) { return T(text->get_text()); }
    static bool Active(const OrvexEngine::Ref<TMPro::TextMeshProUGUI>& text) { return text->get_gameObject()->get_activeSelf(); }

    Quillon::cQuilStoreManager* m_Store = nullptr;
    cSaveDataComponent_Stats* m_Stats = nullptr;
    cAnalyticsManager* m_Analytics = nullptr;
    cGameManager* m_Game = nullptr;
    cAudioManager* m_Audio = nullptr;
    cPopupManager* m_Popups = nullptr;
    cPopupMysteryBox* m_Popup = nullptr;
    cMysteryBox3DObject* m_Briefcase = nullptr;
    cMysteryBoxManager* m_Boxes = nullptr;
    // The chances as they were before the test. The list is also what the table is compared with
    // after a refused change.
    std::vector<float> m_Chances;
};
} // namespace

// ---- the draw

TEST_F(MysteryBriefcaseTest, TheDrawOverTheDefaultTableMeetsItsBoundariesExactly)
{
    // The chances add up to 95 and not 100, so they work as weights against their own total, and r
    // runs from 0 up to that total.
    ASSERT_EQ(m_Boxes->m_PercentageTotal, 95.0f);
    Give("Mystery_Box", 1);
    // A range includes its lower edge and excludes its upper one. The first prize covers 0 up to
    // 7, so 6.99 still lands on it while 7 is already the second. By the same rule 95 lies past
    // the last range and gives no prize.
    const struct
    {
        float r;
        int prize; // -1: none
    } cases[] = {
        {0.0f, PRIZE_TIER1_GEMS_CURRENCY},     {6.99f, PRIZE_TIER1_GEMS_CURRENCY}, {7.0f, PRIZE_TIER2_GEMS_CURRENCY},
        {32.25f, PRIZE_SMALL_MICROFILMS_CURRENCY}, {74.25f, PRIZE_AIRDROPS},       {94.99f, PRIZE_STANDARD_DRONE},
        {95.0f, -1},
    };
    for (const auto& c : cases)
    {
        // The list must be empty before each case, or the current prize would stay the one from
        // the case before.
        ForgetDraws();
        Draw({c.r});
        // There is exactly one entry even for r = 95, so a roll that hits nothing is not repeated.
        EXPECT_EQ(MysteryRolledTotals(), std::vector<float>{95.0f}) << c.r;
        if (c.prize < 0)
        {
            EXPECT_TRUE(Drawn().empty()) << c.r;
            EXPECT_EQ(QueuedPopups(), 0) << c.r;
        }
        else
        {
            EXPECT_EQ(Drawn(), std::vector<int>{c.prize}) << c.r;
            EXPECT_EQ(QueuedPopups(), 1) << c.r;
            // With nothing waiting before it, the drawn prize becomes the current one at once.
            EXPECT_EQ(m_Boxes->m_CurrentMysteryPrize, c.prize) << c.r;
        }
        // Drawing never takes the briefcase.
        EXPECT_EQ(Balance("Mystery_Box"), 1) << c.r;
    }
}

TEST_F(MysteryBriefcaseTest, APieceOfAnOwnedCharacterIsNoLongerDrawnAndTheDrawRunsAgain)
{
    cCharacterManager* characters = Characters();
    ASSERT_TRUE(characters->IsValidCharacter(Brisko_blocky));
    ASSERT_TRUE(characters->IsValidCharacter(AgentRezur_blocky));
    // Owning the character means holding its item in the store, and this gift is what makes
    // Brisko's pieces refused.
    Give("Character_Blocky_Brisko", 1);
    // 40 lands on Brisko's blocks (34.25 to 51.75); over the 77.5 left it lands on Rezur's.
    Draw({40.0f, 40.0f});
    // The refused piece had a chance of 17.5 (51.75 less 34.25), which leaves 77.5 of the 95. The
    // ranges behind it move down by as much, so Rezur's blocks now start at 34.25 and the second
    // 40 falls on them.
    EXPECT_EQ(MysteryRolledTotals(), (std::vector<float>{95.0f, 77.5f}));
    // The refusal is remembered in the box manager's table, so the piece costs one extra roll once
    // and not in each later draw.
    EXPECT_FALSE(m_Boxes->m_bPrizesAllowed[PRIZE_SMALL_BLOCKYBRISKO_CURRENCY]);
    EXPECT_EQ(m_Boxes->m_PercentageTotal, 77.5f);
    EXPECT_EQ(Drawn(), std::vector<int>{PRIZE_SMALL_BLOCKYRILEY_CURRENCY});
    EXPECT_EQ(QueuedPopups(), 1);
    // It stays out of later draws.
    ForgetDraws();
    // This is exactly the edge where Brisko's blocks used to begin and where Rezur's begin now.
    Draw({34.25f});
    EXPECT_EQ(Drawn(), std::vector<int>{PRIZE_SMALL_BLOCKYRILEY_CURRENCY});
}

TEST_F(MysteryBriefcaseTest, WithEveryPieceRefusedTheDrawsEndAfterTwelveRefusals)
{
    // Only the twelve pieces can be drawn, and no character manager vouches for any of them.
    for (int prize = 0; prize < kMysteryPrizeCount; ++prize)
        m_Boxes->SetPrizeChance(prize, prize >= PRIZE_SMALL_BLOCKYBRISKO_CURRENCY && prize <= PRIZE_LARGE_SWIMSUIT_RADIRIZ_CURRENCY ? 1.0f : 0.0f);
    // Twelve chances of 1 and all others 0 make a total of 12, so each refusal takes exactly 1
    // away.
    ASSERT_EQ(m_Boxes->m_PercentageTotal, 12.0f);
    // With r at 0 each roll lands on the first piece still allowed, so the pieces are refused one
    // after the other.
    Draw({0.0f});
    // The totals run 12, 11 and so on down to 1, which makes twelve refusals. The thirteenth roll
    // is over a total of 0, finds nothing, and ends the draw, so the repetition cannot go on
    // without end.
    EXPECT_EQ(MysteryRolledTotals().size(), 13u);
    EXPECT_EQ(MysteryRolledTotals().back(), 0.0f);
    for (int prize = PRIZE_SMALL_BLOCKYBRISKO_CURRENCY; prize <= PRIZE_LARGE_SWIMSUIT_RADIRIZ_CURRENCY; ++prize)
        EXPECT_FALSE(m_Boxes->m_bPrizesAllowed[prize]) << prize;
    EXPECT_TRUE(Drawn().empty());
    EXPECT_EQ(QueuedPopups(), 0);
}

TEST_F(MysteryBriefcaseTest, PrizeChancesOutsideTheTableAreRefusedAndTheOthersChangeTheTotal)
{
    // Lines logged during set-up are dropped, so the count further down covers only the calls made
    // in this test.
    Lines().clear();
    // One number beyond the table's end and one before its start. Both calls must leave the total
    // and every stored chance untouched.
    for (int prize : {25, -1})
    {
        m_Boxes->SetPrizeChance(prize, 1.0f);
        EXPECT_EQ(m_Boxes->m_PercentageTotal, 95.0f) << prize;
    }
    for (int i = 0; i < kMysteryPrizeCount; ++i)
        EXPECT_EQ((*cTweakables::m_MysteryBoxPrizePercentages)[i], m_Chances[static_cast<size_t>(i)]) << i;
    int errors = 0;
    // Adds 1 for each line with the message, so the expected 2 means one error for each refused
    // call.
    for (const StoreKitScriptTests::LoggedLine& line : Lines())
        errors += line.m_Text.find("SetPrizeChance: prize") != std::string::npos;
    EXPECT_EQ(errors, 2);
    m_Boxes->SetPrizeChance(PRIZE_AIRDROPS, 0.0f);
    // The airdrop's chance was 5.75, and 95 less 5.75 is 89.25. The total follows the change at
    // once, without the table being built again.
    EXPECT_EQ(m_Boxes->m_PercentageTotal, 89.25f);
    // The change goes into the static table itself, which is why the fixture has to put the
    // chances back.
    EXPECT_EQ((*cTweakables::m_MysteryBoxPrizePercentages)[PRIZE_AIRDROPS], 0.0f);
    // A prize of chance 0 is skipped: 74.25 now lands on the drone.
    Draw({74.25f});
    EXPECT_EQ(Drawn(), std::vector<int>{PRIZE_STANDARD_DRONE});
}

TEST_F(MysteryBriefcaseTest, ThePrizeTableComesFromTheCatalogue)
{
    // The rows take both kinds of prize: a currency, where the id names the currency and the
    // amount is how much of it is given, and a single item.
    const struct
    {
        eMysteryPrizes prize;
        bool currency;
        const char* id;
        const char* title;
        int amount;
    } cases[] = {
        {PRIZE_TIER1_GEMS_CURRENCY, true, "currency_gems", "Diamonds", 100},
        {PRIZE_TIER7_GEMS_CURRENCY, true, "currency_gems", "Diamonds", 100000},
        {PRIZE_MEDIUM_BLOCKYRILEY_CURRENCY, true, "currency_blockyriley", "Rezur Blocks", 3},
        {PRIZE_5X_MULTIPLIERS, false, "5X_Multiplier", "+5 Multiplier", 1},
        {PRIZE_STANDARD_DRONE, false, "Standard_Drone", "Drone", 1},
    };
    for (const auto& c : cases)
    {
        // The table was filled in the manager's first frame, at the end of SetUpWorld, and is only
        // read here.
        const sPrizeInfo& info = m_Boxes->m_PrizeInfos[c.prize];
        EXPECT_EQ(info.bIsCurrency, c.currency) << c.prize;
        EXPECT_EQ(T(info.PrizeKestroID), c.id) << c.prize;
        EXPECT_EQ(T(info.Title), c.title) << c.prize;
        EXPECT_EQ(info.iAmount, c.amount) << c.prize;
    }
    // The ids asked for: a currency prize leaves the flag and the given id as they were.
    Managed::StringObject* prizeId = S("");
    // The text "kept" and the flag set to true are marks: if the call wrote to either of them for
    // a currency prize, the checks would show it.
    Managed::StringObject* givenId = S("kept");
    bool currency = true;
    cMysteryBoxManager::GetKestroIDsForPrize(PRIZE_TIER3_GEMS_CURRENCY, prizeId, givenId, currency);
    EXPECT_EQ(T(prizeId), "mystery_prize_tier3_gems_currency");
    EXPECT_EQ(T(givenId), "kept");
    EXPECT_TRUE(currency);
    // For an item prize all three outputs are written, so the id is replaced and the flag turns
    // false.
    cMysteryBoxManager::GetKestroIDsForPrize(PRIZE_AIRDROPS, prizeId, givenId, currency);
    EXPECT_EQ(T(prizeId), "mystery_prize_airdrops");
    EXPECT_EQ(T(givenId), "Boost_AirDrop");
    EXPECT_FALSE(currency);
    // The number one past the last prize changes nothing, so the prize id is still the airdrop's
    // from the call before.
    cMysteryBoxManager::GetKestroIDsForPrize(static_cast<eMysteryPrizes>(kMysteryPrizeCount), prizeId, givenId, currency);
    EXPECT_EQ(T(prizeId), "mystery_prize_airdrops");
}

// ---- the hand-over and the reveal

TEST_F(MysteryBriefcaseTest, BriefcasesOfARunAreHandedOverAndDrawnOnlyOutsideTheRun)
{
    const int before = Balance("Mystery_Box");
    // Picking a briefcase up during a run only notes it. It reaches the store and the statistics
    // when ProcessDelayedMysteryBoxes is called.
    m_Boxes->AddDelayedMysteryBox();
    m_Boxes->AddDelayedMysteryBox();
    m_Boxes->ProcessDelayedMysteryBoxes(false, 0.5f);
    Step();
    EXPECT_EQ(Balance("Mystery_Box"), before + 2);
    // Each period counts the pick-ups on its own, so both briefcases must show in every one of
    // them.
    for (int period = 0; period < STATPERIOD_COUNT; ++period)
        EXPECT_EQ(m_Stats->GetIntStat(INTSTAT_MYSTERYBOXES_PICKED_UP, static_cast<eStatPeriod>(period)), 2) << period;
    // The rolls are set directly because these draws are made by the manager in its own frames and
    // not through Draw. The single 0 serves both draws, as the last r is used again.
    MysteryRolls() = {0.0f};
    // Each of these holds the delay where it is.
    bool* const holds[] = {&m_Game->m_bRunnerMode, &m_Game->m_bIntroRunStarted, &m_Game->m_bContinueMode};
    // The flags are set one at a time, so each is shown to hold the draw back by itself.
    for (bool* hold : holds)
    {
        *hold = true;
        // The delay is read after the flag is set and must be the same 60 frames later, so the
        // time spent in a run does not count towards it.
        const float delay = m_Boxes->m_fShowPopupDelay;
        Step(60);
        EXPECT_EQ(m_Boxes->m_fShowPopupDelay, delay);
        EXPECT_TRUE(Drawn().empty());
        *hold = false;
    }
    // With no flag set the 40 frames use up the rest of the delay, and both briefcases are then
    // drawn together, each with its own popup in the queue.
    Step(40);
    EXPECT_EQ(m_Boxes->m_fShowPopupDelay, 0.0f);
    EXPECT_EQ(Drawn(), (std::vector<int>{PRIZE_TIER1_GEMS_CURRENCY, PRIZE_TIER1_GEMS_CURRENCY}));
    EXPECT_EQ(QueuedPopups(), 2);
    EXPECT_EQ(Balance("Mystery_Box"), before + 2);
}

TEST_F(MysteryBriefcaseTest, TheRevealGivesThePrizeTakesABriefcaseAndMakesTheNextPrizeCurrent)
{
    Give("Mystery_Box", 2);
    const int airdrops = Balance("Boost_AirDrop");
    // The airdrop's range starts at 74.25 and is 5.75 wide, so 75 lands in it. The second draw
    // only waits behind it and does not change the current prize.
    Draw({75.0f});
    Draw({0.0f});
    ASSERT_EQ(Drawn(), (std::vector<int>{PRIZE_AIRDROPS, PRIZE_TIER1_GEMS_CURRENCY}));
    ASSERT_EQ(m_Boxes->m_CurrentMysteryPrize, PRIZE_AIRDROPS);
    EXPECT_EQ(T(m_Boxes->m_CurrentPrizeKestroID), "Boost_AirDrop");
    EXPECT_EQ(m_Boxes->m_CurrentPrizeAmount, 1);
    // What had happened when the given event was raised.
    static std::string s_AtGiven;
    // The callback captures nothing and so writes to a static. That keeps its value if the test is
    // run again in the same process, hence the clearing.
    s_AtGiven.clear();
    cMysteryBoxManager::OnMysteryRewardGiven.Add(nullptr, [](Managed::ObjectHeader*) {
        cMysteryBoxManager* boxes = cMysteryBoxManager::GetInstance();
        // The store's balances change as its kit reports, the next frame.
        s_AtGiven = std::to_string(boxes->GetCurrentBoxCount()) + " waiting, current " + std::to_string(boxes->m_CurrentMysteryPrize) +
                    ", opened " +
                    std::to_string(cSaveDataComponent_Stats::GetInstance()->GetIntStat(INSTAT_MYSTERYBOXES_OPENED, STATPERIOD_ALL_TIME)) +
                    ", events " + std::to_string(cAnalyticsManager::LoggedEvents().size());
    });
    m_Boxes->PopupFinished();
    EXPECT_EQ(Events(), "Mystery Box: Type=PRIZE_AIRDROPS|");
    // When the event is raised, the prize is already off the waiting list and both the statistic
    // and the analytics event are done, but the current prize is still the one being given. A
    // listener can therefore read which prize it was.
    EXPECT_EQ(s_AtGiven, "1 waiting, current " + std::to_string(PRIZE_AIRDROPS) + ", opened 1, events 1");
    for (int period = 0; period < STATPERIOD_COUNT; ++period)
        EXPECT_EQ(m_Stats->GetIntStat(INSTAT_MYSTERYBOXES_OPENED, static_cast<eStatPeriod>(period)), 1) << period;
    Step();
    EXPECT_EQ(Balance("Boost_AirDrop"), airdrops + 1);
    // The briefcase is taken at the reveal and not at the draw: two were given and one is left.
    EXPECT_EQ(Balance("Mystery_Box"), 1);
    EXPECT_EQ(Drawn(), std::vector<int>{PRIZE_TIER1_GEMS_CURRENCY});
    // After the event the next waiting prize has moved up, with its id and amount, ready for the
    // next popup.
    EXPECT_EQ(m_Boxes->m_CurrentMysteryPrize, PRIZE_TIER1_GEMS_CURRENCY);
    EXPECT_EQ(T(m_Boxes->m_CurrentPrizeKestroID), "currency_gems");
    EXPECT_EQ(m_Boxes->m_CurrentPrizeAmount, 100);
}

TEST_F(MysteryBriefcaseTest, TheLastHiddenPopupChecksTheCollectedPiecesAndEveryOneReportsTheDismissal)
{
    cCharacterManager* characters = Characters();
    auto* unlockable = static_cast<Managed::Array<int32_t>*>(Managed::ArrayNew(Managed::Corlib().m_Int32, 1));
    (*unlockable)[0] = AgentRezur_blocky;
    characters->m_UnlockableChars = unlockable;
    // These are the pieces for Rezur, the only character in the unlockable list, so a check of the
    // collected pieces has one it can find.
    Give("currency_blockyriley", 100);
    static int s_Dismissed;
    s_Dismissed = 0;
    cMysteryBoxManager::OnMysteryRewardDismissed.Add(nullptr, [](Managed::ObjectHeader*) { ++s_Dismissed; });
    Draw({0.0f});
    // A different character is put in as a mark. As long as it stays there, the check has not run.
    characters->m_CollectableRunnerToUnlock = Brisko;
    // A prize still waits: no check.
    m_Boxes->PopupHidden();
    EXPECT_EQ(characters->m_CollectableRunnerToUnlock, Brisko);
    // The dismissal is reported on each hidden popup, whether or not the check of the pieces
    // follows.
    EXPECT_EQ(s_Dismissed, 1);
    // Finishing the popup takes the last prize off the list, which is the condition for the check
    // in the next PopupHidden.
    m_Boxes->PopupFinished();
    m_Boxes->PopupHidden();
    EXPECT_EQ(characters->m_CollectableRunnerToUnlock, AgentRezur_blocky);
    EXPECT_EQ(s_Dismissed, 2);
}

// ---- the texts and the popup

TEST_F(MysteryBriefcaseTest, PrizeDetailsAreInThePluralAndThePopupMessageInTheSingularForOne)
{
    Managed::StringObject* title = S("");
    int amount = 0;
    m_Boxes->GetPrizeDetails(PRIZE_STANDARD_DRONE, title, amount);
    // The title is plural although the amount is 1: this call gives the general name of the prize,
    // and only the popup's message fits the wording to the amount.
    EXPECT_EQ(T(title), "Drones");
    EXPECT_EQ(amount, 1);
    m_Boxes->GetPrizeDetails(PRIZE_TIER1_GEMS_CURRENCY, title, amount);
    EXPECT_EQ(T(title), "Diamonds");
    EXPECT_EQ(amount, 100);

    const struct
    {
        int amount;
        const char* id;
        const char* message;
    } cases[] = {
        {1, "currency_blockyriley", "1 Rezur Block"},
        {3, "currency_swimsuitradiriz", "3 Radiriz Summer Token"},
        {3, "currency_blockyriley", "3 Rezur Blocks"},
        {0, "currency_gems", "0 Diamond"},
    };
    for (const auto& c : cases)
    {
        // The current prize is set by hand, so each wording can be tried without drawing a prize
        // of that amount.
        m_Boxes->m_CurrentPrizeAmount = c.amount;
        m_Boxes->m_CurrentPrizeKestroID = S(c.id);
        m_Popup->PrizeTextSetup();
        EXPECT_EQ(Shown(m_Popup->m_MessageText), c.message);
    }
}

TEST_F(MysteryBriefcaseTest, TheInfoPopupShowsTheSamplePrizesAndTheJackpot)
{
    auto* info = Make<cPopupMysteryBriefcase>("popup_MysteryBriefcaseInfo");
    info->m_JackpotTitleText = Make<TMPro::TextMeshProUGUI>("Jackpot title");
    info->m_JackpotAmountText = Make<TMPro::TextMeshProUGUI>("Jackpot amount");
    info->m_PrizeBoxes = static_cast<Managed::Array<cMysteryBoxInfoBox*>*>(Managed::ArrayNew(Managed::ClassOf<cMysteryBoxInfoBox>(), 3));
    for (int i = 0; i < 3; ++i)
    {
        cMysteryBoxInfoBox* box = Make<cMysteryBoxInfoBox>("Box");
        box->m_TitleText = Make<TMPro::TextMeshProUGUI>("Title");
        box->m_AmountText = Make<TMPro::TextMeshProUGUI>("Amount");
        // The amount's whole object is what the box shows or hides, so the field points at the
        // object that carries the amount text.
        box->m_Amount = box->m_AmountText->get_gameObject();
        (*info->m_PrizeBoxes)[i] = box;
    }
    info->UpdateContents();
    EXPECT_EQ(Shown(info->m_JackpotTitleText), "Diamonds!");
    // The jackpot is written out with a thousands separator, while the sample boxes shorten
    // theirs: 100000 gives "100,000" here and 5000 gives "5k" below.
    EXPECT_EQ(Shown(info->m_JackpotAmountText), "100,000");
    // The first three sample prizes: 5000 diamonds, one microfilm, one drone.
    const char* titles[] = {"Diamonds", "Microfilms", "Drones"};
    // A box shows its amount only for more than one, so the single microfilm and the single drone
    // have it hidden.
    const bool amounts[] = {true, false, false};
    for (int i = 0; i < 3; ++i)
    {
        cMysteryBoxInfoBox* box = (*info->m_PrizeBoxes)[i];
        EXPECT_EQ(Shown(box->m_TitleText), titles[i]) << i;
        EXPECT_EQ(box->m_Amount->get_activeSelf(), amounts[i]) << i;
    }
    EXPECT_EQ(Shown((*info->m_PrizeBoxes)[0]->m_AmountText), "5k");
}

TEST_F(MysteryBriefcaseTest, TapsOpenTheBriefcaseTheClipRevealsThePrizeAndTheMusicReturnsAfterTheLast)
{
    Give("Mystery_Box", 2);
    const int gems = Balance("currency_gems");
    // Both draws give 100 diamonds, so the balance tells how many reveals have taken place.
    Draw({0.0f});
    Draw({0.0f});
    auto* events = Make<cMysteryBoxEvents>("Briefcase model");
    // The clip's event passes through the model's receiver to the briefcase and from there to the
    // popup. The last link is set by UpdateContents, so that has to run before SpawnPrizeObject is
    // called.
    events->m_MysteryBox3DObject = m_Briefcase;
    for (int showing = 0; showing < 2; ++showing)
    {
        // The audio manager counts fades in both directions, so each step compares with the count
        // just before it and then looks at the direction.
        const int fadesBefore = m_Audio->m_MusicFades;
        m_Popup->UpdateContents();
        EXPECT_EQ(m_Audio->m_MusicFades, fadesBefore + 1);
        EXPECT_FALSE(m_Audio->m_LastFadeIn);
        EXPECT_EQ(m_Audio->m_LastFadeLength, 0.5f);
        EXPECT_EQ(m_Popup->m_State, STATE_LOCKED);
        EXPECT_EQ(Shown(m_Popup->m_TapToContinueText), "Tap to open!");
        EXPECT_TRUE(Active(m_Popup->m_TapToContinueText));
        EXPECT_EQ(Shown(m_Popup->m_MessageText), "100 Diamonds");
        // The message is already written when the popup opens but stays hidden, so the prize is
        // not given away before the reveal.
        EXPECT_FALSE(Active(m_Popup->m_MessageText));
        EXPECT_EQ(m_Briefcase->m_Popup.Get(), m_Popup);

        // The value -1 stands for no sound, so the checks can tell a sound played by this tap from
        // one played earlier.
        m_Audio->m_LastSound = -1;
        m_Popup->ProcessInput(OrvexEngine::Vector2(10.0f, 20.0f));
        EXPECT_EQ(m_Popup->m_State, STATE_OPENING);
        EXPECT_EQ(m_Audio->m_LastSound, UI_WEEKLY_TOURNAMENT_WIN);
        EXPECT_FALSE(Active(m_Popup->m_TapToContinueText));
        // Taps while it opens do nothing.
        m_Audio->m_LastSound = -1;
        m_Popup->ProcessInput(OrvexEngine::Vector2(0.0f, 0.0f));
        EXPECT_EQ(m_Popup->m_State, STATE_OPENING);
        EXPECT_EQ(m_Audio->m_LastSound, -1);
        // The tap only starts the opening. The diamonds come with the clip's event, so the balance
        // still holds just the prizes of earlier showings.
        EXPECT_EQ(Balance("currency_gems"), gems + 100 * showing);

        // The opening clip's event.
        events->SpawnPrizeObject();
        EXPECT_EQ(m_Popup->m_State, STATE_OPEN);
        EXPECT_EQ(Shown(m_Popup->m_TapToContinueText), "Tap to continue!");
        EXPECT_TRUE(Active(m_Popup->m_TapToContinueText));
        EXPECT_TRUE(Active(m_Popup->m_MessageText));
        // The prize is asked for in the reveal but reaches the balance a frame later.
        Step();
        EXPECT_EQ(Balance("currency_gems"), gems + 100 * (showing + 1));

        const int fadesBeforeClose = m_Audio->m_MusicFades;
        m_Popup->ProcessInput(OrvexEngine::Vector2(0.0f, 0.0f));
        // The same tap that opened the locked briefcase closes the popup now; what a tap does
        // depends on the state alone.
        EXPECT_EQ(m_Popup->GetPopupState(), POPUP_CLOSING);
        // In the first showing another prize is still waiting, and the music stays down so that it
        // does not rise and fall between two popups.
        if (showing == 0)
            EXPECT_EQ(m_Audio->m_MusicFades, fadesBeforeClose) << "the music came back with a prize still waiting";
        else
        {
            EXPECT_EQ(m_Audio->m_MusicFades, fadesBeforeClose + 1);
            EXPECT_TRUE(m_Audio->m_LastFadeIn);
            EXPECT_EQ(m_Audio->m_LastFadeLength, 2.0f);
        }
        // The test runs the popup by hand and not through the manager's frames, so it calls
        // Cleanup itself before UpdateContents is used again.
        m_Popup->Cleanup();
    }
    EXPECT_EQ(Balance("Mystery_Box"), 0);
    EXPECT_EQ(m_Boxes->GetCurrentBoxCount(), 0);
}

TEST_F(MysteryBriefcaseTest, TheBriefcaseAndThePrizeModelAreMadeInFrontOfThePopupOnItsLayer)
{
    // A layer other than the default 0 is needed, or the checks would pass even if no layer were
    // copied.
    const int layer = 5;
    m_Popup->get_gameObject()->set_layer(layer);
    m_Briefcase->get_gameObject()->set_layer(layer);
    // The models: a briefcase with its events receiver and a child, and a gem.
    auto* events = Make<cMysteryBoxEvents>("Briefcase model");
    OrvexEngine::Ref<OrvexEngine::GameObject> briefcaseModel = events->get_gameObject();
    // The child shows that the layer is set on the whole model and not just on its root.
    Make<cMysteryBoxEvents>("Lid")->get_transform()->SetParent(briefcaseModel->get_transform(), false);
    OrvexEngine::Ref<OrvexEngine::GameObject> gem = Make<cMysteryBoxEvents>("Gem model")->get_gameObject();
    m_Briefcase->m_BriefcasePrefab = briefcaseModel;
    m_Briefcase->m_bDestroyOnDisable = true;
    m_Popup->m_PrefabGem = gem;
    m_Popup->m_PrizeParent = Make<cMysteryBoxEvents>("Prize parent")->get_gameObject();

    // Positions, angles and scales pass through float arithmetic, so each axis may differ by less
    // than a thousandth.
    const auto near = [](OrvexEngine::Vector3 a, OrvexEngine::Vector3 b) {
        return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f && std::fabs(a.z - b.z) < 1e-3f;
    };
    // The second pass shows that a briefcase destroyed on disabling is made again on the next
    // enabling.
    for (int enable = 0; enable < 2; ++enable)
    {
        // The object has to be off first, because switching on an object that is already active
        // does not enable it again.
        m_Briefcase->get_gameObject()->SetActive(false);
        m_Briefcase->get_gameObject()->SetActive(true);
        ASSERT_TRUE(m_Briefcase->m_3DGameObject) << enable;
        OrvexEngine::Ref<OrvexEngine::Transform> made = m_Briefcase->m_3DGameObject->get_transform();
        // The model in use is a copy. The prefab itself must stay untouched, as it is copied again
        // at the next enabling.
        EXPECT_NE(m_Briefcase->m_3DGameObject.Get(), briefcaseModel.Get());
        EXPECT_EQ(made->get_parent().Get(), m_Briefcase->get_transform().Get());
        EXPECT_TRUE(near(made->get_localPosition(), {0.0f, 0.0f, -1000.0f}));
        EXPECT_TRUE(near(made->get_localEulerAngles(), {0.0f, 180.0f, 0.0f}));
        EXPECT_TRUE(near(made->get_localScale(), {250.0f, 250.0f, 250.0f}));
        EXPECT_EQ(m_Briefcase->m_3DGameObject->get_layer(), layer);
        EXPECT_EQ(made->GetChild(0)->get_gameObject()->get_layer(), layer);
        // The copy's receiver has to point back at this briefcase, otherwise the opening clip's
        // event would not reach the popup.
        EXPECT_EQ(m_Briefcase->m_3DGameObject->GetComponent<cMysteryBoxEvents>()->m_MysteryBox3DObject.Get(), m_Briefcase);
    }
    // Kept across a disable when the popup does not ask for its destruction.
    m_Briefcase->m_bDestroyOnDisable = false;
    // The address is compared, so a model destroyed and made again at the next enabling would not
    // pass for the kept one.
    OrvexEngine::GameObject* kept = m_Briefcase->m_3DGameObject.Get();
    m_Briefcase->get_gameObject()->SetActive(false);
    m_Briefcase->get_gameObject()->SetActive(true);
    EXPECT_EQ(m_Briefcase->m_3DGameObject.Get(), kept);

    // With r at 0 the prize is diamonds, the one whose model is m_PrefabGem.
    Draw({0.0f});
    m_Popup->UpdateContents();
    ASSERT_TRUE(m_Popup->m_PrizeObject);
    OrvexEngine::Ref<OrvexEngine::Transform> prize = m_Popup->m_PrizeObject->get_transform();
    EXPECT_EQ(prize->get_parent().Get(), m_Popup->m_PrizeParent->get_transform().Get());
    EXPECT_TRUE(near(prize->get_localPosition(), {0.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(near(prize->get_localScale(), {150.0f, 150.0f, 150.0f}));
    EXPECT_EQ(m_Popup->m_PrizeObject->get_layer(), layer);
    // The model is made together with the contents but stays hidden until RevealPrize shows it.
    EXPECT_FALSE(m_Popup->m_PrizeObject->get_activeSelf());
    // Without a prize animation the model just shows.
    m_Popup->RevealPrize();
    EXPECT_TRUE(m_Popup->m_PrizeObject->get_activeSelf());
    m_Popup->Cleanup();
    // The reference reads as empty after Cleanup, so the next prize starts without the old model.
    EXPECT_FALSE(m_Popup->m_PrizeObject);
    // A prize without a model: none made.
    m_Popup->m_PrefabGem = nullptr;
    Draw({0.0f});
    m_Popup->UpdateContents();
    // The reference is simply left empty, so a prize without a model does not stop the rest of the
    // popup from being set up.
    EXPECT_FALSE(m_Popup->m_PrizeObject);
}
