/*
 * Checks the script asset from creation to storage: its names, its entry in the script registry,
 * the class cache it shares with other scripts, awakening, and its streamed form. The fixture
 * makes bare scripts that a test fills through Init, or scripts created straight from a class, and
 * lists both so that TearDown can destroy them. MakeScriptClass keeps a class by name for the
 * whole process, so each test here uses class names of its own. The serialization tests get their
 * bytes from WriteStream or from StoredScript and read them into a fresh script.
 */
#include "Runtime/Mono/MonoScript.h"

#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/MonoScriptTestSupport.h"
#include "Runtime/ObjectModel/MessageHandler.h"
#include "Runtime/ObjectModel/ObjectSerialization.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/tests/SafeReadTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace ScriptTestSupport;

namespace
{
// m_Made owns the scripts of one test. A script destroyed within a test has to leave the list,
// which is why tests call Destroy and not DestroySingleObject.
class MonoScriptTest : public ::testing::Test
{
protected:
    // Runs once, before the first test. The message handlers are set up only when none exist, so
    // handlers that another suite of the same process has set up stay in place.
    static void SetUpTestSuite()
    {
        EnsureBridgeEngineClasses();
        RegisterScriptApiClasses();
        if (GetMessageHandlerPtr() == nullptr)
            InitializeMessageHandlers();
    }
    void TearDown() override
    {
        for (MonoScript* s : m_Made)
            DestroySingleObject(s);
    }

    MonoScript* NewScript()
    {
        MonoScript* s = static_cast<MonoScript*>(
            ProduceObject(MonoScript::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Made.push_back(s);
        return s;
    }
    // Unlike NewScript, the script comes back with its class and cache already set. Nothing is
    // reused between calls: two calls for one class give two scripts that share one cache record.
    MonoScript* ForClass(ScriptingClassPtr klass)
    {
        MonoScript* s = CreateMonoScriptForClass(klass);
        m_Made.push_back(s);
        return s;
    }
    void Destroy(MonoScript* s)
    {
        // The entry goes first, otherwise TearDown would destroy the script a second time. The
        // script must be in the list: find would return end() for a stranger, and erasing end() is
        // undefined.
        m_Made.erase(std::find(m_Made.begin(), m_Made.end(), s));
        DestroySingleObject(s);
    }

    std::vector<MonoScript*> m_Made;
};

// Returns the streamed form of an object as one flat array, so that tests can search it or feed it
// to a reader.
std::vector<uint8_t> WriteStream(Object& object)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    StreamWriteTransfer writer;
    writer.SetupWrite(blocks);
    object.TransferStreamWrite(writer);
    // Has to come before the length is asked for, since the writer may still hold bytes that the
    // blocks have not received.
    writer.CompleteWriting();
    std::vector<uint8_t> bytes(blocks.FileLength());
    // The data lies in blocks of equal size, so byte i is in block i / kBlockSize at offset i %
    // kBlockSize. If the size were 256, byte 300 would be in block 1 at offset 44.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = blocks.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    return bytes;
}

// A script asset as older data stored it: the fields of today plus the assembly identifier.
struct StoredScript
{
    // Set by each test row and reported through SetVersion. It decides whether the reader converts
    // the identifier.
    int version = 1;
    std::string name = "Stored";
    int32_t executionOrder = 7;
    std::string className = "StoredClass";
    std::string nameSpace = "StoredSpace";
    std::string assemblyName = "Stored.dll";
    std::string identifier;

    static const char* GetTypeString() { return "MonoScript"; }
    // The order and the names of these calls define both the stored bytes and the type tree. There
    // is no m_PropertiesHash and no m_IsEditorScript here, and the safe-read test relies on the
    // missing hash. Each Align follows a string, whose length can leave the stream at an odd
    // offset.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(name, "m_Name");
        transfer.Align();
        transfer.Transfer(executionOrder, "m_ExecutionOrder");
        transfer.Transfer(className, "m_ClassName");
        transfer.Align();
        transfer.Transfer(nameSpace, "m_Namespace");
        transfer.Align();
        transfer.Transfer(assemblyName, "m_AssemblyName");
        transfer.Align();
        transfer.Transfer(identifier, "m_AssemblyIdentifier");
        transfer.Align();
    }
};
} // namespace

// A script that was neither given a class nor awakened counts as not initialized. That differs
// from a missing script, which is the result of a class lookup that failed during awakening.
TEST_F(MonoScriptTest, IsAScriptAssetClass)
{
    MonoScript* s = NewScript();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetClassID(), 115);
    EXPECT_STREQ(ClassNameOfID(115).c_str(), "MonoScript");
    EXPECT_TRUE(IsDerivedFrom(115, 49));
    EXPECT_TRUE(s->SkipInUnusedAssetScan());
    EXPECT_EQ(s->GetScriptType(), kScriptTypeNotInitialized);
    EXPECT_EQ(s->GetScriptClass(), nullptr);
}

TEST_F(MonoScriptTest, FullClassNameJoinsTheNamespace)
{
    struct Case
    {
        const char* nameSpace;
        const char* className;
        const char* expected;
    };
    // An empty namespace must not leave a leading dot: the first row gives "Mover", not ".Mover".
    // In the second row only the last dot is added, the other one belongs to the namespace.
    const Case cases[] = {{"", "Mover", "Mover"}, {"Game.Things", "Mover", "Game.Things.Mover"}};
    for (const Case& c : cases)
    {
        MonoScript* s = NewScript();
        s->Init("", c.className, c.nameSpace, "Assembly-CSharp.dll", false);
        EXPECT_EQ(s->GetScriptFullClassName(), c.expected);
        EXPECT_EQ(s->GetScriptClassName(), c.className);
    }
}

TEST_F(MonoScriptTest, CreatedForAClassHoldsItsCache)
{
    ScriptingClassPtr klass = MakeScriptClass("ScriptAssetMover", {{"Update", {}}});
    MonoScript* s = ForClass(klass);
    EXPECT_LT(s->GetInstanceID(), 0); // a run-time ID
    EXPECT_EQ(s->GetScriptClassName(), "ScriptAssetMover");
    EXPECT_EQ(s->GetNameSpace(), "");
    EXPECT_EQ(s->GetAssemblyName(), "Assembly-CSharp.dll");
    EXPECT_FALSE(s->IsEditorScript());
    EXPECT_FALSE(s->GetPropertiesHash().IsValid());
    EXPECT_EQ(s->GetScriptClass(), klass);
    EXPECT_EQ(s->GetScriptType(), kScriptTypeMonoBehaviourDerived);
    ASSERT_NE(s->GetScriptCache(), nullptr);
    // The method table has an entry because the class declares Update. A class made with an empty
    // method list would not show this.
    EXPECT_NE(s->GetScriptCache()->GetMethod(kUpdate), nullptr);

    // The test never calls ScriptRegistryAdd, so creating the script for a class must have
    // registered it, under its name as well as its class.
    EXPECT_EQ(ScriptRegistryFindByClassName("ScriptAssetMover"), s);
    EXPECT_EQ(ScriptRegistryFindByClass(klass), s);
}

TEST_F(MonoScriptTest, TwoScriptsShareTheRecordAndFreeItWhenDestroyed)
{
    ScriptingClassPtr klass = MakeScriptClass("ScriptAssetShared", {});
    // The hash is taken from the class and not from a script, so it can still be used for the
    // lookup when both scripts are gone.
    const uint32_t hash = MonoScriptCache::HashClassIdentifier(klass);
    MonoScript* a = ForClass(klass);
    MonoScript* b = ForClass(klass);
    ASSERT_EQ(a->GetScriptCache(), b->GetScriptCache());
    // Two scripts give a count of 3, because one count belongs to neither of them. That extra
    // count does not keep the record alive: the lookup finds nothing once b is destroyed.
    EXPECT_EQ(a->GetScriptCache()->GetReferenceCount(), 3);
    Destroy(a);
    EXPECT_EQ(GetMonoScriptRegistry().FindScriptCache(hash), b->GetScriptCache());
    Destroy(b);
    EXPECT_EQ(GetMonoScriptRegistry().FindScriptCache(hash), nullptr);
}

TEST_F(MonoScriptTest, RegistryForgetsDestroyedScripts)
{
    ScriptingClassPtr klass = MakeScriptClass("ScriptAssetForgotten", {});
    MonoScript* gone = ForClass(klass);
    // Read before the script is destroyed, as the object can't be asked afterwards.
    const int32_t goneID = gone->GetInstanceID();
    Destroy(gone);
    std::vector<int32_t> ids = GetMonoScriptRegistry().GetScriptIDs();
    // Destroying a script leaves its ID in the registry. The list may therefore hold IDs of dead
    // objects until a lookup comes across them; the one by class name below drops this ID.
    ASSERT_NE(std::find(ids.begin(), ids.end(), goneID), ids.end());

    EXPECT_EQ(ScriptRegistryFindByClassName("ScriptAssetForgotten"), nullptr);
    ids = GetMonoScriptRegistry().GetScriptIDs();
    EXPECT_EQ(std::find(ids.begin(), ids.end(), goneID), ids.end());

    // A new one is found again; adding it twice keeps one entry.
    MonoScript* again = ForClass(klass);
    ScriptRegistryAdd(again);
    ids = GetMonoScriptRegistry().GetScriptIDs();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), again->GetInstanceID()), 1);
    EXPECT_EQ(ScriptRegistryFindByClass(klass), again);
    EXPECT_EQ(ScriptRegistryFindByClassName(nullptr), nullptr);
}

TEST_F(MonoScriptTest, AwakeningBuildsTheCacheUnlessLoadedAlready)
{
    // Only the class is needed. The scripts below reach it by name when they awaken, which is the
    // lookup under test.
    MakeScriptClass("ScriptAssetAwake", {});
    struct Case
    {
        const char* label;
        int mode;   // -1: on the loading thread
        const char* className;
        int expectedType;
    };
    const Case cases[] = {
        {"from code", 0, "ScriptAssetAwake", kScriptTypeMonoBehaviourDerived},
        {"created at run time", 4, "ScriptAssetAwake", kScriptTypeMonoBehaviourDerived},
        {"read from a file", 3, "ScriptAssetAwake", kScriptTypeNotInitialized},
        {"loading thread", -1, "ScriptAssetAwake", kScriptTypeMonoBehaviourDerived},
        {"missing class", 0, "ScriptAssetNoSuchClass", kScriptTypeScriptMissing},
        {"no class name", 0, "", kScriptTypeScriptMissing},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        MonoScript* s = NewScript();
        s->Init("", c.className, "", "Assembly-CSharp.dll", false);
        if (c.mode < 0)
            s->AfterLoadOnLoadingThread();
        else
            s->AfterLoad(c.mode);
        EXPECT_EQ(s->GetScriptType(), c.expectedType);
        if (c.expectedType == kScriptTypeScriptMissing)
        {
            // A missing script still has a cache, so callers get a record and not null. Both
            // missing rows expect the same hash, whatever class name was asked for.
            EXPECT_EQ(s->GetScriptCache()->identifierHash, 0xCA838BDAu);
        }
    }
}

TEST_F(MonoScriptTest, RebuildReplacesTheCache)
{
    ScriptingClassPtr first = MakeScriptClass("ScriptAssetFirst", {});
    ScriptingClassPtr second = MakeScriptClass("ScriptAssetSecond", {});
    MonoScript* s = ForClass(first);
    // The script has to let go of its first record as well as take the second one. If it kept the
    // old reference, the lookup below would still find the first class.
    s->RebuildFromClass(second);
    EXPECT_EQ(s->GetScriptClass(), second);
    // The first class's record lost its only holder.
    EXPECT_EQ(GetMonoScriptRegistry().FindScriptCache(MonoScriptCache::HashClassIdentifier(first)), nullptr);
}

TEST_F(MonoScriptTest, StreamedFormRoundTripsWithoutTheText)
{
    MonoScript* source = NewScript();
    source->SetName("Mover");
    source->Init("SCRIPT TEXT", "Mover", "Game", "Assembly-CSharp.dll", true);
    source->SetExecutionOrder(-5);
    // Two different halves, so that swapped or dropped bytes would show up in the comparison after
    // reading.
    source->SetPropertiesHash(Hash128(0x0102030405060708ull, 0x1112131415161718ull));
    std::vector<uint8_t> bytes = WriteStream(*source);
    const std::string text(bytes.begin(), bytes.end());
    // The raw bytes are searched, so the text is caught wherever it might have been written, under
    // any field name.
    EXPECT_EQ(text.find("SCRIPT TEXT"), std::string::npos);

    MonoScript* read = NewScript();
    std::vector<uint8_t> copy(bytes);
    // The reader gets a single block that is one byte longer than the data. By the arithmetic of
    // WriteStream, the end position bytes.size() then still falls in block 0; with equal sizes it
    // would fall in block 1, which does not exist.
    copy.push_back(0);
    uint8_t* block = copy.data();
    MemoryCacherReadBlocks cacher(&block, bytes.size(), copy.size());
    StreamReadTransfer reader(0, kMemBaseObject);
    reader.SetupRead(cacher, 0, bytes.size());
    read->TransferStreamRead(reader);
    // Equal sizes show that reading consumed exactly what writing produced. A field handled in one
    // direction only would shift the end.
    EXPECT_EQ(reader.EndRead(), bytes.size());
    EXPECT_STREQ(read->GetName(), "Mover");
    EXPECT_EQ(read->GetExecutionOrder(), -5);
    EXPECT_EQ(read->GetPropertiesHash(), source->GetPropertiesHash());
    EXPECT_EQ(read->GetScriptClassName(), "Mover");
    EXPECT_EQ(read->GetNameSpace(), "Game");
    EXPECT_EQ(read->GetAssemblyName(), "Assembly-CSharp.dll");
    EXPECT_TRUE(read->IsEditorScript());

    TypeTree tree;
    GenerateTypeTree(static_cast<Object&>(*source), tree, 0);
    EXPECT_STREQ(tree.Root().Type(), "MonoScript");
    EXPECT_EQ(tree.Root().Node().m_Version, 4);
    struct Field
    {
        const char* name;
        const char* type;
    };
    // Listed in stored order, because the loop walks the children of the root one after another. A
    // new, removed or moved field has to be changed here too.
    const Field fields[] = {{"m_Name", "string"},         {"m_ExecutionOrder", "int"},  {"m_PropertiesHash", "Hash128"},
                            {"m_ClassName", "string"},    {"m_Namespace", "string"},    {"m_AssemblyName", "string"},
                            {"m_IsEditorScript", "bool"}};
    TypeTreeIterator child = tree.Root().FirstChild();
    for (const Field& f : fields)
    {
        ASSERT_FALSE(child.IsNull()) << f.name;
        EXPECT_STREQ(child.Name(), f.name);
        EXPECT_STREQ(child.Type(), f.type);
        if (std::string(f.name) != "m_Name")
        {
            EXPECT_EQ(child.Node().m_MetaFlag & 16u, 16u) << f.name;
        }
        child = child.NextSibling();
    }
    EXPECT_TRUE(child.IsNull()); // no m_Script, no m_PathName
    // Hash128 has 16 bytes, so index 15 is the last one. The path also shows that the hash is
    // described byte by byte.
    EXPECT_STREQ(FindTypeTreeNodeByPath(tree.Root(), "m_PropertiesHash.bytes[15]").Type(), "UInt8");
}

TEST_F(MonoScriptTest, SafeReadConvertsTheOldAssemblyIdentifier)
{
    struct Row
    {
        int version;
        const char* identifier;
        const char* expectedAssembly;
        const char* expectedNamespace;
    };
    // In version 1 the two special identifiers replace both assembly and namespace. Any other one
    // only builds the assembly name, as "X" gives "Assembly - X.dll", and the stored namespace
    // stays. In version 4 the identifier is ignored, so the same "X" leaves "Stored.dll".
    const Row rows[] = {
        {1, "Orvex Engine Special", "OrvexEngine.dll", "OrvexEngine"},
        {1, "Orvex Editor Special", "OrvexEditor.dll", "OrvexEditor"},
        {1, "X", "Assembly - X.dll", "StoredSpace"},
        {4, "X", "Stored.dll", "StoredSpace"}, // only old data carries the identifier
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.identifier);
        StoredScript old;
        old.version = row.version;
        old.identifier = row.identifier;
        SafeReadTest::StoredObject stored = SafeReadTest::Store(old, false);

        MonoScript* s = NewScript();
        s->SetPropertiesHash(Hash128(1, 2));
        // The script starts with a different class name and empty assembly and namespace, so the
        // values checked below can only come from the read.
        s->Init("", "Before", "", "", false);
        // The hash must be in place when the read starts. A safe read leaves a member alone if the
        // stored type tree has no field for it, which the last check of the loop confirms.
        s->SetPropertiesHash(Hash128(1, 2));
        std::vector<uint8_t> copy(stored.bytes);
        copy.push_back(0);
        uint8_t* block = copy.data();
        MemoryCacherReadBlocks cacher(&block, stored.bytes.size(), copy.size());
        SafeReadTransfer transfer;
        transfer.SetupReadObject(cacher, stored.tree.Root(), 0, stored.bytes.size(), 0u);
        s->TransferSafeRead(transfer);
        transfer.EndReadObject();

        EXPECT_STREQ(s->GetName(), "Stored");
        EXPECT_EQ(s->GetExecutionOrder(), 7);
        EXPECT_EQ(s->GetScriptClassName(), "StoredClass");
        EXPECT_EQ(s->GetAssemblyName(), row.expectedAssembly);
        EXPECT_EQ(s->GetNameSpace(), row.expectedNamespace);
        EXPECT_EQ(s->GetPropertiesHash(), Hash128(1, 2)); // not stored: kept
    }
}
