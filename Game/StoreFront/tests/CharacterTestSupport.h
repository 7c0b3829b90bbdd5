#pragma once
// The character tests' world over the economy tests': the game's character manager with the
// catalogue's item ids, the started store whose purchases complete through its event handler, the
// game manager with an audio manager (the last sound asked for), the player and statistics records
// and a save-data manager that counts its saves.

#include "Game/Economy/tests/EconomyTestSupport.h"

#include "Game/Economy/StoreEventHandler.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataManager.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/CharacterPerkManager.h"
#include "Game/Run/GameManager.h"
#include "Game/StoreFront/CharacterManager.h"
#include "Game/StoreFront/UnlockedItemManager.h"
#include "Game/World/AudioManager.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Runtime/PlatformServices/Math/Random.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Game/Progression/AchievementManager.h"
#include "Platform/TextComponents/TextComponents.h"
#include "Runtime/TextAndCanvas/TextGeneratorInternalCalls.h"
#include "Runtime/TextAndCanvas/UIInternalCalls.h"
#include "ScriptApi/MaterialInternalCalls.h"
#include "ScriptApi/ShaderInternalCalls.h"
#include "ScriptApi/SpriteInternalCalls.h"
#include "ScriptApi/TextureInternalCalls.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/TransformInternalCalls.h"
#include "ScriptApi/UiLibrary/tests/UiScriptTestSupport.h"
#include "Game/tests/ScriptComponentTestSupport.h"

namespace CharacterTests
{
// The item id of each eRunner member, as the game's catalogue names them.
inline const char* const kItemIds[CHARACTER_COUNT] = {
    "Character_Brisko", "Character_Groovy_Outfit_Brisko", "Character_Dinner_Jacket_Brisko",
    "Character_Spy_Gear_Brisko", "Character_Rizoze_Radiriz", "Character_Aviator_Radiriz",
    "Character_Catgirl_Radiriz", "Character_Retro_Radiriz", "Character_Bikini_Radiriz",
    "Character_Dr_Rovarareriver", "Character_Viscount_Voodoo", "Character_Dudazez", "Character_Veravur",
    "Character_The_Queen", "Character_Brisko_Junior", "Character_Rezur", "Character_Golden_Brisko",
    "Character_Golden_Radiriz", "Character_Brisko_Junior_Kungfu", "Character_Brisko_Junior_Future",
    "Character_Rezur_Camo", "Character_Rezur_Retro", "Character_Blocky_Brisko", "Character_Blocky_Rezur",
    "Character_Swimsuit_Brisko", "Character_Veravur_Wrestler", "Character_Dudazez_Formal"};

inline int& Saves()
{
    static int s_Saves = 0;
    return s_Saves;
}
} // namespace CharacterTests

class CharacterTest : public EconomyTest
{
protected:
    void SetUp() override
    {
        EconomyTest::SetUp();
        RegisterRandomInternalCalls();
        ResetCharacterStatics();
        StartQuilStore();
        m_Store = MakeStoreManager("Store manager");
        m_Store->m_KestroInitialised = true;
        Quillon::cQuilStoreManager::m_Instance = m_Store;
        // Purchases end through the store's event handler, as the manager's start makes it.
        Quillon::cQuilStoreManager::handler = Quillon::StoreEventHandler::New();
        m_Handles.push_back(Managed::GCHandleNew(Quillon::cQuilStoreManager::handler));
        m_Game = New<cGameManager>();
        m_Audio = New<cAudioManager>();
        m_Game->m_AudioManager = m_Audio;
        cGameManager::s_Instance = m_Game;
        m_Stats = UseStats();
        m_Player = New<cSaveDataComponent_Player>();
        m_Player->m_SaveKey = S("player");
        m_Player->Awake();
        // Saves are counted, not written: the manager has no components.
        m_Saves = New<cSaveDataManager>();
        m_Saves->m_RegistrationComplete = m_Saves->m_KeysChecked = m_Saves->m_KeysValid = true;
        cSaveDataManager::m_Instance = m_Saves;
        cSaveDataManager::OnGameDataSaved.Add(nullptr, [](Managed::ObjectHeader*) { ++CharacterTests::Saves(); });
        m_Characters = Make<cCharacterManager>("Characters");
        for (int i = 0; i < CHARACTER_COUNT; ++i)
            (*m_Characters->m_CharacterItemIDs)[i] = S(CharacterTests::kItemIds[i]);
        m_Unlocks = Make<cUnlockedItemManager>("Unlocks");
    }

    void TearDown() override
    {
        ResetCharacterStatics();
        EconomyTest::TearDown();
    }

    static void ResetCharacterStatics()
    {
        cCharacterManager::s_Instance = nullptr;
        cUnlockedItemManager::m_Instance = nullptr;
        cCharacterPerkManager::m_sInstance = nullptr;
        cGameManager::s_Instance = nullptr;
        cSaveDataManager::m_Instance = nullptr;
        cSaveDataManager::OnGameDataSaved.Clear();
        cSaveDataComponent_Player::s_Instance = nullptr;
        Quillon::cQuilStoreManager::m_Instance = nullptr;
        CharacterTests::Saves() = 0;
    }

    template <typename T>
    T* New()
    {
        T* object = static_cast<T*>(Managed::ObjectNewConstructed(Managed::ClassOf<T>()));
        m_Handles.push_back(Managed::GCHandleNew(object));
        return object;
    }

    void Give(eRunner character) { Give(CharacterTests::kItemIds[character], 1); }
    void Give(const char* itemId, int amount)
    {
        m_Store->GiveItemForFree(S(itemId), amount, S("test"));
        Step();
    }
    int Balance(const char* itemId) { return m_Store->GetItemBalance(S(itemId)); }
    int Notices() const { return m_Unlocks->m_UnlockInfos->m_Size; }
    // Frames until the condition holds, at most `limit`; whether it did.
    template <typename Condition>
    bool StepUntil(Condition condition, int limit = 600)
    {
        for (int i = 0; i < limit && !condition(); ++i)
            Step();
        return condition();
    }

public: // read by handlers of static events
    Quillon::cQuilStoreManager* m_Store = nullptr;
    cGameManager* m_Game = nullptr;
    cAudioManager* m_Audio = nullptr;
    cSaveDataComponent_Stats* m_Stats = nullptr;
    cSaveDataComponent_Player* m_Player = nullptr;
    cSaveDataManager* m_Saves = nullptr;
    cCharacterManager* m_Characters = nullptr;
    cUnlockedItemManager* m_Unlocks = nullptr;
};

// The same world with the UI library and the text kit: pages, texts, images.
class CharacterUiTest : public CharacterTest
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
        // Whole subtrees first: copies made under these roots are not in m_Objects.
        for (auto it = m_Roots.rbegin(); it != m_Roots.rend(); ++it)
            if (auto* root = dynamic_cast<GameObject*>(FindObjectInMemory(*it)))
                DestroyGameObjectHierarchy(*root);
        m_Roots.clear();
        CharacterTest::TearDown();
    }
    // A root whose whole subtree goes at tear-down.
    void Root(GameObject& root) { m_Roots.push_back(root.GetInstanceID()); }
    std::vector<int32_t> m_Roots;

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
        int32_t behaviour = 0;
        T* instance = GameTests::AddScriptComponent<T>(object, &behaviour);
        m_Objects.push_back(behaviour);
        return instance;
    }
    static OrvexEngine::RectTransform* Rect(GameObject& object)
    {
        return static_cast<OrvexEngine::RectTransform*>(Wrap(object)->get_transform().Get());
    }
};
