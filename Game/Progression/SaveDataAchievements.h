#pragma once
// cSaveDataAchievements: the saved achievement progress, in percent, one slot per achievement
// (128 slots; only 0 to 25 are used, the rest stay 0).

#include "Game/Progression/SaveData.h"

#include <vector>

namespace Managed
{
struct BinaryFormatterArrayLimit;
}

struct cSaveDataAchievements : cSaveData
{
    static constexpr int m_NumAchievementSlots = 128;

    Managed::Array<float>* m_AchievementProgressData;

    // All slots 0.
    static cSaveDataAchievements* New();

    // Each achievement keeps the higher progress (cSaveData::MergeEarned).
    void MergeEarned(cSaveDataAchievements& earned);

    static const std::vector<Managed::BinaryFormatterArrayLimit>& ArrayLimits();

    static void RegisterManagedClass();
};
