#pragma once
// The remote-data manager and its data sets in their least form so far: the singleton, its data
// sets by name and the static processed event (state and raises that tests drive).

#include "Game/StaticEvent.h"
#include "ScriptApi/EngineObjects.h"

struct cRemoteData : OrvexEngine::MonoBehaviour
{
    Managed::StringObject* m_Name = nullptr;
    Managed::StringObject* m_CRCName = nullptr;

    // Raised with the data set and its CRC name whenever a data set has been processed.
    static cStaticEvent<cRemoteData*, Managed::StringObject*> OnRemoteDataProcessed;

    static void RegisterManagedClass();
};

struct cRemoteDataManager : OrvexEngine::MonoBehaviour
{
    Managed::Array<cRemoteData*>* m_DataSets = nullptr;

    static cRemoteDataManager* s_Instance;
    static cRemoteDataManager* GetInstance() { return s_Instance; }
    // The data set of that name, or null.
    cRemoteData* GetRemoteDataSetWithName(Managed::StringObject* name) const;

    static void RegisterManagedClass();
};
