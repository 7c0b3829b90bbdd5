#pragma once
// cSectionEffect: marks a decorative effect object of a section. The section collects the effects
// of every kind but TYPE_MANUAL into its lists and switches them on near the runner; manual ones
// wait for an animation to start them.

#include "ScriptApi/MonoBehaviour.h"

#include <cstdint>

enum eEffectType : int32_t
{
    TYPE_DYNAMIC = 0,
    TYPE_STATIC = 1,
    TYPE_MANUAL = 2,
    TYPE_PICKUP = 3,
};
void RegisterManagedClass(eEffectType*);

struct cSectionEffect : OrvexEngine::MonoBehaviour
{
    eEffectType m_EffectType = TYPE_STATIC;

    static void RegisterManagedClass();
};
