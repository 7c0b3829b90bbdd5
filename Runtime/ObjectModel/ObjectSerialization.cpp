/*
 * Both entry points run an object's own transfer code with a special backend: one records the
 * field layout in a type tree, the other hands references to IDCollectorFunctor, which walks on
 * through the same backend.
 */
#include "Runtime/ObjectModel/ObjectSerialization.h"

#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlayerAndLoading/Serialize/RemapPPtrTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeTransfer.h"

void GenerateTypeTree(Object& object, TypeTree& tree, UInt32 transferFlags)
{
    tree.Clear();
    const ClassInfo* info = ClassInfoById(object.GetClassID());
    const size_t size = info != nullptr ? size_t(info->size) : 0;
    TypeTreeTransfer transfer(tree, transferFlags, &object, size);
    object.TransferTypeTree(transfer);
}

SInt32 IDCollectorFunctor::RemapInstanceID(SInt32 oldInstanceID, TransferMetaFlags metaFlags)
{
    if ((metaFlags & kStrongPPtrMask) == 0)
        return oldInstanceID;
    Object* object = PPtrDereference(oldInstanceID);
    // Inserting before the object's own references are walked ends cycles: when A and B refer to
    // each other, the second visit to A fails the insert and returns.
    if (object == nullptr || !m_Collected.insert(oldInstanceID).second)
        return oldInstanceID;
    RemapPPtrTransfer transfer(0, false);
    transfer.SetGenerateIDFunctor(this);
    object->TransferRemapPPtr(transfer);
    return oldInstanceID;
}

void CollectReferencedObjects(Object& object, std::set<SInt32>& collected)
{
    IDCollectorFunctor collector(collected);
    collector.RemapInstanceID(object.GetInstanceID(), kStrongPPtrMask);
}
