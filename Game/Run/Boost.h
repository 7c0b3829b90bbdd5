#pragma once
// cBoost: the component on a gadget model, in least form so far (the gadgets come later); the
// boosts manager reports the running gadget by its kind.

#include "ScriptApi/EngineObjects.h"

struct cBoost : OrvexEngine::MonoBehaviour
{
    bool m_bBoostActive = false;

    static void RegisterManagedClass();
};

// A gadget pickup on the track, in least form so far (collecting it comes with the gadgets): the
// boosts manager holds one per gadget and a section's gadget slot shows it.
struct cGenericPickup : OrvexEngine::MonoBehaviour
{
    static void RegisterManagedClass();
};
