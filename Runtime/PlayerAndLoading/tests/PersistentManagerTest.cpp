#include "Runtime/PlayerAndLoading/PersistentManager.h"

#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Files/FileSystemUtility.h"
#include "Runtime/PlayerAndLoading/Remapper.h"
#include "Runtime/PlayerAndLoading/SerializedAssetFile.h"
#include "Runtime/PlayerAndLoading/tests/PersistentManagerTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
constexpr const char* kAlreadyLoaded = "Tryng to load a stream which is already loaded.";

using PersistentManagerTest = PersistentManagerFixture;

// As a reference's dereference does: from memory when a load already brought it in, else loaded.
StoredProbe* LoadProbe(PersistentManager& pm, const std::string& path, int64_t pathID)
{
    const int32_t instanceID = pm.GetInstanceIDFromPathAndFileID(path, pathID);
    Object* object = ObjectFromInstanceIDLocked(instanceID, true);
    if (object == nullptr)
        object = pm.LoadObjectForPPtr(instanceID);
    return object != nullptr && object->GetClassID() == StoredProbe::kClassID
               ? static_cast<StoredProbe*>(object)
               : nullptr;
}

TEST_F(PersistentManagerTest, PathNamesIgnoreAsciiCaseAndKeepTheFirstSpelling)
{
    PersistentManager& pm = GetPersistentManager();
    const int32_t index = pm.InsertPathName(std::string("Library/Foo"), true);
    EXPECT_EQ(pm.InsertPathName(std::string("library/FOO"), false), index);
    EXPECT_EQ(pm.PathIDToPathName(index), "Library/Foo");
    EXPECT_EQ(pm.PathIDToPathNameLabelled(index).ToStdString(), "Library/Foo");
    EXPECT_EQ(pm.InsertPathName(std::string("Library/Bar"), false), -1);
    EXPECT_EQ(pm.InsertPathName(LabelledString<kMemStaticString>("Library/Bar"), true), index + 1);
    EXPECT_EQ(pm.GetStreamCount(), size_t(index + 2));
}

TEST_F(PersistentManagerTest, InstanceIDsAreEvenIncreasingAndJumpAfterReserving)
{
    PersistentManager& pm = GetPersistentManager();
    EXPECT_EQ(pm.GetInstanceIDFromPathAndFileID("a", 1), 2);
    EXPECT_EQ(pm.GetInstanceIDFromPathAndFileID("a", 2), 4);
    EXPECT_EQ(pm.GetInstanceIDFromPathAndFileID("b", 1), 6);
    EXPECT_EQ(pm.GetInstanceIDFromPathAndFileID("A", 1), 2);
    pm.ReserveInitialInstanceIDs();
    EXPECT_EQ(pm.GetInstanceIDFromPathAndFileID("a", 3), 10002);

    GlobalSerializedIdentifier identifier;
    ASSERT_TRUE(pm.InstanceIDToGlobalIdentifier(4, identifier));
    EXPECT_EQ(identifier.serializedFileIndex, pm.InsertPathName(std::string("a"), false));
    EXPECT_EQ(identifier.pathID, 2);
    EXPECT_FALSE(pm.InstanceIDToGlobalIdentifier(8, identifier));
    EXPECT_EQ(identifier.serializedFileIndex, -1);
}

TEST(RemapperTest, NoFileGivesZeroAndAPreallocatedRangeNeedsNoEntries)
{
    Remapper remapper;
    EXPECT_EQ(remapper.GetOrCreateInstanceID({-1, 5}), 0);
    EXPECT_EQ(remapper.GetMappingCount(), 0u);
    EXPECT_EQ(remapper.GetHighestInstanceID(), 0);

    remapper.SetPreallocatedRange(102, 116, 3);
    EXPECT_EQ(remapper.GetOrCreateInstanceID({3, 2}), 106);
    EXPECT_EQ(remapper.GetMappingCount(), 0u);
    GlobalSerializedIdentifier identifier;
    ASSERT_TRUE(remapper.InstanceIDToIdentifier(106, identifier));
    EXPECT_EQ(identifier, (GlobalSerializedIdentifier{3, 2}));
    remapper.ClearPreallocatedRange();
    EXPECT_FALSE(remapper.InstanceIDToIdentifier(106, identifier));
}

TEST(RemapperTest, RemovingAFileForgetsOnlyItsMappingsInIdentifierOrder)
{
    Remapper remapper;
    // Enough nodes for several pool bubbles.
    std::vector<int32_t> ofFileTwo;
    for (int64_t pathID = 600; pathID >= -600; --pathID)
        for (int32_t file = 1; file <= 3; ++file)
        {
            const int32_t id = remapper.GetOrCreateInstanceID({file, pathID});
            if (file == 2)
                ofFileTwo.insert(ofFileTwo.begin(), id);
        }
    const size_t before = remapper.GetMappingCount();
    std::vector<int32_t> removed;
    remapper.RemoveFileIndex(2, removed);
    EXPECT_EQ(removed, ofFileTwo);
    EXPECT_EQ(remapper.GetMappingCount(), before - ofFileTwo.size());
    GlobalSerializedIdentifier identifier;
    EXPECT_FALSE(remapper.InstanceIDToIdentifier(ofFileTwo.front(), identifier));
    EXPECT_EQ(remapper.GetOrCreateInstanceID({1, -600}), remapper.GetOrCreateInstanceID({1, -600}));
    remapper.Remove(remapper.GetOrCreateInstanceID({3, 7}));
    EXPECT_EQ(remapper.GetMappingCount(), before - ofFileTwo.size() - 1);
}

TEST_F(PersistentManagerTest, ReferencesResolveThroughTheFileBeingRead)
{
    // 1 -> 2 in this file; 2 -> other.assets:5; 3 names a file ID the file does not list; 4 is null.
    WriteProbeFile("main.assets", {{1, 7, 0, 2}, {2, 8, 1, 5}, {3, 9, 4, 1}, {4, 10, 0, 0}},
                   {"other.assets", "Shared/third.assets", "OTHER.assets"});
    PersistentManager& pm = GetPersistentManager();
    const size_t streamsBefore = pm.GetStreamCount();

    StoredProbe* first = LoadProbe(pm, "main.assets", 1);
    ASSERT_NE(first, nullptr);
    Keep(first);
    EXPECT_EQ(first->m_Value, 7);
    EXPECT_TRUE(first->IsPersistent());
    EXPECT_EQ(first->m_AfterLoadCalls, 1);
    EXPECT_EQ(first->m_Other.GetInstanceID(), pm.GetInstanceIDFromPathAndFileID("main.assets", 2));
    EXPECT_EQ(pm.GetLoadingFileIndex(), -1);
    EXPECT_EQ(PPtrDereference(first->GetInstanceID()), first);

    // Opening the file gave indices to its references, in order, without opening them.
    const int32_t other = pm.InsertPathName(std::string("other.assets"), false);
    EXPECT_EQ(other, int32_t(streamsBefore) + 1);
    EXPECT_EQ(pm.InsertPathName(std::string("shared/third.assets"), false), other + 1);
    EXPECT_FALSE(pm.IsStreamLoaded("other.assets"));

    StoredProbe* second = LoadProbe(pm, "main.assets", 2);
    ASSERT_NE(second, nullptr);
    Keep(second);
    EXPECT_EQ(second->m_Other.GetInstanceID(), pm.GetInstanceIDFromPathAndFileID("other.assets", 5));
    EXPECT_FALSE(pm.IsStreamLoaded("other.assets"));

    for (int64_t pathID : {3, 4})
    {
        StoredProbe* probe = LoadProbe(pm, "main.assets", pathID);
        ASSERT_NE(probe, nullptr);
        Keep(probe);
        EXPECT_EQ(probe->m_Other.GetInstanceID(), 0) << pathID;
    }

    // An object that is not in the file, and a file that is not there, give nothing and say nothing.
    EXPECT_EQ(LoadProbe(pm, "main.assets", 99), nullptr);
    EXPECT_EQ(pm.GetClassIDFromPathAndFileID("main.assets", 99), -1);
    EXPECT_EQ(pm.GetClassIDFromPathAndFileID("missing.assets", 1), -1);
    EXPECT_EQ(pm.GetClassIDFromPathAndFileID("main.assets", 1), StoredProbe::kClassID);
    EXPECT_TRUE(Logged().empty());
}

TEST_F(PersistentManagerTest, ObjectsAReadPullsInAreReadAndHandedOverWithIt)
{
    // A cycle 1 -> 2 -> 3 -> 1, and 4 -> a file that is not there.
    WriteProbeFile("main.assets", {{1, 10, 0, 2}, {2, 20, 0, 3}, {3, 30, 0, 1}, {4, 40, 1, 1}},
                   {"gone.assets"});
    PersistentManager& pm = GetPersistentManager();
    StoredProbe* first = LoadProbe(pm, "main.assets", 1);
    ASSERT_NE(first, nullptr);
    std::vector<StoredProbe*> probes{first};
    for (int64_t pathID : {2, 3})
    {
        const int32_t id = pm.GetInstanceIDFromPathAndFileID("main.assets", pathID);
        // Already registered and awake: no second load.
        EXPECT_EQ(pm.FindCompletedPendingObject(id), nullptr);
        Object* live = ObjectFromInstanceIDLocked(id, true);
        ASSERT_NE(live, nullptr) << pathID;
        probes.push_back(static_cast<StoredProbe*>(live));
    }
    for (size_t i = 0; i < probes.size(); ++i)
    {
        Keep(probes[i]);
        EXPECT_EQ(probes[i]->m_Value, int32_t(10 * (i + 1)));
        EXPECT_EQ(probes[i]->m_OtherObject, probes[(i + 1) % probes.size()]);
        EXPECT_EQ(probes[i]->m_AfterLoadCalls, 1);
        EXPECT_TRUE(probes[i]->IsPersistent());
    }
    StoredProbe* dangling = LoadProbe(pm, "main.assets", 4);
    ASSERT_NE(dangling, nullptr);
    Keep(dangling);
    EXPECT_NE(dangling->m_Other.GetInstanceID(), 0);
    EXPECT_EQ(dangling->m_OtherObject, nullptr);
    EXPECT_TRUE(Logged().empty());
}

TEST_F(PersistentManagerTest, AReferenceReadOutsideALoadResolvesToNothing)
{
    PersistentManager& pm = GetPersistentManager();
    WriteProbeFile("main.assets", {{1, 7, 0, 2}, {2, 8, 0, 0}}, {"other.assets"});
    ASSERT_NE(pm.GetSerializedFile("main.assets"), nullptr);
    const int32_t main = pm.InsertPathName(std::string("main.assets"), false);

    int32_t id = -1;
    SerializedIdentifierToInstanceID(SerializedIdentifier{0, 2}, id);
    EXPECT_EQ(id, 0); // no file is being read

    pm.SetLoadingFileIndex(main);
    SerializedIdentifierToInstanceID(SerializedIdentifier{0, 2}, id);
    EXPECT_EQ(id, pm.GetInstanceIDFromPathAndFileID("main.assets", 2));
    SerializedIdentifierToInstanceID(SerializedIdentifier{1, 3}, id);
    EXPECT_EQ(id, pm.GetInstanceIDFromPathAndFileID("other.assets", 3));
    SerializedIdentifierToInstanceID(SerializedIdentifier{0, 0}, id);
    EXPECT_EQ(id, 0);
    SerializedIdentifierToInstanceID(SerializedIdentifier{5, 3}, id);
    EXPECT_EQ(id, 0);
    pm.SetLoadingFileIndex(-1);
}

TEST_F(PersistentManagerTest, DereferencingDuringAReadIsRefused)
{
    PersistentManager& pm = GetPersistentManager();
    WriteProbeFile("main.assets", {{1, 7, 0, 0}});
    const int32_t id = pm.GetInstanceIDFromPathAndFileID("main.assets", 1);
    pm.SetLoadingFileIndex(0);
    EXPECT_EQ(pm.LoadObjectForPPtr(id), nullptr);
    pm.SetLoadingFileIndex(-1);
    EXPECT_EQ(CountLogged("Recursive Serialization is not supported."), 1);
    Object* object = pm.LoadObjectForPPtr(id);
    Keep(object);
    EXPECT_NE(object, nullptr);
}

TEST_F(PersistentManagerTest, WritingReferencesWithoutAWritingFileTouchesNoMap)
{
    PersistentManager& pm = GetPersistentManager();
    WriteProbeFile("main.assets", {{1, 7, 0, 0}}, {"other.assets"});
    SerializedAssetFile* file = pm.GetSerializedFile("main.assets");
    ASSERT_NE(file, nullptr);
    const int32_t inOther = pm.GetInstanceIDFromPathAndFileID("other.assets", 9);
    const int32_t inFourth = pm.GetInstanceIDFromPathAndFileID("fourth.assets", 3);

    SerializedIdentifier identifier;
    InstanceIDToSerializedIdentifier(inFourth, identifier);
    EXPECT_EQ(identifier.fileID, 0);
    EXPECT_EQ(identifier.pathID, 0);
    EXPECT_EQ(file->GetExternalRefs().size(), 1u);

    pm.SetWritingFileIndex(pm.InsertPathName(std::string("main.assets"), false));
    InstanceIDToSerializedIdentifier(inOther, identifier);
    EXPECT_EQ(identifier.fileID, 1);
    EXPECT_EQ(identifier.pathID, 9);
    // A file the written one does not refer to yet becomes its next reference.
    InstanceIDToSerializedIdentifier(inFourth, identifier);
    EXPECT_EQ(identifier.fileID, 2);
    EXPECT_EQ(identifier.pathID, 3);
    ASSERT_EQ(file->GetExternalRefs().size(), 2u);
    EXPECT_EQ(file->GetExternalRefs()[1].pathName, "fourth.assets");
    InstanceIDToSerializedIdentifier(0, identifier);
    EXPECT_EQ(identifier.fileID, 0);
    pm.SetWritingFileIndex(-1);
}

struct UnpersistentCase
{
    int mode;
    bool stillListed;
};

class MakeObjectUnpersistentTest : public PersistentManagerFixture,
                                   public ::testing::WithParamInterface<UnpersistentCase>
{
};

TEST_P(MakeObjectUnpersistentTest, EndsTheMappingAndMode1HidesTheStoredObject)
{
    PersistentManager& pm = GetPersistentManager();
    WriteProbeFile("main.assets", {{1, 7, 0, 0}, {2, 8, 0, 0}});
    StoredProbe* probe = LoadProbe(pm, "main.assets", 2);
    ASSERT_NE(probe, nullptr);
    Keep(probe);
    const int32_t id = probe->GetInstanceID();
    EXPECT_EQ(pm.GetSerializedClassID(id), StoredProbe::kClassID);
    EXPECT_TRUE(pm.IsLoadableFromDisk(id));

    pm.MakeObjectUnpersistent(id, GetParam().mode);
    EXPECT_FALSE(probe->IsPersistent());
    EXPECT_EQ(pm.GetSerializedClassID(id), -1);
    EXPECT_FALSE(pm.IsLoadableFromDisk(id));
    std::vector<int64_t> pathIDs;
    pm.GetAllFileIDs("main.assets", pathIDs);
    EXPECT_EQ(pathIDs, GetParam().stillListed ? (std::vector<int64_t>{1, 2}) : (std::vector<int64_t>{1}));
    // A new request for the same identifier gets a new ID; a destroyed object is not read again.
    const int32_t again = pm.GetInstanceIDFromPathAndFileID("main.assets", 2);
    EXPECT_NE(again, id);
    Object* reloaded = pm.LoadObjectForPPtr(again);
    Keep(reloaded);
    EXPECT_EQ(reloaded != nullptr, GetParam().stillListed);
}

INSTANTIATE_TEST_SUITE_P(Modes, MakeObjectUnpersistentTest,
                         ::testing::Values(UnpersistentCase{1, false}, UnpersistentCase{0, true}));

TEST_F(PersistentManagerTest, ClassIDsComeWithTheFileIDsAndSkipDestroyedObjects)
{
    PersistentManager& pm = GetPersistentManager();
    WriteProbeFile("main.assets", {{3, 1, 0, 0}, {1, 2, 0, 0}, {2, 3, 0, 0}});
    std::vector<int64_t> pathIDs{42};
    std::vector<int32_t> classIDs{7};
    pm.GetAllFileIDsAndClassIDs("main.assets", pathIDs, classIDs);
    EXPECT_EQ(pathIDs, (std::vector<int64_t>{42, 1, 2, 3}));
    EXPECT_EQ(classIDs,
              (std::vector<int32_t>{7, StoredProbe::kClassID, StoredProbe::kClassID, StoredProbe::kClassID}));

    std::set<int32_t> loaded;
    StoredProbe* probe = LoadProbe(pm, "main.assets", 3);
    Keep(probe);
    pm.GetInstanceIDFromPathAndFileID("main.assets", 1); // mapped, not loaded
    pm.GetLoadedInstanceIDsAtPath("main.assets", loaded);
    EXPECT_EQ(loaded, (std::set<int32_t>{probe->GetInstanceID()}));

    EXPECT_TRUE(pm.RemoveObjectsAtPath("main.assets"));
    EXPECT_FALSE(pm.RemoveObjectsAtPath("unknown.assets"));
    GlobalSerializedIdentifier identifier;
    EXPECT_FALSE(pm.InstanceIDToGlobalIdentifier(probe->GetInstanceID(), identifier));
}

TEST_F(PersistentManagerTest, UnloadingUnusedStreamsKeepsExternalStreamsAndFilesWithDestroyedObjects)
{
    PersistentManager& pm = GetPersistentManager();
    WriteProbeFile("plain.assets", {{1, 1, 0, 0}});
    WriteProbeFile("destroyed.assets", {{1, 2, 0, 0}});
    WriteProbeFile("bundle.entry", {{1, 3, 0, 0}});
    ASSERT_NE(pm.GetSerializedFile("plain.assets"), nullptr);
    ASSERT_TRUE(pm.LoadExternalStream("archive:/CAB-1/CAB-1", DataPath("bundle.entry"), 0, 0, uint32_t(-1)));
    StoredProbe* doomed = LoadProbe(pm, "destroyed.assets", 1);
    ASSERT_NE(doomed, nullptr);
    DestroyObjectLocked(doomed); // records the destroyed path ID in its file

    pm.UnloadUnusedStreams();
    ASSERT_EQ(Console().size(), 1u);
    EXPECT_EQ(Console()[0], "Unloading 1 Unused Serialized files (Serialized files now loaded: 2)\n");
    EXPECT_FALSE(pm.IsStreamLoaded("plain.assets"));
    EXPECT_TRUE(pm.IsStreamLoaded("destroyed.assets"));
    EXPECT_TRUE(pm.IsStreamLoaded("archive:/CAB-1/CAB-1"));
    EXPECT_TRUE(pm.IsExternalStream("archive:/CAB-1/CAB-1"));
    // Mappings stay: the closed file opens again on the next need.
    Keep(LoadProbe(pm, "plain.assets", 1));
    EXPECT_TRUE(pm.IsStreamLoaded("plain.assets"));
}

TEST_F(PersistentManagerTest, AnExternalStreamLoadsOnceUntilUnloaded)
{
    PersistentManager& pm = GetPersistentManager();
    WriteProbeFile("bundle.entry", {{1, 3, 0, 0}});
    const std::string real = DataPath("bundle.entry");
    EXPECT_TRUE(pm.LoadExternalStream("archive:/CAB-x/CAB-x", real, 0, 0, uint32_t(-1)));
    EXPECT_FALSE(pm.LoadExternalStream("ARCHIVE:/cab-x/cab-x", real, 0, 0, uint32_t(-1)));
    EXPECT_EQ(CountLogged(kAlreadyLoaded), 1);
    pm.UnloadStream("archive:/CAB-x/CAB-x", true);
    EXPECT_FALSE(pm.IsExternalStream("archive:/CAB-x/CAB-x"));
    EXPECT_FALSE(pm.IsStreamLoaded("archive:/CAB-x/CAB-x"));
    EXPECT_TRUE(pm.LoadExternalStream("archive:/CAB-x/CAB-x", real, 0, 0, uint32_t(-1)));
    EXPECT_FALSE(pm.LoadExternalStream("archive:/CAB-y/CAB-y", DataPath("missing"), 0, 0, uint32_t(-1)));
    EXPECT_EQ(CountLogged(kAlreadyLoaded), 1);
}

TEST_F(PersistentManagerTest, AnExternalStreamInsideALargerFileStaysWithinIt)
{
    PersistentManager& pm = GetPersistentManager();
    WriteProbeFile("entry", {{1, 3, 0, 0}});
    std::string bytes(100, 'x');
    TempString entry;
    ASSERT_TRUE(ReadFileToString(entry, DataPath("entry")));
    bytes.append(entry.data(), entry.size());
    ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), DataPath("bundle")));

    EXPECT_TRUE(
        pm.LoadExternalStream("archive:/CAB-a/CAB-a", DataPath("bundle"), 0, 100, uint32_t(entry.size())));
    StoredProbe* probe = LoadProbe(pm, "archive:/CAB-a/CAB-a", 1);
    ASSERT_NE(probe, nullptr);
    Keep(probe);
    EXPECT_EQ(probe->m_Value, 3);

    // An entry that claims more than the file holds is refused, whatever its header says.
    bytes.resize(100 + entry.size() / 2);
    ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), DataPath("short-bundle")));
    EXPECT_FALSE(pm.LoadExternalStream("archive:/CAB-b/CAB-b", DataPath("short-bundle"), 0, 100,
                                       uint32_t(entry.size())));
    EXPECT_FALSE(pm.LoadExternalStream("archive:/CAB-c/CAB-c", DataPath("short-bundle"), 0, 5000, 10));
    EXPECT_FALSE(pm.IsStreamLoaded("archive:/CAB-b/CAB-b"));
}

TEST_F(PersistentManagerTest, PathRemapsKeepTheFirstRealPath)
{
    PersistentManager& pm = GetPersistentManager();
    pm.SetPathRemap("library/orvex default resources", "/first");
    pm.SetPathRemap("Library/Orvex Default Resources", "/second");
    EXPECT_EQ(pm.RemapToRealPath("LIBRARY/orvex default resources"), "/first");
    pm.SetPathRemap("library/orvex default resources", "");
    EXPECT_EQ(pm.RemapToRealPath("plain"), m_Root + "/data/plain");
}

TEST_F(PersistentManagerTest, ABuiltinResourceFileIsFoundThroughItsRemap)
{
    PersistentManager& pm = GetPersistentManager();
    WriteProbeFile("builtin.bin", {{12000, 5, 0, 0}});
    pm.SetPathRemap("library/orvex default resources", DataPath("builtin.bin"));
    StoredProbe* probe = LoadProbe(pm, "Library/Orvex Default Resources", 12000);
    ASSERT_NE(probe, nullptr);
    Keep(probe);
    EXPECT_EQ(probe->m_Value, 5);
    SerializedAssetFile* file = pm.GetSerializedFile("library/orvex default resources");
    ASSERT_NE(file, nullptr);
    EXPECT_NE(file->GetOptions() & kSerializedFileBuiltinResources, 0u);
}

// Paths named inside files: which ones get an index.
struct ReferencePathCase
{
    const char* path;
    bool accepted;
};

class HostileReferencePathTest : public PersistentManagerFixture,
                                 public ::testing::WithParamInterface<ReferencePathCase>
{
};

TEST_P(HostileReferencePathTest, OnlyDataArchiveAndRegisteredPathsResolve)
{
    PersistentManager& pm = GetPersistentManager();
    // Real, readable files wherever a refused path would lead.
    ASSERT_EQ(mkdir((m_Root + "/abs").c_str(), 0755), 0);
    WriteProbeFile(m_Root + "/x", {{1, 1, 0, 0}});
    WriteProbeFile(m_Root + "/abs/x", {{1, 1, 0, 0}});
    std::string path = GetParam().path;
    const std::string marker = "<root>";
    if (path.compare(0, marker.size(), marker) == 0)
        path = m_Root + path.substr(marker.size());
    WriteProbeFile("main.assets", {{1, 7, 1, 1}}, {path});

    StoredProbe* probe = LoadProbe(pm, "main.assets", 1);
    ASSERT_NE(probe, nullptr);
    Keep(probe);
    const size_t streams = pm.GetStreamCount();
    if (GetParam().accepted)
    {
        EXPECT_NE(probe->m_Other.GetInstanceID(), 0);
        EXPECT_NE(pm.InsertPathName(path, false), -1);
        EXPECT_TRUE(Logged().empty());
    }
    else
    {
        EXPECT_EQ(probe->m_Other.GetInstanceID(), 0);
        EXPECT_EQ(pm.InsertPathName(path, false), -1);
        EXPECT_EQ(pm.GetStreamCount(), streams);
        EXPECT_EQ(CountLogged("main.assets"), 1);
        // Reopening the file does not log again.
        pm.UnloadStream("main.assets", true);
        ASSERT_NE(pm.GetSerializedFile("main.assets"), nullptr);
        EXPECT_EQ(CountLogged("main.assets"), 1);
        // The engine's own requests for the same path are not restricted.
        if (path[0] == '/')
        {
            EXPECT_EQ(pm.GetClassIDFromPathAndFileID(path, 1), StoredProbe::kClassID);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, HostileReferencePathTest,
                         ::testing::Values(ReferencePathCase{"../x", false},
                                           ReferencePathCase{"<root>/abs/x", false},
                                           ReferencePathCase{"Library/../../x", false},
                                           ReferencePathCase{"..", false}, ReferencePathCase{"sub\\x", false},
                                           ReferencePathCase{"library/orvex default resources", true},
                                           ReferencePathCase{"archive:/CAB-x/CAB-x", true},
                                           ReferencePathCase{"archive:/../x", false},
                                           ReferencePathCase{"Shared/..x/a..b", true}));

TEST_F(PersistentManagerTest, ARegisteredRemapMayBeAnywhere)
{
    PersistentManager& pm = GetPersistentManager();
    WriteProbeFile(m_Root + "/extra.bin", {{4, 1, 0, 0}});
    pm.SetPathRemap("/outside/extra", m_Root + "/extra.bin");
    WriteProbeFile("main.assets", {{1, 7, 1, 4}}, {"/outside/extra"});
    StoredProbe* probe = LoadProbe(pm, "main.assets", 1);
    ASSERT_NE(probe, nullptr);
    Keep(probe);
    EXPECT_EQ(probe->m_Other.GetInstanceID(), pm.GetInstanceIDFromPathAndFileID("/outside/extra", 4));
    EXPECT_EQ(pm.GetClassIDFromPathAndFileID("/outside/extra", 4), StoredProbe::kClassID);
}

TEST_F(PersistentManagerTest, AFileThatFailsToOpenCountsAsEmptyWithoutAMessage)
{
    PersistentManager& pm = GetPersistentManager();
    const std::string garbage(64, '\x7f');
    ASSERT_TRUE(WriteBytesToFile(garbage.data(), garbage.size(), DataPath("bad.assets")));
    EXPECT_EQ(pm.GetSerializedFile("bad.assets"), nullptr);
    EXPECT_FALSE(pm.IsStreamLoaded("bad.assets"));
    std::vector<int64_t> pathIDs;
    pm.GetAllFileIDs("bad.assets", pathIDs);
    EXPECT_TRUE(pathIDs.empty());
    EXPECT_FALSE(pm.IsLoadableFromDisk(pm.GetInstanceIDFromPathAndFileID("bad.assets", 1)));
    EXPECT_TRUE(Logged().empty());
}

TEST_F(PersistentManagerTest, InstallingTheManagerInstallsTheReferenceHook)
{
    EXPECT_EQ(GetPersistentManagerPtr(), &GetPersistentManager());
    EXPECT_NE(GetInstanceIDRemapHook(), nullptr);
    DestroyPersistentManager();
    EXPECT_EQ(GetPersistentManagerPtr(), nullptr);
    EXPECT_EQ(GetPersistentManagerInstance(), nullptr);
    CreatePersistentManager();
    EXPECT_EQ(GetPersistentManagerPtr(), GetPersistentManagerInstance());
}
} // namespace
