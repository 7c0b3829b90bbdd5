#include "Game/Progression/SaveData.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/BinaryFormatter.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedException.h"

cSaveData* cSaveData::DeepClone(cSaveData* record)
{
    return static_cast<cSaveData*>(Managed::BinaryFormatterDeepClone(record));
}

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
