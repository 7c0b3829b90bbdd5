#pragma once
// The billboard meshes of far legacy trees: one camera-facing quad per tree (the billboard shader
// opens it up from the tree's pivot), textured from the prototype's strip of the imposter atlas.
// A leaf of the instance tree wholly in the billboard band keeps a static mesh whose quads are
// re-ordered far to near only when the camera changes the leaf's view sector; the single trees of
// nearer leaves share one dynamic mesh. The terrain's tree renderer drives them. Main thread only.

#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstdint>
#include <vector>

class AABB;
class Mesh;
class TreeDatabase;
class TreeInstanceTreeNode;

// What a billboard mesh is built from: the trees, the atlas strip of each prototype (only x and
// width are used) and where the terrain lies.
struct TreeBillboardSource
{
    const TreeDatabase* database = nullptr;
    const std::vector<Rectf>* rectangles = nullptr;
    Vector3f origin = Vector3f(0, 0, 0);
    Vector3f size = Vector3f(0, 0, 0);
};

// Fills the mesh with four vertices per listed tree in list order (position, colour, UV0, UV1)
// and its bounds; with indices, sub-mesh 0 draws the quads in list order.
void GenerateTreeBillboardMesh(Mesh& mesh, const TreeBillboardSource& source, const std::vector<uint32_t>& instances,
                               bool withIndices);

// The camera's view sector of a leaf's bounds (0 to 8; 4 above the leaf).
int GetTreeBillboardSector(const Vector3f& cameraPosition, const AABB& bounds);
// From the leaf towards the camera's side, per sector.
const Vector3f& GetTreeBillboardSectorDirection(int sector);

// Gives the leaf its static mesh ("tree billboard", hide flags 61) when it has none and marks
// it used; the vertices are built only then.
void EnsureCellBillboardMesh(TreeInstanceTreeNode& leaf, const TreeBillboardSource& source);
// Re-orders the leaf's quads far to near for its current sector when that differs from the one
// they were sorted for (sector 4 keeps list order); the vertices stay.
void SortCellBillboards(TreeInstanceTreeNode& leaf, const TreeBillboardSource& source);
