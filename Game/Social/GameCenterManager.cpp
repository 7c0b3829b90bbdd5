#include "Game/Social/GameCenterManager.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"

cGameCenterManager* cGameCenterManager::s_Instance = nullptr;
cGameCenterWrapper* cGameCenterManager::m_Wrapper = nullptr;
cStaticEvent<> cGameCenterManager::OnFirstEverAuthenticatedSuccess;

std::vector<cGameCenterWrapper::sSubmittedBatch>& cGameCenterWrapper::SubmittedBatches()
{
    static std::vector<sSubmittedBatch> s_Batches;
    return s_Batches;
}

cGameCenterWrapper* cGameCenterWrapper::New(cGameCenterManager* gcManager)
{
    auto* wrapper = static_cast<cGameCenterWrapper*>(Managed::ObjectNewConstructed(Managed::ClassOf<cGameCenterWrapper>()));
    wrapper->m_GameCenterManager = gcManager;
    return wrapper;
}

void cGameCenterWrapper::SubmitAchievements(Managed::DictionaryObject* achievementProgress, bool showGCNotification)
{
    sSubmittedBatch batch;
    batch.m_ShowGCNotification = showGCNotification;
    const int count = achievementProgress != nullptr ? achievementProgress->m_Count : 0;
    for (int i = 0; i < count; ++i)
    {
        Managed::StringObject* key = (*achievementProgress->m_Keys)[i];
        Managed::ObjectHeader* value = (*achievementProgress->m_Values)[i];
        const double percent = value != nullptr && value->m_Class == Managed::Corlib().m_Double ? Managed::UnboxAs<double>(value) : 0.0;
        const std::string id = key != nullptr ? Managed::StringToUTF8(key) : std::string();
        // one "," before every pair but the first keeps the two lists aligned
        if (i > 0)
        {
            batch.m_AchievementIds += ',';
            batch.m_Percentages += ',';
        }
        batch.m_AchievementIds += id;
        batch.m_Percentages += Managed::FormatDouble(percent);
        batch.m_Entries.emplace_back(id, percent);
    }
    SubmittedBatches().push_back(std::move(batch));
}

void cGameCenterManager::SubmitAchievements(Managed::DictionaryObject* achievementProgress, bool showGCNotification)
{
    // the full manager makes its wrapper when it first asks for the sign-in state
    if (m_Wrapper != nullptr)
        m_Wrapper->SubmitAchievements(achievementProgress, showGCNotification);
}

void cGameCenterWrapper::RegisterManagedClass()
{
    Managed::ClassBuilder<cGameCenterWrapper>(kGameAssemblyFileName, "QVSocial", "cGameCenterWrapper")
        .Field("m_GameCenterManager", &cGameCenterWrapper::m_GameCenterManager, Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Method<&cGameCenterWrapper::SubmitAchievements>("SubmitAchievements")
        .Done();
}

void cGameCenterManager::RegisterManagedClass()
{
    Managed::ClassBuilder<cGameCenterManager>(kGameAssemblyFileName, "QVSocial", "cGameCenterManager",
                                              Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .StaticField("m_Instance", &cGameCenterManager::s_Instance, Managed::kFieldPrivate)
        .StaticField("m_Wrapper", &cGameCenterManager::m_Wrapper, Managed::kFieldPrivate)
        .Field("m_bLoggedIn", &cGameCenterManager::m_bLoggedIn, Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Method<&cGameCenterManager::SubmitAchievements>("SubmitAchievements")
        .Method<&cGameCenterManager::IsLoggedIn>("IsLoggedIn")
        .Done();
}
