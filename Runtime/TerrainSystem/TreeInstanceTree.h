#pragma once
// A binary spatial tree over a terrain's legacy mesh trees: each node holds the world bounds of its
// trees and, when inner, a vertical split plane; each leaf lists its trees (indices into the tree
// database's instances) and may own the billboard mesh that draws the whole leaf. Built once per
// terrain renderer and again when the terrain's trees change; it does not follow edits between.
// Main thread only.

#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstdint>
#include <memory>
#include <vector>

class Mesh;
class TreeDatabase;

class TreeInstanceTreeNode
{
public:
    explicit TreeInstanceTreeNode(const TreeDatabase* database);
    // The billboard mesh first, then the second child, then the first, then the index list.
    ~TreeInstanceTreeNode();
    TreeInstanceTreeNode(const TreeInstanceTreeNode&) = delete;
    TreeInstanceTreeNode& operator=(const TreeInstanceTreeNode&) = delete;

    // Computes the bounds, then splits while more than leafSize trees can be told apart. origin is
    // the terrain's world position, size its heightmap size.
    void Split(const Vector3f& origin, const Vector3f& size, size_t leafSize);
    bool IsLeaf() const { return firstChild == nullptr; }

    const TreeDatabase* database;
    std::vector<uint32_t> instances; // empty in inner nodes
    // A leaf's trees' x and z fractions of the terrain, two per listed tree in list order: the cull
    // reads them in a row instead of reaching into the database for every tree.
    std::vector<float> planeFractions;
    AABB bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    Mesh* billboardMesh = nullptr;
    int32_t sortedSector = -1;
    int32_t currentSector = 0;
    int32_t meshUse = 0; // 0 none, 1 used this frame, -1 may be released
    Vector3f splitNormal = Vector3f(0, 0, 0);
    float splitDistance = 0.0f; // a point is on the first side when normal . p + distance <= 0
    std::unique_ptr<TreeInstanceTreeNode> firstChild;
    std::unique_ptr<TreeInstanceTreeNode> secondChild;
};

// The terrain renderer's leaf size.
constexpr size_t kTreeInstanceLeafSize = 500;

// The tree over the database's legacy mesh trees (LOD-group trees are not in it); none without any.
std::unique_ptr<TreeInstanceTreeNode> BuildTreeInstanceTree(const TreeDatabase& database, const Vector3f& origin,
                                                           const Vector3f& size, size_t leafSize);

// An instance's world position: its fraction of the terrain's size, from the terrain's origin.
Vector3f TreeInstanceWorldPosition(const Vector3f& fraction, const Vector3f& origin, const Vector3f& size);
