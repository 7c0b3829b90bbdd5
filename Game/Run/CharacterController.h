#pragma once
// cCharacterController: carries the runner down the track. It owns the runner's place (one of three
// lanes, how far through the main section), moves it every frame at the game manager's speed along
// the sections manager's path, runs the lane switches that swipes and the automatic pilot ask for
// (short raycasts on the lane-blocker layer decide whether a lane may be entered), loads and swaps
// the character model, and switches the gadget visuals, sparkles and splashes on the runner.

#include "Game/StoreFront/eRunner.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/RaycastHit.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

namespace Managed
{
struct StringObject;
template <typename T> struct Array;
template <typename T> struct List;
} // namespace Managed

namespace OrvexEngine
{
struct AnimationCurve;
struct ResourceRequest;
} // namespace OrvexEngine

struct cAnimationController;
struct cDrone;
struct cGameManager;
struct cRunner;
struct cRunnerCollisionsEffects;
struct cSection;
struct cSectionsManager;
enum eBoosts : int;

// The runner's lane; its holder's local x is -2, 0 or +2.
enum eLane : int32_t
{
    LANE_LEFT = 0,
    LANE_MIDDLE = 1,
    LANE_RIGHT = 2,
};
void RegisterManagedClass(eLane*);

// Indexes the runner's attach-point array (scoped: its member names are common words).
enum class eGadgetAttachPoint : int32_t
{
    BACK = 0,
    HEAD = 1,
    LEFT_FOREARM = 2,
    RIGHT_HAND = 3,
    RIGHT_FOREARM_1 = 4,
    RIGHT_FOREARM_2 = 5,
    HIP_POINT = 6,
    COUNT = 7,
};
void RegisterManagedClass(eGadgetAttachPoint*);

struct cCharacterController : OrvexEngine::MonoBehaviour
{
    enum eDirection : int32_t
    {
        DIRECTION_LEFT = 0,
        DIRECTION_RIGHT = 1,
    };

    // A turn's arc: a quarter circle of radius 15.
    static constexpr float m_fTurnDistance = 23.561945f;
    // Path length of a section; a turning section's middle (0.2 to 0.8) runs on the shorter arc.
    static constexpr float kSectionLength = 50.0f;
    static constexpr float kTurnSectionLength = 43.561943f;
    // The only physics layer the lane raycasts see.
    static constexpr int32_t kLaneBlockerLayer = 23;

    // Fields in declaration order; "scene" marks a reference set on the component in the scene.
    eLane m_CurrentLane = LANE_MIDDLE; // during a switch, the lane being left
    eLane m_TargetLane = LANE_MIDDLE;  // a switch runs exactly while the two differ
    OrvexEngine::Ref<OrvexEngine::GameObject> m_RunnerHolder; // scene: carries the lane offset
    OrvexEngine::Ref<OrvexEngine::GameObject> m_RunnerObject;
    eDirection m_CurrentMoveDirection = DIRECTION_LEFT;
    eRunner m_Character = Brisko;
    eRunner m_CharacterSelected = Brisko;
    OrvexEngine::ResourceRequest* m_CharacterResource = nullptr;
    Managed::List<eRunner>* m_AvailableCharacters = nullptr;
    float m_fLaneSwitchTimer = 0.0f;
    float m_fCurrentMaxLaneSwitchTimer = 0.0f;
    float m_fCurrentSplineProgress = 0.0f;
    OrvexEngine::Ref<OrvexEngine::Transform> m_PlayerCollider;
    OrvexEngine::Ref<OrvexEngine::Transform> m_MagnetCollider; // scene
    bool m_bInvincible = false;
    OrvexEngine::Ref<cRunner> m_cRunnerScript;
    Managed::List<OrvexEngine::GameObject*>* m_GemPickupEffectInstance = nullptr;
    int32_t m_GemPickupEffectNumber = 0;
    eGadgetAttachPoint m_GemSpawnPoint = eGadgetAttachPoint::BACK; // scene
    OrvexEngine::Vector3 m_DistanceToMove{};
    OrvexEngine::AnimationCurve* m_AnimationBlendHelper = nullptr;  // scene
    OrvexEngine::AnimationCurve* m_LaneMovementHelper = nullptr;    // scene
    OrvexEngine::AnimationCurve* m_JetpackMovementHelper = nullptr; // scene
    float m_LastLaneSwitchTimer = 0.0f;
    bool m_bInstantCharacterChange = false;
    bool m_bAutoMovement = false;
    bool m_bIsRunnerKid = false;
    bool m_bIsRunnerMale = true;
    OrvexEngine::Ref<cGameManager> m_GameManager;
    OrvexEngine::Ref<cAnimationController> m_AnimationController;
    OrvexEngine::Ref<cSectionsManager> m_SectionsManager;
    OrvexEngine::Ref<OrvexEngine::Transform> selfTransform;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_SloMoEffects;      // scene
    OrvexEngine::Ref<OrvexEngine::GameObject> m_DisintegrateEffect; // scene
    OrvexEngine::Ref<OrvexEngine::GameObject> m_ToxicSplash;        // scene
    OrvexEngine::Ref<OrvexEngine::GameObject> m_WaterSplash;        // scene
    OrvexEngine::Ref<OrvexEngine::GameObject> m_LavaSplash;         // scene
    OrvexEngine::Ref<cRunnerCollisionsEffects> m_RunnerCollisionForEffects;
    bool m_bJetpackCooldownHelper = false;
    float m_fJetpackCooldownHelperTimer = 0.0f;
    OrvexEngine::Ref<cDrone> m_Drone; // scene, or found among the children
    float m_fDroneCooldown = 0.0f;
    OrvexEngine::Ref<OrvexEngine::Shader> m_DefaultCharacterShader;       // scene
    OrvexEngine::Ref<OrvexEngine::Shader> m_DefaultGoldenCharacterShader; // scene
    OrvexEngine::Ref<OrvexEngine::Shader> m_LowEndCharacterShader;        // scene
    OrvexEngine::Ref<OrvexEngine::Shader> m_LowEndGoldenCharacterShader;  // scene
    bool m_bInitShader = true;
    bool m_bDelayShaderSetup = false;
    OrvexEngine::Ref<cSection> m_CurrentSection;
    OrvexEngine::Ref<cSection> m_NextSection;
    OrvexEngine::RaycastHit m_RaycastHit{};
    OrvexEngine::Vector3 m_RaycastDirection{};
    OrvexEngine::Ref<OrvexEngine::Transform> m_AttachParent;

    cCharacterController();

    void Awake();
    void Start();
    void Update();

    // Starts a switch one lane to the left (right); true if one started. bManual false marks the
    // automatic pilot's and the landing logic's switches.
    bool TryMoveLeft(bool bManual);
    bool TryMoveRight(bool bManual);
    // Raycast on the lane-blocker layer, diagonally ahead towards `direction`: may the runner move
    // one lane that way? doubleSwipe looks twice as far (a switch already runs).
    bool IsLaneAvailable(eDirection direction, bool bJumping, bool doubleSwipe);
    // Nothing on the lane-blocker layer within 10 units ahead in `lane`, 1 unit above the ground.
    bool IsLaneFreeForJetpackMovement(eLane lane);
    // One step of the automatic pilot (jetpack, continue, air-drop start).
    void MakeAutoMove();
    void ChangeCharacter(eRunner newCharacter, bool instant);
    void SwapCharacter();
    bool IsCharacterIdleOnStart();
    bool IsCharacterReady();
    void SetCharacterShader(eRunner runner);
    void SetMainCharacterShader();
    OrvexEngine::Ref<OrvexEngine::Shader> GetDefaultCharacterShader(eRunner runner);
    void SwitchCloakEffect(bool enable, bool bDefaultShader);
    OrvexEngine::Ref<OrvexEngine::Transform> AttachGadget(eBoosts boost, int32_t currentBoost);
    void SwitchMagnet(bool bEnabled);
    void SwitchJetpackMagnet(bool bEnabled);
    void SetRunnerEnabled(bool active);
    void ResetGame();
    void ContinueGame();
    void Disintegrate();
    void WaterSplash(OrvexEngine::Vector3 position);
    void TriggerGemCollectEffect();
    OrvexEngine::Ref<cRunnerCollisionsEffects> GetRunnerCollisionEffects();
    // Progress 1.0: the next frame changes the main section.
    void StartAirDrop();
    bool IsDroneActivated();
    OrvexEngine::Ref<cDrone> GetDrone();
    OrvexEngine::Ref<cDrone> ForceGetDrone() { return m_Drone; }
    void SetDroneCooldown() { m_fDroneCooldown = 5.0f; }
    bool IsDroneOnCooldown() const { return m_fDroneCooldown > 0.0f; }
    void SetInvincible(bool bInvincible) { m_bInvincible = bInvincible; }
    bool IsInvincible() const { return m_bInvincible; }
    // 6t^5 - 15t^4 + 10t^3.
    static float SmoothStep(float t);

    // The lane's holder offset: (-2, 0, 0), zero or (+2, 0, 0).
    static OrvexEngine::Vector3 LaneTarget(eLane lane);
    // Whether a collider of that tag blocks a move towards `direction` (jumping or not).
    static bool IsMoveTagBlocking(Managed::StringObject* tag, eDirection direction, bool bJumping);
    // The section's m_LaneBlocked value closes that lane.
    static bool IsLaneBlockedBy(int32_t laneBlocked, eLane lane);
    // "Characters/" + the member's name ("Characters/Brisko"); null for a value outside the table.
    static Managed::StringObject* CharacterResourcePath(eRunner runner);

    static void RegisterManagedClass();

private:
    // The frame update's steps.
    void AdvanceOnTrack(float step);
    // One frame of a running switch; false once it ended this frame.
    bool StepLaneSwitch(float frameTime);
    void LandAfterJetpack();
    void CreateCharacterModel();
    void SetVoiceClass(eRunner runner);
    bool TryMove(eDirection direction, bool bManual);
    bool IsJetpackActive();
    OrvexEngine::Ref<OrvexEngine::Transform> AttachPoint(eGadgetAttachPoint point);
    OrvexEngine::Ref<OrvexEngine::GameObject> GemEffectAt(int32_t index);
    Managed::Array<OrvexEngine::Material*>* RunnerMaterials();
    int32_t CharacterMaterialCount();
    static OrvexEngine::Material* MaterialAt(Managed::Array<OrvexEngine::Material*>* materials, int32_t index);
    static void SetLowQualityFloats(OrvexEngine::Material* material);
};
void RegisterManagedClass(cCharacterController::eDirection*);
