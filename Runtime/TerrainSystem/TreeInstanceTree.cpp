/*
 * Sorts a terrain's legacy mesh trees into a binary tree of boxes by cutting each group at the
 * middle of its pivots, along x or z. BuildTreeInstanceTree gathers the indices of the usable
 * instances into one root list, and Split passes that list down until the groups are small enough
 * or cannot be parted. Nodes refer to trees by index into the database's instance array, so a tree
 * is valid only as long as that array keeps its order.
 */
#include "Runtime/TerrainSystem/TreeInstanceTree.h"

#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/TerrainSystem/TreeDatabase.h"

#include <utility>

namespace
{
// Null keeps an instance out of the tree: its prototype index is out of range or its prototype is
// of another kind. Split relies on this filter, since it indexes the prototypes unchecked.
const TreeDatabase::Prototype* LegacyPrototype(const TreeDatabase& database, const TreeInstance& instance)
{
    const std::vector<TreeDatabase::Prototype>& prototypes = database.GetPrototypes();
    if (instance.index < 0 || size_t(instance.index) >= prototypes.size())
        return nullptr;
    const TreeDatabase::Prototype& prototype = prototypes[size_t(instance.index)];
    return prototype.kind == kTreeKindLegacyMesh ? &prototype : nullptr;
}
} // namespace

Vector3f TreeInstanceWorldPosition(const Vector3f& fraction, const Vector3f& origin, const Vector3f& size)
{
    // A fraction of 0.25 on a terrain 400 wide that starts at -50 gives 0.25 * 400 - 50 = 50.
    return Vector3f(fraction.x * size.x + origin.x, fraction.y * size.y + origin.y, fraction.z * size.z + origin.z);
}

TreeInstanceTreeNode::TreeInstanceTreeNode(const TreeDatabase* owner) : database(owner) {}

TreeInstanceTreeNode::~TreeInstanceTreeNode()
{
    if (billboardMesh != nullptr)
        DestroySingleObject(billboardMesh);
    billboardMesh = nullptr;
    secondChild.reset();
    firstChild.reset();
    instances.clear();
    planeFractions.clear();
}

void TreeInstanceTreeNode::Split(const Vector3f& origin, const Vector3f& size, size_t leafSize)
{
    // The first listed tree seeds both boxes below, so an empty list must not get further.
    if (instances.empty() || database == nullptr)
        return;
    const std::vector<TreeInstance>& all = database->GetInstances();
    const std::vector<TreeDatabase::Prototype>& prototypes = database->GetPrototypes();

    // The trees' boxes (rotation ignored) and the box of their pivots alone.
    const Vector3f first = TreeInstanceWorldPosition(all[instances[0]].position, origin, size);
    MinMaxAABB box(first, first);
    MinMaxAABB pivots(first, first);
    for (uint32_t index : instances)
    {
        const TreeInstance& instance = all[index];
        const Vector3f p = TreeInstanceWorldPosition(instance.position, origin, size);
        pivots.Encapsulate(p);
        const AABB& b = prototypes[size_t(instance.index)].bounds;
        const Vector3f scale(instance.widthScale, instance.heightScale, instance.widthScale);
        const Vector3f low = b.GetCenter() - b.GetExtent();
        const Vector3f high = b.GetCenter() + b.GetExtent();
        // Both scaled corners go in, so a negative scale, which swaps low and high, still gives a
        // proper box.
        box.Encapsulate(p + Vector3f(scale.x * low.x, scale.y * low.y, scale.z * low.z));
        box.Encapsulate(p + Vector3f(scale.x * high.x, scale.y * high.y, scale.z * high.z));
    }
    bounds = AABB(box.GetCenter(), box.GetExtent());

    // Kept until the node is split.
    planeFractions.resize(instances.size() * 2);
    for (size_t i = 0; i < instances.size(); ++i)
    {
        planeFractions[2 * i] = all[instances[i]].position.x;
        planeFractions[2 * i + 1] = all[instances[i]].position.z;
    }

    if (instances.size() <= leafSize)
        return;
    const Vector3f pivotExtent = pivots.GetExtent();
    if (!(pivotExtent.x > 1e-6f) && !(pivotExtent.z > 1e-6f))
        return; // every tree at one spot
    // Height plays no part, so the plane is vertical; equal extents choose z.
    splitNormal = pivotExtent.x > pivotExtent.z ? Vector3f(1, 0, 0) : Vector3f(0, 0, 1);
    // Pivots from x = 10 to x = 70 have their centre at 40, so the distance is -40: a tree at 40
    // gives 0 and goes to the first child, one at 41 to the second.
    splitDistance = -Dot(splitNormal, pivots.GetCenter());

    std::vector<uint32_t> firstList, secondList;
    for (uint32_t index : instances)
    {
        const Vector3f p = TreeInstanceWorldPosition(all[index].position, origin, size);
        (Dot(splitNormal, p) + splitDistance <= 0.0f ? firstList : secondList).push_back(index);
    }
    // Rounding can leave a side empty when pivots nearly coincide. The node then stays a leaf with
    // its lists intact, and the recursion ends.
    if (firstList.empty() || secondList.empty())
        return;
    // The lists are given up before the recursion, so the levels above do not hold their storage
    // while the children split.
    instances.clear();
    instances.shrink_to_fit();
    planeFractions.clear();
    planeFractions.shrink_to_fit();
    firstChild = std::make_unique<TreeInstanceTreeNode>(database);
    firstChild->instances = std::move(firstList);
    secondChild = std::make_unique<TreeInstanceTreeNode>(database);
    secondChild->instances = std::move(secondList);
    firstChild->Split(origin, size, leafSize);
    secondChild->Split(origin, size, leafSize);
}

std::unique_ptr<TreeInstanceTreeNode> BuildTreeInstanceTree(const TreeDatabase& database, const Vector3f& origin,
                                                           const Vector3f& size, size_t leafSize)
{
    std::vector<uint32_t> legacy;
    const std::vector<TreeInstance>& instances = database.GetInstances();
    for (size_t i = 0; i < instances.size(); ++i)
        if (LegacyPrototype(database, instances[i]) != nullptr)
            legacy.push_back(uint32_t(i));
    if (legacy.empty())
        return nullptr;
    auto root = std::make_unique<TreeInstanceTreeNode>(&database);
    root->instances = std::move(legacy);
    root->Split(origin, size, leafSize);
    return root;
}
