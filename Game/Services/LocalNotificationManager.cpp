#include "Game/Services/LocalNotificationManager.h"

#include "Game/GameClasses.h"
#include "Game/Services/PromptCallLog.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/Ref.h"

cLocalNotificationManager* cLocalNotificationManager::s_Instance = nullptr;

void cLocalNotificationManagerRules_Brisko::IncrementRuns()
{
    ++m_Runs;
    PromptCallLog().push_back("LocalNotification IncrementRuns");
}

void cLocalNotificationManagerRules_Brisko::AddNewScore()
{
    ++m_Scores;
    PromptCallLog().push_back("LocalNotification AddNewScore");
}

void cLocalNotificationManagerRules_Brisko::RegisterManagedClass()
{
    using namespace Managed;
    using R = cLocalNotificationManagerRules_Brisko;
    ClassBuilder<R>(kGameAssemblyFileName, "", "cLocalNotificationManagerRules_Brisko")
        .Field("m_Runs", &R::m_Runs, kFieldPrivate)
        .Field("m_Scores", &R::m_Scores, kFieldPrivate)
        .Method<&R::IncrementRuns>("IncrementRuns")
        .Method<&R::AddNewScore>("AddNewScore")
        .Done();
}

cLocalNotificationManager::cLocalNotificationManager()
    : m_Rules(static_cast<cLocalNotificationManagerRules_Brisko*>(Managed::ObjectNewConstructed(Managed::ClassOf<cLocalNotificationManagerRules_Brisko>())))
{
}

void cLocalNotificationManager::Awake()
{
    if (!OrvexEngine::Ref<cLocalNotificationManager>(s_Instance))
        s_Instance = this;
}

void cLocalNotificationManager::OnDestroy()
{
    if (s_Instance == this)
        s_Instance = nullptr;
}

void cLocalNotificationManager::ShowLocalNotificationRequestPopup()
{
    PromptCallLog().push_back("ShowLocalNotificationRequestPopup");
}

void cLocalNotificationManager::RegisterManagedClass()
{
    using namespace Managed;
    using M = cLocalNotificationManager;
    ClassBuilder<M>(kGameAssemblyFileName, "", "cLocalNotificationManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Rules", &M::m_Rules, kFieldPrivate | kFieldNotSerialized)
        .StaticField("m_Instance", &M::s_Instance, kFieldPrivate)
        .Method<&M::Awake>("Awake", kMethodPrivate)
        .Method<&M::OnDestroy>("OnDestroy", kMethodPrivate)
        .Method<&M::GetInstance>("GetInstance", kMethodPublic | kMethodStatic)
        .Method<&M::GetLocalNotificationRules>("GetLocalNotificationRules")
        .Method<&M::ShowLocalNotificationRequestPopup>("ShowLocalNotificationRequestPopup")
        .Done();
}
