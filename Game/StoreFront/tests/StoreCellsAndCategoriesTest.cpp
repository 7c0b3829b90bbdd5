// The store cells and categories over the started store with the game's catalogue and the real
// store manager: what a cell shows for each owned state, the purchase outcomes and their sounds,
// equipping, missing items, the gadget models, the catalogue sync's listeners, and the
// categories' registration, cells and layout.

#include "Game/Economy/tests/EconomyTestSupport.h"

#include "Game/Economy/CurrencyIcons.h"
#include "Game/Economy/StoreEventHandler.h"
#include "Game/Run/Boost.h"
#include "Game/Run/BoostsManager.h"
#include "Game/Run/GameManager.h"
#include "Game/StoreFront/PopupNotEnoughGems.h"
#include "Game/StoreFront/StoreCategorySequentialUpgrades.h"
#include "Game/StoreFront/StoreItemUpgrade.h"
#include "Game/StoreFront/Upgrade3DObject.h"
#include "Game/StoreFront/UpgradeLevelProgress.h"
#include "Game/Progression/Mission.h"
#include "Game/Progression/MissionManager.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Progression/SaveDataMissions.h"
#include "ScriptApi/Events/OrvexEvent.h"
#include "Game/Run/RunCallLog.h"
#include "Game/Run/StartCounter.h"
#include "Game/UI/UIManager.h"
#include "Game/UI/UIPage.h"
#include "Game/UI/UIPageGroup.h"
#include "Game/Services/AnalyticsManager.h"
#include "ScriptApi/UiLibrary/UI/Slider.h"
#include "Game/UI/ScrollBoxSnap.h"
#include "Game/VirtualGoods/KestroSync.h"
#include "Game/World/AudioManager.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/TextComponents/TextComponents.h"
#include "Runtime/TextAndCanvas/TextGeneratorInternalCalls.h"
#include "Runtime/TextAndCanvas/UIInternalCalls.h"
#include "ScriptApi/MaterialInternalCalls.h"
#include "ScriptApi/RenderTextureInternalCalls.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/ShaderInternalCalls.h"
#include "ScriptApi/TexturePixelInternalCalls.h"
#include "ScriptApi/UiLibrary/tests/UiScriptTestSupport.h"
#include "ScriptApi/SpriteInternalCalls.h"
#include "ScriptApi/TextureInternalCalls.h"
#include "Runtime/GraphicsResources/Sprite.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/UI/ScrollRect.h"
#include "Game/tests/ScriptComponentTestSupport.h"

namespace StoreFrontCellTests
{
// One log shared by the cell and listener kinds below and read by the tests. It is a function's
// static, so it lasts for the whole test program. SetUpStore empties it, and tests that look only
// at a later step clear it again just before that step.
inline std::vector<std::string>& Heard()
{
    static std::vector<std::string> s_Heard;
    return s_Heard;
}

// A cell kind that writes down each redraw with the last sound asked for at that moment
// ("setup <id> after <sound>") and then draws as the base does.
struct SoundCheckedCell : cStoreItem
{
    // The line is written before the base draws, so a redraw that raises halfway is still
    // recorded. The sound reads -1 when there is no game manager or no audio manager. With both in
    // place, as the fixture sets them up, -1 comes from the audio manager itself and means that no
    // sound has been asked for yet.
    void SetupStoreItemSlot()
    {
        cGameManager* game = cGameManager::GetInstance();
        const int sound = game != nullptr && game->m_AudioManager != nullptr ? game->m_AudioManager->m_LastSound : -1;
        Heard().push_back("setup " + KestroKit::Internal::ToUTF8(m_KestroItemID) + " after " + std::to_string(sound));
        cStoreItem::SetupStoreItemSlot();
    }
    // Only records. The base's own purchase start handler is not called from here, so a test on
    // this kind sees the start but nothing the base would do at that moment.
    void OnPurchaseStartSlot() { Heard().push_back("start " + KestroKit::Internal::ToUTF8(m_KestroItemID)); }
    static void RegisterManagedClass()
    {
        using namespace Managed;
        // The two overrides are registered under the managed names SetupStoreItem and
        // OnPurchaseStart, not under their C++ names. A redraw or purchase start reaches them
        // through those names, so renaming the C++ functions alone changes nothing, while a
        // changed string would leave Heard() without their lines.
        ClassBuilder<SoundCheckedCell>(kGameAssemblyFileName, "", "SoundCheckedCell", ClassOf<cStoreItem>())
            .Method<&SoundCheckedCell::SetupStoreItemSlot>("SetupStoreItem", 0x4 | kMethodVirtual)
            .Method<&SoundCheckedCell::OnPurchaseStartSlot>("OnPurchaseStart", kMethodPublic | kMethodVirtual)
            .Done();
    }
};
// The scene's listener on an upgrade cell's success event: writes down what the purchase had done
// by then ("after <sound> offering <next> gadget <level> missions <upgrade one> <upgrade all>").
struct UpgradeSuccessProbe : OrvexEngine::MonoBehaviour
{
    // What the listener reads when it is called. An event call passes it no arguments, so the test
    // has to place these in statics before the purchase. All four are read without a null check.
    static inline cStoreItemUpgrade* s_Cell = nullptr;
    static inline cBoost* s_Gadget = nullptr;
    static inline cMission* s_UpgradeOne = nullptr;
    static inline cMission* s_UpgradeAll = nullptr;

    // Takes its snapshot inside the event call itself. Whatever the purchase does after raising
    // the event cannot show up in the line, and this is what lets a test prove the order of the
    // steps.
    void Succeeded()
    {
        cGameManager* game = cGameManager::GetInstance();
        const int sound = game != nullptr && game->m_AudioManager != nullptr ? game->m_AudioManager->m_LastSound : -1;
        Heard().push_back("after " + std::to_string(sound) + " offering " + KestroKit::Internal::ToUTF8(s_Cell->m_VirtualUpgradeId) +
                          " gadget " + std::to_string(s_Gadget->m_CurrentUpgradeLevel) + " missions " +
                          std::to_string(s_UpgradeOne->GetCurrentCount()) + " " + std::to_string(s_UpgradeAll->GetCurrentCount()));
    }
    static void RegisterManagedClass()
    {
        using namespace Managed;
        ClassBuilder<UpgradeSuccessProbe>(kGameAssemblyFileName, "", "UpgradeSuccessProbe", ClassOf<OrvexEngine::MonoBehaviour>())
            .Method<&UpgradeSuccessProbe::Succeeded>("Succeeded")
            .Done();
    }
};
} // namespace StoreFrontCellTests

namespace
{
using StoreFrontCellTests::Heard;
using StoreFrontCellTests::SoundCheckedCell;
using StoreFrontCellTests::UpgradeSuccessProbe;
using KestroKit::Strings;
using StoreKitScriptTests::CatchRaised;

// The common ground of all the fixtures below: a started store with its manager, a game manager
// with an audio manager, one currency icon, and helpers that build cells by hand. Derived fixtures
// add to SetUp and call this one first.
class StoreCellsAndCategoriesTest : public EconomyTest
{
protected:
    // The order matters. The base comes first, then the script images, then the native calls which
    // the components in those images reach. The store is made last, because making it already
    // creates script objects.
    void SetUp() override
    {
        EconomyTest::SetUp();
        // The UI library's and the text kit's images, and the calls their components reach.
        LoadUiLibraryScripts();
        ScriptComponentTest::ListImages(ScriptComponentTest::EnsureLoadedManager(), {kTextComponentsAssemblyFileName});
        RegisterUIInternalCalls();
        RegisterTextGeneratorInternalCalls();
        RegisterMaterialInternalCalls();
        RegisterShaderInternalCalls();
        RegisterTextureInternalCalls();
        RegisterTexturePixelInternalCalls();
        RegisterSpriteInternalCalls();
        RegisterScreenInternalCalls();
        // The script manager's loading put its own log hook in place.
        SetLogMessageHook(&StoreKitScriptTests::RecordLine);
        // A managed raise during the set-up is turned into a failure with its class and message.
        // The ASSERT is fatal inside SetUp, so the test's body does not run on a half-built store.
        const StoreKitScriptTests::RaisedError raised = CatchRaised([&] { SetUpStore(); });
        ASSERT_FALSE(raised.Raised()) << raised.m_Class << ": " << raised.m_Message;
    }
    // Builds the world each test starts from. The sync is reset and the log cleared first, so
    // listeners and lines of an earlier test are not counted. The store is started before the
    // manager that works on it is made.
    void SetUpStore()
    {
        KestroKit::Highway::ZazarovIvuvov::ResetForTesting();
        Managed::ClassOf<SoundCheckedCell>();
        Heard().clear();
        StartQuilStore();
        m_Store = MakeStoreManager("Store manager");
        // Cells redraw on being enabled only while this flag is set, as
        // EnablingRedrawsOnlyOnceTheStoreIsReady checks. Setting it here makes every fixture begin
        // with a store that counts as ready.
        m_Store->m_KestroInitialised = true;
        // The store's event handler, as the manager's start makes it: purchases end through it.
        Quillon::cQuilStoreManager::handler = Quillon::StoreEventHandler::New();
        // The handle keeps the managed object reachable while the test holds it only through a
        // static or a raw pointer. Every managed object the fixture makes by hand gets one in
        // m_Handles.
        m_Handles.push_back(Managed::GCHandleNew(Quillon::cQuilStoreManager::handler));
        m_Game = New<cGameManager>();
        m_Audio = New<cAudioManager>();
        m_Game->m_AudioManager = m_Audio;
        cGameManager::s_Instance = m_Game;
        // The gem icon, as the store manager's scene lists it.
        m_GemIcon = OrvexEngine::Texture2D::New(8, 4);
        m_Handles.push_back(Managed::GCHandleNew(m_GemIcon));
        auto* gems = New<Quillon::cCurrencyIcons>();
        gems->m_CurrencyName = S("currency_gems");
        gems->m_IconSmall = gems->m_IconMedium = gems->m_IconLarge = m_GemIcon;
        Managed::ListAdd(m_Store->m_CurrencyIcons, &gems);
        // Runs after the entry was added to the list, so that the lookup built from the list has
        // the gem entry. An icon added later needs another build.
        m_Store->BuildCurrencyIconLookup();
        // The event is static and outlives the store manager made here. It is cleared before and
        // after each test, or a handler left by one test would be called in the next.
        Quillon::cQuilStoreManager::OnCantAffordVirtualItem.Clear();
    }
    // The event and the game manager's instance are let go before the base takes the objects down,
    // so anything that asks for the game manager during that finds null and not an object on its
    // way out. The sync is reset last, after the cells that listen to it are gone.
    void TearDown() override
    {
        Quillon::cQuilStoreManager::OnCantAffordVirtualItem.Clear();
        cGameManager::s_Instance = nullptr;
        EconomyTest::TearDown();
        KestroKit::Highway::ZazarovIvuvov::ResetForTesting();
    }

    // Makes a managed object by its constructor alone, without a game object. That is enough for
    // plain data and for managers that are only read. A component that needs an object, for
    // instance to run coroutines, is made with Add instead.
    template <typename T>
    T* New()
    {
        T* object = static_cast<T*>(Managed::ObjectNewConstructed(Managed::ClassOf<T>()));
        m_Handles.push_back(Managed::GCHandleNew(object));
        return object;
    }
    static OrvexEngine::GameObject* Wrap(GameObject& object) { return static_cast<OrvexEngine::GameObject*>(ScriptingWrapperFor(&object)); }

    // A UI object (a rect transform) under parent, active unless asked otherwise.
    GameObject& Obj(const char* name, GameObject* parent = nullptr, bool active = true)
    {
        // The object's id is kept for the clean-up, not its pointer. A test may destroy the object
        // itself, and an id of a destroyed object can still be looked up and simply finds nothing.
        GameObject* object = CreateGameObject(name, active ? 1 : 0, 0, "RectTransform", nullptr);
        m_Objects.push_back(object->GetInstanceID());
        if (parent != nullptr)
            Wrap(*object)->get_transform()->SetParent(Wrap(*parent)->get_transform(), false);
        return *object;
    }
    // A script component of class T on the object, woken as a scene load wakes it.
    template <class T>
    T* Add(GameObject& object)
    {
        // AddScriptComponent fills this with the id of the new component, which joins the ids kept
        // for the clean-up.
        int32_t behaviour = 0;
        T* instance = GameTests::AddScriptComponent<T>(object, &behaviour);
        m_Objects.push_back(behaviour);
        return instance;
    }
    TMPro::TextMeshProUGUI* Text(const char* name, GameObject& parent) { return Add<TMPro::TextMeshProUGUI>(Obj(name, &parent)); }
    cTemporaryTextHolder* Holder(const char* name, GameObject& parent)
    {
        auto* holder = New<cTemporaryTextHolder>();
        holder->m_TextMeshPro = Text(name, parent);
        return holder;
    }

    // A cell of class T with every text, the icon, an owned counter and a buy holder.
    template <class T = cStoreItem>
    T* FullCell(const char* itemId, const char* name = "Cell")
    {
        // Everything a cell can draw into is present except the owned image, which a test adds
        // when it wants the price, icon and buy holder to be switched by owned state.
        GameObject& object = Obj(name);
        T* cell = Add<T>(object);
        cell->m_NameText = Holder("Name", object);
        cell->m_DescriptionText = Holder("Description", object);
        cell->m_PriceText = Holder("Price", object);
        cell->m_LockedPriceText = Holder("Locked price", object);
        cell->m_CurrencyIcon = Add<OrvexEngine::UI::Image>(Obj("Icon", &object));
        cell->m_AmountOwned = Text("Owned", object);
        cell->m_BuyButtonHolder = Wrap(Obj("Buy", &object));
        // Set last, after Add has already woken the cell. The waking therefore runs without this
        // id, and a test has to call Refresh, or let a frame run, to see the item drawn.
        cell->m_KestroItemID = S(itemId);
        return cell;
    }

    // Gives through the store and then runs a frame, so that the balance and the store's events
    // have settled before the next check. A negative amount is not passed here; the one test that
    // takes a unit away calls the store directly.
    void Give(const char* itemId, int amount)
    {
        m_Store->GiveItemForFree(S(itemId), amount, S("test"));
        Step();
    }
    int Balance(const char* itemId) { return m_Store->GetItemBalance(S(itemId)); }
    static std::string Shown(cTemporaryTextHolder* holder) { return T(holder->get_text()); }
    static std::string Shown(OrvexEngine::Ref<TMPro::TextMeshProUGUI> text) { return T(text->get_text()); }
    static bool Active(OrvexEngine::Component* component) { return component->get_gameObject()->get_activeSelf(); }

    Quillon::cQuilStoreManager* m_Store = nullptr;
    cGameManager* m_Game = nullptr;
    cAudioManager* m_Audio = nullptr;
    OrvexEngine::Texture2D* m_GemIcon = nullptr;
    // Kept as a member function so that its caller can run the whole body inside CatchRaised.
    void EmptyIdAndEquipCases();
};

// ---- cells

TEST_F(StoreCellsAndCategoriesTest, OwnedStateDecidesThePriceTextAndTheCounterShowsTheBalance)
{
    // One row: how many units to give, whether to equip afterwards, and the two texts expected on
    // the cell after that.
    struct Case
    {
        const char* id;
        int give;
        bool equip;
        const char* price;
        const char* owned;
    };
    // The wallpaper reads "Purchased" as soon as one is owned. The gun, owned but not equipped,
    // still shows its price of 10,000 and changes to "Purchased" once equipped, with a balance of
    // 1 throughout. The drone shows its price however many are owned. Amounts and prices both
    // carry thousands separators, as in 12,500.
    const Case cases[] = {
        {"wallpaper_spydrop", 1, false, "Purchased", "Items Owned: 1"},
        {"equip_silenced_gun", 1, false, "10,000", "Items Owned: 1"},
        {"equip_silenced_gun", 0, true, "Purchased", "Items Owned: 1"},
        {"Standard_Drone", 12500, false, "500", "Items Owned: 12,500"},
        {"item_262", 0, false, "25,000", "Items Owned: 0"},
    };
    // The cases run in order on one store: the gun is given, then equipped.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.id) + (c.equip ? " equipped" : ""));
        if (c.give > 0)
            Give(c.id, c.give);
        if (c.equip)
        {
            m_Store->EquipItem(S(c.id));
            Step();
        }
        // Each row gets a new cell, so no text left by an earlier row can satisfy a later one.
        cStoreItem* cell = FullCell(c.id);
        const StoreKitScriptTests::RaisedError raised = CatchRaised([&] { cell->Refresh(); });
        EXPECT_FALSE(raised.Raised()) << raised.m_Class << ": " << raised.m_Message;
        EXPECT_EQ(Shown(cell->m_PriceText), c.price);
        EXPECT_EQ(Shown(cell->m_LockedPriceText), c.price);
        EXPECT_EQ(Shown(cell->m_AmountOwned), c.owned);
        // No owned image: price, icon and buy holder keep the scene's visibility.
        EXPECT_TRUE(Active(cell->m_PriceText->m_TextMeshPro.Get()));
        EXPECT_TRUE(cell->m_BuyButtonHolder->get_activeSelf());
    }
}

TEST_F(StoreCellsAndCategoriesTest, CellShowsNameDescriptionAndTheGemIconAsAWholeTextureSprite)
{
    cStoreItem* cell = FullCell("Standard_Drone");
    // Switched off first, so that finding it active afterwards proves that the refresh turned it
    // on.
    cell->m_CurrencyIcon->get_gameObject()->SetActive(false);
    cell->Refresh();
    EXPECT_EQ(Shown(cell->m_NameText), "Drone");
    // The placeholder is expected as it stands: this kind of cell shows the catalogue's
    // description without filling in the seconds.
    EXPECT_EQ(Shown(cell->m_DescriptionText), "This little guy protects you from crashing for [SECONDS] seconds");
    EXPECT_EQ(cell->m_CurrencyTexture.Get(), m_GemIcon);
    EXPECT_TRUE(Active(cell->m_CurrencyIcon.Get()));
    OrvexEngine::Ref<OrvexEngine::Sprite> sprite = cell->m_CurrencyIcon->get_sprite();
    ASSERT_TRUE(sprite);
    // The sprite covers the whole texture, so its rectangle has the texture's size of 8 by 4.
    EXPECT_EQ(sprite->get_rect().get_width(), 8.0f);
    EXPECT_EQ(sprite->get_rect().get_height(), 4.0f);
    EXPECT_EQ(sprite->get_texture(), m_GemIcon);
}

// A cell refreshed again (the in-run drone's is refreshed every run) keeps its icon's sprite: a new
// one each time would stay loaded until the next level load unloads unused assets.
TEST_F(StoreCellsAndCategoriesTest, ARefreshedCellKeepsTheSpriteOfTheSameIcon)
{
    cStoreItem* cell = FullCell("Standard_Drone");
    cell->Refresh();
    OrvexEngine::Ref<OrvexEngine::Sprite> first = cell->m_CurrencyIcon->get_sprite();
    ASSERT_TRUE(first);
    // Counts every sprite in memory and not just the one on the image. A refresh that made a
    // sprite and then put the old one back would pass the comparison of the two references but not
    // this count.
    std::vector<::Object*> before;
    FindObjectsOfType(::Sprite::kClassID, &before, false);
    for (int i = 0; i < 3; ++i)
        cell->Refresh();
    std::vector<::Object*> after;
    FindObjectsOfType(::Sprite::kClassID, &after, false);
    EXPECT_EQ(cell->m_CurrencyIcon->get_sprite().Get(), first.Get());
    EXPECT_EQ(after.size(), before.size()) << "each refresh made a sprite";
}

// Only the sprite the cell made is reused: one of the same icon and rectangle set by others (here
// with its pivot at a corner) may be shaped otherwise, so a refresh shows the cell's own.
TEST_F(StoreCellsAndCategoriesTest, ARefreshedCellReplacesASpriteItDidNotMake)
{
    cStoreItem* cell = FullCell("Standard_Drone");
    cell->Refresh();
    OrvexEngine::Ref<OrvexEngine::Sprite> own = cell->m_CurrencyIcon->get_sprite();
    ASSERT_TRUE(own);
    // Same texture and same rectangle as the cell's own sprite, with only the pivot different. A
    // cell that compared texture and rectangle alone would take it for its own.
    OrvexEngine::Ref<OrvexEngine::Sprite> other =
        OrvexEngine::Sprite::Create(m_GemIcon, own->get_rect(), OrvexEngine::Vector2(0.0f, 0.0f));
    ASSERT_TRUE(other);
    cell->m_CurrencyIcon->set_sprite(other);
    cell->Refresh();
    // The expected object is the very sprite from the first refresh. The cell has to remember what
    // it made, since making a third sprite that looks right would fail here.
    EXPECT_EQ(cell->m_CurrencyIcon->get_sprite().Get(), own.Get()) << "the refresh kept a sprite the cell did not make";
}

TEST_F(StoreCellsAndCategoriesTest, AnOwnedImageSwitchesPriceIconAndBuyHolderByOwnedState)
{
    cStoreItem* cell = FullCell("wallpaper_spydrop");
    // The presence of this image changes what the cell does. Without it the price, icon and buy
    // holder keep the scene's visibility, as the first test checks; with it they are switched by
    // owned state.
    cell->m_AlreadyOwnedImage = Add<OrvexEngine::UI::Image>(Obj("Owned image"));
    cell->Refresh();
    // Not owned: buy holder, price and icon shown, the owned image hidden.
    EXPECT_TRUE(cell->m_BuyButtonHolder->get_activeSelf());
    EXPECT_TRUE(Active(cell->m_PriceText->m_TextMeshPro.Get()));
    EXPECT_TRUE(Active(cell->m_CurrencyIcon.Get()));
    EXPECT_FALSE(Active(cell->m_AlreadyOwnedImage.Get()));
    Give("wallpaper_spydrop", 1);
    cell->Refresh();
    EXPECT_EQ(Shown(cell->m_PriceText), "Purchased");
    EXPECT_TRUE(Active(cell->m_AlreadyOwnedImage.Get()));
    EXPECT_FALSE(Active(cell->m_PriceText->m_TextMeshPro.Get()));
    EXPECT_FALSE(cell->m_BuyButtonHolder->get_activeSelf());
    // The pricing display hides the icon; the redraw's icon step that follows shows it again
    // once it has a texture.
    cell->SetupPricingDisplay(cell->m_KestroItemID, true);
    EXPECT_FALSE(Active(cell->m_CurrencyIcon.Get()));
    // The lifetime flag is only ever set: a lost unit still shows it owned.
    m_Store->GiveItemForFree(S("wallpaper_spydrop"), -1, S("test"));
    Step();
    cell->Refresh();
    EXPECT_EQ(Shown(cell->m_PriceText), "Purchased");
}

// The gun costs 10,000, so 20,000 gems leave 10,000. The redraw's log line carries the last sound
// asked for, so a final "setup" line with UI_PURCHASE shows that the sound was asked for before
// that redraw.
TEST_F(StoreCellsAndCategoriesTest, SuccessPlaysThePurchaseSoundBeforeTheRedraw)
{
    Give("currency_gems", 20000);
    auto* cell = FullCell<SoundCheckedCell>("equip_silenced_gun");
    cell->PurchaseItem();
    // Several frames, because the purchase ends through the store's events and not inside the
    // PurchaseItem call.
    Step(10);
    ASSERT_EQ(Balance("equip_silenced_gun"), 1);
    EXPECT_EQ(Balance("currency_gems"), 10000);
    ASSERT_FALSE(Heard().empty());
    // Only the first and the last line are fixed. Redraws in between, for instance from the
    // balance change, may vary in number without failing the test.
    EXPECT_EQ(Heard().front(), "start equip_silenced_gun");
    EXPECT_EQ(Heard().back(), "setup equip_silenced_gun after " + std::to_string(UI_PURCHASE));
    EXPECT_EQ(m_Audio->m_LastSound, UI_PURCHASE);
    EXPECT_TRUE(m_Audio->m_LastSoundAllowedDuplicates);
    EXPECT_EQ(m_Audio->m_LastSoundDelay, 0.0f);
}

TEST_F(StoreCellsAndCategoriesTest, UnaffordableGoodRaisesTheManagersEventThenRedrawsThenPlaysTheButtonSound)
{
    Give("currency_gems", 100);
    std::vector<std::string> cantAfford;
    // The handler is a plain function without captures, so it reaches the local list through this
    // static pointer. The pointer is set before the handler is added and put back to null at the
    // end, as the list does not outlive the test.
    static std::vector<std::string>* s_CantAfford = nullptr;
    s_CantAfford = &cantAfford;
    Quillon::cQuilStoreManager::OnCantAffordVirtualItem.Add(
        m_Store, [](Managed::ObjectHeader*, Managed::StringObject* item, Managed::StringObject* currency, int32_t price, int32_t shortfall) {
            s_CantAfford->push_back(T(item) + " " + T(currency) + " " + std::to_string(price) + " " + std::to_string(shortfall));
        });
    auto* cell = FullCell<SoundCheckedCell>("item_262");
    cell->PurchaseItem();
    Step();
    // The event carries the item, its currency, the price and what is missing: 25,000 less the 100
    // gems owned is 24,900.
    EXPECT_EQ(cantAfford, (Strings{"item_262 currency_gems 25000 24900"}));
    // The redraw's line ends in -1, so no sound had been asked for by then. With one sound played
    // in all, the button sound must have come after the redraw.
    EXPECT_EQ(Heard(), (Strings{"start item_262", "setup item_262 after -1"}));
    EXPECT_EQ(m_Audio->m_LastSound, UI_BUTTON_PRESS);
    EXPECT_EQ(m_Audio->m_SoundsPlayed, 1);
    EXPECT_EQ(Balance("item_262"), 0);
    EXPECT_EQ(Balance("currency_gems"), 100);
    s_CantAfford = nullptr;
}

TEST_F(StoreCellsAndCategoriesTest, EmptyIdCellDoesNothingAndEquipRulesUseTheCellsBehaviour)
{
    // A managed raise fails the test with its class and message.
    const StoreKitScriptTests::RaisedError raised = CatchRaised([&] { EmptyIdAndEquipCases(); });
    EXPECT_FALSE(raised.Raised()) << raised.m_Class << ": " << raised.m_Message;
}
// Covers three things on one store: a cell with no id, equipping and unequipping under the cell's
// behaviour, and a behaviour that takes a unit on equip. A managed raise from any of them is
// reported by the caller.
void StoreCellsAndCategoriesTest::EmptyIdAndEquipCases()
{
    Give("currency_gems", 50000);
    // The recording kind is used so that a redraw or a purchase start would leave a line. An empty
    // log, an unchanged balance and no sound together show that each of the calls turned back
    // early, including the unequip that names another item.
    auto* empty = FullCell<SoundCheckedCell>("");
    empty->Refresh();
    empty->PurchaseItem();
    empty->Equip();
    empty->Unequip();
    empty->Unequip(S("item_262"));
    Step();
    EXPECT_TRUE(Heard().empty());
    EXPECT_FALSE(empty->IsItemEquipped());
    EXPECT_FALSE(empty->IsItemEquipped(S("")));
    EXPECT_EQ(Balance("currency_gems"), 50000);
    EXPECT_EQ(m_Audio->m_SoundsPlayed, 0);

    // Equipping with REDUCE_ON_EQUIP takes one unit; a plain equip keeps the balance.
    Give("equip_silenced_gun", 1);
    cStoreItem* cell = FullCell("equip_silenced_gun");
    cell->m_EquipableItemBehaviour = eEquipableItemBehaviour::REDUCE_ON_UNEQUIP;
    cell->Equip();
    Step();
    EXPECT_TRUE(cell->m_AlreadyEquipped);
    EXPECT_TRUE(cell->IsItemEquipped());
    EXPECT_EQ(Balance("equip_silenced_gun"), 1);
    // The behaviour is changed between the two calls, so the unequip runs under NOT_SET. After it
    // only the equipped state is checked, both on the cell and in the store.
    cell->m_EquipableItemBehaviour = eEquipableItemBehaviour::NOT_SET;
    cell->Unequip();
    Step();
    EXPECT_FALSE(cell->m_AlreadyEquipped);
    EXPECT_FALSE(m_Store->IsEquipped(S("equip_silenced_gun")));

    Give("Character_Rezur", 1);
    ASSERT_EQ(Balance("Character_Rezur"), 1);
    cStoreItem* character = FullCell("Character_Rezur");
    // With this behaviour the equip itself uses up the unit, so the balance goes from 1 to 0.
    character->m_EquipableItemBehaviour = eEquipableItemBehaviour::REDUCE_ON_EQUIP;
    character->Equip(S("Character_Rezur"));
    Step();
    EXPECT_EQ(Balance("Character_Rezur"), 0);
}

TEST_F(StoreCellsAndCategoriesTest, MissingItemShowsTheErrorAsTextsAndStopsTheRedraw)
{
    cStoreItem* cell = FullCell("no_such_item");
    // A marker text: it is still there after the raise only if the redraw stopped before its price
    // step.
    cell->m_PriceText->set_text(S("kept"));
    const StoreKitScriptTests::RaisedError raised = CatchRaised([&] { cell->Refresh(); });
    EXPECT_EQ(raised.m_Class, "VirtualItemNotFoundException");
    // The cell writes the error's message into name and description, and the raise still reaches
    // the caller. Code that refreshes cells has to expect it for an id that the catalogue does not
    // have.
    EXPECT_EQ(Shown(cell->m_NameText), raised.m_Message);
    EXPECT_EQ(Shown(cell->m_DescriptionText), raised.m_Message);
    EXPECT_NE(raised.m_Message, "");
    EXPECT_EQ(Shown(cell->m_PriceText), "kept");
    // Asking for the name alone gives the message back as a text and does not raise, unlike the
    // refresh.
    EXPECT_EQ(T(cell->GetItemName()), raised.m_Message);

    // A currency is no purchasable item: the redraw stops at the cast, while the daily kinds'
    // path gives it its own icon.
    cStoreItem* gems = FullCell("currency_gems");
    gems->m_PriceText->set_text(S("kept"));
    EXPECT_EQ(CatchRaised([&] { gems->Refresh(); }).m_Class, "InvalidCastException");
    // The name was drawn before the cast failed, while the price kept its marker and the icon's
    // texture stayed null. This fixes the order of the redraw: name, then price and icon.
    EXPECT_EQ(Shown(gems->m_NameText), "Diamonds");
    EXPECT_EQ(Shown(gems->m_PriceText), "kept");
    EXPECT_EQ(gems->m_CurrencyTexture.Get(), nullptr);
    gems->SetupCurrencyIcon(S("currency_gems"));
    EXPECT_EQ(gems->m_CurrencyTexture.Get(), m_GemIcon);

    EXPECT_EQ(T(cell->GetItemCost(S("item_262"))), "25,000");
    // Three outcomes for a cost: a purchasable item gives its formatted price, a currency gives an
    // empty text, and an id that is not in the catalogue raises.
    EXPECT_EQ(T(cell->GetItemCost(S("currency_gems"))), "");
    EXPECT_EQ(CatchRaised([&] { cell->GetItemCost(S("no_such_item")); }).m_Class, "VirtualItemNotFoundException");
    EXPECT_FALSE(cell->IsUpgradableItem());
    // An item that is not in the catalogue is not upgradable, yet counts as fully upgraded. Code
    // that waits for items to be finished therefore does not wait for such a cell.
    EXPECT_TRUE(cell->IsItemFullyUpgraded());
}

TEST_F(StoreCellsAndCategoriesTest, CatalogueSyncRedrawsLiveCellsAndADestroyedCellIsNoLongerCalled)
{
    // Other listeners may already be on the event, so the test compares against this number: two
    // more after the cells start, one more after one of them is destroyed.
    const int listeners = Managed::DelegateInvocationCount(KestroKit::Highway::ZazarovIvuvov::OnMetaDataSyncFinished);
    FullCell<SoundCheckedCell>("item_262", "Synced cell");
    auto* other = FullCell<SoundCheckedCell>("equip_silenced_gun", "Destroyed cell");
    Step();
    EXPECT_EQ(Managed::DelegateInvocationCount(KestroKit::Highway::ZazarovIvuvov::OnMetaDataSyncFinished), listeners + 2);
    Heard().clear();
    // The list of changed ids is empty, and both cells are still redrawn. The redraw does not
    // depend on a cell's own id being in the list.
    auto* changed = static_cast<Managed::List<Managed::StringObject*>*>(
        Managed::ListNew(Managed::ClassOf<Managed::List<Managed::StringObject*>>(), 0));
    KestroKit::Highway::ZazarovIvuvov::RaiseMetaDataSyncFinished(changed);
    // The lines come in the order in which the cells were made, since listeners are called in the
    // order they were added.
    EXPECT_EQ(Heard(), (Strings{"setup item_262 after -1", "setup equip_silenced_gun after -1"}));

    // The game scene goes: its cells stop listening (the event outlives the scene).
    Heard().clear();
    DestroyGameObjectHierarchy(*NativeOf(other)->GetGameObjectPtr());
    // The raise is caught to show that the event no longer reaches the destroyed cell. The log
    // then holds the surviving cell's line alone, and the listener count agrees.
    EXPECT_TRUE(CatchRaised([&] { KestroKit::Highway::ZazarovIvuvov::RaiseMetaDataSyncFinished(changed); }).m_Class.empty());
    EXPECT_EQ(Heard(), (Strings{"setup item_262 after -1"}));
    EXPECT_EQ(Managed::DelegateInvocationCount(KestroKit::Highway::ZazarovIvuvov::OnMetaDataSyncFinished), listeners + 1);
}

TEST_F(StoreCellsAndCategoriesTest, EnablingRedrawsOnlyOnceTheStoreIsReady)
{
    auto* cell = FullCell<SoundCheckedCell>("item_262");
    GameObject* object = NativeOf(cell)->GetGameObjectPtr();
    // Switched off before the log is cleared, so redraws from the making of the cell do not count.
    // Each Activate afterwards is one enabling, first with the store not ready and then with it
    // ready.
    object->Deactivate();
    m_Store->m_KestroInitialised = false;
    Heard().clear();
    object->Activate();
    EXPECT_TRUE(Heard().empty());
    object->Deactivate();
    m_Store->m_KestroInitialised = true;
    object->Activate();
    EXPECT_EQ(Heard(), (Strings{"setup item_262 after -1"}));
}

// ---- gadget models

class StoreGadgetModelTest : public StoreCellsAndCategoriesTest
{
protected:
    void SetUp() override
    {
        StoreCellsAndCategoriesTest::SetUp();
        m_Boosts = New<cBoostsManager>();
        m_Game->m_BoostsManager = m_Boosts;
        // The run's gadget: off until a cell shows it, with one effect and a child two levels down.
        m_GadgetObject = &Obj("Jetpack gadget", nullptr, false);
        GameObject& effect = Obj("Effect", m_GadgetObject);
        // The inner object is the parent, giving the chain gadget, Effect, Nozzle, Flame. These
        // are the four levels whose layers the unlock screen test reads.
        Obj("Flame", &Obj("Nozzle", &effect));
        m_Gadget = Add<cBoost>(*m_GadgetObject);
        // The same id is the key in the manager's dictionary below. The models look a gadget up by
        // that key.
        m_Gadget->m_StoreItemName = S("Upgrade_Jetpack");
        auto* effects = static_cast<Managed::Array<OrvexEngine::GameObject*>*>(
            Managed::ArrayNew(Managed::ClassOf<OrvexEngine::GameObject>(), 1));
        (*effects)[0] = Wrap(effect);
        m_Gadget->m_EffectsList = effects;
        Managed::DictionarySet(m_Boosts->m_BoostStoreNames, S("Upgrade_Jetpack"), m_Gadget);
    }

    cUpgrade3DObject* Holder(const char* name, int layer)
    {
        // Inside this fixture the name hides the base's Holder, which makes a text holder.
        // FullCell still uses the base's. The layer is set before the component is added, so the
        // component never sees the object on another layer.
        GameObject& object = Obj(name);
        object.SetLayer(layer);
        return Add<cUpgrade3DObject>(object);
    }

    cBoostsManager* m_Boosts = nullptr;
    GameObject* m_GadgetObject = nullptr;
    cBoost* m_Gadget = nullptr;
};

TEST_F(StoreGadgetModelTest, CellBorrowsTheRunsGadgetAndSwitchesItOffWithoutDestroyingIt)
{
    // The borrowed case: the model is the run's own gadget, switched on and scaled to 1.5, and
    // given back by switching it off. Destroying it, as the copy of the next test is destroyed,
    // would leave the run without its gadget.
    cUpgrade3DObject* holder = Holder("Cell model", 0);
    holder->Setup3DObject(S("Upgrade_Jetpack"), false);
    EXPECT_TRUE(m_GadgetObject->IsActive());
    EXPECT_TRUE(m_Gadget->m_bBoostActive);
    EXPECT_EQ(holder->m_3DObject.Get(), m_Gadget->get_transform().Get());
    EXPECT_EQ(m_Gadget->get_transform()->get_localScale(), (OrvexEngine::Vector3{1.5f, 1.5f, 1.5f}));
    // The effects stay off: the gadget is shown, not run.
    EXPECT_FALSE((*m_Gadget->m_EffectsList)[0]->get_activeSelf());

    // A second set-up without force keeps the first model, whatever it names.
    cBoost* other = Add<cBoost>(Obj("Magnet gadget", nullptr, false));
    // The second gadget can be found under its id, so keeping the first is the doing of the set-up
    // without force and not of a failed lookup.
    Managed::DictionarySet(m_Boosts->m_BoostStoreNames, S("Upgrade_Magnet"), other);
    holder->Setup3DObject(S("Upgrade_Magnet"), false);
    EXPECT_EQ(holder->m_Boost.Get(), m_Gadget);

    NativeOf(holder)->GetGameObjectPtr()->Deactivate();
    EXPECT_FALSE(m_GadgetObject->IsActive());
    EXPECT_FALSE(m_Gadget->m_bBoostActive);
    // Off but still in memory, and the holder has let go of it. The next show has to look the
    // gadget up again.
    EXPECT_NE(FindObjectInMemory(m_GadgetObject->GetInstanceID()), nullptr);
    EXPECT_EQ(holder->m_3DGameObject.Get(), nullptr);
}

TEST_F(StoreGadgetModelTest, UnlockScreenCopyTakesThePopupsLayerAndGoesWithThePopup)
{
    cUpgrade3DObject* holder = Holder("Popup model", 5);
    holder->Setup3DObjectForUnlockScreen(S("Upgrade_Jetpack"), true);
    ASSERT_NE(holder->m_3DGameObject.Get(), nullptr);
    EXPECT_NE(holder->m_Boost.Get(), m_Gadget);
    OrvexEngine::Ref<OrvexEngine::Transform> copy = holder->m_3DObject;
    EXPECT_EQ(copy->get_parent().Get(), holder->get_transform().Get());
    // The copy and three levels of descendants on the popup's layer; the original untouched.
    std::vector<int> layers;
    // Follows the first child down from the copy. Each level of this gadget has one child, so the
    // walk visits the whole of it: copy, Effect, Nozzle, Flame.
    for (OrvexEngine::Ref<OrvexEngine::Transform> at = copy; at; at = at->get_childCount() > 0 ? at->GetChild(0) : nullptr)
        layers.push_back(at->get_gameObject()->get_layer());
    EXPECT_EQ(layers, (std::vector<int>{5, 5, 5, 5}));
    // The gadget of the run keeps layer 0 and stays off, so neither the layer change nor the
    // activation went to the original.
    EXPECT_EQ(m_GadgetObject->GetLayer(), 0);
    EXPECT_FALSE(m_GadgetObject->IsActive());
    // Read while the copy still exists. After the popup is switched off and a frame has run, the
    // lookup by this id must find nothing, while the run's gadget is still found.
    const int copyId = holder->m_3DGameObject->GetInstanceID();

    NativeOf(holder)->GetGameObjectPtr()->Deactivate();
    Step();
    EXPECT_TRUE(OrvexEngine::Ref<OrvexEngine::GameObject>(holder->m_3DGameObject) == nullptr);
    EXPECT_EQ(FindObjectInMemory(copyId), nullptr);
    EXPECT_NE(FindObjectInMemory(m_GadgetObject->GetInstanceID()), nullptr);
}

TEST_F(StoreGadgetModelTest, NoGameManagerOrNoGadgetShowsNothing)
{
    cUpgrade3DObject* holder = Holder("Cell model", 0);
    // First without a game manager, then with one whose boosts manager has no gadget under the id.
    // In both cases the model stays empty and nothing is switched on.
    cGameManager::s_Instance = nullptr;
    holder->Setup3DObject(S("Upgrade_Jetpack"), false);
    holder->Setup3DObjectForUnlockScreen(S("Upgrade_Jetpack"), true);
    EXPECT_EQ(holder->m_3DObject.Get(), nullptr);
    EXPECT_FALSE(m_GadgetObject->IsActive());
    cGameManager::s_Instance = m_Game;
    holder->Setup3DObject(S("Upgrade_Cloak"), false);
    EXPECT_EQ(holder->m_3DObject.Get(), nullptr);
    // Switching off a holder that never got a model must do no harm either.
    NativeOf(holder)->GetGameObjectPtr()->Deactivate();
}

TEST_F(StoreGadgetModelTest, ModelOverACellOffDepthZeroStaysPutAfterTheFirstFrame)
{
    cUpgrade3DObject* holder = Holder("Cell model", 0);
    // With the holder at (3, 2, 5) and the gadget at (1, 1, 9), the first LateUpdate puts the
    // gadget at (4, 3, 5): the sums in x and y, and the holder's own depth in z.
    holder->get_transform()->set_position(OrvexEngine::Vector3{3.0f, 2.0f, 5.0f});
    Step();
    holder->Setup3DObject(S("Upgrade_Jetpack"), false);
    m_Gadget->get_transform()->set_position(OrvexEngine::Vector3{1.0f, 1.0f, 9.0f});
    holder->LateUpdate();
    const OrvexEngine::Vector3 placed = m_Gadget->get_transform()->get_position();
    EXPECT_EQ(placed, (OrvexEngine::Vector3{4.0f, 3.0f, 5.0f}));
    // Adding the holder's position again would move the gadget to (7, 5, 5) on the next frame.
    // Three more calls must leave it where the first one put it.
    for (int frame = 0; frame < 3; ++frame)
        holder->LateUpdate();
    EXPECT_EQ(m_Gadget->get_transform()->get_position(), placed);
    NativeOf(holder)->GetGameObjectPtr()->Deactivate();
}

// ---- categories

class StoreCategoryLayoutTest : public StoreCellsAndCategoriesTest
{
protected:
    // A category on its own object with a cell template (not under the category).
    cStoreCategory* Category(const char* name, eStoreType type, bool withTemplate = true, bool templateIsCell = true)
    {
        GameObject& object = Obj(name);
        m_CategoryObject = &object;
        auto* category = Add<cStoreCategory>(object);
        // Add has already woken and enabled the category, so the type, the category name and the
        // template all arrive after that. They have to be in place before the first Step, when the
        // category starts.
        category->m_StoreType = type;
        // After the enable's first layout (made as the default vertical list).
        static_cast<OrvexEngine::RectTransform*>(Wrap(object)->get_transform().Get())->set_sizeDelta(OrvexEngine::Vector2(60.0f, 70.0f));
        category->m_StoreCategory = S("Weapons");
        if (withTemplate)
        {
            GameObject& cell = Obj("Cell template");
            if (templateIsCell)
                Add<cStoreItem>(cell);
            // Away from the origin, so that copies which no layout has touched can be told from
            // laid out ones: they still stand at (7, 8, 0).
            Wrap(cell)->get_transform()->set_localPosition(OrvexEngine::Vector3{7.0f, 8.0f, 0.0f});
            category->m_StoreItemTemplate = Wrap(cell);
        }
        return category;
    }
    // Makes cells as the store manager would, one MakeStoreItem per good, and starts over with the
    // first id when count is above three.
    void MakeCells(cStoreCategory* category, int count)
    {
        const char* ids[] = {"equip_silenced_gun", "item_262", "Standard_Drone"};
        for (int i = 0; i < count; ++i)
            category->MakeStoreItem(KestroKit::Internal::CastTo<KestroKit::VirtualGood>(KestroKit::StoreInfo::GetItemByItemId(ids[i % 3])));
    }
    static OrvexEngine::Vector3 Placed(cStoreCategory* category, int i)
    {
        return category->m_AddItemsToObjectTransform->GetChild(i)->get_localPosition();
    }
    // Counts the lines that contain the text; each comparison adds 0 or 1. Tests that count clear
    // the recorded lines first.
    static int Logged(const std::string& text)
    {
        int count = 0;
        for (const StoreKitScriptTests::LoggedLine& line : StoreKitScriptTests::Lines())
            count += line.m_Text.find(text) != std::string::npos;
        return count;
    }
    // Joins the recorded lines for a failure's message, so that a wrong count shows what was
    // logged instead.
    static std::string AllLogged()
    {
        std::string all;
        for (const StoreKitScriptTests::LoggedLine& line : StoreKitScriptTests::Lines())
            all += line.m_Text + "|";
        return all;
    }

    GameObject* m_CategoryObject = nullptr;
    void SnapCases();
};

TEST_F(StoreCategoryLayoutTest, ScrollBoxesSizeTheirContentAndPlaceTheirCells)
{
    struct Case
    {
        eStoreType type;
        float size;
        float first, step;
    };
    // With three cells 100 apart and a first position of 20, the vertical box is 3 * 100 + 2 * 20
    // = 340 high and its cells stand at -30, -130 and -230. The horizontal box is 3 * 100 + 20 =
    // 320 wide with cells at 0, 100 and 200.
    const Case cases[] = {
        {eStoreType::SCROLL_BOX_VERTICAL, 340.0f, -30.0f, -100.0f},
        {eStoreType::SCROLL_BOX_HORIZONTAL, 320.0f, 0.0f, 100.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.type));
        cStoreCategory* category = Category("Weapons page", c.type);
        category->m_FirstItemPos = 20.0f;
        // One frame starts the category. The store manager's own filling takes more frames, which
        // StartRegistersAndTheStoreManagerFillsTheCategory waits for, so the three cells made by
        // hand are the only ones counted here.
        Step();
        MakeCells(category, 3);
        const bool vertical = c.type == eStoreType::SCROLL_BOX_VERTICAL;
        const OrvexEngine::Vector2 size = category->m_RectTransform->get_sizeDelta();
        EXPECT_EQ(vertical ? size.y : size.x, c.size);
        EXPECT_EQ(vertical ? size.x : size.y, vertical ? 60.0f : 70.0f) << "the other side unchanged";
        ASSERT_EQ(category->StoreItemCount(), 3);
        for (int i = 0; i < 3; ++i)
        {
            const float at = c.first + c.step * static_cast<float>(i);
            EXPECT_EQ(Placed(category, i), vertical ? (OrvexEngine::Vector3{0.0f, at, 0.0f}) : (OrvexEngine::Vector3{at, 0.0f, 0.0f}));
            cStoreItem* cell = *static_cast<cStoreItem**>(Managed::ListElementAddress(category->m_StoreItems, i));
            EXPECT_EQ(cell->m_StoreItemIndex, i);
            EXPECT_EQ(cell->m_StoreCategory.Get(), category);
            // A cell put under a parent can end up with another scale, so the scale of 1 is
            // checked along with the index and the link back to the category.
            EXPECT_EQ(cell->get_transform()->get_localScale(), (OrvexEngine::Vector3{1.0f, 1.0f, 1.0f}));
        }
        EXPECT_EQ(category->m_NumItems, 3);
    }
}

TEST_F(StoreCategoryLayoutTest, TileTypesMakeAndCountCellsButNeverLayThemOut)
{
    for (eStoreType type : {eStoreType::TILE_VERTICAL, eStoreType::TILE_HORIZONTAL})
    {
        SCOPED_TRACE(static_cast<int>(type));
        cStoreCategory* category = Category("Tiles", type);
        Add<OrvexEngine::UI::ScrollRect>(Obj("Scroll view", m_CategoryObject));
        Step();
        // There is a scroll view among the children, and a tile category still does not take it
        // up.
        EXPECT_EQ(category->m_ScrollRect.Get(), nullptr);
        MakeCells(category, 3);
        EXPECT_EQ(category->StoreItemCount(), 3);
        // The size set by Category is unchanged and the cells keep the template's place. Only the
        // making and counting of cells is shared with the scroll boxes.
        EXPECT_EQ(category->m_RectTransform->get_sizeDelta(), (OrvexEngine::Vector2{60.0f, 70.0f}));
        // The scroll view is a child too: cells follow it.
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(Placed(category, i), (OrvexEngine::Vector3{7.0f, 8.0f, 0.0f}));
    }
}

TEST_F(StoreCategoryLayoutTest, PagingWidthIsTakenFromTheScrollViewAtTheFirstLayoutOnly)
{
    cStoreCategory* category = Category("Pages", eStoreType::SCROLL_BOX_HORIZONTAL);
    GameObject& view = Obj("Scroll view", m_CategoryObject);
    Add<OrvexEngine::UI::ScrollRect>(view);
    auto* viewRect = static_cast<OrvexEngine::RectTransform*>(Wrap(view)->get_transform().Get());
    // Sized before the first frame, since the width is read once, at the layout that finds the
    // flag set.
    viewRect->set_sizeDelta(OrvexEngine::Vector2(250.0f, 80.0f));
    category->m_GetItemWidthFromScrollRect = true;
    Step();
    ASSERT_NE(category->m_ScrollRect.Get(), nullptr);
    category->PositionStoreItems();
    EXPECT_EQ(category->m_ItemWidth, 250.0f);
    // Taking the width clears the flag. The later change of the view to 400 is therefore not read,
    // and two cells make a content of 2 * 250 = 500.
    EXPECT_FALSE(category->m_GetItemWidthFromScrollRect);
    viewRect->set_sizeDelta(OrvexEngine::Vector2(400.0f, 80.0f));
    MakeCells(category, 2);
    EXPECT_EQ(category->m_ItemWidth, 250.0f);
    EXPECT_EQ(category->m_RectTransform->get_sizeDelta().x, 500.0f);
}

TEST_F(StoreCategoryLayoutTest, StartRegistersAndTheStoreManagerFillsTheCategory)
{
    cStoreCategory* category = Category("Weapons page", eStoreType::SCROLL_BOX_VERTICAL);
    category->m_ItemHeight = 100.0f;
    category->m_FirstItemPos = 20.0f;
    // Enough frames for the category to register itself and for the manager to answer with the
    // goods of "Weapons". No cell is made by hand in this test.
    Step(3);
    EXPECT_EQ(Quillon::cQuilStoreManager::GetStoreCategoryObject(S("Weapons")), category);
    ASSERT_EQ(category->StoreItemCount(), 2);
    cStoreItem* first = *static_cast<cStoreItem**>(Managed::ListElementAddress(category->m_StoreItems, 0));
    cStoreItem* second = *static_cast<cStoreItem**>(Managed::ListElementAddress(category->m_StoreItems, 1));
    EXPECT_EQ(T(first->m_KestroItemID), "equip_silenced_gun");
    EXPECT_EQ(T(second->m_KestroItemID), "item_262");
    // Two cells of height 100 and a first position of 20 give 2 * 100 + 2 * 20 = 240, and the
    // second cell stands at -30 - 100 = -130.
    EXPECT_EQ(category->m_RectTransform->get_sizeDelta().y, 240.0f);
    EXPECT_EQ(Placed(category, 1), (OrvexEngine::Vector3{0.0f, -130.0f, 0.0f}));
    EXPECT_TRUE(category->m_Initialised);

    // Out of range: false.
    for (int index : {-1, 2})
    {
        EXPECT_FALSE(category->IsStoreItemFullyUpgraded(index)) << index;
        EXPECT_FALSE(category->IsStoreItemBalanceGreaterThanZero(index)) << index;
    }
    // Nothing has been given or upgraded at this point, and the first cell's gun already counts as
    // fully upgraded.
    EXPECT_TRUE(category->IsStoreItemFullyUpgraded(0));
    EXPECT_FALSE(category->IsStoreItemBalanceGreaterThanZero(1));
    Give("item_262", 1);
    EXPECT_TRUE(category->IsStoreItemBalanceGreaterThanZero(1));

    category->m_CategoryTitle = Text("Title", *m_CategoryObject);
    category->SetCategoryTitle(S("Weapons"));
    // The category wraps its title in italic tags, so the text read back is longer than the name
    // passed in.
    EXPECT_EQ(Shown(category->m_CategoryTitle), "<i>Weapons</i>");
}

TEST_F(StoreCategoryLayoutTest, MissingTemplateOrNameIsLoggedAndNotRegistered)
{
    // Two ways to be incomplete: no template, then a template with an empty category name. Either
    // way one line is logged and the rest of the start still runs, so the category ends up
    // initialised with its rect and scroll view found.
    for (bool withTemplate : {false, true})
    {
        SCOPED_TRACE(withTemplate);
        StoreKitScriptTests::Lines().clear();
        cStoreCategory* category = Category(withTemplate ? "Nameless" : "Templateless", eStoreType::SCROLL_BOX_VERTICAL, withTemplate);
        if (withTemplate)
            category->m_StoreCategory = S("");
        Add<OrvexEngine::UI::ScrollRect>(Obj("Scroll view", m_CategoryObject));
        Step();
        const std::string name = withTemplate ? "Nameless" : "Templateless";
        EXPECT_EQ(Logged("Store Category or Item Template for " + name + " has not been set."), 1) << AllLogged();
        EXPECT_TRUE(category->m_Initialised);
        EXPECT_NE(category->m_RectTransform.Get(), nullptr);
        EXPECT_NE(category->m_ScrollRect.Get(), nullptr);
    }
    // The category without a template still had the name "Weapons". Finding nothing under it shows
    // that a name alone is not enough to be registered.
    EXPECT_EQ(Quillon::cQuilStoreManager::GetStoreCategoryObject(S("Weapons")), nullptr);
}

TEST_F(StoreCategoryLayoutTest, ATemplateWithoutACellCountsNothingAndAParentWithoutARectIsLogged)
{
    cStoreCategory* category = Category("Broken", eStoreType::SCROLL_BOX_VERTICAL, true, false);
    Step();
    // The raise comes after the template was copied and parented but before anything was counted.
    // The category then has one child and no cell, so child count and StoreItemCount may differ.
    EXPECT_EQ(CatchRaised([&] { MakeCells(category, 1); }).m_Class, "NullReferenceException");
    EXPECT_EQ(category->StoreItemCount(), 0);
    EXPECT_EQ(category->m_NumItems, 0);
    EXPECT_EQ(category->m_AddItemsToObjectTransform->get_childCount(), 1) << "the copy is already parented";

    // A cell parent with a plain transform: logged at every layout.
    GameObject* plain = CreateGameObject("Plain parent", 1, 0, "Transform", nullptr);
    m_Objects.push_back(plain->GetInstanceID());
    category->m_AddItemsToObject = Wrap(*plain);
    // Cleared so that the layout has to look the rect up again on the new parent. As it finds
    // none, it looks again and logs again at each of the two calls.
    category->m_RectTransform = nullptr;
    StoreKitScriptTests::Lines().clear();
    category->PositionStoreItems();
    category->PositionStoreItems();
    EXPECT_EQ(Logged("Can not find Rect Transform on Plain parent"), 2) << AllLogged();
}

TEST_F(StoreCategoryLayoutTest, SnappingToAScreenMovesTheSnapAndRedrawsThatCellOnly)
{
    const StoreKitScriptTests::RaisedError raised = CatchRaised([&] { SnapCases(); });
    EXPECT_FALSE(raised.Raised()) << raised.m_Class << ": " << raised.m_Message;
}
// The snap and the recording template are put in place before the first frame, when the category
// looks for its snap. After that a snap is followed by checking which cells were redrawn.
void StoreCategoryLayoutTest::SnapCases()
{
    cStoreCategory* category = Category("Snapping", eStoreType::SCROLL_BOX_HORIZONTAL);
    GameObject& view = Obj("Scroll view", m_CategoryObject);
    Add<OrvexEngine::UI::ScrollRect>(view);
    cScrollBoxSnap* snap = Add<cScrollBoxSnap>(view);
    snap->m_ScrollType = SCROLL_HORIZONTAL;
    snap->m_ScreensContainer = Wrap(*m_CategoryObject)->get_transform();
    GameObject& checked = Obj("Checked template");
    Add<SoundCheckedCell>(checked);
    category->m_StoreItemTemplate = Wrap(checked);
    Step();
    ASSERT_EQ(category->m_ScrollBoxSnap.Get(), snap);
    MakeCells(category, 3);
    Heard().clear();
    category->ScrollBoxSnapToScreen(1);
    EXPECT_EQ(snap->m_MoveToScreen, 1);
    // The snap's swipe sound came first.
    const std::string after = " after " + std::to_string(m_Audio->m_LastSound);
    EXPECT_EQ(Heard(), (Strings{"setup item_262" + after}));
    Heard().clear();
    // One past the last of three cells, then one below the first. Neither redraws a cell.
    category->ScrollBoxSnapToScreen(3);
    category->ScrollBoxSnapToScreen(-1);
    EXPECT_TRUE(Heard().empty());
    category->RefreshAllItems();
    // Unlike the snap, this redraws every cell, in index order.
    EXPECT_EQ(Heard(), (Strings{"setup equip_silenced_gun" + after, "setup item_262" + after, "setup Standard_Drone" + after}));
}

// ---- upgrade chains: the level bar, the upgrade cell, the sequential category

int StoreCategoryLayoutTestLogged(const std::string& text)
{
    int count = 0;
    for (const StoreKitScriptTests::LoggedLine& line : StoreKitScriptTests::Lines())
        count += line.m_Text.find(text) != std::string::npos;
    return count;
}

// Works on whole upgrade chains, a good together with its six levels. Level moves a chain through
// the store, and Bar builds the level bar with one marker per chain added.
class StoreUpgradeChainTest : public StoreCellsAndCategoriesTest
{
protected:
    static KestroKit::VirtualGood* Good(const char* id)
    {
        return KestroKit::Internal::CastTo<KestroKit::VirtualGood>(KestroKit::StoreInfo::GetItemByItemId(id));
    }
    // Takes the good straight to the level, whether or not it was given before, and runs a frame
    // so that bars and cells made afterwards read the new level.
    void Level(const char* good, int level)
    {
        m_Store->UpgradeVirtualGoodToLevel(S(good), level, true, S("test"));
        Step();
    }
    static OrvexEngine::RectTransform* Rect(GameObject& object)
    {
        return static_cast<OrvexEngine::RectTransform*>(Wrap(object)->get_transform().Get());
    }
    // A bar with a slider, a 400-wide fill area and a marker template with both faces.
    cUpgradeLevelProgress* Bar(bool lastHasNoSteps, bool templateIsMarker = true)
    {
        GameObject& object = Obj("Level bar");
        m_BarObject = &object;
        cUpgradeLevelProgress* bar = Add<cUpgradeLevelProgress>(object);
        Add<OrvexEngine::UI::Slider>(Obj("Slider", &object));
        GameObject& fill = Obj("Fill Area", &object);
        Rect(fill)->set_sizeDelta(OrvexEngine::Vector2(400.0f, 20.0f));
        bar->m_SliderFillAreaTransform = Rect(fill);
        bar->m_LastItemHasNoVisibleSteps = lastHasNoSteps;
        GameObject& marker = Obj("Marker template");
        if (templateIsMarker)
        {
            auto* item = Add<cUpgradeLevelProgressItem>(marker);
            item->m_DefaultState = Wrap(Obj("Default", &marker));
            item->m_SelectedState = Wrap(Obj("Selected", &marker));
            item->m_TMProTextDefault = Text("Number", marker);
        }
        bar->m_Template = Wrap(marker);
        return bar;
    }
    static bool Selected(cUpgradeLevelProgress* bar, int i) { return bar->Item(i)->m_SelectedState->get_activeSelf(); }
    static float Value(cUpgradeLevelProgress* bar) { return bar->m_Slider->get_value(); }

    GameObject* m_BarObject = nullptr;
};

TEST_F(StoreUpgradeChainTest, BarRangeTargetAndMarkersFollowTheChainsLevels)
{
    struct Case
    {
        bool lastHasNoSteps;
        int jetpack, magnet; // levels; 6 = finished
        float max;
        int target;
        float shown; // after the instant set-up
        int current;
    };
    // Each chain adds six to the range, so two chains give 12, or 6 when the last one is left out.
    // The target is the sum of the levels: 6 + 2 = 8. A target of 0 still shows 0.5, the bar's
    // floor. The current marker is the first unfinished chain, or the last one when all are
    // finished.
    const Case cases[] = {
        {true, 0, 0, 6.0f, 0, 0.5f, 0},
        {false, 0, 0, 12.0f, 0, 0.5f, 0},
        {false, 3, 0, 12.0f, 3, 3.0f, 0},
        {false, 6, 2, 12.0f, 8, 8.0f, 1},
        // Both finished: the last marker is current even so.
        {false, 6, 6, 12.0f, 12, 12.0f, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.jetpack) + "/" + std::to_string(c.magnet) + (c.lastHasNoSteps ? " last left out" : ""));
        // The cases run in order on one store: levels only rise.
        if (c.jetpack > 0)
            Level("Upgrade_Jetpack", c.jetpack);
        if (c.magnet > 0)
            Level("Upgrade_Magnet", c.magnet);
        cUpgradeLevelProgress* bar = Bar(c.lastHasNoSteps);
        Step();
        bar->AddLevelItem(Good("Upgrade_Jetpack"));
        bar->AddLevelItem(Good("Upgrade_Magnet"));
        ASSERT_EQ(bar->ItemCount(), 2);
        EXPECT_EQ(bar->Item(1)->GetItemNumber(), 2);
        EXPECT_EQ(bar->Item(0)->GetUpgradeSteps(), 6);
        EXPECT_EQ(Shown(bar->Item(1)->m_TMProTextDefault), "2");
        bar->SetupSlider(nullptr);
        EXPECT_TRUE(bar->m_SliderSetup);
        EXPECT_EQ(bar->m_Slider->get_minValue(), 0.0f);
        EXPECT_EQ(bar->m_Slider->get_maxValue(), c.max);
        EXPECT_EQ(bar->m_CurrentUpgradeLevel, c.target);
        EXPECT_EQ(Value(bar), std::min(c.shown, c.max));
        bar->Refresh();
        EXPECT_TRUE(Selected(bar, c.current));
        // The other marker is lit only when its chain is finished.
        const int other = 1 - c.current;
        // With levels 6 and 2, marker 1 is current and marker 0 is lit too because its chain is
        // finished. With both at 0, marker 1 is not lit.
        EXPECT_EQ(Selected(bar, other), bar->Item(other)->IsFullyUpgraded());
    }
}

TEST_F(StoreUpgradeChainTest, MarkersSpanTheFillAreaInsideThePadding)
{
    cUpgradeLevelProgress* bar = Bar(false);
    bar->m_XPadding = 20.0f;
    bar->m_YOffset = 5.0f;
    Step();
    for (const char* id : {"Upgrade_Jetpack", "Upgrade_Magnet", "Upgrade_Cloak"})
        bar->AddLevelItem(Good(id));
    // Markers are placed only once the bar has found its slider.
    bar->PositionItems();
    // Without a slider the call leaves the markers where they are. A caller has to set the slider
    // up first and then position.
    EXPECT_EQ(bar->Item(0)->GetAnchoredPosition().x, 0.0f);
    bar->SetupSlider(nullptr);
    bar->PositionItems();
    // The fill area is 400 wide, so 20 of padding leaves -180 to 180. Three markers divide that
    // into two gaps of 180, and m_YOffset becomes the height of each.
    const float xs[] = {-180.0f, 0.0f, 180.0f};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(bar->Item(i)->GetAnchoredPosition(), (OrvexEngine::Vector3{xs[i], 5.0f, 0.0f})) << i;
        EXPECT_EQ(bar->Item(i)->get_transform()->get_localScale(), (OrvexEngine::Vector3{1.0f, 1.0f, 1.0f}));
    }
    // One marker sits at the start.
    cUpgradeLevelProgress* single = Bar(false);
    single->m_XPadding = 20.0f;
    Step();
    single->AddLevelItem(Good("Upgrade_Jetpack"));
    single->SetupSlider(nullptr);
    single->PositionItems();
    // A single marker has no gap to be divided, and it takes the left end, -200 + 20 = -180.
    EXPECT_EQ(single->Item(0)->GetAnchoredPosition().x, -180.0f);
}

TEST_F(StoreUpgradeChainTest, BarAnimatesUpToTheTargetAndDownNoLowerThanTheFloor)
{
    const StoreKitScriptTests::RaisedError raised = CatchRaised([&] {
        Level("Upgrade_Jetpack", 6);
        Level("Upgrade_Magnet", 2);
        cUpgradeLevelProgress* bar = Bar(false);
        bar->m_SlideSpeed = 20.0f;
        Step();
        bar->AddLevelItem(Good("Upgrade_Jetpack"));
        bar->AddLevelItem(Good("Upgrade_Magnet"));
        bar->SetupSlider(nullptr);
        EXPECT_EQ(Value(bar), 8.0f);
        // Sets the slider back by hand so that the bar has a way to go to its target of 6 + 2 = 8.
        bar->m_Slider->set_value(0.0f);
        bar->RefreshSlider(false);
        EXPECT_TRUE(bar->m_SliderMoving);
        EXPECT_EQ(Value(bar), 0.5f) << "raised to the floor at once";
        // Asked again while the bar is already moving: the animation below must still reach the
        // target.
        bar->RefreshSlider(false);
        // The limit of 400 frames ends the loop if the bar never stops, and the check after it
        // then fails rather than the test hanging.
        for (int frame = 0; frame < 400 && bar->m_SliderMoving; ++frame)
        {
            Step();
            // Looked at only while the bar is still moving. On the frame it stops, the value jumps
            // to exactly 8, which the bound inside must not catch.
            if (bar->m_SliderMoving)
                EXPECT_LT(Value(bar), 8.0f - 0.02f) << "stops once within 0.02";
        }
        EXPECT_FALSE(bar->m_SliderMoving);
        EXPECT_EQ(Value(bar), 8.0f);

        // Falling (levels taken back): stops at the larger of the floor and the target.
        for (const auto& [target, stop] : {std::pair{0, 0.5f}, std::pair{3, 3.0f}})
        {
            SCOPED_TRACE(target);
            bar->m_Slider->set_value(8.0f);
            // Writes the bar's state directly, since the store's levels are not lowered here. The
            // next frames then move the value down from 8.
            bar->m_CurrentUpgradeLevel = target;
            bar->m_SliderMoving = true;
            for (int frame = 0; frame < 400 && bar->m_SliderMoving; ++frame)
                Step();
            EXPECT_FALSE(bar->m_SliderMoving);
            EXPECT_EQ(Value(bar), stop);
        }
    });
    EXPECT_FALSE(raised.Raised()) << raised.m_Class << ": " << raised.m_Message;
}

TEST_F(StoreUpgradeChainTest, MissingFillAreaOrMarkerComponentIsLoggedAndChangesNothing)
{
    cUpgradeLevelProgress* bar = Bar(false);
    Step();
    bar->AddLevelItem(Good("Upgrade_Jetpack"));
    bar->SetupSlider(nullptr);
    // Placed by hand at a position the bar would not choose, so that any later placement would
    // show.
    bar->Item(0)->Position(33.0f, 0.0f);
    bar->m_SliderFillAreaTransform = nullptr;
    StoreKitScriptTests::Lines().clear();
    bar->PositionItems();
    EXPECT_EQ(StoreCategoryLayoutTestLogged("The progress slider fill area variable is not set. This should be set as the "
                                            "slider 'Fill Area' object to aid with automatic positioning of level items"),
              1);
    EXPECT_EQ(bar->Item(0)->GetAnchoredPosition().x, 33.0f);

    cUpgradeLevelProgress* plain = Bar(false, false);
    Step();
    // Taken before the copy is made. The count goes up by one although no marker is added, since
    // the copy is parented before its component is looked for.
    const int children = plain->get_transform()->get_childCount();
    StoreKitScriptTests::Lines().clear();
    plain->AddLevelItem(Good("Upgrade_Jetpack"));
    EXPECT_EQ(StoreCategoryLayoutTestLogged("Can not find cUpgradeLevelProgressItem Component"), 1);
    EXPECT_EQ(plain->ItemCount(), 0);
    EXPECT_EQ(plain->get_transform()->get_childCount(), children + 1) << "the copy stays";
}

class StoreUpgradeCellTest : public StoreUpgradeChainTest
{
protected:
    // An upgrade cell with six pips, a locked icon and a new banner, made as a category makes it.
    cStoreItemUpgrade* UpgradeCell(const char* id, int index, cStoreCategory* category = nullptr)
    {
        GameObject& object = Obj("Upgrade cell");
        auto* cell = Add<cStoreItemUpgrade>(object);
        cell->m_NameText = Holder("Name", object);
        cell->m_DescriptionText = Holder("Description", object);
        cell->m_PriceText = Holder("Price", object);
        cell->m_LockedPriceText = Holder("Locked price", object);
        cell->m_CurrencyIcon = Add<OrvexEngine::UI::Image>(Obj("Icon", &object));
        cell->m_BuyButtonHolder = Wrap(Obj("Buy", &object));
        // Six pips, one for each level of a chain, in the order in which the levels light them.
        auto* pips = static_cast<Managed::Array<OrvexEngine::UI::Image*>*>(
            Managed::ArrayNew(Managed::ClassOf<OrvexEngine::UI::Image>(), 6));
        for (int i = 0; i < 6; ++i)
            (*pips)[i] = Add<OrvexEngine::UI::Image>(Obj("Pip", &object));
        cell->m_UpgradePips = pips;
        cell->m_LockedIcon = Wrap(Obj("Locked", &object));
        cell->m_NewBanner = Wrap(Obj("New", &object));
        cell->CreateStoreItem(category, S(id), index);
        return cell;
    }
    // Gives the lit pips as bits, so that one comparison checks both how many are lit and which:
    // pips 0 and 1 give 0x3, all six give 0x3f. A pip is lit when its image is enabled; its object
    // stays active either way.
    static int PipsLit(cStoreItemUpgrade* cell)
    {
        int lit = 0;
        for (int i = 0; i < 6; ++i)
            lit += (*cell->m_UpgradePips)[i]->get_enabled() ? 1 << i : 0;
        return lit;
    }
};

TEST_F(StoreUpgradeCellTest, CellOffersTheNextLevelWithItsPriceAndLightsAPipPerLevel)
{
    const StoreKitScriptTests::RaisedError raised = CatchRaised([&] {
        // First visit, nothing owned: the standing rule gives the gadget, then its first level is offered.
        cStoreItemUpgrade* cell = UpgradeCell("Upgrade_Jetpack", 0);
        Step(2);
        // Nothing was given by the test. The unit comes from the cell at index 0, while the cell
        // at index 1 further down leaves its own gadget at 0.
        EXPECT_EQ(Balance("Upgrade_Jetpack"), 1);
        cell->Refresh();
        EXPECT_EQ(T(cell->m_VirtualUpgradeId), "Upgrade_Jetpack_001");
        EXPECT_EQ(Shown(cell->m_PriceText), "750");
        EXPECT_EQ(cell->m_CurrentUpgradeLevel, 0);
        EXPECT_EQ(PipsLit(cell), 0);
        // The banner is shown as long as no level is owned and is gone in the rows below, from
        // level 2 on.
        EXPECT_TRUE(cell->m_NewBanner->get_activeSelf());
        EXPECT_TRUE(Active(cell->m_CurrencyIcon.Get()));
        EXPECT_TRUE(cell->IsUpgradableItem());
        EXPECT_FALSE(cell->IsItemFullyUpgraded());

        struct Case
        {
            int level;
            const char* next;
            const char* price;
            int pips; // bit i: pip i lit
            bool locked;
        };
        // At level 2 the cell offers level 3 and lights two pips. At level 6 there is no next
        // level: the id stays at the last one, the price gives way to "Fully Upgraded", the locked
        // icon comes on and the currency icon goes off.
        const Case cases[] = {
            {2, "Upgrade_Jetpack_003", "4,000", 0x3, false},
            {6, "Upgrade_Jetpack_006", "Fully Upgraded", 0x3f, true},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.level);
            Level("Upgrade_Jetpack", c.level);
            cell->Refresh();
            EXPECT_EQ(T(cell->m_VirtualUpgradeId), c.next);
            EXPECT_EQ(Shown(cell->m_PriceText), c.price);
            EXPECT_EQ(cell->m_CurrentUpgradeLevel, c.level);
            EXPECT_EQ(PipsLit(cell), c.pips);
            EXPECT_FALSE(cell->m_NewBanner->get_activeSelf());
            EXPECT_EQ(cell->IsItemFullyUpgraded(), c.locked);
            if (c.locked)
            {
                EXPECT_TRUE(cell->m_LockedIcon->get_activeSelf());
                EXPECT_FALSE(Active(cell->m_CurrencyIcon.Get()));
            }
        }

        // A second cell of an unowned gadget offers the gadget itself and sets no rule.
        cStoreItemUpgrade* second = UpgradeCell("Upgrade_Magnet", 1);
        Step(2);
        EXPECT_EQ(Balance("Upgrade_Magnet"), 0);
        second->Refresh();
        // An unowned gadget is offered under its own id. The id of its first level appears only
        // once the gadget itself is owned.
        EXPECT_EQ(T(second->m_VirtualUpgradeId), "Upgrade_Magnet");
        EXPECT_EQ(Shown(second->m_PriceText), "0");
        EXPECT_EQ(PipsLit(second), 0);
    });
    EXPECT_FALSE(raised.Raised()) << raised.m_Class << ": " << raised.m_Message;
}

TEST_F(StoreUpgradeCellTest, ABoughtLevelRefreshesTheGadgetsAndAShortfallOpensTheManagersEvent)
{
    const StoreKitScriptTests::RaisedError raised = CatchRaised([&] {
        // The run's jetpack gadget, read back by the boosts manager after a bought level.
        cBoost* gadget = Add<cBoost>(Obj("Jetpack gadget"));
        gadget->m_StoreItemName = S("Upgrade_Jetpack");
        // Gives an empty array for each gadget kind this run does not have, so that the boosts
        // manager has a list to go through for every kind.
        auto none = [&] { return static_cast<Managed::Array<cBoost*>*>(Managed::ArrayNew(Managed::ClassOf<cBoost>(), 0)); };
        auto* jetpacks = static_cast<Managed::Array<cBoost*>*>(Managed::ArrayNew(Managed::ClassOf<cBoost>(), 1));
        (*jetpacks)[0] = gadget;
        // Started on the boosts manager: it needs its own object to run coroutines.
        GameObject& holder = Obj("Boosts");
        cBoostsManager* live = Add<cBoostsManager>(holder);
        live->m_BoostJetpack = jetpacks;
        live->m_BoostMagnet = none();
        live->m_BoostSloMo = none();
        live->m_BoostCloak = none();
        live->m_BoostMultiplier = none();
        m_Game->m_BoostsManager = live;

        Give("currency_gems", 2000);
        // At level 1 the cell offers level 2 for 1,500. Of the 2,000 gems 500 remain, too few for
        // level 3 at 4,000, so the second purchase below falls short by 3,500.
        Level("Upgrade_Jetpack", 1);
        cStoreItemUpgrade* cell = UpgradeCell("Upgrade_Jetpack", 0);
        Step();
        ASSERT_EQ(T(cell->m_VirtualUpgradeId), "Upgrade_Jetpack_002");
        cell->PurchaseItem();
        Step(5);
        EXPECT_EQ(m_Store->GetVirtualGoodUpgradeLevel(S("Upgrade_Jetpack")), 2);
        EXPECT_EQ(Balance("currency_gems"), 500);
        EXPECT_EQ(m_Audio->m_LastSound, UI_PURCHASE);
        EXPECT_EQ(T(cell->m_VirtualUpgradeId), "Upgrade_Jetpack_003");
        // The gadget was never told its level by the test. It reads 2 only because the cell's
        // purchase made the boosts manager read the levels again.
        EXPECT_EQ(gadget->m_CurrentUpgradeLevel, 2) << "the gadgets re-read their levels";

        // Short of gems: the manager's event with the price and the shortfall, then the button sound.
        std::vector<std::string> cantAfford;
        // The handler cannot capture, so it finds the local list through this static pointer,
        // which is put back to null once the list is no longer written to.
        static std::vector<std::string>* s_UpgradeCantAfford = nullptr;
        s_UpgradeCantAfford = &cantAfford;
        Quillon::cQuilStoreManager::OnCantAffordVirtualItem.Add(
            m_Store, [](Managed::ObjectHeader*, Managed::StringObject* item, Managed::StringObject* currency, int32_t price,
                        int32_t shortfall) {
                s_UpgradeCantAfford->push_back(T(item) + " " + T(currency) + " " + std::to_string(price) + " " +
                                               std::to_string(shortfall));
            });
        cell->PurchaseItem();
        Step(3);
        EXPECT_EQ(cantAfford, (Strings{"Upgrade_Jetpack_003 currency_gems 4000 3500"}));
        EXPECT_EQ(m_Audio->m_LastSound, UI_BUTTON_PRESS);
        // The failed purchase leaves the level at 2, so the event and the sound are all it did.
        EXPECT_EQ(m_Store->GetVirtualGoodUpgradeLevel(S("Upgrade_Jetpack")), 2);
        s_UpgradeCantAfford = nullptr;
    });
    EXPECT_FALSE(raised.Raised()) << raised.m_Class << ": " << raised.m_Message;
}

// A bought level, in order: the purchase sound and the redraws, the gadgets re-reading their levels
// (the boosts manager's coroutine), the mission event of an upgraded gadget (set to 1, not added),
// the gadget missions' check (every chain now upgraded: its event, also set to 1), and last the
// cell's scene event, which sees all of them done.
TEST_F(StoreUpgradeCellTest, ABoughtLevelReachesTheGadgetsAndMissionsBeforeItsSceneEvent)
{
    const StoreKitScriptTests::RaisedError raised = CatchRaised([&] {
        cBoost* gadget = Add<cBoost>(Obj("Jetpack gadget"));
        gadget->m_StoreItemName = S("Upgrade_Jetpack");
        auto none = [&] { return static_cast<Managed::Array<cBoost*>*>(Managed::ArrayNew(Managed::ClassOf<cBoost>(), 0)); };
        auto* jetpacks = static_cast<Managed::Array<cBoost*>*>(Managed::ArrayNew(Managed::ClassOf<cBoost>(), 1));
        (*jetpacks)[0] = gadget;
        // A component on its own object, since the boosts manager runs a coroutine when a level is
        // bought.
        cBoostsManager* boosts = Add<cBoostsManager>(Obj("Boosts"));
        boosts->m_BoostJetpack = jetpacks;
        boosts->m_BoostMagnet = none();
        boosts->m_BoostSloMo = none();
        boosts->m_BoostCloak = none();
        boosts->m_BoostMultiplier = none();
        m_Game->m_BoostsManager = boosts;

        // Two active missions, each counted to 3 already: the events set their counts.
        auto* missions = New<cMissionManager>();
        auto* records = New<cSaveDataMissions>();
        records->ResetToDefault();
        missions->m_SaveData = records;
        cMission* active[2] = {};
        const eMissionEventTypes types[] = {MISSION_EVENT_UPGRADE_A_GADGET, MISSION_EVENT_UPGRADE_ALL_GADGETS};
        for (int slot = 0; slot < 2; ++slot)
        {
            cMissionSaveData* record = (*records->m_MissionsData)[slot];
            record->m_iID = slot + 1;
            record->m_bActive = true;
            record->m_iCount = 3;
            active[slot] = cMission::New();
            active[slot]->m_MissionType = types[slot];
            active[slot]->m_ReachCount = 10;
            // Load comes after the record's id, state and count are filled in, and the mission's
            // type and goal are set before it. The record's id also becomes the slot's active
            // mission.
            active[slot]->Load(record);
            Managed::ListAdd(missions->m_Missions, &active[slot]);
            records->SetActiveMissionID(slot, slot + 1);
        }
        cMissionManager::m_sInstance = missions;

        Give("currency_gems", 6000); // levels 2 and 3: 1,500 and 4,000
        // All five chains get a level, or the check for every gadget being upgraded would not pass
        // and the second mission would stay at 3.
        for (const char* chain : {"Upgrade_Jetpack", "Upgrade_Magnet", "Upgrade_Slowmo", "Upgrade_Cloak", "Upgrade_Multiplier_Gadget"})
            Level(chain, 1);
        cStoreItemUpgrade* cell = UpgradeCell("Upgrade_Jetpack", 0);
        UpgradeSuccessProbe* probe = Add<UpgradeSuccessProbe>(Obj("Scene listener"));
        cell->m_Action_OnSuccess = OrvexEngine::Events::OrvexEvent::New();
        // Finds the listener's registered method by name and adds it to the cell's event as a
        // scene's own binding would be. If the name were changed in only one place, no call would
        // be added and Heard() would stay empty.
        for (const Managed::MethodRecord* method : Managed::ClassOf<UpgradeSuccessProbe>()->m_Methods)
            if (std::string(method->m_Name) == "Succeeded")
                cell->m_Action_OnSuccess->AddCall(OrvexEngine::Events::InvokableCall::New(probe, method));
        // All four have to be set before the purchase, as the listener uses them without asking
        // whether they are there.
        UpgradeSuccessProbe::s_Cell = cell;
        UpgradeSuccessProbe::s_Gadget = gadget;
        UpgradeSuccessProbe::s_UpgradeOne = active[0];
        UpgradeSuccessProbe::s_UpgradeAll = active[1];
        Step();
        ASSERT_EQ(T(cell->m_VirtualUpgradeId), "Upgrade_Jetpack_002");
        EXPECT_EQ(active[0]->GetCurrentCount(), 3);
        Heard().clear();
        cell->PurchaseItem();
        Step(5);
        // A single line, so the event is raised once. It already sees the purchase sound, the next
        // level on offer, the gadget at 2 and both missions set to 1.
        EXPECT_EQ(Heard(), (Strings{"after " + std::to_string(UI_PURCHASE) + " offering Upgrade_Jetpack_003 gadget 2 missions 1 1"}));
        EXPECT_EQ(m_Store->GetVirtualGoodUpgradeLevel(S("Upgrade_Jetpack")), 2);

        // Without a boosts manager or a mission manager the purchase still ends with the event.
        m_Game->m_BoostsManager = nullptr;
        cMissionManager::m_sInstance = nullptr;
        Heard().clear();
        cell->PurchaseItem();
        Step(5);
        // The cell moved on to offering level 4, but the gadget still reads 2 and the missions 1,
        // as nobody was there to update them. The gems fit exactly this far: 6,000 less 1,500 and
        // 4,000 leaves 500.
        EXPECT_EQ(Heard(), (Strings{"after " + std::to_string(UI_PURCHASE) + " offering Upgrade_Jetpack_004 gadget 2 missions 1 1"}));
    });
    // Done outside the caught block, so the static instance and the listener's cell are let go
    // even when something inside raised.
    cMissionManager::m_sInstance = nullptr;
    UpgradeSuccessProbe::s_Cell = nullptr;
    EXPECT_FALSE(raised.Raised()) << raised.m_Class << ": " << raised.m_Message;
}

// Builds a category that shows one cell at a time and ties together a snap, two page buttons and a
// level bar. Cells are made by the category from its template, so this fixture also has to take
// them away.
class StoreSequentialCategoryTest : public StoreUpgradeCellTest
{
protected:
    // A horizontal paging category with a snap, both buttons and a level bar whose markers sit
    // in a 300-wide holder under an indicator.
    cStoreCategorySequentialUpgrades* Sequential()
    {
        GameObject& object = Obj("Gadget page");
        m_Object = &object;
        auto* category = Add<cStoreCategorySequentialUpgrades>(object);
        category->m_StoreType = eStoreType::SCROLL_BOX_HORIZONTAL;
        category->m_StoreCategory = S("Gadgets");
        GameObject& view = Obj("Scroll view", &object);
        Add<OrvexEngine::UI::ScrollRect>(view);
        m_Snap = Add<cScrollBoxSnap>(view);
        m_Snap->m_ScrollType = SCROLL_HORIZONTAL;
        m_Snap->m_ScreensContainer = Wrap(object)->get_transform();
        // Two templates are ready. The category starts with the one for upgrades, and a test that
        // needs a cell without levels swaps in the plain one before making it.
        GameObject& upgrade = Obj("Upgrade template");
        Add<cStoreItemUpgrade>(upgrade);
        m_UpgradeTemplate = Wrap(upgrade);
        GameObject& plain = Obj("Plain template");
        Add<cStoreItem>(plain);
        m_PlainTemplate = Wrap(plain);
        category->m_StoreItemTemplate = m_UpgradeTemplate;
        category->m_PrevButton = Wrap(Obj("Previous"));
        category->m_NextButton = Wrap(Obj("Next"));
        cUpgradeLevelProgress* bar = Bar(false);
        bar->m_ScrollBoxSnap = m_Snap;
        GameObject& holder = Obj("Marker holder", m_BarObject);
        // The indicator's place is the marker's x less half of this width, so 150 appears in the
        // check further down.
        Rect(holder)->set_sizeDelta(OrvexEngine::Vector2(300.0f, 40.0f));
        m_Indicator = Add<cUpgradeLevelSelectedItem>(Obj("Indicator", m_BarObject));
        m_Indicator->m_ItemHolderRectTransform = Rect(holder);
        bar->m_SelectedItemIndicator = m_Indicator;
        category->m_LevelProgressBar = bar;
        m_Categories.push_back(category);
        return category;
    }
    // The cells a category made are copies of its template, which the base does not know of: left
    // behind, an active upgrade cell's timed refresh would run in a later test that has no clock.
    void TearDown() override
    {
        for (cStoreCategorySequentialUpgrades* category : m_Categories)
            for (int i = 0; i < category->StoreItemCount(); ++i)
                if (auto* object = static_cast<GameObject*>(
                        reinterpret_cast<Managed::WrapperObject*>(CellAt(category, i)->get_gameObject().Get())->m_CachedPtr))
                    DestroyGameObjectHierarchy(*object);
        m_Categories.clear();
        StoreUpgradeCellTest::TearDown();
    }
    void Fill(cStoreCategorySequentialUpgrades* category, std::initializer_list<const char*> upgrades)
    {
        for (const char* id : upgrades)
            category->MakeStoreItem(Good(id));
    }
    // Reads straight from the list's storage, so the index has to be within 0 and the cell count
    // less one.
    static cStoreItem* CellAt(cStoreCategory* category, int i)
    {
        return *static_cast<cStoreItem**>(Managed::ListElementAddress(category->m_StoreItems, i));
    }
    // Gives the active cells as bits: 0x2 means that only the cell at index 1 is shown, 0 that
    // none is. Inside this fixture the name hides the base's Shown for texts.
    static int Shown(cStoreCategory* category)
    {
        int shown = 0;
        for (int i = 0; i < category->StoreItemCount(); ++i)
            shown |= CellAt(category, i)->get_gameObject()->get_activeSelf() ? 1 << i : 0;
        return shown;
    }
    static std::string Buttons(cStoreCategorySequentialUpgrades* category)
    {
        return std::string(category->m_PrevButton->get_activeSelf() ? "prev" : "-") + "/" +
               (category->m_NextButton->get_activeSelf() ? "next" : "-");
    }

    std::vector<cStoreCategorySequentialUpgrades*> m_Categories;
    GameObject* m_Object = nullptr;
    cScrollBoxSnap* m_Snap = nullptr;
    cUpgradeLevelSelectedItem* m_Indicator = nullptr;
    OrvexEngine::GameObject* m_UpgradeTemplate = nullptr;
    OrvexEngine::GameObject* m_PlainTemplate = nullptr;
};

TEST_F(StoreSequentialCategoryTest, UpdateJumpsToTheFirstUnfinishedChainAndTheButtonsFollowTheIndex)
{
    const StoreKitScriptTests::RaisedError raised = CatchRaised([&] {
        Level("Upgrade_Jetpack", 6);
        cStoreCategorySequentialUpgrades* category = Sequential();
        Step();
        Fill(category, {"Upgrade_Jetpack", "Upgrade_Magnet", "Upgrade_Cloak"});
        ASSERT_EQ(category->GetNumStoreItems(), 3);
        ASSERT_EQ(category->m_LevelProgressBar->ItemCount(), 3);
        EXPECT_EQ(Shown(category), 0) << "cells show only once paged to";
        // The first frame ran before the cells were made: the page is shown again.
        category->OnDisable();
        Step();
        EXPECT_FALSE(category->m_RefreshProgressBar);
        // Jetpack is finished at level 6, so the first unfinished chain is Magnet at index 1. The
        // snap, the shown cell, the buttons and the lit marker all have to agree with that index.
        EXPECT_EQ(category->m_CurrentlyShowingIndex, 1);
        EXPECT_EQ(m_Snap->m_MoveToScreen, 1);
        EXPECT_EQ(Shown(category), 0x2);
        EXPECT_EQ(Buttons(category), "prev/next");
        EXPECT_TRUE(category->m_LevelProgressBar->m_SliderSetup);
        EXPECT_TRUE(Selected(category->m_LevelProgressBar.Get(), 1));

        struct Case
        {
            int index;
            const char* buttons;
        };
        // Ends at index 1 on purpose: the checks on an index below 0 that follow compare against
        // that place.
        for (const Case& c : {Case{0, "-/next"}, Case{2, "prev/-"}, Case{1, "prev/next"}})
        {
            SCOPED_TRACE(c.index);
            category->ScrollBoxSnapToScreen(c.index);
            EXPECT_EQ(category->m_CurrentlyShowingIndex, c.index);
            EXPECT_EQ(Buttons(category), c.buttons);
        }
        // Below 0: ignored as a whole.
        const OrvexEngine::Vector2 indicator = m_Indicator->m_RectTransform->get_anchoredPosition();
        const int snapped = m_Snap->m_MoveToScreen;
        const int shown = Shown(category);
        // Everything the category moves on a page change was noted just before, so a call that is
        // ignored only in part would be noticed.
        category->ScrollBoxSnapToScreen(-1);
        EXPECT_EQ(category->m_CurrentlyShowingIndex, 1);
        EXPECT_EQ(m_Snap->m_MoveToScreen, snapped);
        EXPECT_EQ(Shown(category), shown);
        EXPECT_EQ(Buttons(category), "prev/next");
        EXPECT_EQ(m_Indicator->m_RectTransform->get_anchoredPosition(), indicator);
        category->PrevButtonPressed();
        // The first press goes from 1 to 0, and the second has nowhere to go and stays at 0.
        category->PrevButtonPressed();
        EXPECT_EQ(category->m_CurrentlyShowingIndex, 0);

        EXPECT_EQ(T(category->GetStoreItemId(1)), "Upgrade_Magnet");
        // An index outside the cells gives an empty id and does not raise.
        EXPECT_EQ(T(category->GetStoreItemId(-1)), "");
        EXPECT_EQ(T(category->GetStoreItemId(3)), "");
        EXPECT_EQ(T(category->GetFullyUpgradedText()), "Fully Upgraded");

        // A tapped marker (item number 3) pages to index 2; the indicator moves under it, less
        // half the holder's width.
        cUpgradeLevelProgressItem* third = category->m_LevelProgressBar->Item(2);
        third->ButtonPressed();
        EXPECT_EQ(category->m_CurrentlyShowingIndex, 2);
        EXPECT_EQ(m_Snap->m_MoveToScreen, 2);
        EXPECT_EQ(m_Indicator->m_RectTransform->get_anchoredPosition(),
                  (OrvexEngine::Vector2{third->GetAnchoredPosition().x - 150.0f, 0.0f}));

        // Hidden: every cell off, and the next show sets the bar up again.
        category->OnDisable();
        EXPECT_EQ(Shown(category), 0);
        EXPECT_TRUE(category->m_RefreshProgressBar);
        Step();
        EXPECT_FALSE(category->m_RefreshProgressBar);
        // The page had been left at index 2. Showing it again goes back to the first unfinished
        // chain and does not remember the last place.
        EXPECT_EQ(category->m_CurrentlyShowingIndex, 1);

        // Every chain finished: the index past the last cell, no cell shown, both buttons.
        Level("Upgrade_Magnet", 6);
        Level("Upgrade_Cloak", 6);
        category->OnDisable();
        Step();
        // With no unfinished chain the index equals the number of cells. Code that uses
        // m_CurrentlyShowingIndex to read a cell has to allow for this value.
        EXPECT_EQ(category->m_CurrentlyShowingIndex, 3);
        EXPECT_EQ(Shown(category), 0);
        EXPECT_EQ(Buttons(category), "prev/next");
    });
    EXPECT_FALSE(raised.Raised()) << raised.m_Class << ": " << raised.m_Message;
}

// The store fills a category some frames after it first updates: the bar is still set up, and the
// first unfinished chain paged to, on the frame after its cells are made (no hide and show needed).
TEST_F(StoreSequentialCategoryTest, CellsMadeAfterTheFirstFrameStillGetTheirBarSetUp)
{
    const StoreKitScriptTests::RaisedError raised = CatchRaised([&] {
        Level("Upgrade_Jetpack", 6);
        Level("Upgrade_Magnet", 2);
        cStoreCategorySequentialUpgrades* category = Sequential();
        // Several frames pass with no cells at all, and the bar must not count itself as set up in
        // that time.
        Step(3);
        EXPECT_FALSE(category->m_LevelProgressBar->m_SliderSetup) << "no cell, no level to show yet";
        Fill(category, {"Upgrade_Jetpack", "Upgrade_Magnet"});
        Step();
        cUpgradeLevelProgress* bar = category->m_LevelProgressBar.Get();
        EXPECT_TRUE(bar->m_SliderSetup);
        EXPECT_FLOAT_EQ(bar->m_Slider->get_maxValue(), 12.0f);
        // Jetpack's 6 and Magnet's 2 add up to 8, within a range of two chains of six.
        EXPECT_EQ(bar->m_CurrentUpgradeLevel, 8);
        EXPECT_EQ(category->m_CurrentlyShowingIndex, 1);
        EXPECT_EQ(Shown(category), 0x2);
        EXPECT_TRUE(Selected(bar, 1));
        EXPECT_FALSE(category->m_RefreshProgressBar);
    });
    EXPECT_FALSE(raised.Raised()) << raised.m_Class << ": " << raised.m_Message;
}

TEST_F(StoreSequentialCategoryTest, AlternatePriceAddsTheCellsAfterUnfinishedOnes)
{
    const StoreKitScriptTests::RaisedError raised = CatchRaised([&] {
        cStoreCategorySequentialUpgrades* category = Sequential();
        Step();
        Fill(category, {"Upgrade_Jetpack", "Upgrade_Magnet"});
        // The third cell is made from the plain template, so it joins the category without adding
        // a marker to the bar.
        category->m_StoreItemTemplate = m_PlainTemplate;
        category->MakeStoreItem(Good("Starting_Area_Town"));
        ASSERT_EQ(category->GetNumStoreItems(), 3);
        EXPECT_EQ(category->m_LevelProgressBar->ItemCount(), 2) << "no marker for a good without levels";
        EXPECT_EQ(category->CalculateAlternatePrice(0), 0);
        // Nothing stands before index 0, so its price is 0. At index 2 both chains before it are
        // unfinished and the price is 200. Finishing Magnet, the cell directly before it, brings
        // the price back to 0 although Jetpack is still unfinished.
        EXPECT_EQ(category->CalculateAlternatePrice(2), 200);
        Level("Upgrade_Magnet", 6);
        EXPECT_EQ(category->CalculateAlternatePrice(2), 0);
        // Only the exact upgrade cells before the index are finished for free.
        category->FullyUpgradeAllPreviousItems(2);
        Step();
        EXPECT_TRUE(m_Store->IsVirtualGoodFullyUpgraded(S("Upgrade_Jetpack")));
    });
    EXPECT_FALSE(raised.Raised()) << raised.m_Class << ": " << raised.m_Message;
}

// ---- the not-enough-currency popup

class NotEnoughCurrencyPopupTest : public StoreUpgradeCellTest
{
protected:
    // The analytics instance and its list of events are static, so both are set up here and
    // cleared again in TearDown. The statistics follow after them.
    void SetUp() override
    {
        StoreUpgradeCellTest::SetUp();
        m_Analytics = New<cAnalyticsManager>();
        cAnalyticsManager::s_Instance = m_Analytics;
        cAnalyticsManager::LoggedEvents().clear();
        UseStats();
    }
    void TearDown() override
    {
        cAnalyticsManager::s_Instance = nullptr;
        cAnalyticsManager::LoggedEvents().clear();
        StoreUpgradeCellTest::TearDown();
    }
    cPopupNotEnoughGems* Popup(const char* name)
    {
        GameObject& object = Obj(name);
        auto* popup = Add<cPopupNotEnoughGems>(object);
        popup->m_Title = S("Short of gems");
        popup->m_Body = S("Top up to buy this.");
        popup->m_StoreButtonText = S("Get more");
        popup->m_CancelButtonText = S("Not now");
        popup->m_TitleComponent = Text("Title", object);
        popup->m_BodyComponent = Text("Body", object);
        popup->m_StoreButtonTextComponent = Text("Store", object);
        popup->m_CancelButtonTextComponent = Text("Cancel", object);
        return popup;
    }
    // Writes all logged events into one text, each as its name, its pairs and a closing bar.
    // Comparing that text checks the number of events, their order and every pair at once.
    static std::string Event()
    {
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

    cAnalyticsManager* m_Analytics = nullptr;
};

TEST_F(NotEnoughCurrencyPopupTest, OutcomesAreReportedUnderTheCategoryOfTheGoodALevelUpgrades)
{
    const StoreKitScriptTests::RaisedError raised = CatchRaised([&] {
        cPopupNotEnoughGems* popup = Popup("popup_not_enough_gems");
        popup->UpdateContents();
        EXPECT_EQ(Shown(popup->m_TitleComponent), "Short of gems");
        EXPECT_EQ(Shown(popup->m_BodyComponent), "Top up to buy this.");
        EXPECT_EQ(Shown(popup->m_StoreButtonTextComponent), "Get more");
        EXPECT_EQ(Shown(popup->m_CancelButtonTextComponent), "Not now");

        struct Case
        {
            const char* item;
            const char* currency;
            bool cancel;
            const char* expected;
            const char* keptItem;
        };
        // A level is reported under the category of the good it upgrades, so Upgrade_Jetpack_002
        // counts as "Jetpacks" and the popup keeps Upgrade_Jetpack as the wanted item. A good that
        // is not a level is kept as it is. The outcome follows at once, so the time always falls
        // under 15 seconds.
        const Case cases[] = {
            {"Upgrade_Jetpack_002", "currency_gems", true,
             "Not Enough Currency: Type=currency_gems currency_gems - Cancelled=Jetpacks Time=< 15 seconds|",
             "Upgrade_Jetpack"},
            {"Upgrade_Jetpack_002", "currency_gems", false,
             "Not Enough Currency: Type=currency_gems currency_gems - Purchased=Jetpacks Time=< 15 seconds|",
             "Upgrade_Jetpack"},
            {"Continue_Running", "currency_microfilms", true,
             "Not Enough Currency: Type=currency_microfilms currency_microfilms - Cancelled=Continue Time=< 15 seconds|",
             "Continue_Running"},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.item) + (c.cancel ? " cancelled" : " purchased"));
            cAnalyticsManager::LoggedEvents().clear();
            // The count of sounds runs on over the rows, so each row is measured against where it
            // began.
            const int sounds = m_Audio->m_SoundsPlayed;
            popup->SetupPurchaseOptions(S(c.item), S(c.currency), 1500, 1400);
            if (c.cancel)
                popup->CancelPopUp();
            else
                popup->PlayerPurchasedItemInPopup(S("gem_pack"));
            EXPECT_EQ(Event(), c.expected);
            EXPECT_EQ(T(popup->m_DesiredItemID), c.keptItem);
            EXPECT_EQ(popup->GetPopupState(), POPUP_CLOSING);
            // UI_BACK on a cancel only; the close's transition sound either way.
            EXPECT_EQ(m_Audio->m_SoundsPlayed - sounds, c.cancel ? 2 : 1);
            // The transition sound is last in both cases, so on a cancel UI_BACK comes before it.
            EXPECT_EQ(m_Audio->m_LastSound, UI_TRANSITION);
        }
    });
    EXPECT_FALSE(raised.Raised()) << raised.m_Class << ": " << raised.m_Message;
}

TEST_F(NotEnoughCurrencyPopupTest, ClosingLetsAPausedRunGoOnUnlessThePausePageIsUp)
{
    const StoreKitScriptTests::RaisedError raised = CatchRaised([&] {
        // A run under way with its counter, and a page manager holding the pause page.
        m_Game->m_bRunnerMode = true;
        m_Game->m_StartCounter = Add<cStartCounter>(Obj("Counter"));
        auto* ui = Add<cUIManager>(Obj("UI"));
        auto* group = New<cUIPageGroup>();
        auto* pause = Add<cUIPage>(Obj("pause_ui_page"));
        // The pause page is found in two steps, its group by name and then the page within it by
        // the same name. Both entries are needed for its state to be seen.
        Managed::DictionarySet(ui->m_PageGroups, S("pause_ui_page"), group);
        Managed::DictionarySet(group->m_Pages, S("pause_ui_page"), pause);
        cUIManager::m_Instance = ui;
        cPopupNotEnoughGems* popup = Popup("popup_not_enough_gems");
        popup->SetupPurchaseOptions(S("Upgrade_Jetpack_002"), S("currency_gems"), 1500, 1400);
        // The exact line the counter leaves when it is started, arguments included. A start with
        // other arguments would not count as resuming.
        const std::string resumed = "cStartCounter.StartCounter true false";
        struct Case
        {
            ePageState pause;
            bool cancel;
            bool resumes;
        };
        // Only a hidden pause page lets the counter start, whichever way the popup is closed. A
        // page that is visible, or still on its way in, keeps the run paused.
        const Case cases[] = {
            {PAGE_STATE_HIDDEN, true, true},
            {PAGE_STATE_HIDDEN, false, true},
            {PAGE_STATE_VISIBLE, true, false},
            {PAGE_STATE_SHOWING, false, false},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::to_string(static_cast<int>(c.pause)) + (c.cancel ? " cancelled" : " purchased"));
            pause->m_State = c.pause;
            // Emptied for every row, or a start from an earlier row would be found again in a
            // later one.
            RunCallLog().clear();
            if (c.cancel)
                popup->CancelPopUp();
            else
                popup->PlayerPurchasedItemInPopup(S("gem_pack"));
            const bool counted = std::find(RunCallLog().begin(), RunCallLog().end(), resumed) != RunCallLog().end();
            EXPECT_EQ(counted, c.resumes);
            EXPECT_EQ(popup->GetPopupState(), POPUP_CLOSING);
        }
        m_Game->m_StartCounter = nullptr;
        cUIManager::m_Instance = nullptr;
    });
    // Repeated outside the caught block: a raise before the reset inside would otherwise leave the
    // static instance pointing at this test's page manager.
    cUIManager::m_Instance = nullptr;
    EXPECT_FALSE(raised.Raised()) << raised.m_Class << ": " << raised.m_Message;
}
} // namespace
