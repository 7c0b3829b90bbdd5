// The plan of a stored tree must answer exactly as the tree's own walk does, for trees from
// outside data too (levels that jump, names past the buffer), and a converting read through a plan
// must read, report and walk exactly as one without.

#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeReadPlan.h"
#include "Runtime/PlayerAndLoading/Serialize/tests/SafeReadTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace ReadPlanTest
{
// One node of a hand-written tree. The list is depth-first and the level alone expresses
// parentage, so a case can state shapes that no properly nested type would produce.
struct NodeShape
{
    int level;
    // A negative size means the size is not fixed. The cases use -1 and also -7, because only the
    // sign may matter.
    SInt32 byteSize;
    bool isArray;
    UInt32 metaFlag;
    const char* name; // null: an offset past the string buffer
};

struct TreeCase
{
    const char* label;
    std::vector<NodeShape> nodes;
    bool unterminatedBuffer; // the buffer's last name lacks its ending zero
};

void PrintTo(const TreeCase& c, std::ostream* os)
{
    *os << c.label;
}

// Writes the nodes straight into the tree's storage instead of adding children one by one, so
// levels, sizes and name offsets arrive exactly as the case lists them, valid or not.
TypeTree BuildTree(const TreeCase& c)
{
    TypeTree tree;
    // Starts from an empty node list, so node i of the tree is entry i of the case.
    tree.Nodes().resize_uninitialized(0);
    for (const NodeShape& shape : c.nodes)
    {
        TypeTreeNode node{};
        node.m_Level = UInt8(shape.level);
        node.m_ByteSize = shape.byteSize;
        node.m_IsArray = shape.isArray;
        node.m_MetaFlag = shape.metaFlag;
        node.m_Index = -1;
        node.m_TypeStrOffset = tree.InternString("int");
        // The offset 1 << 30 is positive, so it counts as an offset into the tree's own buffer and
        // not as a common string, whose offsets have the top bit set. It lies far past the few
        // names stored here.
        node.m_NameStrOffset = shape.name ? tree.InternString(shape.name) : SInt32(1 << 30);
        tree.Nodes().push_back(node);
    }
    if (c.unterminatedBuffer)
    {
        // A name at the buffer's end that runs off it: the tree reads it as no name.
        const SInt32 at = SInt32(tree.StringBuffer().size());
        // Iterating over a std::string yields its five characters and not the ending zero, which
        // is what leaves this name open at the buffer's end.
        for (char ch : std::string("m_Cut"))
            tree.StringBuffer().push_back(ch);
        // The last node gives up its own name for the cut one, so the case needs at least one
        // node. In NameRunsOffTheBuffer the name given up is m_Replaced.
        tree.Nodes()[tree.NodeCount() - 1].m_NameStrOffset = at;
    }
    return tree;
}

// The least stream size, by the tree's own links: what the converting read checks counts against.
int64_t WalkedMinimumSize(const TypeTreeIterator& it)
{
    const TypeTreeNode& node = it.Node();
    int64_t size = 0;
    // A fixed size counts only when nothing below the node aligns; otherwise the children are
    // summed. An array counts its four-byte element count, since it may be empty. For
    // ArraysAndAlignment the root gives 4 (m_Name) + 1 (m_Enabled) + 4 (m_Lists) + 8 (m_Stamp) =
    // 17.
    if (node.m_ByteSize >= 0 && (node.m_MetaFlag & kAnyChildUsesAlignBytesFlag) == 0)
        size = node.m_ByteSize;
    else if (node.m_IsArray)
        size = 4;
    else
        for (TypeTreeIterator child = it.FirstChild(); !child.IsNull(); child = child.NextSibling())
            size += WalkedMinimumSize(child);
    // A node of size 0, or one without a fixed size and without children, still counts as one
    // byte. With a zero here any element count would pass a check against the bytes left.
    return std::max<int64_t>(size, 1);
}

class TypeTreeReadPlanTest : public ::testing::TestWithParam<TreeCase>
{
};

// The plan is asked by node index and the tree through an iterator at the same index, so each
// answer has an independent counterpart.
TEST_P(TypeTreeReadPlanTest, AnswersAsTheTreesOwnWalk)
{
    const TypeTree tree = BuildTree(GetParam());
    const TypeTreeReadPlan plan(tree);
    // These two are assertions because the loop below indexes the plan with the tree's node
    // numbers.
    ASSERT_EQ(plan.Tree(), &tree);
    ASSERT_EQ(plan.NodeCount(), tree.NodeCount());
    for (size_t i = 0; i < tree.NodeCount(); ++i)
    {
        SCOPED_TRACE(i);
        const TypeTreeIterator it(&tree, i);
        // The string comparison accepts two nulls as equal and fails on null against text, so
        // names that cannot be read are compared as well.
        EXPECT_STREQ(plan.Name(i), it.Name());
        EXPECT_STREQ(plan.Type(i), it.Type());
        const TypeTreeIterator next = it.NextSibling();
        EXPECT_EQ(plan.NextSibling(i), next.IsNull() ? TypeTreeReadPlan::kNone : UInt32(next.Position()));
        EXPECT_EQ(plan.MinimumStreamSize(i), WalkedMinimumSize(it));
        const TypeTreeNode& node = tree.NodeAt(i);
        // Plain means that the field takes exactly its byte size in the stream, with no padding at
        // its end or inside it. m_Enabled in ArraysAndAlignment is one byte but aligns, so its
        // plain size is -1 while its minimum size is 1.
        const bool plain =
            node.m_ByteSize >= 0 && (node.m_MetaFlag & (kAlignBytesFlag | kAnyChildUsesAlignBytesFlag)) == 0;
        EXPECT_EQ(plan.PlainSize(i), plain ? node.m_ByteSize : -1);
        // The flag belongs to the later of two siblings, so it is checked on the entry of the next
        // one. A first child has no earlier sibling and its flag is not checked.
        if (!next.IsNull())
        {
            // The read trusts this to step over the field read last: a wrong true skips a match.
            const bool differs = it.Name() != nullptr && next.Name() != nullptr && std::strcmp(it.Name(), next.Name()) != 0;
            EXPECT_EQ(plan.Entries()[next.Position()].nameDiffersFromPrevious, differs);
        }
    }
}

constexpr UInt32 kAlign = kAlignBytesFlag;
constexpr UInt32 kChildAligns = kAnyChildUsesAlignBytesFlag;

// RootOnly has no links at all, and TwinNames has equal neighbours. ArrayWithoutElement has a
// count but no element node, and its root still needs 4 bytes. The label becomes part of the
// test's name, so labels must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Trees, TypeTreeReadPlanTest,
    ::testing::Values(
        TreeCase{"RootOnly", {{0, 4, false, 0, "Base"}}, false},
        TreeCase{"TwinNames",
                 {{0, 12, false, 0, "Base"}, {1, 4, false, 0, "m_A"}, {1, 4, false, 0, "m_A"}, {1, 4, false, 0, "m_B"}},
                 false},
        TreeCase{"FlatRecord",
                 {{0, 12, false, 0, "Base"}, {1, 4, false, 0, "x"}, {1, 4, false, 0, "y"}, {1, 4, false, 0, "z"}},
                 false},
        TreeCase{"ArraysAndAlignment",
                 {{0, -1, false, kChildAligns, "Base"},
                  {1, -1, false, kAlign | kChildAligns, "m_Name"},
                  {2, -1, true, 0, "Array"},
                  {3, 4, false, 0, "size"},
                  {3, 1, false, 0, "data"},
                  {1, 1, false, kAlign, "m_Enabled"},
                  {1, -1, false, 0, "m_Lists"},
                  {2, -1, true, 0, "Array"},
                  {3, 4, false, 0, "size"},
                  {3, -1, false, 0, "data"},
                  {4, -1, true, 0, "Array"},
                  {5, 4, false, 0, "size"},
                  {5, 8, false, 0, "data"},
                  {1, 8, false, 0, "m_Stamp"}},
                 false},
        // Outside data: levels that jump down and back, a child deeper than one below its parent,
        // sizes below -1 and names that are not in the buffer.
        TreeCase{"LevelsThatJump",
                 {{0, -1, false, 0, "Base"},
                  {2, 4, false, 0, "deep"},
                  {1, 4, false, 0, "a"},
                  {3, 4, false, 0, "deeper"},
                  {1, -7, false, 0, "b"},
                  {2, 4, false, 0, nullptr},
                  {2, 4, false, 0, "c"},
                  {1, -1, true, 0, "d"},
                  {0, 4, false, 0, "second root"},
                  {1, 4, false, 0, "e"}},
                 false},
        TreeCase{"ArrayWithoutElement",
                 {{0, -1, false, 0, "Base"}, {1, -1, true, 0, "Array"}, {2, 4, false, 0, "size"}},
                 false},
        TreeCase{"NameRunsOffTheBuffer",
                 {{0, -1, false, 0, "Base"}, {1, 4, false, 0, "m_Kept"}, {1, 4, false, 0, "m_Replaced"}},
                 true}),
    [](const ::testing::TestParamInfo<TreeCase>& info) { return std::string(info.param.label); });

// --- reads through a plan

struct PlanStoredLayout
{
    SInt32 m_Id = 0;
    bool m_Enabled = false;
    std::string m_Name;
    std::vector<std::string> m_Tags;
    std::vector<SInt32> m_Values;
    float m_Speed = 0.0f;
    // The three layouts give the same type name, so they stand for one type at different times.
    static const char* GetTypeString() { return "PlanLayout"; }
    template <class TF> void Transfer(TF& t)
    {
        t.Transfer(m_Id, "m_Id");
        t.Transfer(m_Enabled, "m_Enabled");
        // Pads after the single byte of m_Enabled: 4 + 1 bytes become 8, where the length of
        // m_Name begins.
        t.Align();
        t.Transfer(m_Name, "m_Name");
        t.Transfer(m_Tags, "m_Tags");
        t.Transfer(m_Values, "m_Values");
        t.Transfer(m_Speed, "m_Speed");
    }
};

// Today's layout: fields reordered, one gone, one new, one retyped.
struct PlanCurrentLayout
{
    // Stored as a float. The test states no expected value for this member, only that both reads
    // agree on it. The defaults in this struct differ from the stored values, so a field that was
    // not read can be told from one that was.
    double m_Speed = -1.0;
    std::vector<SInt32> m_Values{-1};
    std::vector<std::string> m_Tags{"default"};
    SInt32 m_Added = -1;
    std::string m_Name = "default";
    SInt32 m_Id = -1;
    bool operator==(const PlanCurrentLayout&) const = default;
    static const char* GetTypeString() { return "PlanLayout"; }
    template <class TF> void Transfer(TF& t)
    {
        // The stored fields are asked for in exactly the reverse of their stored order, so each
        // one lies before the field read last and a search going only forward would miss it.
        // m_Enabled is not asked for.
        t.Transfer(m_Speed, "m_Speed");
        t.Transfer(m_Values, "m_Values");
        t.Transfer(m_Tags, "m_Tags");
        t.Transfer(m_Added, "m_Added");
        t.Transfer(m_Name, "m_Name");
        t.Transfer(m_Id, "m_Id");
    }
};

// Today's layout asking in stored order, with fields left out after variable-size ones (the search
// for the next field starts past the field read last).
struct PlanInOrderLayout
{
    SInt32 m_Id = -1;
    std::string m_Name = "default";
    std::vector<std::string> m_Tags{"default"};
    float m_Speed = -1.0f;
    std::vector<SInt32> m_Values{-1};
    bool operator==(const PlanInOrderLayout&) const = default;
    static const char* GetTypeString() { return "PlanLayout"; }
    template <class TF> void Transfer(TF& t)
    {
        t.Transfer(m_Id, "m_Id");
        t.Transfer(m_Name, "m_Name");
        t.Transfer(m_Tags, "m_Tags");
        // Steps over the stored m_Values, whose extent depends on its count: with five values it
        // takes 4 + 20 = 24 bytes.
        t.Transfer(m_Speed, "m_Speed");
        t.Transfer(m_Values, "m_Values"); // stored before m_Speed: found by the search from the start
    }
};

// One row drives three tests. PlanOfAnotherTreeIsNotUsed reads the whole object and ignores
// cutBytes.
struct PlanReadCase
{
    const char* label;
    bool bigEndian;
    size_t cutBytes; // bytes taken off the stored object's end (a truncated object)
    size_t tagCount;
};

void PrintTo(const PlanReadCase& c, std::ostream* os)
{
    *os << c.label;
}

class PlannedSafeReadTest : public ::testing::TestWithParam<PlanReadCase>
{
};

// What a read leaves behind, gathered so that a read with a plan and one without can be compared
// part by part.
struct ReadOutcome
{
    PlanCurrentLayout object;
    uint64_t walks = 0;
    std::vector<std::string> messages;
};

// A null plan gives the read without one. The capture starts before the read, and its messages are
// copied while it is still alive.
ReadOutcome ReadLayout(const SafeReadTest::StoredObject& stored, const std::vector<uint8_t>& bytes,
                       const TypeTreeReadPlan* plan)
{
    ReadOutcome outcome;
    SafeReadTest::LogCapture capture;
    outcome.walks = SafeReadTest::ReadInto(stored.tree.Root(), bytes, stored.bigEndian, outcome.object, "Base", plan);
    outcome.messages = SafeReadTest::LogCapture::Messages();
    return outcome;
}

// Both reads get the same bytes and start from equal defaults, so a difference can come only from
// the plan.
TEST_P(PlannedSafeReadTest, ReadsReportsAndWalksAsWithoutPlan)
{
    const PlanReadCase& c = GetParam();
    PlanStoredLayout old;
    old.m_Id = 42;
    old.m_Enabled = true;
    old.m_Name = "stored";
    for (size_t i = 0; i < c.tagCount; ++i)
        old.m_Tags.push_back("tag" + std::to_string(i));
    old.m_Values = {3, 1, 4, 1, 5};
    old.m_Speed = 2.5f;
    const SafeReadTest::StoredObject stored = SafeReadTest::Store(old, c.bigEndian);
    std::vector<uint8_t> bytes = stored.bytes;
    // The cut is limited to the object's size, or the unsigned subtraction would wrap. With two
    // tags the object has 68 bytes, so a cut of 1000 leaves none.
    bytes.resize(bytes.size() - std::min(c.cutBytes, bytes.size()));

    const TypeTreeReadPlan plan(stored.tree);
    const ReadOutcome without = ReadLayout(stored, bytes, nullptr);
    const ReadOutcome with = ReadLayout(stored, bytes, &plan);
    EXPECT_EQ(with.object, without.object);
    EXPECT_EQ(with.walks, without.walks);
    EXPECT_EQ(with.messages, without.messages);
    // Fixed values are expected only of whole data. For a truncated object the test asks just that
    // both reads end in the same state with the same messages.
    if (c.cutBytes == 0)
    {
        EXPECT_EQ(with.object.m_Id, 42);
        EXPECT_EQ(with.object.m_Name, "stored");
        EXPECT_EQ(with.object.m_Tags.size(), c.tagCount);
        EXPECT_EQ(with.object.m_Values, old.m_Values);
        // The stored data has no such field, so the default must survive.
        EXPECT_EQ(with.object.m_Added, -1);
        EXPECT_TRUE(with.messages.empty());
    }
}

TEST_P(PlannedSafeReadTest, FieldsInStoredOrderWithGapsReadAsWithoutPlan)
{
    const PlanReadCase& c = GetParam();
    PlanStoredLayout old;
    old.m_Id = 42;
    old.m_Name = "stored name";
    // Each tag has its own letter and length ("a", "bb", "ccc"), so elements that are shifted or
    // mixed up show in the comparison.
    for (size_t i = 0; i < c.tagCount; ++i)
        old.m_Tags.push_back(std::string(i + 1, char('a' + i)));
    old.m_Values = {3, 1, 4, 1, 5};
    old.m_Speed = 2.5f;
    const SafeReadTest::StoredObject stored = SafeReadTest::Store(old, c.bigEndian);
    std::vector<uint8_t> bytes = stored.bytes;
    bytes.resize(bytes.size() - std::min(c.cutBytes, bytes.size()));
    const TypeTreeReadPlan plan(stored.tree);
    // Returns the object and hands the messages out through the reference, so each read has its
    // own capture and its own fresh object.
    auto read = [&](const TypeTreeReadPlan* withPlan, std::vector<std::string>& messages)
    {
        PlanInOrderLayout object;
        SafeReadTest::LogCapture capture;
        SafeReadTest::ReadInto(stored.tree.Root(), bytes, stored.bigEndian, object, "Base", withPlan);
        messages = SafeReadTest::LogCapture::Messages();
        return object;
    };
    std::vector<std::string> messagesWithout, messagesWith;
    const PlanInOrderLayout without = read(nullptr, messagesWithout);
    const PlanInOrderLayout with = read(&plan, messagesWith);
    EXPECT_EQ(with, without);
    EXPECT_EQ(messagesWith, messagesWithout);
    if (c.cutBytes == 0)
    {
        EXPECT_EQ(with.m_Name, "stored name");
        EXPECT_EQ(with.m_Tags, old.m_Tags);
        EXPECT_EQ(with.m_Speed, 2.5f);
        EXPECT_EQ(with.m_Values, old.m_Values);
    }
}

// Data with two fields of one name (another layout's mistake, or outside data): asked for in order,
// the second request finds the field read last again, with a plan as without one.
struct TwinFieldsStored
{
    std::string m_Name;
    SInt32 m_Twin = 0;
    SInt32 m_Twin2 = 0;
    SInt32 m_After = 0;
    static const char* GetTypeString() { return "Twins"; }
    template <class TF> void Transfer(TF& t)
    {
        t.Transfer(m_Name, "m_Name");
        t.Transfer(m_Twin, "m_Twin");
        // Written under the name of the field before it, which gives the tree two neighbouring
        // siblings called m_Twin.
        t.Transfer(m_Twin2, "m_Twin");
        t.Transfer(m_After, "m_After");
    }
};
// Two members ask for the one name. The test does not state which of 11 and 22 each receives, only
// that the plan changes nothing.
struct TwinFieldsRead
{
    std::string m_Name;
    SInt32 m_First = -1;
    SInt32 m_Second = -1;
    SInt32 m_After = -1;
    bool operator==(const TwinFieldsRead&) const = default;
    static const char* GetTypeString() { return "Twins"; }
    template <class TF> void Transfer(TF& t)
    {
        t.Transfer(m_Name, "m_Name");
        t.Transfer(m_First, "m_Twin");
        t.Transfer(m_Second, "m_Twin");
        t.Transfer(m_After, "m_After");
    }
};

TEST(PlannedSafeReadTwinsTest, TwinNamesReadAsWithoutPlan)
{
    TwinFieldsStored old;
    old.m_Name = "twins";
    old.m_Twin = 11;
    old.m_Twin2 = 22;
    old.m_After = 33;
    const SafeReadTest::StoredObject stored = SafeReadTest::Store(old, false);
    const TypeTreeReadPlan plan(stored.tree);
    TwinFieldsRead without, with;
    SafeReadTest::ReadInto(stored.tree.Root(), stored.bytes, false, without, "Base", nullptr);
    SafeReadTest::ReadInto(stored.tree.Root(), stored.bytes, false, with, "Base", &plan);
    EXPECT_EQ(with, without);
    EXPECT_EQ(with.m_Name, "twins");
    // Reaching 33 shows that the read gets past both twins to the field behind them.
    EXPECT_EQ(with.m_After, 33);
}

// A plan answers by node index, and the indices of another tree name other fields. Used here, it
// would lead the read to the wrong places in the data.
TEST_P(PlannedSafeReadTest, PlanOfAnotherTreeIsNotUsed)
{
    const PlanReadCase& c = GetParam();
    PlanStoredLayout old;
    old.m_Id = 7;
    old.m_Tags.assign(c.tagCount, "t");
    const SafeReadTest::StoredObject stored = SafeReadTest::Store(old, c.bigEndian);
    PlanCurrentLayout other;
    TypeTree otherTree;
    // This tree describes the reordered layout, so its node numbers do not match the stored
    // tree's.
    GenerateTypeTree(other, otherTree);
    const TypeTreeReadPlan wrongPlan(otherTree);
    const ReadOutcome without = ReadLayout(stored, stored.bytes, nullptr);
    const ReadOutcome with = ReadLayout(stored, stored.bytes, &wrongPlan);
    EXPECT_EQ(with.object, without.object);
    EXPECT_EQ(with.messages, without.messages);
}

// The cuts are counted from the object's end. Two bytes take half of m_Speed. Forty bytes take
// m_Speed (4), m_Values (24) and the last 12 bytes of m_Tags, so in the first test the damage
// begins inside the tags.
INSTANTIATE_TEST_SUITE_P(Reads, PlannedSafeReadTest,
                         ::testing::Values(PlanReadCase{"Whole", false, 0, 3},
                                           PlanReadCase{"WholeSwapped", true, 0, 3},
                                           PlanReadCase{"NoTags", false, 0, 0},
                                           PlanReadCase{"CutInTheLastField", false, 2, 4},
                                           PlanReadCase{"CutInTheTags", true, 40, 6},
                                           PlanReadCase{"CutToAlmostNothing", false, 1000, 2}),
                         [](const ::testing::TestParamInfo<PlanReadCase>& info)
                         { return std::string(info.param.label); });
} // namespace ReadPlanTest
