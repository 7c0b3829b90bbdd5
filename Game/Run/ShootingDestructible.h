#pragma once
// cShootingDestructible: a base's target (tanks and the like). It registers with the shooting
// manager while it is inside the runner's target trigger and switches to its destroyed look when
// shot down; targets come back intact with their pooled section.

#include "ScriptApi/AudioClasses.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"

struct cShootingDestructible : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<OrvexEngine::GameObject> m_pDefaultObject;   // shown while intact
    OrvexEngine::Ref<OrvexEngine::GameObject> m_pDestroyedObject; // shown once destroyed
    OrvexEngine::Ref<OrvexEngine::AudioSource> m_ExplosionSmall;  // optional
    OrvexEngine::Ref<OrvexEngine::AudioSource> m_ExplosionMedium; // optional

    void OnEnable();
    // A target turned less than 90 degrees about y moves its trigger box by the box's own depth.
    void Start();
    void OnTriggerEnter(OrvexEngine::Component* other);
    void OnTriggerExit(OrvexEngine::Component* other);
    void DestroyObject();

    static void RegisterManagedClass();
};
