#pragma once
// c3DMenuCharacter: a character shown as an animated 3D model outside the run (character select,
// popups, results). It loads the member's model "CharacterSelect/" + name asynchronously, places
// it under itself on its layer, gives it a 2D shadow that follows its pelvis, plays its entry and
// lets it fidget every 8 to 12 s when asked to.

#include "Game/StoreFront/eRunner.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

namespace OrvexEngine
{
struct ResourceRequest;
}
struct CharacterSelectAnimationController;
struct cCharacterSelectGunManager;
struct cCharacter2DShadow;

struct c3DMenuCharacter : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<OrvexEngine::GameObject> m_RunnerObject; // the model on show
    int32_t m_Character = Brisko;         // eRunner on show
    int32_t m_CharacterSelected = Brisko; // eRunner asked for
    OrvexEngine::ResourceRequest* m_CharacterResource = nullptr; // the load in flight (or done)
    OrvexEngine::Ref<CharacterSelectAnimationController> m_AnimationController;
    OrvexEngine::Ref<cCharacterSelectGunManager> m_GunManager;
    OrvexEngine::Vector3 m_Rotation{0.0f, 180.0f, 0.0f};
    OrvexEngine::Vector3 m_Scale{100.0f, 100.0f, 100.0f};
    OrvexEngine::Vector3 m_PositionOffset{0.0f, 0.0f, 0.0f};
    bool m_bDoFidget = false;
    bool m_bFidgetOne = true; // which fidget plays next (true: the second)
    float m_fFidgetTimer = 0.0f; // 0: no timed fidget
    Managed::StringObject* m_layerName = nullptr; // "MenuScrollCharacter"
    OrvexEngine::Ref<OrvexEngine::GameObject> m_ShadowPrefab;
    OrvexEngine::Ref<cCharacter2DShadow> m_Shadow;
    bool m_bSetupGun = true; // the next model placed gets its guns' render queue
    bool m_bDestroyOnDisable = false;
    float m_CharacterZPos = -1000.0f;
    int32_t m_ChangeCount = 0; // ChangeCharacter calls so far

    c3DMenuCharacter();

    void Awake();
    void OnEnable();
    void OnDisable();
    // Places a finished load, unloads a model whose animation asks for it, and fidgets.
    void Update();
    // Nothing when that member's model is on show; otherwise drops the model and loads the
    // member's. fidgetOnArrival: one fidget once placed, then every 8 to 12 s.
    void ChangeCharacter(int newCharacter, bool fidgetOnArrival);
    void FidgetOnArrival();
    bool IsCharacterReady() const { return m_Character == m_CharacterSelected; }

    static void RegisterManagedClass();

private:
    void DropModel();
};
