// The sections manager's loading: every section prefab of the four environments instantiated into
// its environment's pool, one prefab per frame, parked out of sight; then the start environment and
// the start sections.
#include "Game/World/SectionsManager.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/Run/GameInit.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/Tweakables.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/CompositeFormat.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"

#include <string>

namespace
{
// Values other than JUNGLE, TOWN and SNOW fall to "BASE", so the name is usable in a path whatever
// is passed.
const char* SectionsLoadingEnvironmentName(eEnvironment environment)
{
    switch (environment)
    {
    case eEnvironment::JUNGLE: return "JUNGLE";
    case eEnvironment::TOWN: return "TOWN";
    case eEnvironment::SNOW: return "SNOW";
    default: return "BASE";
    }
}

// The environment's name goes in twice, as folder and in the prefab's own name: TOWN with
// "_section04" gives "Environments/TOWN/env_TOWN_section04".
std::string SectionsLoadingPath(eEnvironment environment, const std::string& suffix)
{
    const std::string name = SectionsLoadingEnvironmentName(environment);
    return "Environments/" + name + "/env_" + name + suffix;
}

// The number as the loading names it, "{0:00}": two digits at least.
std::string SectionsLoadingTwoDigits(int32_t number)
{
    // The format takes a boxed managed integer: 4 becomes "04", while 17 stays "17".
    return Managed::StringToUTF8(Managed::StringFormat("{0:00}", {Managed::Box(Managed::Corlib().m_Int32, &number)}));
}

void SectionsLoadingReport()
{
    if (cGameInit::m_Instance)
        cGameInit::UpdateLoadingProgress(0.06f);
}

// The prefab at the suffix's path, when it is a section. Every listed prefab is part of the game's
// data; one missing from the resources (or not a section) is named in the log and left out, so the
// loading goes on to the rest and ends (the track then draws on the copies there are).
OrvexEngine::Ref<OrvexEngine::GameObject> SectionsLoadingLoad(eEnvironment environment, const std::string& suffix)
{
    // Reported before the load is tried, so a prefab that turns out to be missing still counts as
    // a step.
    SectionsLoadingReport();
    const std::string path = SectionsLoadingPath(environment, suffix);
    OrvexEngine::Ref<OrvexEngine::Object> loaded = OrvexEngine::Resources::Load(Managed::StringNew(path.c_str()));
    if (!loaded)
    {
        OrvexEngine::Debug::LogError(Managed::StringNew(("Section prefab missing from the resources: " + path).c_str()));
        return nullptr;
    }
    OrvexEngine::Ref<OrvexEngine::GameObject> prefab = static_cast<OrvexEngine::GameObject*>(
        OrvexEngine::Binding::CastToClass(loaded.Get(), Managed::ClassOf<OrvexEngine::GameObject>()));
    if (!prefab || !prefab->GetComponent<cSection>())
    {
        OrvexEngine::Debug::LogError(Managed::StringNew(("Resource is not a section prefab: " + path).c_str()));
        return nullptr;
    }
    return prefab;
}

// `copies` instances of the loaded prefab into the environment's pool.
void SectionsLoadingCopies(cSectionsManager* manager, eEnvironment environment, OrvexEngine::Ref<OrvexEngine::GameObject> prefab,
                           int32_t copies, bool bTransition)
{
    // A prefab that failed to load arrives here as null and adds no copies, which is why the
    // callers pass the result on without testing it.
    if (!prefab)
        return;
    Managed::List<cSection*>* pool = (*manager->m_SectionsPool)[static_cast<int32_t>(environment)];
    for (int32_t i = 0; i < copies; ++i)
    {
        OrvexEngine::Ref<OrvexEngine::GameObject> copy = static_cast<OrvexEngine::GameObject*>(OrvexEngine::Binding::CastToClass(
            OrvexEngine::Object::Instantiate(OrvexEngine::Ref<OrvexEngine::Object>(prefab.Get())).Get(),
            Managed::ClassOf<OrvexEngine::GameObject>()));
        if (!copy)
            continue;
        copy->get_transform()->set_parent(manager->get_transform());
        OrvexEngine::Ref<cSection> section = copy->GetComponent<cSection>();
        if (!section)
            continue;
        // The back pointer is set while pooling, before the section is ever placed;
        // CreateSectionInstance sets it again.
        section->m_SectionManager = manager;
        // GetSectionFromPool asks for this flag when it looks for a bridge, so a bridge copy
        // pooled without it would not be found.
        if (bTransition)
            section->m_bTransitionToBase = true;
        // ListAdd takes the address of the element, hence the local variable.
        cSection* entry = section.Get();
        Managed::ListAdd(pool, &entry);
    }
}
} // namespace

// Runs as a coroutine in which each co_yield gives up one frame. Update returns early and
// IsEnvironmentLoaded answers false until m_bInitialLoading is cleared near the end.
Managed::Enumerator cSectionsManager::LoadAllSections()
{
    // The wait is counted in steps of a thirtieth of a second per frame, not in measured time: it
    // ends after about 60 frames, and the loading then goes on without progress reports.
    float wait = 0.0f;
    while (!cGameInit::m_Instance && wait < 2.0f)
    {
        wait += 0.033333335f;
        co_yield nullptr;
    }

    const int32_t allowed = m_SectionsAllowedList->m_Size;
    for (eEnvironment environment : {eEnvironment::JUNGLE, eEnvironment::TOWN, eEnvironment::SNOW, eEnvironment::BASE})
    {
        (*m_SectionsPool)[static_cast<int32_t>(environment)] = static_cast<Managed::List<cSection*>*>(
            Managed::ListNew(Managed::ClassOf<Managed::List<cSection*>>(), 0));
        if (environment == eEnvironment::JUNGLE)
        {
            // CreateStartSection asks for number 0 in JUNGLE only and places it once, so one copy
            // in this one pool is enough. The load and the instantiation fall in different frames
            // here and in the blocks below.
            OrvexEngine::Ref<OrvexEngine::GameObject> prefab = SectionsLoadingLoad(environment, "_section00");
            co_yield nullptr;
            SectionsLoadingCopies(this, environment, prefab, 1, false);
        }
        for (int32_t i = 0; i < allowed; ++i)
        {
            const int32_t number = *static_cast<int32_t*>(Managed::ListElementAddress(m_SectionsAllowedList, i));
            OrvexEngine::Ref<OrvexEngine::GameObject> prefab =
                SectionsLoadingLoad(environment, "_section" + SectionsLoadingTwoDigits(number));
            co_yield nullptr;
            SectionsLoadingCopies(this, environment, prefab, 2, false);
        }
        if (environment == eEnvironment::BASE)
        {
            // Pairs of section number and copies. These are the numbers SetSectionToPlace picks
            // for the way out of the base; 17 is not among them because the next block loads it
            // for every environment.
            static constexpr int32_t kBaseNumbers[][2] = {{6, 4}, {7, 3}, {8, 3}, {18, 2}, {19, 2}, {16, 1}};
            for (const auto& entry : kBaseNumbers)
            {
                OrvexEngine::Ref<OrvexEngine::GameObject> prefab =
                    SectionsLoadingLoad(environment, "_section" + SectionsLoadingTwoDigits(entry[0]));
                co_yield nullptr;
                SectionsLoadingCopies(this, environment, prefab, entry[1], false);
            }
        }
        {
            // 17 is the filler piece of starts and environment changes, so many may be on the
            // track together. With 17 also in the allowed list, a maximum of 10 gives 2 + 7 = 9
            // copies. A maximum of 3 or less adds none here.
            OrvexEngine::Ref<OrvexEngine::GameObject> prefab = SectionsLoadingLoad(environment, "_section17");
            co_yield nullptr;
            SectionsLoadingCopies(this, environment, prefab, m_MaxNumberOfSectionsOnScene - 3, false);
        }
        // 1, 2 and 3 are the turn numbers GetRandomSection draws: both ways, left and right.
        for (int32_t t = 1; t <= 3; ++t)
        {
            OrvexEngine::Ref<OrvexEngine::GameObject> prefab = SectionsLoadingLoad(environment, "_section_turn0" + std::to_string(t));
            co_yield nullptr;
            SectionsLoadingCopies(this, environment, prefab, 2, false);
        }
        // The way out of the base is built from its ordinary sections, so it has no bridge
        // prefabs.
        if (environment == eEnvironment::BASE)
            continue;
        // The number is the bridge's place in the crossing and the letter its set. A crossing uses
        // each bridge once, so one copy will do.
        for (int32_t t = 1; t <= 3; ++t)
        {
            for (const char* set : {"a", "b", "c"})
            {
                // JUNGLE has the bridge sets A and B, TOWN A and C, SNOW all three.
                if ((set[0] == 'b' && environment == eEnvironment::TOWN) || (set[0] == 'c' && environment == eEnvironment::JUNGLE))
                    continue;
                // Set "b" with t = 2 gives "_section_transition_b02".
                OrvexEngine::Ref<OrvexEngine::GameObject> prefab =
                    SectionsLoadingLoad(environment, std::string("_section_transition_") + set + SectionsLoadingTwoDigits(t));
                co_yield nullptr;
                SectionsLoadingCopies(this, environment, prefab, 1, true);
            }
        }
    }

    for (int32_t environment = 0; environment < static_cast<int32_t>(eEnvironment::COUNT); ++environment)
    {
        Managed::List<cSection*>* pool = (*m_SectionsPool)[environment];
        for (int32_t i = 0; pool != nullptr && i < pool->m_Size; ++i)
            if (OrvexEngine::Ref<cSection> section = *static_cast<cSection**>(Managed::ListElementAddress(pool, i)))
                section->get_transform()->set_position({0.0f, -500.0f, 0.0f});
    }

    // There is no time limit on the store's existence, only on its synchronisation below, which is
    // given up after 4 seconds of frame time.
    while (Quillon::cQuilStoreManager::GetInstance() == nullptr)
        co_yield nullptr;
    float storeWait = 0.0f;
    while (Quillon::cQuilStoreManager::GetInstance()->IsWaitingForKestroSync() && storeWait < 4.0f)
    {
        storeWait += OrvexEngine::Time::get_deltaTime();
        co_yield nullptr;
    }

    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    eEnvironment start = eEnvironment::JUNGLE;
    // Still waiting after the limit means the equipped item is not consulted and the backup area
    // is used. A synchronised store with none of the three items equipped leaves JUNGLE.
    if (store->IsWaitingForKestroSync())
        start = cTweakables::GetBackupStartingArea();
    else if (store->IsEquipped(Managed::StringNew("Starting_Area_Jungle")))
        start = eEnvironment::JUNGLE;
    else if (store->IsEquipped(Managed::StringNew("Starting_Area_Town")))
        start = eEnvironment::TOWN;
    else if (store->IsEquipped(Managed::StringNew("Starting_Area_Snow")))
        start = eEnvironment::SNOW;
    // Must be stored before PrepareGameStart, which reads the start environment from here.
    cTweakables::m_StartInEnvironment = start;

    m_BaseBridgeType = GetBaseBridgeType(start);
    // With the tutorial shown at the start, its own start sections are placed by
    // PrepareTutorialStartSections instead.
    if (!m_GameManager || !m_GameManager->m_bShowTutorialOnGameStart)
        PrepareGameStart();
    // ReloadMeshes later compares against and frees this environment, so it has to name the one
    // the run starts with.
    m_MeshesLoaded = start;
    m_bInitialLoading = false;
    co_yield nullptr;
}
