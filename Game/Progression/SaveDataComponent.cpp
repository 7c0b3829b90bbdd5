/*
 * Keeps a component's saved record, writes and reads it as a file, and exchanges it with the
 * database as Base64 text. What differs between kinds of record comes from hooks found by class.
 * Loading deals with two files: the record, and a session file beside it for progress made while
 * the record cannot be used. LoadFile sets m_SavesToSession, and SaveFile follows it, so loading
 * has to come before saving. A downloaded record is held apart from the live one until it replaces
 * it, at once or on request.
 */
#include "Game/Progression/SaveDataComponent.h"

#include "Game/GameClasses.h"
#include "Game/Progression/SaveData.h"
#include "Game/Progression/SaveDataManager.h"
#include "Game/Social/QVDatabaseController.h"
#include "Platform/ManagedRuntime/Base64.h"
#include "Platform/ManagedRuntime/BinaryFormatter.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/PlatformServices/Files/AtomicFileWrite.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace
{
// No record comes near this; a larger file is not read into memory.
constexpr long kMaxSaveFileSize = 16L << 20;

// The table is built on first use, so hooks can be registered before this file's globals would
// have been set up.
std::unordered_map<const Managed::ClassRecord*, const cSaveDataComponentHooks*>& HookTable()
{
    static std::unordered_map<const Managed::ClassRecord*, const cSaveDataComponentHooks*> s_Table;
    return s_Table;
}

void LogText(void (*log)(Managed::ObjectHeader*), const std::string& text)
{
    log(Managed::StringNew(text.c_str()));
}

// The events take plain functions; target is the component that LinkToDBSync passed to Add, which
// makes the cast valid.
void UploadHandler(Managed::ObjectHeader* target, Managed::DictionaryObject* gameData)
{
    static_cast<cSaveDataComponent*>(target)->OnDatabaseUploadGameData(gameData);
}

void DownloadHandler(Managed::ObjectHeader* target, Managed::DictionaryObject* gameData)
{
    static_cast<cSaveDataComponent*>(target)->OnDatabaseDownloadGameData(gameData);
}

// Any error but ENOENT counts as existing. A path that access rights hide is then read and refused
// by LoadFile, not mistaken for a first start. Using lstat, a link whose target is gone exists
// too.
bool PathExists(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

// Moves a refused file out of the way of the next save, keeping its bytes.
void MoveAside(const std::string& path)
{
    for (int n = 0; n < 1000; ++n)
    {
        // The names run .broken, .broken1, .broken2 and so on. A taken name is skipped because
        // rename would replace the file kept there earlier.
        const std::string candidate = path + ".broken" + (n == 0 ? std::string() : std::to_string(n));
        if (PathExists(candidate))
            continue;
        if (std::rename(path.c_str(), candidate.c_str()) != 0)
            LogText(&OrvexEngine::Debug::LogError,
                    "Save file " + path + " could not be moved to " + candidate + ": " + std::strerror(errno));
        // One free name is tried; a rename that fails is logged and leaves the file where it was.
        return;
    }
}

// The whole file; false with the reason otherwise, and `present` set when a file is there that
// cannot be read (it may hold the player's progress). Something that is no file at all stays where
// it is: no save can be renamed over it.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error, bool& present)
{
    struct stat link;
    // Settled before opening, so a file that cannot be opened is still reported as present. A link
    // is not, since lstat looks at the link itself.
    present = ::lstat(path.c_str(), &link) == 0 && S_ISREG(link.st_mode);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
    {
        error = std::strerror(errno);
        return false;
    }
    struct stat info;
    // Asks the open file, not the path, so kind and size belong to what is read below. The kind
    // needs a check because opening a folder for reading can succeed.
    if (::fstat(fileno(file), &info) != 0)
    {
        error = std::strerror(errno);
        std::fclose(file);
        return false;
    }
    if (!S_ISREG(info.st_mode))
    {
        present = false;
        error = S_ISDIR(info.st_mode) ? "it is a folder, not a file" : "it is not a regular file";
        std::fclose(file);
        return false;
    }
    // The limit is 16,777,216 bytes; a file of exactly that size is still read. The test comes
    // before the buffer is sized, and present stays true, so the caller moves the file aside.
    if (info.st_size > kMaxSaveFileSize)
    {
        error = "the file is larger than any save";
        std::fclose(file);
        return false;
    }
    bytes.resize(static_cast<size_t>(info.st_size));
    // An empty file is a success with no bytes, which ReadRecordFile reports as kEmpty. A short
    // read is a failure.
    const bool ok = bytes.empty() || std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    std::fclose(file);
    if (!ok)
        error = "cannot read it whole";
    return ok;
}
} // namespace

// Only the pointer is kept, so the hooks must live as long as the components. Registering a class
// again replaces its earlier hooks.
void RegisterSaveDataComponentHooks(Managed::ClassRecord* componentClass, const cSaveDataComponentHooks* hooks)
{
    HookTable()[componentClass] = hooks;
}

// Walks from the object's own class up through its parents, and the nearest entry wins: a subclass
// without hooks uses its parent's. With no entry at all the empty set comes back, hence the null
// test before a hook is called.
const cSaveDataComponentHooks& cSaveDataComponent::Hooks() const
{
    static const cSaveDataComponentHooks s_None;
    for (const Managed::ClassRecord* c = m_Class; c != nullptr; c = c->m_Parent)
    {
        auto found = HookTable().find(c);
        if (found != HookTable().end())
            return *found->second;
    }
    return s_None;
}

// A null key and an empty key both keep the component out of the database exchange.
bool cSaveDataComponent::HasDBSyncKey() const
{
    return m_DBSyncKey != nullptr && m_DBSyncKey->m_Length > 0;
}

std::string cSaveDataComponent::PersistentPath(Managed::StringObject* fileName)
{
    return Managed::StringToUTF8(OrvexEngine::Application::get_persistentDataPath()) + "/" + Managed::StringToUTF8(fileName);
}

void cSaveDataComponent::Awake()
{
    // With a save manager present, the game object outlives scene changes and the record in memory
    // stays with it.
    if (cSaveDataManager::GetInstance() != nullptr && OrvexEngine::Ref<cSaveDataComponent>(this))
        OrvexEngine::Object::DontDestroyOnLoad(get_gameObject());
}

void cSaveDataComponent::Start()
{
    // Remote data is linked before the subscription, so it is in place when the first database
    // event arrives.
    if (Hooks().LinkRemoteData != nullptr)
        Hooks().LinkRemoteData(this);
    LinkToDBSync();
}

void cSaveDataComponent::LinkToDBSync()
{
    // Without a controller at this moment nothing is subscribed, and the component takes no part
    // in uploads or downloads.
    if (cQVDatabaseController::GetInstance() == nullptr)
        return;
    cQVDatabaseController::OnDatabaseUploadGameData.Add(this, &UploadHandler);
    cQVDatabaseController::OnDatabaseDownloadGameData.Add(this, &DownloadHandler);
}

std::string cSaveDataComponent::SessionPath(const std::string& recordPath)
{
    return recordPath + ".session";
}

bool cSaveDataComponent::SaveFile(Managed::StringObject* fileName)
{
    const cSaveDataComponentHooks& hooks = Hooks();
    // Runs before the record is serialized, so what the hook changes in m_SaveData still reaches
    // the file. AfterSave runs only once the file is written.
    if (hooks.BeforeSave != nullptr)
        hooks.BeforeSave(this);
    // while the record cannot be read, what the player earns goes beside it, never over it
    const std::string path = m_SavesToSession ? SessionPath(PersistentPath(fileName)) : PersistentPath(fileName);
    std::string error;
    if (!WriteRecord(m_SaveData, path, error))
    {
        LogText(&OrvexEngine::Debug::LogError, "Save file " + path + " could not be written: " + error);
        return false;
    }
    if (hooks.AfterSave != nullptr)
        hooks.AfterSave(this);
    return true;
}

bool cSaveDataComponent::WriteRecord(cSaveData* record, const std::string& path, std::string& error)
{
    std::vector<uint8_t> bytes;
    // The record is serialized in memory first; if that fails the write is skipped and the file on
    // disk is untouched.
    return Managed::BinaryFormatterSerialize(record, bytes, &error) &&
           WriteBytesToFileAtomically(path, bytes.data(), bytes.size(), &error);
}

// Gives kRead with a record, kEmpty for a file of no bytes, which is neither logged nor moved, or
// kRefused for one that cannot be used. The last makes LoadFile send later saves to the session
// file.
cSaveDataComponent::ReadResult cSaveDataComponent::ReadRecordFile(const std::string& path, cSaveData*& outRecord)
{
    const cSaveDataComponentHooks& hooks = Hooks();
    outRecord = nullptr;
    std::vector<uint8_t> bytes;
    std::string error;
    bool present = false;
    if (!ReadWholeFile(path, bytes, error, present))
    {
        // what is there may hold the player's progress: kept aside, never written over by the
        // defaults the game goes on with
        LogText(&OrvexEngine::Debug::LogError, "Save file " + path + " could not be read: " + error +
                                                   (present ? "; it is moved aside and the defaults are kept" : ""));
        if (present)
            MoveAside(path);
        return ReadResult::kRefused;
    }
    if (bytes.empty())
        return ReadResult::kEmpty;
    Managed::ClassRecord* recordClass = hooks.RecordClass != nullptr ? hooks.RecordClass() : nullptr;
    static const std::vector<Managed::BinaryFormatterArrayLimit> s_NoLimits;
    cSaveData* record = nullptr;
    if (recordClass == nullptr)
        error = "the component has no record class";
    else
        record = static_cast<cSaveData*>(Managed::BinaryFormatterDeserialize(
            bytes.data(), bytes.size(), recordClass, hooks.ArrayLimits != nullptr ? hooks.ArrayLimits() : s_NoLimits, &error));
    // A record can decode well and still fail its kind's own check. It is then dropped and handled
    // below like one that did not decode.
    if (record != nullptr && hooks.IsUsableRecord != nullptr && !hooks.IsUsableRecord(record, error))
        record = nullptr;
    if (record == nullptr)
    {
        LogText(&OrvexEngine::Debug::LogError, "Save file " + path + " is not valid save data (" + error + "); the defaults are kept");
        MoveAside(path);
        return ReadResult::kRefused;
    }
    outRecord = record;
    return ReadResult::kRead;
}

// Returns false only when the stored file was refused, even if earned progress was loaded in its
// place. A missing or empty file counts as success, as on a first start.
bool cSaveDataComponent::LoadFile(Managed::StringObject* fileName)
{
    const cSaveDataComponentHooks& hooks = Hooks();
    if (hooks.BeforeLoad != nullptr)
        hooks.BeforeLoad(this);
    const std::string path = PersistentPath(fileName);
    const std::string session = SessionPath(path);
    cSaveData* record = nullptr;
    // Tested first because ReadRecordFile would log an error for a missing file. Missing and empty
    // files are treated alike from here on.
    const ReadResult stored = PathExists(path) ? ReadRecordFile(path, record) : ReadResult::kEmpty;
    // What was earned while the record could not be read (begun from the defaults).
    cSaveData* earned = nullptr;
    // An empty or refused session file counts as none; a refused one has been dealt with by
    // ReadRecordFile.
    if (PathExists(session) && ReadRecordFile(session, earned) != ReadResult::kRead)
        earned = nullptr;

    // Cleared before the cases below decide, so an earlier load has no say in where this one
    // saves.
    m_SavesToSession = false;
    if (stored == ReadResult::kRead && earned != nullptr)
    {
        // the record is back: the progress earned meanwhile goes into it, and only once the
        // merged record is written is the session's file removed
        cSaveData::MergeEarned(record, earned);
        std::string error;
        if (WriteRecord(record, path, error))
        {
            if (::unlink(session.c_str()) != 0 && errno != ENOENT)
                LogText(&OrvexEngine::Debug::LogError, "Save file " + session + " could not be deleted: " + std::strerror(errno));
            LogText(&OrvexEngine::Debug::Log, "Save file " + session + " holds what was earned while " + path +
                                                  " could not be read; it is put back into it");
        }
        else
        {
            // both files stay as they are and are merged at a later start; until then the game
            // goes on with what was earned, saved beside the record (the merged record saved
            // there would count the stored progress twice)
            LogText(&OrvexEngine::Debug::LogError, "Save file " + path + " could not be written: " + error +
                                                       "; what was earned stays in " + session);
            // With a count of 500 stored and 30 earned, the session goes on from 30 and a later
            // start makes 530. Had 530 been saved there, that start would make 1030.
            m_SavesToSession = true;
            record = earned;
        }
    }
    else if (stored != ReadResult::kRead)
    {
        // the record is damaged, or gone while earned progress waits for it: the game goes on with
        // that progress (or the defaults), saved beside the record until it can be read again
        m_SavesToSession = stored == ReadResult::kRefused || earned != nullptr;
        record = earned;
    }
    // Nothing to take over: m_SaveData keeps what it held, normally the defaults, and neither the
    // conversion hook nor AfterLoad runs.
    if (record == nullptr)
        return stored != ReadResult::kRefused;
    if (hooks.ObjectToSaveData != nullptr)
        hooks.ObjectToSaveData(this, record);
    else
        m_SaveData = record;
    if (hooks.AfterLoad != nullptr)
        hooks.AfterLoad(this);
    return stored != ReadResult::kRefused;
}

void cSaveDataComponent::DeleteFile(Managed::StringObject* fileName)
{
    const std::string path = PersistentPath(fileName);
    // The session file has to go too, or the next LoadFile would bring its progress back. Files
    // moved aside earlier stay. A file that is already gone is no error.
    for (const std::string& file : {path, SessionPath(path)})
        if (::unlink(file.c_str()) != 0 && errno != ENOENT)
            LogText(&OrvexEngine::Debug::LogError, "Save file " + file + " could not be deleted: " + std::strerror(errno));
    // The next save starts a new record under its own name.
    m_SavesToSession = false;
}

// Null stands for a missing object or a failed serialization. SerialiseClassForDBSync stores that
// null under the key, and the download side reads a null entry as no data.
Managed::StringObject* cSaveDataComponent::SerializeObjectToString(cSaveData* object)
{
    std::vector<uint8_t> bytes;
    if (object == nullptr || !Managed::BinaryFormatterSerialize(object, bytes))
        return nullptr;
    return Managed::StringNew(Managed::Base64Encode(bytes.data(), bytes.size()).c_str());
}

namespace
{
// Reports trouble through error and a null result without raising it itself, so one caller can
// turn it into an exception and the other can log it and go on.
cSaveData* DecodeRecord(const cSaveDataComponentHooks& hooks, Managed::StringObject* text, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!Managed::Base64Decode(Managed::StringToUTF8(text), bytes))
    {
        error = "the text is not Base64";
        return nullptr;
    }
    if (hooks.RecordClass == nullptr)
    {
        error = "the component has no record class";
        return nullptr;
    }
    static const std::vector<Managed::BinaryFormatterArrayLimit> s_NoLimits;
    auto* record = static_cast<cSaveData*>(Managed::BinaryFormatterDeserialize(
        bytes.data(), bytes.size(), hooks.RecordClass(), hooks.ArrayLimits != nullptr ? hooks.ArrayLimits() : s_NoLimits, &error));
    if (record != nullptr && hooks.IsUsableRecord != nullptr && !hooks.IsUsableRecord(record, error))
        return nullptr;
    return record;
}
} // namespace

cSaveData* cSaveDataComponent::DeserializeObjectFromString(Managed::StringObject* text)
{
    if (text == nullptr)
        Managed::RaiseFromName("System", "ArgumentNullException", "Value cannot be null.\nParameter name: s");
    // These bytes are not used further. The decoding is tried here so that bad Base64 raises
    // FormatException, while DecodeRecord's failures below become a serialization exception.
    std::vector<uint8_t> bytes;
    if (!Managed::Base64Decode(Managed::StringToUTF8(text), bytes))
        Managed::RaiseFromName("System", "FormatException", "The input is not a valid Base-64 string.");
    std::string error;
    cSaveData* record = DecodeRecord(Hooks(), text, error);
    if (record == nullptr)
        Managed::Raise(Managed::ExceptionNew(Managed::SerializationExceptionClass(), error.c_str()));
    return record;
}

// Afterwards m_SaveData is a new object, so a pointer to the earlier record taken before this call
// no longer shows the live data.
void cSaveDataComponent::ReplaceSaveDataWithDownloadedData()
{
    if (!m_HasDownloadedSaveData)
        return;
    // a copy, so the live record's changes never reach the downloaded one
    if (m_DownloadedSaveData != nullptr && m_SaveData != nullptr && m_DownloadedSaveData->m_Class == m_SaveData->m_Class)
        m_SaveData = cSaveData::DeepClone(m_DownloadedSaveData);
    // Cleared even when the classes differ and nothing was copied, so a download is used up by one
    // request.
    m_HasDownloadedSaveData = false;
}

void cSaveDataComponent::OnDatabaseUploadGameData(Managed::DictionaryObject* gameData)
{
    if (gameData == nullptr || !HasDBSyncKey())
        return;
    // Manual selection leaves the entries to the kind's hook, while whole-class sync stores the
    // record under the key. Any other type uploads nothing.
    if (m_DataSyncType == MANUALLY_SELECT_DATA)
    {
        if (Hooks().ProcessDBSyncForUpload != nullptr)
            Hooks().ProcessDBSyncForUpload(this, gameData);
    }
    else if (m_DataSyncType == SERIALIZE_WHOLE_CLASS)
        SerialiseClassForDBSync(gameData);
}

void cSaveDataComponent::SerialiseClassForDBSync(Managed::DictionaryObject* gameData)
{
    if (gameData != nullptr && HasDBSyncKey())
        Managed::DictionarySet(gameData, m_DBSyncKey, SerializeObjectToString(m_SaveData));
}

void cSaveDataComponent::OnDatabaseDownloadGameData(Managed::DictionaryObject* gameData)
{
    if (gameData == nullptr || !HasDBSyncKey())
        return;
    if (m_DataSyncType == SERIALIZE_WHOLE_CLASS)
        DeserialiseClassForDBSync(gameData);
    else if (m_DataSyncType == MANUALLY_SELECT_DATA && Hooks().ProcessDBSyncForDownload != nullptr)
        Hooks().ProcessDBSyncForDownload(this, gameData);
    // Runs also when the entry was absent or rejected, so the hook cannot take it that new data
    // has arrived.
    if (Hooks().AfterDatabaseDownloadGameData != nullptr)
        Hooks().AfterDatabaseDownloadGameData(this);
}

void cSaveDataComponent::DeserialiseClassForDBSync(Managed::DictionaryObject* gameData)
{
    Managed::ObjectHeader* entry = nullptr;
    if (!HasDBSyncKey() || gameData == nullptr || !Managed::DictionaryTryGetValue(gameData, m_DBSyncKey, &entry))
        return;
    // Entries are plain objects, so the class is checked before the cast to a string. A null
    // entry, another type or an empty text leaves all records as they are.
    if (entry == nullptr || entry->m_Class != Managed::Corlib().m_String || reinterpret_cast<Managed::StringObject*>(entry)->m_Length == 0)
        return;
    std::string error;
    cSaveData* record = DecodeRecord(Hooks(), reinterpret_cast<Managed::StringObject*>(entry), error);
    if (record == nullptr)
    {
        // the local record stays; the downloaded one waiting from before too
        LogText(&OrvexEngine::Debug::LogWarning, "Downloaded game data under key " + Managed::StringToUTF8(m_DBSyncKey) +
                                                     " is not valid save data (" + error + "); it is ignored");
        return;
    }
    m_DownloadedSaveData = record;
    // Both actions use the same flag. The immediate one must set it before the call, because
    // ReplaceSaveDataWithDownloadedData returns at once without it.
    if (m_DataSyncReceivedAction == REPLACE_DATA_IMMEDIATLY)
    {
        m_HasDownloadedSaveData = true;
        ReplaceSaveDataWithDownloadedData();
    }
    else if (m_DataSyncReceivedAction == REPLACE_DATA_WHEN_REQUESTED)
        m_HasDownloadedSaveData = true;
}

Managed::StringObject* cSaveDataComponent::GetXMLSerialisationString()
{
    return Managed::StringNew("Can't get xml serialsation in non editor builds");
}

void cSaveDataComponent::RegisterManagedClass()
{
    using C = cSaveDataComponent;
    const uint16_t notSerialized = Managed::kFieldPrivate | Managed::kFieldNotSerialized;
    // The class is abstract, so only derived components can be created. The records and the
    // download flag are left out of serialization, while the keys and sync settings are part of
    // it. m_SavesToSession is not registered at all, as LoadFile works it out again.
    Managed::ClassBuilder<C>(kGameAssemblyFileName, "", "cSaveDataComponent", Managed::ClassOf<OrvexEngine::MonoBehaviour>(),
                             Managed::kTypeAttrPublic | Managed::kTypeAttrAbstract)
        .Field("m_SaveKey", &C::m_SaveKey)
        .Field("m_SaveData", &C::m_SaveData, notSerialized)
        .Field("m_DownloadedSaveData", &C::m_DownloadedSaveData, notSerialized)
        .Field("m_HasDownloadedSaveData", &C::m_HasDownloadedSaveData, notSerialized)
        .Field("m_DataSyncType", &C::m_DataSyncType)
        .Field("m_DataSyncReceivedAction", &C::m_DataSyncReceivedAction)
        .Field("m_DBSyncKey", &C::m_DBSyncKey)
        .Method<&C::Awake>("Awake", Managed::kMethodPrivate)
        .Method<&C::Start>("Start", Managed::kMethodPrivate)
        .Method<&C::get_SaveKey>("get_SaveKey")
        .Method<&C::get_SaveData>("get_SaveData")
        .Method<&C::set_SaveData>("set_SaveData")
        .Method<&C::SaveFile>("SaveFile")
        .Method<&C::LoadFile>("LoadFile")
        .Method<&C::DeleteFile>("DeleteFile")
        .Method<&C::HasDataBeenDownloaded>("HasDataBeenDownloaded")
        .Method<&C::ReplaceSaveDataWithDownloadedData>("ReplaceSaveDataWithDownloadedData")
        .Method<&C::GetXMLSerialisationString>("GetXMLSerialisationString")
        .Done();
}
