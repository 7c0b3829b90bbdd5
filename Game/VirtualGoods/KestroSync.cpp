/*
 * Runs one sync between a cloud document from the bundle and the device's balances.
 * KestroSync::Initialize makes sure the settings are loaded, creates a runner object and raises
 * the start events; the runner counts frames down, ends the metadata sync, then the state sync,
 * and destroys its object. The end of the state sync builds both documents, asks the resolver
 * which to keep, and raises either the finished or the failed event. KestroHighway::Initialize
 * loads the same shared settings, so a KestroSync::Initialize that comes after it uses them
 * without a second read.
 */
#include "Game/VirtualGoods/KestroSync.h"

#include "Game/GameClasses.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Game/VirtualGoods/KestroLevelUp.h"
#include "Game/VirtualGoods/KestroUtils.h"
#include "Game/VirtualGoods/StoreInventory.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/KestroBridge.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/SettingsFile.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/GameObject.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

namespace KestroKit::Highway
{
namespace
{
constexpr const char* kHighwayNamespace = "Kestro.Highway";
constexpr const char* kServicesSettingsFile = "KestroServices.settings";
constexpr long kMostStateSyncFrames = 100000;

// Made by the first DefaultResolver call and reused afterwards; KestroSync::ResetForTesting leaves
// it in place. KestroSync registers it as a static field, so the managed runtime knows of this
// reference.
StateConflictResolver* s_DefaultResolver = nullptr;
// Set once either Initialize has loaded the settings. KestroSync::Initialize tests it,
// KestroHighway::Initialize only sets it.
bool s_SettingsRead = false;

// With no listeners there is nothing to invoke, so a null delegate returns at once. A listener's
// exception comes back through the out parameter and is raised again here, which ends the caller's
// remaining steps too.
void RaiseSyncEvent(Managed::DelegateObject* handlers, void** args)
{
    if (handlers == nullptr)
        return;
    Managed::ExceptionObject* exception = nullptr;
    Managed::DelegateInvoke(handlers, args, &exception);
    if (exception != nullptr)
        Managed::Raise(exception);
}

Managed::List<Managed::StringObject*>* NewTextList()
{
    return static_cast<Managed::List<Managed::StringObject*>*>(
        Managed::ListNew(Managed::ClassOf<Managed::List<Managed::StringObject*>>(), 0));
}

void AddText(Managed::List<Managed::StringObject*>* list, const char* text)
{
    // ListAdd takes the address of the element. The element of this list is a string reference, so
    // it gets the address of the local pointer, not the string itself.
    Managed::StringObject* value = Managed::StringNew(text);
    Managed::ListAdd(list, &value);
}

// The default resolver's body: the cloud's document wins.
StateDocument* KeepRemote(StateDocument* remoteState, StateDocument*, StateDocument*)
{
    // Hands back the same pointer it was given. FinishStateSync compares pointers, so a new
    // document with equal contents would count as neither choice.
    return remoteState;
}

// Gives the static KeepRemote a managed class, because DefaultResolver looks the method up by name
// in a class record. The name registered here and the one asked for there must stay equal.
struct KestroSyncDefaults : Managed::ObjectHeader
{
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<KestroSyncDefaults>(kGameAssemblyFileName, kHighwayNamespace, "<>c__KestroSyncDefaults",
                                                  nullptr, Managed::kTypeAttrSealed)
            .Method<&KeepRemote>("KeepRemote", Managed::kMethodPublic | Managed::kMethodStatic)
            .Done();
    }
};

// Splits the name at '/' and refuses a part that is exactly "..", as well as an empty or absolute
// name. "data/cloud.json" and "a..b" pass, "data/../x" and "/x" do not.
bool IsPlainBundleFileName(const std::string& name)
{
    if (name.empty() || name.front() == '/')
        return false;
    std::stringstream parts(name);
    for (std::string part; std::getline(parts, part, '/');)
        if (part == "..")
            return false;
    return true;
}

// The file's whole text; false when it cannot be opened.
bool ReadWholeFile(const std::string& path, std::string& out)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream text;
    text << file.rdbuf();
    out = text.str();
    // An empty file returns true with empty text: inserting an empty buffer marks the output
    // stream as failed, not the file stream. It is then up to the JSON parse to judge the text.
    return !file.bad();
}

// The keys of remote whose values differ from current's, with remote's values.
JSONObject DifferenceOf(const JSONObject& remote, const JSONObject& current)
{
    // Walks only remote's top-level keys, so a key found only in current is absent from the
    // result. Values are compared and copied whole: with remote "balances" {a:5, b:1} and current
    // {a:3, b:1}, the difference holds all of {a:5, b:1}, not just a.
    JSONObject diff = JSONObject::NewObject();
    for (const std::string& key : remote.Value().getMemberNames())
        if (!current.HasField(key.c_str()) || current.GetField(key.c_str()).Value() != remote.GetField(key.c_str()).Value())
            diff.SetField(key.c_str(), remote.GetField(key.c_str()));
    return diff;
}

// The log and the event carry the same text. Callers return right after it, so one state sync
// raises the failed or the finished event, not both.
void FailStateSync(StateSyncErrorCode code, const std::string& line)
{
    KestroUtils::LogError(KestroSync::TAG, line);
    ZazarovIvuvov::RaiseStateSyncFailed(code, Managed::StringNew(line.c_str()));
}
} // namespace

// An enum cannot have a static member function, so the overload is picked by the pointer's type.
// The argument is unnamed and its value is not used.
void RegisterManagedClass(MetaDataSyncErrorCode*)
{
    Managed::ClassBuilder<MetaDataSyncErrorCode>(kGameAssemblyFileName, kHighwayNamespace, "MetaDataSyncErrorCode").Done();
}

void RegisterManagedClass(StateSyncErrorCode*)
{
    Managed::ClassBuilder<StateSyncErrorCode>(kGameAssemblyFileName, kHighwayNamespace, "StateSyncErrorCode").Done();
}

// Takes the JSON by value and moves it in. FinishStateSync passes its own variables, which are
// copied on the way, so it can still read remote after the document is made.
StateDocument* StateDocument::New(JSONObject json)
{
    auto* document = static_cast<StateDocument*>(Managed::ObjectNewConstructed(Managed::ClassOf<StateDocument>()));
    document->m_Json = std::move(json);
    return document;
}

void StateDocument::RegisterManagedClass()
{
    Managed::ClassBuilder<StateDocument>(kGameAssemblyFileName, kHighwayNamespace, "StateDocument").Done();
}

StateDocument* StateConflictResolver::Invoke(StateDocument* remoteState, StateDocument* currentState,
                                             StateDocument* stateDiff)
{
    // The order must match the delegate's signature: remote, current, difference. All three are
    // objects, so a swap would compile and go unnoticed.
    void* args[] = {remoteState, currentState, stateDiff};
    Managed::ExceptionObject* exception = nullptr;
    Managed::ObjectHeader* chosen = Managed::DelegateInvoke(this, args, &exception);
    if (exception != nullptr)
        Managed::Raise(exception);
    return static_cast<StateDocument*>(chosen);
}

void StateConflictResolver::RegisterManagedClass()
{
    Managed::ClassBuilder<StateConflictResolver>(kGameAssemblyFileName, kHighwayNamespace, "StateConflictResolver",
                                                 Managed::Corlib().m_MulticastDelegate,
                                                 Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

void ZazarovIvuvov::RaiseMetaDataSyncStarted()
{
    RaiseSyncEvent(OnMetaDataSyncStarted, nullptr);
}

void ZazarovIvuvov::RaiseMetaDataSyncFailed(MetaDataSyncErrorCode errorCode, Managed::StringObject* message)
{
    // A value type goes in by its address, an object reference as the pointer itself. Passing the
    // enum by value or the string by address would make the listeners read the wrong memory.
    void* args[] = {&errorCode, message};
    RaiseSyncEvent(OnMetaDataSyncFailed, args);
}

void ZazarovIvuvov::RaiseMetaDataSyncFinished(Managed::List<Managed::StringObject*>* changedComponents)
{
    void* args[] = {changedComponents};
    RaiseSyncEvent(OnMetaDataSyncFinished, args);
}

void ZazarovIvuvov::RaiseStateSyncStarted()
{
    RaiseSyncEvent(OnStateSyncStarted, nullptr);
}

void ZazarovIvuvov::RaiseStateSyncFailed(StateSyncErrorCode errorCode, Managed::StringObject* message)
{
    void* args[] = {&errorCode, message};
    RaiseSyncEvent(OnStateSyncFailed, args);
}

void ZazarovIvuvov::RaiseStateSyncFinished(Managed::List<Managed::StringObject*>* changedComponents,
                                           Managed::List<Managed::StringObject*>* failedComponents)
{
    void* args[] = {changedComponents, failedComponents};
    RaiseSyncEvent(OnStateSyncFinished, args);
}

// Drops all listeners of the six events. KestroSync::ResetForTesting does not touch them, so a
// test that needs both states reset calls both methods.
void ZazarovIvuvov::ResetForTesting()
{
    OnMetaDataSyncStarted = nullptr;
    OnMetaDataSyncFailed = nullptr;
    OnMetaDataSyncFinished = nullptr;
    OnStateSyncStarted = nullptr;
    OnStateSyncFailed = nullptr;
    OnStateSyncFinished = nullptr;
}

void ZazarovIvuvov::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<ZazarovIvuvov>(kGameAssemblyFileName, kHighwayNamespace, "ZazarovIvuvov")
        .StaticField("OnMetaDataSyncStarted", &ZazarovIvuvov::OnMetaDataSyncStarted)
        .StaticField("OnMetaDataSyncFailed", &ZazarovIvuvov::OnMetaDataSyncFailed)
        .StaticField("OnMetaDataSyncFinished", &ZazarovIvuvov::OnMetaDataSyncFinished)
        .StaticField("OnStateSyncStarted", &ZazarovIvuvov::OnStateSyncStarted)
        .StaticField("OnStateSyncFailed", &ZazarovIvuvov::OnStateSyncFailed)
        .StaticField("OnStateSyncFinished", &ZazarovIvuvov::OnStateSyncFinished)
        .Done();
}

void KestroHighway::Initialize()
{
    if (s_Initialized)
    {
        KestroUtils::LogError(TAG, "KestroHighway is already initialized.");
        return;
    }
    KestroUtils::LogDebug(TAG, "KestroHighway Initializing ...");
    // Loads even when KestroSync::Initialize has already read the file, and replaces the shared
    // settings. A runner already counting keeps its copied frame count, while the cloud file's
    // name is read from the settings only at the end of the sync.
    KestroServicesSettings::Current() = KestroServicesSettings::Load(Foundation::Bundle::Main().Path());
    s_SettingsRead = true;
    s_Initialized = true;
}

void KestroHighway::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<KestroHighway>(kGameAssemblyFileName, kHighwayNamespace, "KestroHighway")
        .StaticField("s_Initialized", &KestroHighway::s_Initialized, kFieldPrivate)
        .Method<&KestroHighway::Initialize>("Initialize", kMethodPublic | kMethodStatic)
        .Done();
}

KestroServicesSettings KestroServicesSettings::Load(const std::string& bundlePath)
{
    KestroServicesSettings settings;
    const std::string path = bundlePath + "/" + kServicesSettingsFile;
    // Opening the file first tells a missing one from an unreadable one: a missing file gives the
    // defaults without a log line, a file that exists but fails to load is logged.
    std::ifstream probe(path);
    if (!probe)
        return settings;
    probe.close();

    Foundation::SettingsFile file;
    std::string error;
    if (!file.Load(path.c_str(), &error))
    {
        KestroUtils::LogError(KestroHighway::TAG,
                              std::string(kServicesSettingsFile) + " not read (" + error + "); the defaults stay.");
        return settings;
    }
    settings.syncEnabled = file.GetBool("SyncEnabled", settings.syncEnabled);
    if (file.Has("StateSyncFrames"))
    {
        // The fallback of -1 lies outside the accepted range, so an entry that makes GetInt fall
        // back ends in the error branch. 0 and 100000 are taken, 100001 is refused rather than cut
        // to the limit; the range also keeps the cast to int32_t lossless.
        const long frames = file.GetInt("StateSyncFrames", -1);
        if (frames < 0 || frames > kMostStateSyncFrames)
            KestroUtils::LogError(KestroHighway::TAG, std::string(kServicesSettingsFile) + ": StateSyncFrames \"" +
                                                          file.GetString("StateSyncFrames") +
                                                          "\" is no frame count from 0 to 100000; 30 stays.");
        else
            settings.stateSyncFrames = static_cast<int32_t>(frames);
    }
    settings.cloudState = file.GetString("CloudState");
    settings.facebookLoggedIn = file.GetBool("FacebookLoggedIn", settings.facebookLoggedIn);
    return settings;
}

KestroServicesSettings& KestroServicesSettings::Current()
{
    // Built on the first call and shared by reference, so assigning to Current() changes what
    // holders of the reference see.
    static KestroServicesSettings s_Current;
    return s_Current;
}

void KestroSync::Initialize(bool metaDataSync, bool stateSync)
{
    if (s_Initialized)
    {
        KestroUtils::LogError(TAG, "KestroSync is already initialized.");
        return;
    }
    // Set before the early return below, so a call that starts nothing still uses up the one
    // start: after Initialize(false, false), Initialize(true, true) only logs an error.
    s_Initialized = true;
    // A resolver the game installed before this call is kept.
    if (CurrentStateConflictResolver == nullptr)
        CurrentStateConflictResolver = DefaultResolver();
    if (!s_SettingsRead)
    {
        KestroServicesSettings::Current() = KestroServicesSettings::Load(Foundation::Bundle::Main().Path());
        s_SettingsRead = true;
    }
    const KestroServicesSettings& settings = KestroServicesSettings::Current();
    if (!settings.syncEnabled || (!metaDataSync && !stateSync))
    {
        KestroUtils::LogDebug(TAG, "KestroSync: no sync to run.");
        return;
    }
    KestroUtils::LogDebug(TAG, "KestroSync Initializing ...");

    OrvexEngine::Ref<OrvexEngine::GameObject> runnerObject = OrvexEngine::GameObject::New(Managed::StringNew("KestroSync"));
    // Keeps the runner alive across scene loads. Destroyed with its scene, it would stop counting
    // and the end events would not come.
    OrvexEngine::Object::DontDestroyOnLoad(OrvexEngine::Ref<OrvexEngine::Object>(runnerObject.Get()));
    OrvexEngine::Ref<KestroSyncRunner> runner = runnerObject->AddComponent<KestroSyncRunner>();
    runner->m_FramesLeft = settings.stateSyncFrames;

    // Both flags are set before the first event, so a listener already sees IsSyncing() true. The
    // runner exists by then too, so a listener that raises and leaves this method does not stop
    // the countdown.
    s_MetaSyncRunning = metaDataSync;
    s_StateSyncRunning = stateSync;
    if (metaDataSync)
        ZazarovIvuvov::RaiseMetaDataSyncStarted();
    if (stateSync)
        ZazarovIvuvov::RaiseStateSyncStarted();
}

StateConflictResolver* KestroSync::DefaultResolver()
{
    // The delegate's target is null because KeepRemote is static.
    if (s_DefaultResolver == nullptr)
        s_DefaultResolver = static_cast<StateConflictResolver*>(Managed::DelegateNew(
            Managed::ClassOf<StateConflictResolver>(), nullptr,
            Internal::DeclaredMethod(Managed::ClassOf<KestroSyncDefaults>(), "KeepRemote")));
    return s_DefaultResolver;
}

// Builds the document in the cloud's shape, for example
// {"balances":{...},"progression":{"levels":{"mainLevel":{"played":3}}}}. If the bridge fails or
// its text is no JSON object, "balances" is an empty object, so the key is present in either case.
JSONObject KestroSync::CurrentState()
{
    JSONObject state = JSONObject::NewObject();
    JSONObject balances = JSONObject::NewObject();
    char* text = nullptr;
    if (kestroSync_GetItemsBalances(&text) == KESTRO_SUCCESS && text != nullptr)
    {
        JSONObject parsed;
        if (JSONObject::Parse(text, parsed) && parsed.IsObject())
            balances = std::move(parsed);
    }
    // The buffer belongs to the caller and is released whether or not it was parsed; free accepts
    // null.
    free(text);
    state.SetField("balances", std::move(balances));

    // Stays 0 when there is no initial world or it has no such level. The world is tested before
    // GetLevel is called.
    int32_t played = 0;
    if (LevelUp::KestroLevelUp::s_InitialWorld != nullptr)
        if (LevelUp::Level* level = LevelUp::KestroLevelUp::GetLevel(Managed::StringNew("mainLevel")))
            played = level->m_TimesPlayed;
    JSONObject mainLevel = JSONObject::NewObject();
    mainLevel.SetField("played", JSONObject(played));
    JSONObject levels = JSONObject::NewObject();
    levels.SetField("mainLevel", std::move(mainLevel));
    JSONObject progression = JSONObject::NewObject();
    progression.SetField("levels", std::move(levels));
    state.SetField("progression", std::move(progression));
    return state;
}

void KestroSync::FinishMetaDataSync()
{
    if (!s_MetaSyncRunning)
        return;
    // Cleared before the event, so a listener sees this sync as ended and a repeated call raises
    // nothing. The list is empty: no component is reported as changed.
    s_MetaSyncRunning = false;
    ZazarovIvuvov::RaiseMetaDataSyncFinished(NewTextList());
}

void KestroSync::FinishStateSync()
{
    if (!s_StateSyncRunning)
        return;
    // Cleared first, so each early return below leaves the sync ended.
    s_StateSyncRunning = false;
    Managed::List<Managed::StringObject*>* changed = NewTextList();
    Managed::List<Managed::StringObject*>* failed = NewTextList();

    const std::string cloudName = KestroServicesSettings::Current().cloudState;
    // Having no cloud document is no failure: the finished event comes with two empty lists.
    if (cloudName.empty())
    {
        ZazarovIvuvov::RaiseStateSyncFinished(changed, failed);
        return;
    }
    std::string text;
    if (!IsPlainBundleFileName(cloudName) || !ReadWholeFile(Foundation::Bundle::Main().Path() + "/" + cloudName, text))
    {
        FailStateSync(STATE_BAD_CLOUD_STATE,
                      "The cloud state \"" + cloudName + "\" is not a file of the bundle; the device's state stays.");
        return;
    }
    JSONObject remote;
    std::string error;
    // Text such as 5 or [1,2] can be valid JSON, but has no named members to compare, so it is
    // refused along with text that does not parse.
    if (!JSONObject::Parse(text, remote, &error) || !remote.IsObject())
    {
        FailStateSync(STATE_BAD_CLOUD_STATE,
                      "The cloud state \"" + cloudName + "\" is no JSON object; the device's state stays.");
        return;
    }

    JSONObject current = CurrentState();
    // Whole documents are compared. Equal balances with another "played" count, or without
    // "progression", still differ and go to the resolver, although only balances can be applied.
    if (remote.Value() == current.Value())
    {
        ZazarovIvuvov::RaiseStateSyncFinished(changed, failed);
        return;
    }

    StateDocument* remoteDocument = StateDocument::New(remote);
    StateDocument* currentDocument = StateDocument::New(current);
    StateDocument* diffDocument = StateDocument::New(DifferenceOf(remote, current));
    // The game may have set the resolver back to null since Initialize.
    StateConflictResolver* resolver =
        CurrentStateConflictResolver != nullptr ? CurrentStateConflictResolver : DefaultResolver();
    void* args[] = {remoteDocument, currentDocument, diffDocument};
    Managed::ExceptionObject* exception = nullptr;
    // Invoked directly instead of through StateConflictResolver::Invoke, which would raise the
    // exception again; here it has to become a failed event.
    auto* chosen = static_cast<StateDocument*>(Managed::DelegateInvoke(resolver, args, &exception));
    if (exception != nullptr)
    {
        FailStateSync(STATE_UPDATE_STATE_ERROR, "The state conflict resolver failed; the device's state stays.");
        return;
    }

    if (chosen == remoteDocument)
    {
        // Checked only once the remote document is chosen. A cloud document without "balances"
        // therefore still finishes normally when the resolver keeps the current one.
        const JSONObject& balances = remote.GetField("balances");
        if (!balances.IsObject())
        {
            FailStateSync(STATE_BAD_CLOUD_STATE, "The cloud state \"" + cloudName +
                                                     "\" holds no \"balances\" object; the device's state stays.");
            return;
        }
        // The restore must both return success and set this flag. Starting at 0, it counts as
        // refused if the bridge leaves it unwritten.
        uint8_t applied = 0;
        if (kestroSync_ResetAllItemsBalances(balances.Print().c_str(), &applied) != KESTRO_SUCCESS || applied == 0)
        {
            FailStateSync(STATE_UPDATE_STATE_ERROR,
                          "The cloud state's balances were refused; the device's state stays.");
            return;
        }
        // Comes before the finished event, so its listeners find the restored balances in the
        // inventory cache.
        StoreInventory::RefreshLocalInventory();
        AddText(changed, "balances");
    }
    else if (chosen != currentDocument)
        KestroUtils::LogError(TAG, "The state conflict resolver chose neither document; the device's state stays.");
    // Reached when the remote was applied, the current kept, or neither chosen (null or the
    // difference, for example). Only the first puts "balances" in the changed list.
    ZazarovIvuvov::RaiseStateSyncFinished(changed, failed);
}

// Puts the settings back to their defaults and marks them unread, so the next Initialize loads the
// file again and installs the default resolver.
void KestroSync::ResetForTesting()
{
    s_Initialized = false;
    s_MetaSyncRunning = false;
    s_StateSyncRunning = false;
    s_SettingsRead = false;
    KestroHighway::s_Initialized = false;
    KestroServicesSettings::Current() = KestroServicesSettings();
    CurrentStateConflictResolver = nullptr;
}

void KestroSync::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<KestroSync>(kGameAssemblyFileName, kHighwayNamespace, "KestroSync")
        .StaticField("CurrentStateConflictResolver", &KestroSync::CurrentStateConflictResolver)
        .StaticField("s_DefaultResolver", &s_DefaultResolver, kFieldPrivate)
        .Method<&KestroSync::Initialize>("Initialize", kMethodPublic | kMethodStatic)
        .Done();
}

void KestroSyncRunner::Update()
{
    // Decrements before testing: 30 ends on the 30th Update, while 1 and 0 both end on the first.
    if (--m_FramesLeft > 0)
        return;
    // Each method tests its own flag, so a sync that was not asked for is skipped here. If a
    // listener raises, Destroy is not reached; the count is already at or below 0, so a further
    // Update comes back here and passes over what has ended.
    KestroSync::FinishMetaDataSync();
    KestroSync::FinishStateSync();
    OrvexEngine::Object::Destroy(OrvexEngine::Ref<OrvexEngine::Object>(get_gameObject().Get()));
}

void KestroSyncRunner::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<KestroSyncRunner>(kGameAssemblyFileName, kHighwayNamespace, "KestroSyncRunner",
                                   ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_FramesLeft", &KestroSyncRunner::m_FramesLeft, kFieldPrivate | kFieldNotSerialized)
        .Method<&KestroSyncRunner::Update>("Update", kMethodPrivate)
        .Done();
}
} // namespace KestroKit::Highway
