#pragma once
// cUpgrade3DObject: shows a gadget's model over a store cell (the run's own gadget object,
// borrowed from the boosts manager) or over the unlock screen (a copy put under the popup, on its
// layer, destroyed when the popup goes). The model is scaled, kept placed over its holder each
// frame and switched off again when the holder is disabled. The unlock screen's last request is
// also written down (which gadget, forced or not, how many), for the popups' tests.

#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

struct cBoost;

struct cUpgrade3DObject : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<OrvexEngine::Transform> m_Transform;     // own transform, taken at Start
    OrvexEngine::Ref<OrvexEngine::GameObject> m_3DGameObject; // the unlock screen's copy; none when borrowed
    OrvexEngine::Ref<OrvexEngine::Transform> m_3DObject;      // the model shown
    OrvexEngine::Ref<cBoost> m_Boost;                         // the model's gadget component
    float m_Scale = 1.5f;
    bool m_ForceZ = true; // the model's depth is forced to m_ForceZPos
    float m_ForceZPos = 0.0f;
    OrvexEngine::Vector3 m_LastPos{0.0f, 0.0f, 0.0f}; // the (depth-forced) position set last
    Managed::StringObject* m_UnlockScreenStoreName = nullptr; // the last gadget the unlock screen asked for
    bool m_UnlockScreenForced = false;
    int32_t m_UnlockScreenSetups = 0;

    void Start();
    void LateUpdate();
    void OnDisable();

    // Borrows the gadget registered under storeName (when none is held, or forced) and shows it.
    void Setup3DObject(Managed::StringObject* storeName, bool force);
    // As Setup3DObject with a copy of the gadget under this object, on its layer.
    void Setup3DObjectForUnlockScreen(Managed::StringObject* storeName, bool force);
    // The object and every descendant, depth first; nothing for none.
    static void SetLayerRecursively(OrvexEngine::GameObject* obj, int32_t newLayer);

    static void RegisterManagedClass();

private:
    // The gadget registered under storeName; none without a game manager or boosts manager.
    static cBoost* FindGadget(Managed::StringObject* storeName);
    void ShowModel();
};
