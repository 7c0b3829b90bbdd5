#pragma once
// cSaveDataComponent_Player: the save-data component of the player record. Its saves take the
// best score from the social layer first and refresh the run's starting areas after; a load
// gives the loaded best score to the social layer; it can watch one remote data set by name.

#include "Game/Progression/SaveDataComponent.h"

struct cRemoteData;
struct cSaveDataPlayer;

struct cSaveDataComponent_Player : cSaveDataComponent
{
    Managed::StringObject* m_RemoteDataName = nullptr; // serialized
    cRemoteData* m_RemoteData = nullptr;

    static cSaveDataComponent_Player* s_Instance;
    static cSaveDataComponent_Player* GetInstance() { return s_Instance; }
    cSaveDataPlayer* GetSaveData() const;

    void Awake();
    void onRemoteDataProcessed(cRemoteData* remoteData, Managed::StringObject* crcName);

    static void RegisterManagedClass();
};
