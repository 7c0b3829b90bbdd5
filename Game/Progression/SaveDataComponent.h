#pragma once
// cSaveDataComponent: the base of every save-data component. It owns one record (m_SaveData),
// writes it to its save file and reads it back when the save-data manager asks, and takes part in
// the friends-score database's game-data sync as its sync type and received-data action say.
//
// Subclasses adapt it through a hook table registered for their class (the managed classes have
// no C++ virtual functions); a hook left null keeps the base behaviour.
//
// Files: the record's graph in the binary formatter's format, written to a temporary file that is
// flushed and renamed over the save file, so a failed or interrupted save keeps the old file. A
// file that does not decode as the component's record is refused with a message, moved aside to
// the first free "<file>.broken", "<file>.broken1", ... and the record stays as it was.
//
// Progress earned while the record cannot be read: from the start that refuses it (or finds no
// record where such progress waits), the game goes on from the defaults and saves to
// "<file>.session" beside the record, never at its place, so that putting the old record back
// loses nothing. The start that finds a readable record again merges the session's record into it
// (cSaveData::MergeEarned), writes it and only then deletes the session's file.

#include "ScriptApi/EngineObjects.h"

#include <string>
#include <vector>

namespace Managed
{
struct BinaryFormatterArrayLimit;
struct ClassRecord;
struct DictionaryObject;
} // namespace Managed

struct cSaveData;
struct cSaveDataComponent;

enum eDataSyncType : int
{
    NO_SYNC = 0,
    SERIALIZE_WHOLE_CLASS = 1,
    MANUALLY_SELECT_DATA = 2,
};

enum eDataSyncReceivedAction : int
{
    IGNORE = 0,
    REPLACE_DATA_IMMEDIATLY = 1,
    REPLACE_DATA_WHEN_REQUESTED = 2,
};

struct cSaveDataComponentHooks
{
    // The record class its files hold, the reader's array limits and a check of a decoded record
    // (false with the reason refuses the file).
    Managed::ClassRecord* (*RecordClass)() = nullptr;
    const std::vector<Managed::BinaryFormatterArrayLimit>& (*ArrayLimits)() = nullptr;
    bool (*IsUsableRecord)(cSaveData* record, std::string& reason) = nullptr;

    void (*LinkRemoteData)(cSaveDataComponent* self) = nullptr;
    void (*AfterDatabaseDownloadGameData)(cSaveDataComponent* self) = nullptr;
    void (*ProcessDBSyncForUpload)(cSaveDataComponent* self, Managed::DictionaryObject* gameData) = nullptr;
    void (*ProcessDBSyncForDownload)(cSaveDataComponent* self, Managed::DictionaryObject* gameData) = nullptr;
    void (*BeforeSave)(cSaveDataComponent* self) = nullptr;
    void (*AfterSave)(cSaveDataComponent* self) = nullptr;
    void (*BeforeLoad)(cSaveDataComponent* self) = nullptr;
    void (*AfterLoad)(cSaveDataComponent* self) = nullptr;
    // Stores the decoded record (already of RecordClass) as m_SaveData; null: stored as it is.
    void (*ObjectToSaveData)(cSaveDataComponent* self, cSaveData* record) = nullptr;
};

// The hooks of a component class and its subclasses (until they register their own).
void RegisterSaveDataComponentHooks(Managed::ClassRecord* componentClass, const cSaveDataComponentHooks* hooks);

struct cSaveDataComponent : OrvexEngine::MonoBehaviour
{
    // Serialized (scene settings).
    Managed::StringObject* m_SaveKey = nullptr;
    // Not serialized.
    cSaveData* m_SaveData = nullptr;
    cSaveData* m_DownloadedSaveData = nullptr;
    bool m_HasDownloadedSaveData = false;
    // Serialized (scene settings).
    int32_t m_DataSyncType = NO_SYNC;
    int32_t m_DataSyncReceivedAction = IGNORE;
    Managed::StringObject* m_DBSyncKey = nullptr;
    // Not serialized: the record could not be read at the last load; saves go to the session's file.
    bool m_SavesToSession = false;

    Managed::StringObject* get_SaveKey() const { return m_SaveKey; }
    cSaveData* get_SaveData() const { return m_SaveData; }

    // The first component of its kind becomes `instance` and survives level loads; a later one
    // destroys its game object. True when `self` is the instance.
    template <class T> static bool TakeSingleInstance(T* self, T*& instance)
    {
        const bool hasObject = static_cast<bool>(OrvexEngine::Ref<T>(self));
        if (instance != nullptr && instance != self)
        {
            if (hasObject)
                OrvexEngine::Object::Destroy(self->get_gameObject());
            return false;
        }
        if (hasObject)
            OrvexEngine::Object::DontDestroyOnLoad(self->get_gameObject());
        instance = self;
        return true;
    }
    void set_SaveData(cSaveData* value) { m_SaveData = value; }
    cSaveData* get_DownloadedSaveData() const { return m_DownloadedSaveData; }
    void set_DownloadedSaveData(cSaveData* value) { m_DownloadedSaveData = value; }

    void Awake();
    void Start();
    void LinkToDBSync();

    // Writes m_SaveData to the persistent data folder's file (its session's file while the record
    // cannot be read); false (logged, the old file kept) when it cannot be written.
    bool SaveFile(Managed::StringObject* fileName);
    // Reads the file into m_SaveData; false (logged, the file moved aside, the record kept or the
    // session's record taken) when the file is not valid save data or cannot be read. An empty
    // file changes nothing. A session's file beside a readable record is merged into it.
    bool LoadFile(Managed::StringObject* fileName);
    // Deletes the record's file and its session's.
    void DeleteFile(Managed::StringObject* fileName);
    bool SavesToSession() const { return m_SavesToSession; }
    // Where saves go while the record at recordPath cannot be read.
    static std::string SessionPath(const std::string& recordPath);

    // Base64 text of the record's bytes; null when its class is not serializable.
    static Managed::StringObject* SerializeObjectToString(cSaveData* object);
    // The record decoded from Base64 text as this component's record class; raises
    // System.FormatException or SerializationException.
    cSaveData* DeserializeObjectFromString(Managed::StringObject* text);

    bool HasDataBeenDownloaded() const { return m_HasDownloadedSaveData; }
    void ReplaceSaveDataWithDownloadedData();
    void OnDatabaseUploadGameData(Managed::DictionaryObject* gameData);
    void OnDatabaseDownloadGameData(Managed::DictionaryObject* gameData);
    void SerialiseClassForDBSync(Managed::DictionaryObject* gameData);
    void DeserialiseClassForDBSync(Managed::DictionaryObject* gameData);
    static Managed::StringObject* GetXMLSerialisationString();

    // The path of a file of the persistent data folder.
    static std::string PersistentPath(Managed::StringObject* fileName);

    static void RegisterManagedClass();

protected:
    const cSaveDataComponentHooks& Hooks() const;
    bool HasDBSyncKey() const;

private:
    enum class ReadResult
    {
        kRead,    // a usable record
        kEmpty,   // no file, or an empty one
        kRefused, // logged; moved aside when it is a file
    };
    ReadResult ReadRecordFile(const std::string& path, cSaveData*& outRecord);
    static bool WriteRecord(cSaveData* record, const std::string& path, std::string& error);
};
