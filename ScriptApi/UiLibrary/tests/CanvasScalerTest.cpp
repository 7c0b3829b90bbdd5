// The canvas scaler on native canvases over a fake screen: the scale factor and reference pixels
// per unit each mode writes, the world-space rule, nested canvases left alone, the reset on
// disabling, and the remembered values that keep a first request for 1 or 100 from being written.

#include "ScriptApi/UiLibrary/UI/CanvasScaler.h"
#include "ScriptApi/UiLibrary/tests/UiRectTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Aliased: a using-declaration of the name would clash with the engine's RectTransform in a
// batched build that includes its header later.
using UiRect = OrvexEngine::RectTransform;
using OrvexEngine::Vector2;
using OrvexEngine::UI::CanvasScaler;
using ScaleMode = CanvasScaler::ScaleMode;
using MatchMode = CanvasScaler::ScreenMatchMode;
using Unit = CanvasScaler::Unit;

// Render modes as the plain integers that AddCanvas takes.
constexpr int kOverlay = 0;
constexpr int kWorldSpace = 2;

class CanvasScalerTest : public UiRectTest::RectWorldTest
{
protected:
    // A root overlay canvas (unless another mode is asked) with a disabled scaler on it.
    CanvasScaler* ScaledCanvas(int renderMode = kOverlay)
    {
        UiRect* rect = Rect("Canvas");
        m_Canvas = AddCanvas(rect, renderMode);
        // Added disabled so that a test can set all properties first. SetEnabled then makes the
        // scaler work with the final values, not with a half-configured mode.
        return Add<CanvasScaler>(rect, "", false);
    }
    // A dpi of 0 stands for a screen that doesn't report its density, which makes the physical
    // size mode use its fallback.
    void Screen(int width, int height, float dpi = 0.0f)
    {
        m_Screen->m_Width = width;
        m_Screen->m_Height = height;
        m_Screen->m_Dpi = dpi;
    }

    // The canvas of the latest ScaledCanvas call, null before the first one.
    OrvexEngine::Canvas* m_Canvas = nullptr;
};

struct ScalerCase
{
    const char* name;
    ScaleMode mode;
    int screenWidth;
    int screenHeight;
    float dpi;
    MatchMode match = MatchMode::MatchWidthOrHeight;
    // 0 follows the width ratio and 1 the height ratio; values outside that range count as the
    // nearer end.
    float weight = 0.0f;
    Unit unit = Unit::Points;
    float scaleFactor = 1.0f; // the constant mode's factor
    float expectedScale = 1.0f;
    // Stays at 100 except in the physical size mode, which converts it from the sprites' density
    // to the chosen unit.
    float expectedReferencePixels = 100.0f;
};

// Reference resolution 800 x 600 throughout; reference pixels per unit 100, sprites at 96 dpi.
const ScalerCase kScalerCases[] = {
    {"ScreenTwiceTheReferenceMatchingWidth", ScaleMode::ScaleWithScreenSize, 1600, 1200, 0, MatchMode::MatchWidthOrHeight,
     0.0f, Unit::Points, 1.0f, 2.0f},
    {"WideScreenMatchingWidth", ScaleMode::ScaleWithScreenSize, 1600, 600, 0, MatchMode::MatchWidthOrHeight, 0.0f,
     Unit::Points, 1.0f, 2.0f},
    {"WideScreenMatchingHeight", ScaleMode::ScaleWithScreenSize, 1600, 600, 0, MatchMode::MatchWidthOrHeight, 1.0f,
     Unit::Points, 1.0f, 1.0f},
    {"WideScreenHalfwayIsTheGeometricMean", ScaleMode::ScaleWithScreenSize, 1600, 600, 0,
     MatchMode::MatchWidthOrHeight, 0.5f, Unit::Points, 1.0f, 1.4142135f},
    {"ExpandTakesTheSmallerRatio", ScaleMode::ScaleWithScreenSize, 1600, 600, 0, MatchMode::Expand, 0.0f, Unit::Points,
     1.0f, 1.0f},
    {"ShrinkTakesTheLargerRatio", ScaleMode::ScaleWithScreenSize, 1600, 600, 0, MatchMode::Shrink, 0.0f, Unit::Points,
     1.0f, 2.0f},
    {"AWeightAboveOneCountsAsOne", ScaleMode::ScaleWithScreenSize, 1600, 600, 0, MatchMode::MatchWidthOrHeight, 3.0f,
     Unit::Points, 1.0f, 1.0f},
    {"AWeightBelowZeroCountsAsZero", ScaleMode::ScaleWithScreenSize, 1600, 600, 0, MatchMode::MatchWidthOrHeight,
     -1.0f, Unit::Points, 1.0f, 2.0f},
    {"PhysicalPointsAt326Dpi", ScaleMode::ConstantPhysicalSize, 750, 1334, 326.0f, MatchMode::MatchWidthOrHeight, 0.0f,
     Unit::Points, 1.0f, 326.0f / 72.0f, 75.0f},
    {"PhysicalPointsWithoutADensityUseTheFallback", ScaleMode::ConstantPhysicalSize, 750, 1334, 0.0f,
     MatchMode::MatchWidthOrHeight, 0.0f, Unit::Points, 1.0f, 96.0f / 72.0f, 75.0f},
    {"PhysicalCentimetres", ScaleMode::ConstantPhysicalSize, 750, 1334, 254.0f, MatchMode::MatchWidthOrHeight, 0.0f,
     Unit::Centimeters, 1.0f, 100.0f, 100.0f * 2.54f / 96.0f},
    {"ConstantPixelSizeTakesItsFactor", ScaleMode::ConstantPixelSize, 1600, 1200, 0, MatchMode::MatchWidthOrHeight,
     0.0f, Unit::Points, 1.5f, 1.5f},
};

class CanvasScalerModeTest : public CanvasScalerTest, public ::testing::WithParamInterface<ScalerCase>
{
};

TEST_P(CanvasScalerModeTest, WritesTheModesFactorToTheCanvasOnEnable)
{
    const ScalerCase& c = GetParam();
    Screen(c.screenWidth, c.screenHeight, c.dpi);
    CanvasScaler* scaler = ScaledCanvas();
    scaler->set_uiScaleMode(c.mode);
    // Set for every case, though only the cases that scale with the screen size expect a result
    // that depends on it.
    scaler->set_referenceResolution(Vector2(800.0f, 600.0f));
    scaler->set_screenMatchMode(c.match);
    scaler->set_matchWidthOrHeight(c.weight);
    scaler->set_physicalUnit(c.unit);
    scaler->set_scaleFactor(c.scaleFactor);
    // Enabling is enough to write the canvas: both values are read back below without a frame in
    // between.
    SetEnabled(scaler, true);
    // On a 1600 x 600 screen the width ratio is 2 and the height ratio 1. A weight of 0.5 mixes
    // them as 2^0.5 * 1^0.5 = 1.414, not as the average 1.5.
    EXPECT_NEAR(m_Canvas->get_scaleFactor(), c.expectedScale, 1e-4f);
    // For points the value is 100 * 72 / 96 = 75, whatever the screen's density. For centimetres
    // it is 100 * 2.54 / 96, about 2.65.
    EXPECT_NEAR(m_Canvas->get_referencePixelsPerUnit(), c.expectedReferencePixels, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, CanvasScalerModeTest, ::testing::ValuesIn(kScalerCases),
                         [](const ::testing::TestParamInfo<ScalerCase>& info) { return info.param.name; });

TEST_F(CanvasScalerTest, AScreenChangeShowsAtTheNextFrame)
{
    Screen(1600, 1200);
    CanvasScaler* scaler = ScaledCanvas();
    scaler->set_uiScaleMode(ScaleMode::ScaleWithScreenSize);
    SetEnabled(scaler, true);
    // The reference resolution isn't set here, so this also relies on the default: 1600 / 800 = 2.
    EXPECT_FLOAT_EQ(m_Canvas->get_scaleFactor(), 2.0f);
    Screen(2400, 1800);
    scaler->set_referencePixelsPerUnit(50.0f);
    scaler->set_scaleFactor(5.0f); // the constant mode's factor: no effect in this mode
    // Neither the new screen size nor the setters touch the canvas by themselves; the scaler
    // applies them in its next update.
    EXPECT_FLOAT_EQ(m_Canvas->get_scaleFactor(), 2.0f);
    m_World->Driver().RunFrame();
    // 2400 / 800 = 3. A result of 5 would mean that the constant mode's factor had leaked into
    // this mode.
    EXPECT_FLOAT_EQ(m_Canvas->get_scaleFactor(), 3.0f);
    EXPECT_FLOAT_EQ(m_Canvas->get_referencePixelsPerUnit(), 50.0f);
}

TEST_F(CanvasScalerTest, AWorldSpaceCanvasGetsTheDynamicPixelsPerUnitWhateverTheMode)
{
    Screen(1600, 1200);
    CanvasScaler* scaler = ScaledCanvas(kWorldSpace);
    scaler->set_uiScaleMode(ScaleMode::ScaleWithScreenSize);
    scaler->set_dynamicPixelsPerUnit(3.0f);
    scaler->set_referencePixelsPerUnit(40.0f);
    SetEnabled(scaler, true);
    // The screen ratio would give 1600 / 800 = 2, so 3 can only come from the dynamic pixels per
    // unit.
    EXPECT_FLOAT_EQ(m_Canvas->get_scaleFactor(), 3.0f);
    EXPECT_FLOAT_EQ(m_Canvas->get_referencePixelsPerUnit(), 40.0f);
}

TEST_F(CanvasScalerTest, ANestedCanvasAndARectWithoutCanvasAreNotWritten)
{
    UiRect* root = Rect("Root");
    OrvexEngine::Canvas* rootCanvas = AddCanvas(root, kOverlay);
    UiRect* nested = Rect("Nested", root);
    OrvexEngine::Canvas* nestedCanvas = AddCanvas(nested, kOverlay);
    // The rest of the test means nothing if the inner canvas counts as a root, so it stops here in
    // that case.
    ASSERT_FALSE(nestedCanvas->get_isRootCanvas());
    CanvasScaler* scaler = Add<CanvasScaler>(nested, "", false);
    scaler->set_scaleFactor(3.0f);
    SetEnabled(scaler, true);
    m_World->Driver().RunFrame();
    // A nested canvas's writes would land on the root.
    EXPECT_FLOAT_EQ(rootCanvas->get_scaleFactor(), 1.0f);

    // No value can be checked without a canvas. The point is that enabling, a frame and disabling
    // all get by without one.
    CanvasScaler* alone = Add<CanvasScaler>(Rect("No Canvas"), "", false);
    alone->set_scaleFactor(3.0f);
    SetEnabled(alone, true);
    m_World->Driver().RunFrame();
    SetEnabled(alone, false);
}

TEST_F(CanvasScalerTest, DisablingPutsBackOneAndAHundred)
{
    CanvasScaler* scaler = ScaledCanvas();
    scaler->set_scaleFactor(2.0f);
    scaler->set_referencePixelsPerUnit(50.0f);
    SetEnabled(scaler, true);
    EXPECT_FLOAT_EQ(m_Canvas->get_scaleFactor(), 2.0f);
    EXPECT_FLOAT_EQ(m_Canvas->get_referencePixelsPerUnit(), 50.0f);
    // Disabling writes the neutral values, not the ones the canvas had before the scaler was
    // enabled.
    SetEnabled(scaler, false);
    EXPECT_FLOAT_EQ(m_Canvas->get_scaleFactor(), 1.0f);
    EXPECT_FLOAT_EQ(m_Canvas->get_referencePixelsPerUnit(), 100.0f);
}

TEST_F(CanvasScalerTest, AFirstRequestForOneOrAHundredIsNotWritten)
{
    CanvasScaler* scaler = ScaledCanvas();
    // Written straight to the canvas, so the scaler's remembered 1 and 100 no longer agree with
    // what the canvas holds.
    m_Canvas->set_scaleFactor(3.0f);
    m_Canvas->set_referencePixelsPerUnit(30.0f);
    SetEnabled(scaler, true); // constant pixel size: 1 and 100, the remembered values
    m_World->Driver().RunFrame();
    // The scaler compares its request with the remembered 1, finds no change and skips the write.
    // It doesn't read the canvas, so the 3 survives.
    EXPECT_FLOAT_EQ(m_Canvas->get_scaleFactor(), 3.0f);
    EXPECT_FLOAT_EQ(m_Canvas->get_referencePixelsPerUnit(), 30.0f);
    // 2 differs from the remembered 1, so the next update writes it over the 3.
    scaler->set_scaleFactor(2.0f);
    m_World->Driver().RunFrame();
    EXPECT_FLOAT_EQ(m_Canvas->get_scaleFactor(), 2.0f);
}
} // namespace
