/*
 * Turns a terrain's stored tree prototypes into checked run-time records and keeps its instance
 * list valid. RefreshPrototypes rebuilds the records through Prototype::Set, which picks the
 * legacy mesh or LOD-group form and, for legacy trees, has SetMaterial make material copies. A
 * record owns its copies through raw pointers, so it can be moved but not copied, and
 * DestroyMaterials is the one place that releases them all. Records, stored prototypes and
 * TreeInstance::index share one numbering. CheckConsistency reads just the instances and stored
 * prototypes, so it needs no refresh first.
 */
#include "Runtime/TerrainSystem/TreeDatabase.h"

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsResources/Renderers/LODGroup.h"
#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Runtime/MeshRendering/BillboardRenderer.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshFilter.h"
#include "Runtime/MeshRendering/MeshRenderer.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/TerrainSystem/TerrainData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>

namespace
{
constexpr int kTreeHideFlags = 61;

// The format must hold exactly one %s, which takes the name. Text past 511 characters is cut off,
// and the flag picks between a warning and an error.
void LogTree(const char* format, const char* name, int contextID, bool warning)
{
    char text[512];
    std::snprintf(text, sizeof(text), format, name);
    if (warning)
        WarningStringObject(text, contextID);
    else
        ErrorStringObject(text, contextID);
}

// Gives null when the object is of another type as well as when there is none, so callers need a
// single null check for both.
template <class T> T* Resolve(int32_t instanceID)
{
    return dynamic_cast<T*>(PPtrDereference(instanceID));
}

// Takes the pointer by reference so that the caller's slot becomes null and a second call on it
// does nothing.
void DestroyMaterial(Material*& material)
{
    if (material != nullptr)
        DestroySingleObject(material);
    material = nullptr;
}
} // namespace

TreeDatabase::Prototype::~Prototype()
{
    DestroyMaterials();
}

// The members start from their defaults, so the move assignment finds empty material lists to
// destroy.
TreeDatabase::Prototype::Prototype(Prototype&& other) noexcept
{
    *this = std::move(other);
}

TreeDatabase::Prototype& TreeDatabase::Prototype::operator=(Prototype&& other) noexcept
{
    // Without this check a self-move would destroy the record's own materials first.
    if (this == &other)
        return *this;
    // Must come before the lists are overwritten, because the old pointers would otherwise be lost
    // without their materials being destroyed.
    DestroyMaterials();
    prefab = other.prefab;
    kind = other.kind;
    lodGroup = other.lodGroup;
    billboardRenderer = other.billboardRenderer;
    mesh = other.mesh;
    inverseAlphaCutoff = std::move(other.inverseAlphaCutoff);
    materials = std::move(other.materials);
    originalMaterialColors = std::move(other.originalMaterialColors);
    billboardMaterials = std::move(other.billboardMaterials);
    treeHeight = other.treeHeight;
    treeVisibleHeight = other.treeVisibleHeight;
    treeWidth = other.treeWidth;
    treeAspectRatio = other.treeAspectRatio;
    bounds = other.bounds;
    bendFactor = other.bendFactor;
    // Ownership has passed to this record. Emptying the source lists keeps the other record's
    // destructor from destroying the same materials.
    other.materials.clear();
    other.billboardMaterials.clear();
    return *this;
}

// Leaves both lists empty, so it can run again at no cost, as when the destructor follows Cleanup.
// The cutoff and colour lists are left alone.
void TreeDatabase::Prototype::DestroyMaterials()
{
    for (Material*& material : billboardMaterials)
        DestroyMaterial(material);
    for (Material*& material : materials)
        DestroyMaterial(material);
    billboardMaterials.clear();
    materials.clear();
}

// Both forms of tree pass through this before Set gives the record a usable kind. One unresolved
// material slot rejects the whole prefab.
bool TreeDatabase::Prototype::CheckRendererMaterials(Renderer& renderer, const char* name, int prefabID) const
{
    const int count = renderer.GetMaterialCount();
    if (count == 0)
    {
        LogTree("The tree %s couldn't be instanced because it has no material.", name, prefabID, true);
        return false;
    }
    for (int i = 0; i < count; ++i)
        if (Resolve<Material>(renderer.GetMaterial(i).GetInstanceID()) == nullptr)
        {
            LogTree("The tree %s couldn't be instanced because one of the materials is missing.", name, prefabID, true);
            return false;
        }
    return true;
}

// Derives the sizes from a box in the prefab's local space. With centre (1, 2, 0) and extent (2,
// 3, 1) the height is 6 and the visible height 5, since the box starts 1 below the pivot.
void TreeDatabase::Prototype::SetBounds(const AABB& box)
{
    bounds = box;
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    treeHeight = e.y + e.y;
    treeVisibleHeight = c.y + e.y;
    // The farthest the box reaches from the pivot along x or z, not half its width, so an
    // off-centre tree gets a wider result. In the example above the x sides lie at -1 and 3, so r
    // is 3, the width 5.7 and the aspect ratio 0.95.
    const float r = std::max({std::fabs(c.x - e.x), std::fabs(c.x + e.x), std::fabs(c.z - e.z), std::fabs(c.z + e.z)});
    treeWidth = r * 1.9f;
    treeAspectRatio = treeWidth / treeHeight;
}

// Runs the checks first and sets the kind once they pass, so a false return leaves the record
// marked unusable. Problems with the reference itself are logged against the terrain data, later
// ones against the prefab.
bool TreeDatabase::Prototype::Set(const TreePrototype& source, TerrainData* owner)
{
    // Set before any early return, so that a failed call can't leave an earlier kind in force.
    kind = kTreeKindUnusable;
    const int ownerID = owner != nullptr ? owner->GetInstanceID() : 0;
    auto* gameObject = Resolve<GameObject>(source.prefab.GetInstanceID());
    if (gameObject == nullptr)
    {
        ErrorStringObject("A tree couldn't be loaded because the prefab is missing.", ownerID);
        return false;
    }
    const std::string name = gameObject->GetName();
    if (!gameObject->IsPersistent())
    {
        LogTree("Tree '%s' couldn't be selected because it is not an asset.", name.c_str(), ownerID, false);
        return false;
    }
    prefab = source.prefab;
    const int prefabID = gameObject->GetInstanceID();
    auto* filter = static_cast<MeshFilter*>(gameObject->QueryComponentByClassID(MeshFilter::kClassID));
    auto* renderer = static_cast<Renderer*>(gameObject->QueryComponentByClassID(Renderer::kClassID));
    auto* group = static_cast<LODGroup*>(gameObject->QueryComponentByClassID(LODGroup::kClassID));
    Mesh* filterMesh = filter != nullptr ? Resolve<Mesh>(filter->GetMeshReference().GetInstanceID()) : nullptr;

    // The legacy form wins: a prefab with a filled mesh filter and a renderer is drawn this way
    // even when it also has an LOD group.
    if (filterMesh != nullptr && renderer != nullptr)
    {
        if (!CheckRendererMaterials(*renderer, name.c_str(), prefabID))
            return false;
        kind = kTreeKindLegacyMesh;
        mesh = filterMesh;
        const size_t count = size_t(renderer->GetMaterialCount());
        // The assign calls below overwrite the pointers, so materials from an earlier call must be
        // destroyed first. The null slots matter too, as SetMaterial destroys whatever its slot
        // holds.
        DestroyMaterials();
        materials.assign(count, nullptr);
        billboardMaterials.assign(count, nullptr);
        inverseAlphaCutoff.assign(count, 0.0f);
        originalMaterialColors.assign(count, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
        // A false result here only brings a warning. The tree stays usable and Set still returns
        // true.
        for (size_t i = 0; i < count; ++i)
            if (!SetMaterial(int(i), Resolve<Material>(renderer->GetMaterial(int(i)).GetInstanceID())))
                LogTree("The tree %s must use the Nature/Soft Occlusion shader. Otherwise billboarding/lighting will "
                        "not work correctly.",
                        name.c_str(), prefabID, true);
        SetBounds(filterMesh->GetLocalAABB());
    }
    else
    {
        if (group == nullptr)
        {
            LogTree("The tree %s couldn't be instanced because the prefab contains no valid mesh renderer.",
                    name.c_str(), prefabID, true);
            return false;
        }
        BillboardRenderer* billboard = nullptr;
        const LODGroup::LODArray& lods = group->GetLODs();
        // Goes through every renderer slot before the kind is set, so one bad slot in any level
        // rejects the prefab.
        for (size_t level = 0; level < lods.size(); ++level)
            for (size_t r = 0; r < lods[level].renderers.size(); ++r)
            {
                Object* object = PPtrDereference(lods[level].renderers[r].renderer.GetInstanceID());
                if (object == nullptr)
                    continue; // an empty slot draws nothing
                if (object->GetClassID() == MeshRenderer::kClassID)
                {
                    if (!CheckRendererMaterials(*static_cast<Renderer*>(object), name.c_str(), prefabID))
                        return false;
                    continue;
                }
                if (object->GetClassID() != BillboardRenderer::kClassID)
                {
                    LogTree("The tree %s couldn't be instanced because one of its LODs contains renderer of type other "
                            "than MeshRenderer and BillboardRenderer.",
                            name.c_str(), prefabID, true);
                    return false;
                }
                // With three LODs only level 2 may hold a billboard. If that level has several,
                // the last one found is kept.
                if (level + 1 != lods.size())
                {
                    LogTree("The tree %s couldn't be instanced because billboard can only appear as the last LOD.",
                            name.c_str(), prefabID, true);
                    return false;
                }
                billboard = static_cast<BillboardRenderer*>(object);
            }
        kind = kTreeKindLODGroup;
        lodGroup = group;
        billboardRenderer = billboard;
        MinMaxAABB box;
        group->CalculateLocalBounds(box);
        // Converts corners to centre and half size: min (-1, 0, -1) and max (1, 6, 1) give centre
        // (0, 3, 0) and extent (1, 3, 1).
        SetBounds(AABB(Vector3f((box.m_Min + box.m_Max) * 0.5f), Vector3f((box.m_Max - box.m_Min) * 0.5f)));
    }
    bendFactor = source.bendFactor;
    return true;
}

// Replaces the two copies in one slot. The source is only read; colour, shader and matrix changes
// go to the copies.
bool TreeDatabase::Prototype::SetMaterial(int index, Material* source)
{
    // Nothing to replace counts as success, so the caller logs no shader warning for it.
    if (index < 0 || size_t(index) >= materials.size() || source == nullptr)
        return true;
    static const FastPropertyName kColor("_Color");
    static const FastPropertyName kCutoff("_Cutoff");
    static const FastPropertyName kHalfOverCutoff("_HalfOverCutoff");
    static const FastPropertyName kBendTree("_TerrainEngineBendTree");
    const size_t i = size_t(index);
    originalMaterialColors[i] =
        source->HasProperty(kColor.index) ? source->GetColor(kColor.index) : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    // A cutoff of 0.25 gives 2. A material without the property gets 1, the same as a cutoff of
    // 0.5.
    inverseAlphaCutoff[i] = source->HasProperty(kCutoff.index) ? 0.5f / source->GetFloat(kCutoff.index) : 1.0f;
    DestroyMaterial(materials[i]);
    DestroyMaterial(billboardMaterials[i]);
    materials[i] = Material::CreateCopy(*source, kTreeHideFlags);
    billboardMaterials[i] = Material::CreateCopy(*source, kTreeHideFlags);
    Shader* shader = materials[i] != nullptr ? materials[i]->GetShader() : nullptr;
    Shader* billboardShader = shader != nullptr ? shader->GetDependency("BillboardShader") : nullptr;
    // On this path the copies already made stay in their slots, and the billboard copy keeps the
    // source's shader.
    if (billboardShader == nullptr || billboardMaterials[i] == nullptr)
        return false;
    billboardMaterials[i]->SetShader(billboardShader);
    billboardMaterials[i]->SetColor(kColor.index, originalMaterialColors[i]);
    billboardMaterials[i]->SetFloat(kHalfOverCutoff.index, inverseAlphaCutoff[i]);
    billboardMaterials[i]->SetMatrix(kBendTree.index, Matrix4x4f::identity);
    return true;
}

// Uses the position passed in, because instance.position holds fractions of the terrain's size.
// The quaternion takes half the angle about y: a rotation of pi gives (0, 1, 0, 0), a half turn.
void TreeDatabase::Prototype::GetInstanceMatrix(const Vector3f& position, const TreeInstance& instance,
                                                Matrix4x4f& out) const
{
    // Legacy mesh trees ignore the instance's rotation.
    const Quaternionf rotation = kind == kTreeKindLODGroup
                                     ? Quaternionf(0.0f, std::sin(instance.rotation * 0.5f), 0.0f,
                                                   std::cos(instance.rotation * 0.5f))
                                     : Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    // The width scale serves both x and z, so a tree keeps its proportions seen from above.
    out.SetTRS(position, rotation, Vector3f(instance.widthScale, instance.heightScale, instance.widthScale));
}

TreeDatabase::TreeDatabase(TerrainData* owner) : m_Owner(owner) {}

// Destroying the records also destroys the material copies they own.
TreeDatabase::~TreeDatabase() = default;

// Rebuilds every record from scratch. Pointers and references to old records or their material
// lists are invalid afterwards.
void TreeDatabase::RefreshPrototypes()
{
    // Clearing before the resize destroys the old copies and makes each record start from its
    // defaults.
    m_Prototypes.clear();
    m_Prototypes.resize(m_TreePrototypes.size());
    for (size_t i = 0; i < m_TreePrototypes.size(); ++i)
        if (!m_Prototypes[i].Set(m_TreePrototypes[i], m_Owner))
            m_Prototypes[i] = Prototype(); // later indices keep their places
    // Comes last, so that users told of the change find the finished records.
    if (m_Owner != nullptr)
        m_Owner->NotifyUsers(kTerrainChangedFlushEverythingImmediately);
}

// Clamps positions to 0..1 and drops instances whose prototype index is out of range. Those behind
// a dropped one move up, so an instance number held elsewhere may then mean another tree. An
// instance of an unusable prototype stays, since only the index is tested.
void TreeDatabase::CheckConsistency()
{
    const int64_t prototypeCount = int64_t(m_TreePrototypes.size());
    // A set reports each bad index once, in ascending order: 500 trees with index 7 give one
    // message.
    std::set<int32_t> removed;
    std::vector<TreeInstance> kept;
    kept.reserve(m_Instances.size());
    for (TreeInstance& instance : m_Instances)
    {
        instance.position.x = std::clamp(instance.position.x, 0.0f, 1.0f);
        instance.position.y = std::clamp(instance.position.y, 0.0f, 1.0f);
        instance.position.z = std::clamp(instance.position.z, 0.0f, 1.0f);
        if (instance.index < 0 || int64_t(instance.index) >= prototypeCount)
        {
            removed.insert(instance.index);
            continue;
        }
        kept.push_back(instance);
    }
    m_Instances.swap(kept);
    const int ownerID = m_Owner != nullptr ? m_Owner->GetInstanceID() : 0;
    // Negative indices are reported too: they are removed all the same.
    for (int32_t index : removed)
    {
        char text[96];
        std::snprintf(text, sizeof(text), "Tree removed: invalid prototype %d", index);
        ErrorStringObject(text, ownerID);
    }
}

// Releases the material copies but keeps the records with their kind and sizes. RefreshPrototypes
// has to run before legacy trees have materials again.
void TreeDatabase::Cleanup()
{
    for (Prototype& prototype : m_Prototypes)
        prototype.DestroyMaterials();
}
