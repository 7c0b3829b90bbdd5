#pragma once
// The runner's shadows: cCharacter2DShadow, a flat image under a character shown in the menus
// (turned, scaled and faded as the scene sets it, optionally following a point sideways), and
// cCharacterShadowFollow, the blob under the runner's pelvis in the run, left out in low quality.

#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/Vector3.h"

struct cGameManager;

namespace OrvexEngine
{
namespace UI
{
struct Image;
}
} // namespace OrvexEngine

struct cCharacter2DShadow : OrvexEngine::MonoBehaviour
{
    // Fields in declaration order.
    OrvexEngine::Ref<OrvexEngine::Transform> m_FollowPoint; // optional: the shadow keeps to its x
    OrvexEngine::Ref<OrvexEngine::UI::Image> m_ShadowImage;
    float m_StartRotation = 82.0f;
    float m_StartScale = 3.0f;
    float m_StartAlpha = 0.51f;

    void Start();
    void Update();
    // Each does nothing without a live image, apart from SetLocalYPos, which moves the component.
    void SetRotation(float rot);
    void SetScale(float size);
    void SetAlpha(float alpha);
    void SetLocalYPos(float YPos);

    static void RegisterManagedClass();
};

struct cCharacterShadowFollow : OrvexEngine::MonoBehaviour
{
    // The shadow's height while the runner lies dead in a run.
    static constexpr float kDeadShadowHeight = 1.35f;
    // Outside a run the shadow stays at least this far above the pelvis.
    static constexpr float kMenuShadowLift = 1.0f;

    // Fields in declaration order.
    OrvexEngine::Ref<OrvexEngine::Transform> m_Pelvis; // set in the scene
    OrvexEngine::Vector3 m_DefaultPosition{0.0f, 2.0f, 0.0f};
    OrvexEngine::Vector3 m_NewPosition{0.0f, 0.0f, 0.0f};
    OrvexEngine::Ref<OrvexEngine::Transform> selfTransform;
    OrvexEngine::Ref<cGameManager> m_GameManager;

    void Awake();
    void Update();

    static void RegisterManagedClass();
};
