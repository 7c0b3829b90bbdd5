// The character select page's store items and strip over the game's catalogue: the starting
// character, the button and texts for each owned state, buying and equipping, the strip's sizes,
// scales, ticks and logos.

#include "Game/StoreFront/tests/CharacterTestSupport.h"

#include "Game/Progression/AchievementManager.h"
#include "Game/Progression/SaveDataAchievements.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/StoreFront/CharacterStoreItem.h"
#include "Game/StoreFront/CharacterStoreItemManager.h"
#include "Game/StoreFront/CharacterSuggestionItem.h"
#include "Game/StoreFront/PopupSuggestedPurchaseCharacter.h"
#include "Game/Services/AnalyticsManager.h"
#include "Game/StoreFront/ScrollContentsCreator.h"
#include "Game/UI/ScrollBoxSnap.h"
#include "Platform/TextComponents/TextComponents.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "Runtime/TextAndCanvas/TextGeneratorInternalCalls.h"
#include "Runtime/TextAndCanvas/UIInternalCalls.h"
#include "ScriptApi/MaterialInternalCalls.h"
#include "ScriptApi/ShaderInternalCalls.h"
#include "ScriptApi/SpriteInternalCalls.h"
#include "ScriptApi/TextureInternalCalls.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/TransformInternalCalls.h"
#include "ScriptApi/UiLibrary/UI/HorizontalLayoutGroup.h"
#include "ScriptApi/UiLibrary/UI/Image.h"
#include "ScriptApi/UiLibrary/UI/ScrollRect.h"
#include "ScriptApi/GUIStyle.h"
#include "ScriptApi/UiLibrary/tests/UiScriptTestSupport.h"

#include <string>

using OrvexEngine::Ref;

namespace
{
// Builds the two halves of the page by hand: Page() the store item manager with the widgets it
// writes into, Strip() the scrolling row of cells. A test that needs both makes the strip first
// and links it before Start(), which works out the starting character. Obj and Add note each id
// for tear-down as they go.
class CharacterPageTest : public CharacterUiTest
{
protected:
    TMPro::TextMeshProUGUI* Text(const char* name, GameObject& parent) { return Add<TMPro::TextMeshProUGUI>(Obj(name, &parent)); }

    // The page's store item manager with its shared texts, icons, buttons and logos.
    cCharacterStoreItemManager* Page()
    {
        GameObject& page = Obj("Character store");
        // Add wakes the component at once, before its fields are filled, so the wiring below has
        // to be complete by the time Start() is called.
        cCharacterStoreItemManager* store = Add<cCharacterStoreItemManager>(page);
        store->m_ThePriceText = Text("Price", page);
        store->m_LockedPriceText = Text("Locked price", page);
        store->m_TheNameText = Text("Name", page);
        store->m_DescriptionText = Text("Description", page);
        store->m_LockedText = Text("Locked", page);
        store->m_CollectText = Text("Collect", page);
        store->m_TheCurrencyIcon = Add<OrvexEngine::UI::Image>(Obj("Icon", &page));
        store->m_LockedCurrencyIcon = Add<OrvexEngine::UI::Image>(Obj("Locked icon", &page));
        store->m_CollectCurrencyIcon = Add<OrvexEngine::UI::Image>(Obj("Collect icon", &page));
        store->m_CollectCurrencySecondIcon = Add<OrvexEngine::UI::Image>(Obj("Collect icon 2", &page));
        // Same order as kButtons and as the list in ShownButton(): the index alone ties a button
        // to its name.
        OrvexEngine::Ref<OrvexEngine::GameObject>* buttons[] = {&store->m_PurchaseButton, &store->m_EquipButton,
                                                                &store->m_EquippedButton, &store->m_LockedButton,
                                                                &store->m_CollectButton};
        for (int i = 0; i < 5; ++i)
            *buttons[i] = Wrap(Obj(kButtons[i], &page));
        store->m_EvilLogo = Wrap(Obj("Evil", &page));
        store->m_GoodLogo = Wrap(Obj("Good", &page));
        m_Page = store;
        return store;
    }
    // The items are the manager's components: torn down before its object.
    void Start(cCharacterStoreItemManager* store)
    {
        // Give what the test owns first: the character shown, its button and its texts are worked
        // out from this call on.
        store->WorkOutStartingCharacter();
        for (int member = 0; member < CHARACTER_COUNT; ++member)
            m_Objects.push_back(store->ItemOf(member)->m_InstanceID);
    }
    // Joins the names of all active buttons, so comparing with one name also proves the other four
    // hidden: two at once would read "purchase+equip", none an empty string. Needs Page() first.
    std::string ShownButton() const
    {
        const OrvexEngine::Ref<OrvexEngine::GameObject>* buttons[] = {&m_Page->m_PurchaseButton, &m_Page->m_EquipButton,
                                                                      &m_Page->m_EquippedButton, &m_Page->m_LockedButton,
                                                                      &m_Page->m_CollectButton};
        std::string shown;
        for (int i = 0; i < 5; ++i)
            if ((*buttons[i])->get_activeSelf())
                shown += (shown.empty() ? "" : "+") + std::string(kButtons[i]);
        return shown;
    }
    static constexpr const char* kButtons[5] = {"purchase", "equip", "equipped", "locked", "collect"};

    // The strip in a 320-wide snapping view: 100-wide cells with both ticks, the badge, a
    // picture and both logos, spaced 10 apart; started with that character equipped.
    cScrollContentsCreator* Strip(eRunner equipped)
    {
        // Written to the record before the strip starts, since the strip picks its ticked entry
        // and the outfit shown there from the equipped character.
        m_Player->GetSaveData()->SetEquippedCharacter(equipped);
        GameObject& view = Obj("View");
        Root(view); // the cells are made under it
        // The view's width sets the padding: (320 - 100) / 2 = 110 on each side lets the first and
        // the last cell rest in the centre.
        Rect(view)->set_sizeDelta(OrvexEngine::Vector2(320.0f, 200.0f));
        Add<OrvexEngine::UI::ScrollRect>(view);
        m_Snap = Add<cScrollBoxSnap>(view);
        m_Snap->m_ScrollType = SCROLL_HORIZONTAL;
        GameObject& stripObject = Obj("Strip", &view);
        m_Snap->m_ScreensContainer = Wrap(stripObject)->get_transform();
        auto* layout = Add<OrvexEngine::UI::HorizontalLayoutGroup>(stripObject);
        layout->set_spacing(10.0f);
        GameObject& cellObject = Obj("Cell");
        Rect(cellObject)->set_sizeDelta(OrvexEngine::Vector2(100.0f, 150.0f));
        cScrollCharacter* cell = Add<cScrollCharacter>(cellObject);
        // The fixture sets no field for these three, so the names are what tells them apart; the
        // picture and the logos are assigned directly.
        for (const char* child : {"Tick", "Tick_Purchased", "NewIcon"})
            Obj(child, &cellObject);
        cell->m_Image = Add<OrvexEngine::UI::Image>(Obj("Picture", &cellObject));
        cell->m_GoodLogo = Wrap(Obj("Good", &cellObject));
        cell->m_EvilLogo = Wrap(Obj("Evil", &cellObject));
        cScrollContentsCreator* strip = Add<cScrollContentsCreator>(stripObject);
        // The cell is a template: the strip makes one copy per entry, and the copies are not in
        // m_Objects, hence the Root call above.
        strip->m_ScrollItem = Wrap(cellObject);
        strip->m_ScrollSnap = m_Snap;
        strip->m_Layout = layout;
        // Start runs in this first frame and builds the cells, so each reference must be set
        // before it.
        Step(); // Start
        return strip;
    }
    static bool Shown(const OrvexEngine::Ref<OrvexEngine::Transform>& part) { return part && part->get_gameObject()->get_activeSelf(); }

    cCharacterStoreItemManager* m_Page = nullptr;
    cScrollBoxSnap* m_Snap = nullptr;
};

struct CharacterPageCase
{
    const char* name;
    eRunner shown;
    const char* button;
};
} // namespace

// Brisko is owned, but the test equips nothing itself: Start() alone picks the character, equips
// it and marks it seen.
TEST_F(CharacterPageTest, AFreshGameOpensOnBriskoAndEquipsIt)
{
    Give(Brisko);
    cCharacterStoreItemManager* store = Page();
    Start(store);
    EXPECT_EQ(store->GetCurrentItemIndex(), Brisko);
    EXPECT_TRUE(m_Characters->IsCharacterEquipped(Brisko));
    EXPECT_EQ(ShownButton(), "equipped");
    EXPECT_EQ(T(store->m_TheNameText->get_text()), "Brisko");
    EXPECT_TRUE(m_Player->GetSaveData()->GetCharacterSeen(Brisko));
    EXPECT_TRUE(store->m_GoodLogo->get_activeSelf());
    EXPECT_FALSE(store->m_EvilLogo->get_activeSelf());
}

TEST_F(CharacterPageTest, EachOwnedStateShowsItsButtonAndTexts)
{
    Give(Brisko);
    Give(AgentRezur);
    Give("currency_blockybrisko", 37);
    cCharacterStoreItemManager* store = Page();
    Start(store);
    const CharacterPageCase cases[] = {
        {"owned and equipped", Brisko, "equipped"},
        {"owned, not equipped", AgentRezur, "equip"},
        {"a main character not owned", VorOzaza, "purchase"},
        {"an outfit of an owned main character", AgentRezur_camo, "purchase"},
        {"an outfit of a main character not owned", RizozeRadiriz_catsuit, "locked"},
        {"a collectable character not owned", Brisko_blocky, "collect"},
    };
    for (const CharacterPageCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        store->SetCurrentItem(c.shown);
        EXPECT_EQ(ShownButton(), c.button);
        // None of the six cases is evil, so the logo stays hidden here; the evil side follows with
        // VerAvur below.
        EXPECT_EQ(store->m_EvilLogo->get_activeSelf(), m_Characters->IsEvil(c.shown));
    }
    store->SetCurrentItem(RizozeRadiriz_catsuit);
    // The text names the main character that has to be owned first, not the outfit on show. The
    // price is filled in although the outfit is still locked.
    EXPECT_EQ(T(store->m_LockedText->get_text()), "Unlock Rizoze Radiriz First!");
    EXPECT_EQ(T(store->m_TheNameText->get_text()), "Catgirl Radiriz");
    EXPECT_EQ(T(store->m_ThePriceText->get_text()), "25");

    store->SetCurrentItem(Brisko_blocky);
    EXPECT_EQ(T(store->m_CollectText->get_text()), "37 / 100");
    EXPECT_TRUE(store->ItemOf(Brisko_blocky)->IsCollectable());
    EXPECT_FALSE(store->ItemOf(VorOzaza)->IsCollectable());
    EXPECT_EQ(store->m_CollectText->get_textInfo()->lineCount, 1) << "its mesh was rebuilt at once";

    // The item on show so far no longer writes into the shared price text.
    EXPECT_EQ(store->ItemOf(RizozeRadiriz_catsuit)->m_PriceText->m_TextMeshPro.Get(), nullptr);
    // The items share one price text, so moving on has to detach the previous item, or two items
    // would write into the same text.
    EXPECT_EQ(store->ItemOf(Brisko_blocky)->m_PriceText->m_TextMeshPro.Get(), store->m_ThePriceText.Get());

    // Outside the 27 only the logo follows the character on show.
    store->SetCurrentItem(VerAvur);
    // Hidden by hand so the next call has something to restore. CHARACTER_COUNT is one past the
    // last member: the current item and the refresh count stay, yet the logo of VerAvur comes
    // back.
    store->m_EvilLogo->SetActive(false);
    const int refreshes = store->m_RefreshCount;
    store->SetCurrentItem(CHARACTER_COUNT);
    EXPECT_EQ(store->GetCurrentItemIndex(), VerAvur);
    EXPECT_EQ(store->m_RefreshCount, refreshes);
    EXPECT_TRUE(store->m_EvilLogo->get_activeSelf());
}

TEST_F(CharacterPageTest, APurchaseEquipsTheCharacterAndQueuesItsNotice)
{
    Give(Brisko);
    Give("currency_microfilms", 600);
    // Any value but 0 will do: the sale has to reset it.
    m_Stats->SetStatAllPeriods(INTSTAT_RUNS_SINCE_CHARACTER_BOUGHT, 4);
    cCharacterStoreItemManager* store = Page();
    Start(store);
    store->SetCurrentItem(VorOzaza);
    ASSERT_EQ(ShownButton(), "purchase");
    // This only starts the sale; ownership, equipping and the notice are checked after the store's
    // event handler has ended it.
    store->PurchaseItem();
    ASSERT_TRUE(StepUntil([&] { return Notices() >= 1; }));
    EXPECT_TRUE(m_Characters->IsCharacterOwned(VorOzaza));
    EXPECT_TRUE(m_Characters->IsCharacterEquipped(VorOzaza));
    EXPECT_EQ(m_Player->GetSaveData()->GetEquippedCharacter(), VorOzaza);
    EXPECT_EQ(ShownButton(), "equipped");
    // 600 - 500 = 100, where 500 is the price of VorOzaza.
    EXPECT_EQ(Balance("currency_microfilms"), 100);
    EXPECT_EQ(m_Stats->GetIntStat(INTSTAT_RUNS_SINCE_CHARACTER_BOUGHT, STATPERIOD_ALL_TIME), 0);
    // Equipping comes after the sale, so its sound is the last one asked for.
    EXPECT_EQ(m_Audio->m_LastSound, UI_EQUIP);
    eUnlockRewardType type = GADGET;
    Managed::StringObject* reward = nullptr;
    m_Unlocks->GetRewardtoShow(type, reward);
    EXPECT_EQ(type, CHARACTER);
    EXPECT_EQ(T(reward), "Character_The_Queen");
}

// The suggested character popup's cell buys as the page does (the notice, the statistic), but
// the page is not told: the popup reports the purchase and closes; without a popup only the page's
// first steps run.
TEST_F(CharacterPageTest, ASuggestedCharacterBoughtReportsToItsPopupNotToThePage)
{
    Give(Brisko);
    Give("currency_microfilms", 1200);
    // The fixture makes no analytics manager; this test needs one to record events, and takes it
    // away again at the end because the instance and the log are static.
    cAnalyticsManager::s_Instance = New<cAnalyticsManager>();
    cAnalyticsManager::LoggedEvents().clear();
    auto* popup = Add<cPopupSuggestedPurchase_Character>(Obj("Suggested character popup"));
    popup->m_CurrentRunner = VorOzaza;
    auto* item = Add<cCharacterSuggestionItem>(Obj("Suggested character"));
    // This link decides the outcome: with it the sale is reported and the popup closes; the second
    // half leaves it out and expects no report.
    item->m_SuggestedCharacterController = popup;
    item->ChangeKestroID(S(CharacterTests::kItemIds[VorOzaza]));
    EXPECT_EQ(T(item->GetItemId()), CharacterTests::kItemIds[VorOzaza]);
    m_Stats->SetStatAllPeriods(INTSTAT_RUNS_SINCE_CHARACTER_BOUGHT, 4);

    item->PurchaseItem();
    ASSERT_TRUE(StepUntil([&] { return Notices() >= 1; }));
    EXPECT_TRUE(m_Characters->IsCharacterOwned(VorOzaza));
    EXPECT_FALSE(m_Characters->IsCharacterEquipped(VorOzaza)) << "only the page equips what it sells";
    EXPECT_EQ(m_Stats->GetIntStat(INTSTAT_RUNS_SINCE_CHARACTER_BOUGHT, STATPERIOD_ALL_TIME), 0);
    // Compared as a vector, so the order of the pairs counts too. The time category is asked from
    // the statistics instead of written out, as it depends on the time played.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Type", "Character"}, {"Purchased", "Character - VorOzaza"}, {"Time", T(m_Stats->GetTimePlayedCategory())}};
    int reports = 0;
    for (const cAnalyticsManager::sLoggedEvent& event : cAnalyticsManager::LoggedEvents())
        if (event.m_Name == "Suggested Purchase")
        {
            ++reports;
            EXPECT_EQ(event.m_Pairs, expected);
        }
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(popup->m_PopupState, POPUP_CLOSING);

    // A cell no popup set: the notice and the statistic, no report.
    auto* alone = Add<cCharacterSuggestionItem>(Obj("Lone suggested character"));
    alone->ChangeKestroID(S(CharacterTests::kItemIds[Brisko_Groovy]));
    cAnalyticsManager::LoggedEvents().clear();
    m_Stats->SetStatAllPeriods(INTSTAT_RUNS_SINCE_CHARACTER_BOUGHT, 2);
    // 700 are left of the 1200 after the first sale; the addition covers the outfit's price.
    Give("currency_microfilms", 5000);
    alone->PurchaseItem();
    // The first notice was never taken out of the queue, so the second sale makes two.
    ASSERT_TRUE(StepUntil([&] { return Notices() >= 2; }));
    EXPECT_TRUE(m_Characters->IsCharacterOwned(Brisko_Groovy));
    EXPECT_EQ(m_Stats->GetIntStat(INTSTAT_RUNS_SINCE_CHARACTER_BOUGHT, STATPERIOD_ALL_TIME), 0);
    for (const cAnalyticsManager::sLoggedEvent& event : cAnalyticsManager::LoggedEvents())
        EXPECT_NE(event.m_Name, "Suggested Purchase");
    cAnalyticsManager::s_Instance = nullptr;
    cAnalyticsManager::LoggedEvents().clear();
}

TEST_F(CharacterPageTest, BuyingTheLastMainCharacterCompletesTheAllStarCast)
{
    auto* achievements = New<cAchievementManager>();
    // Set before Awake(), which is called by hand here because New only constructs the object.
    achievements->m_SaveKey = S("achievements");
    achievements->Awake();
    // Gives twelve of the thirteen strip entries, Brisko_Gold included, and keeps back the one to
    // be bought.
    for (int i = 0; i < m_Characters->GetScrollCharactersCount(); ++i)
        if (m_Characters->GetScrollCharacterFromIndex(i) != VorOzaza)
            Give(m_Characters->GetScrollCharacterFromIndex(i));
    Give("currency_microfilms", 500);
    cCharacterStoreItemManager* store = Page();
    Start(store);
    // No partial credit: twelve of thirteen still read 0, and the last sale takes the progress
    // straight to 100.
    EXPECT_EQ((*achievements->GetSaveData()->m_AchievementProgressData)[ACHIEVEMENT_ALL_STAR_CAST], 0.0f);
    store->SetCurrentItem(VorOzaza);
    store->PurchaseItem();
    ASSERT_TRUE(StepUntil([&] { return Notices() >= 1; }));
    EXPECT_EQ((*achievements->GetSaveData()->m_AchievementProgressData)[ACHIEVEMENT_ALL_STAR_CAST], 100.0f);
}

// ---- the strip

TEST_F(CharacterPageTest, AStripPictureGrowsWithinEightyUnitsOfTheCentre)
{
    const cScrollContentsCreator& strip = *New<cScrollContentsCreator>();
    const struct
    {
        // Linear from 0.8 in the centre to 0.5 at 80 units, flat beyond: at 40 it is 0.8 - 0.3 *
        // 40 / 80 = 0.65, and 120 gives 0.5 again.
        float distance, scale;
    } cases[] = {{0.0f, 0.8f}, {40.0f, 0.65f}, {80.0f, 0.5f}, {120.0f, 0.5f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(strip.ScaleAtDistance(c.distance), c.scale) << c.distance;
}

TEST_F(CharacterPageTest, TheStripIsPaddedToCentreItsEndsAndShowsTheEquippedOutfit)
{
    Give(Brisko);
    Give(Brisko_Tuxedo);
    cScrollContentsCreator* strip = Strip(Brisko_Tuxedo);
    ASSERT_EQ(strip->m_Items->m_Size, 13);
    EXPECT_EQ(strip->m_Layout->get_padding()->get_left(), 110);
    EXPECT_EQ(strip->m_Layout->get_padding()->get_right(), 110);
    // Two paddings, thirteen cells and twelve gaps: 2 * 110 + 13 * 100 + 12 * 10 = 1640.
    EXPECT_FLOAT_EQ(strip->m_RectTransform->get_sizeDelta().x, 1640.0f);
    EXPECT_EQ(m_Snap->m_NumScreens, 13);

    for (int i = 0; i < 13; ++i)
    {
        SCOPED_TRACE(i);
        cScrollCharacter* cell = strip->GetScrollCharacter(i);
        // Entry 4 is Brisko's. Only the entry of the equipped character starts on an outfit; the
        // other twelve start on their main character.
        EXPECT_EQ(cell->m_OutfitRunner, i == 4 ? Brisko_Tuxedo : m_Characters->GetScrollCharacterFromIndex(i));
        EXPECT_EQ(Shown(cell->m_Tick), i == 4);
        EXPECT_EQ(Shown(cell->m_TickPurchased), i == 4) << "only Brisko's entry is owned";
        EXPECT_EQ(cell->m_EvilLogo->get_activeSelf(), i <= 3);
        EXPECT_EQ(cell->m_GoodLogo->get_activeSelf(), i > 3);
        EXPECT_NE(cell->m_Image.Get(), nullptr);
    }

    // The outfit buttons: Brisko has four outfits.
    cScrollCharacter* brisko = strip->GetScrollCharacter(4);
    EXPECT_TRUE(strip->OutfitButtonClicked(4, 0));
    EXPECT_EQ(brisko->m_OutfitRunner, Brisko);
    EXPECT_TRUE(strip->OutfitButtonClicked(4, 3));
    EXPECT_EQ(brisko->m_OutfitRunner, Brisko_Tuxedo);
    // The outfits are numbered 0 to 3, so 4 is refused and the outfit on show stays.
    EXPECT_FALSE(strip->OutfitButtonClicked(4, 4));
    EXPECT_EQ(brisko->m_OutfitRunner, Brisko_Tuxedo);
    // The villains' outfits carry the evil logo too; a good character's outfit the good one.
    EXPECT_TRUE(strip->OutfitButtonClicked(2, 1));
    EXPECT_EQ(strip->GetScrollCharacter(2)->m_OutfitRunner, VerAvur_Wrestler);
    EXPECT_TRUE(strip->GetScrollCharacter(2)->m_EvilLogo->get_activeSelf());
    EXPECT_TRUE(strip->OutfitButtonClicked(3, 1));
    EXPECT_TRUE(strip->GetScrollCharacter(3)->m_EvilLogo->get_activeSelf());
    EXPECT_TRUE(strip->OutfitButtonClicked(8, 2));
    EXPECT_FALSE(strip->GetScrollCharacter(8)->m_EvilLogo->get_activeSelf());

    // The tick follows the equipped entry; the owned tick follows ownership.
    strip->SetTick(7);
    // SetTick takes a strip index, not a character: entry 7 gets the one tick and entry 4 loses
    // it.
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(Shown(strip->GetScrollCharacter(i)->m_Tick), i == 7) << i;
    // Giving the character does not go through the strip, so the owned ticks need their own
    // refresh; entry 7 is Rizoze Radiriz.
    Give(RizozeRadiriz);
    strip->UpdatedPurchasedTicks();
    EXPECT_TRUE(Shown(strip->GetScrollCharacter(7)->m_TickPurchased));
}

TEST_F(CharacterPageTest, APictureKeepsItsLowerEdgeWhateverItsScale)
{
    cScrollContentsCreator* strip = Strip(Brisko);
    cScrollCharacter* cell = strip->GetScrollCharacter(0);
    Ref<OrvexEngine::RectTransform> picture = cell->m_Image->get_rectTransform();
    picture->set_sizeDelta(OrvexEngine::Vector2(32.0f, 100.0f));
    const float x = picture->get_localPosition().x;
    cell->SetImageScale(0.8f);
    // With a height of 100 and the pivot in the middle, the lower edge lies at -29 - 40 = -69; at
    // scale 0.5 it is -44 - 25 = -69 again. Only y moves to make up for the scale.
    EXPECT_FLOAT_EQ(picture->get_localPosition().y, -29.0f);
    EXPECT_FLOAT_EQ(picture->get_localPosition().x, x);
    EXPECT_FLOAT_EQ(picture->get_localScale().x, 0.8f);
    EXPECT_FLOAT_EQ(picture->get_localScale().z, 0.8f);
    cell->SetImageScale(0.5f);
    EXPECT_FLOAT_EQ(picture->get_localPosition().y, -44.0f);
    // The strip's frame scales the cell in view (the snap rests on the first) by its distance.
    Step();
    // The frame replaces the 0.5 set by hand, because the strip applies its own scale; the
    // expected value therefore comes from the snap's current distance.
    EXPECT_FLOAT_EQ(picture->get_localScale().x, strip->ScaleAtDistance(m_Snap->GetItemXDistance(0)));
}

TEST_F(CharacterPageTest, TheBadgeGoesOnceTheCharacterWasSeenAndTheTickMovesOnEquip)
{
    Give(Brisko);
    Give(AgentRezur);
    cScrollContentsCreator* strip = Strip(Brisko);
    cScrollCharacter* rezur = strip->GetScrollCharacter(8);
    ASSERT_TRUE(Shown(rezur->m_NewIcon));
    cCharacterStoreItemManager* store = Page();
    // The page reaches the badges and ticks through this link, so it has to be set before Start()
    // shows the first character.
    store->m_ScrollCharacters = strip;
    Start(store);
    EXPECT_TRUE(Shown(rezur->m_NewIcon)) << "not seen yet";
    EXPECT_FALSE(Shown(strip->GetScrollCharacter(4)->m_NewIcon)) << "Brisko was shown";
    store->SetCurrentItem(AgentRezur);
    EXPECT_FALSE(Shown(rezur->m_NewIcon));
    EXPECT_EQ(ShownButton(), "equip");
    store->EquipCurrentItem(true);
    // The test does not call SetTick here: equipping on the page moves the tick in the linked
    // strip.
    EXPECT_TRUE(Shown(rezur->m_Tick));
    EXPECT_FALSE(Shown(strip->GetScrollCharacter(4)->m_Tick));
    EXPECT_EQ(ShownButton(), "equipped");
    EXPECT_EQ(m_Audio->m_LastSound, UI_EQUIP);
    EXPECT_EQ(m_Player->GetSaveData()->GetEquippedCharacter(), AgentRezur);
}
