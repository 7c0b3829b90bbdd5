/*
 * Copies a saved record through the binary formatter, merges two records of one class by handing
 * them to that class's own MergeEarned, and raises the two managed exceptions that CheckedElement
 * relies on.
 */
#include "Game/Progression/SaveData.h"

#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataAchievements.h"
#include "Game/Progression/SaveDataMissions.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Progression/SaveDataStats.h"
#include "Platform/ManagedRuntime/BinaryFormatter.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedException.h"

cSaveData* cSaveData::DeepClone(cSaveData* record)
{
    return static_cast<cSaveData*>(Managed::BinaryFormatterDeepClone(record));
}

bool cSaveData::MergeEarned(cSaveData* stored, cSaveData* earned)
{
    // Equal classes make both casts below valid, since only the stored record's class is tested
    // after this.
    if (stored == nullptr || earned == nullptr || stored->m_Class != earned->m_Class)
        return false;
    Managed::ClassRecord* recordClass = stored->m_Class;
    // The match is exact, so a class derived from one of these is refused. A new kind of record
    // needs its own branch here, or its merge returns false and changes nothing.
    if (recordClass == Managed::ClassOf<cSaveDataPlayer>())
        static_cast<cSaveDataPlayer*>(stored)->MergeEarned(*static_cast<cSaveDataPlayer*>(earned));
    else if (recordClass == Managed::ClassOf<cSaveDataStats>())
        static_cast<cSaveDataStats*>(stored)->MergeEarned(*static_cast<cSaveDataStats*>(earned));
    else if (recordClass == Managed::ClassOf<cSaveDataAchievements>())
        static_cast<cSaveDataAchievements*>(stored)->MergeEarned(*static_cast<cSaveDataAchievements*>(earned));
    else if (recordClass == Managed::ClassOf<cSaveDataMissions>())
        static_cast<cSaveDataMissions*>(stored)->MergeEarned(*static_cast<cSaveDataMissions*>(earned));
    else
        return false;
    return true;
}

// Must not return: CheckedElement goes straight on to the element access after calling it. The
// same holds for RaiseNullReference.
void RaiseIndexOutOfRange()
{
    Managed::RaiseFromName("System", "IndexOutOfRangeException", "Index was outside the bounds of the array.");
}

void RaiseNullReference()
{
    Managed::RaiseFromName("System", "NullReferenceException", "Object reference not set to an instance of an object");
}

void cSaveData::RegisterManagedClass()
{
    Managed::ClassBuilder<cSaveData>(kGameAssemblyFileName, "", "cSaveData", nullptr,
                                     Managed::kTypeAttrPublic | Managed::kTypeAttrSerializable)
        .Method<&cSaveData::DeepClone>("DeepClone")
        .Done();
}
