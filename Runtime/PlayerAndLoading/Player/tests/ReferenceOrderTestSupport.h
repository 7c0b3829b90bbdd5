#pragma once
// A scene file whose references point both forward and backward in the order of storage, written
// with the player-data writer from live objects through their own stream write (swapped by their
// type tree for big-endian files): two hierarchies, one stored parent first and one child first,
// with components stored after and before their game objects. Every game object also carries an
// AfterLoadThreadProbe, which records the thread that awoke it.
//
//   path ID  object                        stored
//   1 2 3    ParentA: game object, Transform, probe    game object first, parent first
//   4 5 6    ChildA: game object, Transform, probe     (father 2)
//   7 8 9    ChildB: Transform, probe, game object     components first, child first (father 10)
//   10 11 12 ParentB: Transform, probe, game object
//
// The script row adds a script component whose field references an object stored after it:
//
//   13       the script asset
//   14       ReferenceOrderScript: a behaviour of Target, m_Target -> 16       before its game object
//   15 16    Target: game object, Transform                                   the field's object last
//
// The callers' row (its own file) has a script component whose field names another script
// component of the same game object, stored after it:
//
//   13 14    the caller's and the callee's script assets
//   15       ReferenceOrderCaller: m_Callee -> 18
//   16 17    Callers: game object, Transform
//   18       ReferenceOrderCallee
#include "PlayerData/Writer/SerializedFileWriter.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/Component.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Memory/MemoryHooks.h"
#include "Runtime/ObjectModel/ObjectSerialization.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/ObjectModel/tests/Scene/SceneTestSupport.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/InstanceIDRemapHook.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"
#include "Runtime/PlayerAndLoading/tests/SerializedAssetFileTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <vector>

// Counts its awakenings and remembers whether each ran on the main thread.
class AfterLoadThreadProbe : public Component
{
    ORVEX_OBJECT_CLASS(AfterLoadThreadProbe, Component, 295, false)
public:
    AfterLoadThreadProbe(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
    void AfterLoad(int mode) override
    {
        Component::AfterLoad(mode);
        ++afterLoads;
        if (!CurrentThreadIsMainThread())
            ++afterLoadsOffMainThread;
    }
    int afterLoads = 0;
    int afterLoadsOffMainThread = 0;
};
inline void AfterLoadThreadProbe::RegisterClass()
{
    RegisterClassT<AfterLoadThreadProbe>();
}
inline Object* AfterLoadThreadProbe::CreateInstance(MemLabelIdentifier label, ObjectCreationMode mode)
{
    return CreateObjectT<AfterLoadThreadProbe>(label, mode);
}

namespace ReferenceOrderTest
{
inline const bool s_ProbeAdded = SceneTest::AddExtraClass(ORVEX_CLASS_REGISTRATION(AfterLoadThreadProbe));

// The script of the script row: one serialized reference to a Transform.
struct ReferenceOrderScript : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Transform* m_Target;
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<ReferenceOrderScript>(RecordingScripts::kRecordingImage, "", "ReferenceOrderScript",
                                                    Managed::ClassOf<OrvexEngine::MonoBehaviour>())
            .Field("m_Target", &ReferenceOrderScript::m_Target)
            .Done();
    }
};

// The callers' row: a script component whose field references another script component stored
// after it on the same game object.
struct ReferenceOrderCallee : OrvexEngine::MonoBehaviour
{
    int m_Value;
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<ReferenceOrderCallee>(RecordingScripts::kRecordingImage, "", "ReferenceOrderCallee",
                                                    Managed::ClassOf<OrvexEngine::MonoBehaviour>())
            .Field("m_Value", &ReferenceOrderCallee::m_Value)
            .Done();
    }
};
struct ReferenceOrderCaller : OrvexEngine::MonoBehaviour
{
    ReferenceOrderCallee* m_Callee;
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<ReferenceOrderCaller>(RecordingScripts::kRecordingImage, "", "ReferenceOrderCaller",
                                                    Managed::ClassOf<OrvexEngine::MonoBehaviour>())
            .Field("m_Callee", &ReferenceOrderCaller::m_Callee)
            .Done();
    }
};

// A caller that counts its after-deserialize callbacks and remembers whether the callee was
// there at the last one.
struct ReferenceOrderCountingCaller : OrvexEngine::MonoBehaviour
{
    ReferenceOrderCallee* m_Callee;
    static int& AfterDeserializeCount()
    {
        static int count = 0;
        return count;
    }
    static bool& CalleeSeen()
    {
        static bool seen = false;
        return seen;
    }
    void OnBeforeSerialize() {}
    void OnAfterDeserialize()
    {
        ++AfterDeserializeCount();
        CalleeSeen() = m_Callee != nullptr;
    }
    static void RegisterManagedClass()
    {
        const uint16_t flags = Managed::kMethodPublic | Managed::kMethodVirtual;
        Managed::ClassBuilder<ReferenceOrderCountingCaller>(RecordingScripts::kRecordingImage, "",
                                                            "ReferenceOrderCountingCaller",
                                                            Managed::ClassOf<OrvexEngine::MonoBehaviour>())
            .Field("m_Callee", &ReferenceOrderCountingCaller::m_Callee)
            .Interface(RecordingScripts::EngineApiClass("ISerializationCallbackReceiver"))
            .Method<&ReferenceOrderCountingCaller::OnBeforeSerialize>("OnBeforeSerialize", flags)
            .Method<&ReferenceOrderCountingCaller::OnAfterDeserialize>("OnAfterDeserialize", flags)
            .Done();
    }
};

// Path IDs of the script row (see the table above).
constexpr int64_t kLastScenePathID = 12;
constexpr int64_t kScriptAssetPathID = 13;
constexpr int64_t kScriptBehaviourPathID = 14;
constexpr int64_t kScriptOwnerPathID = 15;
constexpr int64_t kScriptTargetPathID = 16;

// One game object of the fixture: the path IDs of itself, its Transform and its probe, and its father's
// game object (0 for a root).
struct StoredGameObject
{
    const char* name;
    int64_t gameObject;
    int64_t transform;
    int64_t probe;
    int64_t fatherGameObject;
};

// Hierarchy A is stored parent first with each game object before its components; hierarchy B
// child first with each component before its game object.
inline const std::vector<StoredGameObject>& StoredGameObjects()
{
    static const std::vector<StoredGameObject> objects = {
        {"ParentA", 1, 2, 3, 0},  {"ChildA", 4, 5, 6, 1},
        {"ChildB", 9, 7, 8, 12}, {"ParentB", 12, 10, 11, 0},
    };
    return objects;
}

struct FileShape
{
    UInt32 format;
    bool bigEndian;
    bool typeTrees;
};

// Maps the writer's live objects to the fixture's path IDs while they are written.
class WriteReferences : public InstanceIDRemapHook
{
public:
    std::map<SInt32, SInt64> pathIDs;
    SInt32 SerializedIdentifierToInstanceID(const SerializedIdentifier&) override { return 0; }
    SerializedIdentifier InstanceIDToSerializedIdentifier(SInt32 instanceID) override
    {
        auto found = pathIDs.find(instanceID);
        return found != pathIDs.end() ? SerializedIdentifier{0, found->second} : SerializedIdentifier{};
    }
};

// Reverses every value of a little-endian stream write into the other byte order, by the tree.
inline void SwapByTree(const TypeTreeIterator& node, std::vector<UInt8>& bytes, size_t& at)
{
    const TypeTreeNode& n = node.Node();
    if (n.m_IsArray != 0)
    {
        const TypeTreeIterator size = node.FirstChild();
        const TypeTreeIterator element = size.NextSibling();
        ASSERT_LE(at + 4, bytes.size());
        const UInt32 count = UInt32(bytes[at]) | UInt32(bytes[at + 1]) << 8 | UInt32(bytes[at + 2]) << 16 |
                             UInt32(bytes[at + 3]) << 24;
        std::reverse(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + 4));
        at += 4;
        for (UInt32 i = 0; i < count; ++i)
            SwapByTree(element, bytes, at);
    }
    else if (!node.FirstChild().IsNull())
    {
        for (TypeTreeIterator child = node.FirstChild(); !child.IsNull(); child = child.NextSibling())
            SwapByTree(child, bytes, at);
    }
    else
    {
        ASSERT_GE(n.m_ByteSize, 0);
        ASSERT_LE(at + size_t(n.m_ByteSize), bytes.size());
        std::reverse(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + size_t(n.m_ByteSize)));
        at += size_t(n.m_ByteSize);
    }
    if ((n.m_MetaFlag & kAlignBytesFlag) != 0)
        at = (at + 3) & ~size_t(3);
}

// Path ID of a child of ParentA that the file lists but does not hold (with danglingChild).
constexpr int64_t kDanglingChildPathID = 99;

// Makes the fixture's objects with the scene fixture, writes them to path and lets the fixture
// destroy them again at its end (they are runtime objects, never confused with the loaded ones).
// With danglingChild, ParentA also lists a child the file does not hold; extraObjects are written
// with the scene under their path IDs (live objects the caller keeps).
inline void WriteSceneFile(SceneTest::SceneFixture& scene, GameObject& (*make)(SceneTest::SceneFixture&, const char*),
                           Component& (*addProbe)(SceneTest::SceneFixture&, GameObject&), const FileShape& shape,
                           const std::string& path, bool danglingChild = false,
                           const std::map<int64_t, Object*>& extraObjects = {})
{
    WriteReferences references;
    std::map<int64_t, Object*> byPathID;
    std::map<int64_t, GameObject*> gameObjects;
    for (const StoredGameObject& stored : StoredGameObjects())
    {
        GameObject& gameObject = make(scene, stored.name);
        Component& probe = addProbe(scene, gameObject);
        gameObjects[stored.gameObject] = &gameObject;
        byPathID[stored.gameObject] = &gameObject;
        byPathID[stored.transform] = &gameObject.GetTransform();
        byPathID[stored.probe] = &probe;
    }
    for (const StoredGameObject& stored : StoredGameObjects())
        if (stored.fatherGameObject != 0)
        {
            Transform& child = gameObjects[stored.gameObject]->GetTransform();
            Transform& father = gameObjects[stored.fatherGameObject]->GetTransform();
            child.SetFatherInternal(&father);
            father.GetChildrenInternal().push_back(&child);
        }
    byPathID.insert(extraObjects.begin(), extraObjects.end());
    for (const auto& [pathID, object] : byPathID)
        references.pathIDs[object->GetInstanceID()] = pathID;
    if (danglingChild)
    {
        Transform& gone = make(scene, "Gone").GetTransform();
        Transform& father = gameObjects[1]->GetTransform();
        gone.SetFatherInternal(&father);
        father.GetChildrenInternal().push_back(&gone);
        references.pathIDs[gone.GetInstanceID()] = kDanglingChildPathID;
    }

    SerializedFileWriter writer(shape.format, shape.bigEndian);
    writer.SetHasTypeTrees(shape.typeTrees);
    std::map<int, TypeTree> trees;
    for (const auto& [pathID, object] : byPathID)
        GenerateTypeTree(*object, trees[object->GetClassID()], 0);
    for (const auto& [classID, tree] : trees)
        writer.AddType(classID, shape.typeTrees ? &tree : nullptr);

    InstanceIDRemapHook* previous = GetInstanceIDRemapHook();
    SetInstanceIDRemapHook(&references);
    for (const auto& [pathID, object] : byPathID)
    {
        std::vector<UInt8> bytes = SerializedAssetFileTesting::StreamBytes(*object);
        if (shape.bigEndian)
        {
            size_t at = 0;
            SwapByTree(trees[object->GetClassID()].Root(), bytes, at);
            EXPECT_EQ(at, bytes.size()) << object->GetClassName();
        }
        writer.AddObject(pathID, SInt16(object->GetClassID()), bytes);
    }
    SetInstanceIDRemapHook(previous);

    std::string error;
    ASSERT_TRUE(writer.WriteToFile(path, nullptr, &error)) << error;
}

// What a test checks of a loaded fixture: each path ID's object (null when it is not loaded).
using LoadedObjects = std::map<int64_t, Object*>;

// Every reference of the file resolved, in both directions.
inline void ExpectEveryReferenceResolved(const LoadedObjects& loaded)
{
    auto at = [&](int64_t pathID) -> Object*
    {
        auto found = loaded.find(pathID);
        return found != loaded.end() ? found->second : nullptr;
    };
    for (const StoredGameObject& stored : StoredGameObjects())
    {
        SCOPED_TRACE(stored.name);
        GameObject* gameObject = dynamic_cast<GameObject*>(at(stored.gameObject));
        Transform* transform = dynamic_cast<Transform*>(at(stored.transform));
        Component* probe = dynamic_cast<AfterLoadThreadProbe*>(at(stored.probe));
        ASSERT_NE(gameObject, nullptr);
        ASSERT_NE(transform, nullptr);
        ASSERT_NE(probe, nullptr);
        EXPECT_STREQ(gameObject->GetName(), stored.name);
        ASSERT_EQ(gameObject->GetComponentCount(), 2);
        EXPECT_EQ(gameObject->GetComponentPtrAtIndex(0), transform);
        EXPECT_EQ(gameObject->GetComponentPtrAtIndex(1), probe);
        EXPECT_EQ(transform->GetGameObjectPtr(), gameObject);
        EXPECT_EQ(probe->GetGameObjectPtr(), gameObject);

        Transform* father = stored.fatherGameObject != 0
                                ? dynamic_cast<GameObject*>(at(stored.fatherGameObject))->QueryComponent<Transform>()
                                : nullptr;
        EXPECT_EQ(transform->GetParent(), father);
        std::vector<Transform*> children;
        for (const StoredGameObject& other : StoredGameObjects())
            if (other.fatherGameObject == stored.gameObject)
                children.push_back(dynamic_cast<Transform*>(at(other.transform)));
        const Transform::TransformList& read = transform->GetChildrenInternal();
        EXPECT_EQ(std::vector<Transform*>(read.begin(), read.end()), children);
    }
}

inline std::string ShapeName(const FileShape& shape)
{
    return "Format" + std::to_string(shape.format) + (shape.bigEndian ? "Big" : "Little") +
           (shape.typeTrees ? "Trees" : "NoTrees");
}

inline std::vector<FileShape> AllShapes()
{
    std::vector<FileShape> shapes;
    for (UInt32 format : {8u, 9u, 14u, 15u})
        for (bool bigEndian : {false, true})
            for (bool typeTrees : {false, true})
                shapes.push_back({format, bigEndian, typeTrees});
    return shapes;
}

// The shapes a file with scripts can take: before format 10 a script component needs its tree.
inline std::vector<FileShape> ScriptShapes()
{
    std::vector<FileShape> shapes;
    for (const FileShape& shape : AllShapes())
        if (shape.format > 9 || shape.typeTrees)
            shapes.push_back(shape);
    return shapes;
}
} // namespace ReferenceOrderTest
