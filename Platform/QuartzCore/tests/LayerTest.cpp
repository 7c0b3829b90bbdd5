/*
 * Checks layer geometry, drawable properties, the registry of layer classes and the nesting of
 * transactions, without a graphics driver. A subclass that counts calls of the geometry hook shows
 * which setters report a change. The same subclass, made through a factory function, shows that a
 * registered class can be found by name and created.
 */
#include "Platform/QuartzCore/Layer.h"
#include "Platform/QuartzCore/Transaction.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace QuartzCore;

namespace
{
class CountingLayer : public Layer
{
public:
    int m_Changes = 0;

protected:
    void GeometryChanged() override { ++m_Changes; }
};

// Has the signature of a class record's create function; the caller owns the new layer and deletes
// it.
Layer* MakeCountingLayer()
{
    return new CountingLayer;
}

TEST(LayerTest, PixelSizeTruncatesAndGeometryChangesAreReportedOnlyWhenReal)
{
    CountingLayer layer;
    EXPECT_EQ(0, layer.PixelWidth());
    layer.SetFrame(LayerRect{10, 20, 320, 480});
    EXPECT_EQ(1, layer.m_Changes);
    // The scale changes the pixel size and so counts as a geometry change: 320 by 480 becomes 640
    // by 960. The frame itself stays in unscaled units.
    layer.SetContentsScale(2.0f);
    EXPECT_EQ(2, layer.m_Changes);
    EXPECT_EQ(640, layer.PixelWidth());
    EXPECT_EQ(960, layer.PixelHeight());
    EXPECT_EQ(10.0f, layer.Frame().x);

    // A move, the same scale and refused scales are no change.
    layer.SetFrame(LayerRect{0, 0, 320, 480});
    layer.SetContentsScale(2.0f);
    layer.SetContentsScale(0.0f);
    layer.SetContentsScale(-1.0f);
    layer.SetContentsScale(std::nanf(""));
    layer.SetContentsScale(INFINITY);
    EXPECT_EQ(2, layer.m_Changes);
    EXPECT_EQ(2.0f, layer.ContentsScale());

    layer.SetBounds(LayerRect{0, 0, 375.3f, -4});
    EXPECT_EQ(750, layer.PixelWidth()); // 750.6 truncated
    EXPECT_EQ(0, layer.PixelHeight());  // negative: nothing
    // Twice 1e30 is far beyond the range of int, so the conversion has to be limited rather than
    // cast directly.
    layer.SetBounds(LayerRect{0, 0, 1e30f, 1});
    EXPECT_GT(layer.PixelWidth(), 0); // no overflow into negatives
}

TEST(LayerTest, DrawablePropertiesAndDefaults)
{
    Layer layer;
    EXPECT_FALSE(layer.Opaque());
    EXPECT_TRUE(layer.FramebufferOnly());
    EXPECT_FALSE(layer.GetDrawableProperties().m_RetainedBacking);
    EXPECT_EQ(DrawableColorFormat::kRGBA8, layer.GetDrawableProperties().m_ColorFormat);
    layer.SetOpaque(true);
    layer.SetDrawableProperties(DrawableProperties{true, DrawableColorFormat::kRGB565});
    EXPECT_TRUE(layer.Opaque());
    EXPECT_TRUE(layer.GetDrawableProperties().m_RetainedBacking);
    EXPECT_EQ(DrawableColorFormat::kRGB565, layer.GetDrawableProperties().m_ColorFormat);
}

TEST(LayerTest, LayerClassesAreFoundByName)
{
    ASSERT_NE(nullptr, FindLayerClass("Layer"));
    EXPECT_EQ(&Layer::StaticClass(), FindLayerClass("Layer"));
    // Not registered yet: a class is found only after its record has been handed in.
    EXPECT_EQ(nullptr, FindLayerClass("TestCountingLayer"));
    EXPECT_EQ(nullptr, FindLayerClass(nullptr));
    // The records are static because the look-up returns the very pointer that was registered, so
    // they must outlive the test body.
    static const LayerClass s_Counting = {"TestCountingLayer", &MakeCountingLayer};
    static const LayerClass s_Broken = {"TestBrokenLayer", nullptr};
    RegisterLayerClass(&s_Counting);
    RegisterLayerClass(&s_Broken); // no factory: refused
    RegisterLayerClass(nullptr);
    ASSERT_EQ(&s_Counting, FindLayerClass("TestCountingLayer"));
    EXPECT_EQ(nullptr, FindLayerClass("TestBrokenLayer"));
    Layer* layer = FindLayerClass("TestCountingLayer")->m_Create();
    ASSERT_NE(nullptr, dynamic_cast<CountingLayer*>(layer));
    delete layer;
}

TEST(TransactionTest, NestsAndCounts)
{
    // The counters are shared by the whole process, so earlier tests could have left values in
    // them.
    Transaction::ResetCounters();
    Transaction::Begin();
    Transaction::Begin();
    EXPECT_EQ(2, Transaction::Depth());
    Transaction::Commit();
    Transaction::Commit();
    EXPECT_EQ(0, Transaction::Depth());
    // Inner transactions count as well as the outermost one, so two nested pairs give 2 and 2,
    // while the depth is back at 0.
    EXPECT_EQ(2, Transaction::BeginCount());
    EXPECT_EQ(2, Transaction::CommitCount());
    Transaction::ResetCounters();
    EXPECT_EQ(0, Transaction::BeginCount());
}

TEST(TransactionDeathTest, CommitWithoutBeginIsAProgrammingError)
{
    Transaction::ResetCounters();
    // The commit runs in a child process, which has to die with this text in its error output; the
    // test process itself goes on.
    EXPECT_DEATH(Transaction::Commit(), "Commit without Begin");
}
} // namespace
