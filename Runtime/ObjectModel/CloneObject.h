#pragma once
// Cloning: a live copy of an object, for scripts and for network instantiation. A game object or a
// component is always copied as a whole game object subtree (its game object and every game object
// below it, with all their components); anything else is copied alone. Every copy is reproduced
// field by field through the in-memory stream form, references into the copied set are redirected
// to the copies, references outside it are kept, and the copies are then awakened as objects
// created at run time (AfterLoad mode 4). Main thread only.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlayerAndLoading/Serialize/GenerateIDFunctor.h"

#include <cstdint>

class Object;
struct Quaternionf;
struct Vector3f;

// One copied object: the source's instance ID and its copy's.
struct ClonePair
{
    int32_t sourceID;
    int32_t cloneID;
};

// Appended in creation order; sorted by source ID before any lookup.
using TempRemapTable = dynamic_array<ClonePair>;

// Sorts by source instance ID, ascending.
void SortTempRemapTable(TempRemapTable& table);
// The copy of sourceID in a sorted table (bisected), or 0 when the table does not hold it.
int32_t FindCloneInTempRemapTable(const TempRemapTable& table, int32_t sourceID);

// Redirects a reference to an object of the copied set to its copy; any other ID stays as it is.
// The table must be sorted.
class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    explicit RemapFunctorTempRemapTable(const TempRemapTable& table) : m_Table(table) {}
    SInt32 RemapInstanceID(SInt32 oldInstanceID, TransferMetaFlags metaFlags) override;

private:
    const TempRemapTable& m_Table;
};

// The clone of the source, named with "(Clone)" appended and awakened; null for a null source.
Object* CloneObject(Object* source);
// InstantiateObjectWithoutAwake, then AwakeClones.
Object* InstantiateObject(Object* source, const Vector3f& position, const Quaternionf& rotation);
// Copies and names as CloneObject does and puts the root Transform at the world position and
// rotation, without awakening: the caller awakes the pairs with AwakeClones once it set them up.
Object* InstantiateObjectWithoutAwake(Object* source, const Vector3f& position, const Quaternionf& rotation,
                                      TempRemapTable& pairs);
// Collects and produces the copies, then copies the field values; the clone of the source. The
// table comes back sorted. No naming, no awake.
Object* CloneObjectImpl(Object* source, TempRemapTable& pairs);
// Hide flags 0 and AfterLoad (mode 4) for every live copy of the table, through one after-load queue.
void AwakeClones(TempRemapTable& pairs);
