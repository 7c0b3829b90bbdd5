#pragma once
// cSaveDataManager: finds the save-data components on its own game object, checks their keys,
// loads every component's file at Start and saves or deletes them on request, announcing full
// saves and loads through two static events. A save file is "<prefix>_<key>.<extension>" in the
// persistent data folder ("qvsvg01_player.qvg" with the defaults).
//
// Once the key check has failed (an empty or a duplicate key) nothing is written, so a later save
// never puts defaults over stored progress; the first blocked save logs it.
//
// Start also starts the start-up import coroutine ImportSaveData (ImportPreviousSaveData.cpp):
// it counts the boot and brings in the earlier game version's progress once.
//
// cSaveGame_Trigger: saves everything through the manager, for scene events.

#include "Game/StaticEvent.h"
#include "Platform/ManagedRuntime/Coroutine.h"
#include "ScriptApi/EngineObjects.h"

struct cSaveDataComponent;

struct cSaveDataManager : OrvexEngine::MonoBehaviour
{
    Managed::Array<cSaveDataComponent*>* m_SaveDataComponents = nullptr;
    Managed::StringObject* m_SaveFilePrefix = nullptr; // serialized; null or empty: "qvsvg01"
    Managed::StringObject* m_FileExtension = nullptr;  // serialized; null or empty: "qvg"
    bool m_RegistrationComplete = false;
    bool m_KeysChecked = false;
    bool m_KeysValid = false;
    bool m_ReportedBlockedSave = false;
    bool m_Loaded = false; // every component's file loaded once

    static cSaveDataManager* m_Instance;
    static cStaticEvent<> OnGameDataSaved;
    static cStaticEvent<> OnGameDataLoaded;

    static cSaveDataManager* GetInstance() { return m_Instance; }
    // A record read before the manager's Start (a level's Start that came first) is the stored
    // one: the files load now, once every component on the manager's object has its record.
    static void LoadBeforeFirstRead();

    void Awake();
    void Start();
    void RegisterSaveDataComponents();
    bool CheckForDuplicates();
    Managed::StringObject* GetFileName(cSaveDataComponent* component);
    void SaveGame();
    void SaveGame(cSaveDataComponent* component);
    void SaveGame(Managed::StringObject* key);
    void LoadSaveGame();
    void LoadSaveGame(cSaveDataComponent* component);
    void LoadSaveGame(Managed::StringObject* key);
    void DeleteSave();
    cSaveDataComponent* GetSaveDataComponent(Managed::StringObject* key);
    // Starts the start-up import coroutine again.
    void StartImportSaveData();
    // Waits for the store (and its sync) and the statistics, counts the boot, waits 3 seconds of
    // frame time, then imports the earlier version's records unless the player record says it
    // was done; marks it done, deletes the old records and saves.
    Managed::Enumerator ImportSaveData();

    static void RegisterManagedClass();

private:
    // Start's work (register, check the keys, load), once.
    void EnsureStarted();
    bool MaySave();
};

struct cSaveGame_Trigger : OrvexEngine::MonoBehaviour
{
    void SaveGame();

    static void RegisterManagedClass();
};
