#pragma once

// The player's groovy outfit, equipped character and microfilms before a body that buys or unlocks a
// character, put back after it, with the character page showing the equipped one again.

#include "Classes/tests/InProcessBootTestSupport.h"
#include "Game/Economy/QuilStoreManager.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/CharacterChangeController.h"
#include "Game/StoreFront/CharacterManager.h"
#include "Game/StoreFront/ScrollContentsCreator.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "ScriptApi/GameObject.h"

struct KeptPlayerCharacter
{
    int microfilms = -1;
    eRunner equipped = Brisko;
    bool owned = false;

    void Begin(Quillon::cQuilStoreManager& store, cCharacterManager& characters)
    {
        microfilms = store.GetItemBalance(Managed::StringNew(kCurrency));
        equipped = cSaveDataComponent_Player::GetInstance()->GetSaveData()->GetEquippedCharacter();
        owned = characters.IsCharacterOwned(Brisko_Groovy);
    }
    ~KeptPlayerCharacter()
    {
        Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
        cCharacterManager* characters = cCharacterManager::GetInstance();
        if (microfilms < 0 || store == nullptr || characters == nullptr)
            return;
        if (!owned && characters->IsCharacterOwned(Brisko_Groovy))
            store->TakeItem(Managed::StringNew(kOutfit), 1, Managed::StringNew("test"));
        characters->EquipCharacter(equipped);
        // The page keeps the character last on show for its next opening, and the equipped one's
        // cell keeps the outfit last chosen on it (a tap on the cell shows that outfit): both the
        // equipped one again.
        if (GameObject* page = FindBootGameObject("character_select"))
            if (cCharacterChangeController* controller =
                    static_cast<OrvexEngine::GameObject*>(ScriptingWrapperFor(page))->GetComponent<cCharacterChangeController>().Get())
            {
                if (cScrollContentsCreator* strip = controller->m_ScrollcontentsCreator.Get())
                    if (const int index = characters->GetScrollIndex(equipped); index >= 0 && index < strip->m_Items->m_Size)
                        strip->GetScrollCharacter(index)->ChangeToOutfitCharacter(equipped);
                controller->ChangeCharacter(equipped);
            }
        const int now = store->GetItemBalance(Managed::StringNew(kCurrency));
        if (now > microfilms)
            store->TakeItem(Managed::StringNew(kCurrency), now - microfilms, Managed::StringNew("test"));
        else if (now < microfilms)
            store->GiveItemForFree(Managed::StringNew(kCurrency), microfilms - now, Managed::StringNew("test"));
    }

    static constexpr const char* kOutfit = "Character_Groovy_Outfit_Brisko";
    static constexpr const char* kCurrency = "currency_microfilms";
};
