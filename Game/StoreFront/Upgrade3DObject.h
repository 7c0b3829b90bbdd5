#pragma once
// cUpgrade3DObject in its least form so far: where the unlock screen's gadget model goes and
// which gadget it was asked for (state that tests read; the store front copies and places the
// run's gadget model later).

#include "ScriptApi/EngineObjects.h"

#include <cstdint>

struct cUpgrade3DObject : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<OrvexEngine::Transform> m_Transform;
    float m_Scale = 1.5f;
    Managed::StringObject* m_UnlockScreenStoreName = nullptr; // the last gadget asked for
    bool m_UnlockScreenForced = false;
    int32_t m_UnlockScreenSetups = 0;

    void Setup3DObjectForUnlockScreen(Managed::StringObject* storeName, bool force);

    static void RegisterManagedClass();
};
