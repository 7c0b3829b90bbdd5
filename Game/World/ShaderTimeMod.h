#pragma once
// The animated environment materials' own clocks: cShaderTimeMod feeds a float property of its
// renderer's materials a time that runs at its own speed and wraps at its own period (instead of
// the engine's shader time), cTimePerMaterialValue holds the speeds and periods by material name,
// and base_rotate_shiny spins a shiny decal. They act through their lifecycle calls only.

#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/Vector2.h"

struct cShaderTimeMod : OrvexEngine::MonoBehaviour
{
    cShaderTimeMod();

    Managed::StringObject* m_MaterialPropertyName = nullptr; // "_QVmodtimer"
    float m_TimeMultiplier = 1.0f;                           // time units per second
    float m_TimeMax = 1.0f;                                  // the wrap period
    float m_CurrentTime = 0.0f;
    Managed::List<OrvexEngine::Material*>* m_Material = nullptr;

    // Collects the renderer's own copies of the materials that have the timer property.
    void Awake();
    void SetTimers(float multiplier, float period);
    void Update();

    static void RegisterManagedClass();
};

struct cTimePerMaterialValue : OrvexEngine::MonoBehaviour
{
    cTimePerMaterialValue();

    // Material name to (multiplier, period).
    Managed::DictionaryObject* m_Values = nullptr;
    OrvexEngine::Vector2 m_TempValue{0.0f, 0.0f};

    // The entry of the name, else multiplier 1 and period 20.
    void GetTimers(Managed::StringObject* materialName, float& multiplier, float& period);

    static void RegisterManagedClass();
};

struct base_rotate_shiny : OrvexEngine::MonoBehaviour
{
    static constexpr float kDegreesPerSecond = 300.0f;

    void Start() {}
    // About its own forward axis.
    void Update();

    static void RegisterManagedClass();
};
