#include "Runtime/ObjectModel/CloneObject.h"

#include "Runtime/ObjectModel/AfterLoadQueue.h"
#include "Runtime/ObjectModel/ClassIDs.h"
#include "Runtime/ObjectModel/Component.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Memory/MemoryLabels.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/SceneScriptingHooks.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"

#include <algorithm>
#include <string>

namespace
{
constexpr size_t kInitialPairCapacity = 64;
// The read side of a copy also tells the classes that they are filling a fresh clone.
constexpr UInt32 kReadingIntoCloneFlag = 1u << 28;
constexpr int kAwakeCreatedMode = 4;

bool PairLess(const ClonePair& a, const ClonePair& b)
{
    return a.sourceID < b.sourceID;
}

// One object of the source's class with a new runtime ID; the caller holds the object-map lock.
Object* ProduceCopyOf(const Object& source)
{
    Object* copy = ProduceObject(source.GetClassID(), 0, kMemBaseObject, kCreateObjectDefaultNoLock);
    if (copy == nullptr)
        return nullptr;
    if (copy->IsDerivedFromClassID(kScriptComponentClassID) &&
        source.IsDerivedFromClassID(Component::kClassID))
    {
        const SceneScriptingHooks& hooks = GetSceneScriptingHooks();
        if (hooks.giveCloneSourceScript != nullptr)
            hooks.giveCloneSourceScript(static_cast<const Component&>(source),
                                        static_cast<Component&>(*copy));
    }
    return copy;
}

// Copies the game object and its components, then each child subtree in order; returns the copy's
// Transform (null when the source has none). The root copy keeps no father.
Transform* CopyGameObjectSubtree(const GameObject& source, TempRemapTable& pairs)
{
    GameObject* copy = static_cast<GameObject*>(
        ProduceObject(kGameObjectClassID, 0, kMemBaseObject, kCreateObjectDefaultNoLock));
    if (copy == nullptr)
        return nullptr;
    pairs.push_back(ClonePair{source.GetInstanceID(), copy->GetInstanceID()});
    source.CopySettingsTo(*copy);

    const Transform* sourceTransform = source.QueryTransform();
    Transform* copyTransform = nullptr;
    GameObject::Container& copyList = copy->GetComponentContainerInternal();
    copyList.reserve(size_t(source.GetComponentCount()));
    for (int i = 0; i < source.GetComponentCount(); ++i)
    {
        // A list holds no empty entry outside load-time repair; a class that cannot be produced is
        // left out rather than leaving an empty entry in the copy.
        const Component* component = source.GetComponentPtrAtIndex(i);
        if (component == nullptr)
            continue;
        Object* produced = ProduceCopyOf(*component);
        if (produced == nullptr || !produced->IsDerivedFromClassID(Component::kClassID))
            continue;
        Component* componentCopy = static_cast<Component*>(produced);
        copyList.push_back(ComponentPair{source.GetComponentClassIDAtIndex(i), componentCopy});
        componentCopy->SetGameObjectInternal(copy);
        pairs.push_back(ClonePair{component->GetInstanceID(), componentCopy->GetInstanceID()});
        if (component == sourceTransform)
            copyTransform = static_cast<Transform*>(componentCopy);
    }

    if (sourceTransform == nullptr || copyTransform == nullptr)
        return copyTransform;
    copyTransform->CopyLocalTRS(*sourceTransform);
    Transform::TransformList& children = copyTransform->GetChildrenInternal();
    children.reserve(sourceTransform->GetChildrenCount());
    for (size_t i = 0; i < sourceTransform->GetChildrenCount(); ++i)
    {
        const GameObject* child = sourceTransform->GetChild(i).GetGameObjectPtr();
        if (child == nullptr)
            continue;
        if (Transform* childCopy = CopyGameObjectSubtree(*child, pairs))
        {
            children.push_back(childCopy);
            childCopy->SetFatherInternal(copyTransform);
        }
    }
    return copyTransform;
}

// Produces every copy under the object-map lock, so loading threads never see the ID map half
// updated; the table comes back sorted by source ID.
void CloneCollectAndProduce(Object& source, TempRemapTable& pairs)
{
    pairs.reserve(kInitialPairCapacity);
    LockObjectMap();
    const GameObject* root = nullptr;
    if (source.IsDerivedFromClassID(GameObject::kClassID))
        root = static_cast<const GameObject*>(&source);
    else if (source.IsDerivedFromClassID(Component::kClassID))
        root = static_cast<const Component&>(source).GetGameObjectPtr();

    if (root != nullptr)
        CopyGameObjectSubtree(*root, pairs);
    else if (Object* copy = ProduceCopyOf(source))
        pairs.push_back(ClonePair{source.GetInstanceID(), copy->GetInstanceID()});
    UnlockObjectMap();
    SortTempRemapTable(pairs);
}

// Writes the source in the stream form, reads it into the copy and points its references to the
// copies of the set.
void CopyFieldValues(Object& source, Object& copy, BlockMemoryCacheWriter& blocks,
                     RemapFunctorTempRemapTable& remap)
{
    StreamWriteTransfer writer(kIsCloningObject);
    writer.SetupWrite(blocks);
    source.TransferStreamWrite(writer);
    writer.CompleteWriting();

    MemoryCacherReadBlocks cacher(blocks.GetBlocks(), blocks.FileLength(),
                                  BlockMemoryCacheWriter::kBlockSize);
    StreamReadTransfer reader(kIsCloningObject | kReadingIntoCloneFlag, copy.GetMemoryLabel());
    reader.SetupRead(cacher, 0, blocks.FileLength());
    copy.TransferStreamRead(reader);
    reader.EndRead();

    RemapPPtrTransfer references(kIsCloningObject, true);
    references.SetGenerateIDFunctor(&remap);
    copy.TransferRemapPPtr(references);
}

void AppendCloneToName(Object& clone)
{
    std::string name = clone.GetName();
    name += "(Clone)";
    clone.SetName(name.c_str());
}

// An awake call may destroy the clone at once (a script destroying its own game object): the
// caller gets null then, never a freed object.
Object* AwakeClonesAndFind(TempRemapTable& pairs, int32_t cloneID)
{
    AwakeClones(pairs);
    return FindObjectInMemory(cloneID);
}
} // namespace

void SortTempRemapTable(TempRemapTable& table)
{
    // Stable: a table never holds a source twice, but equal keys would keep their creation order.
    std::stable_sort(table.begin(), table.end(), &PairLess);
}

int32_t FindCloneInTempRemapTable(const TempRemapTable& table, int32_t sourceID)
{
    const ClonePair* first = table.data();
    const ClonePair* last = first + table.size();
    const ClonePair* found = std::lower_bound(first, last, ClonePair{sourceID, 0}, &PairLess);
    return (found != last && found->sourceID == sourceID) ? found->cloneID : 0;
}

SInt32 RemapFunctorTempRemapTable::RemapInstanceID(SInt32 oldInstanceID, TransferMetaFlags)
{
    const int32_t clone = oldInstanceID != 0 ? FindCloneInTempRemapTable(m_Table, oldInstanceID) : 0;
    return clone != 0 ? clone : oldInstanceID;
}

Object* CloneObjectImpl(Object* source, TempRemapTable& pairs)
{
    if (source == nullptr)
        return nullptr;
    CloneCollectAndProduce(*source, pairs);

    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    RemapFunctorTempRemapTable remap(pairs);
    for (const ClonePair& pair : pairs)
    {
        Object* original = PPtrDereference(pair.sourceID);
        Object* copy = PPtrDereference(pair.cloneID);
        if (original == nullptr || copy == nullptr)
            continue;
        // The game object's settings and a plain Transform's local values were copied while
        // producing; a RectTransform goes through the stream like any other component.
        const int classID = original->GetClassID();
        if (classID == kGameObjectClassID || classID == kTransformClassID)
            continue;
        CopyFieldValues(*original, *copy, blocks, remap);
    }
    return PPtrDereference(FindCloneInTempRemapTable(pairs, source->GetInstanceID()));
}

void AwakeClones(TempRemapTable& pairs)
{
    AfterLoadQueue queue(kMemTempAlloc);
    queue.Reserve(pairs.size());
    for (const ClonePair& pair : pairs)
    {
        Object* clone = PPtrDereference(pair.cloneID);
        if (clone == nullptr)
            continue;
        clone->SetHideFlags(0);
        queue.Add(*clone);
    }
    queue.AfterLoadAll(kAwakeCreatedMode, false);
}

Object* CloneObject(Object* source)
{
    if (source == nullptr)
        return nullptr;
    TempRemapTable pairs(kMemTempAlloc);
    Object* clone = CloneObjectImpl(source, pairs);
    if (clone == nullptr)
        return nullptr;
    AppendCloneToName(*clone);
    return AwakeClonesAndFind(pairs, clone->GetInstanceID());
}

Object* InstantiateObjectWithoutAwake(Object* source, const Vector3f& position, const Quaternionf& rotation,
                                      TempRemapTable& pairs)
{
    Object* clone = CloneObjectImpl(source, pairs);
    if (clone == nullptr)
        return nullptr;
    AppendCloneToName(*clone);

    GameObject* gameObject = nullptr;
    if (clone->IsDerivedFromClassID(GameObject::kClassID))
        gameObject = static_cast<GameObject*>(clone);
    else if (clone->IsDerivedFromClassID(Component::kClassID))
        gameObject = static_cast<Component*>(clone)->GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    if (transform == nullptr)
        return clone;
    // A rect's stored local position is only a copy of its anchoring: settle it from the anchors
    // first, or it would overwrite the position given here.
    if (transform->GetClassID() == kRectTransformClassID)
        transform->AfterLoad(0);
    transform->SetPosition(position);
    transform->SetRotationNormalized(rotation);
    return clone;
}

Object* InstantiateObject(Object* source, const Vector3f& position, const Quaternionf& rotation)
{
    if (source == nullptr)
        return nullptr;
    TempRemapTable pairs(kMemTempAlloc);
    Object* clone = InstantiateObjectWithoutAwake(source, position, rotation, pairs);
    if (clone == nullptr)
        return nullptr;
    return AwakeClonesAndFind(pairs, clone->GetInstanceID());
}
