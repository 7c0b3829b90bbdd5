/*
 * Keeps achievement progress as percentages in a save record and passes changed entries to Game
 * Center. Awake claims the single instance, creates the change flags and makes sure a record of
 * the right class exists. SetAchievementProgress then writes to the record and raises a flag, and
 * SubmitAchievements collects the flagged entries into a dictionary keyed by achievement ID. The
 * save system reaches the component through a hook table that checks a record and hands it over.
 */
#include "Game/Progression/AchievementManager.h"

#include "Game/GameClasses.h"
#include "Game/Progression/Achievements.h"
#include "Game/Progression/SaveDataAchievements.h"
#include "Game/Social/GameCenterManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedArray.h"

#include <algorithm>
#include <string>

cAchievementManager* cAchievementManager::m_sInstance = nullptr;

namespace
{
// The cast is unchecked, so the record must already be a cSaveDataAchievements. On failure the
// reason is filled in; on success it is left untouched.
bool IsUsableAchievementsRecord(cSaveData* record, std::string& reason)
{
    auto* achievements = static_cast<cSaveDataAchievements*>(record);
    if (achievements->m_AchievementProgressData == nullptr ||
        achievements->m_AchievementProgressData->m_Length != cSaveDataAchievements::m_NumAchievementSlots)
    {
        reason = "the achievement progress is not 128 long";
        return false;
    }
    return true;
}

// Built during static initialization, so RecordClass is a lambda that puts off the class lookup
// until the hook is called.
const cSaveDataComponentHooks kAchievementHooks = [] {
    cSaveDataComponentHooks hooks;
    hooks.RecordClass = [] { return Managed::ClassOf<cSaveDataAchievements>(); };
    hooks.ArrayLimits = &cSaveDataAchievements::ArrayLimits;
    hooks.IsUsableRecord = &IsUsableAchievementsRecord;
    hooks.ObjectToSaveData = [](cSaveDataComponent* self, cSaveData* record) {
        static_cast<cAchievementManager*>(self)->ObjectToSaveData(record);
    };
    return hooks;
}();
} // namespace

cSaveDataAchievements* cAchievementManager::GetSaveData() const
{
    return static_cast<cSaveDataAchievements*>(m_SaveData);
}

void cAchievementManager::Awake()
{
    // An instance that fails to claim the slot leaves here, with no flag array and no record
    // created by Awake.
    if (!TakeSingleInstance(this, m_sInstance))
        return;
    m_bAchievementChanged = static_cast<Managed::Array<bool>*>(Managed::ArrayNew(Managed::Corlib().m_Boolean, ACHIEVEMENT_COUNT));
    Load();
}

void cAchievementManager::Load()
{
    // An exact class match keeps the existing record and its progress; null or another class is
    // replaced by a new one. GetSaveData's unchecked cast relies on this.
    if (m_SaveData == nullptr || m_SaveData->m_Class != Managed::ClassOf<cSaveDataAchievements>())
        m_SaveData = cSaveDataAchievements::New();
}

void cAchievementManager::SetAchievementProgress(eAchievements achievement, float progress, bool forceSubmit)
{
    // the flag's checked access comes first: an achievement outside 0 to 25 raises before any write
    bool& changed = CheckedElement(m_bAchievementChanged, achievement);
    float& stored = CheckedElement(GetSaveData() != nullptr ? GetSaveData()->m_AchievementProgressData : nullptr, achievement);
    // Progress arrives as a fraction and is stored as a percentage: 0.5 becomes 50, while 1.2
    // gives 120 and is cut to 100.
    const float percent = std::clamp(progress * 100.0f, 0.0f, 100.0f);
    // Only a different value raises the flag, so repeating the same progress queues nothing. A
    // lower value also counts as a change and overwrites the higher one.
    if (stored != percent)
    {
        stored = percent;
        changed = true;
    }
    if (forceSubmit)
        SubmitAchievements();
}

void cAchievementManager::SubmitAchievements()
{
    Managed::DictionaryObject* progress = Managed::DictionaryNew();
    Managed::Array<Managed::StringObject*>* ids = cAchievements::achievementIDs();
    for (int i = 0; i < ACHIEVEMENT_COUNT; ++i)
    {
        if (m_bAchievementChanged == nullptr || !(*m_bAchievementChanged)[i])
            continue;
        // The float is widened to a double first because Box is given its address together with
        // the Double class.
        const double percent = GetSaveData() != nullptr ? CheckedElement(GetSaveData()->m_AchievementProgressData, i) : 0.0;
        Managed::DictionarySet(progress, (*ids)[i], Managed::Box(Managed::Corlib().m_Double, &percent));
        (*m_bAchievementChanged)[i] = false;
    }
    if (cGameCenterManager* gameCenter = cGameCenterManager::GetInstance())
        gameCenter->SubmitAchievements(progress, true);
}

void cAchievementManager::ObjectToSaveData(cSaveData* record)
{
    // Keeps the reference itself, so later progress is written straight into this record.
    m_SaveData = record;
}

void cAchievementManager::RegisterManagedClass()
{
    using C = cAchievementManager;
    Managed::ClassBuilder<C>(kGameAssemblyFileName, "", "cAchievementManager", Managed::ClassOf<cSaveDataComponent>())
        .StaticField("m_sInstance", &C::m_sInstance, Managed::kFieldPrivate)
        .Field("m_bAchievementChanged", &C::m_bAchievementChanged, Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Method<&C::Awake>("Awake", Managed::kMethodPrivate)
        .Method<&C::GetSaveData>("GetSaveData")
        .Method<&C::Load>("Load")
        .Method<&C::SetAchievementProgress>("SetAchievementProgress")
        .Method<&C::SubmitAchievements>("SubmitAchievements")
        .Done();
    // The table's address is registered, which works because kAchievementHooks has static storage.
    RegisterSaveDataComponentHooks(Managed::ClassOf<C>(), &kAchievementHooks);
}
