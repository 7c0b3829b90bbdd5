/*
 * Gives the managed runtime the engine assembly's types in one pass, from a single function. Types
 * with a C++ counterpart go through ClassOf, whose result is dropped because only the registration
 * matters here; groups with a registration function of their own are called directly in between.
 * After the types, the last calls register native functions that some of these classes need as
 * soon as they are constructed. A static flag lets the pass run once, and no entry in the list is
 * conditional, so the same calls are made wherever this function is compiled.
 */
#include "ScriptApi/ScriptApiClasses.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/IMGUI/EventInternalCalls.h"
#include "Runtime/IMGUI/GUIScriptCalls.h"
#include "Runtime/IMGUI/GUIStyleInternalCalls.h"
#include "Runtime/IMGUI/RectOffsetScriptCalls.h"
#include "ScriptApi/AnimationClasses.h"
#include "ScriptApi/AudioClasses.h"
#include "ScriptApi/CrashLog/Coroutines.h"
#include "ScriptApi/CrashLog/CrashHandler.h"
#include "ScriptApi/CrashLog/Json.h"
#include "ScriptApi/CrashReporting.h"
#include "ScriptApi/Gradient.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/RectTransformUtility.h"
#include "ScriptApi/TextGenerator.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/AssetBundle.h"
#include "ScriptApi/Collision.h"
#include "ScriptApi/Collision2D.h"
#include "ScriptApi/ControllerColliderHit.h"
#include "ScriptApi/RaycastHit.h"
#include "ScriptApi/Display.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Graphics.h"
#include "ScriptApi/Input.h"
#include "ScriptApi/TouchScreenKeyboard.h"
#include "ScriptApi/Events/OrvexEvent.h"
#include "ScriptApi/Internal/EngineShells.h"
#include "ScriptApi/Light.h"
#include "ScriptApi/MaterialPropertyBlock.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/NetworkClasses.h"
#include "ScriptApi/Ping.h"
#include "ScriptApi/PlayerPrefs.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/StackTraceUtility.h"
#include "ScriptApi/SystemInfo.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/iOS/LocalNotification.h"
#include "ScriptApi/WWW.h"
#include "ScriptApi/WWWForm.h"

void RegisterScriptApiClasses()
{
    // Main thread only, like every class registration.
    static bool s_Registered = false;
    if (s_Registered)
        return;
    // Set before the list runs, not after it, so a call that arrives while a class is being
    // registered returns at once instead of starting the list again. Nothing resets the flag, so
    // the pass cannot be repeated later in the process.
    s_Registered = true;

    using Managed::ClassOf;
    // A type with a C++ class needs a line here and its header included above, since ClassOf takes
    // the type itself. The widely shared bases lead the list: Object, Component, Behaviour and
    // MonoBehaviour come before the more specific types further down.
    ClassOf<OrvexEngine::Object>();
    ClassOf<OrvexEngine::Component>();
    ClassOf<OrvexEngine::Renderer>();
    ClassOf<OrvexEngine::Behaviour>();
    ClassOf<OrvexEngine::MonoBehaviour>();
    ClassOf<OrvexEngine::ScriptableObject>();
    ClassOf<OrvexEngine::StateMachineBehaviour>();
    ClassOf<OrvexEngine::GameObject>();
    ClassOf<OrvexEngine::Transform>();
    ClassOf<OrvexEngine::RectTransform>();
    // The nested enumerator is a type of its own, so it has its own line next to the Transform
    // that contains it.
    ClassOf<OrvexEngine::Transform::Enumerator>();
    // Enums go through the same call as classes. An enum cannot carry a static
    // RegisterManagedClass member, so its registration has to be a free function; FocusType in
    // ScriptHelperClasses.cpp shows the form.
    ClassOf<OrvexEngine::Space>();
    ClassOf<OrvexEngine::SendMessageOptions>();
    ClassOf<OrvexEngine::Time>();
    ClassOf<OrvexEngine::Random>();
    ClassOf<OrvexEngine::CrashLog::CrashReporting>();
    ClassOf<OrvexEngine::CrashLog::Json>();
    ClassOf<OrvexEngine::CrashLog::CrashHandler>();
    ClassOf<OrvexEngine::CrashLog::Util::CoroutineHost>();
    ClassOf<OrvexEngine::SystemInfo>();
    ClassOf<OrvexEngine::DeviceType>();
    ClassOf<OrvexEngine::RenderTextureFormat>();
    // A plain function stands in for ClassOf here, so what it registers cannot be read from this
    // list.
    OrvexEngine::RegisterUserAuthorizationDialog();
    ClassOf<OrvexEngine::Camera>();
    ClassOf<OrvexEngine::CameraClearFlags>();
    ClassOf<OrvexEngine::DepthTextureMode>();
    ClassOf<OrvexEngine::Screen>();
    ClassOf<OrvexEngine::GUIElement>();
    ClassOf<OrvexEngine::GUILayer>();
    ClassOf<OrvexEngine::Graphics>();
    ClassOf<OrvexEngine::GL>();
    ClassOf<OrvexEngine::InternalDrawTextureArguments>();
    ClassOf<OrvexEngine::Light>();
    ClassOf<OrvexEngine::Texture>();
    ClassOf<OrvexEngine::Texture2D>();
    ClassOf<OrvexEngine::RenderTexture>();
    ClassOf<OrvexEngine::Material>();
    ClassOf<OrvexEngine::Sprite>();
    ClassOf<OrvexEngine::Mesh>();
    ClassOf<OrvexEngine::MeshFilter>();
    ClassOf<OrvexEngine::SkinnedMeshRenderer>();
    ClassOf<OrvexEngine::SpriteRenderer>();
    ClassOf<OrvexEngine::Sprites::DataUtility>();
    ClassOf<OrvexEngine::LightmapData>();
    ClassOf<OrvexEngine::LightmapSettings>();
    ClassOf<OrvexEngine::RenderSettings>();
    ClassOf<OrvexEngine::QualitySettings>();
    ClassOf<OrvexEngine::FilterMode>();
    ClassOf<OrvexEngine::RenderTextureReadWrite>();
    ClassOf<OrvexEngine::SpriteMeshType>();
    ClassOf<OrvexEngine::TextureFormat>();
    ClassOf<OrvexEngine::Shader>();
    ClassOf<OrvexEngine::MaterialPropertyBlock>();
    ClassOf<OrvexEngine::Font>();
    // Rect transforms' helpers, text layout and the canvas wrappers.
    ClassOf<OrvexEngine::RectTransformUtility>();
    ClassOf<OrvexEngine::DrivenTransformProperties>();
    ClassOf<OrvexEngine::DrivenRectTransformTracker>();
    ClassOf<OrvexEngine::FontStyle>();
    ClassOf<OrvexEngine::TextAnchor>();
    ClassOf<OrvexEngine::VerticalWrapMode>();
    ClassOf<OrvexEngine::HorizontalWrapMode>();
    ClassOf<OrvexEngine::TextGenerationSettings>();
    ClassOf<OrvexEngine::Canvas>();
    ClassOf<OrvexEngine::ICanvasRaycastFilter>();
    ClassOf<OrvexEngine::CanvasGroup>();
    ClassOf<OrvexEngine::CanvasRenderer>();
    ClassOf<OrvexEngine::Animator>();
    ClassOf<OrvexEngine::Animation>();
    ClassOf<OrvexEngine::AnimationState>();
    ClassOf<OrvexEngine::AnimationClip>();
    ClassOf<OrvexEngine::AnimationEnumerator>();
    ClassOf<OrvexEngine::AudioClip>();
    ClassOf<OrvexEngine::AudioSource>();
    ClassOf<OrvexEngine::AudioListener>();
    ClassOf<OrvexEngine::AudioSettings>();
    ClassOf<OrvexEngine::WebCamDevice>();
    ClassOf<OrvexEngine::ParticleSystem>();
    ClassOf<OrvexEngine::OrvexException>();
    ClassOf<OrvexEngine::StackTraceUtility>();
    // Shells have no C++ class that could be handed to ClassOf, so their own function registers
    // them by name and signature. A type belongs either to that set or to this list, not to both.
    OrvexEngine::RegisterEngineShells();
    ClassOf<OrvexEngine::Debug>();
    ClassOf<OrvexEngine::NetworkReachability>();
    ClassOf<OrvexEngine::Ping>();
    ClassOf<OrvexEngine::NetworkViewID>();
    ClassOf<OrvexEngine::NetworkPlayer>();
    ClassOf<OrvexEngine::NetworkMessageInfo>();
    ClassOf<OrvexEngine::BitStream>();
    // The iOS types are under no platform condition, so their names are registered on other
    // platforms too if this function is compiled there.
    ClassOf<OrvexEngine::iOS::DeviceGeneration>();
    ClassOf<OrvexEngine::iOS::Device>();
    ClassOf<OrvexEngine::iOS::LocalNotification>();
    ClassOf<OrvexEngine::iOS::NotificationServices>();
    // The event classes are registered as a group by their own function, so this list does not
    // show which ones there are.
    OrvexEngine::Events::RegisterEventClasses();
    ClassOf<OrvexEngine::TextAsset>();
    ClassOf<OrvexEngine::Resources>();
    ClassOf<OrvexEngine::AssetBundle>();
    ClassOf<OrvexEngine::PlayerPrefs>();
    ClassOf<OrvexEngine::PlayerPrefsException>();
    ClassOf<OrvexEngine::ContactPoint>();
    ClassOf<OrvexEngine::Collision>();
    ClassOf<OrvexEngine::ControllerColliderHit>();
    ClassOf<OrvexEngine::RaycastHit>();
    ClassOf<OrvexEngine::CollisionDetectionMode>();
    ClassOf<OrvexEngine::Physics>();
    ClassOf<OrvexEngine::BoxCollider>();
    ClassOf<OrvexEngine::CapsuleCollider>();
    ClassOf<OrvexEngine::SphereCollider>();
    ClassOf<OrvexEngine::Rigidbody>();
    ClassOf<OrvexEngine::Physics2D>();
    ClassOf<OrvexEngine::RaycastHit2D>();
    ClassOf<OrvexEngine::ContactPoint2D>();
    ClassOf<OrvexEngine::Collision2D>();
    ClassOf<OrvexEngine::WWW>();
    ClassOf<OrvexEngine::WWWForm>();
    ClassOf<OrvexEngine::WWWTranscoder>();
    // Input: keys, mouse, touches and the on-screen keyboard.
    ClassOf<OrvexEngine::Input>();
    ClassOf<OrvexEngine::Touch>();
    ClassOf<OrvexEngine::KeyCode>();
    ClassOf<OrvexEngine::IMECompositionMode>();
    ClassOf<OrvexEngine::TouchScreenKeyboard>();
    ClassOf<OrvexEngine::TouchScreenKeyboardType>();
    // This helper struct is declared outside the OrvexEngine namespace, hence the missing
    // qualifier.
    ClassOf<TouchScreenKeyboard_InternalConstructorHelperArguments>();
    // The serializer constructs these two wherever their classes exist: their natives come along.
    RegisterAnimationCurveInternalCalls();
    // From the curve natives onwards the calls register native functions instead of types. They
    // are separate steps from the ClassOf lines above, so dropping one would leave the class
    // registered but its natives without this registration.
    RegisterGradientInternalCalls();
    // Layout groups read their padding wherever the class exists (the immediate-mode GUI's natives).
    RegisterRectOffsetInternalCalls();
    // Styles, their states and offsets make and free their records through natives wherever the
    // classes exist (the serializer and the layout groups construct them).
    RegisterGUIStyleInternalCalls();
    // The UI library's input field makes an event for its key input wherever the class exists.
    RegisterGUIScriptInternalCalls();
    RegisterEventInternalCalls();
}
