#pragma once
// A character given as a reward waits here until the game can show its unlocked popup: the popup
// and unlock managers exist, the store is ready and the loading screen is idle.

#include "ScriptApi/EngineObjects.h"

struct cLoginReward_CharacterUnlocked : OrvexEngine::MonoBehaviour
{
    Managed::StringObject* m_KestroId = nullptr; // the character's item id; "" at first
    bool m_WaitingToShow = false;

    cLoginReward_CharacterUnlocked();

    void ShowCharacterUnlockedScreen(Managed::StringObject* kestroId);
    void Update();

    static void RegisterManagedClass();
};
