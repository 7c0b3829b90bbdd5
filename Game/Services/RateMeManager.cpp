/*
 * Decides when to ask the player for a rating and carries out the answer. Start loads the last
 * request's time, version and status from PlayerPrefs. ShowRateMePopup then lets the rules
 * component on the same game object judge the moment and, if it agrees, raises
 * m_RequestRateMeAction and stores the time and version of the request. The button responder
 * passes the player's answer to the manager, which keeps it as the new status. Rules are reached
 * through a table of function pointers, not virtual methods, and the Brisko rules leave most of
 * their work to PromptRules.
 */
#include "Game/Services/RateMeManager.h"

#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Run/GameManager.h"
#include "Game/Services/AnalyticsManager.h"
#include "Game/Services/PromptCallLog.h"
#include "Game/Services/PromptRules.h"
#include "Game/Services/QuilApp.h"
#include "Game/Services/ServiceCallRecords.h"
#include "Game/UI/PopupManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/DateTime.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Events/OrvexEvent.h"
#include "ScriptApi/PlayerPrefs.h"
#include "ScriptApi/Ref.h"

#include <string>

cRateMeManager* cRateMeManager::s_Instance = nullptr;

std::vector<std::string>& PromptCallLog()
{
    // Built on the first call, so code that runs during static initialisation can use the log too.
    static std::vector<std::string> s_PromptCalls;
    return s_PromptCalls;
}

void RecordPromptCall(const char* call)
{
    // The list grows only while recording is on; otherwise the call costs one test.
    if (AreServiceCallsRecorded())
        PromptCallLog().emplace_back(call);
}

namespace
{
Managed::StringObject* RateMeKey(const char* key)
{
    return Managed::StringNew(key);
}

// "Rate Me" with the one pair "Action" = action, when the analytics manager exists.
void RateMeLogAction(const char* action)
{
    cAnalyticsManager* analytics = cAnalyticsManager::GetInstance();
    if (!OrvexEngine::Ref<cAnalyticsManager>(analytics))
        return;
    // One pair takes two slots, the key and then its value. A further pair needs a longer array.
    auto* pairs = static_cast<Managed::Array<Managed::StringObject*>*>(
        Managed::ArrayNew(Managed::ClassOf<Managed::StringObject>(), 2));
    (*pairs)[0] = Managed::StringNew("Action");
    (*pairs)[1] = Managed::StringNew(action);
    analytics->LogEvent(Managed::StringNew("Rate Me"), pairs);
}

// The cast is unchecked. It holds because these functions are reached through kRateMeBriskoHooks,
// which the cRateMeRules_Brisko constructor installs on its own object.
cRateMeRules_Brisko* RateMeBrisko(cRateMeRules* self)
{
    return static_cast<cRateMeRules_Brisko*>(self);
}

bool RateMeBriskoFirstRequest(cRateMeRules* self)
{
    return PromptRules::PassRulesForFirstRequest(RateMeBrisko(self));
}

// Used after a refusal. An open popup blocks the request; otherwise the wait since the last
// request decides. With a wait of 100 seconds and a last request at 1000, a call at 1099 fails and
// one at 1100 passes.
bool RateMeBriskoReRequest(cRateMeRules* self)
{
    cRateMeRules_Brisko* rules = RateMeBrisko(self);
    if (rules->AreAnyPopupShowing())
        return false;
    cRateMeManager* manager = cRateMeManager::GetInstance();
    return OrvexEngine::Ref<cRateMeManager>(manager) && manager->GetTimeSinceLastAsked() >= rules->m_TimeBetwenRequests;
}

void RateMeBriskoSetup(cRateMeRules* self)
{
    PromptRules::SetupRules(RateMeBrisko(self));
}

// Clears the stored run count and scores as well as the list in memory. Clearing only one copy of
// the scores would leave the old version's results in the other.
void RateMeBriskoVersionUpgraded(cRateMeRules* self)
{
    OrvexEngine::PlayerPrefs::SetInt(RateMeKey(cRateMeRules_Brisko::m_RunsMadeSinceInstallOrUpateKey), 0);
    OrvexEngine::PlayerPrefs::SetString(RateMeKey(cRateMeRules_Brisko::m_AverageScoresKey), Managed::StringNew(""));
    Managed::ListClear(RateMeBrisko(self)->m_AverageScores);
}

// The entries are matched by position. The two void functions share a signature, as do the bool
// ones, so a swapped pair would still compile and silently change which rule is applied.
constexpr sRateMeRulesHooks kRateMeBriskoHooks = {
    &RateMeBriskoSetup, &RateMeBriskoVersionUpgraded, &RateMeBriskoFirstRequest,
    &RateMeBriskoFirstRequest, // a new version asks by the first request's rules
    &RateMeBriskoReRequest,
};
} // namespace

// Does nothing when the object has no table or the table lacks this entry, so a rules type may
// leave hooks out.
void cRateMeRules::SetupRules()
{
    if (m_Hooks != nullptr && m_Hooks->SetupRules != nullptr)
        m_Hooks->SetupRules(this);
}

void cRateMeRules::OnVersionUpgraded()
{
    if (m_Hooks != nullptr && m_Hooks->OnVersionUpgraded != nullptr)
        m_Hooks->OnVersionUpgraded(this);
}

// A missing table or entry counts as a refusal, so rules that define nothing never cause a prompt.
bool cRateMeRules::PassRulesForFirstRequest()
{
    return m_Hooks != nullptr && m_Hooks->PassRulesForFirstRequest != nullptr && m_Hooks->PassRulesForFirstRequest(this);
}

bool cRateMeRules::PassRulesForNewVersionRequest()
{
    return m_Hooks != nullptr && m_Hooks->PassRulesForNewVersionRequest != nullptr &&
           m_Hooks->PassRulesForNewVersionRequest(this);
}

bool cRateMeRules::PassRulesForReRequest()
{
    return m_Hooks != nullptr && m_Hooks->PassRulesForReRequest != nullptr && m_Hooks->PassRulesForReRequest(this);
}

void cRateMeRules::RegisterManagedClass()
{
    using namespace Managed;
    using R = cRateMeRules;
    ClassBuilder<R>(kGameAssemblyFileName, "", "cRateMeRules", ClassOf<OrvexEngine::MonoBehaviour>(),
                    kTypeAttrPublic | kTypeAttrAbstract)
        .Method<&R::SetupRules>("SetupRules")
        .Method<&R::OnVersionUpgraded>("OnVersionUpgraded")
        .Method<&R::PassRulesForFirstRequest>("PassRulesForFirstRequest")
        .Method<&R::PassRulesForNewVersionRequest>("PassRulesForNewVersionRequest")
        .Method<&R::PassRulesForReRequest>("PassRulesForReRequest")
        .Done();
}

// The list exists from construction on, so the version-upgrade hook can clear it without a null
// test.
cRateMeRules_Brisko::cRateMeRules_Brisko()
    : m_AverageScores(static_cast<Managed::List<int32_t>*>(
          Managed::ListNew(Managed::ClassOf<Managed::List<int32_t>>(), 0)))
{
    // Without this table the base class's calls would do nothing and each request check would
    // return false.
    m_Hooks = &kRateMeBriskoHooks;
}

// The checked way down from the base type: null gives null, and the object's managed class is
// tested before the cast is used.
cRateMeRules_Brisko* cRateMeRules_Brisko::From(cRateMeRules* rules)
{
    if (rules == nullptr)
        return nullptr;
    return static_cast<cRateMeRules_Brisko*>(
        Managed::ObjectIsInstance(rules, Managed::ClassOf<cRateMeRules_Brisko>()));
}

int32_t cRateMeRules_Brisko::GetRuns()
{
    return PromptRules::GetRuns(this);
}

void cRateMeRules_Brisko::IncrementRuns()
{
    RecordPromptCall("RateMe IncrementRuns");
    PromptRules::IncrementRuns(this);
}

void cRateMeRules_Brisko::AddNewScore(int32_t score)
{
    PromptRules::AddNewScore(this, score);
}

// Feeds the points of the current game into the average. The call is recorded before the tests, so
// the log shows it even when a missing game manager or stats component makes it return early.
void cRateMeRules_Brisko::AddNewScore()
{
    RecordPromptCall("RateMe AddNewScore");
    cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance();
    if (!OrvexEngine::Ref<cGameManager>(cGameManager::GetInstance()) || !OrvexEngine::Ref<cSaveDataComponent_Stats>(stats))
        return;
    AddNewScore(stats->GetIntStat(INTSTAT_POINTS_SCORED, STATPERIOD_CURRENT_GAME));
}

int32_t cRateMeRules_Brisko::GetAverageScore()
{
    return PromptRules::GetAverageScore(this);
}

bool cRateMeRules_Brisko::AreAnyPopupShowing()
{
    return PromptRules::AreAnyPopupShowing();
}

Managed::StringObject* cRateMeRules_Brisko::SerialiseAverageScores()
{
    return PromptRules::SerialiseAverageScores(this);
}

void cRateMeRules_Brisko::DeserialiseAverageScores()
{
    PromptRules::DeserialiseAverageScores(this);
}

// AddNewScore is registered twice under one name; the casts choose the overload, since its bare
// address would be ambiguous. The score list is marked as not serialized because its lasting copy
// is kept in PlayerPrefs.
void cRateMeRules_Brisko::RegisterManagedClass()
{
    using namespace Managed;
    using R = cRateMeRules_Brisko;
    using ByScore = void (R::*)(int32_t);
    using ByRun = void (R::*)();
    ClassBuilder<R>(kGameAssemblyFileName, "", "cRateMeRules_Brisko", ClassOf<cRateMeRules>())
        .Field("m_TimeBetwenRequests", &R::m_TimeBetwenRequests)
        .Field("m_NumRunsBeforeFirstRequestAttempt", &R::m_NumRunsBeforeFirstRequestAttempt)
        .Field("m_ForcePromptAfterRunNo", &R::m_ForcePromptAfterRunNo)
        .Field("m_ShowIfScoreIsBetterThanAverageByPercentage", &R::m_ShowIfScoreIsBetterThanAverageByPercentage)
        .Field("m_AverageScores", &R::m_AverageScores, kFieldPrivate | kFieldNotSerialized)
        .Method<&R::IncrementRuns>("IncrementRuns")
        .Method<static_cast<ByScore>(&R::AddNewScore)>("AddNewScore")
        .Method<static_cast<ByRun>(&R::AddNewScore)>("AddNewScore")
        .Method<&R::GetAverageScore>("GetAverageScore")
        .Method<&R::AreAnyPopupShowing>("AreAnyPopupShowing")
        .Method<&R::SerialiseAverageScores>("SerialiseAverageScores")
        .Method<&R::DeserialiseAverageScores>("DeserialiseAverageScores")
        .Done();
}

// BuildRateMeURL appends the app id directly to these addresses, so each must end exactly where
// the id begins.
cRateMeManager::cRateMeManager()
    : m_iOS_RateMe_Url_PreiOS7(Managed::StringNew(
          "store-apps://reviews/write?app=")),
      m_iOS_RateMe_Url(Managed::StringNew("store-apps://app/id")),
      m_RequestRateMeAction(OrvexEngine::Events::OrvexEvent::New())
{
}

// The first manager to wake becomes the instance and survives scene loads. A later one destroys
// its whole game object at once, including other components on it.
void cRateMeManager::Awake()
{
    if (!OrvexEngine::Ref<cRateMeManager>(s_Instance))
    {
        s_Instance = this;
        DontDestroyOnLoad(get_gameObject());
    }
    else if (s_Instance != this)
        DestroyImmediate(get_gameObject());
}

// The order matters: after an update, SetupRateMeManager clears the old run count and scores, and
// only then does SetupRules run on them.
void cRateMeManager::Start()
{
    GetRateMeRules();
    SetupRateMeManager();
    if (OrvexEngine::Ref<cRateMeRules>(m_RateMeRules))
        m_RateMeRules->SetupRules();
}

void cRateMeManager::OnDestroy()
{
    // A duplicate destroyed in Awake also comes through here and must not clear the pointer to the
    // surviving manager.
    if (s_Instance == this)
        s_Instance = nullptr;
}

// Whole seconds since the Unix epoch, with the fraction dropped. At 10,000,000 ticks a second,
// 25,000,000 ticks past the epoch give 2.
int32_t cRateMeManager::UtcSecondsNow()
{
    const int64_t ticks = Managed::DateTime::UtcNow().Ticks() - Managed::DateTime::kUnixEpochTicks;
    return static_cast<int32_t>(ticks / Managed::DateTime::kTicksPerSecond);
}

// Writes a default for each missing key, then reads the values back. On a fresh install the stored
// version becomes the running one, so it does not count as an update. With 100 stored and 120
// running, the status returns to NOT_ASKED and the last request time to 0, even if the player had
// already rated or refused.
void cRateMeManager::SetupRateMeManager()
{
    QuilApp* app = QuilApp::GetInstance();
    const int32_t p4 = OrvexEngine::Ref<QuilApp>(app) ? app->GetP4Version() : 0;
    using OrvexEngine::PlayerPrefs;
    if (!PlayerPrefs::HasKey(RateMeKey(m_RateMeLastAskedKey)))
        PlayerPrefs::SetInt(RateMeKey(m_RateMeLastAskedKey), 0);
    m_RateMeLastAsked = PlayerPrefs::GetInt(RateMeKey(m_RateMeLastAskedKey), 0);
    if (!PlayerPrefs::HasKey(RateMeKey(m_RateMeVersionKey)))
        PlayerPrefs::SetInt(RateMeKey(m_RateMeVersionKey), p4);
    m_RateMeVersion = PlayerPrefs::GetInt(RateMeKey(m_RateMeVersionKey), p4);
    if (!PlayerPrefs::HasKey(RateMeKey(m_RateMeStatusKey)))
        PlayerPrefs::SetInt(RateMeKey(m_RateMeStatusKey), NOT_ASKED);
    m_Status = PlayerPrefs::GetInt(RateMeKey(m_RateMeStatusKey), NOT_ASKED);
    if (p4 != m_RateMeVersion)
    {
        // the stored version stays until the next request: each start counts as an update till then
        m_IsAppUpdate = true;
        UpdateStatus(NOT_ASKED);
        m_RateMeLastAsked = 0;
        PlayerPrefs::SetInt(RateMeKey(m_RateMeLastAskedKey), 0);
        // GetRateMeRules also refreshes m_RateMeRules, which is why the next line can use the
        // member directly.
        if (OrvexEngine::Ref<cRateMeRules>(GetRateMeRules()))
            m_RateMeRules->OnVersionUpgraded();
    }
}

// Looks the component up once and again if the kept one is gone. A component that fails the Ref
// test is returned as a plain nullptr, so callers can compare with nullptr.
cRateMeRules* cRateMeManager::GetRateMeRules()
{
    if (!OrvexEngine::Ref<cRateMeRules>(m_RateMeRules))
        m_RateMeRules = GetComponent<cRateMeRules>().Get();
    return OrvexEngine::Ref<cRateMeRules>(m_RateMeRules) ? m_RateMeRules : nullptr;
}

// With no request on record the last time is 0, so the result is the whole time since 1970 and
// ordinary waits have long passed.
int32_t cRateMeManager::GetTimeSinceLastAsked() const
{
    return UtcSecondsNow() - m_RateMeLastAsked;
}

void cRateMeManager::UpdateTimeAsked()
{
    m_RateMeLastAsked = UtcSecondsNow();
    OrvexEngine::PlayerPrefs::SetInt(RateMeKey(m_RateMeLastAskedKey), m_RateMeLastAsked);
}

// Once stored, the running version matches at the next start, which then no longer counts as an
// update. m_IsAppUpdate keeps its value for the rest of this session.
void cRateMeManager::UpdateVersionAsked()
{
    QuilApp* app = QuilApp::GetInstance();
    m_RateMeVersion = OrvexEngine::Ref<QuilApp>(app) ? app->GetP4Version() : 0;
    OrvexEngine::PlayerPrefs::SetInt(RateMeKey(m_RateMeVersionKey), m_RateMeVersion);
}

void cRateMeManager::UpdateStatus(int32_t status)
{
    m_Status = status;
    OrvexEngine::PlayerPrefs::SetInt(RateMeKey(m_RateMeStatusKey), status);
}

// The status picks the rule: after a refusal the waiting time counts, before an answer the
// first-request or new-version rule. RATED falls to the default, so a player who rated is left
// alone until an update resets the status.
bool cRateMeManager::CheckRules()
{
    cRateMeRules* rules = GetRateMeRules();
    if (rules == nullptr)
        return false;
    switch (m_Status)
    {
    case DENIED:
        return rules->PassRulesForReRequest();
    case NOT_ASKED:
        return m_IsAppUpdate ? rules->PassRulesForNewVersionRequest() : rules->PassRulesForFirstRequest();
    default:
        return false;
    }
}

// The attempt is recorded even if the rules refuse it. Time and version are stored as soon as the
// request is raised, whatever the answer; the status changes only in the PlayerResponse methods.
void cRateMeManager::ShowRateMePopup()
{
    RecordPromptCall("ShowRateMePopup");
    if (GetRateMeRules() == nullptr || !CheckRules())
        return;
    if (m_RequestRateMeAction != nullptr)
        m_RequestRateMeAction->Invoke();
    UpdateTimeAsked();
    UpdateVersionAsked();
}

// The status is stored before the address is opened, since that can send the app to the
// background. It becomes RATED even when there is no address to open.
void cRateMeManager::PlayerResponse_DoRateMe()
{
    RateMeLogAction("CONFIRMED");
    UpdateStatus(RATED);
    Managed::StringObject* url = BuildRateMeURL();
    if (!Managed::IsNullOrEmpty(url))
        OrvexEngine::Application::OpenURL(url);
}

// DENIED sends later checks to PassRulesForReRequest, whose wait runs from the time the request
// was raised, not from this answer.
void cRateMeManager::PlayerResponse_DontRateMe()
{
    UpdateStatus(DENIED);
    RateMeLogAction("CANCELLED");
}

Managed::StringObject* cRateMeManager::BuildRateMeURL()
{
    QuilApp* app = QuilApp::GetInstance();
    if (!OrvexEngine::Ref<QuilApp>(app))
        return Managed::StringNew("");
    // System version 10 takes the newer address and 6 the older. A version that does not parse
    // comes back as -1 and so takes the older one too.
    Managed::StringObject* base = app->GetIOSVersionNumber() < 7.0f ? m_iOS_RateMe_Url_PreiOS7 : m_iOS_RateMe_Url;
    const std::string link = Managed::StringToUTF8(base) + Managed::StringToUTF8(app->GetAppID());
    return Managed::StringNew(link.c_str());
}

// The state fields are not serialized because Start rebuilds them from PlayerPrefs and the
// component lookup. The managed name of the static field is m_Instance, unlike its C++ name.
void cRateMeManager::RegisterManagedClass()
{
    using namespace Managed;
    using M = cRateMeManager;
    ClassBuilder<M>(kGameAssemblyFileName, "", "cRateMeManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_RateMeRules", &M::m_RateMeRules, kFieldPrivate | kFieldNotSerialized)
        .Field("m_RateMeVersion", &M::m_RateMeVersion, kFieldPrivate | kFieldNotSerialized)
        .Field("m_Status", &M::m_Status, kFieldPrivate | kFieldNotSerialized)
        .Field("m_RateMeLastAsked", &M::m_RateMeLastAsked, kFieldPrivate | kFieldNotSerialized)
        .Field("m_IsAppUpdate", &M::m_IsAppUpdate, kFieldPrivate | kFieldNotSerialized)
        .Field("m_iOS_RateMe_Url_PreiOS7", &M::m_iOS_RateMe_Url_PreiOS7)
        .Field("m_iOS_RateMe_Url", &M::m_iOS_RateMe_Url)
        .Field("m_RequestRateMeAction", &M::m_RequestRateMeAction)
        .StaticField("m_Instance", &M::s_Instance, kFieldPrivate)
        .Method<&M::Awake>("Awake", kMethodPrivate)
        .Method<&M::Start>("Start", kMethodPrivate)
        .Method<&M::OnDestroy>("OnDestroy", kMethodPrivate)
        .Method<&M::GetInstance>("GetInstance", kMethodPublic | kMethodStatic)
        .Method<&M::GetRateMeRules>("GetRateMeRules")
        .Method<&M::CheckRules>("CheckRules")
        .Method<&M::ShowRateMePopup>("ShowRateMePopup")
        .Method<&M::PlayerResponse_DoRateMe>("PlayerResponse_DoRateMe")
        .Method<&M::PlayerResponse_DontRateMe>("PlayerResponse_DontRateMe")
        .Method<&M::BuildRateMeURL>("BuildRateMeURL")
        .Done();
}

// Finds the manager at the moment of the click, so the button needs no reference to it; without a
// manager the click does nothing.
void cRateMeButtonResponder::DoRateMe()
{
    cRateMeManager* manager = cRateMeManager::GetInstance();
    if (OrvexEngine::Ref<cRateMeManager>(manager))
        manager->PlayerResponse_DoRateMe();
}

void cRateMeButtonResponder::DontRateMe()
{
    cRateMeManager* manager = cRateMeManager::GetInstance();
    if (OrvexEngine::Ref<cRateMeManager>(manager))
        manager->PlayerResponse_DontRateMe();
}

void cRateMeButtonResponder::RegisterManagedClass()
{
    using namespace Managed;
    using B = cRateMeButtonResponder;
    ClassBuilder<B>(kGameAssemblyFileName, "", "cRateMeButtonResponder", ClassOf<OrvexEngine::MonoBehaviour>())
        .Method<&B::DoRateMe>("DoRateMe")
        .Method<&B::DontRateMe>("DontRateMe")
        .Done();
}
