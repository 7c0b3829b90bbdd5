/*
 * Checks a text asset from three sides: the factory the class table holds, the field layout its
 * type tree reports, and the bytes it streams out and back in. The factory test goes through the
 * class table, while the other two take their objects from the fixture's Make, so they don't
 * depend on what was registered. In the round trip, Write flattens the writer's memory blocks into
 * one contiguous buffer, which a reader then loads into a second asset. Tests destroy the objects
 * they create.
 */
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ObjectSerialization.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// The player links every engine library whole; a test program pulls the class's object file in
// (and with it the registration that replaces the class table's placeholder) by naming it.
extern ObjectFactory g_TextAssetFactoryForLink;
ObjectFactory g_TextAssetFactoryForLink = &TextAsset::CreateInstance;

namespace
{

class TextAssetTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureBridgeEngineClasses(); }

    // Made by the class's own factory, whatever the class table registered.
    static TextAsset* Make()
    {
        Object* object = TextAsset::CreateInstance(kMemBaseObject, kCreateObjectDefault);
        // The factory is called directly here, so giving the object its instance ID is a separate
        // step. The caller owns the result and ends it with DestroySingleObject.
        Object::AllocateInstanceID(object);
        return static_cast<TextAsset*>(object);
    }

    static std::vector<uint8_t> Write(TextAsset& asset)
    {
        BlockMemoryCacheWriter memory(kMemSerialization);
        StreamWriteTransfer writer(0);
        writer.SetupWrite(memory);
        asset.TransferStreamWrite(writer);
        // Finishing comes before the length and blocks are read below. EXPECT is used because
        // gtest's ASSERT macros only work in functions returning void.
        EXPECT_TRUE(writer.CompleteWriting());
        std::vector<uint8_t> bytes(memory.FileLength());
        // The writer stores fixed-size blocks, so the quotient picks the block and the remainder
        // the byte in it: i equal to kBlockSize reads block 1, offset 0.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = memory.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
        return bytes;
    }
};

TEST_F(TextAssetTest, TheClassTableProducesARealTextAsset)
{
    EXPECT_FALSE(IsPlaceholderClass(TextAsset::kClassID));
    const ClassInfo* info = ClassInfoById(TextAsset::kClassID);
    ASSERT_NE(nullptr, info);
    // Shader (48) is a placeholder child registered first: its parent must still be the real class.
    ASSERT_EQ(info->factory, &TextAsset::CreateInstance);
    Object* produced = ProduceObject(TextAsset::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(nullptr, produced);
    TextAsset* asset = static_cast<TextAsset*>(produced);
    EXPECT_EQ(49, asset->GetClassID());
    EXPECT_TRUE(asset->IsDerivedFromClassID(130));
    EXPECT_TRUE(asset->SetScriptText("hello"));
    EXPECT_EQ("hello", asset->GetScript());
    EXPECT_EQ("", asset->GetScriptClassName());
    DestroySingleObject(asset);
}

TEST_F(TextAssetTest, TypeTreeListsTheTextThenThePath)
{
    TextAsset* asset = Make();
    TypeTree tree;
    GenerateTypeTree(static_cast<Object&>(*asset), tree, 0);
    EXPECT_STREQ("TextAsset", tree.Root().Type());
    struct Field
    {
        const char* name;
        uint32_t flags;
    };
    // Order matters, as the loop walks siblings in step with this table. The flags are a required
    // subset: 0x4000001 needs both of its bits set, and extra bits in the node still pass.
    const Field fields[] = {{"m_Name", 1}, {"m_Script", 0x4000001}, {"m_PathName", 1}};
    TypeTreeIterator field = tree.Root().FirstChild();
    for (const Field& expected : fields)
    {
        ASSERT_FALSE(field.IsNull());
        EXPECT_STREQ(expected.name, field.Name());
        EXPECT_STREQ("string", field.Type());
        EXPECT_EQ(expected.flags, field.Node().m_MetaFlag & expected.flags) << expected.name;
        field = field.NextSibling();
    }
    // After three steps the iterator must be exhausted, so a fourth field would fail here.
    EXPECT_TRUE(field.IsNull());
    DestroySingleObject(asset);
}

TEST_F(TextAssetTest, StreamRoundTripKeepsNameTextAndPath)
{
    TextAsset* source = Make();
    source->SetName("notes");
    source->SetScriptText("line one\nline two");
    source->SetPathName("Assets/notes.txt");
    std::vector<uint8_t> bytes = Write(*source);
    EXPECT_EQ(0u, bytes.size() % 4) << "each string is aligned";

    TextAsset* read = Make();
    const size_t length = bytes.size();
    // The payload length is saved before growing, so the 256 added bytes are never counted as
    // data. The resize also has to precede data(), since it may reallocate and leave the block
    // pointer dangling.
    bytes.resize(length + 256);
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks cacher(&block, length, bytes.size());
    StreamReadTransfer reader(0);
    reader.SetupRead(cacher, 0, length);
    read->TransferStreamRead(reader);
    // Ending exactly at the written length shows that reading consumed as many bytes as writing
    // produced.
    EXPECT_EQ(length, reader.EndRead());
    EXPECT_STREQ("notes", read->GetName());
    EXPECT_EQ("line one\nline two", read->GetScript());
    EXPECT_EQ("Assets/notes.txt", read->GetPathName());
    DestroySingleObject(source);
    DestroySingleObject(read);
}
} // namespace
