#include "Runtime/ObjectModel/EditorExtension.h"
#include "Runtime/ObjectModel/Internal/InstanceIDMap.h"
#include "Runtime/ObjectModel/NamedObject.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectSerialization.h"
#include "Runtime/ObjectModel/tests/FakePersistentManager.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// A named class of the test's own, to look at a generated tree and a name round trip.
class TestNamedAsset : public NamedObject
{
    ORVEX_OBJECT_CLASS(TestNamedAsset, NamedObject, 298, false)
public:
    TestNamedAsset(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}
};
ORVEX_IMPLEMENT_OBJECT_CLASS(TestNamedAsset)

namespace
{
std::vector<std::string> g_Logged;

void CaptureLog(const std::string& message, const std::string&, int)
{
    g_Logged.push_back(message);
}

// Every test starts from a registry holding Object, EditorExtension and NamedObject, an installed
// counting persistent manager and no live objects of its own.
class ObjectRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ObjectRegistryStaticInitialize();
        EditorExtension::RegisterClass();
        NamedObject::RegisterClass();
        RegisterAllClasses();
        g_Logged.clear();
        SetLogCallback(&CaptureLog, false);
    }
    void TearDown() override
    {
        for (Object* o : m_Created)
            DestroySingleObject(o);
        SetLogCallback(nullptr, false);
    }

    EditorExtension* Make(int32_t instanceID = 0, ObjectCreationMode mode = kCreateObjectDefault)
    {
        Object* o = ProduceObject(18, instanceID, kMemBaseObject, mode);
        if (o != nullptr && mode == kCreateObjectDefault)
            m_Created.push_back(o);
        return static_cast<EditorExtension*>(o);
    }
    void Forget(Object* o) { m_Created.erase(std::remove(m_Created.begin(), m_Created.end(), o), m_Created.end()); }

    FakePersistentManager m_Persistent;
    std::vector<Object*> m_Created;
};

TEST_F(ObjectRegistryTest, RuntimeIDsCountDownByTwoAndJumpPastTheReservedRangeAfterManagersLoad)
{
    SetNextRuntimeInstanceIDCounter(-10);
    EXPECT_EQ(-12, Make()->GetInstanceID());
    EXPECT_EQ(-14, Make()->GetInstanceID());
    LimitRuntimeInstanceIDCounter();
    EXPECT_EQ(-10002, Make()->GetInstanceID());

    // A counter already below -9999 goes on downwards.
    SetNextRuntimeInstanceIDCounter(-20000);
    LimitRuntimeInstanceIDCounter();
    EXPECT_EQ(-20002, Make()->GetInstanceID());
    EXPECT_EQ(0, m_Persistent.TotalCalls());
}

TEST_F(ObjectRegistryTest, ProducedObjectsCarryClassLabelAndAreFindable)
{
    EditorExtension* e = Make();
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(18, e->GetCachedClassID());
    EXPECT_EQ(kMemBaseObject, Object::MemLabelOf(e));
    EXPECT_STREQ("EditorExtension", e->GetClassName());
    EXPECT_EQ(e, PPtrDereference(e->GetInstanceID()));
    EXPECT_EQ(e, DereferenceAs<EditorExtension>(e->GetInstanceID()));
    EXPECT_TRUE(InstanceIDExists(e->GetInstanceID()));

    e->SetHideFlags(0x7F);
    EXPECT_EQ(0x3F, e->GetHideFlags());
    EXPECT_EQ(18, e->GetCachedClassID()) << "hide flags stay in their six bits";
    Object::SetPersistentFlag(e, true);
    EXPECT_TRUE(e->IsPersistent());
    Object::SetPersistentFlag(e, false);
    EXPECT_FALSE(e->IsPersistent());
}

TEST_F(ObjectRegistryTest, CreationModesDecideWhetherTheMapHoldsTheObject)
{
    // mode 1: a background load keeps the object out of the map until it is integrated
    Object* background = ProduceObject(18, 4000, kMemBaseObject, kCreateObjectFromNonMainThread);
    ASSERT_NE(nullptr, background);
    EXPECT_EQ(4000, background->GetInstanceID());
    EXPECT_EQ(18, background->GetCachedClassID());
    EXPECT_EQ(nullptr, PPtrDereference(4000));
    m_Persistent.pending[4000] = background;
    EXPECT_EQ(background, ObjectFromInstanceIDLocked(4000, true));
    EXPECT_EQ(1, m_Persistent.findPendingCalls);
    Object::RegisterInstanceIDWithLock(background);
    EXPECT_EQ(background, PPtrDereference(4000));
    m_Created.push_back(background);

    // mode 2: the caller holds the lock
    LockObjectMap();
    Object* cloned = ProduceObject(18, 0, kMemBaseObject, kCreateObjectDefaultNoLock);
    UnlockObjectMap();
    ASSERT_NE(nullptr, cloned);
    m_Created.push_back(cloned);
    EXPECT_LT(cloned->GetInstanceID(), 0);
    EXPECT_EQ(cloned, ObjectFromInstanceIDLocked(cloned->GetInstanceID(), true));
}

TEST_F(ObjectRegistryTest, ClassesWithoutAFactoryOrAbstractProduceNothingInEveryMode)
{
    for (ObjectCreationMode mode : {kCreateObjectDefault, kCreateObjectFromNonMainThread, kCreateObjectDefaultNoLock})
    {
        EXPECT_EQ(nullptr, ProduceObject(0, 0, kMemBaseObject, mode)) << "Object has no factory";
        EXPECT_EQ(nullptr, ProduceObject(130, 0, kMemBaseObject, mode)) << "NamedObject is abstract";
        EXPECT_EQ(nullptr, ProduceObject(299, 0, kMemBaseObject, mode)) << "unregistered";
    }
}

TEST_F(ObjectRegistryTest, LookupsOfZeroAndRuntimeIDsNeverReachThePersistentManager)
{
    EditorExtension* e = Make();
    const int32_t id = e->GetInstanceID();
    DestroySingleObject(e);
    Forget(e);

    struct Case
    {
        const char* what;
        Object* (*lookup)(int32_t);
        int32_t id;
    };
    const Case cases[] = {
        {"ObjectFromIdLoad(0)", &ObjectFromIdLoad, 0},
        {"ObjectFromIdLoad(-12)", &ObjectFromIdLoad, -12},
        {"PPtrDereference(0)", &PPtrDereference, 0},
        {"PPtrDereferenceOrLoad(0)", &PPtrDereferenceOrLoad, 0},
        {"PPtrDereference(destroyed)", &PPtrDereference, id},
        {"PPtrDereferenceOrLoad(destroyed)", &PPtrDereferenceOrLoad, id},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nullptr, c.lookup(c.id)) << c.what;
    EXPECT_EQ(0, m_Persistent.loadCalls);

    // A positive ID that is not live is the persistent manager's to load.
    Object* loaded = Make();
    m_Persistent.loadable[5000] = loaded;
    EXPECT_EQ(loaded, PPtrDereference(5000));
    EXPECT_EQ(nullptr, PPtrDereference(5002));
    EXPECT_EQ(2, m_Persistent.loadCalls);
    EXPECT_EQ(loaded, ObjectFromInstanceIDOrRead(5000, 1));
    EXPECT_EQ(1, m_Persistent.readCalls);
    EXPECT_TRUE(InstanceIDExists(5000));
    EXPECT_FALSE(InstanceIDExists(5002));
}

// The memory-only lookup of delayed calls, broadcasts and destruction checks: an ID the persistent
// manager could load gives null and the manager is never asked.
TEST_F(ObjectRegistryTest, FindObjectInMemoryNeverReachesThePersistentManager)
{
    EditorExtension* live = Make();
    m_Persistent.loadable[5000] = Make();
    const int callsBefore = m_Persistent.TotalCalls();
    EXPECT_EQ(live, FindObjectInMemory(live->GetInstanceID()));
    for (int32_t id : {5000, 0, -1, -2})
        EXPECT_EQ(nullptr, FindObjectInMemory(id)) << id;
    EXPECT_EQ(callsBefore, m_Persistent.TotalCalls());
}

TEST_F(ObjectRegistryTest, DestroyingADuplicateOfALiveIDLeavesTheLiveObjectFindable)
{
    EditorExtension* first = Make(6000);
    EditorExtension* duplicate = Make(6000);
    ASSERT_NE(nullptr, duplicate);
    EXPECT_EQ(first, PPtrDereference(6000)) << "the present entry is kept";

    DestroySingleObject(duplicate);
    Forget(duplicate);
    EXPECT_EQ(first, PPtrDereference(6000));
    ASSERT_EQ(1u, g_Logged.size());

    DestroySingleObject(first);
    Forget(first);
    EXPECT_EQ(nullptr, PPtrDereference(6000));
    EXPECT_EQ(1u, g_Logged.size()) << "an object's own entry goes silently";
}

TEST_F(ObjectRegistryTest, DestroyOperationsTellThePersistentManagerWithTheirModes)
{
    EditorExtension* persistent = Make(7000);
    Object::SetPersistentFlag(persistent, true);
    DestroyObjectLocked(persistent);
    Forget(persistent);
    EditorExtension* transient = Make();
    DestroyObjectLocked(transient);
    Forget(transient);
    EditorExtension* byID = Make(7002);
    DestroyObjectWithInstanceID(7002);
    Forget(byID);

    const std::vector<std::pair<int32_t, int>> expected = {{7000, 1}, {7002, 0}};
    EXPECT_EQ(expected, m_Persistent.unpersistCalls);
    EXPECT_EQ(nullptr, PPtrDereference(7002));
}

TEST_F(ObjectRegistryTest, QueriesCountDerivedObjectsAndSortBySignedID)
{
    const int before = FindObjectsOfType(18, nullptr, false);
    Make(8002);
    Make();
    Make(8000);
    EXPECT_EQ(before + 3, FindObjectsOfType(0, nullptr, false));

    std::vector<int32_t> ids;
    EXPECT_EQ(before + 3, FindObjectIDsOfType(18, &ids, true));
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_LT(ids.front(), 0) << "runtime objects come before loaded ones";

    std::vector<Object*> objects;
    FindObjectsOfType(18, &objects, true);
    ASSERT_EQ(ids.size(), objects.size());
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(ids[i], objects[i]->GetInstanceID());

    dynamic_array<Object*> into(kMemBaseObject);
    EXPECT_EQ(before + 3, FindObjectsOfTypeInto(18, &into, true));
    ASSERT_EQ(ids.size(), into.size());
    EXPECT_EQ(ids.back(), into[into.size() - 1]->GetInstanceID());

    // Unsorted, the order is the map's bucket order.
    std::vector<int32_t> unsorted;
    FindObjectIDsOfType(18, &unsorted, false);
    std::vector<int32_t> bucketOrder;
    for (const auto& entry : *GetInstanceIDMap())
        if (entry.second != nullptr && IsDerivedFrom(entry.second->GetCachedClassID(), 18))
            bucketOrder.push_back(entry.first);
    EXPECT_EQ(bucketOrder, unsorted);

    int32_t live[] = {8000, 12345, 8002, 0};
    RemoveLiveInstanceIDs(live, 4);
    EXPECT_EQ(0, live[0]);
    EXPECT_EQ(12345, live[1]);
    EXPECT_EQ(0, live[2]);
}

TEST(InstanceIDMapTest, KeysHashWithJenkinsSixStepIntegerHash)
{
    // values worked out apart from this code from the six steps; the bucket order of unsorted queries rests on them
    const std::pair<int32_t, uint32_t> cases[] = {{0, 0x6B4ED927u}, {1, 0xB48681B6u}, {-12, 0x8A5E3B9Bu}, {10002, 0x3EBE7D8Bu}};
    InstanceIDHash hash;
    for (const auto& [key, expected] : cases)
        EXPECT_EQ(size_t(expected), hash(key)) << key;
}

TEST(InstanceIDMapTest, StartsWithItsFullBucketCountAndShrinksNoFurtherThan32)
{
    InstanceIDMap* map = CreateInstanceIDMap();
    EXPECT_EQ(131072u, map->bucket_count());
    Object* fake = reinterpret_cast<Object*>(uintptr_t(16));
    for (int32_t id = 2; id <= 20; id += 2)
        map->insert(std::make_pair(id, fake));
    map->insert(std::make_pair(int32_t(2), nullptr));
    EXPECT_EQ(fake, map->find(2)->second) << "inserting a present key keeps the entry";
    for (int32_t id = 2; id <= 20; id += 2)
        map->erase(id);
    map->insert(std::make_pair(int32_t(-12), fake)); // shrinking happens on the next insert
    EXPECT_EQ(32u, map->bucket_count());
    ORVEX_DELETE(map, kMemBaseObject);
}

// Event callbacks: a node that removes itself mid-walk, and the destroy notification.
struct EventLog
{
    std::vector<int> codes;
    Object* removeSelfFrom = nullptr;
};

void RecordEvent(void* userData, Object* object, int code)
{
    auto* log = static_cast<EventLog*>(userData);
    log->codes.push_back(code);
    if (log->removeSelfFrom == object)
        Object::RemoveEventCallback(object, &RecordEvent, userData);
}

TEST_F(ObjectRegistryTest, EventCallbacksSurviveSelfRemovalAndHearTheDestruction)
{
    EditorExtension* e = Make();
    EventLog selfRemoving;
    selfRemoving.removeSelfFrom = e;
    EventLog staying;
    Object::AddEventCallback(e, &RecordEvent, &staying);
    Object::AddEventCallback(e, &RecordEvent, &selfRemoving);
    EXPECT_TRUE(Object::HasEventCallback(e, &RecordEvent, &selfRemoving));

    Object::InvokeEventCallbacks(e, kBecameVisibleEvent);
    EXPECT_EQ(std::vector<int>{0}, selfRemoving.codes);
    EXPECT_EQ(std::vector<int>{0}, staying.codes);
    EXPECT_FALSE(Object::HasEventCallback(e, &RecordEvent, &selfRemoving));

    Object::RemoveEventCallback(e, &RecordEvent, &selfRemoving); // absent: nothing
    DestroySingleObject(e);
    Forget(e);
    EXPECT_EQ((std::vector<int>{0, 2}), staying.codes);
}

// A wrapper as the scripting API's object class is.
struct TestObjectWrapper : Managed::WrapperObject
{
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<TestObjectWrapper>("ObjectModelTests.dll", "Tests", "TestObjectWrapper").Done();
    }
};

TEST_F(ObjectRegistryTest, DestroyingAnObjectDetachesItsWrapper)
{
    Managed::RuntimeEnsureReady();
    ScriptingObjectPtr wrapper = ScriptingObjectNew(Managed::ClassOf<TestObjectWrapper>());
    ASSERT_NE(nullptr, wrapper);
    const int handlesBefore = Managed::GCHandleCount();

    EditorExtension* e = Make();
    ScriptingObjectSetInstanceID(wrapper, e->GetInstanceID());
    ScriptingObjectSetCachedPtr(wrapper, e);
    e->SetManagedWrapper(wrapper);
    EXPECT_NE(0u, e->GetScriptingGCHandle());
    EXPECT_EQ(handlesBefore + 1, Managed::GCHandleCount());

    DestroySingleObject(e);
    Forget(e);
    EXPECT_EQ(0, ScriptingObjectInstanceID(wrapper));
    EXPECT_EQ(nullptr, GetCachedNativePointer(wrapper));
    EXPECT_EQ(handlesBefore, Managed::GCHandleCount());
}

// Class callbacks at an ID no class uses; the functions register nothing, so the class table
// stays as it is.
int g_Initialized = 0;
void RegisterNothingFirst() {}
void RegisterNothingSecond() {}
void CountInitialize()
{
    ++g_Initialized;
}

TEST_F(ObjectRegistryTest, RegisteringCallbacksTwiceLogsOnceAndKeepsTheSecondSet)
{
    const int classCount = GetRegisteredClassCount();
    RegisterClassCallbacks(297, &RegisterNothingFirst, nullptr, nullptr, nullptr);
    EXPECT_TRUE(g_Logged.empty());
    RegisterClassCallbacks(297, &RegisterNothingSecond, &CountInitialize, nullptr, nullptr);
    ASSERT_EQ(1u, g_Logged.size());
    EXPECT_EQ("ClassID: 297 is already registered. ClassID's have to be unique", g_Logged[0]);
    const ClassRegistration kept = GetClassCallbacks(297);
    EXPECT_EQ(&RegisterNothingSecond, kept.registerClass);
    EXPECT_EQ(&CountInitialize, kept.initializeClass);

    RegisterAllClasses();
    EXPECT_EQ(classCount, GetRegisteredClassCount());
}

TEST_F(ObjectRegistryTest, RegistryAnswersNamesParentsAndDerivation)
{
    EXPECT_EQ(18, ClassIDFromName("EditorExtension"));
    EXPECT_EQ(-1, ClassIDFromName("NoSuchClass"));
    EXPECT_EQ("NamedObject", ClassNameOfID(130));
    EXPECT_EQ("", ClassNameOfID(299));
    EXPECT_EQ(nullptr, ClassInfoById(299));
    EXPECT_EQ(18, SuperClassIDOf(130));
    EXPECT_EQ(0, SuperClassIDOf(0));
    EXPECT_TRUE(IsDerivedFrom(130, 0));
    EXPECT_TRUE(IsDerivedFrom(130, 130));
    EXPECT_FALSE(IsDerivedFrom(18, 130));
    EXPECT_FALSE(IsDerivedFrom(299, 0));

    // Registering a present ID again keeps the first record, silently.
    RegisterClassInfo(18, 0, "Impostor", 8, nullptr, true);
    EXPECT_EQ("EditorExtension", ClassNameOfID(18));
    EXPECT_TRUE(g_Logged.empty());

    std::vector<int32_t> derived;
    FindAllDerivedClasses(130, derived, false);
    EXPECT_NE(derived.end(), std::find(derived.begin(), derived.end(), 130)) << "the base itself is listed";
    EXPECT_EQ(derived.end(), std::find(derived.begin(), derived.end(), 18));
    EXPECT_TRUE(std::is_sorted(derived.begin(), derived.end()));
    derived.clear();
    FindAllDerivedClasses(130, derived, true);
    EXPECT_EQ(derived.end(), std::find(derived.begin(), derived.end(), 130)) << "abstract left out";
    EXPECT_TRUE(IsWorldPlaying());
}


TEST_F(ObjectRegistryTest, NamedObjectTypeTreeIsBaseWithAStringName)
{
    // Not registered in the class table (the factory is called directly), so the table's count stays.
    Object* asset = TestNamedAsset::CreateInstance(kMemBaseObject, kCreateObjectDefault);
    asset->SetName("Crate");
    EXPECT_STREQ("Crate", asset->GetName());
    asset->SetName("Crate");
    EXPECT_STREQ("Crate", asset->GetName());

    TypeTree tree;
    GenerateTypeTree(*asset, tree, 0);
    TypeTreeIterator root = tree.Root();
    EXPECT_STREQ("Base", root.Name());
    EXPECT_STREQ("NamedObject", root.Type()) << "the test class adds no transfer of its own";
    TypeTreeIterator name = root.FirstChild();
    ASSERT_FALSE(name.IsNull());
    EXPECT_STREQ("m_Name", name.Name());
    EXPECT_STREQ("string", name.Type());
    EXPECT_EQ(1u, name.Node().m_MetaFlag & 1u);
    TypeTreeIterator array = name.FirstChild();
    ASSERT_FALSE(array.IsNull());
    EXPECT_STREQ("Array", array.Name());

    DeleteUnregisteredObject(asset);
}

TEST_F(ObjectRegistryTest, NamedObjectNameRoundTripsThroughTheStream)
{
    Object* written = TestNamedAsset::CreateInstance(kMemBaseObject, kCreateObjectDefault);
    written->SetName("Barrel");
    BlockMemoryCacheWriter memory(kMemSerialization);
    StreamWriteTransfer writer(0);
    writer.SetupWrite(memory);
    written->TransferStreamWrite(writer);
    ASSERT_TRUE(writer.CompleteWriting());
    // a 32-bit length, the six characters, aligned to 4
    ASSERT_EQ(12u, memory.FileLength());
    std::vector<uint8_t> bytes(memory.FileLength() + 1);
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        bytes[i] = memory.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];

    Object* read = TestNamedAsset::CreateInstance(kMemBaseObject, kCreateObjectDefault);
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks cacher(&block, bytes.size() - 1, bytes.size());
    StreamReadTransfer reader(0);
    reader.SetupRead(cacher, 0, bytes.size() - 1);
    read->TransferStreamRead(reader);
    EXPECT_EQ(12u, reader.EndRead());
    EXPECT_STREQ("Barrel", read->GetName());

    DeleteUnregisteredObject(written);
    DeleteUnregisteredObject(read);
}

TEST_F(ObjectRegistryTest, CollectingReferencesStartsWithTheObjectItself)
{
    EditorExtension* e = Make();
    std::set<SInt32> collected;
    CollectReferencedObjects(*e, collected);
    EXPECT_EQ(std::set<SInt32>{e->GetInstanceID()}, collected);
}
} // namespace
