/*
 * Checks a polygon made of several point paths: its default square, how paths are set and copied,
 * which indices are refused, and how paths are generated from a sprite. Paths are turned into
 * plain vectors before comparison, which also keeps a copy of the old points while the polygon
 * changes. Sprite outlines come from a callback that appends to the polygon's own list, so a fake
 * sprite can supply known points.
 */
#include "Runtime/PlatformServices/Polygon2D.h"

#include "Runtime/PlatformServices/tests/ThreadLogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
Polygon2D::Path MakePath(std::initializer_list<Vector2f> points)
{
    Polygon2D::Path path(kMemPhysics2D);
    for (const Vector2f& p : points)
        path.push_back(p);
    return path;
}

std::vector<Vector2f> Points(const Polygon2D::Path& path)
{
    return std::vector<Vector2f>(path.begin(), path.end());
}

TEST(Polygon2DTest, StartsAndResetsAsTheUnitSquareInItsOrder)
{
    // The order counts as well as the points: the square runs clockwise from the lower left
    // corner.
    const std::vector<Vector2f> square = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    Polygon2D polygon;
    ASSERT_EQ(1u, polygon.GetPathCount());
    EXPECT_EQ(square, Points(polygon.GetPath(0)));

    polygon.SetPathCount(3);
    polygon.SetPath(2, MakePath({{5, 5}}));
    polygon.Reset();
    ASSERT_EQ(1u, polygon.GetPathCount());
    EXPECT_EQ(square, Points(polygon.GetPath(0)));
}

TEST(Polygon2DTest, SetPathCopiesIntoAnExistingPathAndCreatesTheFirst)
{
    Polygon2D polygon;
    polygon.SetPathCount(2);
    EXPECT_TRUE(polygon.GetPath(1).empty());
    const Polygon2D::Path triangle = MakePath({{0, 0}, {1, 0}, {0, 1}});
    polygon.SetPath(1, triangle);
    EXPECT_EQ(Points(triangle), Points(polygon.GetPath(1)));

    // The very path handed back is left alone.
    polygon.SetPath(1, polygon.GetPath(1));
    EXPECT_EQ(Points(triangle), Points(polygon.GetPath(1)));

    // With no paths at all, setting index 0 creates the first one instead of reporting an error.
    polygon.SetPathCount(0);
    polygon.SetPath(0, triangle);
    ASSERT_EQ(1u, polygon.GetPathCount());
    EXPECT_EQ(Points(triangle), Points(polygon.GetPath(0)));
}

TEST(Polygon2DTest, SetPathOutsideTheListReportsAndChangesNothing)
{
    // A new polygon has one path, so 1 is already out of range: SetPath does not append to a list
    // that has entries.
    for (int index : {-1, 1, 5})
    {
        SCOPED_TRACE(index);
        Polygon2D polygon;
        const std::vector<Vector2f> before = Points(polygon.GetPath(0));
        ThreadLogCapture log;
        polygon.SetPath(index, MakePath({{9, 9}}));
        EXPECT_TRUE(log.HasError("Failed setting path. Index is out of bounds."));
        ASSERT_EQ(1u, polygon.GetPathCount());
        EXPECT_EQ(before, Points(polygon.GetPath(0)));
    }
    // Index 0 is only special on an empty list.
    Polygon2D empty;
    empty.SetPathCount(0);
    ThreadLogCapture log;
    empty.SetPath(1, MakePath({{9, 9}}));
    EXPECT_TRUE(log.HasError("Failed setting path. Index is out of bounds."));
    EXPECT_EQ(0u, empty.GetPathCount());
}

struct FakeSprite
{
    std::vector<std::vector<Vector2f>> outlines;
    int calls = 0;
};

// Stands in for the sprite's outline generator. The sprite arrives as an untyped pointer and must
// be a FakeSprite.
void AppendFakeOutlines(void* sprite, Polygon2D::Paths& paths)
{
    FakeSprite& fake = *static_cast<FakeSprite*>(sprite);
    ++fake.calls;
    // The list must arrive empty: generation appends.
    EXPECT_TRUE(paths.empty());
    for (const std::vector<Vector2f>& outline : fake.outlines)
    {
        paths.emplace_back(kMemPhysics2D);
        paths.back().assign(outline.data(), outline.data() + outline.size());
    }
}

TEST(Polygon2DTest, GenerateFromSpriteReplacesThePathsAndAppliesTheOffset)
{
    FakeSprite sprite;
    sprite.outlines = {{{0, 0}, {2, 0}, {2, 2}}, {{-1, -1}, {-2, -1}}};
    // The offset is added to each point checked here: the last point (-2, -1) moved by (0.5, -1)
    // becomes (-1.5, -2).
    const struct
    {
        Vector2f offset;
        Vector2f firstPoint, lastPoint;
    } cases[] = {
        {{0, 0}, {0, 0}, {-2, -1}},
        {{0.5f, -1}, {0.5f, -1}, {-1.5f, -2}},
    };
    for (const auto& c : cases)
    {
        Polygon2D polygon;
        // Four paths beforehand and two outlines afterwards show that old paths are dropped, not
        // kept behind the new ones.
        polygon.SetPathCount(4);
        polygon.GenerateFromSprite(AppendFakeOutlines, &sprite, c.offset);
        ASSERT_EQ(2u, polygon.GetPathCount());
        EXPECT_EQ(3u, polygon.GetPath(0).size());
        EXPECT_EQ(c.firstPoint, polygon.GetPath(0)[0]);
        EXPECT_EQ(c.lastPoint, polygon.GetPath(1)[1]);
    }
    EXPECT_EQ(2, sprite.calls);
}
} // namespace
