#pragma once
// The runner's trigger colliders: what the runner touches is decided here. cRunnerCollisions sits on
// the main trigger capsule and, from the touched collider's physics layer and tag and the run's
// state, collects gadgets, gems, letters and the briefcase, counts obstacle statistics, lets the
// drone take a hit, or kills the runner through the animation controller's death triggers. It also
// lowers the capsule while the runner is in the air. cRunnerBodyPartCollision handles the extra
// body-part triggers (deaths only; a live drone takes from them what it takes at the capsule, and a
// death they cause is logged as the capsule's), cRunnerCollisionsEffects the splashes and light
// switches.
//
// The decision itself (DecideContact) is a pure function of the layer, the tag's kind and the state,
// with no allocation, so that the run's benchmark and tests can call it on recorded contacts.
// Missing managers or components on the touched object raise the runtime's null reference, which
// the engine logs; what was done before it stays.

#include "Game/Run/Obstacle.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

namespace Managed
{
struct StringObject;
}

struct cAnimationController;
struct cGameManager;

// The physics layers the runner's triggers read.
enum eRunnerLayer : int32_t
{
    RUNNER_LAYER_WATER_SURFACE = 10,
    RUNNER_LAYER_WATER = 22,
    RUNNER_LAYER_BLOCKER = 23,
    RUNNER_LAYER_PICKUP = 25,
    RUNNER_LAYER_GEM = 26,
    RUNNER_LAYER_SECTION_ANIMATION = 27,
    RUNNER_LAYER_STATISTIC = 28,
    RUNNER_LAYER_DAILY_LETTER = 29,
    RUNNER_LAYER_LIGHT_SWITCH = 30,
    RUNNER_LAYER_MYSTERY_BOX = 31,
};

// The collider tags the handlers tell apart (OTHER: any other tag, or none).
enum class eRunnerContactTag : int32_t
{
    OTHER = 0,
    COLLISION_HIT,
    COLLISION_HIT_OBSTACLE,
    COLLISION_HIT_CRATE,
    COLLISION_HIT_IGNORE_SLIDE,
    COLLISION_STUMBLE,
    COLLISION_STUMBLE_OBSTACLE,
    COLLISION_FALL,
    COLLISION_LASER,
    COLLISION_LASER_OBSTACLE,
    PICKUP_MAGNET,
    PICKUP_JETPACK,
    PICKUP_CLOAK,
    PICKUP_SLOMO,
    PICKUP_MULTIPLIER,
    TRIGGER_HELPER_SLIDE,
    TRIGGER_HELPER_JUMP,
    TRIGGER_HELPER_PASS,
};

// The run's state a contact is judged by.
struct sRunnerContactState
{
    bool tutorial = false;           // the tutorial manager's m_bTutorialEnabled
    bool continueMode = false;       // the game manager's m_bContinueMode
    bool collisionsDisabled = false; // the tweakable m_bRunnerCollisionsDisabled
    bool jetpack = false;            // a jetpack boost runs
    bool startInAirDrop = false;     // the game manager's m_bStartInAirDrop
    bool invincible = false;         // the character controller's m_bInvincible
    bool drone = false;              // a live, activated drone that may take the hit
    bool sliding = false;
    bool jumping = false;
    bool nameHasRocks = false;       // the touched object's name contains "rocks"
};

enum class eRunnerContactAction : int32_t
{
    NONE = 0,
    DRONE_GUARD,          // the drone reacts, the touched collider's parent object goes
    PICKUP_BOOST,         // m_Value: eBoosts picked up (PickupBoost), the pickup taken
    ENABLE_BOOST,         // m_Value: eBoosts enabled, the pickup taken
    ENABLE_JETPACK,       // the jetpack enabled and switched on in the animation, the pickup taken
    STATISTIC,            // m_Value: the trigger's kind; its cObstacle selects the statistic
    GEM,                  // the gem collected, the gem sound
    WATER_DEATH,          // the water death, telemetry "Water"
    MYSTERY_BOX,          // the briefcase collected
    DAILY_LETTER,         // the letter collected
    DEATH,                // m_Value: the animation controller's death kind
    LASER_OBSTACLE_DEATH, // laser sound, laser death, disintegration
    LASER_DEATH,          // impact sound, laser death, disintegration
};

struct sRunnerContactDecision
{
    bool m_bPlaySectionAnimation = false; // the collider's cSectionAnimation plays first
    eRunnerContactAction m_Action = eRunnerContactAction::NONE;
    int32_t m_Value = 0;
};

// Which body parts react to falls (scoped: NONE recurs).
enum class eSpecificCollision : int32_t
{
    NONE = 0,
    FALL = 1,
};
void RegisterManagedClass(eSpecificCollision*);

struct cRunnerCollisions : OrvexEngine::MonoBehaviour
{
    // Fields in declaration order.
    bool m_bDisableHitCollision = false;
    bool m_bDisableStumbleCollision = false;
    bool m_bDisableFallCollision = false;
    OrvexEngine::Ref<cAnimationController> m_AnimatotionController;
    float m_DefaultPelvisPositionY = 0.0f;                     // scene
    OrvexEngine::Ref<OrvexEngine::Transform> m_Pelvis;          // scene
    OrvexEngine::Ref<OrvexEngine::CapsuleCollider> m_Collider;  // scene
    OrvexEngine::Vector3 m_NewPosition{};
    OrvexEngine::Vector3 m_CurrentPosition{};
    OrvexEngine::Ref<OrvexEngine::GameObject> m_WaterFXCollider; // scene, optional
    OrvexEngine::Ref<cGameManager> m_GameManager;

    static constexpr float kAirborneHeight = 1.6f;
    static constexpr float kStandingHeight = 2.0f;
    static constexpr float kLoweredBelow = 1.8f;
    static constexpr float kSinkSpeed = 0.5f; // units per second

    void Awake();
    void Update();
    // `other` is the touched collider.
    void OnTriggerEnter(OrvexEngine::Component* other);
    cGameManager* GetGameManager();
    cAnimationController* GetAnimationController();

    // The tag's kind, compared against the handlers' tags.
    static eRunnerContactTag ClassifyTag(const Managed::StringObject* tag);
    // What the main trigger does with a contact on `layer` (the runner alive, in runner mode).
    static sRunnerContactDecision DecideContact(int32_t layer, eRunnerContactTag tag, const sRunnerContactState& state);
    // The statistic (eIntStats) a statistic trigger of that kind counts for the obstacle, or -1.
    static int32_t ObstacleStatistic(eRunnerContactTag trigger, eObstacleType type);

    static void RegisterManagedClass();
};

struct cRunnerBodyPartCollision : OrvexEngine::MonoBehaviour
{
    eSpecificCollision m_SpecificCollision = eSpecificCollision::NONE; // scene
    bool DisableHitCollision = false;
    bool DisableStumbleCollision = false;
    bool DisableFallCollision = false;
    OrvexEngine::Ref<cAnimationController> m_AnimatotionController;

    void OnTriggerEnter(OrvexEngine::Component* other);
    cAnimationController* GetAnimationController();

    // The death kind (cAnimationController::eType) a body part of that kind dies of, or -1.
    static int32_t DecideDeath(eRunnerContactTag tag, bool protection, bool invincible, eSpecificCollision specific);
    // Whether a live drone takes a body part's contact of that tag, as it takes the capsule's (the
    // laser obstacle's is the capsule's alone: a body part does not die of it).
    static bool DroneTakes(eRunnerContactTag tag, bool sliding);

    static void RegisterManagedClass();
};

struct cRunnerCollisionsEffects : OrvexEngine::MonoBehaviour
{
    void Awake();
    void OnTriggerEnter(OrvexEngine::Component* other);

    // The statistic (eIntStats) a water contact counts in a main section of that area, kind and
    // number.
    static int32_t WaterStatistic(int32_t environment, int32_t sectionType, int32_t sectionNumber);

    static void RegisterManagedClass();
};
