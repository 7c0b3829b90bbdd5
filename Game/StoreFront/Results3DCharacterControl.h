#pragma once
// The results screen's menu character: a larger shadow, the model pushed back, the equipped
// character each time the screen shows, and the results layer shown on the UI camera meanwhile.

#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"

struct c3DMenuCharacter;

struct cResults3DCharacterControl : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<c3DMenuCharacter> m_Character; // the object's own, taken on the first enable

    void Start();
    void OnEnable();
    void OnDisable();

    static void RegisterManagedClass();
};
