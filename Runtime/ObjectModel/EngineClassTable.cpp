/*
 * Holds the table that gives engine class IDs their name, parent and registration, and hands its
 * rows to the class registration system one list at a time. Built classes bring their own
 * registration function; the other rows register a placeholder unless
 * ProvideEngineClassRegistration has stored a real registration in a side array indexed by class
 * ID. Registering a placeholder looks its row up again by ID and registers its parent first,
 * climbing until an ancestor is already known. The side array is read while a list is handed over,
 * so a registration supplied after that comes too late for that list.
 */
#include "Runtime/ObjectModel/EngineClassTable.h"

#include "Runtime/ObjectModel/Behaviour.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/Component.h"
#include "Runtime/ObjectModel/DelayedCallManager.h"
#include "Runtime/ObjectModel/EditorExtension.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameManager.h"
#include "Runtime/ObjectModel/Internal/PlaceholderObject.h"
#include "Runtime/ObjectModel/NamedObject.h"
#include "Runtime/ObjectModel/RectTransform.h"
#include "Runtime/ObjectModel/TagManager.h"
#include "Runtime/ObjectModel/Transform.h"

#include <cassert>

namespace
{
// A placeholder's per-class callbacks: the class's own subsystem gives them a body.
void PlaceholderInitializeClass() {}
// Empty, but its address is not null, so a row that names it records that the class has a
// post-initialise callback, while CALLBACKS_NONE records that it has none.
void PlaceholderPostInitializeClass() {}
// The clean-up counterpart: shared by the placeholder rows that use CALLBACKS_IC or CALLBACKS_IPC,
// so it can't tell which class it was called for.
void PlaceholderCleanupClass() {}

// The factory of abstract placeholders: a request for an object yields null. The row still holds a
// non-null function pointer, and that matters, because IsPlaceholderClass and the assertion in
// RegisterPlaceholderLine recognise a placeholder row by its non-null factory. Storing nullptr
// here instead would make abstract placeholders look like built classes.
Object* ProduceNothing(MemLabelIdentifier, ObjectCreationMode)
{
    return nullptr;
}

// Declared ahead of the table because the rows take the address of RegisterPlaceholderClass, which
// calls it, while its body needs the finished table to search.
void RegisterPlaceholderLine(int classID);

// A registration function is called without arguments, so the class ID has to be part of the
// function itself. Each ID gives its own instance: RegisterPlaceholderClass<28> is a plain
// function pointer that registers row 28 and nothing else except ancestors that are still
// unregistered.
template <int ClassID> void RegisterPlaceholderClass()
{
    RegisterPlaceholderLine(ClassID);
}

// Each of these four macros expands to three initialisers, in the fixed order initialise,
// post-initialise, clean-up. The letters after the underscore tell which slots are filled, so
// CALLBACKS_IC fills the first and third and leaves the middle one null. Swapping two slots would
// still compile if the function types agree.
#define CALLBACKS_NONE nullptr, nullptr, nullptr
#define CALLBACKS_I &PlaceholderInitializeClass, nullptr, nullptr
#define CALLBACKS_IC &PlaceholderInitializeClass, nullptr, &PlaceholderCleanupClass
#define CALLBACKS_IPC &PlaceholderInitializeClass, &PlaceholderPostInitializeClass, &PlaceholderCleanupClass

// PARENT is the class ID recorded in the hierarchy, whereas BASE is the C++ type the placeholder
// object is built on, so the two may differ. Texture2D has parent 27 (Texture), but Texture is
// itself a placeholder, so BASE is NamedObject, reached through 28, 27, 130. BASE should be a
// built type on that parent chain. The ID is also a template argument of the factory, which gives
// each class a factory of its own, and the stored size is that of the placeholder object, not of
// the class the module supplies.
#define ORVEX_PLACEHOLDER(ID, NAME, PARENT, BASE, LIST, CALLBACKS)                                           \
    {                                                                                                        \
        ID, #NAME, PARENT, false, EngineClassList::LIST, {ID, &RegisterPlaceholderClass<ID>, CALLBACKS},     \
            &ProducePlaceholder<BASE, ID>, int32_t(sizeof(PlaceholderObject<BASE>))                          \
    }
// Same as ORVEX_PLACEHOLDER except that the row is marked abstract and its factory is
// ProduceNothing. The BASE type still matters, since the recorded size is taken from it.
#define ORVEX_ABSTRACT_PLACEHOLDER(ID, NAME, PARENT, BASE, LIST, CALLBACKS)                                  \
    {                                                                                                        \
        ID, #NAME, PARENT, true, EngineClassList::LIST, {ID, &RegisterPlaceholderClass<ID>, CALLBACKS},      \
            &ProduceNothing, int32_t(sizeof(PlaceholderObject<BASE>))                                        \
    }
// A built class: its own registration; CALLBACKS are its initialise, post-initialise and clean-up
// functions (or nullptr).
#define ORVEX_BUILT_CLASS_WITH_CALLBACKS(ID, NAME, PARENT, ABSTRACT, LIST, ...)                              \
    {                                                                                                        \
        ID, #NAME, PARENT, ABSTRACT, EngineClassList::LIST, {ID, &NAME::RegisterClass, __VA_ARGS__},         \
            nullptr, 0                                                                                       \
    }
// Shorthand for a built class with no callbacks. Both built macros leave the factory null and the
// size 0, and the null factory is what marks a row as built. The longer macro is variadic because
// rows such as GameObject's pass three separate callbacks, while this one passes CALLBACKS_NONE, a
// single argument that expands to three.
#define ORVEX_BUILT_CLASS(ID, NAME, PARENT, ABSTRACT, LIST)                                                  \
    ORVEX_BUILT_CLASS_WITH_CALLBACKS(ID, NAME, PARENT, ABSTRACT, LIST, CALLBACKS_NONE)

// Row order within a list is the order in which classes are handed over, so moving a row changes
// the registration order. Rows need not follow their parents: MeshRenderer (23) comes before
// Renderer (25), and AnimationClip (74) before Motion (207). A parent may even sit in a later
// list, as with TerrainCollider (154) in kTerrainPhysics and Collider (56) in kPhysics.
// RegisterParentOf makes this work for placeholders. Each parent ID other than Object's needs a
// row of its own somewhere in the table.
const EngineClassLine kEngineClassLines[] = {
    // core
    ORVEX_BUILT_CLASS_WITH_CALLBACKS(1, GameObject, 18, false, kCore, &GameObjectInitializeClass, nullptr,
                                     &GameObjectCleanupClass),
    ORVEX_BUILT_CLASS(2, Component, 18, false, kCore),
    ORVEX_BUILT_CLASS(3, LevelGameManager, 9, true, kCore),
    ORVEX_BUILT_CLASS(4, Transform, 2, false, kCore),
    ORVEX_BUILT_CLASS_WITH_CALLBACKS(224, RectTransform, 4, false, kCore, &RectTransform::InitializeClass, nullptr,
                                     &RectTransform::CleanupClass),
    ORVEX_PLACEHOLDER(5, TimeManager, 6, GlobalGameManager, kCore, CALLBACKS_NONE),
    ORVEX_BUILT_CLASS(6, GlobalGameManager, 9, true, kCore),
    ORVEX_BUILT_CLASS_WITH_CALLBACKS(8, Behaviour, 2, true, kCore, &Behaviour::InitializeClass, nullptr,
                                     &Behaviour::CleanupClass),
    ORVEX_BUILT_CLASS(9, GameManager, 0, true, kCore),
    ORVEX_PLACEHOLDER(13, InputManager, 6, GlobalGameManager, kCore, CALLBACKS_IC),
    ORVEX_BUILT_CLASS(18, EditorExtension, 0, false, kCore),
    ORVEX_PLACEHOLDER(20, Camera, 8, Behaviour, kCore, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(21, Material, 130, NamedObject, kCore, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(43, Mesh, 130, NamedObject, kCore, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(23, MeshRenderer, 25, Component, kCore, CALLBACKS_I),
    ORVEX_PLACEHOLDER(33, MeshFilter, 2, Component, kCore, CALLBACKS_IC),
    ORVEX_ABSTRACT_PLACEHOLDER(25, Renderer, 2, Component, kCore, CALLBACKS_IPC),
    ORVEX_ABSTRACT_PLACEHOLDER(27, Texture, 130, NamedObject, kCore, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(28, Texture2D, 27, NamedObject, kCore, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(41, OcclusionPortal, 2, Component, kCore, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(45, Skybox, 8, Behaviour, kCore, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(47, QualitySettings, 6, GlobalGameManager, kCore, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(48, Shader, 49, NamedObject, kCore, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(49, TextAsset, 130, NamedObject, kCore, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(72, ComputeShader, 130, NamedObject, kCore, CALLBACKS_NONE),
    ORVEX_BUILT_CLASS(78, TagManager, 6, false, kCore),
    ORVEX_PLACEHOLDER(84, RenderTexture, 27, NamedObject, kCore, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(89, Cubemap, 28, NamedObject, kCore, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(92, GUILayer, 8, Behaviour, kCore, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(94, ScriptMapper, 6, GlobalGameManager, kCore, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(96, TrailRenderer, 25, Component, kCore, CALLBACKS_I),
    ORVEX_BUILT_CLASS(98, DelayedCallManager, 6, false, kCore),
    ORVEX_PLACEHOLDER(108, Light, 8, Behaviour, kCore, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(109, CGProgram, 49, NamedObject, kCore, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(200, ShaderVariantCollection, 130, NamedObject, kCore, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(147, ResourceManager, 6, GlobalGameManager, kCore, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(117, Texture3D, 27, NamedObject, kCore, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(119, Projector, 8, Behaviour, kCore, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(120, LineRenderer, 25, Component, kCore, CALLBACKS_I),
    ORVEX_PLACEHOLDER(121, Flare, 130, NamedObject, kCore, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(122, Halo, 8, Behaviour, kCore, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(123, LensFlare, 8, Behaviour, kCore, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(124, FlareLayer, 8, Behaviour, kCore, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(125, HaloLayer, 8, Behaviour, kCore, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(127, HaloManager, 3, LevelGameManager, kCore, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(150, PreloadData, 130, NamedObject, kCore, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(157, LightmapSettings, 3, LevelGameManager, kCore, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(104, RenderSettings, 3, LevelGameManager, kCore, CALLBACKS_IPC),
    ORVEX_BUILT_CLASS(130, NamedObject, 18, true, kCore),
    ORVEX_PLACEHOLDER(131, GUITexture, 133, Behaviour, kCore, CALLBACKS_IC),
    ORVEX_ABSTRACT_PLACEHOLDER(133, GUIElement, 8, Behaviour, kCore, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(137, SkinnedMeshRenderer, 25, Component, kCore, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(141, BuildSettings, 6, GlobalGameManager, kCore, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(142, AssetBundle, 130, NamedObject, kCore, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(290, AssetBundleManifest, 130, NamedObject, kCore, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(300, RuntimeInitializeOnLoadManager, 6, GlobalGameManager, kCore, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(192, OcclusionArea, 2, Component, kCore, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(30, GraphicsSettings, 6, GlobalGameManager, kCore, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(129, PlayerSettings, 6, GlobalGameManager, kCore, CALLBACKS_IPC),
    ORVEX_PLACEHOLDER(184, SubstanceArchive, 130, NamedObject, kCore, CALLBACKS_IPC),
    ORVEX_PLACEHOLDER(185, ProceduralMaterial, 21, NamedObject, kCore, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(186, ProceduralTexture, 27, NamedObject, kCore, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(205, LODGroup, 2, Component, kCore, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(220, LightProbeGroup, 8, Behaviour, kCore, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(182, WindZone, 8, Behaviour, kCore, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(215, ReflectionProbe, 8, Behaviour, kCore, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(228, SpeedTreeWindAsset, 130, NamedObject, kCore, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(226, BillboardAsset, 130, NamedObject, kCore, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(227, BillboardRenderer, 25, Component, kCore, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(115, MonoScript, 49, NamedObject, kCore, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(116, MonoManager, 6, GlobalGameManager, kCore, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(114, MonoBehaviour, 8, Behaviour, kCore, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(148, NetworkView, 8, Behaviour, kCore, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(149, NetworkManager, 6, GlobalGameManager, kCore, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(155, MasterServerInterface, 6, GlobalGameManager, kCore, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(212, SpriteRenderer, 25, Component, kCore, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(213, Sprite, 130, NamedObject, kCore, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(171, SparseTexture, 27, NamedObject, kCore, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(258, LightProbes, 130, NamedObject, kCore, CALLBACKS_IC),
    // UI
    ORVEX_PLACEHOLDER(222, CanvasRenderer, 2, Component, kUI, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(225, CanvasGroup, 8, Behaviour, kUI, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(223, Canvas, 8, Behaviour, kUI, CALLBACKS_IC),
    // animation
    ORVEX_PLACEHOLDER(111, Animation, 8, Behaviour, kAnimation, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(74, AnimationClip, 207, NamedObject, kAnimation, CALLBACKS_IC),
    ORVEX_ABSTRACT_PLACEHOLDER(93, RuntimeAnimatorController, 130, NamedObject, kAnimation, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(91, AnimatorController, 93, NamedObject, kAnimation, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(95, Animator, 8, Behaviour, kAnimation, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(90, Avatar, 130, NamedObject, kAnimation, CALLBACKS_NONE),
    ORVEX_ABSTRACT_PLACEHOLDER(207, Motion, 130, NamedObject, kAnimation, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(221, AnimatorOverrideController, 93, NamedObject, kAnimation, CALLBACKS_IC),
    // particles
    ORVEX_PLACEHOLDER(198, ParticleSystem, 2, Component, kParticles, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(199, ParticleSystemRenderer, 25, Component, kParticles, CALLBACKS_I),
    // legacy particles
    ORVEX_PLACEHOLDER(12, ParticleAnimator, 2, Component, kLegacyParticles, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(15, EllipsoidParticleEmitter, 88, Component, kLegacyParticles, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(26, ParticleRenderer, 25, Component, kLegacyParticles, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(76, WorldParticleCollider, 2, Component, kLegacyParticles, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(87, MeshParticleEmitter, 88, Component, kLegacyParticles, CALLBACKS_IC),
    ORVEX_ABSTRACT_PLACEHOLDER(88, ParticleEmitter, 2, Component, kLegacyParticles, CALLBACKS_IC),
    // terrain
    ORVEX_PLACEHOLDER(156, TerrainData, 130, NamedObject, kTerrain, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(218, Terrain, 8, Behaviour, kTerrain, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(193, Tree, 2, Component, kTerrain, CALLBACKS_IC),
    // navigation
    ORVEX_PLACEHOLDER(126, NavMeshAreas, 6, GlobalGameManager, kNavigation, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(238, NavMeshData, 130, NamedObject, kNavigation, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(194, NavMeshObsolete, 130, NamedObject, kNavigation, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(195, NavMeshAgent, 8, Behaviour, kNavigation, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(196, NavMeshSettings, 3, LevelGameManager, kNavigation, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(191, OffMeshLink, 8, Behaviour, kNavigation, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(208, NavMeshObstacle, 8, Behaviour, kNavigation, CALLBACKS_IC),
    // terrain physics
    ORVEX_PLACEHOLDER(154, TerrainCollider, 56, Component, kTerrainPhysics, CALLBACKS_IC),
    // physics
    ORVEX_PLACEHOLDER(54, Rigidbody, 2, Component, kPhysics, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(55, PhysicsManager, 6, GlobalGameManager, kPhysics, CALLBACKS_IC),
    ORVEX_ABSTRACT_PLACEHOLDER(56, Collider, 2, Component, kPhysics, CALLBACKS_IC),
    ORVEX_ABSTRACT_PLACEHOLDER(57, Joint, 2, Component, kPhysics, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(59, HingeJoint, 57, Component, kPhysics, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(64, MeshCollider, 56, Component, kPhysics, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(65, BoxCollider, 56, Component, kPhysics, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(75, ConstantForce, 8, FixedPassBehaviour, kPhysics, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(134, PhysicMaterial, 130, NamedObject, kPhysics, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(135, SphereCollider, 56, Component, kPhysics, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(136, CapsuleCollider, 56, Component, kPhysics, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(138, FixedJoint, 57, Component, kPhysics, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(143, CharacterController, 56, Component, kPhysics, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(144, CharacterJoint, 57, Component, kPhysics, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(145, SpringJoint, 57, Component, kPhysics, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(146, WheelCollider, 56, Component, kPhysics, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(153, ConfigurableJoint, 57, Component, kPhysics, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(183, Cloth, 8, LatePassBehaviour, kPhysics, CALLBACKS_NONE),
    // 2D physics
    ORVEX_PLACEHOLDER(19, Physics2DSettings, 6, GlobalGameManager, kPhysics2D, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(50, Rigidbody2D, 2, Component, kPhysics2D, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(62, PhysicsMaterial2D, 130, NamedObject, kPhysics2D, CALLBACKS_NONE),
    ORVEX_ABSTRACT_PLACEHOLDER(53, Collider2D, 8, Behaviour, kPhysics2D, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(58, CircleCollider2D, 53, Behaviour, kPhysics2D, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(60, PolygonCollider2D, 53, Behaviour, kPhysics2D, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(61, BoxCollider2D, 53, Behaviour, kPhysics2D, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(68, EdgeCollider2D, 53, Behaviour, kPhysics2D, CALLBACKS_NONE),
    ORVEX_ABSTRACT_PLACEHOLDER(230, Joint2D, 8, Behaviour, kPhysics2D, CALLBACKS_IC),
    ORVEX_ABSTRACT_PLACEHOLDER(229, AnchoredJoint2D, 230, Behaviour, kPhysics2D, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(231, SpringJoint2D, 229, Behaviour, kPhysics2D, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(232, DistanceJoint2D, 229, Behaviour, kPhysics2D, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(233, HingeJoint2D, 229, Behaviour, kPhysics2D, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(234, SliderJoint2D, 229, Behaviour, kPhysics2D, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(235, WheelJoint2D, 229, Behaviour, kPhysics2D, CALLBACKS_NONE),
    ORVEX_ABSTRACT_PLACEHOLDER(246, PhysicsUpdateBehaviour2D, 8, FixedPassBehaviour, kPhysics2D, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(247, ConstantForce2D, 246, FixedPassBehaviour, kPhysics2D, CALLBACKS_NONE),
    ORVEX_ABSTRACT_PLACEHOLDER(248, Effector2D, 8, Behaviour, kPhysics2D, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(249, AreaEffector2D, 248, Behaviour, kPhysics2D, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(250, PointEffector2D, 248, Behaviour, kPhysics2D, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(251, PlatformEffector2D, 248, Behaviour, kPhysics2D, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(252, SurfaceEffector2D, 248, Behaviour, kPhysics2D, CALLBACKS_NONE),
    // audio
    ORVEX_PLACEHOLDER(11, AudioManager, 6, GlobalGameManager, kAudio, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(81, AudioListener, 180, Behaviour, kAudio, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(82, AudioSource, 180, Behaviour, kAudio, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(83, AudioClip, 271, NamedObject, kAudio, CALLBACKS_IC),
    ORVEX_ABSTRACT_PLACEHOLDER(180, AudioBehaviour, 8, Behaviour, kAudio, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(271, SampleClip, 130, NamedObject, kAudio, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(164, AudioReverbFilter, 181, Behaviour, kAudio, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(165, AudioHighPassFilter, 181, Behaviour, kAudio, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(166, AudioChorusFilter, 181, Behaviour, kAudio, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(167, AudioReverbZone, 8, Behaviour, kAudio, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(168, AudioEchoFilter, 181, Behaviour, kAudio, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(169, AudioLowPassFilter, 181, Behaviour, kAudio, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(170, AudioDistortionFilter, 181, Behaviour, kAudio, CALLBACKS_NONE),
    ORVEX_ABSTRACT_PLACEHOLDER(181, AudioFilter, 8, Behaviour, kAudio, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(240, AudioMixer, 130, NamedObject, kAudio, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(273, AudioMixerGroup, 130, NamedObject, kAudio, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(272, AudioMixerSnapshot, 130, NamedObject, kAudio, CALLBACKS_NONE),
    ORVEX_ABSTRACT_PLACEHOLDER(237, BaseVideoTexture, 27, NamedObject, kAudio, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(158, WebCamTexture, 27, NamedObject, kAudio, CALLBACKS_NONE),
    // text rendering
    ORVEX_PLACEHOLDER(128, Font, 130, NamedObject, kTextRendering, CALLBACKS_IC),
    ORVEX_PLACEHOLDER(132, GUIText, 133, Behaviour, kTextRendering, CALLBACKS_NONE),
    ORVEX_PLACEHOLDER(102, TextMesh, 2, Component, kTextRendering, CALLBACKS_IC),
    // occlusion
    ORVEX_PLACEHOLDER(29, SceneSettings, 3, LevelGameManager, kOcclusion, CALLBACKS_NONE),
};
// Adding or removing a row without changing kEngineClassLineCount in the header stops the build.
// Callers of GetEngineClassLines have only that constant to tell them where the table ends.
static_assert(sizeof(kEngineClassLines) / sizeof(kEngineClassLines[0]) == kEngineClassLineCount);
// The rows write parent IDs as bare numbers. These checks tie 9, 6 and 3 to the IDs the manager
// classes declare for themselves, so a change in a class can't silently leave rows such as
// TimeManager (parent 6) or HaloManager (parent 3) pointing at another class.
static_assert(GameManager::kClassID == 9 && GlobalGameManager::kClassID == 6 &&
              LevelGameManager::kClassID == 3);
// The same tie for 18 and 130, which many rows use as parent, and for TagManager's own row ID.
static_assert(EditorExtension::kClassID == 18 && NamedObject::kClassID == 130 && TagManager::kClassID == 78);

// The registration a higher target supplied for a placeholder line, or null.
const ClassRegistration* ProvidedRegistration(int classID);

// Makes sure the parent of a row is registered before the row itself. When the parent is a
// placeholder, its registration function comes back here for its own parent, so the climb is
// recursive: for MeshRenderer (23) the parent Renderer (25) is registered first, and that in turn
// asks for Component (2). The climb ends at an ancestor that is already registered, at a built or
// supplied class, which uses its own function, or at Object.
void RegisterParentOf(const EngineClassLine& line)
{
    // A negative parent ID means there is no parent. A parent that already has class info is left
    // alone, which is the usual case for siblings: once MeshRenderer has brought in Renderer,
    // TrailRenderer finds it here and returns at once.
    if (line.parentClassID < 0 || ClassInfoById(line.parentClassID) != nullptr)
        return;
    // Object has no row, so the lookup below would find nothing for it; it is registered directly
    // instead.
    if (line.parentClassID == Object::kClassID)
    {
        Object::RegisterClass();
        return;
    }
    // The supplied registration is looked up separately, but the row is still required, because
    // the fallback in the call below reads its registration function.
    const EngineClassLine* parent = FindEngineClassLine(line.parentClassID);
    assert(parent != nullptr && "every parent has a line");
    // A parent whose class a higher target supplies must be that class, not its placeholder.
    const ClassRegistration* provided = ProvidedRegistration(line.parentClassID);
    (provided != nullptr ? provided->registerClass : parent->registration.registerClass)();
}

// Reached through RegisterPlaceholderClass, which passes only the ID; name, parent, size, factory
// and abstract flag are all read from the row at call time. The ID must therefore belong to a
// placeholder row.
void RegisterPlaceholderLine(int classID)
{
    // The table is complete by the time a registration function runs, which is why the row can be
    // searched for here rather than captured in the template.
    const EngineClassLine* line = FindEngineClassLine(classID);
    // Catches a built row being sent down this path: its factory is null and its size 0, so the
    // class info would describe an object that can't be made.
    assert(line != nullptr && line->placeholderFactory != nullptr);
    // The parent goes first, so that its class info exists when this class is registered under the
    // parent's ID.
    RegisterParentOf(*line);
    RegisterClassInfo(line->classID, line->parentClassID, line->name, line->placeholderSize,
                      line->placeholderFactory, line->isAbstract);
}
} // namespace

// Gives the first of kEngineClassLineCount rows. There is no end marker, so callers must count.
// The rows are constant and live as long as the program.
const EngineClassLine* GetEngineClassLines()
{
    // The rows describe the table as written; a registration supplied by a higher target doesn't
    // show up in them, so ask IsPlaceholderClass for the effective state.
    return kEngineClassLines;
}

// Searches from the front, because the rows are in registration order and not sorted by ID: 224
// stands between 4 and 5, for example. A lookup can visit all 172 rows, so it suits registration
// better than frequent calls. Class IDs must be unique, since a second row with the same ID would
// never be found.
const EngineClassLine* FindEngineClassLine(int classID)
{
    for (const EngineClassLine& line : kEngineClassLines)
    {
        if (line.classID == classID)
            return &line;
    }
    // Reached for IDs without a row, such as 7, for negative ones, and also for Object's ID.
    return nullptr;
}

namespace
{
// Constant-initialised, so static objects of other targets may fill it before main.
ClassRegistration s_ProvidedRegistrations[kHighestEngineClassID + 1] = {};

// Finds a supplied registration by direct index, without a search. The pointer refers to the array
// slot itself, so it stays valid, but its contents change if the same ID is supplied again.
const ClassRegistration* ProvidedRegistration(int classID)
{
    // The array has 301 slots, so 0 and 300 are both valid indexes; anything outside that range
    // counts as not supplied.
    if (classID < 0 || classID > kHighestEngineClassID)
        return nullptr;
    const ClassRegistration& provided = s_ProvidedRegistrations[classID];
    // The array starts out zeroed, so a null registration function marks an empty slot. A
    // registration supplied without that function is therefore treated as if none had been given.
    return provided.registerClass != nullptr ? &provided : nullptr;
}
} // namespace

// Copies the registration into the slot of its own class ID, so the argument need not outlive the
// call. Supplying the same ID twice keeps the later one. Nothing is registered yet: the entry
// takes effect when RegisterClassList reaches the row, or when a child placeholder asks for its
// parent.
void ProvideEngineClassRegistration(const ClassRegistration& registration)
{
    // Only the array is touched: this may run before the table's own static initialisation.
    assert(registration.classID >= 0 && registration.classID <= kHighestEngineClassID);
    // The range test is repeated because the assertion vanishes when NDEBUG is defined; an ID
    // outside the array is then ignored instead of being written past its end.
    if (registration.classID >= 0 && registration.classID <= kHighestEngineClassID)
        s_ProvidedRegistrations[registration.classID] = registration;
}

// The answer depends on timing: TimeManager (5) counts as a placeholder until a registration is
// supplied for it, and no longer after that. Built classes and IDs without a row give false, while
// abstract placeholders give true, since their factory pointer is not null.
bool IsPlaceholderClass(int classID)
{
    const EngineClassLine* line = FindEngineClassLine(classID);
    return line != nullptr && line->placeholderFactory != nullptr && ProvidedRegistration(classID) == nullptr;
}

// Hands over one list in table order, choosing for each row between the supplied registration and
// the row's own. A list without rows does nothing.
void RegisterClassList(EngineClassList list)
{
    for (const EngineClassLine& line : kEngineClassLines)
    {
        // Rows are picked by their list field, not by position, so the comments that group the
        // table carry no meaning for the code.
        if (line.list != list)
            continue;
        // Looked up for each row, built ones included, so a supplied registration takes precedence
        // whatever kind of row it matches.
        const ClassRegistration* provided = ProvidedRegistration(line.classID);
        if (provided != nullptr)
        {
            RegisterClassRegistration(*provided);
            // Skips the row's own registration, so that each row leads to exactly one registration
            // being handed over.
            continue;
        }
        RegisterClassRegistration(line.registration);
    }
}

// The core list goes first because it holds the classes that module rows descend from, such as
// Component, Behaviour and NamedObject. The module lists are not handed over directly here.
void RegisterEngineClasses()
{
    RegisterClassList(EngineClassList::kCore);
    RegisterBuildModuleClasses();
}

// Covers each list except kCore, which RegisterEngineClasses handles.
void RegisterModuleClasses()
{
    // The order is spelled out rather than derived from the enumeration, so a new EngineClassList
    // value has to be added here too, or its rows are never handed over by this function. Terrain
    // physics comes before physics although TerrainCollider's parent is in the latter;
    // RegisterParentOf resolves that parent when the placeholder is registered.
    static constexpr EngineClassList kModuleOrder[] = {
        EngineClassList::kUI,
        EngineClassList::kAnimation,
        EngineClassList::kParticles,
        EngineClassList::kLegacyParticles,
        EngineClassList::kTerrain,
        EngineClassList::kNavigation,
        EngineClassList::kTerrainPhysics,
        EngineClassList::kPhysics,
        EngineClassList::kPhysics2D,
        EngineClassList::kAudio,
        EngineClassList::kTextRendering,
        EngineClassList::kOcclusion,
    };
    for (EngineClassList list : kModuleOrder)
        RegisterClassList(list);
}
