// The store front over the game's catalogue: the run's briefcases handed over, the
// character manager's ownership and names, and the store cell's catalogue reads.

#include "Game/Economy/tests/EconomyTestSupport.h"

#include "Game/StoreFront/CharacterManager.h"
#include "Platform/ManagedRuntime/ManagedArray.h"

namespace
{
class StoreFrontOwnershipTest : public EconomyTest
{
protected:
    void SetUp() override
    {
        EconomyTest::SetUp();
        StartQuilStore();
        m_Store = MakeStoreManager("Store manager");
        Quillon::cQuilStoreManager::m_Instance = m_Store;
    }
    void TearDown() override
    {
        cMysteryBoxManager::s_Instance = nullptr;
        cCharacterManager::s_Instance = nullptr;
        EconomyTest::TearDown();
    }

    int Balance(const char* itemId) { return m_Store->GetItemBalance(S(itemId)); }
    void Give(const char* itemId, int amount)
    {
        m_Store->GiveItemForFree(S(itemId), amount, S("test"));
        Step();
    }

    // A character manager whose scroll lists the given main characters, with the catalogue ids
    // of the first members.
    cCharacterManager* Characters(std::initializer_list<eRunner> scroll)
    {
        auto* manager = Make<cCharacterManager>("Characters");
        auto* list = static_cast<Managed::Array<int32_t>*>(Managed::ArrayNew(Managed::Corlib().m_Int32, static_cast<int>(scroll.size())));
        int i = 0;
        for (eRunner character : scroll)
            (*list)[i++] = character;
        manager->scrollChars = list;
        const char* ids[] = {"Character_Brisko", "Character_Groovy_Outfit_Brisko", "", "", "Character_Rizoze_Radiriz",
                             "", "", "", "", "", "", "", "", "", "", "Character_Rezur"};
        auto* itemIds = static_cast<Managed::Array<Managed::StringObject*>*>(
            Managed::ArrayNew(Managed::Corlib().m_String, static_cast<int>(std::size(ids))));
        for (size_t k = 0; k < std::size(ids); ++k)
            (*itemIds)[static_cast<int>(k)] = S(ids[k]);
        manager->m_CharacterItemIDs = itemIds;
        return manager;
    }

    Quillon::cQuilStoreManager* m_Store = nullptr;
};
} // namespace

TEST_F(StoreFrontOwnershipTest, BriefcasesFoundInARunAreHandedOverOnce)
{
    cSaveDataComponent_Stats* stats = UseStats();
    auto* boxes = Make<cMysteryBoxManager>("Mystery boxes");
    const int before = Balance("Mystery_Box");
    for (int i = 0; i < 3; ++i)
        boxes->AddDelayedMysteryBox();
    boxes->ProcessDelayedMysteryBoxes(false, 0.5f);
    // The delay runs down from the next frame on.
    EXPECT_EQ(boxes->m_fShowPopupDelay, 0.5f);
    Step();
    EXPECT_EQ(Balance("Mystery_Box"), before + 3);
    for (int period = 0; period < STATPERIOD_COUNT; ++period)
        EXPECT_EQ(stats->GetIntStat(INTSTAT_MYSTERYBOXES_PICKED_UP, static_cast<eStatPeriod>(period)), 3) << period;
    EXPECT_EQ(boxes->m_iDelayedBoxes, 0);

    // Nothing counted: nothing given, the delay still set.
    boxes->ProcessDelayedMysteryBoxes(false, 0.1f);
    EXPECT_EQ(boxes->m_fShowPopupDelay, 0.1f);
    Step();
    EXPECT_EQ(Balance("Mystery_Box"), before + 3);
    EXPECT_EQ(stats->GetIntStat(INTSTAT_MYSTERYBOXES_PICKED_UP, STATPERIOD_ALL_TIME), 3);
}

TEST_F(StoreFrontOwnershipTest, CharacterOwnershipCountsMainCharactersOtherThanTheDefault)
{
    cCharacterManager* characters = Characters({Brisko, RizozeRadiriz, AgentRezur});
    Give("Character_Brisko", 1);
    // An outfit of the default character owned: still no other character.
    Give("Character_Groovy_Outfit_Brisko", 1);
    EXPECT_FALSE(characters->IsACharacterOwned());
    EXPECT_FALSE(characters->AreAllMainCharactersOwned());
    Give("Character_Rezur", 1);
    EXPECT_EQ(Balance("Character_Rezur"), 1);
    EXPECT_EQ(characters->GetScrollCharactersCount(), 3);
    EXPECT_TRUE(characters->IsCharacterOwned(AgentRezur));
    EXPECT_TRUE(characters->IsACharacterOwned());
    EXPECT_FALSE(characters->AreAllMainCharactersOwned());
    Give("Character_Rizoze_Radiriz", 1);
    EXPECT_TRUE(characters->AreAllMainCharactersOwned());
    // An empty id is never owned.
    EXPECT_FALSE(characters->IsCharacterOwned(Brisko_Tuxedo));

    EXPECT_EQ(T(characters->GetCharacterDisplayName(AgentRezur)), "Rezur");
    EXPECT_EQ(StoreKitScriptTests::CatchRaised([&] { characters->GetCharacterDisplayName(Brisko_Tuxedo); }).m_Class,
              "VirtualItemNotFoundException");
    EXPECT_EQ(StoreKitScriptTests::CatchRaised([&] { characters->IsCharacterOwned(Brisko_Gold); }).m_Class,
              "IndexOutOfRangeException");
}

TEST_F(StoreFrontOwnershipTest, StoreCellReadsPriceAndCurrencyFromTheCatalogue)
{
    auto* cell = Make<cStoreItem>("Cell");
    cell->m_KestroItemID = S("Mission_Skip_012");
    EXPECT_EQ(cell->GetItemCostAsDouble(S("Mission_Skip_012")), 2800.0);
    EXPECT_EQ(T(cell->GetCurrencyID()), "currency_gems");
    // A currency has no price: 0 and no currency id.
    EXPECT_EQ(cell->GetItemCostAsDouble(S("currency_gems")), 0.0);
    cell->m_KestroItemID = S("currency_gems");
    EXPECT_EQ(T(cell->GetCurrencyID()), "");
    EXPECT_EQ(StoreKitScriptTests::CatchRaised([&] { cell->GetVirtualItem(S("Gem_Cloner")); }).m_Class,
              "VirtualItemNotFoundException");
    // The redraw with no text or icon set changes nothing and raises nothing.
    cell->m_KestroItemID = S("Mission_Skip_012");
    cell->Refresh();
}
