/*
 * Runs the persistent manager against probe files written to disk, from naming a file to having
 * live objects. A path name becomes a file index, the index and a path ID become an instance ID
 * through the remapper, and a read turns that ID into a pending object that integration registers
 * and wakes. On-demand loads do all of this in one call, while threaded loads leave objects
 * pending until they are integrated or extracted. The loading and writing file indices are shared
 * state that decides how references are translated, and tests that set them put them back to -1.
 * Lists at namespace scope outlive a test, so tests that use them clear them first.
 */
#include "Runtime/PlayerAndLoading/PersistentManager.h"

#include "Runtime/ObjectModel/AfterLoadQueue.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Files/FileSystemUtility.h"
#include "Runtime/PlayerAndLoading/Remapper.h"
#include "Runtime/PlayerAndLoading/SerializedAssetFile.h"
#include "Runtime/PlayerAndLoading/tests/PersistentManagerTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
// Has to match the logged text letter for letter, spelling included, because the tests count log
// entries by it.
constexpr const char* kAlreadyLoaded = "Tryng to load a stream which is already loaded.";

using PersistentManagerTest = PersistentManagerFixture;

// As a reference's dereference does: from memory when a load already brought it in, else loaded.
StoredProbe* LoadProbe(PersistentManager& pm, const std::string& path, int64_t pathID)
{
    // Asking for an ID also creates the mapping when there is none, so even a path ID that the
    // file does not hold gets an ID here; the failure shows up later, in the load.
    const int32_t instanceID = pm.GetInstanceIDFromPathAndFileID(path, pathID);
    Object* object = ObjectFromInstanceIDLocked(instanceID, true);
    if (object == nullptr)
        object = pm.LoadObjectForPPtr(instanceID);
    // The class check guards the cast. Objects of the numbered probe classes (280 and up) come
    // back as null from here, which is why their tests call LoadObjectForPPtr directly.
    return object != nullptr && object->GetClassID() == StoredProbe::kClassID
               ? static_cast<StoredProbe*>(object)
               : nullptr;
}

TEST_F(PersistentManagerTest, PathNamesIgnoreAsciiCaseAndKeepTheFirstSpelling)
{
    PersistentManager& pm = GetPersistentManager();
    // The second argument decides whether an unknown name is added. With false the call is a pure
    // lookup and gives -1 for a name it does not know.
    const int32_t index = pm.InsertPathName(std::string("Library/Foo"), true);
    EXPECT_EQ(pm.InsertPathName(std::string("library/FOO"), false), index);
    EXPECT_EQ(pm.PathIDToPathName(index), "Library/Foo");
    EXPECT_EQ(pm.PathIDToPathNameLabelled(index).ToStdString(), "Library/Foo");
    // The failed lookup must not use up an index: the insertion that follows still gets index + 1.
    EXPECT_EQ(pm.InsertPathName(std::string("Library/Bar"), false), -1);
    EXPECT_EQ(pm.InsertPathName(LabelledString<kMemStaticString>("Library/Bar"), true), index + 1);
    // Indices are dense and start at 0, so with index + 1 as the last one given out the count is
    // index + 2.
    EXPECT_EQ(pm.GetStreamCount(), size_t(index + 2));
}

TEST_F(PersistentManagerTest, InstanceIDsAreEvenIncreasingAndJumpAfterReserving)
{
    PersistentManager& pm = GetPersistentManager();
    // IDs start at 2 and go up in steps of two across all files: a:1 is 2, a:2 is 4, b:1 is 6.
    // Asking for A:1 finds the mapping of a:1 again and uses up nothing.
    EXPECT_EQ(pm.GetInstanceIDFromPathAndFileID("a", 1), 2);
    EXPECT_EQ(pm.GetInstanceIDFromPathAndFileID("a", 2), 4);
    EXPECT_EQ(pm.GetInstanceIDFromPathAndFileID("b", 1), 6);
    EXPECT_EQ(pm.GetInstanceIDFromPathAndFileID("A", 1), 2);
    pm.ReserveInitialInstanceIDs();
    // Without the reservation the next ID would be 8. After it the numbering goes on from 10000,
    // so the first new ID is 10002.
    EXPECT_EQ(pm.GetInstanceIDFromPathAndFileID("a", 3), 10002);

    GlobalSerializedIdentifier identifier;
    ASSERT_TRUE(pm.InstanceIDToGlobalIdentifier(4, identifier));
    EXPECT_EQ(identifier.serializedFileIndex, pm.InsertPathName(std::string("a"), false));
    EXPECT_EQ(identifier.pathID, 2);
    // ID 8 was skipped by the reservation and belongs to nothing. The failed lookup also resets
    // the file index to -1, so the result of the earlier call does not linger in the identifier.
    EXPECT_FALSE(pm.InstanceIDToGlobalIdentifier(8, identifier));
    EXPECT_EQ(identifier.serializedFileIndex, -1);
}

TEST(RemapperTest, NoFileGivesZeroAndAPreallocatedRangeNeedsNoEntries)
{
    Remapper remapper;
    // File index -1 means no file. It gives the null ID 0 without storing a mapping, and the
    // highest ID stays where it was.
    EXPECT_EQ(remapper.GetOrCreateInstanceID({-1, 5}), 0);
    EXPECT_EQ(remapper.GetMappingCount(), 0u);
    EXPECT_EQ(remapper.GetHighestInstanceID(), 0);

    // Within the range an ID is computed as first ID plus twice the path ID: path 2 of file 3 is
    // 102 + 2 * 2 = 106. The reverse lookup uses the same arithmetic, which is why the mapping
    // count stays 0.
    remapper.SetPreallocatedRange(102, 116, 3);
    EXPECT_EQ(remapper.GetOrCreateInstanceID({3, 2}), 106);
    EXPECT_EQ(remapper.GetMappingCount(), 0u);
    GlobalSerializedIdentifier identifier;
    ASSERT_TRUE(remapper.InstanceIDToIdentifier(106, identifier));
    EXPECT_EQ(identifier, (GlobalSerializedIdentifier{3, 2}));
    remapper.ClearPreallocatedRange();
    // A range ID has no entry behind it, so once the range is cleared nothing can translate 106
    // back. Whoever still needs the identifier has to take it before this point.
    EXPECT_FALSE(remapper.InstanceIDToIdentifier(106, identifier));
}

TEST(RemapperTest, RemovingAFileForgetsOnlyItsMappingsInIdentifierOrder)
{
    Remapper remapper;
    // Enough nodes for several pool bubbles.
    std::vector<int32_t> ofFileTwo;
    // Path IDs are created from 600 down to -600, so IDs rise while path IDs fall. That makes
    // creation order the opposite of identifier order, and the removal order checked below cannot
    // come out right by accident.
    for (int64_t pathID = 600; pathID >= -600; --pathID)
        for (int32_t file = 1; file <= 3; ++file)
        {
            const int32_t id = remapper.GetOrCreateInstanceID({file, pathID});
            // Inserting at the front turns the descending creation order into ascending path IDs,
            // from -600 to 600.
            if (file == 2)
                ofFileTwo.insert(ofFileTwo.begin(), id);
        }
    const size_t before = remapper.GetMappingCount();
    std::vector<int32_t> removed;
    remapper.RemoveFileIndex(2, removed);
    // Compared as a sequence: the removed IDs have to come in ascending path ID order, although
    // their own values descend.
    EXPECT_EQ(removed, ofFileTwo);
    // Three files with 1201 path IDs make 3603 mappings; taking file 2 away leaves 2402.
    EXPECT_EQ(remapper.GetMappingCount(), before - ofFileTwo.size());
    GlobalSerializedIdentifier identifier;
    EXPECT_FALSE(remapper.InstanceIDToIdentifier(ofFileTwo.front(), identifier));
    // Asking twice for a mapping that survived must neither change its ID nor add an entry; the
    // count at the end would show an extra one.
    EXPECT_EQ(remapper.GetOrCreateInstanceID({1, -600}), remapper.GetOrCreateInstanceID({1, -600}));
    // The inner call finds the existing mapping of 3:7, so the removal brings the count down by
    // exactly one, to 2401.
    remapper.Remove(remapper.GetOrCreateInstanceID({3, 7}));
    EXPECT_EQ(remapper.GetMappingCount(), before - ofFileTwo.size() - 1);
}

TEST_F(PersistentManagerTest, ReferencesResolveThroughTheFileBeingRead)
{
    // 1 -> 2 in this file; 2 -> other.assets:5; 3 names a file ID the file does not list; 4 is null.
    WriteProbeFile("main.assets", {{1, 7, 0, 2}, {2, 8, 1, 5}, {3, 9, 4, 1}, {4, 10, 0, 0}},
                   {"other.assets", "Shared/third.assets", "OTHER.assets"});
    PersistentManager& pm = GetPersistentManager();
    // Taken before main.assets is known, so it equals the index that main.assets is about to get.
    const size_t streamsBefore = pm.GetStreamCount();

    StoredProbe* first = LoadProbe(pm, "main.assets", 1);
    ASSERT_NE(first, nullptr);
    Keep(first);
    EXPECT_EQ(first->m_Value, 7);
    EXPECT_TRUE(first->IsPersistent());
    EXPECT_EQ(first->m_AfterLoadCalls, 1);
    // References are stored relative to their file: file ID 0 is the file being read, and file ID
    // n is the nth entry of its reference list. The read turns such a pair into an instance ID.
    EXPECT_EQ(first->m_Other.GetInstanceID(), pm.GetInstanceIDFromPathAndFileID("main.assets", 2));
    // The loading index is back at -1 once the load returns. Left set, it would make later loads
    // be refused as recursive.
    EXPECT_EQ(pm.GetLoadingFileIndex(), -1);
    EXPECT_EQ(PPtrDereference(first->GetInstanceID()), first);

    // Opening the file gave indices to its references, in order, without opening them.
    const int32_t other = pm.InsertPathName(std::string("other.assets"), false);
    // main.assets took index streamsBefore, its first reference the next one, and the second
    // reference the one after. The third name differs from the first in case alone and so shares
    // its index.
    EXPECT_EQ(other, int32_t(streamsBefore) + 1);
    EXPECT_EQ(pm.InsertPathName(std::string("shared/third.assets"), false), other + 1);
    EXPECT_FALSE(pm.IsStreamLoaded("other.assets"));

    StoredProbe* second = LoadProbe(pm, "main.assets", 2);
    ASSERT_NE(second, nullptr);
    Keep(second);
    EXPECT_EQ(second->m_Other.GetInstanceID(), pm.GetInstanceIDFromPathAndFileID("other.assets", 5));
    // No other.assets was ever written. The ID comes from the name and the path ID alone, so a
    // reference can be translated without its target file being there.
    EXPECT_FALSE(pm.IsStreamLoaded("other.assets"));

    // Object 3 names file ID 4 while the list has three entries, and object 4 has path ID 0. Both
    // references become the null ID 0, and the objects themselves still load.
    for (int64_t pathID : {3, 4})
    {
        StoredProbe* probe = LoadProbe(pm, "main.assets", pathID);
        ASSERT_NE(probe, nullptr);
        Keep(probe);
        EXPECT_EQ(probe->m_Other.GetInstanceID(), 0) << pathID;
    }

    // An object that is not in the file, and a file that is not there, give nothing and say nothing.
    EXPECT_EQ(LoadProbe(pm, "main.assets", 99), nullptr);
    // -1 is the answer for an unknown class, whether the object is absent from its file or the
    // file itself is absent.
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
    // Loading object 1 has to bring 2 and 3 along and stop at the reference back to 1. The loop
    // below looks in memory alone, so a reference that had not been followed would fail there.
    StoredProbe* first = LoadProbe(pm, "main.assets", 1);
    ASSERT_NE(first, nullptr);
    std::vector<StoredProbe*> probes{first};
    for (int64_t pathID : {2, 3})
    {
        // The ID was already assigned when the reference to it was read; this call just finds it.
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
        // The modulus closes the ring: probe 0 points to 1, 1 to 2, and 2 back to 0.
        EXPECT_EQ(probes[i]->m_OtherObject, probes[(i + 1) % probes.size()]);
        // Object 1 is both the one asked for and the target of object 3, yet its after-load step
        // may run just once.
        EXPECT_EQ(probes[i]->m_AfterLoadCalls, 1);
        EXPECT_TRUE(probes[i]->IsPersistent());
    }
    StoredProbe* dangling = LoadProbe(pm, "main.assets", 4);
    ASSERT_NE(dangling, nullptr);
    Keep(dangling);
    // The ID is not 0 because the missing file still has a name and an index. A dangling reference
    // is thus an ID with no object behind it, unlike a null reference, which is ID 0.
    EXPECT_NE(dangling->m_Other.GetInstanceID(), 0);
    EXPECT_EQ(dangling->m_OtherObject, nullptr);
    EXPECT_TRUE(Logged().empty());
}

TEST_F(PersistentManagerTest, AReferenceReadOutsideALoadResolvesToNothing)
{
    PersistentManager& pm = GetPersistentManager();
    WriteProbeFile("main.assets", {{1, 7, 0, 2}, {2, 8, 0, 0}}, {"other.assets"});
    // Opening the file is what makes its reference list available; file ID 1 below is looked up in
    // that list.
    ASSERT_NE(pm.GetSerializedFile("main.assets"), nullptr);
    const int32_t main = pm.InsertPathName(std::string("main.assets"), false);

    // Starts at -1 so that a 0 proves the call wrote its result.
    int32_t id = -1;
    SerializedIdentifierToInstanceID(SerializedIdentifier{0, 2}, id);
    EXPECT_EQ(id, 0); // no file is being read

    // Puts the manager in the state it has during a read, without reading anything. From here on
    // file ID 0 means main.assets.
    pm.SetLoadingFileIndex(main);
    SerializedIdentifierToInstanceID(SerializedIdentifier{0, 2}, id);
    EXPECT_EQ(id, pm.GetInstanceIDFromPathAndFileID("main.assets", 2));
    SerializedIdentifierToInstanceID(SerializedIdentifier{1, 3}, id);
    EXPECT_EQ(id, pm.GetInstanceIDFromPathAndFileID("other.assets", 3));
    SerializedIdentifierToInstanceID(SerializedIdentifier{0, 0}, id);
    EXPECT_EQ(id, 0);
    // The list has a single entry, so file ID 5 is out of range and gives the null ID instead of
    // keeping the previous value.
    SerializedIdentifierToInstanceID(SerializedIdentifier{5, 3}, id);
    EXPECT_EQ(id, 0);
    // Has to be undone by hand, since no load ends here that would do it.
    pm.SetLoadingFileIndex(-1);
}

TEST_F(PersistentManagerTest, DereferencingDuringAReadIsRefused)
{
    PersistentManager& pm = GetPersistentManager();
    WriteProbeFile("main.assets", {{1, 7, 0, 0}});
    const int32_t id = pm.GetInstanceIDFromPathAndFileID("main.assets", 1);
    // A loading index of 0 already counts as a read in progress; -1 is the value for none.
    pm.SetLoadingFileIndex(0);
    EXPECT_EQ(pm.LoadObjectForPPtr(id), nullptr);
    pm.SetLoadingFileIndex(-1);
    EXPECT_EQ(CountLogged("Recursive Serialization is not supported."), 1);
    // The same ID loads normally once the index is back at -1, so the refused attempt must leave
    // no half-made entry behind.
    Object* object = pm.LoadObjectForPPtr(id);
    Keep(object);
    EXPECT_NE(object, nullptr);
}

TEST_F(PersistentManagerTest, WritingReferencesWithoutAWritingFileTouchesNoMap)
{
    PersistentManager& pm = GetPersistentManager();
    WriteProbeFile("main.assets", {{1, 7, 0, 0}}, {"other.assets"});
    // The pointer stays in use to the end of the test, and it shows the reference list growing
    // when an identifier is written.
    SerializedAssetFile* file = pm.GetSerializedFile("main.assets");
    ASSERT_NE(file, nullptr);
    // One target lies in a file that main.assets already lists, the other in a file it does not
    // list.
    const int32_t inOther = pm.GetInstanceIDFromPathAndFileID("other.assets", 9);
    const int32_t inFourth = pm.GetInstanceIDFromPathAndFileID("fourth.assets", 3);

    SerializedIdentifier identifier;
    // With no writing file there is nothing to be relative to. The result is the null pair 0, 0,
    // and fourth.assets must not be added to the references of a file that merely happens to be
    // open.
    InstanceIDToSerializedIdentifier(inFourth, identifier);
    EXPECT_EQ(identifier.fileID, 0);
    EXPECT_EQ(identifier.pathID, 0);
    EXPECT_EQ(file->GetExternalRefs().size(), 1u);

    // From here identifiers come out relative to main.assets, the reverse of what the loading
    // index does for reads.
    pm.SetWritingFileIndex(pm.InsertPathName(std::string("main.assets"), false));
    InstanceIDToSerializedIdentifier(inOther, identifier);
    EXPECT_EQ(identifier.fileID, 1);
    EXPECT_EQ(identifier.pathID, 9);
    // A file the written one does not refer to yet becomes its next reference.
    InstanceIDToSerializedIdentifier(inFourth, identifier);
    EXPECT_EQ(identifier.fileID, 2);
    EXPECT_EQ(identifier.pathID, 3);
    // File IDs count from 1 because 0 is the file itself, so the new file ID 2 is entry 1 of the
    // list. Writing a reference can therefore change the file it is written to.
    ASSERT_EQ(file->GetExternalRefs().size(), 2u);
    EXPECT_EQ(file->GetExternalRefs()[1].pathName, "fourth.assets");
    InstanceIDToSerializedIdentifier(0, identifier);
    EXPECT_EQ(identifier.fileID, 0);
    // Without this reset, identifiers made later would still be relative to main.assets and could
    // extend its list.
    pm.SetWritingFileIndex(-1);
}

struct UnpersistentCase
{
    // Both modes end the mapping of the ID. Mode 1 also hides the stored object, so it can no
    // longer be listed or read.
    int mode;
    // Whether path ID 2 is still reported for the file, which also decides whether it can be
    // loaded a second time.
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

    // The live object stays in memory under its old ID. What it loses is its link to the file: it
    // is no longer persistent, has no serialized class, and cannot be loaded from disk.
    pm.MakeObjectUnpersistent(id, GetParam().mode);
    EXPECT_FALSE(probe->IsPersistent());
    EXPECT_EQ(pm.GetSerializedClassID(id), -1);
    EXPECT_FALSE(pm.IsLoadableFromDisk(id));
    std::vector<int64_t> pathIDs;
    pm.GetAllFileIDs("main.assets", pathIDs);
    EXPECT_EQ(pathIDs, GetParam().stillListed ? (std::vector<int64_t>{1, 2}) : (std::vector<int64_t>{1}));
    // A new request for the same identifier gets a new ID; a destroyed object is not read again.
    const int32_t again = pm.GetInstanceIDFromPathAndFileID("main.assets", 2);
    // The old ID still belongs to the live object, so the identifier must not be given the same
    // one again.
    EXPECT_NE(again, id);
    Object* reloaded = pm.LoadObjectForPPtr(again);
    Keep(reloaded);
    // In mode 0 the record is still readable and a second object is made from it; in mode 1 the
    // load gives null.
    EXPECT_EQ(reloaded != nullptr, GetParam().stillListed);
}

INSTANTIATE_TEST_SUITE_P(Modes, MakeObjectUnpersistentTest,
                         ::testing::Values(UnpersistentCase{1, false}, UnpersistentCase{0, true}));

TEST_F(PersistentManagerTest, ClassIDsComeWithTheFileIDsAndSkipDestroyedObjects)
{
    PersistentManager& pm = GetPersistentManager();
    WriteProbeFile("main.assets", {{3, 1, 0, 0}, {1, 2, 0, 0}, {2, 3, 0, 0}});
    // The vectors start with one element each to show that results are appended. A caller that
    // reuses a vector has to clear it first, and has to keep the two equally long if it reads them
    // in parallel.
    std::vector<int64_t> pathIDs{42};
    std::vector<int32_t> classIDs{7};
    pm.GetAllFileIDsAndClassIDs("main.assets", pathIDs, classIDs);
    // Written in the order 3, 1, 2 and listed as 1, 2, 3: the listing goes by path ID, not by the
    // order in which the records were handed over.
    EXPECT_EQ(pathIDs, (std::vector<int64_t>{42, 1, 2, 3}));
    EXPECT_EQ(classIDs,
              (std::vector<int32_t>{7, StoredProbe::kClassID, StoredProbe::kClassID, StoredProbe::kClassID}));

    std::set<int32_t> loaded;
    StoredProbe* probe = LoadProbe(pm, "main.assets", 3);
    Keep(probe);
    pm.GetInstanceIDFromPathAndFileID("main.assets", 1); // mapped, not loaded
    // Object 1 has an ID but was never read, so the set holds the ID of object 3 alone.
    pm.GetLoadedInstanceIDsAtPath("main.assets", loaded);
    EXPECT_EQ(loaded, (std::set<int32_t>{probe->GetInstanceID()}));

    // The result tells whether the path was known. Removal drops the mappings, so the probe,
    // although still alive, can no longer be traced back to its file.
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
    // Destroying a loaded object leaves a mark in the open file. Closing that file would lose the
    // mark, and the object could then be read again.
    DestroyObjectLocked(doomed); // records the destroyed path ID in its file

    pm.UnloadUnusedStreams();
    ASSERT_EQ(Console().size(), 1u);
    // Three files are open at this point. The plain one is closed and counted as 1, while the one
    // with a destroyed object and the external one remain, which makes 2.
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
    // Stream names ignore ASCII case as path names do, so this is the same stream and the second
    // load is refused with a log entry.
    EXPECT_FALSE(pm.LoadExternalStream("ARCHIVE:/cab-x/cab-x", real, 0, 0, uint32_t(-1)));
    EXPECT_EQ(CountLogged(kAlreadyLoaded), 1);
    // Unloading also ends the name's status as an external stream, which is what lets the next
    // load under that name succeed.
    pm.UnloadStream("archive:/CAB-x/CAB-x", true);
    EXPECT_FALSE(pm.IsExternalStream("archive:/CAB-x/CAB-x"));
    EXPECT_FALSE(pm.IsStreamLoaded("archive:/CAB-x/CAB-x"));
    EXPECT_TRUE(pm.LoadExternalStream("archive:/CAB-x/CAB-x", real, 0, 0, uint32_t(-1)));
    // Fails because the real file is absent. That is a different failure from a repeated load, so
    // the count of the repeated-load text stays at 1.
    EXPECT_FALSE(pm.LoadExternalStream("archive:/CAB-y/CAB-y", DataPath("missing"), 0, 0, uint32_t(-1)));
    EXPECT_EQ(CountLogged(kAlreadyLoaded), 1);
}

TEST_F(PersistentManagerTest, AnExternalStreamInsideALargerFileStaysWithinIt)
{
    PersistentManager& pm = GetPersistentManager();
    WriteProbeFile("entry", {{1, 3, 0, 0}});
    // A hundred bytes of filler in front move the entry away from the start of the file, so
    // offsets stored inside the entry must be taken relative to its own beginning.
    std::string bytes(100, 'x');
    TempString entry;
    ASSERT_TRUE(ReadFileToString(entry, DataPath("entry")));
    bytes.append(entry.data(), entry.size());
    ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), DataPath("bundle")));

    // The 100 skips the filler and the last argument gives the entry's length.
    EXPECT_TRUE(
        pm.LoadExternalStream("archive:/CAB-a/CAB-a", DataPath("bundle"), 0, 100, uint32_t(entry.size())));
    StoredProbe* probe = LoadProbe(pm, "archive:/CAB-a/CAB-a", 1);
    ASSERT_NE(probe, nullptr);
    Keep(probe);
    EXPECT_EQ(probe->m_Value, 3);

    // An entry that claims more than the file holds is refused, whatever its header says.
    bytes.resize(100 + entry.size() / 2);
    // The file now has room for half of the entry. The header at offset 100 may still be intact,
    // but 100 + entry.size() lies past the end, and that alone must refuse the stream.
    ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), DataPath("short-bundle")));
    EXPECT_FALSE(pm.LoadExternalStream("archive:/CAB-b/CAB-b", DataPath("short-bundle"), 0, 100,
                                       uint32_t(entry.size())));
    EXPECT_FALSE(pm.LoadExternalStream("archive:/CAB-c/CAB-c", DataPath("short-bundle"), 0, 5000, 10));
    // A refused stream must not count as loaded afterwards.
    EXPECT_FALSE(pm.IsStreamLoaded("archive:/CAB-b/CAB-b"));
}

TEST_F(PersistentManagerTest, PathRemapsKeepTheFirstRealPath)
{
    PersistentManager& pm = GetPersistentManager();
    pm.SetPathRemap("library/orvex default resources", "/first");
    pm.SetPathRemap("Library/Orvex Default Resources", "/second");
    // The second registration differs just in case, so it is the same name, and the path given
    // first stays.
    EXPECT_EQ(pm.RemapToRealPath("LIBRARY/orvex default resources"), "/first");
    pm.SetPathRemap("library/orvex default resources", "");
    // A name without a remap is placed under the data directory.
    EXPECT_EQ(pm.RemapToRealPath("plain"), m_Root + "/data/plain");
}

TEST_F(PersistentManagerTest, ABuiltinResourceFileIsFoundThroughItsRemap)
{
    PersistentManager& pm = GetPersistentManager();
    WriteProbeFile("builtin.bin", {{12000, 5, 0, 0}});
    pm.SetPathRemap("library/orvex default resources", DataPath("builtin.bin"));
    // Asked for in another spelling than the one registered, so the remap lookup has to ignore
    // case as well.
    StoredProbe* probe = LoadProbe(pm, "Library/Orvex Default Resources", 12000);
    ASSERT_NE(probe, nullptr);
    Keep(probe);
    EXPECT_EQ(probe->m_Value, 5);
    SerializedAssetFile* file = pm.GetSerializedFile("library/orvex default resources");
    ASSERT_NE(file, nullptr);
    // No call here passes this option; the manager sets it itself when it opens the file under
    // this name.
    EXPECT_NE(file->GetOptions() & kSerializedFileBuiltinResources, 0u);
}

// Paths named inside files: which ones get an index.
struct ReferencePathCase
{
    // A leading <root> stands for the test's own directory. It is filled in while the test runs,
    // because the value list at the bottom is built without a fixture and cannot know the
    // directory.
    const char* path;
    // True when the name may get an index. It says nothing about the file being there: none of the
    // accepted targets is written.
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
    // The data directory is m_Root/data, so both ../x and Library/../../x lead to this file. With
    // something readable there, a refusal cannot be mistaken for a missing file.
    WriteProbeFile(m_Root + "/x", {{1, 1, 0, 0}});
    WriteProbeFile(m_Root + "/abs/x", {{1, 1, 0, 0}});
    std::string path = GetParam().path;
    const std::string marker = "<root>";
    if (path.compare(0, marker.size(), marker) == 0)
        path = m_Root + path.substr(marker.size());
    // The probe points to path ID 1 of file ID 1, which is the name under test.
    WriteProbeFile("main.assets", {{1, 7, 1, 1}}, {path});

    StoredProbe* probe = LoadProbe(pm, "main.assets", 1);
    // The object loads whether or not its reference is accepted; a refused name costs the
    // reference, not the object.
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
        // A refused name reads as a null reference, unlike a missing but accepted file, which
        // still yields an ID.
        EXPECT_EQ(probe->m_Other.GetInstanceID(), 0);
        EXPECT_EQ(pm.InsertPathName(path, false), -1);
        // The lookup just above passes false, so it must leave the number of streams as it was.
        EXPECT_EQ(pm.GetStreamCount(), streams);
        EXPECT_EQ(CountLogged("main.assets"), 1);
        // Reopening the file does not log again.
        pm.UnloadStream("main.assets", true);
        // Reopening goes through the reference list again and meets the refused name a second
        // time, so the count can stay at 1 just because the complaint is remembered beyond the
        // file's closing.
        ASSERT_NE(pm.GetSerializedFile("main.assets"), nullptr);
        EXPECT_EQ(CountLogged("main.assets"), 1);
        // The engine's own requests for the same path are not restricted.
        if (path[0] == '/')
        {
            // Applies to the absolute path alone. The file found there shows that the restriction
            // concerns names read out of files, not the location as such.
            EXPECT_EQ(pm.GetClassIDFromPathAndFileID(path, 1), StoredProbe::kClassID);
        }
    }
}

// What counts is a whole path component: .. is refused anywhere, also behind archive:/, while the
// names ..x and a..b merely contain dots and pass. The backslash is refused, and so is an absolute
// path with no remap.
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
    // The absolute name would be refused in a file's reference list if it were not registered. It
    // has to be registered before main.assets is opened, since names are judged at opening.
    pm.SetPathRemap("/outside/extra", m_Root + "/extra.bin");
    WriteProbeFile("main.assets", {{1, 7, 1, 4}}, {"/outside/extra"});
    StoredProbe* probe = LoadProbe(pm, "main.assets", 1);
    ASSERT_NE(probe, nullptr);
    Keep(probe);
    EXPECT_EQ(probe->m_Other.GetInstanceID(), pm.GetInstanceIDFromPathAndFileID("/outside/extra", 4));
    // The class ID can come just from extra.bin, so the name was really followed through its
    // remap.
    EXPECT_EQ(pm.GetClassIDFromPathAndFileID("/outside/extra", 4), StoredProbe::kClassID);
}

// A file that is there but refused counts as empty; one line names it and the reason, once however
// often it is asked for, and the refused-file hook hears of it once.
std::vector<std::string> g_RefusedFiles;

TEST_F(PersistentManagerTest, AFileThatFailsToOpenCountsAsEmptyWithOneLineNamingIt)
{
    PersistentManager& pm = GetPersistentManager();
    g_RefusedFiles.clear();
    // The lambda captures nothing and reaches the list because that is at namespace scope.
    SetRefusedFileHook([](const std::string& path) { g_RefusedFiles.push_back(path); });
    const std::string garbage(64, '\x7f');
    ASSERT_TRUE(WriteBytesToFile(garbage.data(), garbage.size(), DataPath("bad.assets")));
    // The file is asked for in several ways from here on: directly, for its path IDs, and through
    // an instance ID. All of them have to treat it as empty, and together they may cause one log
    // entry and one hook call.
    EXPECT_EQ(pm.GetSerializedFile("bad.assets"), nullptr);
    EXPECT_FALSE(pm.IsStreamLoaded("bad.assets"));
    std::vector<int64_t> pathIDs;
    pm.GetAllFileIDs("bad.assets", pathIDs);
    EXPECT_TRUE(pathIDs.empty());
    EXPECT_FALSE(pm.IsLoadableFromDisk(pm.GetInstanceIDFromPathAndFileID("bad.assets", 1)));
    // Taken off before the fatal assertion below, which would leave the test at once and could
    // otherwise leave the hook installed.
    SetRefusedFileHook(nullptr);
    ASSERT_EQ(Logged().size(), 1u);
    // Just the start of the line is compared; the reason after the colon is left open.
    EXPECT_NE(Logged()[0].find("The serialized file \"" + DataPath("bad.assets") + "\" cannot be loaded: "),
              std::string::npos)
        << Logged()[0];
    EXPECT_EQ(g_RefusedFiles, std::vector<std::string>{DataPath("bad.assets")});
}

// A file whose header is sound but whose objects' data disagrees with their entries' sizes is
// damaged: the first mis-sized object read names the file and the object in one line (once, the
// refused-file hook told once); no object keeps what it read of the damaged bytes.
TEST_F(PersistentManagerTest, AnObjectWhoseSizeDisagreesIsResetAndItsFileNamedOnce)
{
    PersistentManager& pm = GetPersistentManager();
    g_RefusedFiles.clear();
    SetRefusedFileHook([](const std::string& path) { g_RefusedFiles.push_back(path); });
    // 1 and 2 hold 8 bytes more than a probe reads; 3 is sound.
    WriteProbeFile("damaged.assets",
                   {{1, 7, 0, 0, StoredProbe::kClassID, -1, 8}, {2, 9, 0, 0, StoredProbe::kClassID, -1, 8},
                    {3, 11, 0, 0}});
    for (int64_t pathID : {1, 2})
    {
        StoredProbe* probe = LoadProbe(pm, "damaged.assets", pathID);
        // A mis-sized object is still handed out, not dropped, but it holds default values: 0
        // instead of the stored 7 and 9.
        ASSERT_NE(probe, nullptr) << pathID;
        Keep(probe);
        EXPECT_EQ(probe->m_Value, 0) << pathID;
    }
    // Damage found in two objects does not close the file to the others; object 3 is read in full.
    StoredProbe* sound = LoadProbe(pm, "damaged.assets", 3);
    ASSERT_NE(sound, nullptr);
    Keep(sound);
    EXPECT_EQ(sound->m_Value, 11);
    SetRefusedFileHook(nullptr);

    ASSERT_EQ(Logged().size(), 1u) << Logged().back();
    // A probe reads 16 bytes and the entry says 24, because the record was written with 8 extra.
    // Path ID 1 is named because it was read first, and object 2, equally wrong, adds no line.
    EXPECT_EQ(Logged()[0], "The serialized file \"" + DataPath("damaged.assets") +
                               "\" cannot be loaded: the object of path ID 1 (StoredProbe) read 16 bytes where its "
                               "entry gives 24.");
    EXPECT_EQ(g_RefusedFiles, std::vector<std::string>{DataPath("damaged.assets")});
    SerializedAssetFile* file = pm.GetSerializedFile("damaged.assets");
    // Unlike a file refused at opening, this one can still be fetched, and it carries its kind of
    // failure with it.
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetFailure(), SerializedFileFailure::kObjectSizeMismatch);
}

// A script behaviour whose script is not there reads only its own fields: that is no damage of
// its file, and nothing is said of it here (the behaviour says its script is missing).
class ScriptlessBehaviourProbe : public ClassedProbe<285>
{
public:
    ScriptlessBehaviourProbe(MemLabelIdentifier label, ObjectCreationMode mode) : ClassedProbe<285>(label, mode) {}
    // Marks the object as a script behaviour. Bytes left over after its own fields then belong to
    // a script that is not there, not to a broken record.
    bool IsScriptComponent() const override { return true; }
    static Object* CreateInstance(MemLabelIdentifier label, ObjectCreationMode mode)
    {
        // The size has to be that of this very class, since the object is constructed in place in
        // the returned memory; the registration in the test passes the same size.
        return new (AllocateObjectMemory(sizeof(ScriptlessBehaviourProbe), label)) ScriptlessBehaviourProbe(label, mode);
    }
};

TEST_F(PersistentManagerTest, ABehaviourWithoutItsScriptReadingShortIsNoDamage)
{
    EnsureEngineClasses();
    RegisterClassInfo(285, 114, "BehaviourProbe", int(sizeof(ScriptlessBehaviourProbe)),
                      &ScriptlessBehaviourProbe::CreateInstance, false);
    RegisterAllClasses();
    g_RefusedFiles.clear();
    SetRefusedFileHook([](const std::string& path) { g_RefusedFiles.push_back(path); });
    // The record carries 12 bytes beyond the probe's own fields, and -1 says that it names no
    // script.
    WriteProbeFile("behaviours.assets", {{1, 5, 0, 0, 285, -1, 12}});
    PersistentManager& pm = GetPersistentManager();
    Object* behaviour = pm.LoadObjectForPPtr(pm.GetInstanceIDFromPathAndFileID("behaviours.assets", 1));
    SetRefusedFileHook(nullptr);
    ASSERT_NE(behaviour, nullptr);
    Keep(behaviour);
    // The value read is kept, whereas a damaged object would have been reset to 0.
    EXPECT_EQ(static_cast<StoredProbe*>(behaviour)->m_Value, 5);
    EXPECT_TRUE(Logged().empty()) << Logged().front();
    EXPECT_TRUE(g_RefusedFiles.empty());
    SerializedAssetFile* file = pm.GetSerializedFile("behaviours.assets");
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(file->IsDamaged());
}

TEST_F(PersistentManagerTest, InstallingTheManagerInstallsTheReferenceHook)
{
    EXPECT_EQ(GetPersistentManagerPtr(), &GetPersistentManager());
    EXPECT_NE(GetInstanceIDRemapHook(), nullptr);
    // Both accessors must give null after this, and calling them without a manager has to be
    // allowed.
    DestroyPersistentManager();
    EXPECT_EQ(GetPersistentManagerPtr(), nullptr);
    EXPECT_EQ(GetPersistentManagerInstance(), nullptr);
    CreatePersistentManager();
    // The pointer other code goes through has to follow the new instance, not the one destroyed
    // above.
    EXPECT_EQ(GetPersistentManagerPtr(), GetPersistentManagerInstance());
}

// ---- loading: instance IDs of level loads ----

constexpr int64_t kHigh = (int64_t(1) << 32) + 1;

// For loads whose progress nobody watches; callers that know the number of objects still set the
// total.
LoadProgress NoProgress()
{
    return LoadProgress();
}

TEST(RemapperTest, ARangeComputesOnlyThePathIDsItCovers)
{
    Remapper remapper;
    // Fresh IDs are given out above the highest one, so raising it to the range's end first keeps
    // them out of the range.
    remapper.SetHighestInstanceID(116);
    // Covers path IDs 0 to 7 of file 3: 102 + 2 * 0 = 102 and 102 + 2 * 7 = 116.
    remapper.SetPreallocatedRange(102, 116, 3);
    EXPECT_EQ(remapper.GetOrCreateInstanceID({3, 7}), 116);
    EXPECT_EQ(remapper.GetOrCreateInstanceID({3, 0}), 102);
    // Outside the range (past it, negative, high bits set): a mapping of its own, never an ID of the range.
    for (int64_t pathID : {int64_t(8), int64_t(-1), kHigh, int64_t(0xFFFFFFFF)})
    {
        // Plain arithmetic would give 118 for path ID 8 and 100 for -1, both outside the range.
        // kHigh is 2^32 + 1, so cutting it to 32 bits would turn it into path ID 1 and wrongly
        // give 104.
        const int32_t id = remapper.GetOrCreateInstanceID({3, pathID});
        EXPECT_GT(id, 116) << pathID;
        GlobalSerializedIdentifier identifier;
        ASSERT_TRUE(remapper.InstanceIDToIdentifier(id, identifier));
        EXPECT_EQ(identifier, (GlobalSerializedIdentifier{3, pathID}));
    }
    // One entry for each of the four path IDs outside; the two inside were computed and stored
    // nothing.
    EXPECT_EQ(remapper.GetMappingCount(), 4u);
}

struct LevelIDCase
{
    const char* name;
    // Handed to the load in this order; the IDs it writes back are matched to them by position.
    std::vector<int64_t> pathIDs;
    std::vector<int32_t> expectedIDs; // empty: mapped one by one
};

class LevelLoadIDTest : public PersistentManagerFixture, public ::testing::WithParamInterface<LevelIDCase>
{
};

TEST_P(LevelLoadIDTest, ReadsEveryObjectByItsFullPathID)
{
    const LevelIDCase& param = GetParam();
    std::vector<ProbeRecord> records;
    for (size_t i = 0; i < param.pathIDs.size(); ++i)
        records.push_back({param.pathIDs[i], int32_t(100 + i), 0, 0});
    // Values run from 100 in step with the position, so the value read tells which record an ID
    // really led to.
    WriteProbeFile("level0", records);
    PersistentManager& pm = GetPersistentManager();
    // Fixes the start of the range: the first range ID is 102, hence 104, 106 and 116 for path IDs
    // 1, 2 and 7.
    pm.GetRemapper().SetHighestInstanceID(100);

    std::vector<int32_t> ids(param.pathIDs.size(), 0);
    LoadProgress progress = NoProgress();
    progress.total = float(ids.size());
    // False means success here; the load of a missing file returns true. The flag after the count
    // asks for level loading, where objects become scene objects.
    EXPECT_FALSE(pm.LoadFileCompletelyThreaded("level0", param.pathIDs.data(), ids.data(), int(ids.size()),
                                               true, progress));
    const bool ranged = !param.expectedIDs.empty();
    if (ranged)
    {
        EXPECT_EQ(ids, param.expectedIDs);
        // The highest ID moves up to the end of the range, so that IDs given out later cannot fall
        // inside it.
        EXPECT_EQ(pm.GetRemapper().GetHighestInstanceID(), param.expectedIDs.back());
    }
    // Everything has been read but nothing is registered yet; integration moves the objects over
    // and empties the table.
    EXPECT_EQ(pm.GetPendingObjectCount(), ids.size());
    pm.IntegrateAllPendingObjects();
    EXPECT_EQ(pm.GetPendingObjectCount(), 0u);

    std::set<int32_t> distinct(ids.begin(), ids.end());
    // Two path IDs that ended up with the same ID, as 1 and kHigh would when cut to 32 bits, would
    // make the set smaller than the list.
    EXPECT_EQ(distinct.size(), ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
    {
        auto* probe = static_cast<StoredProbe*>(FindObjectInMemory(ids[i]));
        ASSERT_NE(probe, nullptr) << param.pathIDs[i];
        EXPECT_EQ(probe->m_Value, int32_t(100 + i)) << param.pathIDs[i];
        EXPECT_EQ(probe->m_AfterLoadCalls, 1);
        // A level's objects are scene objects, range or not: not persistent (a persistent game
        // object is never active), and without a mapping once the load is done.
        EXPECT_FALSE(probe->IsPersistent());
        GlobalSerializedIdentifier identifier;
        EXPECT_FALSE(pm.InstanceIDToGlobalIdentifier(ids[i], identifier));
    }
    EXPECT_TRUE(Logged().empty());
}

// Path IDs that do not fit the range fall back to separate mappings. In the last case the path ID
// is 1073741773, and 102 + 2 * 1073741773 = 2147483648 is one more than an int32_t can hold.
// 0xFFFFFFFF is there because its low 32 bits read as -1 when signed.
INSTANTIATE_TEST_SUITE_P(
    PathIDs, LevelLoadIDTest,
    ::testing::Values(LevelIDCase{"InRange", {1, 2, 7}, {104, 106, 116}},
                      LevelIDCase{"HighBits", {1, kHigh}, {}},
                      LevelIDCase{"LowHalfAllOnes", {1, 0xFFFFFFFF}, {}},
                      LevelIDCase{"Negative", {-3, 1}, {}},
                      LevelIDCase{"JustPastTheBound", {1, (int64_t(INT32_MAX) - 102) / 2 + 1}, {}}),
    [](const ::testing::TestParamInfo<LevelIDCase>& info) { return std::string(info.param.name); });

// The first level shares its file with the managers: an object of it that was loaded before (path
// 2, which path 1 refers to) is neither read again nor referred to under a second ID; one that only
// has an ID (path 3) is read under it; the rest are the level's own range objects.
TEST_F(PersistentManagerTest, ALevelLoadKeepsTheIDsOfItsFilesObjectsThatHaveOne)
{
    WriteProbeFile("mainData", {{1, 101, 0, 2}, {2, 102, 0, 0}, {3, 103, 0, 0}, {4, 104, 0, 3}});
    PersistentManager& pm = GetPersistentManager();
    // Three situations are prepared: path 2 gets an ID and is loaded, path 3 gets an ID alone, and
    // paths 1 and 4 stay unknown.
    const int32_t loadedID = pm.GetInstanceIDFromPathAndFileID("mainData", 2);
    Object* loaded = pm.LoadObjectForPPtr(loadedID);
    ASSERT_NE(loaded, nullptr);
    Keep(loaded);
    const int32_t mappedID = pm.GetInstanceIDFromPathAndFileID("mainData", 3);

    std::vector<int64_t> pathIDs = {1, 2, 3, 4};
    std::vector<int32_t> ids(pathIDs.size(), 0);
    LoadProgress progress = NoProgress();
    progress.total = float(ids.size());
    EXPECT_FALSE(pm.LoadFileCompletelyThreaded("mainData", pathIDs.data(), ids.data(), int(ids.size()), true,
                                               progress));
    pm.IntegrateAllPendingObjects();
    // A 0 tells the caller that the level load did not produce this object, because it was already
    // live. The list must therefore be checked for zeros before its IDs are used.
    EXPECT_EQ(ids[1], 0);
    EXPECT_EQ(ids[2], mappedID);
    // The range begins above the IDs that already exist, so the level's own objects cannot collide
    // with them.
    EXPECT_GT(ids[0], mappedID);
    EXPECT_GT(ids[3], mappedID);
    // Still one call: the object loaded earlier was neither read nor woken again.
    EXPECT_EQ(static_cast<StoredProbe*>(loaded)->m_AfterLoadCalls, 1);
    for (int i : {0, 3})
    {
        auto* own = static_cast<StoredProbe*>(FindObjectInMemory(ids[size_t(i)]));
        ASSERT_NE(own, nullptr) << i;
        EXPECT_FALSE(own->IsPersistent()) << "a scene object of the level";
        GlobalSerializedIdentifier identifier;
        EXPECT_FALSE(pm.InstanceIDToGlobalIdentifier(ids[size_t(i)], identifier)) << i;
    }
    // Both references have to lead to the older IDs. Computing them from the range would give IDs
    // without an object behind them.
    EXPECT_EQ(static_cast<StoredProbe*>(FindObjectInMemory(ids[0]))->m_Other.GetInstanceID(), loadedID);
    EXPECT_EQ(static_cast<StoredProbe*>(FindObjectInMemory(ids[3]))->m_Other.GetInstanceID(), mappedID);
    auto* asset = static_cast<StoredProbe*>(FindObjectInMemory(mappedID));
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->m_Value, 103);
    // Path 3 had a mapping before the load, so it stays an asset of the file, while paths 1 and 4
    // lose theirs and become scene objects.
    EXPECT_TRUE(asset->IsPersistent());
    EXPECT_TRUE(Logged().empty());
}

TEST_F(PersistentManagerTest, ALevelLoadOfAFileThatIsNotThereFails)
{
    LoadProgress progress = NoProgress();
    int64_t pathID = 1;
    int32_t id = 0;
    // True reports failure. The progress is left at its defaults, as there is nothing to count.
    EXPECT_TRUE(
        GetPersistentManager().LoadFileCompletelyThreaded("missing", &pathID, &id, 1, true, progress));
    EXPECT_EQ(GetPersistentManager().GetPendingObjectCount(), 0u);
}

TEST_F(PersistentManagerTest, ClearAlreadyLoadedIDsZeroesLiveAndPendingOnes)
{
    WriteProbeFile("main.assets", {{1, 1, 0, 0}, {2, 2, 0, 0}, {3, 3, 0, 0}, {4, 4, 0, 0}, {5, 5, 0, 0}});
    PersistentManager& pm = GetPersistentManager();
    for (int64_t pathID = 1; pathID <= 5; ++pathID)
        pm.GetInstanceIDFromPathAndFileID("main.assets", pathID); // IDs 2 .. 10
    Keep(pm.LoadObjectForPPtr(8));
    ASSERT_NE(FindObjectInMemory(8), nullptr);

    // Path ID n has ID 2n here, so 8 is the object just loaded. 5 was never given out and stays as
    // it is, and 0 stays 0.
    int32_t ids[] = {5, 0, 8};
    pm.ClearAlreadyLoadedIDs(ids, 3);
    EXPECT_EQ(std::vector<int32_t>(ids, ids + 3), (std::vector<int32_t>{5, 0, 0}));

    // A pending entry counts as loaded too.
    pm.Lock();
    // This makes the pending entry without reading its data, and that is already enough for the ID
    // to be cleared below. ID 10 has a mapping but no entry, so it survives.
    ASSERT_NE(pm.ReadObjectByInstanceID(6), nullptr);
    int32_t pending[] = {6, 10};
    pm.ClearAlreadyLoadedIDs(pending, 2);
    EXPECT_EQ(std::vector<int32_t>(pending, pending + 2), (std::vector<int32_t>{0, 10}));
    // Finishes the read that was merely begun above and registers the object before the lock is
    // given up.
    pm.LoadRemainingAndIntegrate();
    pm.Unlock();
    EXPECT_NE(FindObjectInMemory(6), nullptr);
}

// ---- loading: on demand ----

// Dereferences its reference in the middle of its own read, which a transfer must not do.
class DereferencingProbe : public ClassedProbe<280>
{
public:
    DereferencingProbe(MemLabelIdentifier label, ObjectCreationMode mode) : ClassedProbe<280>(label, mode) {}
    static Object* CreateInstance(MemLabelIdentifier label, ObjectCreationMode mode)
    {
        return new (AllocateObjectMemory(sizeof(DereferencingProbe), label)) DereferencingProbe(label, mode);
    }
    void TransferStreamRead(StreamReadTransfer& transfer) override
    {
        // The base read comes first because it fills m_Other, whose ID the next statement needs.
        StoredProbe::TransferStreamRead(transfer);
        // The loading index is set at this moment, so the manager must refuse and return null.
        m_Dereferenced = PPtrDereference(m_Other.GetInstanceID());
        m_DereferenceTried = true;
    }
    Object* m_Dereferenced = nullptr;
    // Null is also the initial value of m_Dereferenced, so this flag is what proves the attempt
    // took place.
    bool m_DereferenceTried = false;
};

TEST_F(PersistentManagerTest, DereferencingInsideATransferGivesNullAndTheRecursionText)
{
    RegisterClassInfo(280, 0, "DereferencingProbe", int(sizeof(DereferencingProbe)),
                      &DereferencingProbe::CreateInstance, false);
    RegisterAllClasses();
    // The fifth value of a record is its class ID. Object 1 uses the dereferencing class, and
    // object 2 is an ordinary probe.
    WriteProbeFile("main.assets", {{1, 7, 0, 2, 280}, {2, 8, 0, 0}});
    PersistentManager& pm = GetPersistentManager();
    auto* probe = static_cast<DereferencingProbe*>(
        pm.LoadObjectForPPtr(pm.GetInstanceIDFromPathAndFileID("main.assets", 1)));
    ASSERT_NE(probe, nullptr);
    EXPECT_TRUE(probe->m_DereferenceTried);
    EXPECT_EQ(probe->m_Dereferenced, nullptr);
    EXPECT_EQ(
        CountLogged("Recursive Serialization is not supported. You can't dereference a PPtr while loading. "
                    "(Constructors of C# classes may not load objects either eg. "
                    "EditorGUIUtility.TextContent should be moved to OnEnable. See stacktrace.)"),
        1);
    // The refusal happened in the middle of a read; that read still has to finish and put the
    // index back.
    EXPECT_EQ(pm.GetLoadingFileIndex(), -1);
    // The refused reference is an ordinary one afterwards.
    EXPECT_NE(PPtrDereference(probe->m_Other.GetInstanceID()), nullptr);
}

TEST_F(PersistentManagerTest, ImmediateReferencesIntoAnotherFileComeBackIntegrated)
{
    // main:1 holds other:5 as a pointer, other:5 holds other:6; main:2 is only a plain reference of main:1's
    // file.
    WriteProbeFile("main.assets", {{1, 1, 1, 5}, {2, 2, 0, 0}}, {"other.assets"});
    WriteProbeFile("other.assets", {{5, 5, 0, 6}, {6, 6, 0, 0}});
    PersistentManager& pm = GetPersistentManager();
    auto* first =
        static_cast<StoredProbe*>(pm.LoadObjectForPPtr(pm.GetInstanceIDFromPathAndFileID("main.assets", 1)));
    ASSERT_NE(first, nullptr);
    // One request covers the whole chain, so no object that was read on the way may stay behind in
    // the table.
    EXPECT_EQ(pm.GetPendingObjectCount(), 0u);
    auto* second = static_cast<StoredProbe*>(first->m_OtherObject);
    ASSERT_NE(second, nullptr);
    auto* third = static_cast<StoredProbe*>(second->m_OtherObject);
    ASSERT_NE(third, nullptr);
    for (StoredProbe* probe : {first, second, third})
    {
        EXPECT_EQ(FindObjectInMemory(probe->GetInstanceID()), probe);
        EXPECT_EQ(probe->m_AfterLoadCalls, 1);
    }
    EXPECT_EQ(second->m_Value, 5);
    EXPECT_EQ(third->m_Value, 6);
    // Sharing a file with a loaded object is no reason to be read: main:2 was neither asked for
    // nor referred to.
    EXPECT_EQ(FindObjectInMemory(pm.GetInstanceIDFromPathAndFileID("main.assets", 2)), nullptr);
}

TEST_F(PersistentManagerTest, AProducedButUnreadEntryIsNeitherFoundNorIntegrated)
{
    WriteProbeFile("main.assets", {{1, 1, 0, 0}});
    PersistentManager& pm = GetPersistentManager();
    const int32_t id = pm.GetInstanceIDFromPathAndFileID("main.assets", 1);
    pm.Lock();
    // Creates the object and its entry but leaves the data unread, which is the state the next
    // checks look at.
    Object* produced = pm.ReadObjectByInstanceID(id);
    ASSERT_NE(produced, nullptr);
    // The two lookups differ on purpose: this one sees the entry as soon as it exists, the next
    // one not before its data has been read.
    EXPECT_EQ(pm.FindPendingObject(id), produced);
    EXPECT_EQ(pm.FindCompletedPendingObject(id), nullptr);
    EXPECT_EQ(ObjectFromInstanceIDLocked(id, true), nullptr);
    pm.LockPending();
    // Integrating now would register an object that still holds default values, so the call has to
    // decline and leave the entry in place.
    EXPECT_EQ(pm.IntegratePendingObject(id), nullptr);
    EXPECT_EQ(FindObjectInMemory(id), nullptr);
    pm.LoadRemainingAndIntegrate();
    pm.Unlock();
    // The finished object is the one produced earlier, so pointers taken to a produced object stay
    // valid through the read.
    EXPECT_EQ(FindObjectInMemory(id), produced);
    EXPECT_EQ(static_cast<StoredProbe*>(produced)->m_Value, 1);
}

TEST_F(PersistentManagerTest, AClassWithoutAFactoryIsNotProduced)
{
    WriteProbeFile("main.assets", {{1, 1, 0, 0, 286}});
    PersistentManager& pm = GetPersistentManager();
    // Nothing in this test registers class 286, so no object can be made from the record.
    EXPECT_EQ(pm.LoadObjectForPPtr(pm.GetInstanceIDFromPathAndFileID("main.assets", 1)), nullptr);
    EXPECT_EQ(CountLogged("Could not produce class with ID 286"), 1);
    // The failed attempt must not leave an entry without an object in the table.
    EXPECT_EQ(pm.GetPendingObjectCount(), 0u);
}

// ---- loading: threaded loads and their progress ----

struct ProgressCase
{
    // The number of steps the progress is divided into; 0 stands for a caller that gave no total.
    float total;
    std::vector<float> expected;
};

class LoadProgressTest : public PersistentManagerFixture, public ::testing::WithParamInterface<ProgressCase>
{
};

// The manager writes into progress, and the callback copies the value at that moment into seen, so
// the history of the steps can be checked afterwards.
struct ProgressRecorder
{
    // Begins at -1, a value no expected step has, so a callback that ran before the first update
    // would show.
    float progress = -1.0f;
    std::vector<float> seen;
    std::vector<Object*> objects;
};

void RecordProgress(Object* object, void* userData)
{
    // userData comes back untyped and must be the recorder that was put into the LoadProgress.
    auto* recorder = static_cast<ProgressRecorder*>(userData);
    recorder->seen.push_back(recorder->progress);
    recorder->objects.push_back(object);
}

TEST_P(LoadProgressTest, StepsAfterEveryObjectAndHandsEachToTheCallback)
{
    std::vector<ProbeRecord> records;
    for (int64_t pathID = 1; pathID <= 10; ++pathID)
        records.push_back({pathID, int32_t(pathID), 0, pathID == 10 ? 0 : pathID + 1});
    WriteProbeFile("main.assets", records);
    PersistentManager& pm = GetPersistentManager();
    std::vector<int32_t> ids;
    for (int64_t pathID = 1; pathID <= 10; ++pathID)
        ids.push_back(pm.GetInstanceIDFromPathAndFileID("main.assets", pathID));

    ProgressRecorder recorder;
    LoadProgress progress;
    // Read by the callback through the recorder, so the update has to happen before the callback
    // is called for the same object.
    progress.progressOut = &recorder.progress;
    progress.weight = 0.9f;
    progress.total = GetParam().total;
    progress.userData = &recorder;
    progress.objectLoaded = &RecordProgress;
    pm.LoadObjectsThreaded(ids.data(), int(ids.size()), progress);

    // One entry for each of the ten objects. They refer to one another in a chain, from 1 to 10,
    // so an object pulled in by its predecessor must not be reported twice.
    ASSERT_EQ(recorder.seen.size(), GetParam().expected.size());
    for (size_t i = 0; i < recorder.seen.size(); ++i)
        EXPECT_FLOAT_EQ(recorder.seen[i], GetParam().expected[i]) << i;
    // Read, visible to lookups, not yet registered.
    for (size_t i = 0; i < ids.size(); ++i)
    {
        EXPECT_EQ(recorder.objects[i]->GetInstanceID(), ids[i]);
        EXPECT_EQ(pm.FindCompletedPendingObject(ids[i]), recorder.objects[i]);
        EXPECT_EQ(FindObjectInMemory(ids[i]), nullptr);
    }
    dynamic_array<int32_t> queue(kMemTempAlloc);
    pm.CollectPendingInstanceIDs(queue);
    // Compared as sets because the order in which the table lists its entries is no part of the
    // promise.
    EXPECT_EQ(std::set<int32_t>(queue.begin(), queue.end()), std::set<int32_t>(ids.begin(), ids.end()));

    // Loading again finds them pending and reads nothing twice.
    recorder.seen.clear();
    pm.LoadObjectsThreaded(ids.data(), int(ids.size()), progress);
    // No callback at all on the second pass: entries that are already complete are passed over.
    EXPECT_TRUE(recorder.seen.empty());

    pm.IntegrateAllPendingObjects();
    for (size_t i = 0; i < ids.size(); ++i)
    {
        auto* probe = static_cast<StoredProbe*>(FindObjectInMemory(ids[i]));
        ASSERT_NE(probe, nullptr);
        EXPECT_EQ(probe->m_AfterLoadCalls, 1);
        // The pointers were set while the targets were still pending, and they have to be the very
        // objects that are registered now. The tenth object ends the chain with null.
        EXPECT_EQ(probe->m_OtherObject, i + 1 < ids.size() ? FindObjectInMemory(ids[i + 1]) : nullptr);
    }
}

// With a total of 10 and a weight of 0.9, a step is 0.9 / 10 = 0.09, which ends at 0.9. A total of
// 0 cannot be divided by, and the progress is then 1.0 from the first object on.
INSTANTIATE_TEST_SUITE_P(Totals, LoadProgressTest,
                         ::testing::Values(ProgressCase{10.0f,
                                                        {0.09f, 0.18f, 0.27f, 0.36f, 0.45f, 0.54f, 0.63f,
                                                         0.72f, 0.81f, 0.9f}},
                                           ProgressCase{0.0f, std::vector<float>(10, 1.0f)}));

TEST_F(PersistentManagerTest, AThreadedLoadSkipsWhatCannotBeReadAndSaysNothing)
{
    WriteProbeFile("main.assets", {{1, 1, 0, 0}});
    PersistentManager& pm = GetPersistentManager();
    // Unmapped, in a file that is not there, absent from its file, and one that is fine.
    int32_t ids[] = {9000, pm.GetInstanceIDFromPathAndFileID("missing.assets", 1),
                     pm.GetInstanceIDFromPathAndFileID("main.assets", 2),
                     pm.GetInstanceIDFromPathAndFileID("main.assets", 1)};
    ProgressRecorder recorder;
    LoadProgress progress;
    progress.progressOut = &recorder.progress;
    progress.total = 4.0f;
    progress.userData = &recorder;
    progress.objectLoaded = &RecordProgress;
    pm.LoadObjectsThreaded(ids, 4, progress);
    // The callback runs for real objects alone; the three IDs that fail are passed over without
    // one.
    ASSERT_EQ(recorder.objects.size(), 1u);
    EXPECT_EQ(recorder.objects[0]->GetInstanceID(), ids[3]);
    // Skipped IDs count as steps too, so all 4 of 4 are done. Otherwise a load with a single
    // unreadable object would never reach its end value.
    EXPECT_FLOAT_EQ(recorder.progress, 1.0f);
    EXPECT_EQ(pm.GetPendingObjectCount(), 1u);
    EXPECT_TRUE(Logged().empty());
    // Leaves no pending entry behind for the teardown.
    pm.IntegrateAllPendingObjects();
}

TEST_F(PersistentManagerTest, AWholeFileLoadCountsItsObjectsIntoTheTotal)
{
    WriteProbeFile("level1", {{3, 3, 0, 0}, {1, 1, 0, 0}, {2, 2, 0, 0}});
    PersistentManager& pm = GetPersistentManager();
    ProgressRecorder recorder;
    LoadProgress progress;
    progress.progressOut = &recorder.progress;
    progress.userData = &recorder;
    progress.objectLoaded = &RecordProgress;
    // Null lists and a count of -1 ask for every object in the file; the caller needs to know
    // neither the path IDs nor their number.
    EXPECT_FALSE(pm.LoadFileCompletelyThreaded("level1", nullptr, nullptr, -1, false, progress));
    // The load adds the three objects to the total itself, which is why progress is passed as an
    // object that can be changed and read afterwards.
    EXPECT_FLOAT_EQ(progress.total, 3.0f);
    ASSERT_EQ(recorder.seen.size(), 3u);
    EXPECT_FLOAT_EQ(recorder.seen.back(), 1.0f);
    // Without a range the objects are mapped and persistent.
    for (Object* object : recorder.objects)
        EXPECT_TRUE(object->IsPersistent());
    pm.IntegrateAllPendingObjects();
    EXPECT_EQ(
        static_cast<StoredProbe*>(PPtrDereference(pm.GetInstanceIDFromPathAndFileID("level1", 3)))->m_Value,
        3);
}

TEST_F(PersistentManagerTest, IntegrationAwakesManagersThenAssetsThenComponents)
{
    EnsureEngineClasses();
    RegisterClassedProbe<281>(9, "ManagerProbe");   // a game manager
    RegisterClassedProbe<282>(130, "AssetProbe");   // a named asset
    RegisterClassedProbe<283>(2, "ComponentProbe"); // a component
    // File order is the reverse of the after-load order.
    WriteProbeFile("main.assets",
                   {{1, 1, 0, 0, 283}, {2, 2, 0, 0, 283}, {3, 3, 0, 0, 282}, {4, 4, 0, 0, 281}});
    PersistentManager& pm = GetPersistentManager();
    LoadProgress progress;
    EXPECT_FALSE(pm.LoadFileCompletelyThreaded("main.assets", nullptr, nullptr, -1, false, progress));
    // Cleared right before integration, so the list shows the order of this integration and
    // nothing earlier.
    AfterLoadOrder().clear();
    pm.IntegrateAllPendingObjects();
    // Ordering goes by the kind of class, not by path ID: the manager is stored last and wakes
    // first, so that assets and components can rely on it.
    EXPECT_EQ(AfterLoadOrder(), (std::vector<int>{281, 282, 283, 283}));
}

TEST_F(PersistentManagerTest, ExtractingHandsTheGivenPendingObjectsToAQueue)
{
    WriteProbeFile("main.assets", {{1, 1, 0, 0}, {2, 2, 0, 0}});
    PersistentManager& pm = GetPersistentManager();
    // Two objects of the file and 9998, an ID that was never given out.
    int32_t ids[] = {pm.GetInstanceIDFromPathAndFileID("main.assets", 1),
                     pm.GetInstanceIDFromPathAndFileID("main.assets", 2), 9998};
    LoadProgress progress;
    pm.LoadObjectsThreaded(ids, 2, progress);
    AfterLoadQueue queue(kMemTempAlloc);
    // Starts at the second ID and takes two, so it asks for object 2 and for 9998. The unknown ID
    // is passed over and the queue receives one object, while object 1 stays pending.
    pm.ExtractPendingObjects(ids + 1, 2, queue);
    EXPECT_EQ(queue.GetTotalSize(), 1u);
    EXPECT_EQ(pm.GetPendingObjectCount(), 1u);
    EXPECT_NE(pm.FindPendingObject(ids[0]), nullptr);
    // After extracting, the caller does what integration would do: register first, then wake, so
    // that an object can already be found by its ID when its after-load step runs.
    queue.RegisterObjects();
    queue.AfterLoadAllSorted();
    EXPECT_NE(FindObjectInMemory(ids[1]), nullptr);
    // Takes care of object 1, which was left out of the extraction.
    pm.IntegrateAllPendingObjects();
}

// ---- loading: script behaviours ----

struct BoundScript
{
    int32_t behaviourID;
    // Set even when the script cannot be found, so that the missing one can still be identified.
    int32_t scriptID;
    // Null when there is no such script, neither pending nor registered.
    Object* script;
};

std::vector<BoundScript>& Bound()
{
    // Created on first use and kept for the whole run, so a test has to clear it before it counts
    // bindings.
    static std::vector<BoundScript> bound;
    return bound;
}

void RecordBinding(Object& behaviour, int32_t scriptID, Object* script)
{
    Bound().push_back({behaviour.GetInstanceID(), scriptID, script});
}

TEST_F(PersistentManagerTest, ABehaviourIsBoundToItsPendingOrLoadedScript)
{
    EnsureEngineClasses();
    RegisterClassedProbe<284>(115, "ScriptProbe");
    RegisterClassedProbe<285>(114, "BehaviourProbe");
    // 1 script; 2 behaviour of script 1; 3 behaviour of a missing script; 4 behaviour without one.
    WriteProbeFile("main.assets",
                   {{1, 1, 0, 0, 284}, {2, 2, 0, 0, 285, 0}, {3, 3, 0, 0, 285, 1}, {4, 4, 0, 0, 285}}, {},
                   {ScriptTypeReference{0, 1}, ScriptTypeReference{0, 9}});
    PersistentManager& pm = GetPersistentManager();
    Bound().clear();
    SetScriptBindingHook(&RecordBinding);

    // Objects are asked for in file order, so the script is pending by the time its behaviour is
    // made.
    const int64_t pathIDs[] = {1, 2, 3, 4};
    int32_t ids[4] = {};
    LoadProgress progress;
    EXPECT_FALSE(pm.LoadFileCompletelyThreaded("main.assets", pathIDs, ids, 4, false, progress));
    Object* script = pm.FindPendingObject(ids[0]);
    ASSERT_NE(script, nullptr);
    // Two bindings for four objects: the script itself has none, and object 4 names no script. The
    // sixth value of a record is a position in the script list, where 0 leads to path ID 1 and 1
    // to path ID 9.
    ASSERT_EQ(Bound().size(), 2u);
    EXPECT_EQ(Bound()[0].behaviourID, ids[1]);
    EXPECT_EQ(Bound()[0].scriptID, ids[0]);
    // Bound to an object that is still pending, before anything has been registered.
    EXPECT_EQ(Bound()[0].script, script);
    EXPECT_EQ(Bound()[1].behaviourID, ids[2]);
    // Path ID 9 is not in the file. The behaviour is still made and still reported, with the ID of
    // the missing script and a null pointer.
    EXPECT_EQ(Bound()[1].scriptID, pm.GetInstanceIDFromPathAndFileID("main.assets", 9));
    EXPECT_EQ(Bound()[1].script, nullptr);
    pm.IntegrateAllPendingObjects();

    // Once integrated, the script comes from the registry.
    WriteProbeFile("second.assets", {{1, 5, 0, 0, 285, 0}}, {"main.assets"}, {ScriptTypeReference{1, 1}});
    Bound().clear();
    ASSERT_NE(pm.LoadObjectForPPtr(pm.GetInstanceIDFromPathAndFileID("second.assets", 1)), nullptr);
    ASSERT_EQ(Bound().size(), 1u);
    // The same object as before, so it was not read a second time from main.assets.
    EXPECT_EQ(Bound()[0].script, script);
    SetScriptBindingHook(nullptr);
}

// The object table names a behaviour's script that is stored after it: the script is read first
// and the behaviour made with it, by a file load and by a load on demand.
TEST_F(PersistentManagerTest, ABehaviourWhoseScriptIsStoredAfterItIsBoundToTheReadScript)
{
    EnsureEngineClasses();
    RegisterClassedProbe<284>(115, "ScriptProbe");
    RegisterClassedProbe<285>(114, "BehaviourProbe");
    // 1 behaviour of script 2; 2 the script.
    WriteProbeFile("main.assets", {{1, 1, 0, 0, 285, 0}, {2, 2, 0, 0, 284}}, {}, {ScriptTypeReference{0, 2}});
    WriteProbeFile("second.assets", {{1, 3, 0, 0, 285, 0}, {2, 4, 0, 0, 284}}, {}, {ScriptTypeReference{0, 2}});
    PersistentManager& pm = GetPersistentManager();
    Bound().clear();
    SetScriptBindingHook(&RecordBinding);

    const int64_t pathIDs[] = {1, 2};
    int32_t ids[2] = {};
    LoadProgress progress;
    EXPECT_FALSE(pm.LoadFileCompletelyThreaded("main.assets", pathIDs, ids, 2, false, progress));
    // Looked up among the completed entries, so the script's data and not just the bare object has
    // to be there.
    auto* script = static_cast<StoredProbe*>(pm.FindCompletedPendingObject(ids[1]));
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->m_Value, 2);
    ASSERT_EQ(Bound().size(), 1u);
    // The IDs are still matched by position, although the second object was read before the first
    // was made.
    EXPECT_EQ(Bound()[0].behaviourID, ids[0]);
    EXPECT_EQ(Bound()[0].scriptID, ids[1]);
    EXPECT_EQ(Bound()[0].script, script);
    EXPECT_EQ(pm.GetPendingObjectCount(), 2u);
    pm.IntegrateAllPendingObjects();
    // The script was reached twice, as a dependency and as an item of the list, but it is woken
    // once.
    EXPECT_EQ(script->m_AfterLoadCalls, 1);

    Bound().clear();
    ASSERT_NE(pm.LoadObjectForPPtr(pm.GetInstanceIDFromPathAndFileID("second.assets", 1)), nullptr);
    // Found in memory without being asked for by ID: loading the behaviour alone brought its
    // script in and registered it.
    auto* second = static_cast<StoredProbe*>(FindObjectInMemory(pm.GetInstanceIDFromPathAndFileID("second.assets", 2)));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_Value, 4);
    ASSERT_EQ(Bound().size(), 1u);
    EXPECT_EQ(Bound()[0].script, second);
    EXPECT_EQ(pm.GetPendingObjectCount(), 0u);
    SetScriptBindingHook(nullptr);
}

// ---- loading: reloads ----

TEST_F(PersistentManagerTest, ReloadingReadsTheStoredDataIntoTheSameObject)
{
    WriteProbeFile("main.assets", {{1, 7, 0, 0}});
    PersistentManager& pm = GetPersistentManager();
    auto* probe =
        static_cast<StoredProbe*>(pm.LoadObjectForPPtr(pm.GetInstanceIDFromPathAndFileID("main.assets", 1)));
    ASSERT_NE(probe, nullptr);
    // A change made in memory alone, which the reload has to overwrite with the stored 7.
    probe->m_Value = 99;
    EXPECT_TRUE(pm.ReloadFromDisk(probe));
    EXPECT_EQ(probe->m_Value, 7);
    // One call from the load and one from the reload, so the after-load step has to cope with
    // running again on the same object.
    EXPECT_EQ(probe->m_AfterLoadCalls, 2);
    EXPECT_EQ(FindObjectInMemory(probe->GetInstanceID()), probe);
    EXPECT_TRUE(Logged().empty());
}

struct ReloadFailureCase
{
    const char* name;
    // True keeps the mapping and removes the file instead; false ends the mapping and leaves the
    // file alone.
    bool mapped;
    const char* message;
};

class ReloadFailureTest : public PersistentManagerFixture,
                          public ::testing::WithParamInterface<ReloadFailureCase>
{
};

TEST_P(ReloadFailureTest, SaysWhyAndLeavesTheObject)
{
    WriteProbeFile("main.assets", {{1, 7, 0, 0}});
    PersistentManager& pm = GetPersistentManager();
    auto* probe =
        static_cast<StoredProbe*>(pm.LoadObjectForPPtr(pm.GetInstanceIDFromPathAndFileID("main.assets", 1)));
    ASSERT_NE(probe, nullptr);
    if (GetParam().mapped)
    {
        // Closed first, so that the reload has to open the file again and finds it gone.
        pm.UnloadStream("main.assets", true);
        ASSERT_EQ(std::remove(DataPath("main.assets").c_str()), 0);
    }
    else
        pm.MakeObjectUnpersistent(probe->GetInstanceID(), 0);
    probe->m_Value = 99;
    EXPECT_FALSE(pm.ReloadFromDisk(probe));
    // The changed value survives, which shows that a reload that fails does not reset the object
    // on the way.
    EXPECT_EQ(probe->m_Value, 99);
    ASSERT_EQ(Logged().size(), 1u);
    EXPECT_EQ(Logged()[0], GetParam().message);
}

// The two messages separate an object that has no place on disk from one whose place is known but
// cannot be read.
INSTANTIATE_TEST_SUITE_P(
    Failures, ReloadFailureTest,
    ::testing::Values(
        ReloadFailureCase{"NotStored", false, "Trying to reload asset from disk that is not stored on disk"},
        ReloadFailureCase{"FileGone", true, "Trying to reload asset but can't find object on disk"}),
    [](const ::testing::TestParamInfo<ReloadFailureCase>& info) { return std::string(info.param.name); });
} // namespace
