#pragma once
// cMysteryBox3DObject: the briefcase of the mystery-briefcase popup, made from its model on every
// enable (placed in front of the popup, on the popup's layer) and opened through its animator's
// trigger "mystery_briefcase_open". cMysteryBoxEvents sits on the model and takes the opening
// clip's events by name: "StartParticles" and "SpawnPrizeObject", which reveals the prize.

#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"

#include <cstdint>

struct cPopupMysteryBox;
struct cMysteryBox3DObject;

struct cMysteryBoxEvents : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<OrvexEngine::ParticleSystem> m_FX;
    OrvexEngine::Ref<cMysteryBox3DObject> m_MysteryBox3DObject;

    void StartParticles();
    void SpawnPrizeObject();
    void SetMysteryBox3DObject(cMysteryBox3DObject* briefcase);

    static void RegisterManagedClass();
};

struct cMysteryBox3DObject : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<OrvexEngine::GameObject> m_3DGameObject;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_BriefcasePrefab;
    bool m_bDestroyOnDisable = false;
    OrvexEngine::Ref<OrvexEngine::Animator> m_bObjectAnimator;
    int32_t m_ID_OpenBriefcaseAnim = 0;
    OrvexEngine::Ref<cPopupMysteryBox> m_Popup;

    void Start() {}
    void OnEnable() { SetupBriefcase(); }
    void OnDisable();
    void SetupBriefcase();
    void SetPopup(cPopupMysteryBox* popup);
    void OpenBriefcase();
    void SpawnPrize();
    // The layer on the object and every object below it; a missing object is ignored.
    static void SetLayerRecursively(OrvexEngine::GameObject* object, int32_t layer);

    static void RegisterManagedClass();
};
