#pragma once
// cLoadingScreen: the full-screen loading and white-flash overlay, in least form so far: its
// white screen and state, which the game manager's flash starters set (the fades come with it).

#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"

#include <cstdint>

// The names are as the scenes spell them.
enum class eFullsceenState : int32_t
{
    LOADING_STORE_INITIALISE = 0,
    LOADING = 1,
    LOADING_FADE_OUT = 2,
    IDLE = 3,
    AIRDROP_FLASH_FADE_IN = 4,
    AIRDROP_FLASH_SCREEN = 5,
    AIRDROP_FLASH_FADE_OUT = 6,
    RESTART_FLASH_FADE_IN = 7,
    RESTART_FLASH_SCREEN = 8,
    RESTART_FLASH_FADE_OUT = 9,
    TUTORIAL_FLASH_FADE_IN = 10,
    TUTORIAL_FLASH_SCREEN = 11,
    TUTORIAL_FLASH_FADE_OUT = 12,
    DRONE_FLASH_FADE_IN = 13,
    DRONE_FLASH_SCREEN = 14,
    DRONEL_FLASH_FADE_OUT = 15,
};
void RegisterManagedClass(eFullsceenState*);

struct cLoadingScreen : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<OrvexEngine::GameObject> m_WhiteScreen;
    eFullsceenState m_State = eFullsceenState::LOADING_STORE_INITIALISE;

    void SetState(eFullsceenState state) { m_State = state; }
    // Keeps the overlay across scene loads: it lives from the boot scene on.
    void Start();

    static void RegisterManagedClass();
};
