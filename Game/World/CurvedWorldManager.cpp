/*
 * Drives the bend and fog values of the global controller by blending between stored end points.
 * GenerateNewCurve and ResetForBase choose bend targets and restart m_fTimer, while
 * ChangeFogSettings and MoveFogBack choose a fog goal and restart m_fFogChangeTimer; Update then
 * advances both timers and writes the blended values. A timer at exactly 1 means that its blend is
 * over. Fog entries exist twice: the authored array keeps the true values, and the instance array
 * holds copies whose fog end may be pushed out and later put back. Awake has to build those copies
 * before the fog methods can use them.
 */
#include "Game/World/CurvedWorldManager.h"

#include "Game/GameClasses.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/TutorialManager.h"
#include "Game/Run/Tweakables.h"
#include "Game/World/CurvedWorldGlobalController.h"
#include "Game/World/Section.h"
#include "Game/World/SectionsManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Time.h"

namespace
{
constexpr int32_t kCurvedWorldIPhone4Generation = 8;

// Turns a null pointer into the runtime's null reference error at the point of use, then hands the
// pointer back so that calls can be chained.
template <typename T> T* CurvedWorldNeed(T* pointer)
{
    if (pointer == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    return pointer;
}

CurvedWorld_GlobalController* CurvedWorldController()
{
    return CurvedWorldNeed(CurvedWorld_GlobalController::get);
}

// Both a missing array and an empty slot raise the error, so callers use the entry without testing
// it.
cFogForScene* CurvedWorldEntry(Managed::Array<cFogForScene*>* entries, int32_t index)
{
    if (entries == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    return CurvedWorldNeed((*entries)[index]);
}

// A game without a tutorial manager counts as not being in the tutorial.
bool CurvedWorldTutorial(cGameManager* game)
{
    return game->m_TutorialManager && game->m_TutorialManager->m_bTutorialEnabled;
}
} // namespace

void cFogForScene::RegisterManagedClass()
{
    using F = cFogForScene;
    Managed::ClassBuilder<F>(kGameAssemblyFileName, "", "cFogForScene", nullptr,
                             Managed::kTypeAttrPublic | Managed::kTypeAttrSerializable)
        .Field("m_Environment", &F::m_Environment)
        .Field("m_FogColour", &F::m_FogColour)
        .Field("m_FogStart", &F::m_FogStart)
        .Field("m_FogEnd", &F::m_FogEnd)
        .Field("m_FogDensity", &F::m_FogDensity)
        .Done();
}

void cCurvedWorldManager::Awake()
{
    const int32_t count = m_FogPerEnvironment != nullptr ? m_FogPerEnvironment->m_Length : 0;
    // The platform is tested first, so the device generation is asked for only on an iPhone
    // player. The shorter fog goes into the authored entries before they are copied below; that
    // way the copies and every later restore of the fog end agree on 50.
    if (OrvexEngine::Application::get_platform() == OrvexEngine::RuntimePlatform::IPhonePlayer &&
        ::Device_get_generation() == kCurvedWorldIPhone4Generation)
        for (int32_t i = 0; i < count; ++i)
        {
            cFogForScene* entry = CurvedWorldEntry(m_FogPerEnvironment, i);
            entry->m_FogStart = 20.0f;
            entry->m_FogEnd = 50.0f;
        }
    // Separate objects are needed because MoveFogBack overwrites a copy's fog end, and the
    // authored entry must still hold the value to return to. With no authored array this is an
    // empty array, not null.
    m_FogPerEnvironmentInstance = static_cast<Managed::Array<cFogForScene*>*>(
        Managed::ArrayNew(Managed::ClassOf<cFogForScene>(), count));
    for (int32_t i = 0; i < count; ++i)
    {
        const cFogForScene* authored = CurvedWorldEntry(m_FogPerEnvironment, i);
        auto* copy = static_cast<cFogForScene*>(Managed::ObjectNewConstructed(Managed::ClassOf<cFogForScene>()));
        copy->m_Environment = authored->m_Environment;
        copy->m_FogColour = authored->m_FogColour;
        copy->m_FogDensity = authored->m_FogDensity;
        copy->m_FogEnd = authored->m_FogEnd;
        copy->m_FogStart = authored->m_FogStart;
        (*m_FogPerEnvironmentInstance)[i] = copy;
    }
}

void cCurvedWorldManager::Update()
{
    const float delta = OrvexEngine::Time::get_deltaTime();
    // Comparing with exactly 1 works because Min below stops the timer at that very value.
    if (m_fTimer != 1.0f)
    {
        // Once a frame while the curve blends: each call also advances the run's speed increase.
        const float speed = CurvedWorldNeed(cGameManager::GetInstance())->GetRunnerSpeed(false);
        const float maximum = cTweakables::GetMaximumSpeed();
        // A maximum of 0 or less would make the step 0/0 and put NaN into the bend; it adds
        // nothing, as speed 0 does.
        const float step = maximum > 0.0f ? speed * 2.0f * delta / maximum : 0.0f;
        m_fTimer = OrvexEngine::Mathf::Min(1.0f, m_fTimer + step);
        UpdateCurve();
    }

    // A push-back takes precedence over an environment change. The two share m_fFogChangeTimer, so
    // only one of them may advance it in a frame.
    if (m_bBackOutFog)
    {
        m_fFogChangeTimer = OrvexEngine::Mathf::Min(1.0f, m_fFogChangeTimer + delta);
        // Runs for one second from the authored end to the pushed-out end in the working copy:
        // with 150 and 500, a timer of 0.5 gives 325.
        CurvedWorldController()->V_CW_Fog_End_GLOBAL =
            OrvexEngine::Mathf::Lerp(CurvedWorldEntry(m_FogPerEnvironment, m_CurrentFogEnvironment)->m_FogEnd,
                                     CurvedWorldEntry(m_FogPerEnvironmentInstance, m_CurrentFogEnvironment)->m_FogEnd,
                                     m_fFogChangeTimer);
        if (m_fFogChangeTimer == 1.0f)
            m_bBackOutFog = false;
    }
    else if (m_CurrentFogEnvironment != m_TargetFogEnvironment)
    {
        // At 0.4 per second the change takes 2.5 seconds.
        m_fFogChangeTimer = OrvexEngine::Mathf::Min(1.0f, m_fFogChangeTimer + 0.4f * delta);
        UpdateFog();
        if (m_fFogChangeTimer == 1.0f)
        {
            // Undoes any push-back on the environment being left, so its next use starts from the
            // authored end. This must come before the index moves on, and after UpdateFog, which
            // still blends from the pushed-out value.
            CurvedWorldEntry(m_FogPerEnvironmentInstance, m_CurrentFogEnvironment)->m_FogEnd =
                CurvedWorldEntry(m_FogPerEnvironment, m_CurrentFogEnvironment)->m_FogEnd;
            m_CurrentFogEnvironment = m_TargetFogEnvironment;
        }
    }
}

// Writes the bend for the present m_fTimer, so callers set the timer first. At 1 the start values
// have no weight and the targets are written.
void cCurvedWorldManager::UpdateCurve()
{
    CurvedWorld_GlobalController* controller = CurvedWorldController();
    controller->V_CW_X_Bend_Size_GLOBAL = OrvexEngine::Mathf::Lerp(m_BendStartX, m_BendTargetX, m_fTimer);
    controller->V_CW_Y_Bend_Size_GLOBAL = OrvexEngine::Mathf::Lerp(m_BendStartY, m_BendTargetY, m_fTimer);
}

void cCurvedWorldManager::UpdateFog()
{
    // Both sides come from the working copies, so a fog end that was pushed out is blended from
    // where it stands: from 500 to 100 at t = 0.25 gives 400.
    const cFogForScene* current = CurvedWorldEntry(m_FogPerEnvironmentInstance, m_CurrentFogEnvironment);
    const cFogForScene* next = CurvedWorldEntry(m_FogPerEnvironmentInstance, m_TargetFogEnvironment);
    const float t = m_fFogChangeTimer;
    CurvedWorld_GlobalController* controller = CurvedWorldController();
    controller->V_CW_Fog_Color_GLOBAL = OrvexEngine::Color::Lerp(current->m_FogColour, next->m_FogColour, t);
    controller->V_CW_Fog_Start_GLOBAL = OrvexEngine::Mathf::Lerp(current->m_FogStart, next->m_FogStart, t);
    controller->V_CW_Fog_End_GLOBAL = OrvexEngine::Mathf::Lerp(current->m_FogEnd, next->m_FogEnd, t);
    controller->V_CW_Fog_Density_GLOBAL = OrvexEngine::Mathf::Lerp(current->m_FogDensity, next->m_FogDensity, t);
}

void cCurvedWorldManager::GenerateNewCurve(eSectionDirection direction, bool immediate)
{
    using OrvexEngine::Random;
    cGameManager* game = CurvedWorldNeed(cGameManager::GetInstance());
    cSectionsManager* sections = CurvedWorldNeed(game->GetSectionsManager());
    // Without a main section there is no environment to draw a bend for. The call then only gives
    // the working copies their authored fog ends back and leaves the bend and its timer alone.
    if (!sections->m_MainSection)
    {
        const int32_t count = m_FogPerEnvironmentInstance != nullptr ? m_FogPerEnvironmentInstance->m_Length : 0;
        for (int32_t i = 0; i < count; ++i)
            CurvedWorldEntry(m_FogPerEnvironmentInstance, i)->m_FogEnd = CurvedWorldEntry(m_FogPerEnvironment, i)->m_FogEnd;
        return;
    }
    // From where the shaders are now, so the bend never jumps.
    CurvedWorld_GlobalController* controller = CurvedWorldController();
    m_BendStartX = controller->V_CW_X_Bend_Size_GLOBAL;
    m_BendStartY = controller->V_CW_Y_Bend_Size_GLOBAL;

    const int32_t environment = static_cast<int32_t>(sections->m_MainSection->m_EnvironmentType);
    // The bend table is a plain array of four, with no check of its own, so other values raise the
    // managed index error before it is read.
    if (environment < 0 || environment > 3)
        Managed::RaiseFromName("System", "IndexOutOfRangeException", "Index was outside the bounds of the array.");
    const OrvexEngine::Vector3 r = m_BendPerEnvironment[environment];
    // The integer range leaves out its upper bound, so this is a toss between 0 and 1 for the
    // sign. For the first environment, with z = 4, X lands between -4 and -0.2 or between 0.2 and
    // 4; the 0.2 keeps the bend from being almost flat.
    if (Random::Range(0, 2) == 1)
        m_BendTargetX = Random::Range(-0.2f, -r.z);
    else
        m_BendTargetX = Random::Range(0.2f, r.z);

    bool negativeY;
    // A left turn fixes the sign of Y as negative and a right turn as positive; other directions
    // toss for it.
    if (direction == DIRECTION_LEFT)
        negativeY = true;
    else if (direction == DIRECTION_RIGHT)
        negativeY = false;
    else
        negativeY = Random::Range(0, 2) == 1;
    // For the first environment, a left turn gives a Y between -2.5 and -0.2 and a right turn one
    // between 0.2 and 3.
    m_BendTargetY = negativeY ? Random::Range(-0.2f, r.x) : Random::Range(0.2f, r.y);

    // The tutorial runs on a flat world. The start values stay as read above, so an existing bend
    // eases out instead of vanishing.
    if (CurvedWorldTutorial(game))
    {
        m_BendTargetX = 0.0f;
        m_BendTargetY = 0.0f;
    }
    m_fTimer = 0.0f;
    if (immediate)
    {
        // With the timer at 1 the targets are written at once, and Update sees a settled curve and
        // does not blend.
        m_fTimer = 1.0f;
        UpdateCurve();
    }
}

void cCurvedWorldManager::ChangeFogSettings(eEnvironment environment, bool immediate)
{
    // Cancelled before the search, so a push-back stops even when the environment turns out to
    // have no entry.
    m_bBackOutFog = false;
    const int32_t count = m_FogPerEnvironmentInstance != nullptr ? m_FogPerEnvironmentInstance->m_Length : 0;
    int32_t found = -1;
    // The first entry of the environment wins. If there is none, the target and the timer keep
    // their values.
    for (int32_t i = 0; i < count && found < 0; ++i)
        if (CurvedWorldEntry(m_FogPerEnvironmentInstance, i)->m_Environment == environment)
            found = i;
    if (found < 0)
        return;
    m_TargetFogEnvironment = found;
    if (immediate)
    {
        // UpdateFog reads the timer and both indices, so the timer is set before it. Making the
        // indices equal afterwards leaves Update with no change to run.
        m_fFogChangeTimer = 1.0f;
        UpdateFog();
        m_CurrentFogEnvironment = m_TargetFogEnvironment;
    }
    else
        m_fFogChangeTimer = 0.0f;
}

void cCurvedWorldManager::ResetForBase(bool immediate)
{
    m_fTimer = 0.0f;
    m_BendTargetX = 0.0f;
    m_BendTargetY = 0.0f;
    if (immediate)
    {
        // At 1 the start values drop out of the blend, so the controller gets a bend of 0 straight
        // away.
        m_fTimer = 1.0f;
        UpdateCurve();
    }
}

void cCurvedWorldManager::MoveFogBack()
{
    m_bBackOutFog = true;
    m_fFogChangeTimer = 0.0f;
    // Only the working copy changes; the authored end remains as the point from which Update's
    // blend starts.
    CurvedWorldEntry(m_FogPerEnvironmentInstance, m_CurrentFogEnvironment)->m_FogEnd = kFogBackEnd;
}

void cCurvedWorldManager::RegisterManagedClass()
{
    using namespace Managed;
    using M = cCurvedWorldManager;
    // Asks for the entry class ahead of the builder, whose two fog array fields hold entries of
    // that class.
    ClassOf<cFogForScene>();
    ClassBuilder<M>(kGameAssemblyFileName, "", "cCurvedWorldManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_BendTargetX", &M::m_BendTargetX)
        .Field("m_BendTargetY", &M::m_BendTargetY)
        .Field("m_BendStartX", &M::m_BendStartX)
        .Field("m_BendStartY", &M::m_BendStartY)
        .Field("m_fTimer", &M::m_fTimer, kFieldPrivate)
        .Field("m_FogPerEnvironment", &M::m_FogPerEnvironment)
        .Field("m_FogPerEnvironmentInstance", &M::m_FogPerEnvironmentInstance)
        .Field("m_CurrentFogEnvironment", &M::m_CurrentFogEnvironment)
        .Field("m_TargetFogEnvironment", &M::m_TargetFogEnvironment)
        .Field("m_fFogChangeTimer", &M::m_fFogChangeTimer)
        .Field("m_bBackOutFog", &M::m_bBackOutFog)
        .Method<&M::Awake>("Awake", kMethodPrivate)
        .Method<&M::Update>("Update", kMethodPrivate)
        .Method<&M::UpdateCurve>("UpdateCurve")
        .Method<&M::UpdateFog>("UpdateFog")
        .Method<&M::GenerateNewCurve>("GenerateNewCurve")
        .Method<&M::ChangeFogSettings>("ChangeFogSettings")
        .Method<&M::ResetForBase>("ResetForBase")
        .Method<&M::MoveFogBack>("MoveFogBack")
        .Done();
}
