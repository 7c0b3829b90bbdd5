/*
 * Connects the engine to the managed assemblies: it opens their images, resolves a table of
 * classes and methods that native code then uses by pointer, and maps engine class IDs to managed
 * classes and back. AfterLoad runs these steps in a fixed order, because the look-ups search the
 * opened images. The manager puts itself into a global slot on construction, and both the hooks
 * given to the runtime services and the free functions at the end reach it through that slot.
 * Hooks are taken out again before destruction, unless another manager has the slot by then.
 */
#include "Runtime/Mono/MonoManager.h"

#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/SceneScriptingBridge.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingStackTrace.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingDomain.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"


#include <algorithm>
#include <cstdio>
#include <cstring>

ORVEX_IMPLEMENT_OBJECT_CLASS(MonoManager)

namespace
{
constexpr const char* kClassLibraryAssembly = "mscorlib.dll";
// Second namespace tried when an engine class has no managed class of its name directly in the
// engine namespace.
constexpr const char* kEngineAudioNamespace = "OrvexEngine.Audio";

// The logged line numbers of the three look-up messages; the messages carry no file.
constexpr int kMissingClassLine = 32;
constexpr int kMissingMethodLine = 18;
constexpr int kMissingEngineClassLine = 111;

// The stored set travels as a plain sequence under the type name "set"; the manager rebuilds its
// ordered set from what was read, so a reference given twice is kept once.
struct ScriptSetArray : std::vector<PPtr<MonoScript>>
{
};
} // namespace

// Only the type name differs from an ordinary sequence; element handling is inherited. C++
// requires this specialization to be declared before its first use, which is in Transfer below.
template <> struct SerializeTraits<ScriptSetArray> : SerializeTraitsForSequence<ScriptSetArray>
{
    static const char* GetTypeString(const ScriptSetArray* = nullptr) { return "set"; }
};

namespace
{
// The kind decides which look-up LoadCommonClasses runs for a row and which of the row's two
// member pointers it follows.
enum CommonEntryKind : uint8_t
{
    kClass,
    kMethod,
    // Looked up by GetEngineClass, in image 0 and the engine namespace only; the namespace written
    // in the row plays no part in the search.
    kEngineClass,
};

// One row names a field of CommonScriptingClasses through a pointer to member, so a single loop
// can fill the whole record. Class rows set classMember and leave methodName and methodMember
// null; method rows set methodName and methodMember and leave classMember null. A row whose kind
// does not fit its pointers would make the loop write through a null member pointer.
struct CommonEntry
{
    CommonEntryKind kind;
    // An optional entry that is not found stays null without a message. A required one is logged
    // but stays null as well, so loading goes on either way and users of the record must expect
    // null.
    bool optional;
    const char* nameSpace;
    const char* className;
    const char* methodName;
    ScriptingClassPtr CommonScriptingClasses::*classMember;
    ScriptingMethodEntry CommonScriptingClasses::*methodMember;
};

// The common table in record order.
const CommonEntry kCommonEntries[] = {
    {kClass, false, "OrvexEngine", "MonoBehaviour", nullptr, &CommonScriptingClasses::monoBehaviour, nullptr},
    {kClass, false, "OrvexEngine", "Component", nullptr, &CommonScriptingClasses::component, nullptr},
    {kClass, false, "OrvexEngine", "ScriptableObject", nullptr, &CommonScriptingClasses::scriptableObject, nullptr},
    {kClass, false, "OrvexEngine", "Vector2", nullptr, &CommonScriptingClasses::vector2, nullptr},
    {kClass, false, "OrvexEngine", "Vector3", nullptr, &CommonScriptingClasses::vector3, nullptr},
    {kClass, false, "OrvexEngine", "Vector4", nullptr, &CommonScriptingClasses::vector4, nullptr},
    {kClass, false, "OrvexEngine", "Rect", nullptr, &CommonScriptingClasses::rect, nullptr},
    {kClass, false, "OrvexEngine", "RectOffset", nullptr, &CommonScriptingClasses::rectOffset, nullptr},
    {kClass, false, "OrvexEngine", "Quaternion", nullptr, &CommonScriptingClasses::quaternion, nullptr},
    {kClass, false, "OrvexEngine", "Matrix4x4", nullptr, &CommonScriptingClasses::matrix4x4, nullptr},
    {kClass, false, "OrvexEngine", "Bounds", nullptr, &CommonScriptingClasses::bounds, nullptr},
    {kClass, false, "OrvexEngine", "Resolution", nullptr, &CommonScriptingClasses::resolution, nullptr},
    {kClass, false, "OrvexEngine", "Particle", nullptr, &CommonScriptingClasses::particle, nullptr},
    {kClass, false, "OrvexEngine", "Color", nullptr, &CommonScriptingClasses::color, nullptr},
    {kClass, false, "OrvexEngine", "Color32", nullptr, &CommonScriptingClasses::color32, nullptr},
    {kClass, false, "OrvexEngine.Rendering", "SphericalHarmonicsL2", nullptr, &CommonScriptingClasses::sphericalHarmonicsL2, nullptr},
    {kClass, true, "OrvexEngine", "RaycastHit", nullptr, &CommonScriptingClasses::raycastHit, nullptr},
    {kClass, true, "OrvexEngine", "RaycastHit2D", nullptr, &CommonScriptingClasses::raycastHit2D, nullptr},
    {kClass, true, "OrvexEngine", "AnimationState", nullptr, &CommonScriptingClasses::animationState, nullptr},
    {kClass, true, "OrvexEngine", "Collider", nullptr, &CommonScriptingClasses::collider, nullptr},
    {kClass, false, "OrvexEngine", "Camera", nullptr, &CommonScriptingClasses::camera, nullptr},
    {kClass, false, "OrvexEngine", "RenderTexture", nullptr, &CommonScriptingClasses::renderTexture, nullptr},
    {kClass, false, "OrvexEngine", "LayerMask", nullptr, &CommonScriptingClasses::layerMask, nullptr},
    {kClass, false, "OrvexEngine", "SerializeField", nullptr, &CommonScriptingClasses::serializeField, nullptr},
    // here: engineImage, the image of OrvexEngine.Object (set after the table)
    {kClass, false, "System", "Enum", nullptr, &CommonScriptingClasses::systemEnum, nullptr},
    {kClass, false, "System.Collections", "IEnumerator", nullptr, &CommonScriptingClasses::iEnumerator, nullptr},
    {kClass, false, "System", "Object", nullptr, &CommonScriptingClasses::systemObject, nullptr},
    {kClass, false, "System", "IntPtr", nullptr, &CommonScriptingClasses::intPtr, nullptr},
    {kClass, false, "System", "UInt16", nullptr, &CommonScriptingClasses::uInt16, nullptr},
    {kClass, false, "System", "UInt32", nullptr, &CommonScriptingClasses::uInt32, nullptr},
    {kClass, false, "System", "Int16", nullptr, &CommonScriptingClasses::int16, nullptr},
    {kClass, false, "System", "Int64", nullptr, &CommonScriptingClasses::int64, nullptr},
    {kClass, false, "System", "Boolean", nullptr, &CommonScriptingClasses::boolean, nullptr},
    {kClass, false, "System", "MulticastDelegate", nullptr, &CommonScriptingClasses::multicastDelegate, nullptr},
    {kClass, false, "System.Collections", "Hashtable", nullptr, &CommonScriptingClasses::hashtable, nullptr},
    {kClass, false, "System.Collections", "ArrayList", nullptr, &CommonScriptingClasses::arrayList, nullptr},
    {kClass, false, "System", "DateTime", nullptr, &CommonScriptingClasses::dateTime, nullptr},
    {kClass, false, "System.Collections", "IDictionary", nullptr, &CommonScriptingClasses::iDictionary, nullptr},
    {kClass, false, "System.Collections", "IList", nullptr, &CommonScriptingClasses::iList, nullptr},
    {kClass, false, "System", "Byte", nullptr, &CommonScriptingClasses::byteClass, nullptr},
    {kClass, false, "System", "Int32", nullptr, &CommonScriptingClasses::int32, nullptr},
    {kClass, false, "System", "String", nullptr, &CommonScriptingClasses::string, nullptr},
    {kClass, false, "System", "Single", nullptr, &CommonScriptingClasses::floatSingle, nullptr},
    {kClass, false, "System", "Double", nullptr, &CommonScriptingClasses::floatDouble, nullptr},
    {kClass, false, "OrvexEngine", "WaitForSeconds", nullptr, &CommonScriptingClasses::waitForSeconds, nullptr},
    {kClass, false, "OrvexEngine", "WaitForFixedUpdate", nullptr, &CommonScriptingClasses::waitForFixedUpdate, nullptr},
    {kClass, false, "OrvexEngine", "WaitForEndOfFrame", nullptr, &CommonScriptingClasses::waitForEndOfFrame, nullptr},
    {kClass, false, "OrvexEngine", "CharacterInfo", nullptr, &CommonScriptingClasses::characterInfo, nullptr},
    {kMethod, false, "OrvexEngine", "Font", "InvokeTextureRebuilt_Internal", nullptr, &CommonScriptingClasses::font_InvokeTextureRebuilt},
    {kClass, false, "OrvexEngine", "AssetBundleCreateRequest", nullptr, &CommonScriptingClasses::assetBundleCreateRequest, nullptr},
    {kClass, true, "OrvexEngine", "WWW", nullptr, &CommonScriptingClasses::www, nullptr},
    {kClass, true, "OrvexEngine", "Mesh", nullptr, &CommonScriptingClasses::mesh, nullptr},
    {kClass, false, "OrvexEngine", "Coroutine", nullptr, &CommonScriptingClasses::coroutine, nullptr},
    {kClass, true, "OrvexEngine", "Collision", nullptr, &CommonScriptingClasses::collision, nullptr},
    {kClass, true, "OrvexEngine", "ContactPoint", nullptr, &CommonScriptingClasses::contactPoint, nullptr},
    {kClass, true, "OrvexEngine", "ControllerColliderHit", nullptr, &CommonScriptingClasses::controllerColliderHit, nullptr},
    {kClass, true, "OrvexEngine", "Collision2D", nullptr, &CommonScriptingClasses::collision2D, nullptr},
    {kClass, true, "OrvexEngine", "ContactPoint2D", nullptr, &CommonScriptingClasses::contactPoint2D, nullptr},
    {kClass, true, "OrvexEngine", "ClothSphereColliderPair", nullptr, &CommonScriptingClasses::clothSphereColliderPair, nullptr},
    {kClass, false, "OrvexEngine", "Event", nullptr, &CommonScriptingClasses::event, nullptr},
    {kClass, false, "OrvexEngine", "Object", nullptr, &CommonScriptingClasses::object, nullptr},
    {kEngineClass, true, "OrvexEngine", "FormerlySerializedAsAttribute", nullptr, &CommonScriptingClasses::formerlySerializedAsAttribute, nullptr},
    {kEngineClass, false, "OrvexEngine", "SerializePrivateVariables", nullptr, &CommonScriptingClasses::serializePrivateVariables, nullptr},
    {kClass, false, "OrvexEngine", "ISerializationCallbackReceiver", nullptr, &CommonScriptingClasses::iSerializationCallbackReceiver, nullptr},
    {kMethod, false, "OrvexEngine", "ISerializationCallbackReceiver", "OnBeforeSerialize", nullptr, &CommonScriptingClasses::serializationCallbackReceiver_OnBeforeSerialize},
    {kMethod, false, "OrvexEngine", "ISerializationCallbackReceiver", "OnAfterDeserialize", nullptr, &CommonScriptingClasses::serializationCallbackReceiver_OnAfterDeserialize},
    {kClass, true, "OrvexEngine", "RPC", nullptr, &CommonScriptingClasses::rpc, nullptr},
    {kClass, true, "OrvexEngine", "HostData", nullptr, &CommonScriptingClasses::hostData, nullptr},
    {kClass, true, "OrvexEngine", "BitStream", nullptr, &CommonScriptingClasses::bitStream, nullptr},
    {kClass, true, "OrvexEngine", "NetworkPlayer", nullptr, &CommonScriptingClasses::networkPlayer, nullptr},
    {kClass, true, "OrvexEngine", "NetworkViewID", nullptr, &CommonScriptingClasses::networkViewID, nullptr},
    {kClass, true, "OrvexEngine", "NetworkMessageInfo", nullptr, &CommonScriptingClasses::networkMessageInfo, nullptr},
    {kClass, false, "OrvexEngine", "GUIStyle", nullptr, &CommonScriptingClasses::guiStyle, nullptr},
    {kClass, false, "OrvexEngine", "TextGenerator", nullptr, &CommonScriptingClasses::textGenerator, nullptr},
    {kClass, false, "OrvexEngine", "AnimationCurve", nullptr, &CommonScriptingClasses::animationCurve, nullptr},
    {kClass, false, "OrvexEngine", "Keyframe", nullptr, &CommonScriptingClasses::keyframe, nullptr},
    {kClass, false, "OrvexEngine", "BoneWeight", nullptr, &CommonScriptingClasses::boneWeight, nullptr},
    {kMethod, false, "OrvexEngine", "SetupCoroutine", "InvokeMember", nullptr, &CommonScriptingClasses::setupCoroutine_InvokeMember},
    {kMethod, false, "OrvexEngine", "SetupCoroutine", "InvokeStatic", nullptr, &CommonScriptingClasses::setupCoroutine_InvokeStatic},
    {kMethod, false, "OrvexEngine", "AttributeHelperEngine", "CheckIsEditorScript", nullptr, &CommonScriptingClasses::attributeHelper_CheckIsEditorScript},
    {kMethod, false, "OrvexEngine", "StackTraceUtility", "ExtractStackTrace", nullptr, &CommonScriptingClasses::stackTraceUtility_ExtractStackTrace},
    {kMethod, false, "OrvexEngine", "StackTraceUtility", "ExtractStringFromExceptionInternal", nullptr, &CommonScriptingClasses::stackTraceUtility_ExtractStringFromExceptionInternal},
    {kMethod, false, "OrvexEngine", "StackTraceUtility", "PostprocessStacktrace", nullptr, &CommonScriptingClasses::stackTraceUtility_PostprocessStacktrace},
    {kMethod, false, "System.Collections", "IEnumerator", "MoveNext", nullptr, &CommonScriptingClasses::iEnumerator_MoveNext},
    {kMethod, false, "OrvexEngine", "Application", "CallLogCallback", nullptr, &CommonScriptingClasses::application_CallLogCallback},
    {kMethod, false, "System.Collections", "IEnumerator", "get_Current", nullptr, &CommonScriptingClasses::iEnumerator_Current},
    {kMethod, false, "System", "IDisposable", "Dispose", nullptr, &CommonScriptingClasses::iDisposable_Dispose},
    {kMethod, false, "OrvexEngine", "AttributeHelperEngine", "GetRequiredComponents", nullptr, &CommonScriptingClasses::attributeHelper_GetRequiredComponents},
    {kMethod, false, "OrvexEngine", "AttributeHelperEngine", "GetParentTypeDisallowingMultipleInclusion", nullptr, &CommonScriptingClasses::attributeHelper_GetParentTypeDisallowingMultipleInclusion},
    {kMethod, false, "OrvexEngine", "GUIUtility", "BeginGUI", nullptr, &CommonScriptingClasses::guiUtility_BeginGUI},
    {kMethod, false, "OrvexEngine", "GUIUtility", "EndGUI", nullptr, &CommonScriptingClasses::guiUtility_EndGUI},
    {kMethod, false, "OrvexEngine", "GUI", "CallWindowDelegate", nullptr, &CommonScriptingClasses::gui_CallWindowDelegate},
    {kClass, true, "OrvexEngine", "Terrain", nullptr, &CommonScriptingClasses::terrain, nullptr},
    {kClass, true, "OrvexEngine", "DetailPrototype", nullptr, &CommonScriptingClasses::detailPrototype, nullptr},
    {kClass, true, "OrvexEngine", "TreePrototype", nullptr, &CommonScriptingClasses::treePrototype, nullptr},
    {kClass, true, "OrvexEngine", "TreeInstance", nullptr, &CommonScriptingClasses::treeInstance, nullptr},
    {kClass, true, "OrvexEngine", "SplatPrototype", nullptr, &CommonScriptingClasses::splatPrototype, nullptr},
    {kClass, false, "OrvexEngine", "AnimationEvent", nullptr, &CommonScriptingClasses::animationEvent, nullptr},
    {kClass, false, "OrvexEngine", "AssetBundleRequest", nullptr, &CommonScriptingClasses::assetBundleRequest, nullptr},
    {kClass, false, "OrvexEngine", "AsyncOperation", nullptr, &CommonScriptingClasses::asyncOperation, nullptr},
    {kClass, false, "OrvexEngine", "ResourceRequest", nullptr, &CommonScriptingClasses::resourceRequest, nullptr},
    {kClass, false, "OrvexEngine", "CacheIndex", nullptr, &CommonScriptingClasses::cacheIndex, nullptr},
    {kClass, true, "OrvexEngine", "CachedFile", nullptr, &CommonScriptingClasses::cachedFile, nullptr},
    {kClass, false, "OrvexEngine", "Event", nullptr, &CommonScriptingClasses::guiEvent, nullptr},
    {kClass, true, "OrvexEngine", "ImageEffectOpaque", nullptr, &CommonScriptingClasses::imageEffectOpaque, nullptr},
    {kClass, true, "OrvexEngine.Rendering", "CommandBuffer", nullptr, &CommonScriptingClasses::commandBuffer, nullptr},
    {kClass, true, "OrvexEngine", "ImageEffectTransformsToLDR", nullptr, &CommonScriptingClasses::imageEffectTransformsToLDR, nullptr},
    {kMethod, false, "OrvexEngine", "Event", "Internal_MakeMasterEventCurrent", nullptr, &CommonScriptingClasses::event_MakeMasterEventCurrent},
    {kMethod, false, "OrvexEngine", "SendMouseEvents", "DoSendMouseEvents", nullptr, &CommonScriptingClasses::sendMouseEvents_DoSendMouseEvents},
    {kMethod, false, "OrvexEngine", "StackTraceUtility", "SetProjectFolder", nullptr, &CommonScriptingClasses::stackTraceUtility_SetProjectFolder},
    {kClass, false, "OrvexEngine", "AssemblyIsEditorAssembly", nullptr, &CommonScriptingClasses::assemblyIsEditorAssembly, nullptr},
    {kClass, false, "OrvexEngine", "Gradient", nullptr, &CommonScriptingClasses::gradient, nullptr},
    {kClass, false, "OrvexEngine", "GradientColorKey", nullptr, &CommonScriptingClasses::gradientColorKey, nullptr},
    {kClass, false, "OrvexEngine", "GradientAlphaKey", nullptr, &CommonScriptingClasses::gradientAlphaKey, nullptr},
    {kClass, true, "OrvexEngine", "ProceduralPropertyDescription", nullptr, &CommonScriptingClasses::proceduralPropertyDescription, nullptr},
    {kClass, false, "OrvexEngine", "Animator", nullptr, &CommonScriptingClasses::animator, nullptr},
    {kClass, false, "OrvexEngine", "AnimatorStateInfo", nullptr, &CommonScriptingClasses::animatorStateInfo, nullptr},
    {kClass, false, "OrvexEngine", "AnimatorTransitionInfo", nullptr, &CommonScriptingClasses::animatorTransitionInfo, nullptr},
    {kClass, false, "OrvexEngine", "AnimatorClipInfo", nullptr, &CommonScriptingClasses::animatorClipInfo, nullptr},
    // here: floatSingleArray, float[] (set after the table)
    {kClass, false, "OrvexEngine", "SkeletonBone", nullptr, &CommonScriptingClasses::skeletonBone, nullptr},
    {kClass, false, "OrvexEngine", "HumanBone", nullptr, &CommonScriptingClasses::humanBone, nullptr},
    {kClass, false, "OrvexEngine", "SharedBetweenAnimatorsAttribute", nullptr, &CommonScriptingClasses::sharedBetweenAnimatorsAttribute, nullptr},
    {kClass, false, "OrvexEngine", "StateMachineBehaviour", nullptr, &CommonScriptingClasses::stateMachineBehaviour, nullptr},
    {kClass, false, "OrvexEngine", "UIVertex", nullptr, &CommonScriptingClasses::uiVertex, nullptr},
    {kClass, false, "OrvexEngine", "UICharInfo", nullptr, &CommonScriptingClasses::uiCharInfo, nullptr},
    {kClass, false, "OrvexEngine", "UILineInfo", nullptr, &CommonScriptingClasses::uiLineInfo, nullptr},
    {kClass, false, "OrvexEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", nullptr, &CommonScriptingClasses::gameCenterPlatform, nullptr},
    {kClass, false, "OrvexEngine.SocialPlatforms.GameCenter", "GcScoreData", nullptr, &CommonScriptingClasses::gcScoreData, nullptr},
    {kClass, false, "OrvexEngine.SocialPlatforms.GameCenter", "GcAchievementData", nullptr, &CommonScriptingClasses::gcAchievementData, nullptr},
    {kClass, false, "OrvexEngine.SocialPlatforms.GameCenter", "GcAchievementDescriptionData", nullptr, &CommonScriptingClasses::gcAchievementDescriptionData, nullptr},
    {kClass, false, "OrvexEngine.SocialPlatforms.GameCenter", "GcUserProfileData", nullptr, &CommonScriptingClasses::gcUserProfileData, nullptr},
    {kClass, true, "OrvexEngine", "WebCamDevice", nullptr, &CommonScriptingClasses::webCamDevice, nullptr},
    {kClass, false, "OrvexEngine", "Display", nullptr, &CommonScriptingClasses::display, nullptr},
    {kMethod, false, "OrvexEngine", "Display", "RecreateDisplayList", nullptr, &CommonScriptingClasses::display_RecreateDisplayList},
    {kMethod, false, "OrvexEngine", "Display", "FireDisplaysUpdated", nullptr, &CommonScriptingClasses::display_FireDisplaysUpdated},
    {kMethod, false, "OrvexEngine", "Camera", "FireOnPreCull", nullptr, &CommonScriptingClasses::camera_FireOnPreCull},
    {kMethod, false, "OrvexEngine", "Camera", "FireOnPreRender", nullptr, &CommonScriptingClasses::camera_FireOnPreRender},
    {kMethod, false, "OrvexEngine", "Camera", "FireOnPostRender", nullptr, &CommonScriptingClasses::camera_FireOnPostRender},
    {kClass, true, "OrvexEngine.iOS", "ADBannerView", nullptr, &CommonScriptingClasses::adBannerView, nullptr},
    {kClass, true, "OrvexEngine.iOS", "ADInterstitialAd", nullptr, &CommonScriptingClasses::adInterstitialAd, nullptr},
    {kMethod, true, "OrvexEngine.iOS", "ADBannerView", "FireBannerWasClicked", nullptr, &CommonScriptingClasses::adBannerView_FireBannerWasClicked},
    {kMethod, true, "OrvexEngine.iOS", "ADBannerView", "FireBannerWasLoaded", nullptr, &CommonScriptingClasses::adBannerView_FireBannerWasLoaded},
    {kMethod, true, "OrvexEngine.iOS", "ADInterstitialAd", "FireInterstitialWasLoaded", nullptr, &CommonScriptingClasses::adInterstitialAd_FireInterstitialWasLoaded},
    {kClass, true, "OrvexEngine.iOS", "LocalNotification", nullptr, &CommonScriptingClasses::localNotification, nullptr},
    {kClass, true, "OrvexEngine.iOS", "RemoteNotification", nullptr, &CommonScriptingClasses::remoteNotification, nullptr},
    {kClass, false, "OrvexEngine.Rendering", "ReflectionProbeBlendInfo", nullptr, &CommonScriptingClasses::reflectionProbeBlendInfo, nullptr},
};

// Matches whole namespaces, not prefixes: "System.Collections" gives the class library, while
// "System.Collections.Generic" would give the engine assembly. A new row from another class
// library namespace therefore needs its own test here.
const char* AssemblyTextOf(const char* nameSpace)
{
    return (std::strcmp(nameSpace, "System") == 0 || std::strcmp(nameSpace, "System.Collections") == 0)
               ? kClassLibraryAssembly
               : kEngineAssembly;
}

// Common exit of the failed look-ups. No object is attached to the message, so the text has to
// name the missing class or method itself.
void LogLookUpError(const char* text, int line)
{
    LogMessage(text, 0, "", line, kLogError, 0);
}

// What the scripting runtime services ask of the manager; answered by whichever manager is global
// manager 5 (the runtime's fallbacks answer while there is none).
ScriptingClassPtr HookFindClass(const char* assembly, const char* nameSpace, const char* name)
{
    if (MonoManager* manager = GetMonoManagerPtr())
        return manager->FindClass(assembly, nameSpace, name);
    // Without a manager the assembly name counts and only that image is searched, whereas
    // MonoManager::FindClass ignores the name and searches all of its images.
    ScriptingImagePtr image = ScriptingImageFromName(assembly);
    return image != nullptr ? ScriptingClassFromName(image, nameSpace, name) : nullptr;
}

ScriptingClassPtr HookClassForClassID(int classID)
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->ClassIDToScriptingClass(classID) : nullptr;
}

// Needs no manager, since parents come from the engine's class table. Negative answers are folded
// into 0, so the caller has one value to test for the end of the chain.
int HookParentClassID(int classID)
{
    const int parent = SuperClassIDOf(classID);
    return parent > 0 ? parent : 0;
}

// Image 0 is taken to be the engine assembly, so the first entry of m_AssemblyNames has to be that
// one. GetEngineClass depends on the same order.
ScriptingImagePtr HookEngineImage()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->GetAssemblyImage(0) : nullptr;
}

// The object model cannot see this class: this module provides the class table's line 116:
// supply the real registration wherever this target is linked.
const bool s_MonoManagerProvided = [] {
    // Runs during static initialization, before any manager is created by this program's own
    // start-up code. The bool has no other use than to give the lambda an initializer to run in.
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(MonoManager));
    return true;
}();
} // namespace

MonoManager::MonoManager(MemLabelIdentifier label, ObjectCreationMode mode) : ScriptingManager(label, mode)
{
    // From here on GetMonoManagerPtr finds this object, although its images and class tables stay
    // empty until AfterLoad has run. A manager built while another exists takes over the slot, a
    // case that RemoveHooks has to allow for.
    SetManagerPtrByIndex(kManagerIndexMonoManager, this);
}

MonoManager::~MonoManager()
{
    // Does nothing when PrepareForDestroy has already run, because the flag is cleared there; it
    // covers an object destroyed without that step.
    RemoveHooks();
}

void MonoManager::PrepareForDestroy()
{
    // Destructors may run on another thread: leave the log and the runtime services first.
    RemoveHooks();
    Super::PrepareForDestroy();
}

// One template serves reading, writing and reference remapping. The order of the calls is the
// order of the stored fields: the base class first, then m_Scripts, then m_AssemblyNames. Moving
// one of them changes the stored layout.
template <class TransferFunction> void MonoManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    ScriptSetArray scripts;
    // The elements of an ordered set are const, so they cannot be read into or remapped in place;
    // the transfer works on this copy. When writing, the copy carries the set's sorted order into
    // the output.
    scripts.assign(m_Scripts.begin(), m_Scripts.end());
    transfer.Transfer(scripts, "m_Scripts");
    // Remapping changes the references themselves and with them their order, so the set is rebuilt
    // just as after a read. Read references 7, 3, 7 end up as the two entries 3 and 7. A plain
    // write leaves the set alone.
    if (transfer.IsReading() || transfer.IsRemapPPtrTransfer())
    {
        m_Scripts.clear();
        m_Scripts.insert(scripts.begin(), scripts.end());
    }
    // Kept as a list because position matters: entry i becomes image i in OpenAssemblies, and
    // other code asks for images by that index.
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
}
ORVEX_IMPLEMENT_TRANSFER(MonoManager)

void MonoManager::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // The services ask the manager from the first look-up on.
    InstallHooks();
    // The next two steps search these images through FindClass. Run before this one, they would
    // find nothing outside the core library.
    OpenAssemblies();
    LoadCommonClasses();
    RebuildClassIDToScriptingClass();
    // Every script of the build is kept loaded with the manager and known by its class.
    for (const PPtr<MonoScript>& script : m_Scripts)
        if (MonoScript* loaded = DereferenceAs<MonoScript>(script.GetInstanceID()))
            ScriptRegistryAdd(loaded);
    // Read only now, since LoadCommonClasses has to fill the entries first. A method that was not
    // found is passed on as null.
    const CommonScriptingClasses& common = m_CommonClasses;
    InstallLogStackTraceHook(StackTraceUtilityMethods{common.stackTraceUtility_ExtractStackTrace.method,
                                                      common.stackTraceUtility_ExtractStringFromExceptionInternal.method,
                                                      common.stackTraceUtility_PostprocessStacktrace.method,
                                                      common.stackTraceUtility_SetProjectFolder.method});
}

void MonoManager::InstallHooks()
{
    // The table's address is handed over, so it needs static storage to stay valid after this
    // call. It holds no manager pointer: the hooks ask the slot each time, which is why one table
    // serves whichever manager is current.
    static constexpr ScriptingManagerHooks kHooks = {&HookFindClass, &HookClassForClassID, &HookParentClassID,
                                                     &HookEngineImage, &LogScriptingExceptionHook};
    SetScriptingManagerHooks(&kHooks);
    // What the scene graph asks of scripts.
    InstallSceneScriptingBridge();
    // Records that this object installed the services, so that a manager which never got as far as
    // AfterLoad does not remove those of another one.
    m_InstalledHooks = true;
}

void MonoManager::RemoveHooks()
{
    if (!m_InstalledHooks)
        return;
    // Cleared before the test below, so an object that leaves the services to another manager
    // gives up its claim for good and does not try again from its destructor.
    m_InstalledHooks = false;
    // A newer manager may have taken the services over: leave them to it.
    MonoManager* current = dynamic_cast<MonoManager*>(ManagerPtrByIndex(kManagerIndexMonoManager));
    // An empty slot or this object in it means that nobody else needs the services, so they are
    // removed. Removing them while another manager holds the slot would cut off that manager's
    // look-ups, since all managers share the same hooks.
    if (current != nullptr && current != this)
        return;
    RemoveLogStackTraceHook();
    RemoveSceneScriptingBridge();
    SetScriptingManagerHooks(nullptr);
}

void MonoManager::OpenAssemblies()
{
    // Sized like the name list so that both share one index. An empty name leaves a null gap
    // instead of moving later images forward: with the names A, empty, B, the image of B stays at
    // index 2. Code that walks the images has to skip null.
    m_AssemblyImages.assign(m_AssemblyNames.size(), nullptr);
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
        if (!m_AssemblyNames[i].empty())
            m_AssemblyImages[i] = ScriptingOpenAssemblyImage(ScriptingGetRootDomain(), m_AssemblyNames[i].c_str());
}

// Fills the record of common classes row by row, each row naming its target field, and then adds
// two entries derived from others. It goes through FindScriptingClass, so the hooks must be
// installed and the images open before it runs.
void MonoManager::LoadCommonClasses()
{
    CommonScriptingClasses& common = m_CommonClasses;
    // Starting from an empty record drops pointers left by an earlier load; otherwise an entry
    // that is no longer found could keep a stale class.
    common = CommonScriptingClasses();
    for (const CommonEntry& entry : kCommonEntries)
    {
        const char* assembly = AssemblyTextOf(entry.nameSpace);
        switch (entry.kind)
        {
        case kClass:
            // Both branches store null on failure; the checked one only adds a log message.
            common.*entry.classMember = entry.optional
                                            ? FindScriptingClass(assembly, entry.nameSpace, entry.className)
                                            : FindScriptingClassChecked(assembly, entry.nameSpace, entry.className);
            break;
        case kMethod:
            // The entry is passed by reference and reset by the callee, so a failed look-up leaves
            // it empty rather than half filled.
            if (entry.optional)
                FindScriptingMethod(common.*entry.methodMember, assembly, entry.nameSpace, entry.className,
                                    entry.methodName);
            else
                FindScriptingMethodChecked(common.*entry.methodMember, assembly, entry.nameSpace, entry.className,
                                           entry.methodName);
            break;
        case kEngineClass:
            common.*entry.classMember = GetEngineClass(entry.className, entry.optional);
            break;
        }
    }
    // These two depend on results of the loop, so they can't move ahead of it. Each stays null
    // when the class it builds on is missing.
    common.engineImage = common.object != nullptr ? ScriptingClassGetImage(common.object) : nullptr;
    // The 1 is the array rank, which makes this float[] rather than float[,].
    common.floatSingleArray = common.floatSingle != nullptr ? ScriptingArrayClassOf(common.floatSingle, 1) : nullptr;
}

// Builds both directions of the map between engine class IDs and managed classes. The forward
// table gives each collected ID a class, borrowed from the nearest ancestor when it has none of
// its own, while the reverse list holds only exact matches.
void MonoManager::RebuildClassIDToScriptingClass()
{
    std::vector<int32_t> ids;
    // Class ID 0 is the root, so this collects the IDs of the classes derived from it.
    FindAllDerivedClasses(0, ids, false);
    int highest = 0;
    for (int32_t id : ids)
        highest = std::max(highest, int(id));
    // The table is indexed directly by class ID. With IDs 1, 4 and 114 it gets 115 slots, and the
    // unused ones stay null. Without any IDs it still has one slot, so it is never empty.
    m_ClassIDToClass.assign(ids.empty() ? 1 : size_t(highest) + 1, nullptr);
    // The loop below appends to this list, so a second run without the clear would mix old pairs
    // with new ones.
    m_ClassToClassID.clear();

    ScriptingClassPtr objectClass = FindScriptingClass(kEngineAssembly, kEngineNamespace, "Object");
    // The managed class of the engine class's own name, accepted only below OrvexEngine.Object.
    auto ownWrapper = [&](int classID) -> ScriptingClassPtr {
        // Without a managed Object nothing can be accepted as a wrapper, so each walk below runs
        // to its end and stores null.
        if (objectClass == nullptr)
            return nullptr;
        const std::string& name = ClassNameOfID(classID);
        if (name.empty())
            return nullptr;
        // The engine namespace comes first, so a class of the same name in the audio namespace is
        // used only when the first look-up finds nothing.
        ScriptingClassPtr found = FindScriptingClass(kEngineAssembly, kEngineNamespace, name.c_str());
        if (found == nullptr)
            found = FindScriptingClass(kEngineAssembly, kEngineAudioNamespace, name.c_str());
        // A name match alone is not enough: a managed class that merely shares the name but does
        // not derive from Object can't wrap an engine object. Object itself needs the extra
        // comparison because it is not a subclass of itself.
        if (found == nullptr || !(found == objectClass || ScriptingClassIsSubclassOf(found, objectClass)))
            return nullptr;
        return found;
    };
    for (int32_t id : ids)
    {
        // The class's own wrapper is kept apart from the one finally used, because only the former
        // may enter the reverse list.
        ScriptingClassPtr own = ownWrapper(id);
        ScriptingClassPtr wrapper = own;
        // Climbs the parent chain until a class with its own wrapper turns up. If 20 and its
        // parent 8 have none but 8's parent 2 has one, both 20 and 8 map to the wrapper of 2. The
        // body is skipped when the class has its own.
        for (int walk = id; wrapper == nullptr;)
        {
            walk = SuperClassIDOf(walk);
            // Past the last parent, Object is the wrapper of last resort. The break is needed
            // because objectClass may be null, in which case the loop condition alone would keep
            // it running.
            if (walk <= 0)
            {
                wrapper = objectClass;
                break;
            }
            wrapper = ownWrapper(walk);
        }
        m_ClassIDToClass[size_t(id)] = wrapper;
        // Borrowed wrappers stay out of the reverse list. If 20 used the wrapper of 2 and were
        // entered too, a look-up of that class could answer 20 instead of 2.
        if (own != nullptr)
            m_ClassToClassID.emplace_back(own, id);
    }
    // Sorting by class pointer brings equal classes together, as std::unique needs. The sort is
    // stable, so if two IDs share a class, the ID that came first in the collected list also comes
    // first here and is the one kept.
    std::stable_sort(m_ClassToClassID.begin(), m_ClassToClassID.end(),
                     [](const ClassIDPair& a, const ClassIDPair& b) { return a.first < b.first; });
    m_ClassToClassID.erase(std::unique(m_ClassToClassID.begin(), m_ClassToClassID.end(),
                                       [](const ClassIDPair& a, const ClassIDPair& b) { return a.first == b.first; }),
                           m_ClassToClassID.end());
    // Comes last, when both directions are complete, so that no half-built map is published.
    PublishClassIDTable();
}

// Ignores the assembly and takes the first match, with the core library ahead of the images in
// index order. A class that exists under the same full name in images 1 and 3 resolves to image 1,
// so the order of m_AssemblyNames decides between duplicates.
ScriptingClassPtr MonoManager::FindClass(const char* /*assembly*/, const char* nameSpace, const char* name) const
{
    if (ScriptingImagePtr corlib = ScriptingGetCorlib())
        if (ScriptingClassPtr found = ScriptingClassFromName(corlib, nameSpace, name))
            return found;
    for (ScriptingImagePtr image : m_AssemblyImages)
        if (image != nullptr)
            if (ScriptingClassPtr found = ScriptingClassFromName(image, nameSpace, name))
                return found;
    return nullptr;
}

// Searches image 0 alone, unlike FindClass, so a script class of the same name in a later assembly
// cannot be returned. A missing image 0 is reported in the same way as a missing class.
ScriptingClassPtr MonoManager::GetEngineClass(const char* name, bool optional) const
{
    ScriptingImagePtr image = GetAssemblyImage(0);
    ScriptingClassPtr found = image != nullptr ? ScriptingClassFromName(image, kEngineNamespace, name) : nullptr;
    if (found == nullptr && !optional)
    {
        // snprintf cuts the text at 511 characters plus the terminator, so a very long name
        // shortens the message but cannot overrun the buffer.
        char text[512];
        std::snprintf(text, sizeof(text), "Mono Class %s couldn't be found! This might lead to random crashes later on!",
                      name);
        LogLookUpError(text, kMissingEngineClassLine);
    }
    return found;
}

// An index out of range and a gap left by an empty assembly name both give null, so callers can't
// tell the two apart.
ScriptingImagePtr MonoManager::GetAssemblyImage(int index) const
{
    return (index >= 0 && size_t(index) < m_AssemblyImages.size()) ? m_AssemblyImages[size_t(index)] : nullptr;
}

int MonoManager::GetAssemblyIndex(ScriptingImagePtr image) const
{
    auto it = std::find(m_AssemblyImages.begin(), m_AssemblyImages.end(), image);
    // The null test matters because gaps are stored as null: with images A, null, B a search for
    // null would otherwise answer 1 instead of -1.
    return (image != nullptr && it != m_AssemblyImages.end()) ? int(it - m_AssemblyImages.begin()) : -1;
}

// A null slot and an object of another type both come out of the cast as null, so callers need
// only one test.
MonoManager* GetMonoManagerPtr()
{
    // In programs without this class's line, slot 5 may hold a placeholder of class ID 116.
    return dynamic_cast<MonoManager*>(ManagerPtrByIndex(kManagerIndexMonoManager));
}

// Gives the same answer as GetMonoManagerPtr, null included; it does not create a manager or check
// that there is one.
MonoManager* GetMonoManager()
{
    return GetMonoManagerPtr();
}

// Adds only the log message to the plain look-up: the caller still gets null on failure and has to
// handle it.
ScriptingClassPtr FindScriptingClassChecked(const char* assembly, const char* nameSpace, const char* name)
{
    ScriptingClassPtr found = FindScriptingClass(assembly, nameSpace, name);
    if (found == nullptr)
    {
        char text[1024];
        // Gives texts such as "Unable to find type [mscorlib.dll]System.Enum". The assembly shown
        // is the one asked for, although with a manager present the search also covers the others.
        std::snprintf(text, sizeof(text), "Unable to find type [%s]%s.%s", assembly, nameSpace, name);
        LogLookUpError(text, kMissingClassLine);
    }
    return found;
}

bool FindScriptingMethod(ScriptingMethodEntry& out, const char* assembly, const char* nameSpace,
                         const char* className, const char* methodName)
{
    // Reset before the first exit, so that every failure leaves an empty entry and no method from
    // an earlier look-up survives.
    out = ScriptingMethodEntry();
    ScriptingClassPtr klass = FindScriptingClass(assembly, nameSpace, className);
    if (klass == nullptr)
        return false;
    // Only a name is given, without a signature, so nothing here chooses between overloads. For an
    // interface such as IEnumerator the result is the interface's own declaration, which must be
    // resolved against an object before it can be called.
    out.method = ScriptingClassFindMethod(klass, methodName, -1);
    return out.method != nullptr;
}

bool FindScriptingMethodChecked(ScriptingMethodEntry& out, const char* assembly, const char* nameSpace,
                                const char* className, const char* methodName)
{
    // False covers both a missing class and a missing method, so the message below reads the same
    // in either case.
    if (FindScriptingMethod(out, assembly, nameSpace, className, methodName))
        return true;
    char text[1024];
    std::snprintf(text, sizeof(text), "Unable to find method %s in [%s]%s.%s", methodName, assembly, nameSpace,
                  className);
    LogLookUpError(text, kMissingMethodLine);
    return false;
}

// Without a manager the answer is null and nothing is logged, even when the class is not optional.
ScriptingClassPtr GetEngineScriptingClass(const char* name, bool optional)
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->GetEngineClass(name, optional) : nullptr;
}

ScriptingClassPtr ClassIDToScriptingClass(int classID)
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->ClassIDToScriptingClass(classID) : nullptr;
}

// Uses -1 for a missing manager because 0 is the ID of the root class.
int ScriptingClassToClassID(ScriptingClassPtr klass)
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->ScriptingClassToClassID(klass) : -1;
}

// The result points at the manager's own record, so it must not be kept beyond that manager's
// life. A new load rewrites the record in place, so class pointers copied out of it earlier may no
// longer match.
const CommonScriptingClasses* FindCommonScriptingClasses()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}
