// The character select page's store items and strip over the game's catalogue: the starting
// character, the button and texts for each owned state, buying and equipping, the strip's sizes,
// scales, ticks and logos.

#include "Game/StoreFront/tests/CharacterTestSupport.h"

#include "Game/Progression/AchievementManager.h"
#include "Game/Progression/SaveDataAchievements.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/StoreFront/CharacterStoreItem.h"
#include "Game/StoreFront/CharacterStoreItemManager.h"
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
#include "ScriptApi/UiLibrary/tests/UiScriptTestSupport.h"

#include <string>

namespace
{
class CharacterPageTest : public CharacterTest
{
protected:
    void SetUp() override
    {
        CharacterTest::SetUp();
        LoadUiLibraryScripts();
        ScriptComponentTest::ListImages(ScriptComponentTest::EnsureLoadedManager(), {kTextComponentsAssemblyFileName});
        RegisterUIInternalCalls();
        RegisterTextGeneratorInternalCalls();
        RegisterMaterialInternalCalls();
        RegisterShaderInternalCalls();
        RegisterTextureInternalCalls();
        RegisterSpriteInternalCalls();
        RegisterTransformInternalCalls();
    }
    void TearDown() override
    {
        cAchievementManager::m_sInstance = nullptr;
        CharacterTest::TearDown();
    }

    static OrvexEngine::GameObject* Wrap(GameObject& object) { return static_cast<OrvexEngine::GameObject*>(ScriptingWrapperFor(&object)); }
    GameObject& Obj(const char* name, GameObject* parent = nullptr)
    {
        GameObject* object = CreateGameObject(name, 1, 0, "RectTransform", nullptr);
        m_Objects.push_back(object->GetInstanceID());
        if (parent != nullptr)
            Wrap(*object)->get_transform()->SetParent(Wrap(*parent)->get_transform(), false);
        return *object;
    }
    // A script component of class T on the object, woken as a scene load wakes it.
    template <class T>
    T* Add(GameObject& object)
    {
        auto* behaviour = static_cast<::MonoBehaviour*>(ProduceObject(::MonoBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Objects.push_back(behaviour->GetInstanceID());
        behaviour->Reset();
        MonoScript* script = ScriptRegistryFindByClass(Managed::ClassOf<T>());
        if (script == nullptr)
            script = CreateMonoScriptForClass(Managed::ClassOf<T>());
        behaviour->SetScript(script->GetInstanceID());
        object.AddComponentEntryQuiet(*behaviour);
        behaviour->AfterLoad(0);
        return static_cast<T*>(behaviour->GetInstance());
    }
    TMPro::TextMeshProUGUI* Text(const char* name, GameObject& parent) { return Add<TMPro::TextMeshProUGUI>(Obj(name, &parent)); }

    // The page's store item manager with its shared texts, icons, buttons and logos.
    cCharacterStoreItemManager* Page()
    {
        GameObject& page = Obj("Character store");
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
        store->WorkOutStartingCharacter();
        for (int member = 0; member < CHARACTER_COUNT; ++member)
            m_Objects.push_back(store->ItemOf(member)->m_InstanceID);
    }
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

    cCharacterStoreItemManager* m_Page = nullptr;
};

struct CharacterPageCase
{
    const char* name;
    eRunner shown;
    const char* button;
};
} // namespace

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
        EXPECT_EQ(store->m_EvilLogo->get_activeSelf(), m_Characters->IsEvil(c.shown));
    }
    store->SetCurrentItem(RizozeRadiriz_catsuit);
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
    EXPECT_EQ(store->ItemOf(Brisko_blocky)->m_PriceText->m_TextMeshPro.Get(), store->m_ThePriceText.Get());

    // Outside the 27 only the logo follows the character on show.
    store->SetCurrentItem(VerAvur);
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
    m_Stats->SetStatAllPeriods(INTSTAT_RUNS_SINCE_CHARACTER_BOUGHT, 4);
    cCharacterStoreItemManager* store = Page();
    Start(store);
    store->SetCurrentItem(VorOzaza);
    ASSERT_EQ(ShownButton(), "purchase");
    store->PurchaseItem();
    ASSERT_TRUE(StepUntil([&] { return Notices() >= 1; }));
    EXPECT_TRUE(m_Characters->IsCharacterOwned(VorOzaza));
    EXPECT_TRUE(m_Characters->IsCharacterEquipped(VorOzaza));
    EXPECT_EQ(m_Player->GetSaveData()->GetEquippedCharacter(), VorOzaza);
    EXPECT_EQ(ShownButton(), "equipped");
    EXPECT_EQ(Balance("currency_microfilms"), 100);
    EXPECT_EQ(m_Stats->GetIntStat(INTSTAT_RUNS_SINCE_CHARACTER_BOUGHT, STATPERIOD_ALL_TIME), 0);
    EXPECT_EQ(m_Audio->m_LastSound, UI_EQUIP);
    eUnlockRewardType type = GADGET;
    Managed::StringObject* reward = nullptr;
    m_Unlocks->GetRewardtoShow(type, reward);
    EXPECT_EQ(type, CHARACTER);
    EXPECT_EQ(T(reward), "Character_The_Queen");
}

TEST_F(CharacterPageTest, BuyingTheLastMainCharacterCompletesTheAllStarCast)
{
    auto* achievements = New<cAchievementManager>();
    achievements->m_SaveKey = S("achievements");
    achievements->Awake();
    for (int i = 0; i < m_Characters->GetScrollCharactersCount(); ++i)
        if (m_Characters->GetScrollCharacterFromIndex(i) != VorOzaza)
            Give(m_Characters->GetScrollCharacterFromIndex(i));
    Give("currency_microfilms", 500);
    cCharacterStoreItemManager* store = Page();
    Start(store);
    EXPECT_EQ((*achievements->GetSaveData()->m_AchievementProgressData)[ACHIEVEMENT_ALL_STAR_CAST], 0.0f);
    store->SetCurrentItem(VorOzaza);
    store->PurchaseItem();
    ASSERT_TRUE(StepUntil([&] { return Notices() >= 1; }));
    EXPECT_EQ((*achievements->GetSaveData()->m_AchievementProgressData)[ACHIEVEMENT_ALL_STAR_CAST], 100.0f);
}
