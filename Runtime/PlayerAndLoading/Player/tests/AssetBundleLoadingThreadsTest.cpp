// Loading bundles from finished web streams (each stream unpacks on its own worker thread) into the
// real persistent manager: the refusals and their texts, clashes, the checks against this build,
// what a failed attempt leaves behind, unloading, and a download's bundle.
#include "PlayerData/Writer/SerializedFileWriter.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectSerialization.h"
#include "Runtime/ObjectModel/tests/Scene/SceneTestSupport.h"
#include "Runtime/PlatformServices/Files/ArchiveFileSystem.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Files/FileSystemUtility.h"
#include "Runtime/PlayerAndLoading/BuildSettings.h"
#include "Runtime/PlayerAndLoading/PersistentManager.h"
#include "Runtime/PlayerAndLoading/Player/AssetBundle.h"
#include "Runtime/PlayerAndLoading/Player/AssetBundleLoading.h"
#include "Runtime/PlayerAndLoading/Player/AssetBundleManager.h"
#include "Runtime/PlayerAndLoading/Player/AssetBundleUnload.h"
#include "Runtime/PlayerAndLoading/Player/CacheLock.h"
#include "Runtime/PlayerAndLoading/Player/DownloadCache.h"
#include "Runtime/PlayerAndLoading/Player/WWW.h"
#include "Runtime/PlayerAndLoading/Player/WebStream.h"
#include "Runtime/PlayerAndLoading/Player/WebStreamFile.h"
#include "Runtime/PlayerAndLoading/Player/tests/WebStreamTestSupport.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"
#include "Runtime/PlayerAndLoading/tests/ManagerStreamTestSupport.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using WebStreamTest::Entry;

// The class and script hashes are used on both sides of the compatibility checks: SetUp registers
// them as this build's values, and SerializedFile writes the same ones into a file's type table.
// Changing one here moves both sides together. A test that wants a mismatch overrides the hash in
// its FileContent, for example 0x778 against the registered 0x777.
constexpr int32_t kTextAssetClassID = 49;
constexpr uint32_t kBundleHash = 0x142142;
constexpr uint32_t kTextHash = 0x494949;
constexpr uint32_t kScriptKey = 0x5c5c;
constexpr uint32_t kScriptHash = 0x777;

// Sets only the first 32-bit word. SerializedFile likewise sets only element 0 of its hash arrays,
// so a registered hash and a stored one agree only while both fill the same word.
Hash128 Words(uint32_t first)
{
    Hash128 hash;
    hash.hashData.u32[0] = first;
    return hash;
}

// What one serialized file of a fixture bundle holds.
struct FileContent
{
    // When false the file holds the text asset alone, although the AssetBundle type still appears
    // in its type table.
    bool withBundleObject = true;
    // Stored inside the bundle object. With checks on, 0 is refused with kRuntime and the default
    // 1 passes.
    uint32_t runtimeCompatibility = 1;
    // Goes into the type table, not into the object's bytes. Any value other than kBundleHash is a
    // class of another version, which matters only when checks are on and the file has no type
    // trees.
    uint32_t bundleHash = kBundleHash;
    // Adds an entry to the type table only; no object of the script type is written.
    bool withScriptType = false;
    uint32_t scriptHash = kScriptHash;
    bool withTypeTrees = false;
    std::string bundleName;
    // Where the bundle object sits; the text asset takes the other of local IDs 1 and 2.
    int64_t bundleLocalID = 1;
};

// The two objects share local IDs 1 and 2, so the text asset has to move when the bundle object
// does: bundleLocalID 1 gives 2, and 2 gives 1. BundleObjectBytes and SerializedFile both ask
// here, which keeps the stored references pointing at the object that is really written.
int64_t TextLocalID(const FileContent& content)
{
    return content.bundleLocalID == 1 ? 2 : 1;
}

// The AssetBundle object: one container entry "assets/note.txt" for the text asset, which is also
// its preload slice and the main asset.
std::vector<uint8_t> BundleObjectBytes(const FileContent& content)
{
    const int64_t text = TextLocalID(content);
    StoredBytes bytes;
    // The bytes carry no field names, so order and widths must follow what the AssetBundle class
    // reads. First come the object's name and a preload table with a count of 1 and one reference;
    // file index 0 means the file itself.
    bytes.Text("bundle").U32(1).Reference(0, text);
    // One container entry: its path, then start 0 and length 1, which select the single preload
    // reference above, then the asset.
    bytes.U32(1).Text("assets/note.txt").U32(0).U32(1).Reference(0, text);
    // The main asset has the same shape without a path: start 0, length 1, reference.
    bytes.U32(0).U32(1).Reference(0, text);
    bytes.U32(content.runtimeCompatibility).Text(content.bundleName).U32(0).Byte(0).Align();
    return bytes.Get();
}

// The first string is the object's name, which the tests read back through GetName as "note" to
// prove that the reference led to this object.
std::vector<uint8_t> TextAssetBytes()
{
    StoredBytes bytes;
    bytes.Text("note").Text("hello").Text("");
    return bytes.Get();
}

// Builds one file in memory: types are declared first, then the objects that name them by class
// ID. The two trees are declared at function scope because the type records point at them; inside
// the if block they would be gone before Write runs.
std::vector<uint8_t> SerializedFile(const FileContent& content)
{
    SerializedFileWriter writer;
    writer.SetHasTypeTrees(content.withTypeTrees);
    TypeTree bundleTree;
    TypeTree textTree;
    if (content.withTypeTrees)
    {
        // A tree is generated from a live object, so one throwaway instance of each class is
        // produced and then destroyed once its layout has been taken.
        Object* bundle = ProduceObject(AssetBundle::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        Object* text = ProduceObject(kTextAssetClassID, 0, kMemBaseObject, kCreateObjectDefault);
        GenerateTypeTree(*bundle, bundleTree, 0);
        GenerateTypeTree(*text, textTree, 0);
        DestroySingleObject(bundle);
        DestroySingleObject(text);
    }
    SerializedFileWriterType bundleType;
    bundleType.typeID = AssetBundle::kClassID;
    bundleType.typeHash[0] = content.bundleHash;
    // With a tree the file describes its own layout. Without one, the type hash is all that tells
    // whether the layout fits this build.
    bundleType.tree = content.withTypeTrees ? &bundleTree : nullptr;
    SerializedFileWriterType textType;
    textType.typeID = kTextAssetClassID;
    textType.typeHash[0] = kTextHash;
    textType.tree = content.withTypeTrees ? &textTree : nullptr;
    writer.AddType(bundleType);
    writer.AddType(textType);
    if (content.withScriptType)
    {
        SerializedFileWriterType scriptType;
        // Script types use the class ID -1 and are told apart by the script identifier. SetUp maps
        // kScriptKey to kScriptHash in the build settings, so the identifier finds the entry and
        // typeHash is what has to match it.
        scriptType.typeID = -1;
        scriptType.scriptIdentifierHash[0] = kScriptKey;
        scriptType.typeHash[0] = content.scriptHash;
        writer.AddType(scriptType);
    }
    if (content.withBundleObject)
        writer.AddObject(content.bundleLocalID, AssetBundle::kClassID, BundleObjectBytes(content));
    writer.AddObject(TextLocalID(content), kTextAssetClassID, TextAssetBytes());
    std::vector<UInt8> out;
    std::string error;
    // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a function
    // that returns a value.
    EXPECT_TRUE(writer.Write(out, nullptr, &error)) << error;
    return out;
}

// A download whose data the test hands over at once.
class FakeDownload final : public WWW
{
public:
    FakeDownload(std::vector<uint8_t> bytes, int kind) : WWW(false, nullptr, 0), m_Bytes(std::move(bytes)), m_Kind(kind)
    {
    }
    // Ends the transfer when the test sets it. Progress and both finished queries follow this
    // flag, while the data and its size are complete from the start, so a test can have every byte
    // present in a transfer that still counts as running.
    bool done = false;
    const uint8_t* GetData() override { return m_Bytes.data(); }
    const uint8_t* GetPartialData() override { return m_Bytes.data(); }
    size_t GetSize() override { return m_Bytes.size(); }
    size_t GetPartialSize() override { return m_Bytes.size(); }
    double GetETA() override { return 0.0; }
    // There is nothing to guard: the buffer does not change after construction.
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override {}
    float GetProgress() override { return done ? 1.0f : 0.0f; }
    float GetUploadProgress() override { return 1.0f; }
    const char* GetUrl() override { return "http://127.0.0.1/fake.orvex3d"; }
    bool IsTransferDone() override { return done; }
    // Selects the path in GetAssetBundleFromWWW. The tests use 1 for a download that feeds a web
    // stream and 2 for a cached-bundle request.
    int GetRequestKind() override { return m_Kind; }
    bool IsDownloadFinished() override { return done; }
    uint32_t GetExpectedSize() override { return uint32_t(m_Bytes.size()); }

private:
    std::vector<uint8_t> m_Bytes;
    int m_Kind;
};

// Gives each test its own file-system registry, persistent manager and build settings. Stream and
// Load record what they create, and TearDown undoes it in dependency order: bundles, then streams,
// then the settings and managers.
class AssetBundleLoadingTest : public SceneTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        CreateFileSystemRegistry();
        // Mounted up front: "mem:/" paths written before any stream mounted it would otherwise
        // land in the working folder.
        GetFileSystem()->MountMemoryFileSystem();
        CreatePersistentManager();
        InstallAssetBundleLoading();
        m_Settings = static_cast<BuildSettings*>(
            ProduceObject(BuildSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(nullptr, m_Settings);
        // Stands for "this build" in the checks. Files made from a default FileContent carry the
        // same hashes and pass.
        m_Settings->runtimeClassHashes = {{kTextAssetClassID, Words(kTextHash)},
                                          {AssetBundle::kClassID, Words(kBundleHash)}};
        m_Settings->scriptHashes = {{Words(kScriptKey), Words(kScriptHash)}};
        // The manager slot is global, so its former occupant is kept. TearDown puts it back before
        // destroying m_Settings; the other order would leave the slot pointing at a destroyed
        // object for a moment.
        m_PreviousSettings = ManagerPtrByIndex(kManagerIndexBuildSettings);
        SetManagerPtrByIndex(kManagerIndexBuildSettings, m_Settings);
    }
    void TearDown() override
    {
        // IDs are kept instead of pointers because many tests unload their bundles themselves. The
        // lookup then gives null and the entry is skipped, also when an ID was recorded twice.
        for (int32_t id : m_Bundles)
            if (Object* bundle = FindObjectInMemory(id))
                UnloadAssetBundle(*bundle, true);
        // Drops the reference that came with new, after the bundles loaded from these streams are
        // gone.
        for (WebStream* stream : m_Streams)
            stream->Release();
        SetManagerPtrByIndex(kManagerIndexBuildSettings, m_PreviousSettings);
        DestroySingleObject(m_Settings);
        DestroyPersistentManager();
        DestroyFileSystemRegistry();
        SceneFixture::TearDown();
    }

    // A finished stored stream of the entries (released at the end of the test).
    WebStream& Stream(const std::vector<Entry>& entries)
    {
        const std::vector<uint8_t> bytes = WebStreamTest::BuildWebStream(WebStreamTest::BuildArchive(entries), false);
        WebStream* stream = new WebStream(nullptr, nullptr, 0);
        // The whole download is queued in one call. Unpacking happens on the stream's worker
        // thread, so the wait has to come before the error is read and before the stream is handed
        // to Load.
        stream->QueueData(bytes.data(), bytes.size(), true);
        stream->WaitForCompletion();
        EXPECT_EQ(nullptr, stream->GetError());
        m_Streams.push_back(stream);
        return *stream;
    }
    // With check false the loader skips the bundle name test and the comparisons with this build.
    // The default name is part of several expected messages below, so the two must change
    // together.
    AssetBundle* Load(WebStream& stream, bool check = true, const char* name = "http://host/bundle")
    {
        AssetBundle* bundle = LoadAssetBundleFromArchive(&stream, name, check);
        if (bundle != nullptr)
            m_Bundles.push_back(bundle->GetInstanceID());
        return bundle;
    }
    // Returns the texts logged since the log was last cleared. Tests that run several cases clear
    // it before each one, so that a comparison covers that case alone.
    static std::vector<std::string> Messages()
    {
        std::vector<std::string> messages;
        for (const SceneTest::LoggedEntry& entry : SceneTest::Logged())
            messages.push_back(entry.message);
        return messages;
    }
    // In these tests the path is "archive:/", the first entry's name, then the file's own name:
    // "CAB-pair.assets" behind "CAB-pair" is "archive:/CAB-pair/CAB-pair.assets".
    static bool Loaded(const std::string& path) { return GetPersistentManager().IsStreamLoaded(path); }

    BuildSettings* m_Settings = nullptr;
    Object* m_PreviousSettings = nullptr;
    std::vector<WebStream*> m_Streams;
    std::vector<int32_t> m_Bundles;
};

// The refusal texts are compared in full, together with the number of messages, so an extra log
// line fails a test just as a changed word does.
const char kNotValid[] = "The orvex3d file is not a valid AssetBundle.";
const char kClash[] = "The AssetBundle 'http://host/second' can't be loaded because another AssetBundle with the "
                      "same files are already loaded";
const char kWrongVersion[] = "The AssetBundle 'http://host/bundle' can't be loaded because it was not built with "
                             "the right version or build target.";
const char kScripts[] = "The AssetBundle 'http://host/bundle' could not be loaded because it references scripts "
                        "that are not compatible with the currently loaded ones. Rebuild the AssetBundle to fix "
                        "this error.";
const char kClasses[] = "The AssetBundle 'http://host/bundle' could not be loaded because it contains run-time "
                        "classes of incompatible version. Rebuild the AssetBundle to fix this error.";
const char kRuntime[] = "The AssetBundle 'http://host/bundle' could not be loaded because it is not compatible "
                        "with this newer version of the Orvex runtime. Rebuild the AssetBundle to fix this error.";

// Follows one download through its whole life: load, load again, unload, load once more.
TEST_F(AssetBundleLoadingTest, BundleLoadsItsFilesAndAResourceIsReachedByRedirect)
{
    const std::vector<uint8_t> resource = WebStreamTest::PatternBytes(300, 7);
    WebStream& stream = Stream({{"CAB-0123abcd", SerializedFile({})}, {"CAB-0123abcd.resS", resource}});
    AssetBundle* bundle = Load(stream);
    ASSERT_NE(nullptr, bundle);
    EXPECT_TRUE(Messages().empty());
    // The stream keeps the ID of the bundle made from it, which lets the test look the bundle up
    // after the pointer has become invalid.
    EXPECT_EQ(bundle->GetInstanceID(), stream.GetBundleInstanceID());
    EXPECT_EQ(1u, bundle->m_RuntimeCompatibility); // the bundle's own object, read from its file
    EXPECT_TRUE(Loaded("archive:/CAB-0123abcd/CAB-0123abcd"));
    EXPECT_FALSE(Loaded("archive:/CAB-0123abcd/CAB-0123abcd.resS")); // a resource, not registered
    std::vector<uint8_t> read(resource.size());
    // The resource is read by its ordinary archive path, although the persistent manager knows
    // nothing of it; the redirect leads to the unpacked file.
    ASSERT_TRUE(ReadFromFile("archive:/CAB-0123abcd/CAB-0123abcd.resS", read.data(), 0, read.size()));
    EXPECT_EQ(resource, read);
    ASSERT_EQ(1u, bundle->GetContainer().size());
    Object* note = PPtrDereference(bundle->GetContainer()[0].second.asset.GetInstanceID());
    ASSERT_NE(nullptr, note);
    EXPECT_STREQ("note", note->GetName());

    // The same download again: the first object, no clash.
    EXPECT_EQ(bundle, Load(stream));
    EXPECT_TRUE(Messages().empty());

    // Unloading everything takes the bundle (read from its own file), its objects, files and redirect.
    const int32_t noteID = note->GetInstanceID();
    // The note's ID was taken first, because this call destroys both the bundle and the note and
    // their pointers must not be used afterwards.
    UnloadAssetBundle(*bundle, true);
    EXPECT_EQ(nullptr, FindObjectInMemory(stream.GetBundleInstanceID()));
    EXPECT_EQ(nullptr, FindObjectInMemory(noteID));
    EXPECT_FALSE(Loaded("archive:/CAB-0123abcd/CAB-0123abcd"));
    std::string target;
    EXPECT_FALSE(GetAssetBundleFileSystem()->GetRedirect("archive:/CAB-0123abcd/CAB-0123abcd.resS", target));
    EXPECT_TRUE(Messages().empty());

    // With its bundle gone the download loads again.
    EXPECT_NE(nullptr, Load(stream));
}

// Swaps the two objects' local IDs. A compatibility number of 1 shows that the stored object was
// found, since an empty bundle made in its place would report 0.
TEST_F(AssetBundleLoadingTest, TheBundleObjectMaySitAtTheSecondLocalID)
{
    FileContent second;
    second.bundleLocalID = 2;
    AssetBundle* bundle = Load(Stream({{"CAB-second", SerializedFile(second)}}));
    ASSERT_NE(nullptr, bundle);
    EXPECT_EQ(1u, bundle->m_RuntimeCompatibility);
    ASSERT_EQ(1u, bundle->GetContainer().size());
    Object* note = PPtrDereference(bundle->GetContainer()[0].second.asset.GetInstanceID());
    ASSERT_NE(nullptr, note);
    EXPECT_STREQ("note", note->GetName());
}

TEST_F(AssetBundleLoadingTest, AnotherDownloadWithTheSameArchivePathClashes)
{
    AssetBundle* first = Load(Stream({{"CAB-same", SerializedFile({})}}));
    ASSERT_NE(nullptr, first);
    const int32_t firstID = first->GetInstanceID();
    FileContent other;
    // Makes the second file differ in content. Both streams still call their first entry
    // "CAB-same", and that shared archive path is enough for the refusal.
    other.bundleName = "other";
    EXPECT_EQ(nullptr, Load(Stream({{"CAB-same", SerializedFile(other)}}), true, "http://host/second"));
    EXPECT_EQ(std::vector<std::string>{kClash}, Messages());
    // The refused load must leave the earlier bundle, its registered file and its container as
    // they were.
    EXPECT_EQ(first, FindObjectInMemory(firstID));
    EXPECT_TRUE(Loaded("archive:/CAB-same/CAB-same"));
    EXPECT_EQ(1u, first->GetContainer().size());
}

TEST_F(AssetBundleLoadingTest, EntriesThatAreNoBundleAreRefused)
{
    // One archive without entries, then two whose file is the same sound one that loads under a
    // "CAB-" name, so only the entry names cause the refusal.
    const std::vector<std::vector<Entry>> cases = {
        {},
        {{"level0", SerializedFile({})}},
        {{"data/sharedassets0.assets", SerializedFile({})}},
    };
    for (const std::vector<Entry>& entries : cases)
    {
        SceneTest::Logged().clear();
        EXPECT_EQ(nullptr, Load(Stream(entries)));
        EXPECT_EQ(std::vector<std::string>{kNotValid}, Messages());
    }
    EXPECT_EQ(nullptr, LoadAssetBundleFromArchive(nullptr, "x", true));
}

TEST_F(AssetBundleLoadingTest, AStreamThatFailedItsCrcGivesNoBundle)
{
    const std::vector<uint8_t> bytes = WebStreamTest::BuildWebStream(
        WebStreamTest::BuildArchive({{"CAB-crc", SerializedFile({})}}), false);
    // Made by hand because Stream expects a download without errors. The third argument is the
    // expected CRC, here one the data does not have.
    WebStream* stream = new WebStream(nullptr, nullptr, 0x1234);
    m_Streams.push_back(stream);
    stream->QueueData(bytes.data(), bytes.size(), true);
    stream->WaitForCompletion();
    ASSERT_NE(nullptr, stream->GetError());
    ASSERT_NE(nullptr, stream->GetFileStream()); // its files are all written
    EXPECT_EQ(nullptr, Load(*stream));
    // The loader logs the stream's own error text and adds no message of its own.
    EXPECT_EQ(std::vector<std::string>{stream->GetError()}, Messages());
    // Searching backwards from position 0 can match only at the very start, so this tests a prefix
    // and leaves the rest of the text open.
    EXPECT_EQ(0u, Messages()[0].rfind("CRC Mismatch. Provided 1234", 0));
    EXPECT_FALSE(Loaded("archive:/CAB-crc/CAB-crc"));
}

TEST_F(AssetBundleLoadingTest, PlayerBuildLevelSkipsTheBundleNameTestAndGetsAnEmptyBundleWithoutChecks)
{
    FileContent level;
    // With no stored object the loader makes an empty bundle, whose compatibility number is 0.
    // That would be refused with checks on, as the next test shows.
    level.withBundleObject = false;
    WebStream& stream =
        Stream({{"BuildPlayer-castle", SerializedFile(level)}, {"BuildPlayer-castle.sharedAssets", SerializedFile(level)}});
    AssetBundle* bundle = Load(stream, false);
    ASSERT_NE(nullptr, bundle);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(0u, bundle->m_RuntimeCompatibility);
    EXPECT_TRUE(bundle->GetContainer().empty());
    EXPECT_TRUE(Loaded("archive:/BuildPlayer-castle/BuildPlayer-castle"));
    // The second file is registered too: unlike a ".resS" entry it is a serialized file, not a
    // resource.
    EXPECT_TRUE(Loaded("archive:/BuildPlayer-castle/BuildPlayer-castle.sharedAssets"));
}

// Both cases arrive at 0 in different ways: one bundle is created empty, the other reads the
// number from its file. By then the bundle exists and its file is registered, so the refusal has
// to undo both.
TEST_F(AssetBundleLoadingTest, RuntimeCompatibilityZeroIsRefusedAndTheBundleUnloaded)
{
    struct Case
    {
        const char* label;
        FileContent content;
    };
    FileContent none;
    none.withBundleObject = false;
    FileContent zero;
    zero.runtimeCompatibility = 0;
    for (const Case& c : {Case{"no bundle object", none}, Case{"stored 0", zero}})
    {
        SCOPED_TRACE(c.label);
        SceneTest::Logged().clear();
        // Both cases use the same entry name. Anything left registered by the first would turn the
        // second's message into a clash.
        WebStream& stream = Stream({{"CAB-old", SerializedFile(c.content)}});
        EXPECT_EQ(nullptr, Load(stream));
        EXPECT_EQ(std::vector<std::string>{kRuntime}, Messages());
        EXPECT_EQ(nullptr, FindObjectInMemory(stream.GetBundleInstanceID()));
        EXPECT_FALSE(Loaded("archive:/CAB-old/CAB-old"));
    }
}

TEST_F(AssetBundleLoadingTest, TypeHashesMustMatchThisBuildUnlessTheFileHasTypeTrees)
{
    struct Case
    {
        const char* label;
        FileContent content;
        const char* error; // null: loads
    };
    FileContent script;
    script.withScriptType = true;
    // The copies carry settings on: badScript keeps the script type and changes only its hash, to
    // 0x778, and trees keeps badClass's wrong class hash, so that only the type trees can explain
    // why it loads.
    FileContent badScript = script;
    badScript.scriptHash = 0x778;
    FileContent badClass;
    badClass.bundleHash = 0x1;
    FileContent trees = badClass;
    trees.withTypeTrees = true;
    const Case cases[] = {
        {"matching script type", script, nullptr},
        {"script type of another version", badScript, kScripts},
        {"class of another version", badClass, kClasses},
        {"type trees carry their own layout", trees, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        SceneTest::Logged().clear();
        WebStream& stream = Stream({{"CAB-typed", SerializedFile(c.content)}});
        AssetBundle* bundle = Load(stream);
        if (c.error == nullptr)
        {
            ASSERT_NE(nullptr, bundle);
            EXPECT_TRUE(Messages().empty());
            // The next case uses the same archive path, so a bundle that loaded has to go first.
            UnloadAssetBundle(*bundle, true);
        }
        else
        {
            EXPECT_EQ(nullptr, bundle);
            EXPECT_EQ(std::vector<std::string>{c.error}, Messages());
        }
        // Holds for both outcomes: the file was either unloaded just above or given up by the
        // refused load.
        EXPECT_FALSE(Loaded("archive:/CAB-typed/CAB-typed"));
    }
    // Without checks a mismatch loads.
    EXPECT_NE(nullptr, Load(Stream({{"CAB-typed", SerializedFile(badClass)}}), false));
}

TEST_F(AssetBundleLoadingTest, AFailedRegistrationUnloadsWhatItRegisteredAndReleasesTheLock)
{
    // The first file is sound. The ".assets" entry has to be registered as well, but its 64
    // pattern bytes are no serialized file, and that fails the load. The ".resS" entry may hold
    // anything, being a resource.
    WebStream& broken = Stream({{"CAB-pair", SerializedFile({})},
                                {"CAB-pair.assets", WebStreamTest::PatternBytes(64, 3)},
                                {"CAB-pair.resS", WebStreamTest::PatternBytes(16, 4)}});
    EXPECT_EQ(nullptr, Load(broken));
    EXPECT_EQ(std::vector<std::string>{kWrongVersion}, Messages());
    EXPECT_FALSE(Loaded("archive:/CAB-pair/CAB-pair"));
    EXPECT_FALSE(Loaded("archive:/CAB-pair/CAB-pair.assets"));

    // Another thread gets the persistent manager's lock: no path out kept it.
    std::thread other([] {
        // A lock still held would block here, so that failure shows as a hang in join and not as a
        // failed expectation. It takes a second thread, since a recursive lock would let its owner
        // in again.
        GetPersistentManager().Lock();
        GetPersistentManager().Unlock();
    });
    other.join();

    // The same names from a sound download load afterwards.
    SceneTest::Logged().clear();
    EXPECT_NE(nullptr,
              Load(Stream({{"CAB-pair", SerializedFile({})}, {"CAB-pair.assets", SerializedFile({})}})));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(AssetBundleLoadingTest, ADownloadGivesItsBundleOnceTheTransferEnded)
{
    InstallWebStreams();
    const std::vector<uint8_t> bytes =
        WebStreamTest::BuildWebStream(WebStreamTest::BuildArchive({{"CAB-www", SerializedFile({})}}), false);
    FakeDownload* download = new FakeDownload(bytes, 1);
    // All bytes go in while done is still false, so the null below comes from the unfinished
    // transfer and not from missing data.
    download->FeedStream(true);
    ASSERT_NE(nullptr, download->GetWebStream());
    EXPECT_EQ(nullptr, GetAssetBundleFromWWW(*download)); // still transferring
    download->done = true;
    AssetBundle* bundle = GetAssetBundleFromWWW(*download);
    ASSERT_NE(nullptr, bundle);
    // This bundle did not come through Load, so it is recorded by hand; TearDown then unloads it
    // even if an assertion ends the test early.
    m_Bundles.push_back(bundle->GetInstanceID());
    EXPECT_EQ(bundle, GetAssetBundleFromWWW(*download));
    EXPECT_TRUE(Messages().empty());

    // A cached-bundle request takes its loader's bundle; without a loader, none.
    static AssetBundle* s_Cached = nullptr;
    // A static can be used in the lambda without a capture. The assignment is a separate statement
    // because a static's initializer runs only once per process, and a repeated run would keep the
    // earlier bundle.
    s_Cached = bundle;
    FakeDownload* cached = new FakeDownload({}, 2);
    cached->done = true;
    EXPECT_EQ(nullptr, GetAssetBundleFromWWW(*cached));
    SetCachedBundleLoader([](WWW&) { return s_Cached; });
    EXPECT_EQ(bundle, GetAssetBundleFromWWW(*cached));
    // The loader is set globally and would otherwise still hand out this bundle after it is
    // destroyed.
    SetCachedBundleLoader(nullptr);
    cached->Release();
    UnloadAssetBundle(*bundle, true);
    download->Release();
}

// A bundle loaded from a download-cache folder holds the folder's lock through its source: its
// files are reached by redirect meanwhile, and unloading the bundle lets the folder go.
TEST_F(AssetBundleLoadingTest, ACacheFolderStaysLockedWhileItsBundleLives)
{
    namespace fs = std::filesystem;
    // mkdtemp replaces the X's in place, so this must be a writable array; afterwards it holds the
    // real folder name, which the cleanup uses.
    char pattern[] = "/tmp/orvex-bundle-cache-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const fs::path root = fs::path(pattern) / "OrvexCache";
    SetDiskCacheRoot(root.string());
    GetDiskCacheManager().Initialize();
    Cache& cache = GetCurrentCache();
    // Waiting first keeps the folder created below out of any indexing still under way.
    cache.WaitForIndex();
    const fs::path folder = root / "Shared" / "0123456789abcdef";
    fs::create_directories(folder);
    // Each file just contains its own name. Nothing parses them, as the bundle object is produced
    // directly and the test is about the lock and the redirects.
    for (const char* name : {"CAB-cached", "CAB-cached.resS"})
        std::ofstream(folder / name) << name;
    // Enters the folder as in use, so that the count of 0 at the end shows that unloading removed
    // it.
    MarkInUse(cache, folder.string());

    AssetBundle* bundle =
        AssetBundle::Cast(ProduceObject(AssetBundle::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(nullptr, bundle);
    // Ownership of the lock moves into the source and from there to the bundle, which ties the
    // folder's lock to the bundle's life.
    bundle->SetCacheLockSource(MakeCacheLockBundleSource(
        std::make_unique<CacheLock>(folder.string(), std::vector<std::string>{"CAB-cached", "CAB-cached.resS"})));
    EXPECT_EQ("CAB-cached", bundle->GetCacheLockSource()->GetFirstFileName());
    EXPECT_TRUE(FileSystemIsLocked(folder.string()));
    // Registering puts the source's files into the redirect table: the archive path is built from
    // the first file name, and the target is the file in the cache folder.
    GetAssetBundleManager().RegisterAssetBundle(*bundle);
    std::string target;
    ASSERT_TRUE(GetAssetBundleFileSystem()->GetRedirect("archive:/CAB-cached/CAB-cached.resS", target));
    EXPECT_EQ((folder / "CAB-cached.resS").string(), target);

    // The lock and the redirects go even with false as the second argument.
    UnloadAssetBundle(*bundle, false);
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(GetAssetBundleFileSystem()->GetRedirect("archive:/CAB-cached/CAB-cached.resS", target));
    EXPECT_FALSE(FileSystemIsLocked(folder.string()));
    EXPECT_FALSE(fs::exists(folder / "__lock"));
    EXPECT_EQ(0u, cache.m_InUsePaths.count(folder.string()));
    EXPECT_TRUE(fs::exists(folder / "CAB-cached")); // the cached files stay for the next load

    GetDiskCacheManager().Cleanup();
    SetDiskCacheRoot(std::string());
    // With an error code, remove_all reports a failure instead of throwing, so leftover temporary
    // files cannot fail the test.
    std::error_code ignored;
    fs::remove_all(pattern, ignored);
}

// A record of archive redirects as a loader hands one over; counts its destruction.
class CountedRecord : public AssetBundleSource
{
public:
    // Keeps a reference to the caller's counter, which therefore has to outlive the record.
    CountedRecord(std::string first, int& destroyed) : m_First(std::move(first)), m_Destroyed(destroyed) {}
    ~CountedRecord() override { ++m_Destroyed; }
    std::string GetFirstFileName() const override { return m_First; }
    // Replaces whatever the list held with one pair of archive name and real file: "CAB-rec" gives
    // "mem:/records/CAB-rec".
    void GetFiles(std::vector<std::pair<std::string, std::string>>& out) const override
    {
        out = {{m_First, "mem:/records/" + m_First}};
    }

private:
    std::string m_First;
    int& m_Destroyed;
};

TEST_F(AssetBundleLoadingTest, TheBundleObjectTakesOverTheLatestRedirectRecord)
{
    const std::vector<uint8_t> bytes = SerializedFile({});
    ASSERT_TRUE(GetFileSystem()->CreateDirectoryRecursive("mem:/records"));
    ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), "mem:/records/CAB-rec"));
    const std::string path = "archive:/CAB-rec/CAB-rec";
    // Registers the file under an archive path while its data is read from "mem:/records", so no
    // web stream is needed here.
    ASSERT_TRUE(GetPersistentManager().LoadExternalStream(path, "mem:/records/CAB-rec", 256, 0, uint32_t(-1)));
    int destroyed = 0;
    AssetBundle* first =
        GetOrCreateBundleObject("rec", path, std::make_unique<CountedRecord>("CAB-rec", destroyed), nullptr, true);
    ASSERT_NE(nullptr, first);
    // The object already exists, so this call returns it and swaps its record for the new one;
    // destroying the old record brings the counter to 1.
    AssetBundle* again =
        GetOrCreateBundleObject("rec", path, std::make_unique<CountedRecord>("CAB-rec", destroyed), nullptr, true);
    EXPECT_EQ(first, again); // the file's own object both times
    EXPECT_EQ(1, destroyed); // the earlier record was released
    ASSERT_NE(nullptr, first->GetRedirectRecord());

    // Unloading reaches the files through the record, then frees it.
    UnloadAssetBundle(*first, false);
    EXPECT_TRUE(Messages().empty());
    // One for the replaced record and one for the record the bundle still held.
    EXPECT_EQ(2, destroyed);
    EXPECT_FALSE(Loaded(path));
}
} // namespace
