/*
 * Checks how type trees are generated from a type's Transfer method, and how their strings,
 * comparisons and lookups behave. Small local types are passed through GenerateTypeTree, or a
 * TypeTreeTransfer is driven by hand where a test needs calls that no type makes. The resulting
 * nodes are then reached by path or by iterator and compared on size, flags, index, version and
 * byte offset. A transfer driven by hand must open the root with BeginField and close it with
 * EndField. The remaining tests need no generated tree: they cover the common string table and the
 * text comparison.
 */
#include "Runtime/PlayerAndLoading/Serialize/CommonStrings.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeTransfer.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A text with the engine's "string" layout, local to this test.
struct TreeText
{
    std::string value;
    static const char* GetTypeString() { return "string"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The array becomes the child node "Array", and the alignment that follows marks that
        // child and not the string itself.
        transfer.TransferSTLStyleArray(value);
        transfer.Align();
    }
};

struct IntFloat
{
    SInt32 a = 0;
    float b = 0;
    static const char* GetTypeString() { return "IntFloat"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(a, "m_A");
        transfer.Transfer(b, "m_B");
    }
};

struct IntFloatText : IntFloat
{
    TreeText text;
    static const char* GetTypeString() { return "IntFloatText"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The base fields go first, so m_A and m_B come before m_Text in the tree.
        IntFloat::Transfer(transfer);
        transfer.Transfer(text, "m_Text");
    }
};

struct Vec
{
    float x = 0, y = 0;
    static const char* GetTypeString() { return "Vec"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};

// Two members of one record type give two nodes named x and two named y, so lookups must go by
// path. The flagged field stands between others to show what happens to the index after it.
struct Box
{
    Vec m_Min, m_Max;
    SInt32 m_Flagged = 0;
    SInt32 m_After = 0;
    static const char* GetTypeString() { return "Box"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Min, "m_Min");
        transfer.Transfer(m_Max, "m_Max");
        transfer.Transfer(m_Flagged, "m_Flagged", kNoIndexMask);
        transfer.Transfer(m_After, "m_After");
    }
};

TypeTreeIterator Child(const TypeTreeIterator& it, const char* path)
{
    return FindTypeTreeNodeByPath(it, path);
}
} // namespace

TEST(TypeTreeGeneration, IntAndFloatThenString)
{
    IntFloat plain;
    TypeTree tree;
    GenerateTypeTree(plain, tree);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Name(), "Base");
    EXPECT_STREQ(root.Type(), "IntFloat");
    // Two four-byte fields without alignment add up to a fixed size of 8.
    EXPECT_EQ(root.Node().m_ByteSize, 8);
    EXPECT_EQ(root.Node().m_MetaFlag & kAnyChildUsesAlignBytesFlag, 0u);
    ASSERT_EQ(tree.NodeCount(), 3u);
    EXPECT_STREQ(root.FirstChild().Type(), "int");
    EXPECT_STREQ(root.FirstChild().NextSibling().Type(), "float");

    IntFloatText withText;
    // Generates into the tree that already holds IntFloat; the checks below need the earlier nodes
    // to be gone.
    GenerateTypeTree(withText, tree);
    const TypeTreeIterator r = tree.Root();
    // One member of variable size makes the whole record variable.
    EXPECT_EQ(r.Node().m_ByteSize, -1);
    EXPECT_NE(r.Node().m_MetaFlag & kAnyChildUsesAlignBytesFlag, 0u);
    const TypeTreeIterator text = Child(r, "m_Text");
    ASSERT_FALSE(text.IsNull());
    EXPECT_STREQ(text.Type(), "string");
    EXPECT_EQ(text.Node().m_ByteSize, -1);
    // The string carries the mark for an aligning child, while the align flag itself sits on its
    // array node, checked below.
    EXPECT_NE(text.Node().m_MetaFlag & kAnyChildUsesAlignBytesFlag, 0u);
    const TypeTreeIterator array = text.FirstChild();
    EXPECT_STREQ(array.Name(), "Array");
    EXPECT_EQ(array.Node().m_IsArray, 1);
    EXPECT_NE(array.Node().m_MetaFlag & kAlignBytesFlag, 0u);
    EXPECT_STREQ(array.FirstChild().Name(), "size");
    EXPECT_EQ(array.FirstChild().Node().m_ByteSize, 4);
    EXPECT_STREQ(array.FirstChild().NextSibling().Name(), "data");
    EXPECT_STREQ(array.FirstChild().NextSibling().Type(), "char");
}

TEST(TypeTreeGeneration, IndicesSkipFlaggedFieldsOnlyWithTransferFlag)
{
    Box box;
    TypeTree tree;
    GenerateTypeTree(box, tree);
    const SInt32 flaggedIndex = Child(tree.Root(), "m_Flagged").Node().m_Index;
    EXPECT_EQ(flaggedIndex, 7); // Base, m_Min, x, y, m_Max, x, y
    EXPECT_EQ(Child(tree.Root(), "m_After").Node().m_Index, 8);

    GenerateTypeTree(box, tree, kOmitFlaggedIndices);
    EXPECT_EQ(Child(tree.Root(), "m_Flagged").Node().m_Index, -1);
    // Without an index of its own, the flagged field uses up no number, so m_After moves from 8 to
    // 7.
    EXPECT_EQ(Child(tree.Root(), "m_After").Node().m_Index, 7);
}

TEST(TypeTreeGeneration, ByteOffsetsInsideObjectOrScriptData)
{
    Box box;
    TypeTree tree;
    GenerateTypeTree(box, tree);
    // Offsets count from the outermost object: m_Max starts at 8 and y lies 4 into it, which gives
    // 12.
    EXPECT_EQ(Child(tree.Root(), "m_Max.y").ByteOffset(), SInt32(offsetof(Box, m_Max) + offsetof(Vec, y)));
    EXPECT_EQ(Child(tree.Root(), "m_Min").ByteOffset(), 0);

    // Fields outside the object: none; inside the script data: distance with the top bit.
    tree.Clear();
    char scriptData[16] = {};
    SInt32 outside = 0;
    // The transfer knows two address ranges, the object and the script data, and sorts each field
    // by the range its address falls in.
    TypeTreeTransfer transfer(tree, 0, &box, sizeof(box));
    transfer.SetScriptData(scriptData, sizeof(scriptData));
    transfer.BeginField("Base", "Box", &box, kNoTransferFlags);
    transfer.Transfer(outside, "m_Outside");
    transfer.Transfer(*reinterpret_cast<SInt32*>(scriptData + 8), "m_Script");
    transfer.EndField();
    EXPECT_EQ(Child(tree.Root(), "m_Outside").ByteOffset(), -1);
    // The field lies 8 bytes into the script data, and the top bit keeps this apart from an offset
    // of 8 in the object.
    EXPECT_EQ(UInt32(Child(tree.Root(), "m_Script").ByteOffset()), 0x80000008u);
}

TEST(TypeTreeGeneration, AlignBeforeAnyChildMarksNothingAndVersionIsStored)
{
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0);
    transfer.BeginField("Base", "Thing", nullptr, kNoTransferFlags);
    // No child exists yet, so there is nothing to mark; the root must not take the flag in its
    // place.
    transfer.Align();
    transfer.SetVersion(3);
    UInt8 flag = 0;
    transfer.Transfer(flag, "m_Flag");
    transfer.Align();
    transfer.EndField();
    EXPECT_EQ(tree.Root().Node().m_Version, 3);
    // The size counts the one byte of m_Flag and not the padding that its align flag asks for.
    EXPECT_EQ(tree.Root().Node().m_ByteSize, 1);
    EXPECT_NE(tree.Root().FirstChild().Node().m_MetaFlag & kAlignBytesFlag, 0u);
    EXPECT_EQ(tree.Root().Node().m_MetaFlag & kAlignBytesFlag, 0u);
}

TEST(TypeTreeGeneration, TypelessDataIsAnAlignedByteArray)
{
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0);
    transfer.BeginField("Base", "Blob", nullptr, kNoTransferFlags);
    UInt32 size = 0;
    // Raw data is transferred in two steps: this call announces it, and it stays pending until
    // TransferTypelessData supplies the bytes. A tree needs only the shape, so null serves as the
    // data.
    transfer.TransferTypeless(&size, "m_Data");
    EXPECT_TRUE(transfer.IsTypelessDataPending());
    transfer.TransferTypelessData(size, nullptr);
    EXPECT_FALSE(transfer.IsTypelessDataPending());
    transfer.EndField();
    const TypeTreeIterator data = Child(tree.Root(), "m_Data");
    EXPECT_STREQ(data.Type(), "TypelessData");
    EXPECT_EQ(data.Node().m_IsArray, 1);
    EXPECT_EQ(data.Node().m_ByteSize, -1);
    EXPECT_NE(data.Node().m_MetaFlag & kAlignBytesFlag, 0u);
    EXPECT_STREQ(Child(data, "data").Type(), "UInt8");
}

TEST(TypeTreeInterning, CommonNamesAndBufferNames)
{
    TypeTree tree;
    // The top bit marks an offset into the common strings; the rest, 0xDE, is the position of
    // "int" there.
    EXPECT_EQ(UInt32(tree.InternString("int")), 0x800000DEu);
    std::string copy = "vector"; // a separate copy finds the block's text
    // As a signed number, an offset with the top bit set is negative.
    EXPECT_LT(tree.InternString(copy.c_str()), 0);
    const SInt32 first = tree.InternString("m_NotCommon");
    const SInt32 second = tree.InternString("m_AlsoNot");
    EXPECT_EQ(tree.InternString("m_NotCommon"), first);
    EXPECT_EQ(first, 0);
    // Strings are stored one after another with their ending zeros: the first takes 12 bytes, so
    // the second starts at 12 and the buffer ends at 22. Asking for the first again adds nothing.
    EXPECT_EQ(second, SInt32(sizeof("m_NotCommon")));
    EXPECT_EQ(tree.StringBuffer().size(), sizeof("m_NotCommon") + sizeof("m_AlsoNot"));
    EXPECT_STREQ(tree.GetString(second), "m_AlsoNot");
    EXPECT_EQ(tree.GetString(1000), nullptr);
}

TEST(CommonStringTable, FindByPointerAndByText)
{
    const CommonStringTable& table = CommonStringTable::Get();
    EXPECT_EQ(table.Find(CommonString::gLiteral_vector), CommonString::gLiteral_vector);
    std::string vector = "vector";
    EXPECT_EQ(table.Find(vector.c_str()), CommonString::gLiteral_vector);
    // The name is the last one in the block: its text and ending zero stop one byte before the
    // block's end.
    EXPECT_EQ(table.Find("m_ScriptingClassIdentifier") - GetCommonStringBufferBegin(),
              GetCommonStringBufferEnd() - GetCommonStringBufferBegin() - SInt32(sizeof("m_ScriptingClassIdentifier")) - 1);
    EXPECT_STREQ(table.Find(""), "");
    EXPECT_TRUE(IsCommonString(table.Find("")));
    EXPECT_EQ(table.Find("Vector5f"), nullptr);
    EXPECT_EQ(table.Find(nullptr), nullptr);
    EXPECT_EQ(CommonStringHash("a"), 97u);
}

TEST(TypeTreeComparison, EqualityIgnoresIsArrayAndOtherFlags)
{
    Box box;
    TypeTree a, b;
    GenerateTypeTree(box, a);
    GenerateTypeTree(box, b);
    EXPECT_TRUE(TypeTreesEqual(a.Root(), b.Root()));

    // Node 1 is m_Min and node 2 is its x. Neither the array mark nor this flag bit takes part in
    // the comparison, but the align flag set next does.
    b.NodeAt(1).m_IsArray = 1;
    b.NodeAt(2).m_MetaFlag |= 0x40;
    EXPECT_TRUE(TypeTreesEqual(a.Root(), b.Root()));

    b.NodeAt(2).m_MetaFlag |= kAlignBytesFlag;
    EXPECT_FALSE(TypeTreesEqual(a.Root(), b.Root()));

    // Each further difference is made in a fresh copy of a, because b already differs.
    TypeTree c(a);
    c.NodeAt(3).m_Version = 2;
    EXPECT_FALSE(TypeTreesEqual(a.Root(), c.Root()));

    TypeTree d(a);
    const TypeTreeIterator extra = d.AddChildNode(d.Root());
    d.SetName(extra, "m_Extra");
    d.SetTypeName(extra, "int");
    EXPECT_FALSE(TypeTreesEqual(a.Root(), d.Root()));
}

TEST(TypeTreeComparison, TextEquality)
{
    EXPECT_TRUE(TypeTreeStringEquals(nullptr, nullptr));
    EXPECT_FALSE(TypeTreeStringEquals("a", nullptr));
    // The two texts are equal but lie at different addresses, so comparing pointers is not enough.
    EXPECT_TRUE(TypeTreeStringEquals("m_Foo", std::string("m_Foo").c_str()));
    EXPECT_TRUE(TypeTreeStringEquals(CommonString::gLiteral_int, std::string("int").c_str()));
    EXPECT_FALSE(TypeTreeStringEquals(CommonString::gLiteral_int, CommonString::gLiteral_float));
}

TEST(TypeTreeLookup, PathsAndIterators)
{
    Box box;
    TypeTree tree;
    GenerateTypeTree(box, tree);
    const TypeTreeIterator x = FindTypeTreeNodeByPath(tree.Root(), "m_Min.x");
    ASSERT_FALSE(x.IsNull());
    EXPECT_STREQ(x.Name(), "x");
    EXPECT_STREQ(x.Father().Name(), "m_Min");
    EXPECT_TRUE(FindTypeTreeNodeByPath(tree.Root(), "m_Min.z").IsNull());
    EXPECT_TRUE(FindTypeTreeNodeByPath(tree.Root(), "m_Mi").IsNull());     // only a prefix of m_Min
    // x is a leaf, so a path that goes on below it finds nothing.
    EXPECT_TRUE(FindTypeTreeNodeByPath(tree.Root(), "m_Min.x.y").IsNull());
    EXPECT_STREQ(FindTypeTreeNodeByPath(tree.Root(), "m_Max.y").Father().Name(), "m_Max");

    EXPECT_STREQ(x.NextSibling().Name(), "y");
    EXPECT_TRUE(x.NextSibling().NextSibling().IsNull()); // m_Max is a level up
    EXPECT_STREQ(tree.Root().FirstChild().LastSibling().Name(), "m_After");
    EXPECT_TRUE(tree.Root().Father().IsNull());
    EXPECT_TRUE(x.FirstChild().IsNull());
}
