#pragma once
// Writes valid tile blobs for tests, fixtures and benchmarks (baking itself happens outside the
// system): polygons as outlines of 3-6 vertices in the baked winding (clockwise seen from above,
// x right and z up) with area and flags; shared edges become neighbour codes, edges on the cell's
// border 0x8000 | side (0 largest x, 2 largest z, 4 smallest x, 6 smallest z); detail triangles as
// a fan or from given detail vertices and triangles; an optional BV tree (depth first, median
// split); native or the other byte order.

#include <array>
#include <initializer_list>
#include <cstdint>
#include <vector>

struct NavTileWriterPolygon
{
    std::vector<std::array<float, 3>> outline;
    uint8_t area = 0;
    bool hasFlags = false; // else 1 << area
    uint32_t flags = 0;
    // Empty: a fan from vertex 0. Else triangles over indices below the outline's count (its
    // vertices) and above (detailVerts[index - count]).
    std::vector<std::array<float, 3>> detailVerts;
    std::vector<std::array<uint16_t, 3>> detailTris;
};

class NavMeshTileWriter
{
public:
    NavMeshTileWriter(int x, int y, float tileSize);

    // The polygon's index.
    int addPolygon(const NavTileWriterPolygon& polygon);
    // A convenience: a polygon from (x, y, z) triplets.
    int addPolygon(std::initializer_list<std::array<float, 3>> outline, uint8_t area = 0);
    NavTileWriterPolygon& polygon(int index) { return m_Polygons[size_t(index)]; }
    int getPolygonCount() const { return int(m_Polygons.size()); }

    // quantFactor: BV node units per world unit.
    void setBVTree(bool enabled, float quantFactor);
    void setOtherByteOrder(bool swapped) { m_Swapped = swapped; }
    void setReserved(int32_t value) { m_Reserved = value; }

    std::vector<unsigned char> write() const;

private:
    int m_X;
    int m_Y;
    float m_TileSize;
    bool m_BVTree = false;
    float m_QuantFactor = 1.0f;
    bool m_Swapped = false;
    int32_t m_Reserved = 0;
    std::vector<NavTileWriterPolygon> m_Polygons;
};
