#pragma once
// cSectionAnimation: the scripted reaction of an object on a section or an obstacle (a barrier
// that swings open, rocks that fall, a crate that bursts when slid into, a hazard only a jetpack
// flight destroys). The runner's collision handling calls PlayAnimation when it touches it; each
// activation (a pooled obstacle taken again) rewinds it. The manual effects below the object's
// parent start when it plays.

#include "Game/World/AudioManager.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/AnimationClasses.h"
#include "ScriptApi/AudioClasses.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/RenderingClasses.h"

#include <cstdint>

struct cSectionAnimation : OrvexEngine::MonoBehaviour
{
    enum eType : int32_t
    {
        SHOULD_BE_PLAYED_ALL_THE_TIME = 0,
        TRIGGERED_ON_COLLISION = 1,
        PLAYED_ON_DESTRUCTIBLE_OBJECT = 2,
        DESTROY_IF_JETPACK_EQUIPPED = 3,
    };
    static constexpr int32_t kLayer = 27;
    static constexpr float kCrateScore = 200.0f;

    cSectionAnimation();

    eType m_AnimationType = SHOULD_BE_PLAYED_ALL_THE_TIME;
    OrvexEngine::Animator* m_Animator = nullptr;                   // enabled to play, disabled at the rewind
    Managed::List<OrvexEngine::Animation*>* m_Animation = nullptr; // played when there is no animator
    // The manual effects to start; collected from the section when the prefab lists none.
    Managed::List<OrvexEngine::GameObject*>* m_EffectsToStart = nullptr;
    OrvexEngine::Renderer* m_MeshToDisable = nullptr; // the intact object, hidden when it plays
    OrvexEngine::AudioSource* m_SoundToPlay = nullptr;
    Managed::List<eSound>* m_SoundsToPlay = nullptr;
    bool m_bInitialised = false;     // private
    bool m_bAnimationPlayed = false; // private
    bool NoAnimationWhenJetpackEnabled = false;

    // Plays asked for (run-time state).
    int32_t m_PlayAnimationCalls = 0;

    // Initialise once, then the rewind.
    void OnEnable();
    void Initialise();
    // False only when it has played since the last rewind.
    bool PlayAnimation();
    // An animation event of the falling rocks.
    void RocksShakeCamera();

    static void RegisterManagedClass();
};
void RegisterManagedClass(cSectionAnimation::eType*);
