#include "Game/Services/RemoteDataManager.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"

cRemoteDataManager* cRemoteDataManager::s_Instance = nullptr;
cStaticEvent<cRemoteData*, Managed::StringObject*> cRemoteData::OnRemoteDataProcessed;

cRemoteData* cRemoteDataManager::GetRemoteDataSetWithName(Managed::StringObject* name) const
{
    if (m_DataSets == nullptr || name == nullptr)
        return nullptr;
    const std::string wanted = Managed::StringToUTF8(name);
    for (int i = 0; i < m_DataSets->m_Length; ++i)
    {
        cRemoteData* data = (*m_DataSets)[i];
        if (data != nullptr && data->m_Name != nullptr && Managed::StringToUTF8(data->m_Name) == wanted)
            return data;
    }
    return nullptr;
}

void cRemoteData::RegisterManagedClass()
{
    Managed::ClassBuilder<cRemoteData>(kGameAssemblyFileName, "", "cRemoteData", Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Name", &cRemoteData::m_Name)
        .Field("m_CRCName", &cRemoteData::m_CRCName)
        .Done();
}

void cRemoteDataManager::RegisterManagedClass()
{
    Managed::ClassBuilder<cRemoteDataManager>(kGameAssemblyFileName, "", "cRemoteDataManager", Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_DataSets", &cRemoteDataManager::m_DataSets, Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .StaticField("m_Instance", &cRemoteDataManager::s_Instance, Managed::kFieldPrivate)
        .Done();
}
