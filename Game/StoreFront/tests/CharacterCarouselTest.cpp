// The character manager's carousel (entries, outfits and their colours, the lookups and their
// index errors), the strip's cells and outfit switches, and the character store item manager's
// buttons over the game's catalogue.

#include "Game/Economy/tests/EconomyTestSupport.h"

#include "Game/StoreFront/CharacterManager.h"
#include "Game/StoreFront/CharacterStoreItem.h"
#include "Game/StoreFront/CharacterStoreItemManager.h"
#include "Game/StoreFront/ScrollContentsCreator.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/TransformInternalCalls.h"

#include <ostream>

namespace
{
// Checks the character manager, the strip and the store item manager against expected values
// written out by hand. Each test makes its own manager through GameCharacters, and the static
// instances are cleared in TearDown so that none reaches the next test. Ownership matters only in
// the last test, which calls UseStore before it gives or equips anything, because Give works
// through the store manager made there. Expected positions are carousel entries and outfit places,
// which differ from the eRunner values.
class CharacterCarouselTest : public EconomyTest
{
protected:
    // The strip places its cells at its own transform's place.
    void SetUp() override
    {
        EconomyTest::SetUp();
        RegisterTransformInternalCalls();
    }
    void TearDown() override
    {
        // Both statics outlive the fixture and would go on pointing at this test's objects, so
        // they are cleared before the base class takes its world down.
        cCharacterManager::s_Instance = nullptr;
        Quillon::cQuilStoreManager::m_Instance = nullptr;
        EconomyTest::TearDown();
    }

    // The game's manager: its thirteen entries and the catalogue's character ids.
    cCharacterManager* GameCharacters()
    {
        auto* manager = Make<cCharacterManager>("Characters");
        // The position in this table is the eRunner value, not the place in the carousel: index 2
        // is Brisko_Tuxedo and has the dinner jacket id, index 3 is Brisko_Tacticalturtleneck and
        // has the spy gear id. A new character needs its id at the index of its enum value.
        static const char* const ids[CHARACTER_COUNT] = {
            "Character_Brisko", "Character_Groovy_Outfit_Brisko", "Character_Dinner_Jacket_Brisko",
            "Character_Spy_Gear_Brisko", "Character_Rizoze_Radiriz", "Character_Aviator_Radiriz",
            "Character_Catgirl_Radiriz", "Character_Retro_Radiriz", "Character_Bikini_Radiriz",
            "Character_Dr_Rovarareriver", "Character_Viscount_Voodoo", "Character_Dudazez", "Character_Veravur",
            "Character_The_Queen", "Character_Brisko_Junior", "Character_Rezur", "Character_Golden_Brisko",
            "Character_Golden_Radiriz", "Character_Brisko_Junior_Kungfu", "Character_Brisko_Junior_Future",
            "Character_Rezur_Camo", "Character_Rezur_Retro", "Character_Blocky_Brisko", "Character_Blocky_Rezur",
            "Character_Swimsuit_Brisko", "Character_Veravur_Wrestler", "Character_Dudazez_Formal"};
        auto* itemIds = static_cast<Managed::Array<Managed::StringObject*>*>(
            Managed::ArrayNew(Managed::Corlib().m_String, CHARACTER_COUNT));
        for (int i = 0; i < CHARACTER_COUNT; ++i)
            (*itemIds)[i] = S(ids[i]);
        // Assigned after Make has returned, so the manager does not have the ids yet while it is
        // being made.
        manager->m_CharacterItemIDs = itemIds;
        return manager;
    }

    // The store is started before its manager is made, and the instance is set directly. Until
    // this has run m_StoreManager is null, so Give must not be called earlier.
    void UseStore()
    {
        StartQuilStore();
        m_StoreManager = MakeStoreManager("Store manager");
        Quillon::cQuilStoreManager::m_Instance = m_StoreManager;
    }
    // Gives one of the item and steps once, so the caller reads ownership only after a frame has
    // passed.
    void Give(const char* itemId)
    {
        m_StoreManager->GiveItemForFree(S(itemId), 1, S("test"));
        Step();
    }

    Quillon::cQuilStoreManager* m_StoreManager = nullptr;
};

// One character with the answers expected from the lookups. VerAvur_Wrestler, for example, is in
// entry 2, whose main character is VerAvur, and is outfit 1 of 2.
struct CharacterCarouselLookup
{
    eRunner character;
    int scrollIndex;
    eRunner main;
    int outfitIndex;
    int outfitCount;
};

// Lets SCOPED_TRACE name the failing case by its enum value, such as "character 25" for
// VerAvur_Wrestler.
std::ostream& operator<<(std::ostream& out, const CharacterCarouselLookup& c)
{
    return out << "character " << static_cast<int>(c.character);
}
} // namespace

// The cases touch each of the thirteen entries at least once. Outfit places follow the entry, not
// the enum: Brisko_Tacticalturtleneck has value 3 but place 2, and Brisko_Tuxedo value 2 but place
// 3. The blocky and gold characters are entries of their own, not outfits of the character they
// resemble.
TEST_F(CharacterCarouselTest, EveryCharacterOfTheCarouselIsFoundInItsEntry)
{
    cCharacterManager* characters = GameCharacters();
    ASSERT_EQ(cCharacterManager::GetInstance(), characters);
    ASSERT_EQ(characters->GetScrollCharactersCount(), 13);
    const CharacterCarouselLookup cases[] = {
        {VeziziruZazeza, 0, VeziziruZazeza, 0, 1},
        {DrRovararEriver, 1, DrRovararEriver, 0, 1},
        {VerAvur_Wrestler, 2, VerAvur, 1, 2},
        {Dudazez_Formal, 3, Dudazez, 1, 2},
        {Brisko, 4, Brisko, 0, 4},
        {Brisko_Groovy, 4, Brisko, 1, 4},
        {Brisko_Tacticalturtleneck, 4, Brisko, 2, 4},
        {Brisko_Tuxedo, 4, Brisko, 3, 4},
        {AgentRezur_blocky, 5, AgentRezur_blocky, 0, 1},
        {Brisko_blocky, 6, Brisko_blocky, 0, 1},
        {RizozeRadiriz_groovy, 7, RizozeRadiriz, 1, 4},
        {RizozeRadiriz_flying, 7, RizozeRadiriz, 3, 4},
        {AgentRezur_retro, 8, AgentRezur, 2, 3},
        {BriskoJr_kungfu, 9, BriskoJr, 2, 3},
        {VorOzaza, 10, VorOzaza, 0, 1},
        {RizozeRadiriz_gold, 11, RizozeRadiriz_gold, 0, 1},
        {Brisko_Gold, 12, Brisko_Gold, 0, 1},
    };
    for (const CharacterCarouselLookup& c : cases)
    {
        SCOPED_TRACE(c);
        EXPECT_EQ(characters->GetScrollIndex(c.character), c.scrollIndex);
        EXPECT_EQ(characters->GetMainCharacter(c.character), c.main);
        EXPECT_EQ(characters->GetOutfitIndex(c.character), c.outfitIndex);
        EXPECT_EQ(characters->GetOutfitCount(c.character), c.outfitCount);
        // Needs no column of its own: a character is a main character exactly when the entry names
        // it as its main one.
        EXPECT_EQ(characters->IsAMainCharacter(c.character), c.character == c.main);
        EXPECT_TRUE(characters->IsValidCharacter(c.character));
    }
    // The two swimsuits are in no entry: the lookups that need an entry raise.
    for (eRunner outside : {RizozeRadiriz_swimsuit, Brisko_Swimsuit, CHARACTER_COUNT})
    {
        SCOPED_TRACE(static_cast<int>(outside));
        // GetScrollIndex reports a missing character with -1 and does not raise, whereas the
        // outfit lookups do, so a caller should ask IsValidCharacter first if the character may be
        // in no entry.
        EXPECT_EQ(characters->GetScrollIndex(outside), -1);
        EXPECT_FALSE(characters->IsValidCharacter(outside));
        EXPECT_EQ(StoreKitScriptTests::CatchRaised([&] { characters->GetOutfitCount(outside); }).m_Class,
                  "IndexOutOfRangeException");
        EXPECT_EQ(StoreKitScriptTests::CatchRaised([&] { characters->GetOutfitIndex(outside); }).m_Class,
                  "IndexOutOfRangeException");
    }
    // Valid indices are 0 to 12. One past the end and -1 both fall back to Brisko, so a -1 from
    // GetScrollIndex passed back in gives a character, not an error.
    EXPECT_EQ(characters->GetScrollCharacterFromIndex(13), Brisko);
    EXPECT_EQ(characters->GetScrollCharacterFromIndex(-1), Brisko);
}

TEST_F(CharacterCarouselTest, EntriesCarryTheirOutfitsColoursMainCharacterFirst)
{
    cCharacterManager* characters = GameCharacters();
    // Asked with an outfit, the lookup returns the whole entry the outfit belongs to, here
    // Brisko's with its four outfits.
    const CharacterForScrollBox* brisko = characters->GetScrollEntry(Brisko_Tuxedo);
    ASSERT_EQ(brisko->OutfitCount(), 4);
    const eRunner order[] = {Brisko, Brisko_Groovy, Brisko_Tacticalturtleneck, Brisko_Tuxedo};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(brisko->GetOutfit(i).m_Outfit, order[i]) << i;
    const sOutfit& tuxedo = brisko->GetOutfit(3);
    // Colour parts are bytes divided by 255, so 245 is about 0.961 and 26 about 0.102. The
    // comparison allows for float rounding, while the alpha of exactly 1 can be compared directly.
    EXPECT_FLOAT_EQ(tuxedo.m_PrimaryColour.g, 245.0f / 255.0f);
    EXPECT_FLOAT_EQ(tuxedo.m_SecondaryColour.r, 26.0f / 255.0f);
    EXPECT_EQ(tuxedo.m_SecondaryColour.a, 1.0f);
    // A main character without colours of its own is white on blue.
    const sOutfit& queen = characters->GetScrollEntry(VorOzaza)->GetOutfit(0);
    // A sum of 3 stands for white: with no part above 1, all three must be 1.
    EXPECT_EQ(queen.m_PrimaryColour.r + queen.m_PrimaryColour.g + queen.m_PrimaryColour.b, 3.0f);
    EXPECT_EQ(queen.m_SecondaryColour.r, 0.0f);
    EXPECT_EQ(queen.m_SecondaryColour.b, 1.0f);
}

TEST_F(CharacterCarouselTest, ASecondManagerRemovesItselfAndLeavesTheFirst)
{
    cCharacterManager* first = GameCharacters();
    WithScriptBehaviour<cCharacterManager>("Characters again"); // woken: removes itself at once
    // Takes the object's id from the list the helper fills, the entry before the last. The object
    // is then looked up by id, since a reference to it could not be used once it is gone.
    const int32_t secondId = m_Objects[m_Objects.size() - 2];
    EXPECT_EQ(cCharacterManager::GetInstance(), first);
    EXPECT_EQ(FindObjectInMemory(secondId), nullptr) << "the later manager's object is gone";
}

// The first manager's object destroyed (its scene gone without it), the next manager takes over
// rather than removing itself for a manager that is no more.
TEST_F(CharacterCarouselTest, AManagerDestroyedWithItsObjectGivesWayToTheNext)
{
    cCharacterManager* first = GameCharacters();
    // Destroyed immediately, because the next manager is made without a frame in between and must
    // already find the first one gone.
    OrvexEngine::Object::DestroyImmediate(OrvexEngine::Ref<OrvexEngine::Object>(first->get_gameObject().Get()));
    cCharacterManager* next = GameCharacters();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(cCharacterManager::GetInstance(), next);
    EXPECT_EQ(next->GetScrollCharactersCount(), 13);
}

// The first argument of OutfitButtonClicked is the cell and the second the place within its entry,
// so (4, 3) is Brisko's fourth outfit, the tuxedo. A refused click returns false and leaves the
// outfit that was showing.
TEST_F(CharacterCarouselTest, TheStripSwitchesACellsOutfitWithinItsEntryOnly)
{
    GameCharacters();
    GameObject& prefab = WithScriptBehaviour<cScrollCharacter>("Cell");
    cScrollContentsCreator* strip = Make<cScrollContentsCreator>("Strip");
    // Has to be set before the Step below, since Start makes the cells from this object.
    strip->m_ScrollItem = static_cast<OrvexEngine::GameObject*>(ScriptingWrapperFor(&prefab));
    Step(); // Start: one cell per entry
    ASSERT_EQ(strip->m_Items->m_Size, 13);
    EXPECT_EQ(strip->GetScrollCharacter(4)->m_ScrollRunner, Brisko);
    EXPECT_EQ(strip->GetScrollCharacter(12)->m_OutfitRunner, Brisko_Gold);

    EXPECT_TRUE(strip->OutfitButtonClicked(4, 3));
    EXPECT_EQ(strip->GetScrollCharacter(4)->m_OutfitRunner, Brisko_Tuxedo);
    EXPECT_FALSE(strip->OutfitButtonClicked(4, 4)) << "past Brisko's four outfits";
    EXPECT_EQ(strip->GetScrollCharacter(4)->m_OutfitRunner, Brisko_Tuxedo);
    EXPECT_FALSE(strip->OutfitButtonClicked(13, 0)) << "no cell there";

    // Another entry's outfit is refused; the cell's own is taken.
    strip->GetScrollCharacter(8)->ChangeToOutfitCharacter(Brisko_Groovy);
    // Cell 8 still shows its main character, so the refused change had no effect on it.
    EXPECT_EQ(strip->GetScrollCharacter(8)->m_OutfitRunner, AgentRezur);
    strip->GetScrollCharacter(8)->ChangeToOutfitCharacter(AgentRezur_camo);
    EXPECT_EQ(strip->GetScrollCharacter(8)->m_OutfitRunner, AgentRezur_camo);

    // All thirteen cells are read afterwards, so a tick on any cell besides 8 fails the test as
    // well.
    strip->SetTick(8);
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(strip->GetScrollCharacter(i)->m_bTickVisible, i == 8) << i;
}

namespace
{
// The expected text must match one of the names in the test's list exactly; with a misspelt one,
// the check would expect all five buttons to be hidden.
struct CharacterCarouselButtonCase
{
    const char* name;
    eRunner shown;
    bool justPurchased;
    const char* expected; // the one button shown
};
} // namespace

// Ownership is arranged first: the Queen owned, Rezur owned and equipped, everything else left
// unowned. Each case then selects a character, refreshes the buttons and expects exactly one of
// the five to be active.
TEST_F(CharacterCarouselTest, TheStoreItemManagerShowsOneButtonByOwnership)
{
    UseStore();
    cCharacterManager* characters = GameCharacters();
    // Brisko is left unowned: an owned Brisko's item equips it when the items are made.
    Give("Character_The_Queen");
    Give("Character_Rezur");
    m_StoreManager->EquipItem(S("Character_Rezur"));
    Step();
    // Asserted because the starting character expected below depends on it.
    ASSERT_TRUE(characters->IsCharacterEquipped(AgentRezur));

    cCharacterStoreItemManager* store = Make<cCharacterStoreItemManager>("Character store");
    const char* names[] = {"purchase", "equip", "equipped", "locked", "collect"};
    // Runs parallel to names, so the same index gives a button and its name. Both arrays must keep
    // the same order.
    OrvexEngine::Ref<OrvexEngine::GameObject>* buttons[] = {&store->m_PurchaseButton, &store->m_EquipButton,
                                                            &store->m_EquippedButton, &store->m_LockedButton,
                                                            &store->m_CollectButton};
    for (int i = 0; i < 5; ++i)
    {
        GameObject* button = CreateGameObject(names[i], 1, 0, "Transform", nullptr);
        m_Objects.push_back(button->GetInstanceID());
        *buttons[i] = static_cast<OrvexEngine::GameObject*>(ScriptingWrapperFor(button));
    }

    // No saved record: the first equipped character starts.
    store->WorkOutStartingCharacter();
    // Done only after WorkOutStartingCharacter, so that ItemOf has an item to return for each of
    // the 27 characters.
    for (int member = 0; member < CHARACTER_COUNT; ++member)
        m_Objects.push_back(store->ItemOf(member)->m_InstanceID); // torn down before their object
    EXPECT_EQ(store->GetCurrentItemIndex(), AgentRezur);

    // The last two cases differ only in the purchase flag: the catsuit is locked without it and
    // shown as equipped with it, although the store does not own it. The flag therefore outranks
    // ownership.
    const CharacterCarouselButtonCase cases[] = {
        {"owned and equipped", AgentRezur, false, "equipped"},
        {"owned, not equipped", VorOzaza, false, "equip"},
        {"a main character not owned", BriskoJr, false, "purchase"},
        {"an outfit of an owned main character", AgentRezur_camo, false, "purchase"},
        {"an outfit of a main character not owned", RizozeRadiriz_catsuit, false, "locked"},
        {"just purchased", RizozeRadiriz_catsuit, true, "equipped"},
    };
    for (const CharacterCarouselButtonCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The refresh works on the current item, so the character has to be selected first.
        store->SetCurrentItem(c.shown);
        store->RefreshPurchaseButton(c.justPurchased);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ((*buttons[i])->get_activeSelf(), std::string(names[i]) == c.expected) << names[i];
    }
    // Outside the 27 characters nothing changes.
    store->SetCurrentItem(CHARACTER_COUNT);
    store->SetCurrentItem(-1);
    // The catsuit is still current because it was the last case in the table, and 27 and -1 were
    // both ignored. A case added at the end would change the value expected here.
    EXPECT_EQ(store->GetCurrentItemIndex(), RizozeRadiriz_catsuit);
}
