// The character manager over the game's catalogue: its tables and their index errors, the random
// character to suggest, equipping everywhere and the collectable characters' automatic unlock.

#include "Game/StoreFront/tests/CharacterTestSupport.h"

#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/CharacterPerkManager.h"
#include "Game/Run/RunCallLog.h"

#include <algorithm>
#include <set>

using StoreKitScriptTests::CatchRaised;

// Outfits resolve to the strip entry of their main character, so Brisko_Tuxedo has the scroll
// index of Brisko's entry. The lookups answer bad input in two ways that callers must tell apart:
// some return a fallback (-1, Brisko, false), others raise an IndexOutOfRangeException.
TEST_F(CharacterTest, ManagerTablesAnswerTheGamesCharacters)
{
    cCharacterManager& c = *m_Characters;
    EXPECT_EQ(c.GetScrollIndex(Brisko_Tuxedo), 4);
    EXPECT_EQ(c.GetScrollIndex(VerAvur_Wrestler), 2);
    EXPECT_EQ(c.GetScrollIndex(Brisko_Swimsuit), -1);
    EXPECT_EQ(c.GetOutfitIndex(Brisko_Tuxedo), 3);
    EXPECT_EQ(c.GetOutfitCount(VorOzaza), 1);
    EXPECT_EQ(c.GetOutfitCount(Brisko), 4);
    EXPECT_EQ(c.GetScrollCharacterFromIndex(-1), Brisko);
    // The strip has thirteen entries, 0 to 12, so 13 is the first index past the end; it falls
    // back to Brisko exactly as -1 does.
    EXPECT_EQ(c.GetScrollCharacterFromIndex(13), Brisko);
    EXPECT_EQ(c.GetScrollCharacterFromIndex(0), VeziziruZazeza);
    EXPECT_EQ(c.GetScrollCharacterFromIndex(12), Brisko_Gold);
    for (int member = 0; member < CHARACTER_COUNT; ++member)
    {
        // Members 9 to 12 are four main characters; 25 and 26 are the wrestler outfit of VerAvur
        // and the formal outfit of Dudazez, which stand at the end of the enumeration and so need
        // their own test.
        const bool evil = member >= 9 && member <= 12 ? true : member == 25 || member == 26;
        EXPECT_EQ(c.IsEvil(static_cast<eRunner>(member)), evil) << member;
    }
    EXPECT_FALSE(c.IsEvil(CHARACTER_COUNT));
    EXPECT_EQ(c.GetCharacterFromKestroID(S("Character_Rezur")), AgentRezur);
    // An unknown id answers Brisko too, so a caller cannot tell it from Brisko's own id by the
    // result.
    EXPECT_EQ(c.GetCharacterFromKestroID(S("nope")), Brisko);

    const sOutfit& wrestler = c.GetScrollEntry(VerAvur)->GetOutfit(1);
    EXPECT_EQ(wrestler.m_Outfit, VerAvur_Wrestler);
    EXPECT_FLOAT_EQ(wrestler.m_PrimaryColour.r, 1.0f);
    EXPECT_FLOAT_EQ(wrestler.m_PrimaryColour.g, 0.0f);
    EXPECT_FLOAT_EQ(wrestler.m_PrimaryColour.b, 0.0f);
    EXPECT_FLOAT_EQ(wrestler.m_PrimaryColour.a, 1.0f);
    EXPECT_FLOAT_EQ(wrestler.m_SecondaryColour.r, 15.0f / 255.0f);
    EXPECT_FLOAT_EQ(wrestler.m_SecondaryColour.g, 190.0f / 255.0f);
    EXPECT_FLOAT_EQ(wrestler.m_SecondaryColour.b, 0.0f);
    EXPECT_FLOAT_EQ(wrestler.m_SecondaryColour.a, 1.0f);

    // Index errors reach the caller and change nothing.
    EXPECT_EQ(CatchRaised([&] { c.GetOutfitCount(Brisko_Swimsuit); }).m_Class, "IndexOutOfRangeException");
    EXPECT_EQ(CatchRaised([&] { c.GetMainCharacter(RizozeRadiriz_swimsuit); }).m_Class, "IndexOutOfRangeException");
    EXPECT_EQ(CatchRaised([&] { c.IsCharacterOwned(CHARACTER_COUNT); }).m_Class, "IndexOutOfRangeException");
    // Taken just before the failing call, so the comparison covers that call alone: it must raise
    // before it saves or touches the equipped character in the record.
    const int saves = CharacterTests::Saves();
    EXPECT_EQ(CatchRaised([&] { c.EquipCharacter(CHARACTER_COUNT); }).m_Class, "IndexOutOfRangeException");
    EXPECT_EQ(CharacterTests::Saves(), saves) << "nothing saved";
    EXPECT_EQ(m_Player->GetSaveData()->GetEquippedCharacter(), Brisko);
}

TEST_F(CharacterTest, OwnershipReadsCoverMainCharactersAndOutfits)
{
    Give(Brisko);
    Give(Brisko_Tuxedo);
    EXPECT_FALSE(m_Characters->IsACharacterOwned()) << "outfits and Brisko do not count";
    // The question is about the main character behind the outfit: Brisko_Groovy itself was never
    // given, but Brisko was.
    EXPECT_TRUE(m_Characters->IsMainCharacterOwned(Brisko_Groovy));
    EXPECT_FALSE(m_Characters->IsMainCharacterOwned(RizozeRadiriz_catsuit));
    Give(VorOzaza);
    EXPECT_TRUE(m_Characters->IsACharacterOwned());
    EXPECT_FALSE(m_Characters->AreAllMainCharactersOwned());
    // Leaves out the three already given, and one outfit on purpose: that separates owning all
    // main characters from owning everything.
    for (int member = 0; member < CHARACTER_COUNT; ++member)
        if (member != RizozeRadiriz_flying && member != Brisko_Tuxedo && member != Brisko && member != VorOzaza)
            Give(static_cast<eRunner>(member));
    EXPECT_TRUE(m_Characters->AreAllMainCharactersOwned());
    EXPECT_FALSE(m_Characters->AreAllCharactersAndOutfitsOwned()) << "one outfit is missing";
    Give(RizozeRadiriz_flying);
    EXPECT_TRUE(m_Characters->AreAllCharactersAndOutfitsOwned());
}

namespace
{
struct RandomCharacterCase
{
    const char* name;
    std::vector<eRunner> owned;
    std::set<int> expected;
};
} // namespace

TEST_F(CharacterTest, RandomCharacterToBuyDrawsOnlyPurchasableCandidates)
{
    const std::set<int> mains = {VeziziruZazeza, DrRovararEriver, VerAvur,  Dudazez,
                                 RizozeRadiriz,  AgentRezur,      BriskoJr, VorOzaza};
    // Owning Brisko opens three of the Brisko outfits: 8 + 3 = 11 candidates. The swimsuit, gold
    // and blocky members are not among them.
    std::set<int> brisko = mains;
    brisko.insert({Brisko_Groovy, Brisko_Tuxedo, Brisko_Tacticalturtleneck});
    // Owning Rizoze Radiriz takes that character out and puts three outfits in: 11 - 1 + 3 = 13.
    std::set<int> rizoze = brisko;
    rizoze.erase(RizozeRadiriz);
    rizoze.insert({RizozeRadiriz_groovy, RizozeRadiriz_catsuit, RizozeRadiriz_flying});
    std::vector<eRunner> everything;
    for (int member = 0; member < CHARACTER_COUNT; ++member)
        everything.push_back(static_cast<eRunner>(member));
    // With everything owned there is no candidate left, and the answer is Brisko although already
    // owned.
    const RandomCharacterCase cases[] = {
        {"only Brisko owned", {Brisko}, brisko},
        {"Rizoze Radiriz owned too", {RizozeRadiriz}, rizoze},
        {"everything owned", everything, {Brisko}},
    };
    ASSERT_EQ(brisko.size(), 11u);
    ASSERT_EQ(rizoze.size(), 13u);
    // The cases run in order on one store: each adds to what the last one owned.
    for (const RandomCharacterCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (eRunner character : c.owned)
            if (!m_Characters->IsCharacterOwned(character))
                Give(character);
        // A fixed seed for each case makes the draws repeatable. 500 draws over at most 13
        // candidates leave room for each to turn up, and comparing whole sets catches both a
        // missing candidate and a foreign one.
        SeedGlobalRandom(7);
        std::set<int> drawn;
        for (int i = 0; i < 500; ++i)
            drawn.insert(m_Characters->GetRandomCharacterToBuy());
        EXPECT_EQ(drawn, c.expected);
    }
}

TEST_F(CharacterTest, EquippingReachesStoreRecordRunStatisticsPerkThenSaves)
{
    cCharacterPerkManager* perks = Make<cCharacterPerkManager>("Perks");
    cCharacterController* runner = Make<cCharacterController>("Runner");
    NativeOf(runner)->SetEnabled(false); // the run's own frames are not under test
    m_Game->m_CharacterController = runner;
    Give(Brisko);
    Give(AgentRezur);
    m_Stats->SetStatAllPeriods(INTSTAT_RUNS_SINCE_CHARACTER_CHANGED, 5);

    // What the save finds when it runs: everything else is done by then.
    struct SeenAtSave
    {
        bool equipped = false;
        // -1 is neither a character nor a statistic value of this test, so a handler that never
        // ran cannot look like a pass.
        int record = -1, run = -1, stat = -1;
        size_t perkCalls = 0;
    };
    // The handler captures nothing, so what it reads and writes has to be static. The values are
    // reset below because statics outlive a single run of the test.
    static SeenAtSave s_Seen;
    static CharacterTest* s_Test;
    s_Seen = SeenAtSave();
    s_Test = this;
    cSaveDataManager::OnGameDataSaved.Add(nullptr, [](Managed::ObjectHeader*) {
        s_Seen.equipped = s_Test->m_Store->IsEquipped(S("Character_Rezur"));
        s_Seen.record = s_Test->m_Player->GetSaveData()->GetEquippedCharacter();
        s_Seen.run = s_Test->m_Game->GetCharacterController()->m_CharacterSelected;
        s_Seen.stat = s_Test->m_Stats->GetIntStat(INTSTAT_RUNS_SINCE_CHARACTER_CHANGED, STATPERIOD_ALL_TIME);
        // 15 is AgentRezur's member value, the number the perk call is logged with.
        s_Seen.perkCalls = static_cast<size_t>(std::count(RunCallLog().begin(), RunCallLog().end(),
                                                          std::string("cCharacterPerkManager.SetPerk 15")));
    });
    RunCallLog().clear();
    const int saves = CharacterTests::Saves();
    m_Characters->EquipCharacter(AgentRezur);

    EXPECT_EQ(CharacterTests::Saves(), saves + 1);
    EXPECT_TRUE(s_Seen.equipped);
    EXPECT_EQ(s_Seen.record, AgentRezur);
    EXPECT_EQ(s_Seen.run, AgentRezur);
    EXPECT_FALSE(runner->m_bInstantCharacterChange);
    for (int period = 0; period < STATPERIOD_COUNT; ++period)
        EXPECT_EQ(m_Stats->GetIntStat(INTSTAT_RUNS_SINCE_CHARACTER_CHANGED, static_cast<eStatPeriod>(period)), 0) << period;
    EXPECT_EQ(s_Seen.stat, 0);
    EXPECT_EQ(s_Seen.perkCalls, 1u);
    EXPECT_TRUE(m_Characters->IsCharacterEquipped(AgentRezur));
    EXPECT_EQ(cCharacterPerkManager::GetInstance(), perks);
}

TEST_F(CharacterTest, CollectableCharactersUnlockOneAfterAnotherOutsideRuns)
{
    Give("currency_blockybrisko", 100);
    Give("currency_blockyriley", 100);

    // In a run nothing starts.
    m_Game->m_bRunnerMode = true;
    m_Characters->CheckUnlockableCharacters();
    Step(30);
    EXPECT_EQ(Balance("currency_blockybrisko"), 100);
    EXPECT_EQ(Notices(), 0);
    m_Game->m_bRunnerMode = false;

    m_Characters->CheckUnlockableCharacters();
    EXPECT_EQ(m_Characters->m_CollectableRunnerToUnlock, Brisko_blocky) << "started at once";
    // The purchase ends through the store's event handler, possibly frames later, so the test
    // waits for the notice; the limit is 600 frames, ten seconds.
    ASSERT_TRUE(StepUntil([&] { return Notices() >= 1; }));
    EXPECT_TRUE(m_Characters->IsCharacterOwned(Brisko_blocky));
    EXPECT_EQ(m_Audio->m_LastSound, UI_PURCHASE);
    EXPECT_FLOAT_EQ(m_Characters->m_fUnlockDelay, 0.1f);
    EXPECT_EQ(m_Characters->m_CollectableRunnerToUnlock, Brisko_blocky) << "the second waits for the delay";
    // 0.1 s later (six frames of 1/60 s) the second one starts.
    Step(5);
    EXPECT_EQ(m_Characters->m_CollectableRunnerToUnlock, Brisko_blocky);
    // Five frames make 0.083 s, seven 0.117 s: the checks stand on both sides of the delay instead
    // of on the sixth frame, where float rounding would decide.
    Step(2);
    EXPECT_EQ(m_Characters->m_CollectableRunnerToUnlock, AgentRezur_blocky);
    ASSERT_TRUE(StepUntil([&] { return Notices() >= 2; }));
    EXPECT_TRUE(m_Characters->IsCharacterOwned(AgentRezur_blocky));

    const char* expected[] = {"Character_Blocky_Brisko", "Character_Blocky_Rezur"};
    for (const char* itemId : expected)
    {
        // Starts as another type, so CHARACTER can only have been written by the call. Each call
        // also takes its notice from the queue, oldest first, which is why none is left at the
        // end.
        eUnlockRewardType type = GADGET;
        Managed::StringObject* reward = nullptr;
        m_Unlocks->GetRewardtoShow(type, reward);
        EXPECT_EQ(type, CHARACTER);
        EXPECT_EQ(T(reward), itemId);
    }
    // Both owned: the next look starts nothing.
    Step(30);
    EXPECT_FALSE(m_Characters->CheckForUnlockableCharacter(Brisko_blocky));
    EXPECT_EQ(Notices(), 0);
}

TEST_F(CharacterTest, AFailedUnlockIsRetriedHalfASecondLater)
{
    Give("currency_blockyriley", 100);
    // Puts the manager in the state a started unlock leaves, then reports the failure by hand,
    // without a real purchase.
    m_Characters->m_CollectableRunnerToUnlock = AgentRezur_blocky;
    m_Characters->OnUnlockablePurchaseFailed();
    EXPECT_EQ(m_Audio->m_LastSound, UI_BUTTON_PRESS);
    EXPECT_FLOAT_EQ(m_Characters->m_fUnlockDelay, 0.5f);
    // 29 frames are 0.483 s, just short of the 0.5 s; the currency is still there since the retry
    // has not begun.
    Step(29);
    EXPECT_EQ(Balance("currency_blockyriley"), 100) << "not yet";
    ASSERT_TRUE(StepUntil([&] { return Notices() >= 1; }, 120));
    EXPECT_TRUE(m_Characters->IsCharacterOwned(AgentRezur_blocky));
    EXPECT_FALSE(m_Characters->IsCharacterOwned(Brisko_blocky)) << "its currency is short";
}

TEST_F(CharacterTest, TheSampleDelayLooksAtTheCollectablesOnceSoonAfterLoading)
{
    Give("currency_blockybrisko", 150);
    // Only the running delay triggers the look here, as CheckUnlockableCharacters is not called.
    // 100 frames are 1.67 s, short of the 2 s; up to 120 more reach 3.67 s.
    m_Characters->m_fUnlockDelay = 2.0f;
    Step(100);
    EXPECT_FALSE(m_Characters->IsCharacterOwned(Brisko_blocky));
    ASSERT_TRUE(StepUntil([&] { return Notices() >= 1; }, 120));
    EXPECT_EQ(Balance("currency_blockybrisko"), 50);
}
