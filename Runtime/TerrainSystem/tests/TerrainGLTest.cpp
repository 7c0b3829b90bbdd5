// The terrain on the OpenGL ES devices (Mesa), through a camera's whole render of the data
// builder's "tests/data/TerrainLevel.json" (read and woken as a level loads): the 129-sample hills
// with a green and a brown layer (the green one nine tenths of the alphamap), grass near the
// camera, the six terrain shaders of the sample sources, a camera 30 units up looking down at 45
// degrees and a directional light. Near patches draw the splat passes, the ones beyond the
// base-map distance the base map; the hills' sides facing the light are brighter; the whole frame
// matches a golden image.
//
// ORVEX_UPDATE_GOLDEN_IMAGES=1 in the environment writes the ES 3 frame as the new golden image
// (look at it before committing it). A frame that does not match is kept beside the test program.

#include "Runtime/TerrainSystem/TerrainRenderer.h"
#include "Runtime/TerrainSystem/tests/TerrainLevelGLFixture.h"
#include "Runtime/TerrainSystem/tests/TerrainTestSupport.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/GraphicsResources/ImageFiles.h"
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/TerrainSystem/TerrainMaterials.h"
#include "Runtime/ShadersAndMaterials/Shader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace TerrainTest;

namespace
{
constexpr int kTerrainGLWidth = 128;
constexpr int kTerrainGLHeight = 96;

using TerrainGLPixel = TerrainPixel;

// The terrain alone: its trees are TerrainTreesGLTest's.
class TerrainGLTest : public TerrainLevelGLFixture
{
protected:
    TerrainGLTest() : TerrainLevelGLFixture(kTerrainGLWidth, kTerrainGLHeight, "TerrainGLTest", false, __FILE__) {}
};

// The near patches blend the green layer (nine tenths) and the brown one; beyond the base-map
// distance the patches show the base map, here repainted magenta so that it cannot pass for the
// splat passes.
TEST_P(TerrainGLTest, NearPatchesShowTheGreenLayerAndFarOnesTheBaseMap)
{
    ASSERT_FALSE(HasFatalFailure());
    // The first-pass shader brings the other two as its dependencies.
    const TerrainMaterials* materials = m_Terrain->GetMaterialSet();
    ASSERT_NE(materials, nullptr);
    ASSERT_TRUE(materials->GetFirstPassShader() != nullptr && materials->GetAddPassShader() != nullptr &&
                materials->GetBaseMapShader() != nullptr);
    EXPECT_EQ(materials->GetFirstPassShader()->GetParsedName(), std::string("Nature/Terrain/Diffuse"));
    EXPECT_EQ(materials->GetAddPassShader()->GetParsedName(),
              std::string("Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"));
    EXPECT_EQ(materials->GetBaseMapShader()->GetParsedName(), std::string("Diffuse"));
    EXPECT_EQ(TerrainTest::CountLog("Unable to find shaders used for the terrain engine"), 0u);
    Texture2D* baseMap = m_TerrainData->GetSplatDatabase().GetBaseMap();
    ASSERT_NE(baseMap, nullptr);
    std::vector<ColorRGBA32> magenta(size_t(baseMap->GetDataWidth()) * size_t(baseMap->GetDataHeight()),
                                     ColorRGBA32(220, 0, 220, 255));
    baseMap->SetPixels32(0, magenta.data(), int(magenta.size()));
    baseMap->Apply(true, false);
    RenderFrame();
    const std::string kept = KeepFrame();

    int nx = 0, ny = 0, fx = 0, fy = 0;
    const Vector3f nearPoint = Surface(64.0f, 14.0f);
    const Vector3f farPoint = Surface(64.0f, 80.0f);
    ASSERT_TRUE(Project(nearPoint, nx, ny)) << "the near point is off screen";
    ASSERT_TRUE(Project(farPoint, fx, fy)) << "the far point is off screen";
    const Vector3f eye = m_Camera->GetPosition();
    const float splatDistance = m_Terrain->m_SplatMapDistance;
    ASSERT_LT(Magnitude(nearPoint - eye), splatDistance - 16.0f);
    ASSERT_GT(Magnitude(farPoint - eye), splatDistance + 24.0f);

    const TerrainGLPixel nearPixel = PixelAt(nx, ny);
    const TerrainGLPixel farPixel = PixelAt(fx, fy);
    EXPECT_GT(nearPixel[1], 2 * nearPixel[0] + 20) << "near " << Text(nearPixel) << "; " << kept;
    EXPECT_GT(nearPixel[1], 2 * nearPixel[2] + 20) << "near " << Text(nearPixel) << "; " << kept;
    EXPECT_GT(farPixel[0], 2 * farPixel[1] + 20) << "far " << Text(farPixel) << "; " << kept;
    EXPECT_GT(farPixel[2], 2 * farPixel[1] + 20) << "far " << Text(farPixel) << "; " << kept;

    // Both kinds of patch were drawn.
    TerrainRenderer* renderer = m_Terrain->FindRendererForCamera();
    ASSERT_NE(renderer, nullptr);
    int nearNodes = 0, farNodes = 0;
    for (const QuadTreeNode& node : renderer->GetNodes())
        if (node.mode == kNodeDrawn)
            ++((node.flags & kNodeNear) != 0 ? nearNodes : farNodes);
    EXPECT_GT(nearNodes, 0);
    EXPECT_GT(farNodes, 0);
}

// Among the near surface points, the one facing the sun most is brighter than the one facing it
// least.
TEST_P(TerrainGLTest, TheHillsSideFacingTheLightIsBrighter)
{
    ASSERT_FALSE(HasFatalFailure());
    RenderFrame();
    const std::string kept = KeepFrame();
    const Heightmap& map = m_TerrainData->GetHeightmap();
    const Vector3f size = map.GetSize();
    float best = -1.0f, worst = 2.0f;
    Vector3f lit, shaded;
    for (float z = 12.0f; z <= 40.0f; z += 2.0f)
        for (float x = 24.0f; x <= 104.0f; x += 2.0f)
        {
            int px = 0, py = 0;
            const Vector3f point = Surface(x, z);
            if (!Project(point, px, py))
                continue;
            const float light = Lighting(map.GetInterpolatedNormal(x / size.x, z / size.z));
            if (light > best)
            {
                best = light;
                lit = point;
            }
            if (light < worst)
            {
                worst = light;
                shaded = point;
            }
        }
    ASSERT_GT(best - worst, 0.2f) << "the hills are too flat to show a shaded side";
    int lx = 0, ly = 0, sx = 0, sy = 0;
    ASSERT_TRUE(Project(lit, lx, ly) && Project(shaded, sx, sy));
    const TerrainGLPixel litPixel = PixelAt(lx, ly);
    const TerrainGLPixel shadedPixel = PixelAt(sx, sy);
    EXPECT_GT(litPixel[1], shadedPixel[1] + 20)
        << "lit " << Text(litPixel) << " (N.L " << best << "), shaded " << Text(shadedPixel) << " (N.L " << worst
        << "); " << kept;
}

TEST_P(TerrainGLTest, TheFrameMatchesTheGoldenImage)
{
    ASSERT_FALSE(HasFatalFailure());
    RenderFrame();
    const std::string kept = KeepFrame();
    const std::filesystem::path golden =
        std::filesystem::path(__FILE__).parent_path() / "data" / "Terrain128x96.png";
    const int row = kTerrainGLWidth * 4;
    const char* update = std::getenv("ORVEX_UPDATE_GOLDEN_IMAGES");
    if (update != nullptr && std::string(update) == "1" && GetParam() == 3)
    {
        const ImageReference image(kTerrainGLWidth, kTerrainGLHeight, row, kTexFormatRGBA32, m_Frame.data());
        ASSERT_TRUE(WriteImageAsPNGFile(image, golden.string()));
    }
    const std::string bytes = ReadTerrainGLFile(golden);
    ASSERT_FALSE(bytes.empty()) << "no golden image at " << golden << "; the frame is kept at " << kept;
    auto* expected = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    expected->Reset();
    const bool loaded =
        expected->LoadImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), false, false);
    std::vector<ColorRGBA32> pixels(size_t(kTerrainGLWidth) * kTerrainGLHeight);
    const bool read = loaded && expected->GetDataWidth() == kTerrainGLWidth &&
                      expected->GetDataHeight() == kTerrainGLHeight &&
                      expected->GetPixels32(0, pixels.data(), int(pixels.size()));
    DestroySingleObject(expected);
    ASSERT_TRUE(read) << "the golden image did not load as a 128 x 96 image";
    int differing = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        const uint8_t want[3] = {pixels[i].r, pixels[i].g, pixels[i].b};
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(m_Frame[i * 4 + c]) - int(want[c])) > 3 && differing++ < 10)
                ADD_FAILURE() << "pixel (" << i % kTerrainGLWidth << ", " << i / kTerrainGLWidth << ") channel "
                              << c << ": " << int(m_Frame[i * 4 + c]) << " against " << int(want[c]);
    }
    EXPECT_EQ(differing, 0) << "the frame is kept at " << kept;
}

INSTANTIATE_TEST_SUITE_P(Apis, TerrainGLTest, ::testing::Values(2, 3));
} // namespace
