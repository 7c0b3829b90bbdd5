/*
 * Turns each will-render message into current wind data on the renderer beside the tree.
 * OnWillRenderObject either samples the wind zones itself or, when the wind asset reference
 * resolves, hands over to UpdateSpeedTreeWind. On that path the trees of a LOD group that share
 * the asset settle on one master, whose property block, wind parameters and time stamp hold the
 * result that the others take over. The flag that comes back reaches mesh renderers only, and
 * WillDestroy undoes both block and flag there.
 */
#include "Runtime/TerrainSystem/Tree.h"

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsResources/Renderers/LODGroup.h"
#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Runtime/MeshRendering/BillboardRenderer.h"
#include "Runtime/MeshRendering/MeshRenderer.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/MessageIdentifier.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Vector4.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "Runtime/SceneLighting/SpeedTreeWindAsset.h"
#include "Runtime/SceneLighting/WindZone.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/MaterialPropertyBlock.h"

ORVEX_IMPLEMENT_OBJECT_CLASS(Tree)

namespace
{
struct TreeWindProperties
{
    FastPropertyName wind{"_Wind"};
    FastPropertyName windQuality{"_WindQuality"};
};

const TreeWindProperties& TreeWindProps()
{
    // Constructed on the first call rather than during static initialisation.
    static const TreeWindProperties s_Properties;
    return s_Properties;
}

void HandleWillRenderObject(Object* receiver, int, MessageData&)
{
    static_cast<Tree*>(receiver)->OnWillRenderObject();
}

// The object model cannot see this class: this module provides the class table's line 193.
const bool s_TreeProvided = [] {
    // Registration is a side effect of initialising the constant; the value true carries no
    // information.
    ProvideEngineClassRegistration(
        ClassRegistration{Tree::kClassID, &Tree::RegisterClass, &Tree::InitializeClass, nullptr, nullptr});
    return true;
}();

Renderer* FindRenderer(const GameObject* gameObject)
{
    return gameObject != nullptr ? gameObject->QueryComponent<Renderer>() : nullptr;
}

// A tree of the group's renderer that shares the wind asset, or null.
Tree* SharingTree(const Renderer* renderer, int32_t assetID)
{
    if (renderer == nullptr || renderer->GetGameObjectPtr() == nullptr)
        return nullptr;
    // Assets are compared by instance ID, so neither reference has to be resolved here.
    Tree* tree = renderer->GetGameObjectPtr()->QueryComponent<Tree>();
    return tree != nullptr && tree->GetSpeedTreeWindAsset().GetInstanceID() == assetID ? tree : nullptr;
}

// Every renderer of the group's levels, in level order.
template <class Visit> void ForEachGroupRenderer(const LODGroup& group, Visit visit)
{
    // Entries that do not resolve to a renderer are skipped. The walk has no early exit, so a
    // visitor that wants only the first match must keep its own flag.
    for (const LOD& lod : group.GetLODs())
        for (const LODRenderer& entry : lod.renderers)
            if (Renderer* renderer = DereferenceAs<Renderer>(entry.renderer.GetInstanceID()))
                visit(*renderer);
}
} // namespace

Tree::Tree(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode)
{
    m_WindParams.Clear();
}

Tree::~Tree() = default;

void Tree::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnWillRenderObject, &HandleWillRenderObject,
                           kOnWillRenderObject.parameterClassId);
}

template <class TransferFunction> void Tree::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Apart from the base data only the asset reference is transferred. Wind time and parameters
    // are run-time state, rebuilt when the tree is next drawn.
    transfer.Transfer(m_SpeedTreeWindAsset, "m_SpeedTreeWindAsset");
}

ORVEX_IMPLEMENT_TRANSFER(Tree)

void Tree::WillDestroy()
{
    Super::WillDestroy();
    GameObject* gameObject = GetGameObjectPtr();
    auto* meshRenderer = gameObject != nullptr ? gameObject->QueryComponent<MeshRenderer>() : nullptr;
    if (meshRenderer != nullptr && meshRenderer->GetClassID() == MeshRenderer::kClassID)
    {
        meshRenderer->ClearPropertyBlock();
        meshRenderer->SetWindFlag(false);
    }
}

void Tree::OnWillRenderObject()
{
    Renderer* renderer = FindRenderer(GetGameObjectPtr());
    if (renderer == nullptr)
        return;
    // Stays false on the wind-zone path, so a mesh renderer's wind flag can only be set through a
    // wind asset.
    bool flag = false;
    if (SpeedTreeWindAsset* asset = DereferenceAs<SpeedTreeWindAsset>(m_SpeedTreeWindAsset.GetInstanceID()))
        flag = UpdateSpeedTreeWind(*asset);
    else
    {
        AABB bounds;
        renderer->GetWorldAABB(bounds);
        // The box has zero extent: the wind is taken at the centre point of the renderer's bounds,
        // whatever the size of the tree.
        Vector4f wind = ComputeWindForce(GetWindZoneList(), AABB(bounds.GetCenter(), Vector3f(0, 0, 0)));
        MaterialPropertyBlock& block = renderer->GetOrCreatePropertyBlock();
        // Clearing first drops everything else in the block, including constants left by the
        // wind-asset path.
        block.Clear();
        // A zero wind needs no rotation but is still written below, so it replaces an earlier
        // non-zero vector. Otherwise xyz is turned into the object's local space, while w is
        // passed on unchanged.
        if (wind.x != 0.0f || wind.y != 0.0f || wind.z != 0.0f || wind.w != 0.0f)
        {
            const Vector3f local = GetGameObject().GetTransform().InverseTransformDirection(Vector3f(wind.x, wind.y, wind.z));
            wind = Vector4f(local.x, local.y, local.z, wind.w);
        }
        const float values[4] = {wind.x, wind.y, wind.z, wind.w};
        block.AddPropertyVector(TreeWindProps().wind.index, values);
        block.ComputeHash();
    }
    if (renderer->GetClassID() == MeshRenderer::kClassID)
        static_cast<MeshRenderer*>(renderer)->SetWindFlag(flag);
}

bool Tree::UpdateSpeedTreeWind(SpeedTreeWindAsset& asset)
{
    Renderer* renderer = FindRenderer(GetGameObjectPtr());
    Material* material = renderer != nullptr && renderer->GetMaterialCount() > 0
                             ? DereferenceAs<Material>(renderer->GetMaterial(0).GetInstanceID())
                             : nullptr;
    bool windy = false;
    if (material != nullptr)
    {
        // The first material alone decides: a missing _WindQuality counts as 0, which means no
        // wind.
        const auto& floats = material->GetSavedProperties().m_Floats;
        const auto quality = floats.find(TreeWindProps().windQuality);
        windy = quality != floats.end() && quality->second != 0.0f;
    }
    SpeedTreeWindManager* manager = GetSpeedTreeWindManager();
    if (!windy || manager == nullptr)
    {
        // No real time value equals -1, so the first windy draw after this recomputes the
        // constants, even if time has not moved in between.
        m_WindTime = -1.0f;
        if (renderer != nullptr)
            renderer->ClearPropertyBlock();
        return false;
    }

    // The master: the group's first mesh renderer whose tree shares the asset, else this tree.
    const int32_t assetID = asset.GetInstanceID();
    // The renderer cannot be null from here on: windy is true only if a material was read from it.
    const LODGroup* group = dynamic_cast<const LODGroup*>(renderer->GetLODGroup());
    Tree* master = this;
    Renderer* masterRenderer = renderer;
    if (group != nullptr)
    {
        // The first match in level order wins, so each tree of the group arrives at the same
        // master. Without the flag a later level would overwrite the choice.
        bool found = false;
        ForEachGroupRenderer(*group, [&](Renderer& candidate) {
            if (found || candidate.GetClassID() != MeshRenderer::kClassID)
                return;
            if (Tree* tree = SharingTree(&candidate, assetID))
            {
                master = tree;
                masterRenderer = &candidate;
                found = true;
            }
        });
    }
    MaterialPropertyBlock& block = masterRenderer->GetOrCreatePropertyBlock();

    const TimeManager* time = GetTimeManagerPtr();
    const float now = time != nullptr ? float(time->GetCurTime()) : 0.0f;
    const bool billboard = renderer->GetClassID() == BillboardRenderer::kClassID;
    // The stamp belongs to the master, so whichever tree of the group is drawn first at a new time
    // does the work. If three trees share a master and time is 2.5, the first finds an older
    // stamp, computes and stores 2.5; the other two skip to the copy below.
    if (now != master->m_WindTime)
    {
        AABB bounds;
        if (group == nullptr)
            renderer->GetWorldAABB(bounds);
        else
        {
            MinMaxAABB box(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
            ForEachGroupRenderer(*group, [&](Renderer& member) {
                if (SharingTree(&member, assetID) == nullptr)
                    return;
                AABB world;
                member.GetWorldAABB(world);
                box.Encapsulate(world.GetMin());
                box.Encapsulate(world.GetMax());
            });
            bounds = AABB(box.GetCenter(), box.GetExtent());
        }
        const SpeedTreeWindManager::WindData* record =
            manager->UpdateRendererWind(master->m_WindParams, bounds, asset);
        // The third argument is true only for a billboard that is its own master, which in a group
        // happens when no mesh renderer there shares the asset.
        manager->SetWindConstants(block, true, master == this && billboard, record, master->m_WindParams);
        master->m_WindTime = now;
    }
    if (master != this)
    {
        // The master's block is already this renderer's own when master is this. Other mesh
        // renderers take the whole block; a billboard receives only the wind subset in its own
        // block, which then needs a new hash.
        if (renderer->GetClassID() == MeshRenderer::kClassID)
            renderer->SetPropertyBlock(block);
        else if (billboard)
        {
            MaterialPropertyBlock& own = renderer->GetOrCreatePropertyBlock();
            manager->CopyWindSubset(own, block);
            own.ComputeHash();
        }
    }
    if (billboard)
        static_cast<BillboardRenderer*>(renderer)->SetWindData(master->m_WindParams.time);
    // The answer is read back from the block's first float, so it also holds for a tree that
    // skipped the computation. An empty block gives false.
    const float* values = block.GetValues();
    return values != nullptr && block.GetValueCount() > 0 && values[0] == 1.0f;
}
