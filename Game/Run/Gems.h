#pragma once
// cGems: one gem on the track. Its values come from the tweakables by colour at wake; collecting it
// hides its mesh (which marks it as taken), stops its pull and effects, and pays the run its score
// and gems. A pooled gem is collectable again once its section switches it off and on.

#include "Game/Run/RunEnums.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/RenderingClasses.h"

#include <cstdint>

struct cGameManager;
struct cMagnet;

struct cGems : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<OrvexEngine::Renderer> m_Renderer; // scene: enabled while collectable
    // The pull toward the runner (scene), off until a magnet or jetpack catches the gem.
    OrvexEngine::Ref<cMagnet> m_Magnet;
    Managed::Array<OrvexEngine::GameObject*>* m_EffectsList = nullptr; // scene: the sparkles
    int32_t m_ScorePerGem = 0; // scene, set by colour at wake
    int32_t m_GemsAmount = 0;  // scene, set by colour at wake
    OrvexEngine::Ref<cGameManager> m_GameManager;
    bool m_bLowQuality = false; // copied at wake: the effects stay hidden
    eGemType m_Type = eGemType::WHITE; // scene

    // Collections asked for (run-time state), taken or not.
    int32_t m_CollectGemCalls = 0;

    cGems();
    void Awake();
    void OnBecameVisible() { EnableEffects(); }
    void OnDisable();
    void CollectGem();
    void EnableEffects();
    void EnableMagnet();

    static void RegisterManagedClass();

private:
    void SetEffectsActive(bool active);
};
