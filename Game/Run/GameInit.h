#pragma once
// cGameInit: the boot scene's start-up component, in least form so far: the instance (the first
// one, from its Awake) and the loading-progress total that start-up steps add to.

#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Ref.h"

struct cGameInit : OrvexEngine::MonoBehaviour
{
    float m_fLoadingProgress = 0.0f;

    static inline OrvexEngine::Ref<cGameInit> m_Instance;
    // Null before the first Awake and once that instance is destroyed.
    static cGameInit* GetInstance();

    void Awake();
    // Adds to the instance's progress total; nothing without an instance.
    static void UpdateLoadingProgress(float additionalProgress);

    static void RegisterManagedClass();
};
