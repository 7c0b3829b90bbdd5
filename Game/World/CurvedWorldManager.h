#pragma once
// cCurvedWorldManager: how the world bends and what the distance fog looks like. At every turn it
// draws a new pair of bend targets from ranges that depend on the environment and blends the
// curved-world controller's bend towards them at a pace proportional to the runner's speed; at an
// environment change it blends the fog from one environment's entry to the next; at a section
// change it can push the fog end out. Its results go into the controller's public values.
// cFogForScene: one environment's fog, authored in the scene.

#include "Game/World/WorldEnums.h"
#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

namespace Managed
{
template <typename T> struct Array;
}

struct cFogForScene : Managed::ObjectHeader
{
    eEnvironment m_Environment = eEnvironment::JUNGLE;
    OrvexEngine::Color m_FogColour = OrvexEngine::Color::get_white();
    float m_FogStart = 50.0f;
    float m_FogEnd = 150.0f;
    float m_FogDensity = 1.0f;

    static void RegisterManagedClass();
};

struct cCurvedWorldManager : OrvexEngine::MonoBehaviour
{
    // The fog end a push-back runs out to.
    static constexpr float kFogBackEnd = 500.0f;

    float m_BendTargetX = -4.0f;
    float m_BendTargetY = -4.0f;
    float m_BendStartX = 0.0f;
    float m_BendStartY = 0.0f;
    float m_fTimer = 0.0f; // 1: the curve is settled
    Managed::Array<cFogForScene*>* m_FogPerEnvironment = nullptr;
    Managed::Array<cFogForScene*>* m_FogPerEnvironmentInstance = nullptr;
    int32_t m_CurrentFogEnvironment = 0; // positions in the two arrays
    int32_t m_TargetFogEnvironment = 0;
    float m_fFogChangeTimer = 0.0f;
    bool m_bBackOutFog = false;
    // Per environment: (largest negative Y bend, largest positive Y bend, largest X bend size).
    OrvexEngine::Vector3 m_BendPerEnvironment[4] = {
        {-2.5f, 3.0f, 4.0f}, {-2.0f, 2.0f, 3.0f}, {-3.0f, 2.0f, 2.0f}, {-0.5f, 0.5f, 2.0f}};

    // Working copies of the authored fog entries, one each, in order.
    void Awake();
    void Update();
    void UpdateCurve();
    void UpdateFog();
    void GenerateNewCurve(eSectionDirection direction, bool immediate);
    void ChangeFogSettings(eEnvironment environment, bool immediate);
    // Flattens the world (bend targets 0) from the current start values.
    void ResetForBase(bool immediate);
    void MoveFogBack();

    static void RegisterManagedClass();
};
