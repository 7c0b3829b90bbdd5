/*
 * Fills a tag manager from stored data and checks the tags, layers and sorting layers it then
 * reports. A plain struct writes the stored form, a thin view hands the live manager's own
 * transfer to the backends, and a parameterised fixture runs the same cases through the stream and
 * safe readers in both byte orders. Other tests cover layouts read through the safe reader alone,
 * a write and read of a live manager, its type tree, direct registration and the script-side
 * lookup. Log captures let tests check how often a message appears.
 */
#include "Runtime/ObjectModel/TagManager.h"

#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/ManagerContext.h"

#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/tests/SafeReadTestSupport.h"
#include "Runtime/PlayerAndLoading/Serialize/tests/ValueTypeRoundTripSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The managers-file form of a tag manager, written by the tests as any data writer would.
struct StoredTagManager
{
    // Picks the layout in Transfer: 1 writes 32 separately named layer fields, any other value
    // writes one list.
    int version = 2;
    // Has no effect at version 1; at version 2, false leaves the "layers" field out of the data
    // altogether.
    bool storeLayers = true;
    std::vector<std::string> tags;
    // The version 1 branch indexes entries 0 to 31, so the list must keep at least 32 there. At
    // version 2 its length is free.
    std::vector<std::string> layers = std::vector<std::string>(32);
    std::vector<SortingLayerEntry> sortingLayers{{"Default", 0}};

    static const char* GetTypeString() { return "TagManager"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(tags, "tags", TransferMetaFlags(0x800));
        if (version == 1)
        {
            for (int i = 0; i < 32; ++i)
            {
                char name[32];
                // The field name carries the layer index: 3 gives "Builtin Layer 3" and 8 gives
                // "User Layer 8". The longest name has 15 characters, well within the buffer.
                std::snprintf(name, sizeof(name), i < 8 ? "Builtin Layer %d" : "User Layer %d", i);
                transfer.Transfer(layers[size_t(i)], name);
            }
        }
        else if (storeLayers)
            transfer.Transfer(layers, "layers", TransferMetaFlags(0x800));
        transfer.Transfer(sortingLayers, "m_SortingLayers");
    }
};

// Lets the backends see a live tag manager as a value named "Base".
struct TagManagerView
{
    // Not owned; the manager must outlive the view.
    TagManager* manager;
    static const char* GetTypeString() { return "TagManager"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { manager->Transfer(transfer); }
};

// Two independent choices, the backend and the byte order, folded into one test parameter; IsSafe
// and IsSwapped take them apart again.
enum class Reader
{
    kStream,
    kStreamSwapped,
    kSafeRead,
    kSafeReadSwapped
};

const char* ReaderName(Reader reader)
{
    switch (reader)
    {
    case Reader::kStream: return "Stream";
    case Reader::kStreamSwapped: return "StreamSwapped";
    case Reader::kSafeRead: return "SafeRead";
    case Reader::kSafeReadSwapped: return "SafeReadSwapped";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

bool IsSafe(Reader reader) { return reader == Reader::kSafeRead || reader == Reader::kSafeReadSwapped; }
bool IsSwapped(Reader reader) { return reader == Reader::kStreamSwapped || reader == Reader::kSafeReadSwapped; }

// The test framework builds a new fixture for each test and parameter, so no names or log messages
// carry over from one case to the next.
class TagManagerReadTest : public ::testing::TestWithParam<Reader>
{
protected:
    // ResetDefaults is not called here, so the built-in names the tests find after a read must
    // come from the manager's own construction or transfer.
    TagManagerReadTest() : m_Manager(kMemBaseObject, kCreateObjectDefault) {}

    // Writes the stored form and reads it into m_Manager. The stream path needs the same swap flag
    // for writing and reading, since the bytes alone are passed on; the safe path gives it to
    // Store. A test may call this twice to check that a second read replaces the first.
    void Read(StoredTagManager& stored)
    {
        TagManagerView view{&m_Manager};
        if (IsSafe(GetParam()))
        {
            SafeReadTest::StoredObject object = SafeReadTest::Store(stored, IsSwapped(GetParam()));
            SafeReadTest::ReadInto(object, view);
        }
        else
        {
            const std::vector<uint8_t> bytes = ValueTypeRoundTrip::Write(stored, IsSwapped(GetParam()));
            ValueTypeRoundTrip::Read(bytes, view, IsSwapped(GetParam()), ValueTypeRoundTrip::ReadKind::kStream);
        }
    }

    TagManager m_Manager;
    // Declared after m_Manager, so it is built later and destroyed first; whatever the manager
    // logs during its own construction comes before this capture exists.
    SafeReadTest::LogCapture m_Log;
};

// The stored form has no tags and 32 empty layer names, so every name found here is the manager's
// own. Tag 4 and layer 3 are gaps among the built-in indices and give an empty name; an unknown
// tag name gives -1.
TEST_P(TagManagerReadTest, BuiltinNamesAfterAnyRead)
{
    StoredTagManager stored;
    Read(stored);
    EXPECT_EQ(m_Manager.StringToTag("MainCamera"), 5);
    EXPECT_EQ(m_Manager.StringToTag("Player"), 6);
    EXPECT_EQ(m_Manager.StringToTag("GameController"), 7);
    EXPECT_EQ(m_Manager.TagToString(4), "");
    EXPECT_EQ(m_Manager.StringToTag("Nothing"), -1);
    EXPECT_EQ(m_Manager.StringToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(m_Manager.LayerToString(3), "");
    EXPECT_EQ(m_Manager.LayerToString(5), "UI");
    EXPECT_TRUE(m_Log.Messages().empty());
}

// An empty tag name uses up no index: "Enemy" gets 20000 and "Coin" 20001, not 20002.
TEST_P(TagManagerReadTest, UserTagsSkipEmptyNames)
{
    StoredTagManager stored;
    stored.tags = {"Enemy", "", "Coin"};
    Read(stored);
    EXPECT_EQ(m_Manager.StringToTag("Enemy"), 20000);
    EXPECT_EQ(m_Manager.StringToTag("Coin"), 20001);
    EXPECT_EQ(m_Manager.TagToString(20000), "Enemy");
    EXPECT_EQ(m_Manager.TagToString(20001), "Coin");
    EXPECT_FALSE(m_Manager.HasTagIndex(20002));
}

// The two directions differ after a clash. The name still leads to the built-in index 6, while
// index 20000 answers with "Player" too, and the clash is logged once.
TEST_P(TagManagerReadTest, UserTagNamedLikeBuiltinKeepsBuiltinIndex)
{
    StoredTagManager stored;
    stored.tags = {"Player"};
    Read(stored);
    EXPECT_EQ(m_Log.Count("Default GameObject Tag: Player already registered"), 1);
    EXPECT_EQ(m_Manager.StringToTag("Player"), 6);
    EXPECT_EQ(m_Manager.TagToString(20000), "Player");
}

// Entries 0 to 7 of the stored list are skipped without a message. That includes layer 3, which
// has no built-in name: "Stored3" must not fill the gap.
TEST_P(TagManagerReadTest, StoredBuiltinLayerNamesAreIgnored)
{
    StoredTagManager stored;
    for (int i = 0; i < 8; ++i)
        stored.layers[size_t(i)] = "Stored" + std::to_string(i);
    Read(stored);
    EXPECT_EQ(m_Manager.LayerToString(4), "Water");
    EXPECT_EQ(m_Manager.LayerToString(3), "");
    EXPECT_EQ(m_Manager.StringToLayer("Stored4"), -1);
    EXPECT_TRUE(m_Log.Messages().empty());
}

// Both layers keep the name, but looking the name up gives the first one, 8. The second
// registration logs one message.
TEST_P(TagManagerReadTest, DuplicateUserLayerNames)
{
    StoredTagManager stored;
    stored.layers[8] = "Ground";
    stored.layers[9] = "Ground";
    Read(stored);
    EXPECT_EQ(m_Log.Count("Default GameObject BitMask: Ground already registered"), 1);
    EXPECT_EQ(m_Manager.StringToLayer("Ground"), 8);
    EXPECT_EQ(m_Manager.LayerToString(9), "Ground");
}

// Looking up an empty name finds the lowest user layer without one. With 8 named the answer is 9;
// the unnamed built-in layer 3 does not count.
TEST_P(TagManagerReadTest, EmptyNameIsLowestUnnamedUserLayer)
{
    StoredTagManager stored;
    stored.layers[8] = "Ground";
    Read(stored);
    EXPECT_EQ(m_Manager.StringToLayer(""), 9);

    // Read into the same manager, so the unnamed layers of the first read must be forgotten. With
    // all 24 user layers named, no layer answers to the empty name.
    StoredTagManager allNamed;
    for (int i = 8; i < 32; ++i)
        allNamed.layers[size_t(i)] = "L" + std::to_string(i);
    Read(allNamed);
    EXPECT_EQ(m_Manager.StringToLayer(""), -1);
    EXPECT_EQ(m_Manager.StringToLayer("L31"), 31);
}

TEST_P(TagManagerReadTest, ShortAndLongLayerLists)
{
    StoredTagManager shortList;
    // All five entries fall in the built-in range 0 to 7, so none of them names a layer.
    shortList.layers = {"a", "b", "c", "d", "e"};
    Read(shortList);
    // The missing user layers count as unnamed.
    EXPECT_EQ(m_Manager.StringToLayer(""), 8);
    EXPECT_EQ(m_Manager.LayerToString(31), "");
    EXPECT_EQ(m_Manager.LayerToString(4), "Water");

    // Forty names for 32 layers: "L31" is the last one kept, and entries 32 to 39 are dropped.
    StoredTagManager longList;
    longList.layers.clear();
    for (int i = 0; i < 40; ++i)
        longList.layers.push_back("L" + std::to_string(i));
    Read(longList);
    EXPECT_EQ(m_Manager.StringToLayer("L31"), 31);
    EXPECT_EQ(m_Manager.StringToLayer("L32"), -1);
    EXPECT_EQ(m_Manager.StringToLayer("L39"), -1);
    EXPECT_EQ(m_Manager.StringToLayer(""), -1);
}

// The stored list lacks the default layer, so the manager puts one with ID 0 in front and "A"
// moves to index 1.
TEST_P(TagManagerReadTest, SortingLayersGetDefaultInFront)
{
    StoredTagManager stored;
    stored.sortingLayers = {{"A", 5}};
    Read(stored);
    // An assertion that ends the test, because the next lines index entries 0 and 1.
    ASSERT_EQ(m_Manager.GetSortingLayers().size(), 2u);
    EXPECT_EQ(m_Manager.GetSortingLayers()[0].name, "Default");
    EXPECT_EQ(m_Manager.GetSortingLayers()[0].uniqueID, 0u);
    EXPECT_EQ(m_Manager.GetSortingLayers()[1].name, "A");
    EXPECT_EQ(m_Manager.GetDefaultSortingLayer(), 0);
}

// Indices count from the default layer's place in the list, here 1. "A" at 0 gives 0 - 1 = -1 and
// "B" at 2 gives 2 - 1 = 1. The unknown ID 7 gives 0, the same answer as the default layer.
TEST_P(TagManagerReadTest, SortingLayerIndexRelativeToDefault)
{
    StoredTagManager stored;
    stored.sortingLayers = {{"A", 5}, {"Default", 0}, {"B", 9}};
    Read(stored);
    EXPECT_EQ(m_Manager.GetDefaultSortingLayer(), 1);
    const struct
    {
        uint32_t id;
        int expected;
    } cases[] = {{5, -1}, {9, 1}, {0, 0}, {7, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(m_Manager.SortingLayerIndexFromUniqueID(c.id), c.expected) << c.id;
}

// The name function puts the reader into the test name, as in
// DuplicateUserLayerNames/StreamSwapped. These names must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(Readers, TagManagerReadTest,
                         ::testing::Values(Reader::kStream, Reader::kStreamSwapped, Reader::kSafeRead,
                                           Reader::kSafeReadSwapped),
                         [](const ::testing::TestParamInfo<Reader>& info) { return ReaderName(info.param); });

// For stored layouts that differ from the one the manager writes, so the safe reader has to match
// fields by name; byte order is left unswapped.
class TagManagerSafeReadTest : public ::testing::Test
{
protected:
    TagManagerSafeReadTest() : m_Manager(kMemBaseObject, kCreateObjectDefault) {}
    void Read(StoredTagManager& stored)
    {
        TagManagerView view{&m_Manager};
        SafeReadTest::StoredObject object = SafeReadTest::Store(stored, false);
        SafeReadTest::ReadInto(object, view);
    }
    TagManager m_Manager;
    SafeReadTest::LogCapture m_Log;
};

// The 32 separate fields must end up as the list would: the name stored for built-in layer 4 is
// ignored, and with 8 and 12 named the lowest unnamed user layer is 9.
TEST_F(TagManagerSafeReadTest, VersionOneReadsSeparateLayerFields)
{
    StoredTagManager stored;
    stored.version = 1;
    stored.tags = {"Enemy"};
    stored.layers[4] = "NotWater";
    stored.layers[8] = "Ground";
    stored.layers[12] = "Sky";
    Read(stored);
    EXPECT_EQ(m_Manager.StringToTag("Enemy"), 20000);
    EXPECT_EQ(m_Manager.LayerToString(4), "Water");
    EXPECT_EQ(m_Manager.StringToLayer("Ground"), 8);
    EXPECT_EQ(m_Manager.StringToLayer("Sky"), 12);
    EXPECT_EQ(m_Manager.StringToLayer(""), 9);
}

// A missing list is not the same as a list of empty names. Here the empty name finds no layer and
// gives -1, although layer 8 has no name; a short list gives 8.
TEST_F(TagManagerSafeReadTest, VersionTwoWithoutLayersNamesNoUserLayer)
{
    StoredTagManager stored;
    stored.storeLayers = false;
    Read(stored);
    EXPECT_EQ(m_Manager.StringToLayer(""), -1);
    EXPECT_EQ(m_Manager.LayerToString(8), "");
    EXPECT_EQ(m_Manager.StringToLayer("Water"), 4);
}

TEST(TagManagerTest, WriteThenReadKeepsUserNames)
{
    TagManager source(kMemBaseObject, kCreateObjectDefault);
    // This manager is filled by hand instead of by a read, so the defaults are set before the user
    // names are added.
    source.ResetDefaults();
    source.RegisterTag(20000, "Enemy");
    source.RegisterTag(20001, "Coin");
    source.RegisterLayer(8, "Ground");
    source.SetSortingLayers({{"Back", 3}, {"Default", 0}});
    TagManagerView sourceView{&source};
    const std::vector<uint8_t> bytes = ValueTypeRoundTrip::Write(sourceView, false);

    // Gets no names by hand, so the user names found below must come from the bytes.
    TagManager target(kMemBaseObject, kCreateObjectDefault);
    TagManagerView targetView{&target};
    ValueTypeRoundTrip::Read(bytes, targetView, false, ValueTypeRoundTrip::ReadKind::kStream);
    EXPECT_EQ(target.StringToTag("Enemy"), 20000);
    EXPECT_EQ(target.StringToTag("Coin"), 20001);
    EXPECT_EQ(target.StringToLayer("Ground"), 8);
    EXPECT_EQ(target.GetDefaultSortingLayer(), 1);
    // "Back" lies at index 0 and the default layer at 1, so the relative index is 0 - 1 = -1.
    EXPECT_EQ(target.SortingLayerIndexFromUniqueID(3), -1);
}

// Fixes the stored shape: adding, renaming or reordering a field, or changing the version, fails
// here.
TEST(TagManagerTest, TypeTreeHasTheThreeFieldsAtVersionTwo)
{
    TagManager manager(kMemBaseObject, kCreateObjectDefault);
    TagManagerView view{&manager};
    TypeTree tree;
    GenerateTypeTree(view, tree);
    const TypeTreeIterator root = tree.Root();
    EXPECT_EQ(root.Node().m_Version, 2);
    TypeTreeIterator child = root.FirstChild();
    const struct
    {
        const char* name;
        UInt32 listFlag;
    } expected[] = {{"tags", 0x800}, {"layers", 0x800}, {"m_SortingLayers", 0}};
    for (const auto& field : expected)
    {
        // Stops before a missing field is asked for its name.
        ASSERT_FALSE(child.IsNull());
        EXPECT_STREQ(child.Name(), field.name);
        // Masked to the one bit under test, so other flags on a field do not matter.
        EXPECT_EQ(child.Node().m_MetaFlag & 0x800u, field.listFlag) << field.name;
        child = child.NextSibling();
    }
    // No fourth field may follow.
    EXPECT_TRUE(child.IsNull());
}

// Layers run from 0 to 31, so 32 is the first index out of range; it gives an empty name and one
// message.
TEST(TagManagerTest, LayerIndexOutOfBoundsLogs)
{
    SafeReadTest::LogCapture log;
    TagManager manager(kMemBaseObject, kCreateObjectDefault);
    manager.ResetDefaults();
    EXPECT_EQ(manager.LayerToString(32), "");
    EXPECT_EQ(log.Count("Layer index out of bounds"), 1);
}

// An index keeps its first name, so tag 5 stays "MainCamera" and layer 4 stays "Water". For the
// layer the new name is still added to the lookup, so "Sea" leads to 4 as well.
TEST(TagManagerTest, DuplicateRegistrationsKeepTheFirst)
{
    SafeReadTest::LogCapture log;
    TagManager manager(kMemBaseObject, kCreateObjectDefault);
    manager.ResetDefaults();
    manager.RegisterTag(5, "Other");
    EXPECT_EQ(log.Count("Default GameObject Tag for name: Other already registered"), 1);
    EXPECT_EQ(manager.TagToString(5), "MainCamera");
    manager.RegisterLayer(4, "Sea");
    EXPECT_EQ(log.Count("Default GameObject BitMask for name: Sea already registered"), 1);
    EXPECT_EQ(manager.LayerToString(4), "Water");
    EXPECT_EQ(manager.StringToLayer("Sea"), 4);
}

// What a script sees of a tag name: the index, or the exception and its text.
TEST(TagManagerTest, TagFromStringCheckedRaisesForNullAndUnknownNames)
{
    // Must come first: the cases below create managed strings and catch managed exceptions.
    Managed::RuntimeEnsureReady();
    TagManager manager(kMemBaseObject, kCreateObjectDefault);
    manager.ResetDefaults();
    manager.RegisterTag(TagManager::kFirstUserTag, "Coin");
    // TagFromStringChecked takes no manager, so the test's own one is put in the global slot and
    // the former entry is kept for the end.
    Object* previous = ManagerPtrByIndex(kManagerIndexTagManager);
    SetManagerPtrByIndex(kManagerIndexTagManager, &manager);

    // The last two rows show that lookup is case-sensitive ("coin" is not "Coin") and that an
    // empty name is reported as undefined, not as null.
    struct Case
    {
        const char* name; // null: a null string
        int tag;          // -1: raises
        const char* exceptionClass;
        const char* message;
    } cases[] = {
        {"Coin", TagManager::kFirstUserTag, "", ""},
        {"MainCamera", 5, "", ""},
        {nullptr, -1, "NullReferenceException", "Tag: tag name is null."},
        // This program has no engine image, so the engine's exception arrives as System.Exception.
        {"coin", -1, "Exception", "Tag: coin is not defined."},
        {"", -1, "Exception", "Tag:  is not defined."},
    };
    for (const Case& c : cases)
    {
        ScriptingStringPtr name = c.name != nullptr ? ScriptingStringNew(c.name) : nullptr;
        std::string raisedClass;
        std::string message;
        // Keeps this value when the call throws, which is what the raising rows expect; the two
        // strings stay empty when it does not.
        int tag = -1;
        try
        {
            tag = TagFromStringChecked(name);
        }
        catch (const Managed::ManagedException& e)
        {
            raisedClass = e.Get()->m_Class->m_Name;
            ScriptingExceptionGetMessage(message, e.Get());
        }
        EXPECT_EQ(tag, c.tag) << (c.name ? c.name : "null");
        EXPECT_EQ(raisedClass, c.exceptionClass) << (c.name ? c.name : "null");
        EXPECT_EQ(message, c.message) << (c.name ? c.name : "null");
    }
    // The manager is a local, so the slot must let go of it before the test returns. The checks
    // above are EXPECT, which carry on after a failure, so a failed row does not skip this line.
    SetManagerPtrByIndex(kManagerIndexTagManager, previous);
}
} // namespace
