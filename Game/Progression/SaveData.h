#pragma once
// cSaveData: the base of every saved record (no fields of its own). A record's file and its
// database text are its graph in the binary formatter's format (Platform/ManagedRuntime's
// BinaryFormatter.h), every field in declaration order under its name.

#include "Platform/ManagedRuntime/ManagedObject.h"

namespace Managed
{
struct ClassRecord;
}

struct cSaveData : Managed::ObjectHeader
{
    // A copy through the codec that shares no array or object with the record; a failure raises
    // (System.Runtime.Serialization.SerializationException).
    static cSaveData* DeepClone(cSaveData* record);
    // Puts into `stored` what the player earned in `earned`, a record of the same class that began
    // from the defaults while the stored one could not be read: counts add up, bests and flags
    // keep the better, choices the earned record changed from their defaults replace the stored
    // ones. False (nothing changed) for records of different classes or of no known kind.
    static bool MergeEarned(cSaveData* stored, cSaveData* earned);

    static void RegisterManagedClass();
};

// Raises System.IndexOutOfRangeException for an index outside the array and
// System.NullReferenceException for a missing array: a caller's error never writes outside.
template <typename T>
T& CheckedElement(Managed::Array<T>* array, int index);
void RaiseIndexOutOfRange();
void RaiseNullReference();

template <typename T>
T& CheckedElement(Managed::Array<T>* array, int index)
{
    if (array == nullptr)
        RaiseNullReference();
    if (index < 0 || index >= array->m_Length)
        RaiseIndexOutOfRange();
    return (*array)[index];
}
