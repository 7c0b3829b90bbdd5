/*
 * Keeps one manager alive across scenes and has its save components read and write their files.
 * Awake claims the shared instance; EnsureStarted then collects the components, checks their keys
 * and loads their files, once, whether Start, a first save or an early read sets it off. Saves
 * pass through MaySave, which runs that sequence first and refuses if the key check failed. The
 * components do the file work themselves and get a file name built here from prefix, key and
 * extension.
 */
#include "Game/Progression/SaveDataManager.h"

#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponent.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Convert.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"

#include <string>
#include <unistd.h>
#include <vector>

cSaveDataManager* cSaveDataManager::m_Instance = nullptr;
cStaticEvent<> cSaveDataManager::OnGameDataSaved;
cStaticEvent<> cSaveDataManager::OnGameDataLoaded;

namespace
{
// A null text and one of length zero both give the fallback, so a field left blank in a scene
// behaves like one never set.
std::string TextOr(Managed::StringObject* text, const char* fallback)
{
    return text != nullptr && text->m_Length > 0 ? Managed::StringToUTF8(text) : std::string(fallback);
}

void LogError(const std::string& text)
{
    OrvexEngine::Debug::LogError(Managed::StringNew(text.c_str()));
}
} // namespace

void cSaveDataManager::Awake()
{
    // Tested before the instance check because both paths below need it: a manager without a live
    // engine object can neither be destroyed nor kept across scenes, but it can still become the
    // instance.
    const bool hasObject = static_cast<bool>(OrvexEngine::Ref<cSaveDataManager>(this));
    if (m_Instance != nullptr && m_Instance != this)
    {
        // at once: a copy left to the end of the frame would start, load the files and import again
        if (hasObject)
            OrvexEngine::Object::DestroyImmediate(get_gameObject());
        return;
    }
    // a setting of the runtime's serializer, set before anything is serialized
    Managed::Environment::SetEnvironmentVariable(Managed::StringNew("MONO_REFLECTION_SERIALIZER"), Managed::StringNew("yes"));
    // The first manager to wake keeps the instance. Start and LoadBeforeFirstRead go by this
    // pointer, so it has to be set before either runs.
    m_Instance = this;
    if (hasObject)
        OrvexEngine::Object::DontDestroyOnLoad(get_gameObject());
}

void cSaveDataManager::Start()
{
    // only the instance registers, loads and imports
    if (m_Instance != this)
        return;
    EnsureStarted();
    // whether or not the keys were usable
    StartImportSaveData();
}

void cSaveDataManager::StartImportSaveData()
{
    // a manager made without its game object (tests) has nothing to run a coroutine on
    if (OrvexEngine::Ref<cSaveDataManager>(this))
        StartCoroutine(ImportSaveData());
}

void cSaveDataManager::EnsureStarted()
{
    if (m_KeysChecked)
        return;
    // Set before the work, not after it: a save asked for while the files load comes back here
    // through MaySave and must return at once instead of loading again. m_KeysValid is already
    // known by then, so such a save gets the right answer.
    m_KeysChecked = true;
    RegisterSaveDataComponents();
    m_KeysValid = CheckForDuplicates();
    if (m_KeysValid)
        LoadSaveGame();
}

void cSaveDataManager::LoadBeforeFirstRead()
{
    cSaveDataManager* manager = m_Instance;
    // m_Loaded also covers a load called directly through LoadSaveGame, which does not set
    // m_KeysChecked; reading the files again here would replace the records in use.
    if (manager == nullptr || manager->m_KeysChecked || manager->m_Loaded)
        return;
    manager->RegisterSaveDataComponents();
    // a component not yet awake would make its record afresh over the loaded one
    Managed::Array<cSaveDataComponent*>* components = manager->m_SaveDataComponents;
    if (components == nullptr || components->m_Length == 0)
        return;
    // One component without a record is enough to put the load off. Nothing is marked as checked
    // in that case, so the next read tries again and Start still does the work at the latest.
    for (int i = 0; i < components->m_Length; ++i)
        if ((*components)[i] != nullptr && (*components)[i]->m_SaveData == nullptr)
            return;
    manager->EnsureStarted();
}

void cSaveDataManager::RegisterSaveDataComponents()
{
    // The component list is taken once. A component added to the object after this is not saved,
    // loaded or found by key.
    if (m_RegistrationComplete)
        return;
    if (OrvexEngine::Ref<cSaveDataManager>(this))
        m_SaveDataComponents = GetComponents<cSaveDataComponent>();
    m_RegistrationComplete = true;
}

// Stops at the first bad key, so one call logs at most one error. With the keys "player",
// "missions", "player" the third component is reported; the first two are already in the seen
// list. No components at all counts as valid.
bool cSaveDataManager::CheckForDuplicates()
{
    if (m_SaveDataComponents == nullptr)
        return true;
    std::vector<std::string> seen;
    for (int i = 0; i < m_SaveDataComponents->m_Length; ++i)
    {
        cSaveDataComponent* component = (*m_SaveDataComponents)[i];
        if (component == nullptr)
            continue;
        // A null key is treated as an empty one and fails below. Empty keys never enter the seen
        // list, so two of them are reported as a missing key, not as a duplicate.
        const std::string key = component->m_SaveKey != nullptr ? Managed::StringToUTF8(component->m_SaveKey) : std::string();
        bool duplicate = false;
        for (const std::string& earlier : seen)
            duplicate = duplicate || earlier == key;
        if (duplicate)
        {
            LogError("A duplicate save game component with game key " + key + " has been found");
            return false;
        }
        if (key.empty())
        {
            LogError("Save Data must have a key set");
            return false;
        }
        seen.push_back(key);
    }
    return true;
}

bool cSaveDataManager::MaySave()
{
    // a save asked for before the manager's Start (another script's Start) loads first, so it
    // never writes the defaults over the stored files
    EnsureStarted();
    if (m_KeysValid)
        return true;
    // a save now would put defaults over the stored progress
    if (!m_ReportedBlockedSave)
        LogError("Save data is not written: the save keys are not valid");
    m_ReportedBlockedSave = true;
    return false;
}

// The component must not be null; the callers here check that first. The key is the part that
// differs between components of one manager, which is why duplicate keys would make two of them
// share a file.
Managed::StringObject* cSaveDataManager::GetFileName(cSaveDataComponent* component)
{
    const std::string key = component->m_SaveKey != nullptr ? Managed::StringToUTF8(component->m_SaveKey) : std::string();
    const std::string name = TextOr(m_SaveFilePrefix, "qvsvg01") + "_" + key + "." + TextOr(m_FileExtension, "qvg");
    return Managed::StringNew(name.c_str());
}

// The event follows the last component, so a listener runs after each one has been asked to write.
// A blocked save returns before it and raises nothing; the overloads for a single component do not
// raise it either.
void cSaveDataManager::SaveGame()
{
    if (!MaySave())
        return;
    // a component that cannot be written has logged it; the others are still saved
    if (m_SaveDataComponents != nullptr)
        for (int i = 0; i < m_SaveDataComponents->m_Length; ++i)
            if (cSaveDataComponent* component = (*m_SaveDataComponents)[i])
                component->SaveFile(GetFileName(component));
    OnGameDataSaved.Raise();
}

void cSaveDataManager::SaveGame(cSaveDataComponent* component)
{
    if (component != nullptr && MaySave())
        component->SaveFile(GetFileName(component));
}

// An unknown key does nothing and logs nothing. The lookup comes before MaySave, so it sees the
// components registered up to that point.
void cSaveDataManager::SaveGame(Managed::StringObject* key)
{
    if (cSaveDataComponent* component = GetSaveDataComponent(key))
        SaveGame(component);
}

void cSaveDataManager::LoadSaveGame()
{
    // Set before the first file is read, so that a record read during the load does not start
    // another load through LoadBeforeFirstRead.
    m_Loaded = true;
    if (m_SaveDataComponents != nullptr)
        for (int i = 0; i < m_SaveDataComponents->m_Length; ++i)
            LoadSaveGame((*m_SaveDataComponents)[i]);
    OnGameDataLoaded.Raise();
}

// With neither file on disk the component is left alone and keeps the record it already has, as on
// a first launch.
void cSaveDataManager::LoadSaveGame(cSaveDataComponent* component)
{
    if (component == nullptr)
        return;
    Managed::StringObject* fileName = GetFileName(component);
    const std::string path = cSaveDataComponent::PersistentPath(fileName);
    // (a session's file alone holds what was earned while the record could not be read)
    if (::access(path.c_str(), F_OK) == 0 || ::access(cSaveDataComponent::SessionPath(path).c_str(), F_OK) == 0)
        component->LoadFile(fileName);
}

void cSaveDataManager::LoadSaveGame(Managed::StringObject* key)
{
    if (cSaveDataComponent* component = GetSaveDataComponent(key))
        LoadSaveGame(component);
}

// Does not ask MaySave, so deleting works even when the key check failed. No event is raised.
void cSaveDataManager::DeleteSave()
{
    if (m_SaveDataComponents != nullptr)
        for (int i = 0; i < m_SaveDataComponents->m_Length; ++i)
            if (cSaveDataComponent* component = (*m_SaveDataComponents)[i])
                component->DeleteFile(GetFileName(component));
}

// Compares the text of the keys, not the string objects, and returns the first match. Gives null
// for a null key, for an unknown one and before the components are registered.
cSaveDataComponent* cSaveDataManager::GetSaveDataComponent(Managed::StringObject* key)
{
    if (key == nullptr || m_SaveDataComponents == nullptr)
        return nullptr;
    const std::string wanted = Managed::StringToUTF8(key);
    for (int i = 0; i < m_SaveDataComponents->m_Length; ++i)
    {
        cSaveDataComponent* component = (*m_SaveDataComponents)[i];
        if (component != nullptr && component->m_SaveKey != nullptr && Managed::StringToUTF8(component->m_SaveKey) == wanted)
            return component;
    }
    return nullptr;
}

void cSaveDataManager::RegisterManagedClass()
{
    using M = cSaveDataManager;
    // Marks the fields that describe this session. They must start afresh with each launch, while
    // the prefix and extension below stay serialized because they are set up in the scene.
    const uint16_t notSerialized = Managed::kFieldPrivate | Managed::kFieldNotSerialized;
    Managed::ClassBuilder<M>(kGameAssemblyFileName, "", "cSaveDataManager", Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_SaveDataComponents", &M::m_SaveDataComponents, notSerialized)
        .Field("m_SaveFilePrefix", &M::m_SaveFilePrefix)
        .Field("m_FileExtension", &M::m_FileExtension)
        .Field("m_RegistrationComplete", &M::m_RegistrationComplete, notSerialized)
        .Field("m_KeysChecked", &M::m_KeysChecked, notSerialized)
        .Field("m_KeysValid", &M::m_KeysValid, notSerialized)
        .Field("m_ReportedBlockedSave", &M::m_ReportedBlockedSave, notSerialized)
        .StaticField("m_Instance", &M::m_Instance, Managed::kFieldPrivate)
        .Method<&M::Awake>("Awake", Managed::kMethodPrivate)
        .Method<&M::Start>("Start", Managed::kMethodPrivate)
        .Method<static_cast<void (M::*)()>(&M::SaveGame)>("SaveGame")
        .Method<static_cast<void (M::*)()>(&M::LoadSaveGame)>("LoadSaveGame")
        .Method<&M::DeleteSave>("DeleteSave")
        .Method<&M::GetSaveDataComponent>("GetSaveDataComponent")
        .Method<&M::StartImportSaveData>("StartImportSaveData")
        .Done();
}

// Does nothing when no manager has woken yet.
void cSaveGame_Trigger::SaveGame()
{
    if (cSaveDataManager* manager = cSaveDataManager::GetInstance())
        manager->SaveGame();
}

void cSaveGame_Trigger::RegisterManagedClass()
{
    Managed::ClassBuilder<cSaveGame_Trigger>(kGameAssemblyFileName, "", "cSaveGame_Trigger", Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .Method<&cSaveGame_Trigger::SaveGame>("SaveGame")
        .Done();
}
