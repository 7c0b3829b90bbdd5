// The splash screen and the development watermark through a recording drawer: sizes and places
// for the window, the fade, when the splash shows at all, and the watermark that is not there.
#include "Runtime/GraphicsDevice/GfxDeviceEngineHooks.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/ScreenOverlayDrawer.h"
#include "Runtime/GraphicsResources/ScreenOverlays.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/GraphicsResources/tests/TextureTestSupport.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/PlayerAndLoading/BuildSettings.h"
#include "Runtime/PlayerAndLoading/PlayerSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
// Keeps the texture's name instead of a pointer, so a draw can still be checked after the texture
// is gone.
struct DrawnRect
{
    Rectf rect;
    std::string texture;
    ColorRGBA32 color;
};

// The events hold the order of the calls and the draws hold their arguments. A test changes
// m_Window to play another screen size.
class RecordingOverlayDrawer : public ScreenOverlayDrawer
{
public:
    Rectf GetWindowRect() const override { return m_Window; }
    void BeginPixelCoordinates() override { m_Events.push_back("begin"); }
    void EndPixelCoordinates() override { m_Events.push_back("end"); }
    void DrawTextureRect(const Rectf& rect, Texture& texture, const ColorRGBA32& color) override
    {
        m_Events.push_back("draw");
        m_Draws.push_back({rect, texture.GetName(), color});
    }
    Rectf m_Window;
    std::vector<std::string> m_Events;
    std::vector<DrawnRect> m_Draws;
};

// The time, texture and clear callbacks reach their data through these globals. SetUp does not
// touch g_Now, so a test that depends on the time must set it before drawing.
double g_Now = 0.0;
std::map<std::string, Texture2D*> g_Textures;
std::vector<uint32_t> g_Clears;

// A name that is not in the map gives null, which is how the tests play a missing resource.
Texture2D* FindTexture(const char* name)
{
    auto it = g_Textures.find(name);
    return it != g_Textures.end() ? it->second : nullptr;
}

class ScreenOverlaysTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTextureTestClasses();
        // The 8 x 8 size is arbitrary: the layout test expects cube and caption sizes that follow
        // the window, not the texture.
        for (const char* name : {"OrvexSplash-cube.png", "OrvexSplash-text.png", "OrvexSplashBack.png"})
        {
            Texture2D* texture =
                static_cast<Texture2D*>(ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            texture->Reset();
            texture->SetName(name);
            texture->InitTexture(8, 8, kTexFormatRGBA32, 0, 1, 0);
            g_Textures[name] = texture;
        }
        m_Settings = static_cast<PlayerSettings*>(
            ProduceObject(PlayerSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Settings->Reset();
        m_Build = static_cast<BuildSettings*>(
            ProduceObject(BuildSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Build->Reset();
        m_Build->isDebugBuild = false;
        SetManagerPtrByIndex(kManagerIndexPlayerSettings, m_Settings);
        SetManagerPtrByIndex(kManagerIndexBuildSettings, m_Build);
        m_Drawer.m_Window = Rectf(0, 0, 640, 1136);
        SetScreenOverlayDrawer(&m_Drawer);
        SetScreenOverlayTimeSource([] { return g_Now; });
        SetScreenOverlayTextureSource(&FindTexture);
        // The textures of the previous test were destroyed in its TearDown, so nothing cached from
        // them may be used again.
        ResetScreenOverlayCaches();
        m_SavedHooks = GetGfxDeviceEngineHooks();
        // Only the clear hook of the copy is replaced; the saved set goes back in TearDown. The
        // colour is checked inside the hook, so every clear in every test of this fixture must
        // have red 34 and blue 55.
        GfxDeviceEngineHooks hooks = m_SavedHooks;
        hooks.ClearViewport = [](uint32_t flags, const float color[4], float, int32_t) {
            g_Clears.push_back(flags);
            EXPECT_NEAR(color[0] * 255, 34, 1e-3);
            EXPECT_NEAR(color[2] * 255, 55, 1e-3);
        };
        SetGfxDeviceEngineHooks(&hooks);
        g_Clears.clear();
    }
    void TearDown() override
    {
        // The overlay code is first cut off from the drawer, the sources, its caches and the
        // managers, and only then are the objects destroyed, so none of these pointers outlives
        // its target.
        SetGfxDeviceEngineHooks(&m_SavedHooks);
        SetScreenOverlayDrawer(nullptr);
        SetScreenOverlayTimeSource(nullptr);
        SetScreenOverlayTextureSource(nullptr);
        ResetScreenOverlayCaches();
        SetManagerPtrByIndex(kManagerIndexPlayerSettings, nullptr);
        SetManagerPtrByIndex(kManagerIndexBuildSettings, nullptr);
        DestroySingleObject(m_Settings);
        DestroySingleObject(m_Build);
        // This also destroys textures a test added to the map. A test that destroys one itself
        // must erase its entry, or it would be destroyed twice.
        for (auto& entry : g_Textures)
            DestroySingleObject(entry.second);
        g_Textures.clear();
    }

    // As a member it exists before SetUp and until after TearDown, so the textures are made and
    // destroyed while it is there.
    TextureRecordingGfxDevice m_Device;
    RecordingOverlayDrawer m_Drawer;
    PlayerSettings* m_Settings = nullptr;
    BuildSettings* m_Build = nullptr;
    GfxDeviceEngineHooks m_SavedHooks;
};

// A window size and the sizes expected for it. In all three rows the caption is 1.2 times as wide
// as the cube, cut to whole pixels: 256 gives 307 and 512 gives 614.
struct SplashLayoutCase
{
    const char* name;
    float width, height;
    int cube;
    int captionWidth, captionHeight;
};

class SplashLayoutTest : public ScreenOverlaysTest, public testing::WithParamInterface<SplashLayoutCase>
{
};

// For the phone window the halves are 320 and 568. The cube's centre is at y 568 + 256 / 9 = 596,
// and the caption starts at x 320 - 153 = 167 and y 568 + 32 - 85 = 515. The divisions are integer
// ones and drop their remainders, so rewriting them in floating point would move the expected
// places.
TEST_P(SplashLayoutTest, CubeAndCaptionSizesAndPlaces)
{
    const SplashLayoutCase& c = GetParam();
    m_Drawer.m_Window = Rectf(0, 0, c.width, c.height);
    g_Now = 1.0;
    DrawSplashScreen();
    ASSERT_EQ(m_Drawer.m_Draws.size(), 2u);
    EXPECT_EQ(g_Clears, std::vector<uint32_t>{7});
    EXPECT_EQ(m_Drawer.m_Events, (std::vector<std::string>{"begin", "draw", "draw", "end"}));
    const int halfW = int(c.width) / 2, halfH = int(c.height) / 2;
    const DrawnRect& cube = m_Drawer.m_Draws[0];
    EXPECT_EQ(cube.texture, "OrvexSplash-cube.png");
    EXPECT_EQ(cube.rect.width, float(c.cube));
    // Heights are negative: y is the edge with the larger coordinate and the rectangle extends
    // back from it. The phone's cube has y 724 and height -256, so its centre is 724 - 128 = 596.
    EXPECT_EQ(cube.rect.height, float(-c.cube));
    EXPECT_EQ(cube.rect.x + cube.rect.width / 2, float(halfW));
    EXPECT_EQ(cube.rect.y + cube.rect.height / 2, float(halfH + c.cube / 9));
    EXPECT_EQ(cube.color, ColorRGBA32(128, 128, 128, 255));
    const DrawnRect& caption = m_Drawer.m_Draws[1];
    EXPECT_EQ(caption.texture, "OrvexSplash-text.png");
    EXPECT_EQ(caption.rect.width, float(c.captionWidth));
    EXPECT_EQ(caption.rect.height, float(-c.captionHeight));
    EXPECT_EQ(caption.rect.x, float(halfW - c.captionWidth / 2));
    EXPECT_EQ(caption.rect.y, float(halfH + c.captionHeight / 2 - c.cube / 3));
    EXPECT_EQ(caption.color, ColorRGBA32(255, 255, 255, 255));
}

// The tiny window is narrower than its 256 pixel cube, which shows that the cube is not shrunk to
// fit.
INSTANTIATE_TEST_SUITE_P(Windows, SplashLayoutTest,
                         testing::Values(SplashLayoutCase{"Phone", 640, 1136, 256, 307, 65},
                                         SplashLayoutCase{"Tablet", 1536, 2048, 512, 614, 130},
                                         SplashLayoutCase{"Tiny", 160, 284, 256, 307, 65}),
                         [](const testing::TestParamInfo<SplashLayoutCase>& info) { return info.param.name; });

// A plain test on the parameterized fixture, so it must not call GetParam. It uses the 640 x 1136
// window from SetUp, whose middle is at 568; 256 / 9 cut to an integer gives the 28.
TEST_F(SplashLayoutTest, ThePhoneCubeIsCentred28PixelsAboveTheMiddle)
{
    g_Now = 0.5;
    DrawSplashScreen();
    ASSERT_EQ(m_Drawer.m_Draws.size(), 2u);
    EXPECT_EQ(m_Drawer.m_Draws[0].rect.y + m_Drawer.m_Draws[0].rect.height / 2, 568.0f + 28.0f);
}

// The 204 at 4.0 seconds fits a smooth step over the 0.7 seconds from 3.8 to 4.5: t = 0.2 / 0.7 =
// 0.286, 3t² - 2t³ = 0.198, and 255 x 0.802 is about 204. A linear fade would give 182.
TEST_F(ScreenOverlaysTest, FadesFrom38AndIsGoneAt45)
{
    // DrawScreenOverlays looks at this setting. The layout tests call DrawSplashScreen directly
    // and do without it.
    m_Settings->m_ShowOrvexSplashScreen = true;
    struct Step
    {
        double time;
        size_t draws;
        int alpha;
    };
    // Just before 4.5 both textures are still drawn, though with alpha 0; at exactly 4.5 nothing
    // is drawn any more.
    for (const Step& step : {Step{3.8, 2, 255}, Step{4.0, 2, 204}, Step{4.4999, 2, 0}, Step{4.5, 0, 0},
                             Step{10.0, 0, 0}})
    {
        SCOPED_TRACE(step.time);
        m_Drawer.m_Draws.clear();
        g_Now = step.time;
        DrawScreenOverlays();
        ASSERT_EQ(m_Drawer.m_Draws.size(), step.draws);
        if (step.draws != 0)
        {
            EXPECT_NEAR(m_Drawer.m_Draws[0].color.a, step.alpha, 1);
            EXPECT_EQ(m_Drawer.m_Draws[1].color.a, m_Drawer.m_Draws[0].color.a);
        }
    }
}

TEST_F(ScreenOverlaysTest, NoSplashWithoutTheSettingOrTheBackground)
{
    // One second is well inside the splash's time, so an empty result can only come from the
    // setting or the background.
    g_Now = 1.0;
    DrawScreenOverlays(); // the setting is off
    EXPECT_TRUE(m_Drawer.m_Draws.empty());

    m_Settings->m_ShowOrvexSplashScreen = true;
    DestroySingleObject(g_Textures["OrvexSplashBack.png"]);
    // Erasing makes FindTexture answer null and keeps TearDown from destroying the texture again.
    // The cube and the caption are still there, so the background alone decides.
    g_Textures.erase("OrvexSplashBack.png");
    DrawScreenOverlays();
    EXPECT_TRUE(m_Drawer.m_Draws.empty());
    EXPECT_TRUE(g_Clears.empty());
}

// A build whose resources lack "OrvexWaterMark-dev.png" draws nothing, debug build or not.
TEST_F(ScreenOverlaysTest, TheMissingWatermarkAnswersZero)
{
    // SetUp registers no watermark texture, so even a debug build gets null for it. The splash
    // setting is off as well, so not even a begin event may appear.
    m_Build->isDebugBuild = true;
    EXPECT_EQ(DrawWatermark(kWatermarkDevelopment, 3), 0);
    DrawScreenOverlays();
    EXPECT_TRUE(m_Drawer.m_Events.empty());
}

TEST_F(ScreenOverlaysTest, AWatermarkSitsAtTheRightEdge)
{
    Texture2D* mark =
        static_cast<Texture2D*>(ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    mark->Reset();
    mark->SetName("OrvexWaterMark-dev.png");
    mark->InitTexture(64, 16, kTexFormatRGBA32, 0, 1, 0);
    // Putting the texture in the map makes it visible to FindTexture and leaves its destruction to
    // TearDown.
    g_Textures["OrvexWaterMark-dev.png"] = mark;
    EXPECT_EQ(DrawWatermark(kWatermarkDevelopment, 3), 16);
    ASSERT_EQ(m_Drawer.m_Draws.size(), 1u);
    // The return value is the texture's height, 16. The mark starts at x 575, one pixel short of
    // touching the right edge, and with its negative height covers y 3 to 19.
    EXPECT_EQ(m_Drawer.m_Draws[0].rect, Rectf(640 - 64 - 1, 19, 64, -16));
    EXPECT_EQ(m_Drawer.m_Draws[0].color, ColorRGBA32(128, 128, 128, 128));
    // Counted from the bottom.
    EXPECT_EQ(DrawWatermark(kWatermarkDevelopment, -3), 16);
    // This gives y = 1134, so the mark covers 1118 to 1134 in the window of height 1136.
    EXPECT_EQ(m_Drawer.m_Draws[1].rect.y, float(-3 + 1 - 16 + 1136 + 16));
}
} // namespace
