#pragma once
// cDrone: the runner's drone companion, in least form so far: the flags the character controller
// and the game manager read and the calls they make (a deactivation is written down and ends the
// flight at once).

#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

enum class eDeactivationType : int32_t
{
    TIME_OUT = 0,
    COLLISION = 1,
    PLAYER_DEATH_HIT = 2,
    PLAYER_DEATH_FALL = 3,
    GAME_RESET = 4,
};
void RegisterManagedClass(eDeactivationType*);

// The drone's animator script: the lane value the character controller drives.
struct cDroneAnimator : OrvexEngine::MonoBehaviour
{
    float m_fLaneFloat = 0.0f;

    float m_fTurnFloat = 0.0f;

    void SetLaneFloat(float progress, float fModifier) { m_fLaneFloat = progress * fModifier; }
    // The runner's turn lean, followed.
    void SetTurnFloat(float value) { m_fTurnFloat = value; }

    static void RegisterManagedClass();
};

struct cDrone : OrvexEngine::MonoBehaviour
{
    bool m_bActive = false;
    float m_fDroneActivationCooldown = 0.0f;
    OrvexEngine::Ref<cDroneAnimator> m_Animations;
    OrvexEngine::Vector3 m_EndPosition{};

    void Deactivate(eDeactivationType type);
    // What the runner's animation asked of the drone (run-time state): its slide, jumps, the last
    // wall-touch side (0 left, 1 right; -1 none) and slide variations.
    bool m_bSliding = false;
    int32_t m_Jumps = 0;
    int32_t m_LastWallTouch = -1;
    int32_t m_SlideVariations = 0;

    void MakeMove(OrvexEngine::Vector3 targetPosition) { m_EndPosition = targetPosition; }
    void MakeMove(int32_t direction) { m_LastWallTouch = direction; }
    void Slide(bool bSlide) { m_bSliding = bSlide; }
    void Jump() { ++m_Jumps; }
    void TriggerSlideVariation() { ++m_SlideVariations; }
    void PlayTurnSound() {}
    // The drone takes the runner's hit (written down).
    void ReactToCollision();

    static void RegisterManagedClass();
};
