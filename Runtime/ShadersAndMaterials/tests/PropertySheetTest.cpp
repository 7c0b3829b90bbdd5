// Property sheets on a device's built-in block: values of each kind, the derived vectors of a
// texture property (in the sheet or in the device's slots), the dimension check, tiling, copies,
// and the lifetimes of environments against their textures.
#include "Runtime/ShadersAndMaterials/PropertySheet.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsResources/TextureDecodeValues.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ShadersAndMaterials/TexEnv.h"
#include "Runtime/ShadersAndMaterials/tests/ShaderPropertyTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Reciprocals of the 64 by 32 texture that several tests bind. They are the x and y of its texel
// size vector, with the plain sizes in z and w.
constexpr float kTexel64 = 1.0f / 64.0f;
constexpr float kTexel32 = 1.0f / 32.0f;

// Takes a pointer because a sheet lookup gives null for an absent vector. The ASSERT leaves this
// helper before the null is read, but the calling test carries on.
void ExpectVector(const Vector4f* v, float x, float y, float z, float w)
{
    ASSERT_NE(v, nullptr);
    EXPECT_FLOAT_EQ(v->x, x);
    EXPECT_FLOAT_EQ(v->y, y);
    EXPECT_FLOAT_EQ(v->z, z);
    EXPECT_FLOAT_EQ(v->w, w);
}

// The device is made first and gone last: a sheet must not outlive the block it resolved against.
class PropertySheetTest : public testing::Test
{
protected:
    // Runs before the fixture's members are destroyed, so the textures go while m_Sheet may still
    // have them bound. That relies on a dying texture clearing the environments that refer to it.
    // The sheet is then destroyed before the device, being declared after it.
    void TearDown() override
    {
        for (SheetTestTexture* texture : m_Textures)
            DestroySingleObject(texture);
    }
    // The fixture owns the texture from here on, so a test must not destroy it itself. The
    // dimension numbers follow the cases further down: 2 is a 2D texture, 3 a 3D one and 4 a
    // cubemap.
    SheetTestTexture* MakeTexture(int width, int height, int dimension = 2)
    {
        m_Textures.push_back(NewSheetTestTexture(width, height, dimension));
        return m_Textures.back();
    }
    const Vector4f* Vec(const char* name) const { return m_Sheet.FindVector(FastPropertyName(name).index); }
    // Returns a reference into the device's own parameter block, so a test can plant a value there
    // as well as read one. The registry is initialized before the name is looked up.
    Vector4f& Slot(const char* name)
    {
        int index = -1;
        FastPropertyName::InitializeRegistry();
        EXPECT_TRUE(FindBuiltinVectorParam(name, &index)) << name;
        return m_Device.GetBuiltinParamValues().GetVector(index);
    }

    ShaderPropertyTestDevice m_Device;
    std::vector<SheetTestTexture*> m_Textures;
    ShaderLab::PropertySheet m_Sheet;
};

// A null texture still creates the environment and its neutral vectors: tiling 1, 1 with no
// offset, texel size all ones, and the default decode pair 1, 0.01. Those are the three entries
// counted in the vector map.
TEST_F(PropertySheetTest, ATextureOnAnEmptySheetCreatesItsDerivedVectors)
{
    ShaderLab::TexEnv* env = m_Sheet.SetTexture(FastPropertyName("_MainTex"), nullptr);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->m_OwnerSheet, &m_Sheet);
    EXPECT_EQ(env->m_PropertyDimension, ShaderLab::kTexEnvDimAny);
    ExpectVector(Vec("_MainTex_ST"), 1, 1, 0, 0);
    ExpectVector(Vec("_MainTex_TexelSize"), 1, 1, 1, 1);
    ExpectVector(Vec("_MainTex_HDR"), 1, 0.01f, 0, 0);
    EXPECT_EQ(m_Sheet.GetVectorsMap().size(), 3u);
    EXPECT_TRUE(m_Sheet.HasProperty(FastPropertyName("_MainTex")));
    // The same property again makes no second environment.
    EXPECT_EQ(m_Sheet.SetTexture(FastPropertyName("_MainTex"), nullptr), env);
}

// The tiling vector is the environment's scale times the texture's own UV scale. The environment
// is still at 1, 1 here, so the texture's 0.5, 0.25 shows through unchanged.
TEST_F(PropertySheetTest, BindingATextureWritesTexelSizeTilingAndDecode)
{
    SheetTestTexture* texture = MakeTexture(64, 32);
    texture->SetUVScaleAndNotify(0.5f, 0.25f);
    texture->SetUsageAndColorSpace(2, 0);
    ShaderLab::TexEnv* env = m_Sheet.SetTexture(FastPropertyName("_MainTex"), texture);
    ExpectVector(Vec("_MainTex_TexelSize"), kTexel64, kTexel32, 64, 32);
    ExpectVector(Vec("_MainTex_ST"), 0.5f, 0.25f, 0, 0);
    // The expected decode comes from the shared function, called with the usage and colour space
    // just given to the texture, so this checks that the sheet passes them on and not the numbers
    // themselves.
    Vector4f decode;
    GetTextureHDRDecodeValues(decode, 2, 0, 1.0f);
    ExpectVector(Vec("_MainTex_HDR"), decode.x, decode.y, decode.z, decode.w);
    EXPECT_EQ(env->m_TextureID, texture->GetTextureID());
    EXPECT_EQ(env->m_Dimension, 2);
    // The texture lists environments, not sheets. This back reference is how a later change to the
    // texture finds the vectors it has to update.
    ASSERT_EQ(texture->GetTexEnvUserCount(), 1);
    EXPECT_EQ(texture->GetTexEnvUser(0), env);

    // Unbinding falls back to no texture and leaves the texture's list.
    m_Sheet.SetTexture(FastPropertyName("_MainTex"), nullptr);
    EXPECT_EQ(texture->GetTexEnvUserCount(), 0);
    ExpectVector(Vec("_MainTex_TexelSize"), 1, 1, 1, 1);
    ExpectVector(Vec("_MainTex_ST"), 1, 1, 0, 0);
}

// Setting an offset on a texture property that does not exist yet creates it around the vector
// already present. The offset call writes z and w alone, so 2, 3, 4, 5 becomes 2, 3, 0.5, 0.25.
// The count stays at three because the existing tiling entry is adopted, with texel size and
// decode added beside it.
TEST_F(PropertySheetTest, AnEarlierTilingVectorIsTheEntryTheTexturePropertyUses)
{
    m_Sheet.SetVector(FastPropertyName("_MainTex_ST"), Vector4f(2, 3, 4, 5));
    m_Sheet.SetTextureOffset(FastPropertyName("_MainTex"), 0.5f, 0.25f);
    ExpectVector(Vec("_MainTex_ST"), 2, 3, 0.5f, 0.25f);
    EXPECT_EQ(m_Sheet.GetVectorsMap().size(), 3u);
    const ShaderLab::PropertySheet::TextureProperty* property =
        m_Sheet.FindTextureProperty(FastPropertyName("_MainTex").index);
    ASSERT_NE(property, nullptr);
    // The property holds the address of the map entry itself. Writes through the property and
    // lookups by name must therefore reach the same vector.
    EXPECT_EQ(property->scaleOffsetValue, Vec("_MainTex_ST"));
    // The next binding rewrites it from the environment.
    m_Sheet.SetTexture(FastPropertyName("_MainTex"), MakeTexture(8, 8));
    // The environment's scale was never set and is still 1, 1, so the 2, 3 written directly into
    // the vector is lost. The offset survives because it went through the environment.
    ExpectVector(Vec("_MainTex_ST"), 1, 1, 0.5f, 0.25f);
}

// When a derived name is one of the device's built-in parameters, its value goes to the device's
// slot and the sheet keeps no entry for it. A lookup in the sheet then gives null, which is the
// expected answer here.
TEST_F(PropertySheetTest, ABuiltinNamedTextureWritesTheDeviceSlotsAndAddsNoVector)
{
    // A value that no binding would produce, so the check below proves the slot was really
    // written.
    Slot("white_TexelSize") = Vector4f(9, 9, 9, 9);
    SheetTestTexture* texture = MakeTexture(64, 32);
    m_Sheet.SetTexture(FastPropertyName("white"), texture);
    // Only the tiling vector, which has no built-in slot, is the sheet's own.
    ASSERT_EQ(m_Sheet.GetVectorsMap().size(), 1u);
    ExpectVector(Vec("white_ST"), 1, 1, 0, 0);
    EXPECT_EQ(Vec("white_TexelSize"), nullptr);
    EXPECT_EQ(Vec("white_HDR"), nullptr);
    const Vector4f& texel = Slot("white_TexelSize");
    ExpectVector(&texel, kTexel64, kTexel32, 64, 32);
    ExpectVector(&Slot("white_HDR"), 1, 0.01f, 0, 0);
    // Tiling still goes to the sheet, since this part has no built-in slot: the scale of 2, 2
    // lands in white_ST.
    m_Sheet.SetTextureScale(FastPropertyName("white"), 2, 2);
    ExpectVector(Vec("white_ST"), 2, 2, 0, 0);
}

// The declared and bound dimension numbers, with the exact messages expected in order. An empty
// list means the binding must log nothing.
struct DimensionCase
{
    int declared;
    int bound;
    std::vector<std::string> errors;
};

class PropertySheetDimensionTest : public PropertySheetTest, public testing::WithParamInterface<DimensionCase>
{
};

// The mismatch is reported but not refused: the environment takes the texture, its id and its real
// dimension in every case.
TEST_P(PropertySheetDimensionTest, AMismatchLogsBothTextsAndTheTextureStaysBound)
{
    const DimensionCase& c = GetParam();
    ShaderLab::TexEnv* env = m_Sheet.SetTexture(FastPropertyName("_Declared"), nullptr);
    // Binding null left the property accepting any dimension, so the declared one is written
    // straight into the environment before the real texture is bound.
    env->m_PropertyDimension = c.declared;
    SheetTestTexture* texture = MakeTexture(16, 16, c.bound);
    // Created after the setup calls, just ahead of the binding whose messages are compared.
    ShaderLogRecorder log;
    m_Sheet.SetTexture(FastPropertyName("_Declared"), texture);
    EXPECT_EQ(ShaderLogRecorder::Errors(), c.errors);
    EXPECT_EQ(env->GetTexture(), texture);
    EXPECT_EQ(env->m_TextureID, texture->GetTextureID());
    EXPECT_EQ(env->m_Dimension, c.bound);
}

// In the first case a cubemap (4) meets a 2D property (2) and logs twice, once without and once
// with the property's name. A declared 5 takes the cubemap silently, and so does an equal pair
// such as 2 and 2.
INSTANTIATE_TEST_SUITE_P(
    Dimensions, PropertySheetDimensionTest,
    testing::Values(DimensionCase{2, 4,
                                  {"Error assigning cubemap texture to 2D texture property: Dimensions must match",
                                   "Error assigning cubemap texture to 2D texture property '_Declared': Dimensions "
                                   "must match"}},
                    DimensionCase{4, 3,
                                  {"Error assigning 3D texture to cubemap texture property: Dimensions must match",
                                   "Error assigning 3D texture to cubemap texture property '_Declared': Dimensions "
                                   "must match"}},
                    DimensionCase{5, 4, {}}, DimensionCase{2, 2, {}}));

TEST_F(PropertySheetTest, ValuesOfEachKind)
{
    // Writing one component of an absent vector creates it with zeros elsewhere, giving 0, 0, 5,
    // 0. The next write changes x alone and must keep the 5.
    m_Sheet.SetVectorComponent(FastPropertyName("_Missing"), 2, 5.0f);
    ExpectVector(Vec("_Missing"), 0, 0, 5, 0);
    m_Sheet.SetVectorComponent(FastPropertyName("_Missing"), 0, 1.0f);
    ExpectVector(Vec("_Missing"), 1, 0, 5, 0);
    m_Sheet.SetFloat(FastPropertyName("_Cutoff"), 0.5f);
    // A second write to the same name replaces the value; the lookup below must find 0.25 and not
    // 0.5.
    m_Sheet.SetFloat(FastPropertyName("_Cutoff"), 0.25f);
    ASSERT_NE(m_Sheet.FindFloat(FastPropertyName("_Cutoff").index), nullptr);
    EXPECT_EQ(*m_Sheet.FindFloat(FastPropertyName("_Cutoff").index), 0.25f);
    // Each element holds its own index, so a shifted or transposed copy would show: element 13
    // must read back as 13.
    Matrix4x4f matrix;
    for (int i = 0; i < 16; ++i)
        matrix.m_Data[i] = float(i);
    m_Sheet.SetMatrix(FastPropertyName("_Matrix"), matrix);
    ASSERT_NE(m_Sheet.FindMatrix(FastPropertyName("_Matrix").index), nullptr);
    EXPECT_EQ(m_Sheet.FindMatrix(FastPropertyName("_Matrix").index)->m_Data[13], 13.0f);
    EXPECT_TRUE(m_Sheet.HasProperty(FastPropertyName("_Matrix")));
    EXPECT_FALSE(m_Sheet.HasProperty(FastPropertyName("_Nothing")));
    // Marks a name as a colour. The mark is separate from the stored values, as no vector has been
    // set for _Color at this point.
    m_Sheet.AddColorProperty(FastPropertyName("_Color"));
    EXPECT_TRUE(m_Sheet.IsColorProperty(FastPropertyName("_Color")));
    EXPECT_FALSE(m_Sheet.IsColorProperty(FastPropertyName("_Cutoff")));
    // Ids order as signed numbers: matrix and texture ids have the top bit set and sort first.
    m_Sheet.SetFloat(FastPropertyName("_Time"), 1.0f);
    m_Sheet.SetFloat(FastPropertyName("bump"), 1.0f);
    // The float map now holds _Cutoff, _Time and bump. With bump first and _Time last, the
    // ordinary name _Cutoff has to sort between them. Code that walks these maps depends on this
    // order.
    EXPECT_EQ(m_Sheet.GetFloatsMap().begin()->first, FastPropertyName("bump").index);
    EXPECT_EQ(m_Sheet.GetFloatsMap().rbegin()->first, FastPropertyName("_Time").index);
}

TEST_F(PropertySheetTest, TilingSettersSnapTheEnvironmentAndWriteTheTilingVector)
{
    SheetTestTexture* texture = MakeTexture(8, 8);
    texture->SetUVScaleAndNotify(0.5f, 2.0f);
    ShaderLab::TexEnv* env = m_Sheet.SetTexture(FastPropertyName("_Tiled"), texture);
    // Scale is snapped to exactly 1 when both components are close to it. With y at 3 nothing
    // snaps, so x keeps 1.0000005 and the vector becomes that times 0.5, and 3 times 2. In the
    // second call both are within the tolerance and both become 1.
    m_Sheet.SetTextureScale(FastPropertyName("_Tiled"), 1.0000005f, 3.0f);
    // Compared exactly on purpose: EXPECT_FLOAT_EQ allows four units in the last place, too wide
    // to tell this value from 1.
    EXPECT_EQ(env->m_Scale[0], 1.0000005f);
    ExpectVector(Vec("_Tiled_ST"), 1.0000005f * 0.5f, 6.0f, 0, 0);
    m_Sheet.SetTextureScale(FastPropertyName("_Tiled"), 1.0000005f, 0.9999995f);
    EXPECT_EQ(env->m_Scale[0], 1.0f);
    EXPECT_EQ(env->m_Scale[1], 1.0f);
    // Words number the four tiling values in vector order, so 1 is the y scale and 3 the y offset.
    // The texture's y scale of 2 turns the 4 into 8, while the offset is not multiplied.
    m_Sheet.SetTextureWord(FastPropertyName("_Tiled"), 1, 4.0f);
    m_Sheet.SetTextureWord(FastPropertyName("_Tiled"), 3, 0.75f);
    EXPECT_EQ(env->m_Scale[1], 4.0f);
    EXPECT_EQ(env->m_Offset[1], 0.75f);
    EXPECT_FLOAT_EQ(Vec("_Tiled_ST")->y, 8.0f);
    EXPECT_FLOAT_EQ(Vec("_Tiled_ST")->w, 0.75f);

    // A texture's later UV-scale change reaches the sheet's tiling vector and its owner.
    PropertySheetChangeRecord record;
    m_Sheet.SetOwnerNotification(&record);
    // With the texture's scale back at 1, the vector equals the environment's own values: y falls
    // from 8 to 4. The owner is told once, although the sheet itself was not called.
    texture->SetUVScaleAndNotify(1.0f, 1.0f);
    EXPECT_EQ(record.changed, 1);
    ExpectVector(Vec("_Tiled_ST"), env->m_Scale[0], 4.0f, env->m_Offset[0], 0.75f);
    record.changed = 0;
    // The mip bias appears in none of the derived vectors, yet the owner must still hear of it,
    // because the environment keeps a copy.
    texture->SetMipMapBias(-0.5f);
    EXPECT_EQ(record.changed, 1);
    EXPECT_EQ(env->m_MipBias, -0.5f);
}

// This route stores the four numbers as given, without snapping: the offset 1e-7 has to arrive as
// 1e-7 and not as 0.
TEST_F(PropertySheetTest, ScaleOffsetAndRawIDBindings)
{
    SheetTestTexture* texture = MakeTexture(64, 32);
    ShaderLab::TexEnv* env =
        m_Sheet.SetTextureWithScaleOffset(FastPropertyName("_Saved"), texture, 2.0f, 1.0000001f, 1e-7f, 0.5f);
    ExpectVector(Vec("_Saved_ST"), 2.0f, 1.0000001f, 1e-7f, 0.5f);
    ExpectVector(Vec("_Saved_TexelSize"), kTexel64, kTexel32, 64, 32);
    EXPECT_EQ(env->GetTexture(), texture);

    // Binds a bare texture id with no texture object behind it, so the caller supplies what the
    // object would have: size 128 by 64, its reciprocals, and a UV scale of 0.5, 1. GetTexture
    // stays null, and the decode vector takes its default.
    ShaderLab::TexEnv* raw =
        m_Sheet.SetTextureWithID(FastPropertyName("_CameraDepthTexture"), 77, 128, 64, 1 / 128.0f, 1 / 64.0f, 0.5f, 1);
    EXPECT_EQ(raw->m_TextureID, 77u);
    EXPECT_EQ(raw->m_Dimension, 2);
    EXPECT_EQ(raw->GetTexture(), nullptr);
    ExpectVector(Vec("_CameraDepthTexture_ST"), 0.5f, 1, 0, 0);
    ExpectVector(Vec("_CameraDepthTexture_TexelSize"), 1 / 128.0f, 1 / 64.0f, 128, 64);
    ExpectVector(Vec("_CameraDepthTexture_HDR"), 1, 0.01f, 0, 0);
    // Id 0 counts as no texture. The 128 by 64 passed along is ignored and the texel size returns
    // to all ones.
    m_Sheet.SetTextureWithID(FastPropertyName("_CameraDepthTexture"), 0, 128, 64, 1, 1, 1, 1);
    EXPECT_EQ(raw->m_TextureID, 0u);
    ExpectVector(Vec("_CameraDepthTexture_TexelSize"), 1, 1, 1, 1);
}

// Uses one ordinary name and one built-in name, so the copy has to deal with both places a derived
// vector can live.
TEST_F(PropertySheetTest, ACopySharesNoEnvironmentAndHasNoOwnerNotification)
{
    SheetTestTexture* texture = MakeTexture(64, 32);
    PropertySheetChangeRecord record;
    m_Sheet.SetOwnerNotification(&record);
    m_Sheet.SetFloat(FastPropertyName("_F"), 3.0f);
    m_Sheet.AddColorProperty(FastPropertyName("_Color"));
    m_Sheet.SetTexture(FastPropertyName("_MainTex"), texture);
    m_Sheet.SetTexture(FastPropertyName("white"), texture);
    m_Sheet.SetTextureScale(FastPropertyName("_MainTex"), 2, 3);

    ShaderLab::PropertySheet copy(m_Sheet);
    EXPECT_EQ(copy.GetRefCount(), 1);
    // The owner belongs to the original. A copy that kept the pointer would report its own changes
    // to somebody else's record.
    EXPECT_EQ(copy.GetOwnerNotification(), nullptr);
    const int32_t id = FastPropertyName("_MainTex").index;
    ShaderLab::TexEnv* mine = m_Sheet.FindTexEnv(id);
    ShaderLab::TexEnv* theirs = copy.FindTexEnv(id);
    ASSERT_NE(theirs, nullptr);
    EXPECT_NE(theirs, mine);
    EXPECT_EQ(theirs->m_OwnerSheet, &copy);
    EXPECT_EQ(theirs->GetTexture(), texture);
    // Two properties in each of two sheets give four environments, each registered with the
    // texture separately.
    EXPECT_EQ(texture->GetTexEnvUserCount(), 4);
    EXPECT_EQ(*copy.FindFloat(FastPropertyName("_F").index), 3.0f);
    EXPECT_TRUE(copy.IsColorProperty(FastPropertyName("_Color")));
    const Vector4f* copiedST = copy.FindVector(FastPropertyName("_MainTex_ST").index);
    ExpectVector(copiedST, 2, 3, 0, 0);
    // The copied property must point at the copy's own vector. An address carried over from the
    // source would make later writes land in the wrong sheet.
    EXPECT_EQ(copy.FindTextureProperty(id)->scaleOffsetValue, copiedST);

    // Changing one leaves the other as it was.
    m_Sheet.SetTextureScale(FastPropertyName("_MainTex"), 5, 5);
    ExpectVector(copiedST, 2, 3, 0, 0);
    // The texture reaches both sheets. The copy still has its scale of 2, 3, so half of it gives
    // 1, 1.5, whatever the original was changed to.
    texture->SetUVScaleAndNotify(0.5f, 0.5f);
    ExpectVector(copiedST, 1, 1.5f, 0, 0);
    EXPECT_EQ(copy.GetMemorySize(), m_Sheet.GetMemorySize());
}

// The texture belongs to the fixture and outlives the inner sheet. Bound under two names it has
// two users, and both registrations must go with the sheet.
TEST_F(PropertySheetTest, DestroyingASheetLeavesItsTexturesWithoutUsers)
{
    SheetTestTexture* texture = MakeTexture(4, 4);
    {
        ShaderLab::PropertySheet sheet;
        sheet.SetTexture(FastPropertyName("_A"), texture);
        sheet.SetTexture(FastPropertyName("_B"), texture);
        ASSERT_EQ(texture->GetTexEnvUserCount(), 2);
    }
    EXPECT_EQ(texture->GetTexEnvUserCount(), 0);

    m_Sheet.SetTexture(FastPropertyName("_A"), texture);
    // Detaching unbinds the textures but keeps the environments, so the entry for _A is still
    // found and simply has no texture.
    m_Sheet.DetachTextures();
    EXPECT_EQ(texture->GetTexEnvUserCount(), 0);
    EXPECT_EQ(m_Sheet.FindTexEnv(FastPropertyName("_A").index)->GetTexture(), nullptr);
}

TEST_F(PropertySheetTest, DestroyingTheTextureFirstClearsTheBackReference)
{
    // Not made with MakeTexture, because the test destroys it itself and the fixture would destroy
    // it a second time.
    SheetTestTexture* texture = NewSheetTestTexture(4, 4);
    ShaderLab::TexEnv* env = m_Sheet.SetTexture(FastPropertyName("_Gone"), texture);
    ASSERT_EQ(env->GetTexture(), texture);
    DestroySingleObject(texture);
    EXPECT_EQ(env->GetTexture(), nullptr);
    // The sheet's destruction then touches no freed texture (the sanitizer would see it).
}

// An empty sheet reports exactly the size of its own record. The matrix must then add at least its
// 16 floats, 64 bytes where a float has four; map overhead may come on top, hence the lower bound.
TEST_F(PropertySheetTest, MemorySizeOfAnEmptySheetIsTheRecordAndGrowsPerEntry)
{
    EXPECT_EQ(m_Sheet.GetMemorySize(), sizeof(ShaderLab::PropertySheet));
    m_Sheet.SetFloat(FastPropertyName("_F"), 1.0f);
    const size_t withFloat = m_Sheet.GetMemorySize();
    EXPECT_GT(withFloat, sizeof(ShaderLab::PropertySheet));
    Matrix4x4f zero;
    std::fill(std::begin(zero.m_Data), std::end(zero.m_Data), 0.0f);
    m_Sheet.SetMatrix(FastPropertyName("_M"), zero);
    EXPECT_GE(m_Sheet.GetMemorySize() - withFloat, 16 * sizeof(float));
}

TEST_F(PropertySheetTest, ASharedSheetGoesWithItsLastReference)
{
    // Allocated on the heap because the last Release destroys the sheet. The count goes 1, 2, 1,
    // 0, and the texture's user count shows from outside whether the sheet is still alive, without
    // touching it after the end.
    auto* shared = ORVEX_NEW(ShaderLab::PropertySheet, kMemShader);
    SheetTestTexture* texture = MakeTexture(4, 4);
    shared->SetTexture(FastPropertyName("_MainTex"), texture);
    shared->AddRef();
    shared->Release();
    EXPECT_EQ(texture->GetTexEnvUserCount(), 1);
    shared->Release();
    EXPECT_EQ(texture->GetTexEnvUserCount(), 0);
}
} // namespace
