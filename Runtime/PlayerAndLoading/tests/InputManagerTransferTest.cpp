// The input manager's stored form: its type tree, the stream round trip in both byte orders, keys
// stored by name, older settings gaining the submit and cancel axes, and its class-table line.

#include "Runtime/PlayerAndLoading/InputManager.h"

#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectSerialization.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeTransfer.h"
#include "Runtime/PlayerAndLoading/tests/ManagerStreamTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Checks the input manager's stored form as a generated type tree, as exact bytes, and as values
// read back through the plain stream or through the tree. The reading tests write one manager's
// axis list with WriteStoredBytes and compare it with what a second, freshly made manager holds
// after the read; a new manager starts with 18 default axes, so list sizes tell which data won.
// CustomAxis supplies an axis with every stored field set, and VersionOneInputManager supplies
// data under the older version number. The last test works on the process-wide class registry and
// manager table, and puts back the entry it replaces.
std::unique_ptr<InputManager> MakeInput()
{
    return std::make_unique<InputManager>(kMemBaseObject, kCreateObjectDefault);
}

// The three ints and the three floats each get different values, so two fields of one type stored
// in the wrong order show up as a mismatch.
InputAxis CustomAxis()
{
    InputAxis axis;
    axis.m_Name = "Throttle";
    axis.descriptiveName = "faster";
    axis.descriptiveNegativeName = "slower";
    axis.positiveKey = StringToKey("joystick 2 button 2");
    axis.negativeKey = StringToKey("page down");
    axis.altPositiveKey = 37; // no name: stored as "" and read back as no key
    axis.altNegativeKey = StringToKey("\\");
    axis.joyNum = 3;
    axis.type = 2;
    axis.axis = 5;
    axis.gravity = 2.5f;
    axis.dead = 0.25f;
    axis.sensitivity = 0.75f;
    axis.snap = true;
    axis.invert = true;
    // Non-zero on purpose: a reader's 0 then proves that the value was left out of the stream, not
    // that it happened to match.
    axis.value = 0.5f; // runtime only
    axis.rawValue = 0.5f;
    return axis;
}

// Compares the fields that go through the stream and leaves out value and rawValue. The floats are
// compared exactly, because storing copies their bits and rounds nothing. EXPECT rather than
// ASSERT lets one run report all differing fields.
void ExpectStoredFieldsEqual(const InputAxis& a, const InputAxis& b)
{
    EXPECT_EQ(a.m_Name, b.m_Name);
    EXPECT_EQ(a.descriptiveName, b.descriptiveName);
    EXPECT_EQ(a.descriptiveNegativeName, b.descriptiveNegativeName);
    EXPECT_EQ(a.positiveKey, b.positiveKey);
    EXPECT_EQ(a.negativeKey, b.negativeKey);
    EXPECT_EQ(a.altPositiveKey, b.altPositiveKey);
    EXPECT_EQ(a.altNegativeKey, b.altNegativeKey);
    EXPECT_EQ(a.joyNum, b.joyNum);
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.axis, b.axis);
    EXPECT_EQ(a.gravity, b.gravity);
    EXPECT_EQ(a.dead, b.dead);
    EXPECT_EQ(a.sensitivity, b.sensitivity);
    EXPECT_EQ(a.snap, b.snap);
    EXPECT_EQ(a.invert, b.invert);
}

// Settings as a version-1 build stored them: the same axes, under an older manager version.
class VersionOneInputManager : public Object
{
public:
    VersionOneInputManager() : Object(kMemBaseObject, kCreateObjectDefault) {}
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        if (m_WithAxes)
            transfer.Transfer(m_Axes, "m_Axes", TransferMetaFlags(0x800));
    }
    void TransferTypeTree(TypeTreeTransfer& transfer) override
    {
        // The root carries the real manager's type name, so the tree describes an InputManager of
        // version 1 and not some other class.
        BeginObjectTypeTreeField(transfer, this, "InputManager");
        Transfer(transfer);
        EndObjectTypeTreeField(transfer);
    }

    std::vector<InputAxis> m_Axes;
    // When false, neither the tree nor the bytes contain m_Axes, which stands for older data that
    // lacks the field altogether.
    bool m_WithAxes = true;
};

// Reads the older object's stored form into a new manager through its type tree.
std::unique_ptr<InputManager> ReadThroughTree(VersionOneInputManager& older)
{
    TypeTree tree;
    GenerateTypeTree(static_cast<Object&>(older), tree, 0);
    // Guards the tests built on this helper: with any other version in the tree, they would no
    // longer exercise the upgrade from version 1.
    EXPECT_EQ(1, tree.Root().Node().m_Version);
    std::vector<uint8_t> bytes = WriteStoredBytes(older);
    const size_t length = bytes.size();
    // The padding lies beyond the length given to the reader, so it is no part of the stored data.
    // It also keeps the buffer non-empty when the older object writes no fields. The block pointer
    // is taken after the resize, which may move the bytes.
    bytes.resize(length + 64);
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks cacher(&block, length, bytes.size());
    SafeReadTransfer transfer;
    transfer.SetupReadObject(cacher, tree.Root(), 0, length, 0);
    auto input = MakeInput();
    input->TransferSafeRead(transfer);
    transfer.EndReadObject();
    return input;
}
} // namespace

TEST(InputManagerTransferTest, TheTypeTreeNamesTheStoredFieldsInOrder)
{
    auto input = MakeInput();
    TypeTree tree;
    GenerateTypeTree(static_cast<Object&>(*input), tree, 0);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ("InputManager", root.Type());
    EXPECT_EQ(2, root.Node().m_Version);
    const TypeTreeIterator axes = FindTypeTreeNodeByPath(root, "m_Axes");
    ASSERT_FALSE(axes.IsNull());
    EXPECT_STREQ("vector", axes.Type());
    EXPECT_EQ(0x800u, axes.Node().m_MetaFlag & 0x800u);
    // A vector appears in the tree as an Array node whose data child describes one element, so the
    // path has to step through both.
    const TypeTreeIterator element = FindTypeTreeNodeByPath(axes, "Array.data");
    ASSERT_FALSE(element.IsNull());
    EXPECT_STREQ("InputAxis", element.Type());
    // The axis has its own version, separate from the manager's 2 above; the two are raised
    // independently.
    EXPECT_EQ(3, element.Node().m_Version);

    // (The children inherit the array's 0x800 in the generated tree.)
    static const struct
    {
        const char* name;
        const char* type;
    } kFields[] = {
        {"m_Name", "string"},
        {"descriptiveName", "string"},
        {"descriptiveNegativeName", "string"},
        {"negativeButton", "string"},
        {"positiveButton", "string"},
        {"altNegativeButton", "string"},
        {"altPositiveButton", "string"},
        {"gravity", "float"},
        {"dead", "float"},
        {"sensitivity", "float"},
        {"snap", "bool"},
        {"invert", "bool"},
        {"type", "int"},
        {"axis", "int"},
        {"joyNum", "int"},
    };
    TypeTreeIterator field = element.FirstChild();
    for (const auto& want : kFields)
    {
        SCOPED_TRACE(want.name);
        // Stops the test when the tree has too few fields, before the null iterator is asked for a
        // name.
        ASSERT_FALSE(field.IsNull());
        EXPECT_STREQ(want.name, field.Name());
        EXPECT_STREQ(want.type, field.Type());
        field = field.NextSibling();
    }
    // Catches a field added at the end, which the loop over the expected names would not notice.
    EXPECT_TRUE(field.IsNull());
    // The stream is aligned after invert, so the three ints start on a 4-byte boundary.
    EXPECT_NE(0u, FindTypeTreeNodeByPath(element, "invert").Node().m_MetaFlag & kAlignBytesFlag);
}

TEST(InputManagerTransferTest, OneAxisIsStoredByKeyName)
{
    auto input = MakeInput();
    // Replaces the default axes, so the stored count is 1 and the expected bytes describe a single
    // element.
    input->GetAxes() = {CustomAxis()};
    StoredBytes expected;
    // A text is its length, its characters and zeros up to a multiple of 4: "faster" takes 4 + 6 +
    // 2 = 12 bytes, and the empty text for the nameless key 37 takes just the 4 bytes of its
    // length.
    expected.U32(1).Text("Throttle").Text("faster").Text("slower");
    expected.Text("page down").Text("joystick 2 button 2").Text("\\").Text("");
    const float floats[3] = {2.5f, 0.25f, 0.75f};
    for (float f : floats)
    {
        // Copies the float's bits so they can go through U32: 2.5f is 0x40200000, expected as 00
        // 00 20 40. StoredBytes defaults to little-endian, while the writer uses native order, so
        // the comparison presumes a little-endian host.
        uint32_t bits = 0;
        static_assert(sizeof(bits) == sizeof(f));
        std::memcpy(&bits, &f, sizeof(bits));
        expected.U32(bits);
    }
    // The two bools take one byte each, and Align adds two zeros before type, axis and joyNum.
    expected.Byte(1).Byte(1).Align().U32(2).U32(5).U32(3);
    EXPECT_EQ(expected.Get(), WriteStoredBytes(*input));
}

TEST(InputManagerTransferTest, AStreamRoundTripKeepsEveryStoredField)
{
    // Writer and reader get the same flag in each pass, since the bytes themselves do not say
    // which order they are in.
    for (bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped);
        auto written = MakeInput();
        written->GetAxes().push_back(CustomAxis());
        const std::vector<uint8_t> bytes = WriteStoredBytes(*written, swapped);

        // The reader takes the stored count: a manager holding more axes drops the surplus.
        auto read = MakeInput();
        read->GetAxes().resize(30);
        ReadStoredBytes(*read, bytes, swapped);
        // 18 defaults plus the custom axis.
        ASSERT_EQ(19u, read->GetAxes().size());
        for (size_t i = 0; i < 18; ++i)
            ExpectStoredFieldsEqual(written->GetAxes()[i], read->GetAxes()[i]);
        const InputAxis& custom = read->GetAxes()[18];
        InputAxis want = CustomAxis();
        // The written axis still holds 37, so the expectation is built separately with the 0 that
        // an empty name reads as.
        want.altPositiveKey = 0;
        ExpectStoredFieldsEqual(want, custom);
        EXPECT_EQ(0.0f, custom.value); // not stored
        // A literal number, because the other key checks call StringToKey on both sides and would
        // still agree if the numbering changed.
        EXPECT_EQ(372, custom.positiveKey);

        // And a manager holding fewer gains default axes to read into.
        auto fewer = MakeInput();
        fewer->GetAxes().clear();
        ReadStoredBytes(*fewer, bytes, swapped);
        EXPECT_EQ(19u, fewer->GetAxes().size());
    }
}

TEST(InputManagerTransferTest, AnUnknownKeyNameReadsAsNoKey)
{
    auto written = MakeInput();
    // Keeps just the first default axis, whose keys are "left" and "right".
    written->GetAxes().resize(1);
    std::vector<uint8_t> bytes = WriteStoredBytes(*written);
    // Replace "right" (the positive key) by a name no key has, of the same length.
    const std::string right = "right";
    auto at = std::search(bytes.begin(), bytes.end(), right.begin(), right.end());
    ASSERT_NE(at, bytes.end());
    // The equal length keeps the length prefix and the padding valid, so the name is the only
    // thing wrong with the data. It also shows that key names are case-sensitive.
    std::copy_n("RIGHT", 5, at);
    auto read = MakeInput();
    ReadStoredBytes(*read, bytes, false);
    ASSERT_EQ(1u, read->GetAxes().size());
    EXPECT_EQ(0, read->GetAxes()[0].positiveKey);
    // The neighbouring key is still read properly, so an unknown name affects its own field alone.
    EXPECT_EQ(StringToKey("left"), read->GetAxes()[0].negativeKey);
}

TEST(InputManagerTransferTest, VersionOneSettingsGainSubmitSubmitCancel)
{
    VersionOneInputManager older;
    older.m_Axes.resize(2);
    older.m_Axes[0].SetKeyAxis("Steer", StringToKey("right"), StringToKey("left"), 0, 0);
    older.m_Axes[1].SetButtonAxis("Boost", StringToKey("b"), 0);
    auto input = ReadThroughTree(older);

    const std::vector<InputAxis>& axes = input->GetAxes();
    // Two stored axes plus three appended ones; the stored axes keep their places at the front,
    // and the manager's own 18 defaults are gone.
    ASSERT_EQ(5u, axes.size());
    ExpectStoredFieldsEqual(older.m_Axes[0], axes[0]);
    ExpectStoredFieldsEqual(older.m_Axes[1], axes[1]);
    EXPECT_EQ("Submit", axes[2].m_Name);
    EXPECT_EQ(StringToKey("return"), axes[2].positiveKey);
    EXPECT_EQ(StringToKey("joystick button 0"), axes[2].altPositiveKey);
    EXPECT_EQ("Submit", axes[3].m_Name);
    EXPECT_EQ(StringToKey("enter"), axes[3].positiveKey);
    EXPECT_EQ(StringToKey("space"), axes[3].altPositiveKey);
    EXPECT_EQ("Cancel", axes[4].m_Name);
    EXPECT_EQ(StringToKey("escape"), axes[4].positiveKey);
    EXPECT_EQ(StringToKey("joystick button 1"), axes[4].altPositiveKey);
}

TEST(InputManagerTransferTest, VersionOneDataWithoutAxesKeepsTheDefaults)
{
    VersionOneInputManager older;
    older.m_WithAxes = false;
    auto input = ReadThroughTree(older);
    // 18 and not 21: the upgrade adds its three axes to a list that was read, not to defaults that
    // already end with "Cancel".
    ASSERT_EQ(18u, input->GetAxes().size());
    EXPECT_EQ("Cancel", input->GetAxes()[17].m_Name);
}

TEST(InputManagerTransferTest, CurrentSettingsReadThroughTheTreeGainNothing)
{
    auto written = MakeInput();
    // Leaves the first two defaults, without submit or cancel axes, so an upgrade run by mistake
    // would give 5 axes instead of 2.
    written->GetAxes().resize(2);
    TypeTree tree;
    GenerateTypeTree(static_cast<Object&>(*written), tree, 0);
    std::vector<uint8_t> bytes = WriteStoredBytes(*written);
    const size_t length = bytes.size();
    bytes.resize(length + 64);
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks cacher(&block, length, bytes.size());
    SafeReadTransfer transfer;
    transfer.SetupReadObject(cacher, tree.Root(), 0, length, 0);
    auto input = MakeInput();
    input->TransferSafeRead(transfer);
    transfer.EndReadObject();
    ASSERT_EQ(2u, input->GetAxes().size());
    EXPECT_EQ("Vertical", input->GetAxes()[1].m_Name);
}

TEST(InputManagerTransferTest, TheClassTableProducesTheRealManager)
{
    ObjectRegistryStaticInitialize();
    // Class 5 serves as a probe for a filled registry, so the classes are registered once even if
    // another test in the process got there first.
    if (ClassInfoById(5) == nullptr)
    {
        RegisterBuildClasses();
        RegisterAllClasses();
    }
    EXPECT_FALSE(IsPlaceholderClass(InputManager::kClassID));
    const ClassRegistration callbacks = GetClassCallbacks(InputManager::kClassID);
    EXPECT_EQ(&InputManager::InitializeClass, callbacks.initializeClass);
    EXPECT_EQ(&InputManager::CleanupClass, callbacks.cleanupClass);
    Object* object = ProduceObject(InputManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(nullptr, object);
    // ProduceObject returns a plain Object, so the dynamic cast is what proves the concrete class.
    ASSERT_NE(nullptr, dynamic_cast<InputManager*>(object));
    EXPECT_STREQ("InputManager", object->GetName());
    Object* previous = ManagerPtrByIndex(kManagerIndexInputManager);
    SetManagerPtrByIndex(kManagerIndexInputManager, object);
    EXPECT_EQ(object, GetInputManagerPtr());
    GetInputManager().SetQuitRequested(true);
    EXPECT_TRUE(GetInputManager().GetQuitRequested());
    // The old entry goes back before the object is destroyed, so the table never points at a dead
    // manager.
    SetManagerPtrByIndex(kManagerIndexInputManager, previous);
    DestroySingleObject(object);
}
