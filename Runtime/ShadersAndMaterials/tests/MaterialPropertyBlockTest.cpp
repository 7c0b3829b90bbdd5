/*
 * Checks a block of material properties kept as two arrays: records that give name, shape and
 * offset, and the float words they point to. Set calls replace the first record of a name if the
 * shape agrees, while add calls append without looking. The same block is then read and rebuilt
 * through the device's hooks, which must be installed before the Engine functions are used.
 * Further tests cover hashing, colour conversion, arrays borrowed from the caller, copies and the
 * number of allocations. Scope objects put shared settings, the hook table and the colour space,
 * back after a test.
 */
#include "Runtime/ShadersAndMaterials/MaterialPropertyBlock.h"

#include "Runtime/GraphicsDevice/GfxDeviceEngineHooks.h"
#include "Runtime/ObjectModel/Memory/Internal/LabelRecorder.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/PlatformServices/MurmurHash.h"
#include "Runtime/ShadersAndMaterials/tests/ShaderPropertyTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Names are plain numbers here, handed to the block without interning. Tests that need more names
// add small offsets to these two.
constexpr int32_t kBlockTestName = 1001;
constexpr int32_t kBlockTestOther = 1002;
const char kBlockMismatchText[] = "The material property is different from already stored property.";

// The colour space source is a function pointer, so each space needs a function that returns it.
int BlockTestLinearSpace() { return kLinearColorSpace; }
int BlockTestGammaSpace() { return kGammaColorSpace; }

// Installs a colour space for one test and removes it again.
class BlockColorSpaceScope
{
public:
    explicit BlockColorSpaceScope(bool linear)
    {
        SetActiveColorSpaceSource(linear ? &BlockTestLinearSpace : &BlockTestGammaSpace);
    }
    // Removes the source altogether and does not restore an earlier one, so these scopes must not
    // be nested.
    ~BlockColorSpaceScope() { SetActiveColorSpaceSource(nullptr); }
};

// The device's hook table with the block walk installed, put back afterwards.
class BlockHooksScope
{
public:
    // The current table is copied in the initialiser, before the block's hooks are installed over
    // it; the other way round the copy would hold the new hooks.
    BlockHooksScope() : m_Saved(GetGfxDeviceEngineHooks()) { MaterialPropertyBlock::InstallDeviceHooks(); }
    ~BlockHooksScope() { SetGfxDeviceEngineHooks(&m_Saved); }

private:
    GfxDeviceEngineHooks m_Saved;
};

// Returns a copy of the value words, so a test can change the block and compare with what was
// there before.
std::vector<float> BlockWords(const MaterialPropertyBlock& block)
{
    return std::vector<float>(block.GetValues(), block.GetValues() + block.GetValueCount());
}
} // namespace

TEST(MaterialPropertyBlockTest, SetOperationsReplaceTheFirstRecordOfTheName)
{
    MaterialPropertyBlock block;
    block.SetFloat(kBlockTestName, 1.0f);
    block.SetFloat(kBlockTestName, 2.0f);
    ASSERT_EQ(block.GetPropertyCount(), 1u);
    EXPECT_EQ(*block.GetFloat(kBlockTestName), 2.0f);

    const float first[4] = {1, 2, 3, 4};
    const float second[4] = {5, 6, 7, 8};
    block.SetVector(kBlockTestOther, first);
    block.SetVector(kBlockTestOther, second);
    ASSERT_EQ(block.GetPropertyCount(), 2u);
    EXPECT_EQ(std::vector<float>(block.GetVector(kBlockTestOther), block.GetVector(kBlockTestOther) + 4),
              std::vector<float>(second, second + 4));

    MaterialPropertyBlock textures;
    // The second set replaces both halves of a texture property: the dimension in its record and
    // the ID in its value word.
    textures.SetTexture(kBlockTestName, 2, 40);
    textures.SetTexture(kBlockTestName, 4, 41);
    ASSERT_EQ(textures.GetPropertyCount(), 1u);
    EXPECT_EQ(textures.GetProperties()[0].textureDimension, 4);
    uint32_t id = 0;
    // The texture ID is kept as raw bits in a float word, so it is copied out with memcpy.
    // Converting the float would give a different number.
    std::memcpy(&id, textures.GetValues(), 4);
    EXPECT_EQ(id, 41u);
}

TEST(MaterialPropertyBlockTest, SetOnAnotherShapeLogsAndKeepsTheStoredValue)
{
    const float vector[4] = {9, 9, 9, 9};
    struct Case
    {
        const char* what;
        std::function<void(MaterialPropertyBlock&)> store;
        std::function<void(MaterialPropertyBlock&)> set;
    };
    // Each case stores one shape and then sets another under the same name. The set must leave
    // words and record count as they were and log one error.
    const Case cases[] = {
        {"vector over float", [](MaterialPropertyBlock& b) { b.AddPropertyFloat(kBlockTestName, 3.0f); },
         [&](MaterialPropertyBlock& b) { b.SetVector(kBlockTestName, vector); }},
        {"float over vector", [&](MaterialPropertyBlock& b) { b.AddPropertyVector(kBlockTestName, vector); },
         [](MaterialPropertyBlock& b) { b.SetFloat(kBlockTestName, 1.0f); }},
        {"component of 4 over float", [](MaterialPropertyBlock& b) { b.AddPropertyFloat(kBlockTestName, 3.0f); },
         [](MaterialPropertyBlock& b) { b.SetFloatComponent(kBlockTestName, 1.0f, 4, 2); }},
        {"texture over vector", [&](MaterialPropertyBlock& b) { b.AddPropertyVector(kBlockTestName, vector); },
         [](MaterialPropertyBlock& b) { b.SetTexture(kBlockTestName, 2, 5); }},
        {"float over an array", [](MaterialPropertyBlock& b) {
             // The array's elements are 1 by 1 like a single float, so the array size of 2 is all
             // that tells the shapes apart; matching rows and columns would not be enough.
             const float two[2] = {3.0f, 4.0f};
             b.AddProperty(kBlockTestName, two, 1, 1, 2);
         },
         [](MaterialPropertyBlock& b) { b.SetFloat(kBlockTestName, 1.0f); }},
    };
    for (const Case& c : cases)
    {
        // The recorder is made anew for each case, so the single error expected below belongs to
        // this case.
        ShaderLogRecorder log;
        MaterialPropertyBlock block;
        c.store(block);
        const std::vector<float> before = BlockWords(block);
        c.set(block);
        EXPECT_EQ(BlockWords(block), before) << c.what;
        EXPECT_EQ(block.GetPropertyCount(), 1u) << c.what;
        ASSERT_EQ(ShaderLogRecorder::Errors().size(), 1u) << c.what;
        EXPECT_EQ(ShaderLogRecorder::Errors()[0], kBlockMismatchText) << c.what;
    }
}

TEST(MaterialPropertyBlockTest, LayoutOfAppendedProperties)
{
    MaterialPropertyBlock block;
    // The name is not stored yet, so a vector of 4 columns is appended with zeros and component 2
    // is set to 7.
    block.SetFloatComponent(kBlockTestName, 7.0f, 4, 2);
    ASSERT_EQ(block.GetPropertyCount(), 1u);
    EXPECT_EQ(block.GetProperties()[0].columns, 4);
    EXPECT_EQ(BlockWords(block), (std::vector<float>{0, 0, 7, 0}));

    float matrix[16];
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(i);
    block.AddPropertyMatrix(kBlockTestOther, matrix);
    block.AddPropertyFloat(kBlockTestOther + 1, 5.0f);
    // The references are taken after the appends above and not used after the one further down,
    // since growing the record array can move its elements.
    const MaterialPropertyBlockProperty& m = block.GetProperties()[1];
    const MaterialPropertyBlockProperty& f = block.GetProperties()[2];
    EXPECT_EQ(m.rows, 4);
    EXPECT_EQ(m.columns, 4);
    EXPECT_EQ(m.arraySize, 1);
    EXPECT_EQ(f.offset, m.offset + 16);
    // Four words for the vector, 16 for the matrix and one for the float make 21.
    EXPECT_EQ(block.GetValueCount(), 21u);

    // reads match rows and columns: a float is no vector, a vector no float
    EXPECT_EQ(block.GetVector(kBlockTestOther + 1), nullptr);
    EXPECT_EQ(block.GetFloat(kBlockTestName), nullptr);
    EXPECT_EQ(*block.FindValues(kBlockTestOther, 4, 4), 0.0f);
    EXPECT_EQ(block.FindValues(kBlockTestOther, 1, 4), nullptr);

    // adding never looks: a second record of the name is stored, reads see the first
    block.AddPropertyFloat(kBlockTestOther + 1, 6.0f);
    EXPECT_EQ(block.GetPropertyCount(), 4u);
    EXPECT_EQ(*block.GetFloat(kBlockTestOther + 1), 5.0f);
}

TEST(MaterialPropertyBlockTest, HashFollowsEveryWordAndEmptyIsTheStartUpValue)
{
    // Sets the value that GetEmptyHash answers, so it has to run before the comparisons with it.
    MaterialPropertyBlock::InitEmptyHash();
    MaterialPropertyBlock empty;
    EXPECT_EQ(empty.GetHash(), MaterialPropertyBlock::GetEmptyHash());
    EXPECT_EQ(empty.ComputeHash(), MaterialPropertyBlock::GetEmptyHash());
    EXPECT_EQ(MaterialPropertyBlock::GetEmptyHash(), MurmurHash2(nullptr, 0, kMurmurSeedPropertyValues));

    MaterialPropertyBlock block;
    const float vector[4] = {1, 2, 3, 4};
    block.AddPropertyVector(kBlockTestName, vector);
    block.AddPropertyFloat(kBlockTestOther, 5.0f);
    const uint32_t base = block.ComputeHash();
    EXPECT_NE(base, MaterialPropertyBlock::GetEmptyHash());
    // Words 0 to 3 are the vector and word 4 is the float; changing any one of them must change
    // the hash.
    for (int word = 0; word < 5; ++word)
    {
        // Each pass starts from a fresh copy, so just one word differs from the base.
        MaterialPropertyBlock changed(block);
        EXPECT_EQ(changed.ComputeHash(), base) << word;
        if (word < 4)
            changed.SetFloatComponent(kBlockTestName, 99.0f, 4, word);
        else
            changed.SetFloat(kBlockTestOther, 99.0f);
        EXPECT_NE(changed.ComputeHash(), base) << word;
        // GetHash answers the stored result of the ComputeHash call above, with no change to the
        // block in between.
        EXPECT_EQ(changed.GetHash(), changed.ComputeHash());
    }

    block.Clear();
    EXPECT_EQ(block.GetPropertyCount(), 0u);
    EXPECT_EQ(block.ComputeHash(), MaterialPropertyBlock::GetEmptyHash());
}

TEST(MaterialPropertyBlockTest, ColoursConvertInALinearProjectOnly)
{
    const ColorRGBAf half(0.5f, 0.5f, 0.5f, 0.5f);
    {
        BlockColorSpaceScope linear(true);
        MaterialPropertyBlock block;
        block.AddPropertyColor(kBlockTestName, half);
        const float* stored = block.GetVector(kBlockTestName);
        // The sRGB curve takes 0.5 to ((0.5 + 0.055) / 1.055) ^ 2.4, about 0.214.
        EXPECT_NEAR(stored[0], 0.214f, 1e-3f);
        EXPECT_NEAR(stored[2], 0.214f, 1e-3f);
        EXPECT_EQ(stored[3], 0.5f); // alpha is not a colour channel
        ColorRGBAf back;
        // GetColor applies the reverse conversion, so callers get back the colour they put in,
        // within rounding.
        ASSERT_TRUE(block.GetColor(kBlockTestName, back));
        EXPECT_NEAR(back.r, 0.5f, 1e-4f);
        EXPECT_EQ(back.a, 0.5f);

        // above 1 the plain exponent 2.2 applies
        block.AddPropertyColor(kBlockTestOther, ColorRGBAf(1.5f, 0.0f, 0.0f, 1.0f));
        EXPECT_FLOAT_EQ(block.GetVector(kBlockTestOther)[0], std::pow(1.5f, 2.2f));

        // the animated component converts alpha too
        block.SetColorComponent(kBlockTestName, 0.5f, 4, 3);
        // Component 3 is alpha. AddPropertyColor left it at 0.5, but the single component call
        // converts whichever component it is given.
        EXPECT_NEAR(block.GetVector(kBlockTestName)[3], 0.214f, 1e-3f);
    }
    {
        BlockColorSpaceScope gamma(false);
        MaterialPropertyBlock block;
        block.AddPropertyColor(kBlockTestName, half);
        // In gamma space the values are stored as given, so exact comparison is right here.
        EXPECT_EQ(block.GetVector(kBlockTestName)[0], 0.5f);
        block.SetColorComponent(kBlockTestName, 0.25f, 4, 1);
        EXPECT_EQ(block.GetVector(kBlockTestName)[1], 0.25f);
        ColorRGBAf back;
        ASSERT_TRUE(block.GetColor(kBlockTestName, back));
        EXPECT_EQ(back, ColorRGBAf(0.5f, 0.25f, 0.5f, 0.5f));
        // A name that is not stored makes GetColor return false.
        EXPECT_FALSE(block.GetColor(kBlockTestOther, back));
    }
}

TEST(MaterialPropertyBlockTest, DeviceWalkReadsWholeVectorsInsideTheBlock)
{
    BlockHooksScope hooks;
    MaterialPropertyBlock block;
    float matrix[16] = {};
    matrix[0] = 2.0f;
    block.AddPropertyMatrix(kBlockTestName, matrix);
    block.AddPropertyTexture(kBlockTestOther, 2, 77);
    // last, so a vector read of it runs past the value words
    block.AddPropertyFloat(kBlockTestOther + 1, 3.0f);

    ASSERT_EQ(EngineGetMaterialPropertyCount(block), 3);
    MaterialBlockProperty p;
    ASSERT_TRUE(EngineGetMaterialProperty(block, 0, &p));
    EXPECT_EQ(p.nameID, kBlockTestName);
    EXPECT_EQ(p.rows, 4);
    EXPECT_FALSE(p.isTexture);
    EXPECT_EQ(p.value[0], 2.0f);
    ASSERT_TRUE(EngineGetMaterialProperty(block, 1, &p));
    EXPECT_TRUE(p.isTexture);
    EXPECT_EQ(p.texture, 77u);
    EXPECT_EQ(p.textureDimension, 2);
    ASSERT_TRUE(EngineGetMaterialProperty(block, 2, &p));
    EXPECT_EQ(p.rows, 1);
    // The values are 16 words of matrix, one of texture ID and one float, so the float is word 17
    // and a vector read covers words 17 to 20. The three words past the end must be readable and
    // zero.
    EXPECT_EQ(std::vector<float>(p.value, p.value + 4), (std::vector<float>{3, 0, 0, 0}));
    // Index 3 equals the count and -1 lies below the range; both are refused with false.
    EXPECT_FALSE(EngineGetMaterialProperty(block, 3, &p));
    EXPECT_FALSE(EngineGetMaterialProperty(block, -1, &p));
}

TEST(MaterialPropertyBlockTest, DeviceRebuildsABlockFromVectorsMatricesAndTextures)
{
    BlockHooksScope hooks;
    const float vector[4] = {1, 2, 3, 4};
    float matrix[16] = {};
    matrix[15] = 1.0f;
    MaterialBlockProperty properties[4];
    properties[0].nameID = kBlockTestName;
    // Rows is left at its default here, which gives a vector; setting it to 4 below makes a
    // matrix.
    properties[0].value = vector;
    properties[1].nameID = kBlockTestOther;
    properties[1].rows = 4;
    properties[1].value = matrix;
    properties[2].nameID = kBlockTestOther + 1;
    properties[2].isTexture = true;
    properties[2].texture = 12;
    properties[2].textureDimension = 4;
    properties[3].nameID = kBlockTestOther + 2; // its words were missing from the stream
    MaterialPropertyBlock* block = EngineCreateMaterialPropertyBlock(properties, 4);
    ASSERT_NE(block, nullptr);
    // The fourth entry has neither a value pointer nor a texture, so it is left out and three of
    // the four are stored.
    ASSERT_EQ(block->GetPropertyCount(), 3u);
    EXPECT_EQ(block->GetVector(kBlockTestName)[3], 4.0f);
    EXPECT_EQ(block->FindValues(kBlockTestOther, 4, 4)[15], 1.0f);
    MaterialBlockProperty texture;
    ASSERT_TRUE(EngineGetMaterialProperty(*block, 2, &texture));
    EXPECT_EQ(texture.texture, 12u);
    EXPECT_EQ(texture.textureDimension, 4);
    // The block was made by the engine hook, so it is given back through the matching one.
    EngineDestroyMaterialPropertyBlock(block);
}

TEST(MaterialPropertyBlockTest, ForeignArraysAreCopiedBeforeTheyChange)
{
    BlockHooksScope hooks;
    // The last field of a record is its offset in the value words: the vector takes words 0 to 3
    // and the float word 4.
    MaterialPropertyBlockProperty records[2] = {{kBlockTestName, 1, 4, 0, 0, 1, 0}, {kBlockTestOther, 1, 1, 0, 0, 1, 4}};
    float values[5] = {1, 2, 3, 4, 5};
    {
        // The block reads the caller's arrays in place, so they must outlive it or its first
        // change.
        MaterialPropertyBlock block(records, 2, values, 5);
        EXPECT_EQ(block.GetVector(kBlockTestName)[1], 2.0f);
        // the trailing float reads as a whole vector without leaving memory
        MaterialBlockProperty p;
        ASSERT_TRUE(EngineGetMaterialProperty(block, 1, &p));
        EXPECT_EQ(p.value[0], 5.0f);
        EXPECT_EQ(p.value[3], 0.0f);

        // The first change makes the block copy the arrays for itself; the append then grows the
        // copy. The caller's arrays keep their contents, as checked after the block is gone.
        block.SetFloat(kBlockTestOther, 9.0f);
        block.AddPropertyFloat(kBlockTestOther + 1, 6.0f);
        EXPECT_EQ(*block.GetFloat(kBlockTestOther), 9.0f);
        EXPECT_EQ(block.GetPropertyCount(), 3u);
    }
    EXPECT_EQ(values[4], 5.0f);
    EXPECT_EQ(records[1].nameIndex, kBlockTestOther);

    // a record pointing outside the words is skipped, never read
    MaterialPropertyBlockProperty broken[1] = {{kBlockTestName, 1, 4, 0, 0, 1, 3}};
    MaterialPropertyBlock block(broken, 1, values, 5);
    MaterialBlockProperty p;
    EXPECT_FALSE(EngineGetMaterialProperty(block, 0, &p));
    EXPECT_EQ(block.GetVector(kBlockTestName), nullptr);
}

TEST(MaterialPropertyBlockTest, CopiesAreIndependent)
{
    MaterialPropertyBlock block;
    block.AddPropertyFloat(kBlockTestName, 1.0f);
    // The hash is computed before copying, so the comparison shows that a copy carries the stored
    // hash with it.
    block.ComputeHash();
    MaterialPropertyBlock copy(block);
    EXPECT_EQ(copy.GetHash(), block.GetHash());
    copy.SetFloat(kBlockTestName, 2.0f);
    EXPECT_EQ(*block.GetFloat(kBlockTestName), 1.0f);
    // Assignment replaces the block's contents, and assigning an empty block below leaves no
    // properties behind.
    block = copy;
    EXPECT_EQ(*block.GetFloat(kBlockTestName), 2.0f);
    block = MaterialPropertyBlock();
    EXPECT_EQ(block.GetPropertyCount(), 0u);
}

namespace
{
// Counts the blocks served to the shader label, where the blocks keep their arrays (a growth of
// one of them is a new block and a copy).
class BlockRequestCounter : public LabelRecorder
{
public:
    BlockRequestCounter() : LabelRecorder(kMemShader, "BLOCK_REQUEST_COUNTER") {}
    // Counts the request and passes it on to the base class, which does the real allocation.
    void* Allocate(size_t size, int alignment) override
    {
        ++requests;
        return LabelRecorder::Allocate(size, alignment);
    }
    int requests = 0;
};
} // namespace

// The renderers' blocks are built anew for every object of every frame (the batch's light and
// reflection probe vectors among them): a block that grows by one property at a time takes a
// few growths in all, not one per property, and once grown a cleared block takes none.
TEST(MaterialPropertyBlockTest, AppendingGrowsTheArraysAFewTimesNotOncePerProperty)
{
    InitializeMainThreadAllocators();
    BlockRequestCounter counter;
    // Declared after the counter, so it is destroyed first and its arrays are released while the
    // counter still exists.
    MaterialPropertyBlock block;
    constexpr int kVectors = 64;
    // The first round grows the arrays from nothing; the second fills the same block again after
    // Clear and must fit in the storage it kept.
    for (int round = 0; round < 2; ++round)
    {
        block.Clear();
        // The count restarts after Clear, so it covers the appends alone.
        counter.requests = 0;
        for (int i = 0; i < kVectors; ++i)
        {
            const float vector[4] = {float(i), 1.0f, 2.0f, 3.0f};
            block.AddPropertyVector(kBlockTestName + i, vector);
        }
        // The limit of 16 covers the record and value arrays together. Growing by one property at
        // a time would take at least 64 requests, while doubling needs only a few for each array.
        if (round == 0)
            EXPECT_LE(counter.requests, 16) << kVectors << " vectors appended one at a time";
        else
            EXPECT_EQ(counter.requests, 0) << "the cleared block keeps its storage";
        ASSERT_EQ(block.GetPropertyCount(), size_t(kVectors));
        for (int i = 0; i < kVectors; ++i)
            ASSERT_EQ(block.GetVector(kBlockTestName + i)[0], float(i));
        // The readable count is the 256 value words plus three more, which let a vector read that
        // starts at the last word stay inside the storage.
        EXPECT_EQ(block.GetReadableValueCount(), size_t(4 * kVectors + 3));
    }
}
