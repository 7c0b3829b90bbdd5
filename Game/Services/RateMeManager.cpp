#include "Game/Services/RateMeManager.h"

#include "Game/GameClasses.h"
#include "Game/Services/PromptCallLog.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/Ref.h"

cRateMeManager* cRateMeManager::s_Instance = nullptr;

std::vector<std::string>& PromptCallLog()
{
    static std::vector<std::string> s_PromptCalls;
    return s_PromptCalls;
}

void cRateMeRules_Brisko::IncrementRuns()
{
    ++m_Runs;
    PromptCallLog().push_back("RateMe IncrementRuns");
}

void cRateMeRules_Brisko::AddNewScore()
{
    ++m_Scores;
    PromptCallLog().push_back("RateMe AddNewScore");
}

void cRateMeRules_Brisko::RegisterManagedClass()
{
    using namespace Managed;
    using R = cRateMeRules_Brisko;
    ClassBuilder<R>(kGameAssemblyFileName, "", "cRateMeRules_Brisko")
        .Field("m_Runs", &R::m_Runs, kFieldPrivate)
        .Field("m_Scores", &R::m_Scores, kFieldPrivate)
        .Method<&R::IncrementRuns>("IncrementRuns")
        .Method<&R::AddNewScore>("AddNewScore")
        .Done();
}

cRateMeManager::cRateMeManager()
    : m_Rules(static_cast<cRateMeRules_Brisko*>(Managed::ObjectNewConstructed(Managed::ClassOf<cRateMeRules_Brisko>())))
{
}

void cRateMeManager::Awake()
{
    if (!OrvexEngine::Ref<cRateMeManager>(s_Instance))
        s_Instance = this;
}

void cRateMeManager::OnDestroy()
{
    if (s_Instance == this)
        s_Instance = nullptr;
}

void cRateMeManager::ShowRateMePopup()
{
    PromptCallLog().push_back("ShowRateMePopup");
}

void cRateMeManager::RegisterManagedClass()
{
    using namespace Managed;
    using M = cRateMeManager;
    ClassBuilder<M>(kGameAssemblyFileName, "", "cRateMeManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Rules", &M::m_Rules, kFieldPrivate | kFieldNotSerialized)
        .StaticField("m_Instance", &M::s_Instance, kFieldPrivate)
        .Method<&M::Awake>("Awake", kMethodPrivate)
        .Method<&M::OnDestroy>("OnDestroy", kMethodPrivate)
        .Method<&M::GetInstance>("GetInstance", kMethodPublic | kMethodStatic)
        .Method<&M::GetRateMeRules>("GetRateMeRules")
        .Method<&M::ShowRateMePopup>("ShowRateMePopup")
        .Done();
}
