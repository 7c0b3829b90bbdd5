#pragma once
// The serialization entry points that need a live Object: its type tree and the closure of the
// objects it references.

#include "Runtime/PlayerAndLoading/Serialize/GenerateIDFunctor.h"
#include "Runtime/PlayerAndLoading/Serialize/SerializeTypes.h"

#include <set>

class Object;
class TypeTree;

// Empties the tree and fills it with the object's layout: a root "Base" of its class name, the
// object's address and its registered instance size bounding the byte offsets.
void GenerateTypeTree(Object& object, TypeTree& tree, UInt32 transferFlags);

// Collects the instance IDs of the objects it meets through references carrying kStrongPPtrMask
// (0x40), following each newly found object's own references.
class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(std::set<SInt32>& collected) : m_Collected(collected) {}
    SInt32 RemapInstanceID(SInt32 oldInstanceID, TransferMetaFlags metaFlags) override;

private:
    std::set<SInt32>& m_Collected;
};

// The object itself and everything it reaches through strong references land in the set.
void CollectReferencedObjects(Object& object, std::set<SInt32>& collected);
