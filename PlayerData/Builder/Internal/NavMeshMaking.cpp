/*
 * Builds navigation data from JSON: flat tiles of square polygons, height meshes with optional
 * bounding-volume nodes, and off-mesh links; it also converts finished tile blobs between byte
 * orders. MakeNavMeshData reads the params first, because the tile size scales every tile, then
 * empties the three lists and refills them in the order tiles, height meshes, links. The number,
 * point and integer readers take the result of Find as it is and fail on null, so a required
 * member needs no test of its own, while an optional one is tested for presence first. After a
 * false return the data may already hold the new params and the entries made so far.
 */
#include "PlayerData/Builder/Internal/NavMeshMaking.h"

#include "PlayerData/Builder/Internal/JsonValue.h"
#include "Runtime/NavigationMesh/Core/NavMeshTileFormat.h"
#include "Runtime/NavigationMesh/Core/NavMeshTileWriter.h"
#include "Runtime/NavigationMesh/NavMeshData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <utility>

namespace
{
bool NavNumber(const JsonValue* value, float& out)
{
    if (value == nullptr || !value->IsNumber() || !std::isfinite(value->AsDouble()))
        return false;
    out = float(value->AsDouble());
    return true;
}

bool NavPoint(const JsonValue* value, Vector3f& out)
{
    if (value == nullptr || !value->IsArray() || value->Size() != 3)
        return false;
    for (size_t k = 0; k < 3; ++k)
        if (!NavNumber(&(*value)[k], out[int(k)]))
            return false;
    return true;
}

// Both bounds are inclusive. `out` is written only on success, so an optional value keeps the
// default its caller gave it.
bool NavInteger(const JsonValue* value, int64_t low, int64_t high, int64_t& out)
{
    if (value == nullptr || !value->IsInteger() || value->IsUnsignedHuge() || value->AsInt64() < low ||
        value->AsInt64() > high)
        return false;
    out = value->AsInt64();
    return true;
}

// Refuses unknown names and values that are not objects, but does not demand the listed names; a
// missing required member is caught by its own reader.
bool NavHasOnly(const JsonValue& object, std::initializer_list<const char*> names)
{
    if (!object.IsObject())
        return false;
    for (const auto& member : object.Members())
        if (std::find_if(names.begin(), names.end(), [&](const char* n) { return member.first == n; }) == names.end())
            return false;
    return true;
}

// Cell pairs [i, j] (and a third value when wanted) inside the grid.
bool NavCells(const JsonValue* list, int64_t grid, bool withArea, std::vector<std::array<int64_t, 3>>& out)
{
    // A missing list is valid and adds no cells.
    if (list == nullptr)
        return true;
    if (!list->IsArray())
        return false;
    for (size_t c = 0; c < list->Size(); ++c)
    {
        const JsonValue& cell = (*list)[c];
        std::array<int64_t, 3> entry{0, 0, 0};
        // The size is tested before the elements are read. Indices run from 0 to grid - 1, so a
        // grid of 10 takes 0..9; without an area the third value stays 0.
        if (!cell.IsArray() || cell.Size() != (withArea ? 3u : 2u) || !NavInteger(&cell[0], 0, grid - 1, entry[0]) ||
            !NavInteger(&cell[1], 0, grid - 1, entry[1]) || (withArea && !NavInteger(&cell[2], 0, 31, entry[2])))
            return false;
        out.push_back(entry);
    }
    return true;
}

bool MakeTile(const JsonValue& tile, float tileSize, NavMeshTileData& out, std::string& why)
{
    int64_t x = 0, y = 0, grid = 0, area = 0;
    float height = 0.0f;
    std::vector<std::array<int64_t, 3>> holes, areas;
    // The order of these tests matters: "grid" must be read before "holes" and "areas", whose cell
    // indices are checked against it. Optional values that are absent stay 0.
    if (!NavHasOnly(tile, {"x", "y", "grid", "height", "area", "holes", "areas"}) ||
        !NavInteger(tile.Find("x"), -32768, 32767, x) || !NavInteger(tile.Find("y"), -32768, 32767, y) ||
        !NavInteger(tile.Find("grid"), 1, 64, grid) || (tile.Find("height") != nullptr && !NavNumber(tile.Find("height"), height)) ||
        (tile.Find("area") != nullptr && !NavInteger(tile.Find("area"), 0, 31, area)) ||
        !NavCells(tile.Find("holes"), grid, false, holes) || !NavCells(tile.Find("areas"), grid, true, areas))
    {
        why = "a tile is {\"x\", \"y\", \"grid\": 1..64} with an optional \"height\", \"area\" (0..31), \"holes\" "
              "([i, j] cells) and \"areas\" ([i, j, area] cells)";
        return false;
    }
    // A set makes the lookup per cell cheap and lets a hole that is listed twice count once.
    std::set<std::pair<int64_t, int64_t>> skipped;
    for (const auto& hole : holes)
        skipped.insert({hole[0], hole[1]});
    NavMeshTileWriter writer(int(x), int(y), tileSize);
    const float step = tileSize / float(grid);
    const float ox = float(x) * tileSize;
    const float oz = float(y) * tileSize;
    for (int64_t j = 0; j < grid; ++j)
        for (int64_t i = 0; i < grid; ++i)
        {
            if (skipped.count({i, j}) != 0)
                continue;
            uint8_t cellArea = uint8_t(area);
            // The scan has no early exit, so the last entry for a cell wins: [2, 3, 1] followed by
            // [2, 3, 5] gives cell (2, 3) area 5. Cells without an entry keep the tile's own area.
            for (const auto& entry : areas)
                if (entry[0] == i && entry[1] == j)
                    cellArea = uint8_t(entry[2]);
            // Neighbouring cells compute their shared edge with the same expression, so the
            // corners match exactly. The last cell ends at the origin plus tileSize instead of a
            // multiple of the rounded step: with tileSize 10, grid 3 and x 1, the cells span about
            // 10..13.33, 13.33..16.67 and 16.67..20, and the tile at x 2 starts at 20.
            const float xa = ox + step * float(i), xb = i + 1 == grid ? ox + tileSize : ox + step * float(i + 1);
            const float za = oz + step * float(j), zb = j + 1 == grid ? oz + tileSize : oz + step * float(j + 1);
            // The corner order fixes the winding: the cross product of the first two edges points
            // to +Y. All four corners share one height, so a tile is level.
            writer.addPolygon({{xa, height, za}, {xa, height, zb}, {xb, height, zb}, {xb, height, za}}, cellArea);
        }
    // Reached when the holes cover the whole grid, for example grid 1 with the hole [0, 0].
    if (writer.getPolygonCount() == 0)
    {
        why = "a tile needs at least one square";
        return false;
    }
    writer.setBVTree(true, 1.0f / 0.17f);
    const std::vector<unsigned char> blob = writer.write();
    out.m_MeshData.assign(blob.begin(), blob.end());
    return true;
}

// Recursively halves ranges of `order`, a permutation of the triangle numbers. Each call appends
// its node before those of its children, and each leaf appends its triangles to `sorted`, so a
// leaf's triangles end up in one run. Ten triangles split into 5 and 5, then each into 2 and 3,
// giving 7 nodes: the leaves hold i 0, 2, 5, 7 with n 2, 3, 2, 3, the two inner nodes below the
// root hold i -3 and the root holds i -7.
void NavBuildNodes(HeightMeshData& mesh)
{
    const size_t triangles = mesh.m_Indices.size() / 3;
    std::vector<size_t> order(triangles);
    for (size_t t = 0; t < triangles; ++t)
        order[t] = t;
    std::vector<SInt32> sorted;
    // Reads through m_Indices, which therefore has to keep its old order until the recursion is
    // over; that is why the new order is gathered in a separate list.
    auto vertex = [&](size_t t, int k) -> const Vector3f& { return mesh.m_Vertices[size_t(mesh.m_Indices[t * 3 + size_t(k)])]; };
    std::function<void(size_t, size_t, int)> build = [&](size_t begin, size_t end, int depth) {
        HeightMeshBVNode node;
        node.min = node.max = vertex(order[begin], 0);
        for (size_t t = begin; t < end; ++t)
            for (int k = 0; k < 3; ++k)
            {
                const Vector3f& v = vertex(order[t], k);
                node.min = Vector3f(std::min(node.min.x, v.x), std::min(node.min.y, v.y), std::min(node.min.z, v.z));
                node.max = Vector3f(std::max(node.max.x, v.x), std::max(node.max.y, v.y), std::max(node.max.z, v.z));
            }
        // The node is remembered by its index, not by reference, because the push_back calls of
        // the children can move the array.
        const size_t at = mesh.m_Nodes.size();
        mesh.m_Nodes.push_back(node);
        if (end - begin <= 4)
        {
            // Counted in triangles, not in indices: six indices already in `sorted` make this leaf
            // start at triangle 2.
            mesh.m_Nodes[at].i = SInt32(sorted.size() / 3);
            mesh.m_Nodes[at].n = SInt32(end - begin);
            for (size_t t = begin; t < end; ++t)
                for (int k = 0; k < 3; ++k)
                    sorted.push_back(mesh.m_Indices[order[t] * 3 + size_t(k)]);
            return;
        }
        // The split axis alternates between x at even depths and z at odd ones; y is never split.
        const int axis = depth % 2 == 0 ? 0 : 2;
        // The sum of the three corners is three times the centroid, which is enough for comparing.
        auto centre = [&](size_t t) { return vertex(t, 0)[axis] + vertex(t, 1)[axis] + vertex(t, 2)[axis]; };
        const size_t mid = (begin + end) / 2;
        // Only the split around `mid` is needed, not a full sort. Equal centres are ordered by
        // triangle number, so no two triangles compare as equal and which ones go to each half
        // depends on the input alone.
        std::nth_element(order.begin() + std::ptrdiff_t(begin), order.begin() + std::ptrdiff_t(mid),
                         order.begin() + std::ptrdiff_t(end), [&](size_t a, size_t b) {
                             return centre(a) < centre(b) || (centre(a) == centre(b) && a < b);
                         });
        build(begin, mid, depth + 1);
        build(mid, end, depth + 1);
        // An inner node stores the negated number of nodes in its subtree, itself included, which
        // is known only after both children are built. A leaf's i is 0 or more, so the sign tells
        // the two kinds apart.
        mesh.m_Nodes[at].i = -SInt32(mesh.m_Nodes.size() - at);
    };
    // With no triangles the build is skipped, since its first step reads order[begin].
    if (triangles > 0)
        build(0, triangles, 0);
    mesh.m_Indices = sorted;
}

bool MakeHeightMesh(const JsonValue& source, HeightMeshData& mesh, std::string& why)
{
    const JsonValue* vertices = source.Find("vertices");
    const JsonValue* triangles = source.Find("triangles");
    const JsonValue* nodes = source.Find("nodes");
    // At least one vertex is required, because the bounds start from m_Vertices[0]; the triangle
    // list may be empty. `good` also stops the loops below at the first bad entry, so all shape
    // errors meet in one message.
    bool good = NavHasOnly(source, {"vertices", "triangles", "nodes"}) && vertices != nullptr &&
                vertices->IsArray() && vertices->Size() > 0 && triangles != nullptr && triangles->IsArray() &&
                (nodes == nullptr || nodes->IsBool());
    for (size_t v = 0; good && v < vertices->Size(); ++v)
    {
        Vector3f p;
        good = NavPoint(&(*vertices)[v], p);
        mesh.m_Vertices.push_back(p);
    }
    for (size_t t = 0; good && t < triangles->Size(); ++t)
    {
        const JsonValue& triangle = (*triangles)[t];
        good = triangle.IsArray() && triangle.Size() == 3;
        for (size_t k = 0; good && k < 3; ++k)
        {
            int64_t index = 0;
            // The upper limit comes from the vertices already read, so the vertex loop has to run
            // first.
            good = NavInteger(&triangle[k], 0, int64_t(mesh.m_Vertices.size()) - 1, index);
            mesh.m_Indices.push_back(SInt32(index));
        }
    }
    if (!good)
    {
        why = "a height mesh is {\"vertices\": [[x, y, z], ...], \"triangles\": [[a, b, c], ...]} with indices into "
              "its vertices and an optional \"nodes\" (true or false)";
        return false;
    }
    Vector3f lo = mesh.m_Vertices[0], hi = mesh.m_Vertices[0];
    for (const Vector3f& v : mesh.m_Vertices)
    {
        lo = Vector3f(std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z));
        hi = Vector3f(std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z));
    }
    // The box takes its middle and half its size: x from -2 to 6 gives centre 2 and extent 4.
    mesh.m_Bounds = AABB(Vector3f((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f),
                         Vector3f((hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f, (hi.z - lo.z) * 0.5f));
    // Runs last because it needs the complete vertices and indices, and it rewrites the index
    // order.
    if (nodes != nullptr && nodes->AsBool())
        NavBuildNodes(mesh);
    return true;
}

bool MakeLink(const JsonValue& source, AutoOffMeshLinkData& link, std::string& why)
{
    int64_t area = 0, type = 0;
    float radius = 0.5f;
    const JsonValue* bothWays = source.Find("bothWays");
    // The radius is compared with 0 only after NavNumber has stored it; with no "radius" given the
    // 0.5 stands.
    if (!NavHasOnly(source, {"start", "end", "radius", "area", "bothWays", "type"}) ||
        !NavPoint(source.Find("start"), link.m_Start) || !NavPoint(source.Find("end"), link.m_End) ||
        (source.Find("radius") != nullptr && (!NavNumber(source.Find("radius"), radius) || radius < 0.0f)) ||
        (source.Find("area") != nullptr && !NavInteger(source.Find("area"), 0, 31, area)) ||
        (source.Find("type") != nullptr && !NavInteger(source.Find("type"), 0, 65535, type)) ||
        (bothWays != nullptr && !bothWays->IsBool()))
    {
        why = "a link is {\"start\": [x, y, z], \"end\": [x, y, z]} with an optional \"radius\" (0 or more), "
              "\"area\" (0..31), \"bothWays\" and \"type\" (0..65535)";
        return false;
    }
    // The ranges checked above make the narrowing casts below lossless.
    link.m_Radius = radius;
    link.m_Area = UInt8(area);
    link.m_LinkType = UInt16(type);
    // The || binds before the ?:, so a missing "bothWays" and true both give 1, and false gives 0.
    link.m_LinkDirection = bothWays == nullptr || bothWays->AsBool() ? 1 : 0;
    return true;
}
} // namespace

bool MakeNavMeshData(NavMeshData& data, const JsonValue& make, std::string& why)
{
    const JsonValue* navmesh = make.Find("navmesh");
    if (make.Size() != 1 || navmesh == nullptr ||
        !NavHasOnly(*navmesh, {"params", "tiles", "heightMeshes", "links"}))
    {
        why = "\"make\" is {\"navmesh\": {\"params\", \"tiles\", \"heightMeshes\", \"links\"}}";
        return false;
    }
    // These values hold for each param that is not given, also when "params" is missing
    // altogether.
    NavMeshParams params;
    params.tileSize = 10.0f;
    params.walkableHeight = 2.0f;
    params.walkableRadius = 0.5f;
    params.walkableClimb = 0.4f;
    params.cellSize = 0.17f;
    if (const JsonValue* given = navmesh->Find("params"))
    {
        // Pairs each member name with the field it fills. A new param needs an entry here and its
        // name in the NavHasOnly call below.
        const std::pair<const char*, float*> fields[] = {{"tileSize", &params.tileSize},
                                                         {"walkableHeight", &params.walkableHeight},
                                                         {"walkableRadius", &params.walkableRadius},
                                                         {"walkableClimb", &params.walkableClimb},
                                                         {"cellSize", &params.cellSize}};
        bool good = NavHasOnly(*given, {"tileSize", "walkableHeight", "walkableRadius", "walkableClimb", "cellSize"});
        for (const auto& field : fields)
            if (good && given->Find(field.first) != nullptr)
                good = NavNumber(given->Find(field.first), *field.second) && *field.second >= 0.0f;
        // Zero is accepted for the other params but not for tileSize: MakeTile would get a step of
        // 0 and squares without area.
        if (!good || params.tileSize <= 0.0f)
        {
            why = "\"params\" holds \"tileSize\" (above 0), \"walkableHeight\", \"walkableRadius\", \"walkableClimb\" "
                  "and \"cellSize\" (0 or more)";
            return false;
        }
    }
    data.SetNavMeshParams(params);
    // A missing list succeeds with `out` null, which the loops below treat as empty.
    auto list = [&](const char* name, const JsonValue*& out) {
        out = navmesh->Find(name);
        if (out != nullptr && !out->IsArray())
        {
            why = std::string("\"") + name + "\" is a list";
            return false;
        }
        return true;
    };
    const JsonValue* tiles = nullptr;
    const JsonValue* meshes = nullptr;
    const JsonValue* links = nullptr;
    // All three members are checked before anything is cleared, so a member of the wrong type
    // leaves the old lists in place.
    if (!list("tiles", tiles) || !list("heightMeshes", meshes) || !list("links", links))
        return false;
    // Entries already in the data are replaced, not extended, even when "make" leaves the list
    // out.
    data.GetNavMeshTiles().clear();
    data.GetHeightMeshes().clear();
    data.GetOffMeshLinks().clear();
    for (size_t i = 0; tiles != nullptr && i < tiles->Size(); ++i)
    {
        NavMeshTileData tile;
        if (!MakeTile((*tiles)[i], params.tileSize, tile, why))
            return false;
        data.GetNavMeshTiles().push_back(std::move(tile));
    }
    for (size_t i = 0; meshes != nullptr && i < meshes->Size(); ++i)
    {
        HeightMeshData mesh;
        if (!MakeHeightMesh((*meshes)[i], mesh, why))
            return false;
        data.GetHeightMeshes().push_back(std::move(mesh));
    }
    for (size_t i = 0; links != nullptr && i < links->Size(); ++i)
    {
        AutoOffMeshLinkData link;
        if (!MakeLink((*links)[i], link, why))
            return false;
        data.GetOffMeshLinks().push_back(link);
    }
    return true;
}

bool ConvertNavMeshBlobs(NavMeshData& data, bool toOtherOrder)
{
    for (NavMeshTileData& tile : data.GetNavMeshTiles())
    {
        std::vector<UInt8>& blob = tile.m_MeshData;
        // An empty blob has no first element to take the address of.
        if (blob.empty())
            continue;
        // Detour's section swap reads the counts in the header, so the header must be in native
        // order while it runs. Going out, the header is therefore swapped last; coming back, it is
        // swapped first.
        const bool converted = toOtherOrder ? dtNavMeshDataSwapEndian(&blob[0], blob.size()) &&
                                                  dtNavMeshHeaderSwapEndian(&blob[0], blob.size())
                                            : dtNavMeshHeaderSwapEndian(&blob[0], blob.size()) &&
                                                  dtNavMeshDataSwapEndian(&blob[0], blob.size());
        // Stops at the first failure; the tiles before this one stay converted.
        if (!converted)
            return false;
    }
    return true;
}
