/*
 * Checks the CPU image steps byte by byte, then the globals the meta pass sets, the environment
 * capture and the debug view. The image tests use plain byte vectors and need no scene. The others
 * replace global state such as the current device, the graphics caps, the window rectangle or the
 * GI module, and have to put it back before the next test. Expected numbers are mostly small
 * enough to work out by hand, and buffers are often pre-filled with a value that no correct result
 * has, so texels that were not written show up.
 */
#include "Runtime/GlobalIllumination/GIDebugView.h"
#include "Runtime/GlobalIllumination/GIEnvironmentCapture.h"
#include "Runtime/GlobalIllumination/GIModule.h"
#include "Runtime/GlobalIllumination/GISceneManagerClient.h"
#include "Runtime/GlobalIllumination/Internal/GIRuntimeHelpers.h"
#include "Runtime/GlobalIllumination/GIMetaPass.h"
#include "Runtime/GlobalIllumination/RadiosityDataStore.h"
#include "Runtime/GlobalIllumination/tests/GITestSupport.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/tests/RecordingGfxDevice.h"
#include "Runtime/GraphicsResources/TempBufferPool.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/SceneLighting/LightmapSettings.h"
#include "Runtime/SceneLighting/RenderSettings.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using Texels = std::vector<uint8_t>;

// Zeroed RGBA bytes, so each texel starts as uncovered (alpha 0).
Texels Image(int width, int height)
{
    return Texels(size_t(width) * size_t(height) * 4, 0);
}

// Takes the width since the vector does not know its row length; x and y are not range-checked.
void Put(Texels& image, int width, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    uint8_t* texel = image.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
    texel[0] = r;
    texel[1] = g;
    texel[2] = b;
    texel[3] = a;
}

const uint8_t* At(const Texels& image, int width, int x, int y)
{
    return image.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
}

// ---- Image steps --------------------------------------------------------------------------------

TEST(GIImageSteps, DilationFillsEveryNeighbourOfOneCoveredCentre)
{
    Texels source = Image(3, 3);
    Put(source, 3, 1, 1, 10, 20, 30, 255);
    Texels out = Image(3, 3);
    // Source and result are separate buffers. The eight outer texels, diagonal ones included, each
    // see one covered texel, so they take its colour and its alpha of 255 unchanged.
    DilateGIImage(source.data(), out.data(), 3, 3, nullptr);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
        {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const uint8_t* texel = At(out, 3, x, y);
            EXPECT_EQ(texel[0], 10);
            EXPECT_EQ(texel[1], 20);
            EXPECT_EQ(texel[2], 30);
            EXPECT_EQ(texel[3], 255);
        }
}

TEST(GIImageSteps, ExactBytes)
{
    struct Case
    {
        const char* name;
        int width, height;
        std::vector<uint8_t> texels;
        int x, y;
        bool filled;
        uint8_t expected[4];
    };
    // The first case traces the rule. Alphas 255 and 51 sum to 306, so red is 255 * 255 / 306 =
    // 212.5, cut to 212, blue is 255 * 51 / 306 = 42.5, cut to 42, and alpha is 306 / 2 = 153. The
    // asked texel itself takes part in the average. In the last case the covered texel (2, 1) is a
    // diagonal neighbour of (1, 0).
    const Case cases[] = {
        // alpha-weighted colours, alpha averaged over the covered count
        {"two covered", 2, 1, {255, 0, 0, 255, 0, 0, 255, 51}, 0, 0, true, {212, 0, 42, 153}},
        {"corner of 4", 2, 2, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, false, {0, 0, 0, 0}},
        {"edge of 6", 3, 2, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 9, 9, 255}, 1, 0, true,
         {9, 9, 9, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        uint8_t out[4] = {0, 0, 0, 0};
        ASSERT_EQ(AverageCoveredNeighbours(c.texels.data(), c.width, c.height, c.x, c.y, out), c.filled);
        // When nothing is covered the call returns false, and the test asks nothing about the
        // output bytes.
        if (c.filled)
        {
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(out[i], c.expected[i]) << i;
        }
    }
}

TEST(GIImageSteps, ChartMapKeepsFillsInTheirChart)
{
    // charts 0 | 0 | 1: the middle texel lies in chart 0 and takes only its left neighbour
    Texels source = Image(3, 1);
    Put(source, 3, 0, 0, 200, 0, 0, 255);
    Put(source, 3, 2, 0, 0, 0, 200, 255);
    int32_t indices[3] = {0, 0, 1};
    GIChartMap map;
    // The map takes a raw pointer to this local array, which has to stay alive while the map is in
    // use.
    map.indices = indices;
    map.width = 3;
    map.height = 1;
    uint8_t out[4] = {};
    ASSERT_TRUE(AverageCoveredNeighboursInChart(source.data(), 3, 1, 1, 0, map, out));
    EXPECT_EQ(out[0], 200);
    EXPECT_EQ(out[2], 0);
    Texels dilated = Image(3, 1);
    DilateGIImage(source.data(), dilated.data(), 3, 1, &map);
    EXPECT_EQ(At(dilated, 3, 1, 0)[0], 200);
    EXPECT_EQ(At(dilated, 3, 1, 0)[2], 0);
    // without the map both colours mix
    ASSERT_TRUE(AverageCoveredNeighbours(source.data(), 3, 1, 1, 0, out));
    // Both neighbours weigh 255, so each colour gives 200 * 255 / 510 = 100.
    EXPECT_EQ(out[0], 100);
    EXPECT_EQ(out[2], 100);
}

TEST(GIImageSteps, DownsampleDropsRemaindersAndPacksRows)
{
    // With 16 bytes per row, the first 2 x 2 block has its red at bytes 0 and 4 in row 0 and at 16
    // and 20 in row 1.
    Texels image = Image(4, 2);
    // first output texel's red: 1, 2, 3, 5 -> 11 / 4 = 2
    image[0] = 1;
    image[4] = 2;
    image[16] = 3;
    image[20] = 5;
    image[8] = 255; // second block's red: 255 + 0 + 0 + 0 -> 63
    // Works in place: the second block's result goes to byte 4, which was an input of the first
    // block, so that block must have been read by then. Division cuts the remainder, 255 / 4 = 63.
    DownsampleGIImage(image.data(), 4, 2, 16);
    EXPECT_EQ(image[0], 2);
    EXPECT_EQ(image[4], 63);
}

TEST(GIImageSteps, NoPassesAndNoStepsCopyTheImage)
{
    Texels image = Image(4, 4);
    // The pattern leaves some texels with colour but zero alpha, for example bytes 12 to 15 are
    // 12, 13, 14, 0. A plain copy must keep such colours, whereas a dilation pass could replace
    // them.
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = uint8_t(i % 5 == 0 ? 0 : i);
    Texels out = Image(4, 4);
    DilateAndDownsampleGIImage(image.data(), 4, 4, 0, 0, out.data(), nullptr);
    EXPECT_EQ(out, image);
    Texels copied = Image(4, 4);
    PostProcessGIImage(image.data(), 4, 4, copied.data(), 1, 1, false, nullptr);
    EXPECT_EQ(copied, image);
}

TEST(GIImageSteps, OnePassOneStepGivesHalfSize)
{
    Texels image = Image(4, 4);
    Put(image, 4, 0, 0, 100, 100, 100, 255);
    // Pre-filled with 0xEE, so the zeros expected in the empty block must really have been
    // written.
    Texels out(2 * 2 * 4, 0xEE);
    // The pass runs at full size before the halving. It spreads the corner texel to the other
    // three of its block, so the block averages to 100 and not to a quarter of it.
    DilateAndDownsampleGIImage(image.data(), 4, 4, 1, 1, out.data(), nullptr);
    // the top-left block: the covered texel and three filled from it
    EXPECT_EQ(out[0], 100);
    EXPECT_EQ(out[3], 255);
    // the bottom-right block stays empty (nothing covered within reach)
    EXPECT_EQ(out[12], 0);
    EXPECT_EQ(out[15], 0);
}

TEST(GIImageSteps, EachPassGrowsTheFillByOneTexel)
{
    Texels image = Image(5, 1);
    Put(image, 5, 0, 0, 50, 60, 70, 255);
    Put(image, 5, 4, 0, 9, 9, 9, 0); // uncovered colour: gone after the first pass
    Texels out = Image(5, 1);
    // Two passes reach two texels: the first fills texel 1 from texel 0, the second fills texel 2
    // from texel 1, and texel 3 stays uncovered.
    DilateAndDownsampleGIImage(image.data(), 5, 1, 2, 0, out.data(), nullptr);
    EXPECT_EQ(At(out, 5, 1, 0)[0], 50);
    EXPECT_EQ(At(out, 5, 2, 0)[0], 50);
    EXPECT_EQ(At(out, 5, 2, 0)[3], 255);
    EXPECT_EQ(At(out, 5, 3, 0)[3], 0);
    // the second pass writes into the copy of the image, which keeps its uncovered colour
    EXPECT_EQ(At(out, 5, 4, 0)[0], 9);
    // The two buffers take turns as the target: one pass ends in the work image and two end in the
    // copy, which is why texel 4 differs between the two calls.
    DilateAndDownsampleGIImage(image.data(), 5, 1, 1, 0, out.data(), nullptr);
    EXPECT_EQ(At(out, 5, 2, 0)[3], 0);
    EXPECT_EQ(At(out, 5, 4, 0)[0], 0); // the zeroed work image
}

TEST(GIImageSteps, SwizzleMovesAlphaToTheEnd)
{
    uint8_t texels[8] = {'A', 'R', 'G', 'B', 1, 2, 3, 4};
    // The count is in texels, not bytes, and the change is made in place: 1, 2, 3, 4 becomes 2, 3,
    // 4, 1.
    SwizzleARGBToRGBA(texels, 2);
    const uint8_t expected[8] = {'R', 'G', 'B', 'A', 2, 3, 4, 1};
    EXPECT_EQ(std::memcmp(texels, expected, 8), 0);
}

TEST(GIImageSteps, GammaToLinear)
{
    // The values cover the curve's separate ranges. Above 1 it is a plain power, 2 ^ 2.2 = 4.5948;
    // 0.5 follows the sRGB curve, ((0.5 + 0.055) / 1.055) ^ 2.4 = 0.2140; 0.04 lies on the sRGB
    // linear part and is divided by 12.92.
    EXPECT_NEAR(GIGammaToLinear(2.0f), 4.594794f, 1e-4f);
    EXPECT_NEAR(GIGammaToLinear(0.5f), 0.2140411f, 1e-5f);
    EXPECT_NEAR(GIGammaToLinear(1.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(GIGammaToLinear(0.04f), 0.04f / 12.92f, 1e-7f);
}

// ---- Meta pass on a device-less base ------------------------------------------------------------

// The base device: a renderer type of 4, draws nothing.
class MetaPassDeviceTest : public GISceneTest
{
protected:
    void SetUp() override
    {
        GISceneTest::SetUp();
        // Null when there was no device; TearDown hands the same value back.
        m_Previous = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // The global must stop pointing at m_Device before the fixture, which owns it, is
        // destroyed.
        SetGfxDevice(m_Previous);
        GISceneTest::TearDown();
    }
    GfxDevice m_Device;
    GfxDevice* m_Previous = nullptr;
};

TEST_F(MetaPassDeviceTest, RendererTypeFourRefusesAlbedo)
{
    GILogCapture log;
    GIRendererRecords records(kMemTempAlloc);
    Texels out = Image(2, 2);
    EXPECT_FALSE(RenderGIAlbedo(4, 4, records, out.data(), 1, 1, kGIMetaAlbedo, true, nullptr));
    // Exactly one error, so the refusal is reported once and does not set off further messages.
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("Error: Global Illumination requires a graphics device to render albedo."),
              std::string::npos);
}

TEST_F(MetaPassDeviceTest, FiveGlobals)
{
    // With a boost of 4 the reciprocal global has to be 1 / 4 = 0.25, which a float holds exactly.
    m_LightmapSettings->GetGISettings().m_AlbedoBoost = 4.0f;
    // Left empty on purpose: the globals have to be set even when there is no renderer to draw.
    GIRendererRecords records(kMemTempAlloc);
    const ShaderLab::PropertySheet& sheet = GetGlobalShaderState().sheet;
    struct Case
    {
        uint32_t flags;
        int mode;
        Vector4f vertex;
        Vector4f fragment;
    };
    // The vertex control has 1 in x when kGIMetaVertexControl is among the flags and in y
    // otherwise. The fragment control has 1 in x for albedo and in y for emission, whichever
    // vertex control goes with it.
    const Case cases[] = {
        {kGIMetaAlbedo, kGIMetaModeAlbedo, {0, 1, 0, 0}, {1, 0, 0, 0}},
        {kGIMetaAlbedo | kGIMetaVertexControl, kGIMetaModeAlbedo, {1, 0, 0, 0}, {1, 0, 0, 0}},
        {kGIMetaRealtimeEmission, kGIMetaModeEmission, {0, 1, 0, 0}, {0, 1, 0, 0}},
        {kGIMetaBakedEmission | kGIMetaVertexControl, kGIMetaModeEmission, {1, 0, 0, 0}, {0, 1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        MetaPassAlbedoRender(c.flags, records, c.mode);
        const Vector4f* vertex = sheet.FindVector(FastPropertyName("orvex_MetaVertexControl").index);
        const Vector4f* fragment = sheet.FindVector(FastPropertyName("orvex_MetaFragmentControl").index);
        ASSERT_NE(vertex, nullptr);
        ASSERT_NE(fragment, nullptr);
        EXPECT_EQ(vertex->x, c.vertex.x);
        EXPECT_EQ(vertex->y, c.vertex.y);
        EXPECT_EQ(fragment->x, c.fragment.x);
        EXPECT_EQ(fragment->y, c.fragment.y);
        EXPECT_EQ(fragment->z, 0.0f);
    }
    EXPECT_FLOAT_EQ(*sheet.FindFloat(FastPropertyName("orvex_OneOverOutputBoost").index), 0.25f);
    EXPECT_FLOAT_EQ(*sheet.FindFloat(FastPropertyName("orvex_MaxOutputValue").index), 0.97f);
    // Follows the colour space in use, which this test does not set, so both values are accepted.
    const float linear = *sheet.FindFloat(FastPropertyName("orvex_UseLinearSpace").index);
    EXPECT_TRUE(linear == 0.0f || linear == 1.0f);
}

TEST(GIRasterSwitch, ScopePutsTheByteBack)
{
    GfxDevice device;
    // A non-zero start value tells a true restore from a reset to 0.
    device.SetRasterSwitch(3);
    {
        DeviceByteStateScope scope(device);
        device.SetRasterSwitch(1);
        EXPECT_EQ(device.GetRasterSwitch(), 1);
    }
    EXPECT_EQ(device.GetRasterSwitch(), 3);
}

// ---- Environment --------------------------------------------------------------------------------

class GIEnvironmentTest : public GISceneTest
{
protected:
    static constexpr int kResolution = 4;
    // Six faces of four floats give the factor 24, so 4 * 4 * 24 = 384 floats. The fill of -1 is
    // no valid colour and marks texels that were never written.
    std::vector<float> m_Buffer = std::vector<float>(size_t(kResolution) * kResolution * 24, -1.0f);
    // Faces lie one after another, 64 floats each at this resolution, so face 2 starts at float
    // 128.
    const float* Face(int face) const { return m_Buffer.data() + size_t(face) * kResolution * kResolution * 4; }
};

TEST_F(GIEnvironmentTest, FlatAmbientFillsEveryTexel)
{
    m_RenderSettings->SetAmbientMode(3);
    m_RenderSettings->SetAmbientSkyColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    m_RenderSettings->SetAmbientIntensity(1.0f);
    ASSERT_TRUE(CaptureGIEnvironment(kResolution, m_Buffer.data()));
    for (size_t i = 0; i < m_Buffer.size(); i += 4)
    {
        // The ambient colour is given in gamma space and stored linear: 0.5 becomes about 0.214.
        // Alpha is a constant 1.
        EXPECT_NEAR(m_Buffer[i], 0.214f, 1e-3f);
        EXPECT_NEAR(m_Buffer[i + 2], 0.214f, 1e-3f);
        EXPECT_EQ(m_Buffer[i + 3], 1.0f);
    }
}

TEST_F(GIEnvironmentTest, SkyboxModeWithoutMaterialIsFlat)
{
    m_RenderSettings->SetAmbientMode(0);
    // ID 0 means no material, so the capture has to fall back to the flat sky colour instead of
    // failing.
    m_RenderSettings->SetSkyboxMaterialID(0);
    m_RenderSettings->SetAmbientSkyColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    m_RenderSettings->SetAmbientIntensity(1.0f);
    ASSERT_TRUE(CaptureGIEnvironment(kResolution, m_Buffer.data()));
    EXPECT_NEAR(m_Buffer[0], 0.214f, 1e-3f);
    // The last float is the alpha of the last texel of face 5, so the fill has reached the
    // buffer's end.
    EXPECT_NEAR(m_Buffer.back() , 1.0f, 1e-6f);
}

TEST_F(GIEnvironmentTest, TrilightFacesAreUniformSkyUpGroundDown)
{
    m_RenderSettings->SetAmbientMode(1);
    m_RenderSettings->SetAmbientIntensity(1.0f);
    // Each colour is pure in its own channel, and 0 and 1 do not change from gamma to linear, so
    // the strong channel names the source colour.
    m_RenderSettings->SetAmbientSkyColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    m_RenderSettings->SetAmbientEquatorColor(ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    m_RenderSettings->SetAmbientGroundColor(ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    ASSERT_TRUE(CaptureGIEnvironment(kResolution, m_Buffer.data()));
    for (int face = 0; face < 6; ++face)
    {
        SCOPED_TRACE(face);
        const float* texels = Face(face);
        // Compares 16 bytes, one whole RGBA float texel, with the face's first texel.
        for (int i = 1; i < kResolution * kResolution; ++i)
            EXPECT_EQ(std::memcmp(texels, texels + i * 4, 16), 0);
        // Face 2 points up and takes the sky (red), face 3 points down and takes the ground
        // (blue), and the four sides take the equator (green).
        const int strong = face == 2 ? 0 : (face == 3 ? 2 : 1);
        EXPECT_NEAR(texels[strong], 1.0f, 1e-5f);
        EXPECT_NEAR(texels[(strong + 1) % 3], 0.0f, 1e-6f);
        EXPECT_EQ(texels[3], 1.0f);
    }
}

TEST_F(GIEnvironmentTest, OnlyFormatsFiveAndSixConvert)
{
    std::vector<uint8_t> bytes(kResolution * kResolution * 4, 0);
    for (size_t i = 0; i < bytes.size(); i += 4)
    {
        bytes[i] = 7;      // alpha, ignored
        bytes[i + 1] = 255; // red
    }
    std::vector<float> floats(kResolution * kResolution * 4, 0.0f);
    // Channel order is ARGB here, so index 3 is blue; it must arrive at index 2 of the RGBA
    // result.
    for (size_t i = 0; i < floats.size(); i += 4)
        floats[i + 3] = 0.5f; // blue
    const GIEnvironmentTarget target{m_Buffer.data(), kResolution, 1.0f};
    CopyEnvironmentFace(target, ImageReference(kResolution, kResolution, kResolution * 4, kTexFormatARGB32, bytes.data()),
                        0);
    CopyEnvironmentFace(
        target, ImageReference(kResolution, kResolution, kResolution * 16, kTexFormatARGBFloat, floats.data()), 1);
    // RGBA32 is refused, so face 2 has to keep its -1 fill.
    CopyEnvironmentFace(target, ImageReference(kResolution, kResolution, kResolution * 4, kTexFormatRGBA32, bytes.data()),
                        2);
    EXPECT_NEAR(Face(0)[0], 1.0f, 1e-6f);
    EXPECT_EQ(Face(0)[3], 1.0f);
    // 0.5 comes out near 0.214 after the gamma conversion, hence the limit of 0.2.
    EXPECT_GT(Face(1)[2], 0.2f);
    EXPECT_EQ(Face(1)[0], 0.0f);
    EXPECT_EQ(Face(2)[0], -1.0f); // untouched
}

// Sky faces read back white, but one read-back fails after leaving bytes in the image: that face
// gets the cleared target's black (alpha 1), never what the image held, and the rest stay white.
class FailingReadbackDevice : public RecordingGfxDevice
{
public:
    bool ReadbackImage(ImageReference& image, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override
    {
        // The counter is compared before it goes up, so m_FailingFace counts from 0, in the order
        // of the read-backs.
        const bool fail = m_Reads++ == m_FailingFace;
        // On failure the image holds 0x80 grey, which would be seen if the caller used it despite
        // the false result.
        std::memset(image.GetImageData(), fail ? 0x80 : 0xFF, size_t(image.GetRowBytes()) * size_t(image.GetHeight()));
        return !fail;
    }
    int m_FailingFace = 0;
    int m_Reads = 0;
};

class GISkyCaptureTest : public GIEnvironmentTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        GIEnvironmentTest::SetUp();
        m_Previous = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
        m_Device.StartCallLog();
        SetGfxDevice(&m_Device);
        // The caps are global and do not follow from the recording device, so the flag is set by
        // hand; ResetGraphicsCaps undoes it in TearDown.
        GetGraphicsCaps().hasRenderToTexture = true;
        m_Sky = static_cast<Material*>(Object::Produce(Material::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Sky->Reset();
        m_RenderSettings->SetAmbientMode(0);
        // Mode 0 with a real material ID takes the path that renders and reads back the sky; with
        // ID 0 the capture would be flat.
        m_RenderSettings->SetSkyboxMaterialID(m_Sky->GetInstanceID());
    }
    void TearDown() override
    {
        // The pooled targets were made on m_Device, so they are released while it is still the
        // current device.
        GetTempBufferPool().DestroyAll();
        DestroySingleObject(m_Sky);
        ResetGraphicsCaps();
        SetGfxDevice(m_Previous);
        GIEnvironmentTest::TearDown();
    }
    FailingReadbackDevice m_Device;
    GfxDevice* m_Previous = nullptr;
    Material* m_Sky = nullptr;
};

TEST_P(GISkyCaptureTest, AFaceThatCannotBeReadBackIsBlack)
{
    m_Device.m_FailingFace = GetParam();
    ASSERT_TRUE(CaptureGIEnvironment(kResolution, m_Buffer.data()));
    // Six reads show that the capture goes on after the failed face, and it still reports success.
    ASSERT_EQ(m_Device.m_Reads, 6);
    for (int face = 0; face < 6; ++face)
    {
        const float expected = face == GetParam() ? 0.0f : 1.0f;
        for (int i = 0; i < kResolution * kResolution; ++i)
        {
            const float* texel = Face(face) + i * 4;
            ASSERT_NEAR(texel[0], expected, 1e-5f) << "face " << face << " texel " << i;
            ASSERT_NEAR(texel[1], expected, 1e-5f) << "face " << face << " texel " << i;
            ASSERT_NEAR(texel[2], expected, 1e-5f) << "face " << face << " texel " << i;
            ASSERT_EQ(texel[3], 1.0f) << "face " << face << " texel " << i;
        }
    }
}

// Covers a failure on the very first read and one in the middle, with good faces before and after
// it.
INSTANTIATE_TEST_SUITE_P(Faces, GISkyCaptureTest, ::testing::Values(0, 3));

TEST_F(GIEnvironmentTest, NullBufferFails)
{
    EXPECT_FALSE(CaptureGIEnvironment(kResolution, nullptr));
}

// ---- Debug view ---------------------------------------------------------------------------------

TEST(GIDebugViewSize, QuadFollowsTheWindowAndTheTextureAspect)
{
    int b = 0, c = 0;
    // The outputs are height first, then width. At size 1 the width is 1034 - 10 = 1024 and the
    // height follows the 2:1 aspect, 1024 * 128 / 256 = 512, which fits in the 778 window.
    ComputeGIDebugQuadSize(256, 128, 1.0f, 1034.0f, 778.0f, b, c);
    EXPECT_EQ(b, 512);
    EXPECT_EQ(c, 1024);
    // At size 0 the quad keeps the texture's own size.
    ComputeGIDebugQuadSize(256, 128, 0.0f, 1034.0f, 778.0f, b, c);
    EXPECT_EQ(b, 128);
    EXPECT_EQ(c, 256);
}

TEST_F(MetaPassDeviceTest, DebugFrameIsTwoPixelsLargerThanTheTextureQuad)
{
    // The window starts at x = 7, so the quad begins at 7 + 5 = 12 and the frame one pixel earlier
    // at 11; 1024 + 2 gives the frame's width of 1026.
    GetRenderManager().SetWindowRect(Rectf(7.0f, 0.0f, 1034.0f, 778.0f));
    auto* texture = static_cast<Texture2D*>(
        Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    ASSERT_TRUE(texture->InitTexture(256, 128, kTexFormatRGBA32, 0, 1, 0));
    GIDebugView view;
    // The texture is passed as the second object too, since this test looks at the viewports and
    // not at any charts.
    view.DrawGIDebugTextureQuads(*texture, *texture, 3, 1.0f);
    const std::vector<int32_t> frame(view.GetFrameViewport(), view.GetFrameViewport() + 4);
    const std::vector<int32_t> quad(view.GetTextureViewport(), view.GetTextureViewport() + 4);
    EXPECT_EQ(frame, (std::vector<int32_t>{11, 4, 1026, 514}));
    EXPECT_EQ(quad, (std::vector<int32_t>{12, 5, 1024, 512}));
    // The window rectangle sits in a shared manager, so it is reset for the tests that follow.
    GetRenderManager().Reset();
    DestroySingleObject(texture);
}

// At file scope because SetClock is given a plain function, which can't capture a test's local
// variable.
double s_FakeNow = 0.0;
double FakeClock()
{
    return s_FakeNow;
}

// The GI module up, over a scene mapping of three renderers in three systems.
class GIDebugViewTest : public GISceneTest
{
protected:
    void SetUp() override
    {
        GISceneTest::SetUp();
        GIModuleInitialize();
        EnlightenSceneMapping& mapping = m_LightmapSettings->GetEnlightenSceneMapping();
        for (int i = 0; i < 3; ++i)
        {
            EnlightenSystemInformation system{};
            // System i owns one renderer, the one at index i, so the mapping gives three systems
            // to step through.
            system.rendererIndex = uint32_t(i);
            system.rendererSize = 1;
            system.inputSystemHash = GITestHash(100 + uint64_t(i), 1);
            system.radiositySystemHash = GITestHash(200 + uint64_t(i), 1);
            mapping.GetSystems().push_back(system);
            EnlightenRendererInformation renderer{};
            renderer.renderer.SetInstanceID(90000 + i);
            renderer.systemId = i;
            mapping.GetRenderers().push_back(renderer);
        }
        // Called after both lists are complete, since the lookup is built from their content.
        mapping.BuildRendererLookup();
    }
    void TearDown() override
    {
        // The module goes down before the scene that it was started over.
        GIModuleCleanup();
        GISceneTest::TearDown();
    }
};

TEST_F(GIDebugViewTest, ModuleMakesTheViewAndTheDefaultsDrawNothing)
{
    ASSERT_TRUE(HasGIDebugView());
    GIDebugView& view = *GetGIDebugView();
    for (int frame = 0; frame < 5; ++frame)
        view.Draw();
    EXPECT_EQ(view.GetDrawCount(), 0);
    EXPECT_EQ(view.GetRendererInstanceID(), 0);
    EXPECT_EQ(view.GetTexture(), nullptr);
}

TEST_F(GIDebugViewTest, AutoCycleStepsEveryIntervalAndWraps)
{
    std::vector<GIDebugRendererEntry> entries;
    GIDebugView::CollectGIDebugRenderers(entries);
    ASSERT_EQ(entries.size(), 3u);
    // The GUID comes from the input system hash (100 + 1), not from the radiosity hash (200 + 1).
    EXPECT_EQ(entries[1].systemGuid, GIGuidFromHash(GITestHash(101, 1)));

    GIDebugView& view = *GetGIDebugView();
    // Set before auto-cycling starts, so no real time gets into the step times.
    view.SetClock(&FakeClock);
    view.SetAutoCycle(true);
    // The first draw steps at once to 1. Then 1.5 - 0.5 = 1.0 is too short, 2.6 - 0.5 = 2.1 steps
    // to 2, and 4.7 - 2.6 = 2.1 steps past the last of three entries to 0. Time is counted from
    // the last step, not from the last draw.
    s_FakeNow = 0.5;
    view.Draw();
    EXPECT_EQ(view.GetSelectedIndex(), 1);
    s_FakeNow = 1.5; // within the interval
    view.Draw();
    EXPECT_EQ(view.GetSelectedIndex(), 1);
    s_FakeNow = 2.6;
    view.Draw();
    EXPECT_EQ(view.GetSelectedIndex(), 2);
    s_FakeNow = 4.7;
    view.Draw();
    EXPECT_EQ(view.GetSelectedIndex(), 0);
    view.SetPaused(true);
    // 5.3 seconds after the last step, so only the pause keeps the index at 0.
    s_FakeNow = 10.0;
    view.Draw();
    EXPECT_EQ(view.GetSelectedIndex(), 0);
    // A relative step that works while paused and wraps downwards: 0 - 1 becomes 2.
    view.SelectSystem(-1);
    EXPECT_EQ(view.GetSelectedIndex(), 2);
}
} // namespace
