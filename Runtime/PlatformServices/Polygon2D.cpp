/*
 * Keeps a list of point outlines that starts as one square and can be resized, overwritten path by
 * path or regenerated through a callback. SetPath copies the points it is given, so the caller
 * keeps its own list.
 */
#include "Runtime/PlatformServices/Polygon2D.h"

#include "Runtime/PlatformServices/Log.h"

Polygon2D::Polygon2D()
{
    Reset();
}

void Polygon2D::Reset()
{
    static const Vector2f kSquare[4] = {Vector2f(-1, -1), Vector2f(-1, 1), Vector2f(1, 1), Vector2f(1, -1)};
    m_Paths.clear();
    m_Paths.emplace_back(kMemPhysics2D);
    m_Paths.back().assign(kSquare, kSquare + 4);
}

void Polygon2D::SetPathCount(size_t count)
{
    m_Paths.resize(count, Path(kMemPhysics2D));
}

void Polygon2D::SetPath(int index, const Path& points)
{
    if (index == 0 && m_Paths.empty())
        m_Paths.emplace_back(kMemPhysics2D);
    if (index < 0 || size_t(index) >= m_Paths.size())
    {
        ErrorString("Failed setting path. Index is out of bounds.");
        return;
    }
    Path& path = m_Paths[size_t(index)];
    // A path obtained from GetPath may be passed back in; a list must not be assigned from its own
    // range.
    if (&path == &points)
        return;
    path.assign(points.begin(), points.end());
}

void Polygon2D::GenerateFromSprite(AppendSpritePaths generate, void* sprite, const Vector2f& offset)
{
    // Last to first, as the list would destroy them.
    while (!m_Paths.empty())
        m_Paths.pop_back();
    // The callback appends, so the list has to be empty here, or old outlines would stay and be
    // shifted again.
    generate(sprite, m_Paths);
    if (offset.x == 0.0f && offset.y == 0.0f)
        return;
    for (Path& path : m_Paths)
        for (Vector2f& point : path)
            point += offset;
}
