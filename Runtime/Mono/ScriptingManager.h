#pragma once
// ScriptingManager: the part of the script manager that every scripting back end shares. It keeps
// the script assets of the build loaded (m_Scripts), the engine's common managed classes and
// methods (looked up once at load), the two-way table between engine class IDs and their managed
// wrapper classes, and the registry of shared script caches. MonoManager (class 116) is the one
// concrete kind; it opens the assemblies and fills what is declared here.

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/ObjectModel/GameManager.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

class MonoScript;
class MonoScriptCache;

// Sets order PPtrs by instance ID.
inline bool operator<(const PPtr<MonoScript>& a, const PPtr<MonoScript>& b)
{
    return a.GetInstanceID() < b.GetInstanceID();
}

// The engine's commonly used managed classes and methods, in record order; null where the runtime
// has none. Every user checks its entry for null.
struct CommonScriptingClasses
{
    ScriptingClassPtr monoBehaviour = nullptr;
    ScriptingClassPtr component = nullptr;
    ScriptingClassPtr scriptableObject = nullptr;
    ScriptingClassPtr vector2 = nullptr;
    ScriptingClassPtr vector3 = nullptr;
    ScriptingClassPtr vector4 = nullptr;
    ScriptingClassPtr rect = nullptr;
    ScriptingClassPtr rectOffset = nullptr;
    ScriptingClassPtr quaternion = nullptr;
    ScriptingClassPtr matrix4x4 = nullptr;
    ScriptingClassPtr bounds = nullptr;
    ScriptingClassPtr resolution = nullptr;
    ScriptingClassPtr particle = nullptr;
    ScriptingClassPtr color = nullptr;
    ScriptingClassPtr color32 = nullptr;
    ScriptingClassPtr sphericalHarmonicsL2 = nullptr;
    ScriptingClassPtr raycastHit = nullptr;
    ScriptingClassPtr raycastHit2D = nullptr;
    ScriptingClassPtr animationState = nullptr;
    ScriptingClassPtr collider = nullptr;
    ScriptingClassPtr camera = nullptr;
    ScriptingClassPtr renderTexture = nullptr;
    ScriptingClassPtr layerMask = nullptr;
    ScriptingClassPtr serializeField = nullptr;
    ScriptingImagePtr engineImage = nullptr; // the image of `object` (OrvexEngine.Object)
    ScriptingClassPtr systemEnum = nullptr;
    ScriptingClassPtr iEnumerator = nullptr;
    ScriptingClassPtr systemObject = nullptr;
    ScriptingClassPtr intPtr = nullptr;
    ScriptingClassPtr uInt16 = nullptr;
    ScriptingClassPtr uInt32 = nullptr;
    ScriptingClassPtr int16 = nullptr;
    ScriptingClassPtr int64 = nullptr;
    ScriptingClassPtr boolean = nullptr;
    ScriptingClassPtr multicastDelegate = nullptr;
    ScriptingClassPtr hashtable = nullptr;
    ScriptingClassPtr arrayList = nullptr;
    ScriptingClassPtr dateTime = nullptr;
    ScriptingClassPtr iDictionary = nullptr;
    ScriptingClassPtr iList = nullptr;
    ScriptingClassPtr byteClass = nullptr;
    ScriptingClassPtr int32 = nullptr;
    ScriptingClassPtr string = nullptr;
    ScriptingClassPtr floatSingle = nullptr;
    ScriptingClassPtr floatDouble = nullptr;
    ScriptingClassPtr waitForSeconds = nullptr;
    ScriptingClassPtr waitForFixedUpdate = nullptr;
    ScriptingClassPtr waitForEndOfFrame = nullptr;
    ScriptingClassPtr characterInfo = nullptr;
    ScriptingMethodEntry font_InvokeTextureRebuilt;
    ScriptingClassPtr assetBundleCreateRequest = nullptr;
    ScriptingClassPtr www = nullptr;
    ScriptingClassPtr mesh = nullptr;
    ScriptingClassPtr coroutine = nullptr;
    ScriptingClassPtr collision = nullptr;
    ScriptingClassPtr contactPoint = nullptr;
    ScriptingClassPtr controllerColliderHit = nullptr;
    ScriptingClassPtr collision2D = nullptr;
    ScriptingClassPtr contactPoint2D = nullptr;
    ScriptingClassPtr clothSphereColliderPair = nullptr;
    ScriptingClassPtr event = nullptr;
    ScriptingClassPtr object = nullptr; // OrvexEngine.Object
    ScriptingClassPtr formerlySerializedAsAttribute = nullptr;
    ScriptingClassPtr serializePrivateVariables = nullptr;
    ScriptingClassPtr iSerializationCallbackReceiver = nullptr;
    ScriptingMethodEntry serializationCallbackReceiver_OnBeforeSerialize;
    ScriptingMethodEntry serializationCallbackReceiver_OnAfterDeserialize;
    ScriptingClassPtr rpc = nullptr;
    ScriptingClassPtr hostData = nullptr;
    ScriptingClassPtr bitStream = nullptr;
    ScriptingClassPtr networkPlayer = nullptr;
    ScriptingClassPtr networkViewID = nullptr;
    ScriptingClassPtr networkMessageInfo = nullptr;
    ScriptingClassPtr guiStyle = nullptr;
    ScriptingClassPtr textGenerator = nullptr;
    ScriptingClassPtr animationCurve = nullptr;
    ScriptingClassPtr keyframe = nullptr;
    ScriptingClassPtr boneWeight = nullptr;
    ScriptingMethodEntry setupCoroutine_InvokeMember;
    ScriptingMethodEntry setupCoroutine_InvokeStatic;
    ScriptingMethodEntry attributeHelper_CheckIsEditorScript;
    ScriptingMethodEntry stackTraceUtility_ExtractStackTrace;
    ScriptingMethodEntry stackTraceUtility_ExtractStringFromExceptionInternal;
    ScriptingMethodEntry stackTraceUtility_PostprocessStacktrace;
    ScriptingMethodEntry iEnumerator_MoveNext;
    ScriptingMethodEntry application_CallLogCallback;
    ScriptingMethodEntry iEnumerator_Current;
    ScriptingMethodEntry iDisposable_Dispose;
    ScriptingMethodEntry attributeHelper_GetRequiredComponents;
    ScriptingMethodEntry attributeHelper_GetParentTypeDisallowingMultipleInclusion;
    ScriptingMethodEntry guiUtility_BeginGUI;
    ScriptingMethodEntry guiUtility_EndGUI;
    ScriptingMethodEntry gui_CallWindowDelegate;
    ScriptingClassPtr terrain = nullptr;
    ScriptingClassPtr detailPrototype = nullptr;
    ScriptingClassPtr treePrototype = nullptr;
    ScriptingClassPtr treeInstance = nullptr;
    ScriptingClassPtr splatPrototype = nullptr;
    ScriptingClassPtr animationEvent = nullptr;
    ScriptingClassPtr assetBundleRequest = nullptr;
    ScriptingClassPtr asyncOperation = nullptr;
    ScriptingClassPtr resourceRequest = nullptr;
    ScriptingClassPtr cacheIndex = nullptr;
    ScriptingClassPtr cachedFile = nullptr;
    ScriptingClassPtr guiEvent = nullptr; // OrvexEngine.Event again (entry 105)
    ScriptingClassPtr imageEffectOpaque = nullptr;
    ScriptingClassPtr commandBuffer = nullptr;
    ScriptingClassPtr imageEffectTransformsToLDR = nullptr;
    ScriptingMethodEntry event_MakeMasterEventCurrent;
    ScriptingMethodEntry sendMouseEvents_DoSendMouseEvents;
    ScriptingMethodEntry stackTraceUtility_SetProjectFolder;
    ScriptingClassPtr assemblyIsEditorAssembly = nullptr;
    ScriptingClassPtr gradient = nullptr;
    ScriptingClassPtr gradientColorKey = nullptr;
    ScriptingClassPtr gradientAlphaKey = nullptr;
    ScriptingClassPtr proceduralPropertyDescription = nullptr;
    ScriptingClassPtr animator = nullptr;
    ScriptingClassPtr animatorStateInfo = nullptr;
    ScriptingClassPtr animatorTransitionInfo = nullptr;
    ScriptingClassPtr animatorClipInfo = nullptr;
    ScriptingClassPtr floatSingleArray = nullptr; // float[]
    ScriptingClassPtr skeletonBone = nullptr;
    ScriptingClassPtr humanBone = nullptr;
    ScriptingClassPtr sharedBetweenAnimatorsAttribute = nullptr;
    ScriptingClassPtr stateMachineBehaviour = nullptr;
    ScriptingClassPtr uiVertex = nullptr;
    ScriptingClassPtr uiCharInfo = nullptr;
    ScriptingClassPtr uiLineInfo = nullptr;
    ScriptingClassPtr gameCenterPlatform = nullptr;
    ScriptingClassPtr gcScoreData = nullptr;
    ScriptingClassPtr gcAchievementData = nullptr;
    ScriptingClassPtr gcAchievementDescriptionData = nullptr;
    ScriptingClassPtr gcUserProfileData = nullptr;
    ScriptingClassPtr webCamDevice = nullptr;
    ScriptingClassPtr display = nullptr;
    ScriptingMethodEntry display_RecreateDisplayList;
    ScriptingMethodEntry display_FireDisplaysUpdated;
    ScriptingMethodEntry camera_FireOnPreCull;
    ScriptingMethodEntry camera_FireOnPreRender;
    ScriptingMethodEntry camera_FireOnPostRender;
    ScriptingClassPtr adBannerView = nullptr;
    ScriptingClassPtr adInterstitialAd = nullptr;
    ScriptingMethodEntry adBannerView_FireBannerWasClicked;
    ScriptingMethodEntry adBannerView_FireBannerWasLoaded;
    ScriptingMethodEntry adInterstitialAd_FireInterstitialWasLoaded;
    ScriptingClassPtr localNotification = nullptr;
    ScriptingClassPtr remoteNotification = nullptr;
    ScriptingClassPtr reflectionProbeBlendInfo = nullptr;
};

class ScriptingManager : public GlobalGameManager
{
public:
    using ScriptSet = std::set<PPtr<MonoScript>>;
    using ClassIDPair = std::pair<ScriptingClassPtr, int32_t>;

    ScriptingManager(MemLabelIdentifier label, ObjectCreationMode mode);
    ~ScriptingManager() override;

    // Refills the class-ID table and the class-to-ID list from the registered engine classes.
    virtual void RebuildClassIDToScriptingClass();
    // Always 0: nothing in the player asks for another answer.
    virtual int ScriptingBackendQuery() const;

    // The wrapper class of a registered engine class ID (its own, else its nearest base's).
    ScriptingClassPtr ClassIDToScriptingClass(int classID) const;
    // The engine class ID whose own wrapper class this is, -1 when none (a game script's class).
    int ScriptingClassToClassID(ScriptingClassPtr klass) const;
    // A new uninitialised managed object of the class; null for a null class.
    ScriptingObjectPtr CreateScriptingObject(ScriptingClassPtr klass) const;

    // Script-cache registry (the process-wide one of the script caches; the manager keeps no map
    // of its own): the cache of a script-class hash, or null.
    MonoScriptCache* FindScriptCache(uint32_t hash) const;
    // Stores the cache for its hash unless one is there already; returns the registered cache.
    MonoScriptCache* RegisterScriptCache(MonoScriptCache* cache);
    // The hash must be registered: erases and destroys its cache when its count is at most 1.
    void ReleaseScriptCache(uint32_t hash);

    const CommonScriptingClasses& GetCommonClasses() const { return m_CommonClasses; }
    const ScriptSet& GetScripts() const { return m_Scripts; }
    // Builds (the builder) and tests fill the script set directly.
    ScriptSet& GetScriptsForWriting() { return m_Scripts; }
    const std::vector<ClassIDPair>& GetClassToClassIDList() const { return m_ClassToClassID; }
    size_t GetClassIDTableSize() const { return m_ClassIDToClass.size(); }

protected:
    // Points the process-wide table pointer at this manager's table.
    void PublishClassIDTable();

    ScriptSet m_Scripts;
    CommonScriptingClasses m_CommonClasses;
    std::vector<ScriptingClassPtr> m_ClassIDToClass;
    std::vector<ClassIDPair> m_ClassToClassID;
};

// The class-ID table's first element, refreshed at every rebuild (null before the first).
ScriptingClassPtr const* GetClassIDToScriptingClassTable();

