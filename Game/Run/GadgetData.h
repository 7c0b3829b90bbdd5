#pragma once
// Small data components of the gadgets: cGadgetScaler holds a placement per gadget kind (the run
// places gadgets from the runner's own lists, so nothing reads it), cShaderSettings is a plain
// {name, texture} record, and cActivateEffect switches a section effect on when an animation
// event asks it to.

#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/Vector3.h"

struct cSectionEffect;

struct cGadgetScaler : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Vector3 m_JetpackScale{1.0f, 1.0f, 1.0f};
    OrvexEngine::Vector3 m_JetpackOffset{};
    OrvexEngine::Vector3 m_CloakScale{1.0f, 1.0f, 1.0f};
    OrvexEngine::Vector3 m_CloakOffset{};
    OrvexEngine::Vector3 m_MagnetScale{1.0f, 1.0f, 1.0f};
    OrvexEngine::Vector3 m_MagnetOffset{};
    OrvexEngine::Vector3 m_SloMoScale{1.0f, 1.0f, 1.0f};
    OrvexEngine::Vector3 m_SloMoOffset{};
    OrvexEngine::Vector3 m_MultiplierScale{1.0f, 1.0f, 1.0f};
    OrvexEngine::Vector3 m_MultiplierOffset{};

    static void RegisterManagedClass();
};

struct cShaderSettings : Managed::ObjectHeader
{
    Managed::StringObject* name = nullptr; // "" once constructed
    OrvexEngine::Ref<OrvexEngine::Texture2D> texture;

    cShaderSettings();

    static void RegisterManagedClass();
};

struct cActivateEffect : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<cSectionEffect> m_EffectToActivate;

    // Both entered from animation events.
    void AddEffect(OrvexEngine::Ref<cSectionEffect> effect);
    void ActivateEffect();

    static void RegisterManagedClass();
};
