// The alphamaps and the generated base maps.
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/TerrainSystem/Internal/BaseMapBlend.h"
#include "Runtime/TerrainSystem/tests/TerrainTestSupport.h"

#include <cstdint>
#include <vector>

using namespace TerrainTest;

namespace
{
// Drives a small terrain's splat database through its builds and reads the resulting pixels back,
// then tests the blend routine on its own. A build combines the layer textures with weights held
// in the alphamaps, four layers to a map, one per colour channel. Layers and alphamaps are
// referenced by instance ID, so the fixture keeps the textures it makes in m_Textures until
// TearDown. The tests set the resolutions and layers first, then build through AfterLoad or
// RebuildBaseMap, and only then read pixels or log lines. The log is shared, so SetUp clears it,
// and one test clears it again between its stages.
class SplatDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearLog();
        FillFlatHeightmap(m_Data->GetHeightmap(), 1, 0, Vector3f(1, 1, 1));
    }
    void TearDown() override
    {
        // TearDown runs before the fixture's members are destroyed, so the terrain data still
        // exists while its textures go.
        for (Texture2D* texture : m_Textures)
            DestroyObject(texture);
    }
    SplatDatabase& splats() { return m_Data->GetSplatDatabase(); }
    Texture2D* Solid(int size, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        m_Textures.push_back(MakeSolidTexture(size, size, r, g, b, a));
        return m_Textures.back();
    }
    void AddLayer(Texture2D* texture)
    {
        SplatPrototype splat;
        // A null texture becomes instance ID 0, which gives a layer whose texture can't be found.
        splat.texture = PPtr<Texture2D>(texture != nullptr ? texture->GetInstanceID() : 0);
        splats().GetSplatPrototypes().push_back(splat);
    }
    // Needs a base map already built, since the pointer is used unchecked. The buffer is sized for
    // the whole of mip level 0.
    std::vector<ColorRGBA32> BasePixels()
    {
        Texture2D* map = splats().GetBuiltBaseMap();
        std::vector<ColorRGBA32> pixels(size_t(map->GetDataWidth()) * size_t(map->GetDataHeight()));
        map->GetPixels32(0, pixels.data(), int(pixels.size()));
        return pixels;
    }
    TerrainHolder m_Data;
    std::vector<Texture2D*> m_Textures;
};
} // namespace

TEST_F(SplatDatabaseTest, NoLayersGiveAWhiteBaseMapAndNoAlphamaps)
{
    splats().SetBaseMapResolution(16);
    splats().SetAlphamapResolution(8);
    splats().AfterLoad();
    EXPECT_TRUE(splats().GetAlphaTextureReferences().empty());
    ASSERT_NE(splats().GetBaseMap(), nullptr);
    for (const ColorRGBA32& p : BasePixels())
        ASSERT_EQ(p, ColorRGBA32(255, 255, 255, 255));
    EXPECT_FALSE(splats().IsDirty());
    Texture2D* base = splats().GetBaseMap();
    EXPECT_EQ(base->GetHideFlags(), 61);
}

TEST_F(SplatDatabaseTest, OneRedLayerAtFullWeightIs254)
{
    splats().SetBaseMapResolution(16);
    splats().SetAlphamapResolution(8);
    AddLayer(Solid(4, 255, 0, 0, 255));
    // The first alphamap is made with all weight on layer 0.
    splats().AfterLoad();
    ASSERT_EQ(splats().GetAlphaTextureReferences().size(), 1u);
    Texture2D* alpha = splats().GetAlphaTexture(0);
    ASSERT_NE(alpha, nullptr);
    EXPECT_STREQ(alpha->GetName(), "SplatAlpha 0");
    // Full weight is 255, not 256: (255 * 255) >> 8 = 65025 >> 8 = 254. Alpha goes through the
    // same product, so it comes out as 254 too.
    for (const ColorRGBA32& p : BasePixels())
        ASSERT_EQ(p, ColorRGBA32(254, 0, 0, 254));
}

TEST_F(SplatDatabaseTest, FiveLayersMakeTwoAlphamapsAndAMissingTextureSamplesWhite)
{
    splats().SetBaseMapResolution(8);
    splats().SetAlphamapResolution(4);
    // Four layers fill the first alphamap's channels; the fifth, with index 4, needs a second map.
    for (int i = 0; i < 4; ++i)
        AddLayer(Solid(4, 10, 20, 30, 255));
    AddLayer(nullptr);
    // Makes the maps before any base map build, so that the weights written below are the ones the
    // build reads.
    splats().EnsureAlphamapTextures();
    ASSERT_EQ(splats().GetAlphaTextureReferences().size(), 2u);
    EXPECT_STREQ(splats().GetAlphaTexture(1)->GetName(), "SplatAlpha 1");
    // All weight on layer 4: the second map's red channel.
    for (int i = 0; i < 2; ++i)
    {
        Texture2D* alpha = splats().GetAlphaTexture(i);
        // The 9s sit in the channels of layers 5 to 7, which don't exist, so they must add
        // nothing. Were they counted, or were layer 4 skipped for lack of a texture, the pixels
        // would not be 254.
        std::vector<ColorRGBA32> texels(16, i == 0 ? ColorRGBA32(0, 0, 0, 0) : ColorRGBA32(255, 9, 9, 9));
        alpha->SetPixels32(0, texels.data(), 16);
    }
    splats().RebuildBaseMap(false);
    EXPECT_EQ(CountLog("TerrainData is missing splat texture 4."), 1u);
    for (const ColorRGBA32& p : BasePixels())
        ASSERT_EQ(p, ColorRGBA32(254, 254, 254, 254));
}

TEST_F(SplatDatabaseTest, TheSpecularMetallicMapIsAQuarterOfTheBaseMap)
{
    splats().SetBaseMapResolution(1024);
    splats().SetAlphamapResolution(512);
    AddLayer(Solid(4, 255, 255, 255, 255));
    // The w of 1 makes the layer metallic; the three different values in x, y and z must then
    // leave no trace in the map.
    splats().GetSplatPrototypes()[0].specularMetallic = Vector4f(0.1f, 0.2f, 0.3f, 1.0f);
    splats().AfterLoad();
    Texture2D* specular = splats().GetSpecularMetallicMap();
    ASSERT_NE(specular, nullptr);
    // 1024 / 4 = 256 on each side.
    EXPECT_EQ(specular->GetDataWidth(), 256);
    EXPECT_EQ(specular->GetDataHeight(), 256);
    std::vector<ColorRGBA32> pixels(256 * 256);
    ASSERT_TRUE(specular->GetPixels32(0, pixels.data(), int(pixels.size())));
    // Metallic layers give (w, w, w, 1), blended as (c * 255) >> 8.
    EXPECT_EQ(pixels[1000], ColorRGBA32(254, 254, 254, 254));
}

TEST_F(SplatDatabaseTest, AlphamapSizesThatDisagree)
{
    // First map smaller than the setting: a warning, and the build goes on at its size.
    splats().SetBaseMapResolution(16);
    splats().SetAlphamapResolution(512);
    AddLayer(Solid(4, 255, 0, 0, 255));
    // Red 255 and the rest 0: all weight on layer 0, at half the size of the setting.
    Texture2D* small = Solid(256, 255, 0, 0, 0);
    splats().GetAlphaTextureReferences().push_back(PPtr<Texture2D>(small->GetInstanceID()));
    splats().RebuildBaseMap(false);
    EXPECT_EQ(CountLog("splatdatabase alphamap 0 texture size doesn't match alphamap resolution setting: please "
                       "resave the terrain asset."),
              1u);
    // The build has taken over the map's size as the new setting, which is why the next build
    // doesn't warn about map 0 again.
    EXPECT_EQ(splats().GetAlphamapResolution(), 256);
    EXPECT_EQ(BasePixels()[5], ColorRGBA32(254, 0, 0, 254));

    // A second map of another size: the mismatch error, then "is invalid", and its layers weigh 0.
    ClearLog();
    // Brings the total to five layers, so that a second alphamap is called for.
    for (int i = 0; i < 4; ++i)
        AddLayer(Solid(4, 0, 255, 0, 255));
    // White would give layer 4 full weight. If the map were accepted, its green would show up in
    // the pixel checked below.
    Texture2D* large = Solid(512, 255, 255, 255, 255);
    splats().GetAlphaTextureReferences().push_back(PPtr<Texture2D>(large->GetInstanceID()));
    splats().RebuildBaseMap(false);
    // Exactly two lines also shows that the resolution warning is not repeated, and it guards the
    // two index reads that follow.
    ASSERT_EQ(LogLines().size(), 2u);
    EXPECT_EQ(LogLines()[0], "splatdatabase alphamap 1 texture size doesn't match to other alphamap textures.");
    EXPECT_EQ(LogLines()[1], "splatdatabase alphamap 1 is invalid");
    EXPECT_EQ(BasePixels()[5], ColorRGBA32(254, 0, 0, 254));

    // A reference that resolves to nothing is null, then invalid.
    ClearLog();
    splats().GetAlphaTextureReferences()[1] = PPtr<Texture2D>(0);
    splats().RebuildBaseMap(false);
    EXPECT_EQ(CountLog("splatdatabase alphamap 1 is null"), 1u);
    EXPECT_EQ(CountLog("splatdatabase alphamap 1 is invalid"), 1u);
}

TEST_F(SplatDatabaseTest, AColourSpaceChangeRebuildsAtTheNextRequest)
{
    splats().SetBaseMapResolution(8);
    splats().SetAlphamapResolution(4);
    AddLayer(Solid(4, 200, 100, 50, 255));
    splats().AfterLoad();
    const int before = splats().GetColorSpace();
    // The switch below must be a real change; if the colour space were 1 already, nothing would
    // need a rebuild.
    ASSERT_NE(before, 1);
    SetActiveColorSpaceSource(+[] { return 1; });
    // Called for its side effect: the request itself notices the new colour space and rebuilds.
    splats().GetBaseMap();
    EXPECT_EQ(splats().GetColorSpace(), PlayerSettingsValue());
    EXPECT_NE(splats().GetColorSpace(), before);
    // The source is set through a free function and not on the fixture, so it must be put back.
    // The checks above are EXPECTs, which carry on after a failure, so this line is still reached.
    SetActiveColorSpaceSource(nullptr);
    splats().GetBaseMap();
    EXPECT_EQ(splats().GetColorSpace(), before);
}

TEST_F(SplatDatabaseTest, AMaterialFlagChangeMarksTheMapsDirty)
{
    splats().SetBaseMapResolution(8);
    splats().SetAlphamapResolution(4);
    splats().AfterLoad();
    EXPECT_FALSE(splats().IsDirty());
    // Setting true leaves the maps clean and setting false dirties them: the flag starts out true,
    // and only a changed value counts.
    splats().SetMaterialRequiresMetallic(true);
    EXPECT_FALSE(splats().IsDirty());
    splats().SetMaterialRequiresMetallic(false);
    EXPECT_TRUE(splats().IsDirty());
    splats().UpdateBaseMapIfDirty();
    EXPECT_FALSE(splats().IsDirty());
}

TEST(BaseMapBlendTest, TwoChannelsAtOnceMatchThePerChannelRule)
{
    BaseMapLayerSampler layer;
    layer.texels = {PackRGBA(255, 128, 7, 200)};
    const uint8_t weights[] = {255, 128, 1, 0};
    uint32_t out[4];
    for (int i = 0; i < 4; ++i)
    {
        // One texel, one layer and one weight isolate the rounding. Weight 128 turns 255, 128, 7,
        // 200 into 127, 64, 3, 100; weight 1 turns them all into 0, since 255 >> 8 is 0.
        BlendBaseMap8(&out[i], 1, &layer, 1, &weights[i], 1);
        const uint32_t w = weights[i];
        EXPECT_EQ(out[i], PackRGBA((255 * w) >> 8, (128 * w) >> 8, (7 * w) >> 8, (200 * w) >> 8));
    }
}

// A whole map of several tiled layers (row widths not a multiple of four, alphamaps coarser and finer
// than the map, layers whose rows come back and layers whose rows do not, more layers than one
// 16-bit sum holds): every pixel is the packed sum of each layer's nearest texel scaled by its weight.
TEST(BaseMapBlendTest, AWholeMapMatchesThePerPixelRule)
{
    struct Case
    {
        int size, alpha, layers, texture;
    };
    for (const Case c : {Case{37, 16, 3, 5}, Case{64, 32, 8, 32}, Case{20, 40, 2, 3}, Case{100, 50, 5, 7},
                         Case{13, 4, 130, 2}})
    {
        std::vector<BaseMapLayerSampler> layers(size_t(c.layers));
        for (int l = 0; l < c.layers; ++l)
        {
            BaseMapLayerSampler& layer = layers[size_t(l)];
            layer.width = c.texture;
            // One more row than columns, so that mixing up width and height gives wrong texels.
            layer.height = c.texture + 1;
            for (int t = 0; t < layer.width * layer.height; ++t)
                layer.texels.push_back(PackRGBA(uint32_t(t * 37 + l * 11) & 255, uint32_t(t * 5 + 3) & 255,
                                                uint32_t(t * 91 + l) & 255, uint32_t(255 - t) & 255));
            // Steps are 16.16 fixed point, in texels per pixel: layer 0 gets 65536 / 3 + 17 =
            // 21862, about a third of a texel.
            layer.stepX = 65536 * (l + 1) / 3 + 17;
            layer.stepZ = 65536 * (l + 2) / 5 + 3;
            // The mask is a true wrap only for a power of two: width 32 gives 0x1FFFFF. Width 5
            // gives 0x4FFFF, which lets through just columns 0 and 4. Either way the result can't
            // exceed the mask, so the texel index stays inside the row.
            layer.maskX = int64_t(layer.width) * 65536 - 1;
            layer.maskZ = int64_t(layer.height) * 65536 - 1;
            layer.startX = (layer.stepX / 2) & layer.maskX;
            layer.startZ = (layer.stepZ / 2) & layer.maskZ;
        }
        std::vector<uint8_t> weights(size_t(c.alpha) * size_t(c.alpha) * size_t(c.layers));
        for (size_t i = 0; i < weights.size(); ++i)
            weights[i] = uint8_t((i * 53 + 7) % 256);
        // The fill makes a pixel that was never written stand out.
        std::vector<uint32_t> out(size_t(c.size) * size_t(c.size), 0xDEADBEEFu);
        BlendBaseMap8(out.data(), c.size, layers.data(), c.layers, weights.data(), c.alpha);

        // Also 16.16: 40 alphamap texels over 20 pixels give a step of 131072, so pixel 19 reads
        // texel 38. The division rounds down, which keeps the last pixel inside the alphamap.
        const int64_t alphaStep = int64_t(c.alpha) * 65536 / c.size;
        for (int z = 0; z < c.size; ++z)
            for (int x = 0; x < c.size; ++x)
            {
                uint32_t expected = 0;
                const size_t az = size_t((int64_t(z) * alphaStep) >> 16), ax = size_t((int64_t(x) * alphaStep) >> 16);
                for (int l = 0; l < c.layers; ++l)
                {
                    const BaseMapLayerSampler& layer = layers[size_t(l)];
                    int64_t u = layer.startX, v = layer.startZ;
                    // Masked after each step, not once at the end; for a width that is no power of
                    // two the two orders give different columns.
                    for (int k = 0; k < x; ++k)
                        u = (u + layer.stepX) & layer.maskX;
                    for (int k = 0; k < z; ++k)
                        v = (v + layer.stepZ) & layer.maskZ;
                    const uint32_t texel = layer.texels[size_t(v >> 16) * size_t(layer.width) + size_t(u >> 16)];
                    const uint32_t w = weights[(az * size_t(c.alpha) + ax) * size_t(c.layers) + size_t(l)];
                    // Whole packed words are added. The weights here aren't normalised, so a
                    // channel can pass 255 and carry into the next one, and BlendBaseMap8 has to
                    // match that carry as well.
                    expected += PackRGBA(((texel & 255) * w) >> 8, (((texel >> 8) & 255) * w) >> 8,
                                         (((texel >> 16) & 255) * w) >> 8, ((texel >> 24) * w) >> 8);
                }
                ASSERT_EQ(out[size_t(z) * size_t(c.size) + size_t(x)], expected)
                    << "pixel " << x << "," << z << " of size " << c.size;
            }
    }
}
