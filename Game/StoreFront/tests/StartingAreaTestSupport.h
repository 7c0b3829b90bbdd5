/*
 * Builds, on top of the run tests' fixture, a world in which store cells can be created, woken and
 * bought from. Set-up registers the internal calls, makes the level, marks the store ready, and
 * activates a manager whose table holds three thresholds. Tests then create cells through Cell and
 * Area, which fill a cell's fields while its object is inactive and leave activation to the end,
 * because waking is when a cell reads them. The manager, the preview and the registered cells sit
 * in statics, so they are cleared both before and after a test.
 */
#pragma once
// The starting-area tests' world over the run's: the game manager and its level, the store with the
// game's catalogue and its event handler, the currency icons, the record's multiplier alone counting,
// the sample's area thresholds, and cells built as a scene holds them (texts, icon, cost and equip
// texts), plus a probe that counts what a scene event reached.

#include "Game/Run/tests/RunTestSupport.h"

#include "Game/Economy/CurrencyIcons.h"
#include "Game/Economy/StoreEventHandler.h"
#include "Game/Progression/tests/MissionScreensTestSupport.h"
#include "Game/StoreFront/StartingAreaItem.h"
#include "Game/StoreFront/WallpaperItem.h"
#include "Game/VirtualGoods/StoreInventory.h"
#include "Platform/TextComponents/TextComponents.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/TextAndCanvas/TextGeneratorInternalCalls.h"
#include "Runtime/TextAndCanvas/UIInternalCalls.h"
#include "ScriptApi/Events/InvokableCall.h"
#include "ScriptApi/Events/OrvexEvent.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/ShaderInternalCalls.h"
#include "ScriptApi/SpriteInternalCalls.h"
#include "ScriptApi/Texture2DImageFileInternalCalls.h"
#include "ScriptApi/TextureInternalCalls.h"
#include "ScriptApi/TexturePixelInternalCalls.h"
#include "ScriptApi/UiLibrary/UI/RawImage.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <utility>

namespace StartingAreaTests
{
// What the scene's success event reached.
inline int& SuccessHeard()
{
    // A local static of an inline function is one object for the whole program, so the probe and
    // the tests in another source file count in the same int.
    static int s_Heard = 0;
    return s_Heard;
}

// The count lives outside the instance, so a test reads it without holding on to the probe.
struct AreaSuccessProbe : OrvexEngine::MonoBehaviour
{
    void Heard() { ++SuccessHeard(); }
    static void RegisterManagedClass()
    {
        using namespace Managed;
        // The string "Heard" is the name the buying test passes to DeclaredMethod, so the two must
        // change together.
        ClassBuilder<AreaSuccessProbe>(kGameAssemblyFileName, "", "AreaSuccessProbe", ClassOf<OrvexEngine::MonoBehaviour>())
            .Method<&AreaSuccessProbe::Heard>("Heard")
            .Done();
    }
};

using namespace RunTests;
using StoreKitScriptTests::CatchRaised;

class StartingAreasTest : public RunTest
{
protected:
    void SetUp() override
    {
        RunTest::SetUp();
        ScriptComponentTest::ListImages(*GetMonoManagerPtr(), {kUiAssemblyFileName, kTextComponentsAssemblyFileName});
        RegisterUIInternalCalls();
        RegisterTextGeneratorInternalCalls();
        RegisterShaderInternalCalls();
        RegisterTextureInternalCalls();
        RegisterTexturePixelInternalCalls();
        RegisterTexture2DImageFileInternalCalls();
        RegisterSpriteInternalCalls();
        // Done before the level and the first cell exist, so no registration left by an earlier
        // test can take a place in the list.
        ResetAreaStatics();
        SuccessHeard() = 0;
        MakeLevel();
        Step(); // Start
        // Set by hand before a cell is made: Area expects its cell to refresh as it wakes, which
        // needs a ready store.
        m_Store->m_KestroInitialised = true;
        // The store's event handler, as the manager's start makes it: purchases end through it.
        Quillon::cQuilStoreManager::handler = Quillon::StoreEventHandler::New();
        m_Handles.push_back(Managed::GCHandleNew(Quillon::cQuilStoreManager::handler));
        // The two icons are separate textures, so a test can tell by pointer which currency a cell
        // shows.
        m_GemIcon = Icon("currency_gems", 8, 4);
        m_FilmIcon = Icon("currency_microfilms", 4, 8);
        // Has to follow both Icon calls, which append to the list this lookup is built from.
        m_Store->BuildCurrencyIconLookup();
        // The record's multiplier alone counts (no perk, no run bonus).
        Record()->SetScoreMultiplier(1.0f);
        Record()->SetPerkScoreMultiplier(0.0f);
        Record()->SetTemporaryScoreMultiplier(0.0f);
        // The thresholds of the sample's manager.
        ::GameObject& managerObject = UiObject("Starting areas", nullptr, false);
        // Added to an inactive object, so the table is in place before Activate wakes the manager.
        m_Areas = AddScript<cStartingAreaManager>(managerObject);
        const std::pair<const char*, int> thresholds[] = {
            {"Starting_Area_Jungle", 3}, {"Starting_Area_Town", 5}, {"Starting_Area_Snow", 10}};
        // The length 3, the loop bound below and the number of pairs above must agree; a further
        // threshold means changing them together.
        auto* table = static_cast<Managed::Array<cStartingAreaUnlock*>*>(
            Managed::ArrayNew(Managed::ClassOf<cStartingAreaUnlock>(), 3));
        for (int i = 0; i < 3; ++i)
        {
            auto* entry = static_cast<cStartingAreaUnlock*>(Managed::ObjectNewConstructed(Managed::ClassOf<cStartingAreaUnlock>()));
            entry->m_KestroId = S(thresholds[i].first);
            entry->m_UnlockAtMultiplier = thresholds[i].second;
            (*table)[i] = entry;
        }
        m_Areas->m_StartingAreaUnlock = table;
        managerObject.Activate();
        // Drops the calls logged while the world was built, so a test's log starts with its own
        // actions.
        RunCallLog().clear();
    }

    // The base takes its world down first; the statics are cleared after it, so nothing it does on
    // the way leaves a pointer for the next test.
    void TearDown() override
    {
        RunTest::TearDown();
        ResetAreaStatics();
    }

    static void ResetAreaStatics()
    {
        cStartingAreaManager::m_Instance = nullptr;
        cStartingAreaItem::ResetForTesting();
        cWallpaperPreview::m_Instance = nullptr;
    }

    cSaveDataPlayer* Record() { return m_PlayerRecord->GetSaveData(); }

    // Gives one currency the same texture in its three sizes, so a comparison holds whichever size
    // a cell picks. The entry counts in the lookup only if it is added before
    // BuildCurrencyIconLookup.
    OrvexEngine::Texture2D* Icon(const char* currency, int width, int height)
    {
        OrvexEngine::Texture2D* texture = OrvexEngine::Texture2D::New(width, height);
        m_Handles.push_back(Managed::GCHandleNew(texture));
        auto* icons = static_cast<Quillon::cCurrencyIcons*>(Managed::ObjectNewConstructed(Managed::ClassOf<Quillon::cCurrencyIcons>()));
        m_Handles.push_back(Managed::GCHandleNew(icons));
        icons->m_CurrencyName = S(currency);
        icons->m_IconSmall = icons->m_IconMedium = icons->m_IconLarge = texture;
        Managed::ListAdd(m_Store->m_CurrencyIcons, &icons);
        return texture;
    }

    // A UI object (a rect transform) of the world.
    ::GameObject& UiObject(const char* name, ::GameObject* parent = nullptr, bool active = true)
    {
        ::GameObject* made = CreateGameObject(name, active ? 1 : 0, 0, "RectTransform", nullptr);
        // The list holds instance ids rather than pointers; one test destroys such objects itself
        // before tear-down.
        m_RunObjects.push_back(made->GetInstanceID());
        if (parent != nullptr)
            made->GetTransform().SetParent(&parent->GetTransform());
        return *made;
    }
    // The holder is a managed object outside the scene, so a handle keeps it from the collector;
    // its text component sits on a child object of the cell.
    cTemporaryTextHolder* Holder(const char* name, ::GameObject& parent)
    {
        auto* holder = static_cast<cTemporaryTextHolder*>(Managed::ObjectNewConstructed(Managed::ClassOf<cTemporaryTextHolder>()));
        m_Handles.push_back(Managed::GCHandleNew(holder));
        holder->m_TextMeshPro = AddScript<TMPro::TextMeshProUGUI>(UiObject(name, &parent));
        return holder;
    }
    // A cell of class T with its texts and icon, filled before it wakes (as a scene's is).
    template <class T>
    T* Cell(const char* itemId, ::GameObject*& object)
    {
        // The object is returned through the reference still inactive. The caller fills the fields
        // of its own cell type and then activates it; activating here would wake the cell half
        // filled.
        object = &UiObject(itemId, nullptr, false);
        T* cell = AddScript<T>(*object);
        cell->m_NameText = Holder("Name", *object);
        cell->m_DescriptionText = Holder("Description", *object);
        cell->m_PriceText = Holder("Price", *object);
        cell->m_CurrencyIcon = AddScript<OrvexEngine::UI::Image>(UiObject("Icon", object));
        cell->m_KestroItemID = S(itemId);
        return cell;
    }
    // An empty unlockId makes an area that no good can unlock. The lock is worked out during this
    // call, so a test sets the multiplier and gives goods beforehand, or calls Refresh afterwards.
    cStartingAreaItem* Area(const char* itemId, const char* unlockId, bool byDefault = false)
    {
        ::GameObject* object = nullptr;
        cStartingAreaItem* cell = Cell<cStartingAreaItem>(itemId, object);
        cell->m_AlternatePriceKestroItemID = S(unlockId);
        cell->m_UnlockAndEquipByDefault = byDefault;
        cell->m_PurchaseCostText = UiEventTest::UiWorld::Wrap(UiObject("Cost", object));
        cell->m_PurchaseEquipText = UiEventTest::UiWorld::Wrap(UiObject("Equip", object));
        object->Activate(); // wakes (registers) and refreshes: the store is ready
        return cell;
    }

    // Steps once after the grant, so a balance read next already includes it.
    void Give(const char* itemId, int amount)
    {
        m_Store->GiveItemForFree(S(itemId), amount, S("test"));
        Step();
    }
    int Balance(const char* itemId) { return m_Store->GetItemBalance(S(itemId)); }
    bool Equipped(const char* itemId) { return m_Store->IsEquipped(S(itemId)); }
    static std::string Shown(cTemporaryTextHolder* holder) { return T(holder->get_text()); }

    // A raise fails the test with its class and message.
    template <typename F>
    void NoRaise(F&& body)
    {
        // The body runs as a callable, so a failed ASSERT inside it returns from the body alone:
        // statements after NoRaise in the test still run.
        const StoreKitScriptTests::RaisedError raised = CatchRaised(body);
        EXPECT_FALSE(raised.Raised()) << raised.m_Class << ": " << raised.m_Message;
    }

    cStartingAreaManager* m_Areas = nullptr;
    OrvexEngine::Texture2D* m_GemIcon = nullptr;
    OrvexEngine::Texture2D* m_FilmIcon = nullptr;
};
} // namespace StartingAreaTests
