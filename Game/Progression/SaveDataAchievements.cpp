/*
 * Creates, merges and registers the achievement record, whose one array of progress values has a
 * fixed number of slots.
 */
#include "Game/Progression/SaveDataAchievements.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/BinaryFormatter.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedArray.h"

#include <algorithm>

cSaveDataAchievements* cSaveDataAchievements::New()
{
    auto* record = static_cast<cSaveDataAchievements*>(Managed::ObjectNew(Managed::ClassOf<cSaveDataAchievements>()));
    // The array is a separate object, so it has to be made here; MergeEarned does nothing for a
    // record without one.
    record->m_AchievementProgressData =
        static_cast<Managed::Array<float>*>(Managed::ArrayNew(Managed::Corlib().m_Single, m_NumAchievementSlots));
    return record;
}

void cSaveDataAchievements::MergeEarned(cSaveDataAchievements& earned)
{
    if (m_AchievementProgressData == nullptr || earned.m_AchievementProgressData == nullptr)
        return;
    // Stops at the shorter array; further stored slots keep their value. Stored 40 and earned 25
    // stay 40, stored 0 and earned 60 become 60.
    for (int i = 0; i < m_AchievementProgressData->m_Length && i < earned.m_AchievementProgressData->m_Length; ++i)
        (*m_AchievementProgressData)[i] = std::max((*m_AchievementProgressData)[i], (*earned.m_AchievementProgressData)[i]);
}

const std::vector<Managed::BinaryFormatterArrayLimit>& cSaveDataAchievements::ArrayLimits()
{
    // The class and field names are the ones registered below; a rename has to be made in both
    // places.
    static const std::vector<Managed::BinaryFormatterArrayLimit> s_Limits = {
        {"cSaveDataAchievements", "m_AchievementProgressData", m_NumAchievementSlots, 0},
    };
    return s_Limits;
}

void cSaveDataAchievements::RegisterManagedClass()
{
    using S = cSaveDataAchievements;
    Managed::ClassBuilder<S>(kGameAssemblyFileName, "", "cSaveDataAchievements", Managed::ClassOf<cSaveData>(),
                             Managed::kTypeAttrPublic | Managed::kTypeAttrSerializable)
        .Field("m_AchievementProgressData", &S::m_AchievementProgressData)
        .Done();
}
