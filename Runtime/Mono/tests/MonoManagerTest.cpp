/*
 * Takes a script manager through creation, loading, serialization, reference remapping and
 * destruction, and checks the class tables and the process-wide services that depend on it. Three
 * engine classes under IDs used just here cover the ways a class can reach a managed wrapper. The
 * fixture registers classes once, then Make gives a test a manager with assembly names and Load
 * also runs its load step and can return the log. Creating a manager makes it the global one, so
 * the free functions tested here answer from it until it is destroyed. The serialization and
 * remapping tests work on managers that were never loaded.
 */
#include "Runtime/Mono/MonoManager.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingStackTrace.h"
#include "Runtime/ObjectModel/SceneScriptingHooks.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/ObjectModel/Behaviour.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectSerialization.h"
#include "Runtime/PlayerAndLoading/Serialize/RemapPPtrTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"
#include "Runtime/PlayerAndLoading/Serialize/tests/SafeReadTestSupport.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Engine classes of the test: one with no wrapper of its own, one whose wrapper lives in the audio
// namespace, one whose same-named managed class does not derive from OrvexEngine.Object.
constexpr int kProbeClassID = 281;
constexpr int kAudioProbeClassID = 282;
// The highest of the three IDs. The check on the table size relies on this when it asks for at
// least 283 + 1 = 284 slots.
constexpr int kStrayProbeClassID = 283;
} // namespace

// No managed class carries this name, so ID 281 has to resolve through its base to the wrapper of
// Behaviour.
class MonoManagerTestProbe : public Behaviour
{
    ORVEX_OBJECT_CLASS(MonoManagerTestProbe, Behaviour, kProbeClassID, true)
};
ORVEX_IMPLEMENT_OBJECT_CLASS(MonoManagerTestProbe)

class MonoManagerTestAudioProbe : public Component
{
    ORVEX_OBJECT_CLASS(MonoManagerTestAudioProbe, Component, kAudioProbeClassID, true)
};
ORVEX_IMPLEMENT_OBJECT_CLASS(MonoManagerTestAudioProbe)

class MonoManagerTestStrayProbe : public Component
{
    ORVEX_OBJECT_CLASS(MonoManagerTestStrayProbe, Component, kStrayProbeClassID, true)
};
ORVEX_IMPLEMENT_OBJECT_CLASS(MonoManagerTestStrayProbe)

namespace
{
// Sits in OrvexEngine.Audio, so the manager finds it for ID 282 only if its look-up goes beyond
// the plain OrvexEngine namespace.
struct AudioProbeWrapper : OrvexEngine::Component
{
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<AudioProbeWrapper>("OrvexEngine.dll", "OrvexEngine.Audio", "MonoManagerTestAudioProbe",
                                                 Managed::ClassOf<OrvexEngine::Component>())
            .Done();
    }
};

// Named like an engine class, but no engine object wrapper.
struct StrayProbeWrapper : Managed::ObjectHeader
{
    static void RegisterManagedClass()
    {
        // No parent class is passed to the builder, unlike in the other two wrappers, which is
        // what keeps this class outside the OrvexEngine.Object hierarchy.
        Managed::ClassBuilder<StrayProbeWrapper>("OrvexEngine.dll", "OrvexEngine", "MonoManagerTestStrayProbe").Done();
    }
};

// A user script from a second assembly. It derives from MonoBehaviour, yet the reverse map must
// answer -1 for it and not 114, because inheriting from a wrapper does not make a class one.
struct GameScript : OrvexEngine::MonoBehaviour
{
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<GameScript>("Assembly-CSharp.dll", "", "MonoManagerTestScript",
                                          Managed::ClassOf<OrvexEngine::MonoBehaviour>())
            .Done();
    }
};

// Compares whole messages, so a text that is merely part of a longer message does not count.
int CountExactly(const std::vector<std::string>& messages, const std::string& text)
{
    return int(std::count(messages.begin(), messages.end(), text));
}

// Counts messages, not occurrences: a message that holds the part twice still adds 1, as the
// comparison yields 0 or 1.
int CountContaining(const std::vector<std::string>& messages, const char* part)
{
    int n = 0;
    for (const std::string& m : messages)
        n += m.find(part) != std::string::npos;
    return n;
}

// One fragment for each of the three error forms that the missing-assembly test spells out in
// full. A load can be shown free of them without listing the entries of the table.
const char* const kLookUpErrorParts[] = {"Unable to find type", "Unable to find method", "couldn't be found!"};

// Keeps a test's expected errors off the console.
int SwallowConsole(int, const char*, va_list)
{
    return 0;
}
} // namespace

class MonoManagerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        EnsureBridgeEngineClasses();
        // The static initializer runs once per process, so a repeated run of the suite does not
        // register the same classes again.
        static const bool once = [] {
            // The callbacks of the three probes are in place before RegisterAllClasses runs, so
            // the probes exist to it alongside the engine's own classes.
            RegisterClassCallbacks(kProbeClassID, &MonoManagerTestProbe::RegisterClass, nullptr, nullptr, nullptr);
            RegisterClassCallbacks(kAudioProbeClassID, &MonoManagerTestAudioProbe::RegisterClass, nullptr, nullptr,
                                   nullptr);
            RegisterClassCallbacks(kStrayProbeClassID, &MonoManagerTestStrayProbe::RegisterClass, nullptr, nullptr,
                                   nullptr);
            RegisterAllClasses();
            RegisterScriptApiClasses();
            // The results are dropped. The calls are there so that the three managed classes are
            // registered before a test looks them up by name.
            Managed::ClassOf<AudioProbeWrapper>();
            Managed::ClassOf<StrayProbeWrapper>();
            Managed::ClassOf<GameScript>();
            return true;
        }();
        (void)once;
    }

    // Clears both sets of hooks after the managers are gone, so the next test starts without
    // services left by this one, even if an assertion ended the test early.
    void TearDown() override
    {
        for (MonoManager* manager : m_Made)
            DestroySingleObject(manager);
        SetScriptingManagerHooks(nullptr);
        SetSceneScriptingHooks(nullptr);
    }

    MonoManager* Make(const std::vector<std::string>& names)
    {
        Object* made = Object::Produce(MonoManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        EXPECT_NE(nullptr, made);
        // The cast is unchecked; it holds because the object was requested by the class ID of
        // MonoManager.
        MonoManager* manager = static_cast<MonoManager*>(made);
        // Reset has to come before the names are set, as it would otherwise act on the names just
        // given.
        manager->Reset();
        manager->SetAssemblyNames(names);
        m_Made.push_back(manager);
        return manager;
    }

    // A loaded manager with the engine assembly; the log of its load in `messages`.
    MonoManager* Load(const std::vector<std::string>& names, std::vector<std::string>* messages = nullptr)
    {
        MonoManager* manager = Make(names);
        // Created after Make has returned, so the captured log holds what the load step writes and
        // nothing from construction.
        SafeReadTest::LogCapture capture;
        manager->AfterLoad(0);
        if (messages != nullptr)
            *messages = SafeReadTest::LogCapture::Messages();
        return manager;
    }

    // Looks straight into the engine image without asking the manager. That gives the tests an
    // independent expected value, and it keeps working after the manager is destroyed.
    static ScriptingClassPtr EngineClass(const char* nameSpace, const char* name)
    {
        return ScriptingClassFromName(Managed::ImageFind("OrvexEngine.dll"), nameSpace, name);
    }

    // The managers TearDown will destroy. A test that destroys its manager itself must clear this
    // list, or the same object would be destroyed a second time.
    std::vector<MonoManager*> m_Made;
};

TEST_F(MonoManagerTest, ConstructionMakesItGlobalManagerFiveAndDestructionClearsIt)
{
    MonoManager* manager = Make({});
    EXPECT_EQ(manager, GetMonoManagerPtr());
    EXPECT_EQ(manager, GetMonoManager());
    EXPECT_EQ(116, manager->GetClassID());
    EXPECT_STREQ("MonoManager", ClassNameOfID(116).c_str());
    EXPECT_EQ(6, SuperClassIDOf(116));
    DestroySingleObject(manager);
    m_Made.clear();
    EXPECT_EQ(nullptr, GetMonoManagerPtr());
    EXPECT_EQ(nullptr, GetEngineScriptingClass("Object"));
    // -1 stands for "no mapping". Null or 0 would not do here, since 0 is a real answer: the ID of
    // Object.
    EXPECT_EQ(-1, ScriptingClassToClassID(EngineClass("OrvexEngine", "Object")));
}

// Loading also redirects the global look-ups. FindScriptingClass must return MonoBehaviour even
// for the assembly name Whatever.dll, so with a loaded manager that name does not narrow the
// search.
TEST_F(MonoManagerTest, EngineAssemblyLoadsTheCommonTableWithoutLookUpErrors)
{
    std::vector<std::string> messages;
    // Image slots follow the order of the names, so the unusable names at 1 and 2 keep their
    // places instead of moving later entries up.
    MonoManager* manager = Load({"OrvexEngine.dll", "", "NoSuchAssembly.dll"}, &messages);
    for (const char* part : kLookUpErrorParts)
        EXPECT_EQ(0, CountContaining(messages, part)) << part << (messages.empty() ? "" : ": " + messages.front());

    // An empty name and an unknown assembly leave null images, silently.
    ScriptingImagePtr engine = Managed::ImageFind("OrvexEngine.dll");
    // Fatal, because a null engine image would let the comparisons below succeed with nothing
    // loaded.
    ASSERT_NE(nullptr, engine);
    EXPECT_EQ(engine, manager->GetAssemblyImage(0));
    EXPECT_EQ(nullptr, manager->GetAssemblyImage(1));
    EXPECT_EQ(nullptr, manager->GetAssemblyImage(2));
    // Index 3 is one past the three names and also gives null.
    EXPECT_EQ(nullptr, manager->GetAssemblyImage(3));
    EXPECT_EQ(0, manager->GetAssemblyIndex(engine));
    EXPECT_EQ(-1, manager->GetAssemblyIndex(ScriptingGetCorlib()));
    // Slots 1 and 2 hold null images, so a plain search for null would answer 1. The null argument
    // has to be turned away first.
    EXPECT_EQ(-1, manager->GetAssemblyIndex(nullptr));

    const CommonScriptingClasses& common = manager->GetCommonClasses();
    EXPECT_EQ(EngineClass("OrvexEngine", "MonoBehaviour"), common.monoBehaviour);
    EXPECT_EQ(EngineClass("OrvexEngine", "Object"), common.object);
    EXPECT_EQ(engine, common.engineImage);
    EXPECT_EQ(Managed::Corlib().m_Object, common.systemObject);
    // Fatal, since the next line derives the one-dimensional array class from this element class.
    ASSERT_NE(nullptr, common.floatSingle);
    EXPECT_EQ(ScriptingArrayClassOf(common.floatSingle, 1), common.floatSingleArray);
    EXPECT_NE(nullptr, common.serializePrivateVariables);
    EXPECT_NE(nullptr, common.stackTraceUtility_ExtractStackTrace.method);
    EXPECT_NE(nullptr, common.iEnumerator_MoveNext.method);
    // Two entries name the same class, which is why a missing Event is reported twice in the test
    // below.
    EXPECT_EQ(common.event, common.guiEvent);
    // An optional entry the engine assembly has is found; those it does not have stay null.
    EXPECT_EQ(EngineClass("OrvexEngine", "RaycastHit"), common.raycastHit);
    // Needed besides the comparison above, which would also pass if both sides were null.
    EXPECT_NE(nullptr, common.raycastHit);
    EXPECT_EQ(nullptr, common.adBannerView_FireBannerWasClicked.method);

    // The runtime services now ask this manager.
    EXPECT_EQ(common.monoBehaviour, FindScriptingClass("Whatever.dll", "OrvexEngine", "MonoBehaviour"));
    EXPECT_EQ(engine, GetScriptingEngineImage());
    EXPECT_EQ(common.object, GetEngineScriptingClass("Object"));
}

TEST_F(MonoManagerTest, MissingEngineAssemblyLogsEachRequiredEntryOnceAndSkipsOptionalOnes)
{
    std::vector<std::string> messages;
    // The hook is set around the load alone, so console output is silent just while the expected
    // errors are written.
    SetPrintConsoleHook(&SwallowConsole);
    MonoManager* manager = Load({"NoSuchAssembly.dll"}, &messages);
    SetPrintConsoleHook(nullptr);

    struct Expected
    {
        const char* text;
        int count;
    };
    // Required entries must appear exactly as often as given. A count of 0 shows that the entry
    // was either found or is allowed to be absent without a message.
    const Expected table[] = {
        {"Unable to find type [OrvexEngine.dll]OrvexEngine.MonoBehaviour", 1},
        {"Unable to find type [OrvexEngine.dll]OrvexEngine.Rendering.SphericalHarmonicsL2", 1},
        {"Unable to find type [OrvexEngine.dll]OrvexEngine.SocialPlatforms.GameCenter.GcScoreData", 1},
        {"Unable to find type [OrvexEngine.dll]OrvexEngine.Event", 2}, // the table names it twice
        {"Unable to find method InvokeMember in [OrvexEngine.dll]OrvexEngine.SetupCoroutine", 1},
        {"Unable to find method ExtractStackTrace in [OrvexEngine.dll]OrvexEngine.StackTraceUtility", 1},
        {"Mono Class SerializePrivateVariables couldn't be found! This might lead to random crashes later on!", 1},
        // Optional entries are silent.
        {"Unable to find type [OrvexEngine.dll]OrvexEngine.RaycastHit", 0},
        {"Unable to find method FireBannerWasClicked in [OrvexEngine.dll]OrvexEngine.iOS.ADBannerView", 0},
        {"Mono Class FormerlySerializedAsAttribute couldn't be found! This might lead to random crashes later on!", 0},
        // The class library is searched whatever the assembly text says.
        {"Unable to find type [mscorlib.dll]System.Object", 0},
        {"Unable to find method MoveNext in [mscorlib.dll]System.Collections.IEnumerator", 0},
    };
    for (const Expected& row : table)
        EXPECT_EQ(row.count, CountExactly(messages, row.text)) << row.text;

    const CommonScriptingClasses& common = manager->GetCommonClasses();
    EXPECT_EQ(nullptr, common.monoBehaviour);
    EXPECT_EQ(nullptr, common.engineImage);
    // The class library does not depend on the manager's assembly names, so its entries are filled
    // although the engine image is null.
    EXPECT_EQ(Managed::Corlib().m_Object, common.systemObject);
    EXPECT_NE(nullptr, common.iEnumerator_MoveNext.method);
    EXPECT_EQ(nullptr, manager->FindClass("OrvexEngine.dll", "OrvexEngine", "Object"));
    // The assembly argument is no filter here: System.Object is found in the class library
    // although OrvexEngine.dll was named and is not loaded.
    EXPECT_EQ(Managed::Corlib().m_Object, manager->FindClass("OrvexEngine.dll", "System", "Object"));
    // Without OrvexEngine.Object no engine class has a wrapper.
    EXPECT_EQ(nullptr, manager->ClassIDToScriptingClass(1));
    EXPECT_TRUE(manager->GetClassToClassIDList().empty());
}

TEST_F(MonoManagerTest, ClassTablesMapClassIDsToWrappersAndBack)
{
    MonoManager* manager = Load({"OrvexEngine.dll"});
    struct Row
    {
        int classID;
        const char* nameSpace;
        const char* wrapper;
        int wrapperClassID; // what the reverse map gives for the wrapper
    };
    // The trip there and back need not end at the same ID. 281 gives the wrapper of Behaviour, and
    // that wrapper gives 8. For 283 a managed class of the right name exists but is refused, so
    // the search goes on to Component, which gives 2.
    const Row table[] = {
        {0, "OrvexEngine", "Object", 0},
        {1, "OrvexEngine", "GameObject", 1},
        {4, "OrvexEngine", "Transform", 4},
        {114, "OrvexEngine", "MonoBehaviour", 114},
        {kProbeClassID, "OrvexEngine", "Behaviour", 8},         // nearest base with a wrapper
        {kAudioProbeClassID, "OrvexEngine.Audio", "MonoManagerTestAudioProbe", kAudioProbeClassID},
        {kStrayProbeClassID, "OrvexEngine", "Component", 2},    // not derived from Object: refused
    };
    const ScriptingClassPtr* published = GetClassIDToScriptingClassTable();
    // Fatal, because the loop indexes this raw table directly.
    ASSERT_NE(nullptr, published);
    for (const Row& row : table)
    {
        SCOPED_TRACE(row.classID);
        ScriptingClassPtr expected = EngineClass(row.nameSpace, row.wrapper);
        ASSERT_NE(nullptr, expected);
        // The member function, the free function and the published table are three routes to one
        // answer and must agree for each row.
        EXPECT_EQ(expected, manager->ClassIDToScriptingClass(row.classID));
        EXPECT_EQ(expected, ClassIDToScriptingClass(row.classID));
        EXPECT_EQ(expected, published[row.classID]);
        EXPECT_EQ(row.wrapperClassID, manager->ScriptingClassToClassID(expected));
    }
    EXPECT_GE(manager->GetClassIDTableSize(), size_t(kStrayProbeClassID + 1));
    EXPECT_EQ(-1, manager->ScriptingClassToClassID(Managed::ClassOf<GameScript>()));
    // The refused class must be missing from the reverse map too, not just be passed over when
    // going from ID to class.
    EXPECT_EQ(-1, manager->ScriptingClassToClassID(EngineClass("OrvexEngine", "MonoManagerTestStrayProbe")));
    EXPECT_EQ(-1, manager->ScriptingClassToClassID(nullptr));
    // A negative ID gives null and is not used as an index.
    EXPECT_EQ(nullptr, manager->ClassIDToScriptingClass(-1));

    // One pair per class, sorted by class record.
    const auto& list = manager->GetClassToClassIDList();
    // Strictly less, so a class listed twice fails as well as one out of order.
    for (size_t i = 1; i < list.size(); ++i)
        EXPECT_LT(list[i - 1].first, list[i].first);

    // New wrappers go through the table, the runtime's services included.
    ScriptingObjectPtr made = ScriptingObjectNewForClassID(kProbeClassID);
    // The new object is of class Behaviour, as 281 has no wrapper of its own.
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(EngineClass("OrvexEngine", "Behaviour"), made->m_Class);
    EXPECT_EQ(nullptr, manager->CreateScriptingObject(nullptr));
    ScriptingObjectPtr object = manager->CreateScriptingObject(manager->GetCommonClasses().object);
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(manager->GetCommonClasses().object, object->m_Class);
}

namespace
{
// The stored set as a file holds it: "set" of "PPtr<MonoScript>".
struct StoredScriptSet : std::vector<PPtr<MonoScript>>
{
};

// A stored manager that may lack either field.
struct StoredManager
{
    // Each flag decides whether its field is transferred at all. A skipped field is absent from
    // what is stored, which differs from a field stored empty.
    bool withScripts = true;
    bool withNames = true;
    StoredScriptSet scripts;
    std::vector<std::string> names;
    // Uses the real manager's type name, so the stored data reads as an older form of the same
    // type.
    static const char* GetTypeString() { return "MonoManager"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        if (withScripts)
            transfer.Transfer(scripts, "m_Scripts");
        if (withNames)
            transfer.Transfer(names, "m_AssemblyNames");
    }
};

// Lists the IDs in the set's own iteration order, so comparing the result with a vector checks the
// order as well as the content.
std::vector<int32_t> ScriptIDs(const MonoManager& manager)
{
    std::vector<int32_t> ids;
    for (const PPtr<MonoScript>& script : manager.GetScripts())
        ids.push_back(script.GetInstanceID());
    return ids;
}
} // namespace

// Gives the vector the type name "set", to match the manager's field. A vector underneath can hold
// what a real set cannot, such as {8, 4} out of order or 12 twice. The specialization must be
// declared before the first transfer of this type is instantiated.
template <> struct SerializeTraits<StoredScriptSet> : SerializeTraitsForSequence<StoredScriptSet>
{
    static const char* GetTypeString(const StoredScriptSet* = nullptr) { return "set"; }
};

TEST_F(MonoManagerTest, SafeReadKeepsWhatIsMissingAndEachScriptOnce)
{
    struct Row
    {
        const char* what;
        bool withScripts;
        bool withNames;
        std::vector<int32_t> stored;
        std::vector<int32_t> expectedScripts;
        std::vector<std::string> expectedNames;
    };
    const std::vector<std::string> before = {"Before.dll"};
    const std::vector<std::string> stored = {"OrvexEngine.dll", "Assembly-CSharp.dll"};
    // Script 10 and Before.dll are in the manager before each read. A stored field replaces them,
    // so {8, 4} ends as {4, 8} without 10. A missing field leaves them, so the second row keeps
    // {10}. Reading {12, 2, 12} ends as {2, 12}.
    const Row table[] = {
        {"both fields", true, true, {8, 4}, {4, 8}, stored},
        {"no scripts", false, true, {}, {10}, stored},
        {"no assembly names", true, false, {6}, {6}, before},
        {"a script given twice", true, true, {12, 2, 12}, {2, 12}, stored},
    };
    for (const Row& row : table)
    {
        SCOPED_TRACE(row.what);
        StoredManager old;
        old.withScripts = row.withScripts;
        old.withNames = row.withNames;
        for (int32_t id : row.stored)
            old.scripts.push_back(PPtr<MonoScript>(id));
        old.names = stored;
        SafeReadTest::StoredObject bytes = SafeReadTest::Store(old, false);

        MonoManager* manager = Make(before);
        manager->GetScriptsForWriting().insert(PPtr<MonoScript>(10));
        std::vector<uint8_t> copy(bytes.bytes);
        // The buffer is one byte longer than the data, and its size is passed as the block size,
        // so the data fits into a single block with room to spare.
        copy.resize(bytes.bytes.size() + 1);
        uint8_t* block = copy.data();
        MemoryCacherReadBlocks cacher(&block, bytes.bytes.size(), copy.size());
        SafeReadTransfer transfer;
        transfer.SetupReadObject(cacher, bytes.tree.Root(), 0, bytes.bytes.size(), 0u);
        manager->TransferSafeRead(transfer);
        transfer.EndReadObject();

        EXPECT_EQ(row.expectedScripts, ScriptIDs(*manager));
        EXPECT_EQ(row.expectedNames, manager->GetAssemblyNames());
    }
}

// The expected 76 bytes are 4 for the script count, 24 for two references, 4 for the name count,
// then 20 and 24 for the names. Each name has a 4-byte length and is padded to a multiple of 4:
// OrvexEngine.dll goes from 15 to 16 characters, Assembly-CSharp.dll from 19 to 20.
TEST_F(MonoManagerTest, StreamedFormRoundTripsAndNamesItsFields)
{
    MonoManager* source = Make({"OrvexEngine.dll", "Assembly-CSharp.dll"});
    source->GetScriptsForWriting() = {PPtr<MonoScript>(6), PPtr<MonoScript>(2)};

    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    StreamWriteTransfer writer;
    writer.SetupWrite(blocks);
    source->TransferStreamWrite(writer);
    // Writing has to be completed before the length and the blocks are read below.
    writer.CompleteWriting();
    std::vector<uint8_t> bytes(blocks.FileLength() + 1);
    // Joins the writer's fixed-size blocks into one buffer: the quotient picks the block, the
    // remainder the byte in it. The bound leaves out the extra last byte.
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        bytes[i] = blocks.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    // count 2, two {int32, int64} references, count 2, two aligned texts
    EXPECT_EQ(size_t(4 + 2 * 12 + 4 + (4 + 16) + (4 + 20)), blocks.FileLength());

    // Starts without names, so what is compared below must come from the bytes.
    MonoManager* read = Make({});
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks cacher(&block, bytes.size() - 1, bytes.size());
    StreamReadTransfer reader(0, kMemBaseObject);
    reader.SetupRead(cacher, 0, bytes.size() - 1);
    read->TransferStreamRead(reader);
    // The end position equals the length, so the reader consumed exactly what the writer produced.
    EXPECT_EQ(bytes.size() - 1, reader.EndRead());
    EXPECT_EQ((std::vector<int32_t>{2, 6}), ScriptIDs(*read));
    EXPECT_EQ(source->GetAssemblyNames(), read->GetAssemblyNames());

    TypeTree tree;
    GenerateTypeTree(static_cast<Object&>(*source), tree, 0);
    TypeTreeIterator scripts = FindTypeTreeNodeByPath(tree.Root(), "m_Scripts");
    TypeTreeIterator names = FindTypeTreeNodeByPath(tree.Root(), "m_AssemblyNames");
    ASSERT_FALSE(scripts.IsNull());
    ASSERT_FALSE(names.IsNull());
    // The two containers are told apart by type name. StoredScriptSet above imitates the first
    // one.
    EXPECT_STREQ("set", scripts.Type());
    EXPECT_STREQ("vector", names.Type());
    EXPECT_STREQ("PPtr<MonoScript>", FindTypeTreeNodeByPath(scripts, "Array.data").Type());
    EXPECT_STREQ("string", FindTypeTreeNodeByPath(names, "Array.data").Type());
}

TEST_F(MonoManagerTest, LoadInstallsTheServicesAndDestructionRemovesThem)
{
    MonoManager* manager = Load({"OrvexEngine.dll"});
    const CommonScriptingClasses& common = manager->GetCommonClasses();
    EXPECT_EQ(common.stackTraceUtility_ExtractStackTrace.method, GetStackTraceUtilityMethods().extractStackTrace);
    EXPECT_EQ(common.stackTraceUtility_SetProjectFolder.method, GetStackTraceUtilityMethods().setProjectFolder);
    ASSERT_NE(nullptr, GetSceneScriptingHooks().scriptingClassOfClassID);
    // The scene code reaches the class table through this hook, so it must give the same wrapper
    // as the manager for GameObject.
    EXPECT_EQ(manager->ClassIDToScriptingClass(1), GetSceneScriptingHooks().scriptingClassOfClassID(1));

    DestroySingleObject(manager);
    m_Made.clear();
    EXPECT_EQ(nullptr, GetStackTraceUtilityMethods().extractStackTrace);
    EXPECT_EQ(nullptr, GetSceneScriptingHooks().scriptingClassOfClassID);
    // The runtime's fallbacks answer again: no engine class has a wrapper.
    EXPECT_EQ(nullptr, ScriptingObjectNewForClassID(1));
    // Look-up by name still works without a manager, here with the assembly that really holds the
    // class.
    EXPECT_EQ(EngineClass("OrvexEngine", "Object"), FindScriptingClass("OrvexEngine.dll", "OrvexEngine", "Object"));
}

namespace
{
// Maps every reference to 100 + its ID, recording the visits.
struct OffsetRemap : GenerateIDFunctor
{
    std::vector<int32_t> visited;
    SInt32 RemapInstanceID(SInt32 oldInstanceID, TransferMetaFlags) override
    {
        visited.push_back(oldInstanceID);
        // ID 4 is the exception and becomes 0. Being the middle of 2, 4, 8, it moves to the front,
        // so the remapped values come out as 102, 0, 108 and no longer in order.
        return oldInstanceID == 4 ? 0 : oldInstanceID + 100;
    }
};
} // namespace

TEST_F(MonoManagerTest, RemappingVisitsEveryScriptAndKeepsTheSetOrdered)
{
    MonoManager* manager = Make({"OrvexEngine.dll"});
    manager->GetScriptsForWriting() = {PPtr<MonoScript>(8), PPtr<MonoScript>(2), PPtr<MonoScript>(4)};
    OffsetRemap remap;
    RemapPPtrTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&remap);
    manager->TransferRemapPPtr(transfer);
    // Visited in set order, not in the order 8, 2, 4 in which they were given.
    EXPECT_EQ((std::vector<int32_t>{2, 4, 8}), remap.visited);
    // The set must be rebuilt from the new IDs. Changing its elements in place would leave 102, 0,
    // 108 and break later look-ups.
    EXPECT_EQ((std::vector<int32_t>{0, 102, 108}), ScriptIDs(*manager));
    EXPECT_EQ((std::vector<std::string>{"OrvexEngine.dll"}), manager->GetAssemblyNames());
}
