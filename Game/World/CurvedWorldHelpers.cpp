/*
 * Copies the global fog colour into a camera's background each frame, and writes a scaled cube
 * over the bounds of a mesh or skinned renderer. The second job is spread over the engine's
 * callbacks: OnEnable marks the applied scale as stale, Start finds the mesh and works out the
 * cube, and Update writes it when the wanted scale differs from the applied one. OnDisable writes
 * the stored bounds to the shared mesh. The correctors share one map keyed by mesh instance ID, so
 * a mesh that is already enlarged is not measured afresh.
 */
#include "Game/World/CurvedWorldHelpers.h"

#include "Game/GameClasses.h"
#include "Game/World/CurvedWorldGlobalController.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Mathf.h"

#include <algorithm>
#include <string>

std::unordered_map<int32_t, OrvexEngine::Bounds>* CurvedWorld_MeshBoundsCorrector::boundsDictionary = nullptr;

void CurvedWorld_CameraUpdater::Start()
{
    cam = GetComponent<OrvexEngine::Camera>();
}

void CurvedWorld_CameraUpdater::Update()
{
    // Tested every frame, so a camera whose clear flags change later starts or stops following the
    // fog colour.
    if (!cam || cam->get_clearFlags() != OrvexEngine::CameraClearFlags::SolidColor)
        return;
    CurvedWorld_GlobalController* controller = CurvedWorld_GlobalController::get;
    if (controller == nullptr || !OrvexEngine::Ref<CurvedWorld_GlobalController>(controller) || !controller->enableFog)
        return;
    cam->set_backgroundColor(controller->V_CW_Fog_Color_GLOBAL);
}

void CurvedWorld_CameraUpdater::RegisterManagedClass()
{
    using namespace Managed;
    using U = CurvedWorld_CameraUpdater;
    ClassBuilder<U>(kGameAssemblyFileName, "", "CurvedWorld_CameraUpdater", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("cam", &U::cam, kFieldPrivate)
        .Method<&U::Start>("Start", kMethodPrivate)
        .Method<&U::Update>("Update", kMethodPrivate)
        .Done();
}

// Relies on the choice Start made in bIsSkinned. Before Start both references are empty, so the
// result is null and callers must test for it.
OrvexEngine::Mesh* CurvedWorld_MeshBoundsCorrector::SharedMesh() const
{
    if (bIsSkinned)
        return skinnedMeshRenderer ? skinnedMeshRenderer->get_sharedMesh() : nullptr;
    return meshFilter ? meshFilter->get_sharedMesh() : nullptr;
}

void CurvedWorld_MeshBoundsCorrector::OnEnable()
{
    // Update clamps the wanted scale to 0 or more, so -1 matches no applied scale. After a
    // re-enable, when Start does not run again, this makes Update write the bounds once more.
    currentMeshBoundsScale = -1.0f;
}

void CurvedWorld_MeshBoundsCorrector::Start()
{
    if (boundsDictionary == nullptr)
        boundsDictionary = new std::unordered_map<int32_t, OrvexEngine::Bounds>();
    meshFilter = GetComponent<OrvexEngine::MeshFilter>();
    skinnedMeshRenderer = GetComponent<OrvexEngine::SkinnedMeshRenderer>();
    OrvexEngine::Mesh* mesh = nullptr;
    // The mesh filter wins when the object has both components; the skinned renderer is used only
    // if the filter gives no mesh.
    if (meshFilter && OrvexEngine::Ref<OrvexEngine::Mesh>(meshFilter->get_sharedMesh()))
    {
        bIsSkinned = false;
        mesh = meshFilter->get_sharedMesh();
    }
    else if (skinnedMeshRenderer && OrvexEngine::Ref<OrvexEngine::Mesh>(skinnedMeshRenderer->get_sharedMesh()))
    {
        bIsSkinned = true;
        mesh = skinnedMeshRenderer->get_sharedMesh();
    }
    else
    {
        const std::string text =
            "Curved World: " + Managed::StringToUTF8(get_gameObject()->get_name()) + " has no mesh.";
        OrvexEngine::Debug::LogWarning(Managed::StringNew(text.c_str()));
        set_enabled(false);
        return;
    }
    // Another corrector of the same mesh may have enlarged it already: its first bounds hold.
    const int32_t id = mesh->GetInstanceID();
    const auto known = boundsDictionary->find(id);
    if (known != boundsDictionary->end())
        origBounds = known->second;
    else
    {
        // Only the first corrector to meet a mesh reads its bounds. Later ones would measure the
        // cube and enlarge it again.
        origBounds = mesh->get_bounds();
        boundsDictionary->emplace(id, origBounds);
    }
    const OrvexEngine::Vector3 size = origBounds.get_size();
    // The largest side, but at least 1, becomes the edge of the cube: a size of (0.5, 3, 2) gives
    // 3 x 3 x 3, and (0.2, 0.4, 0.1) gives 1 x 1 x 1.
    const float side = std::max({1.0f, size.x, size.y, size.z});
    boundsSize = {side, side, side};
    currentMeshBoundsScale = 0.0f;
}

void CurvedWorld_MeshBoundsCorrector::Update()
{
    if (currentMeshBoundsScale == meshBoundsScale)
        return;
    // A negative scale is replaced in the field itself, so the comparison above settles: -2
    // becomes 0, is applied as 0, and the next Update returns early.
    if (meshBoundsScale < 0.0f)
        meshBoundsScale = 0.0f;
    currentMeshBoundsScale = meshBoundsScale;
    if (bIsSkinned)
    {
        if (!skinnedMeshRenderer)
            return;
        const OrvexEngine::Bounds current = skinnedMeshRenderer->get_localBounds();
        // A skinned renderer carries its own local bounds, so the shared mesh is not touched here.
        // The centre is kept and only the size changes: an edge of 3 at scale 2 gives 6.
        skinnedMeshRenderer->set_localBounds(OrvexEngine::Bounds(current.get_center(), boundsSize * meshBoundsScale));
        return;
    }
    OrvexEngine::Mesh* mesh = SharedMesh();
    if (mesh == nullptr || !OrvexEngine::Ref<OrvexEngine::Mesh>(mesh))
        return;
    const OrvexEngine::Bounds current = mesh->get_bounds();
    mesh->set_bounds(OrvexEngine::Bounds(current.get_center(), boundsSize * meshBoundsScale));
}

void CurvedWorld_MeshBoundsCorrector::OnDisable()
{
    OrvexEngine::Mesh* mesh = SharedMesh();
    // A corrector disabled before its Start has no mesh here, so the still unset origBounds are
    // not written.
    if (mesh != nullptr && OrvexEngine::Ref<OrvexEngine::Mesh>(mesh))
        mesh->set_bounds(origBounds);
}

void CurvedWorld_MeshBoundsCorrector::RegisterManagedClass()
{
    using namespace Managed;
    using M = CurvedWorld_MeshBoundsCorrector;
    const uint16_t hidden = kFieldPrivate;
    ClassBuilder<M>(kGameAssemblyFileName, "", "CurvedWorld_MeshBoundsCorrector", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("meshBoundsScale", &M::meshBoundsScale)
        .Field("currentMeshBoundsScale", &M::currentMeshBoundsScale, hidden)
        .Field("boundsSize", &M::boundsSize, hidden)
        .Field("origBounds", &M::origBounds, hidden)
        .Field("skinnedMeshRenderer", &M::skinnedMeshRenderer, hidden)
        .Field("meshFilter", &M::meshFilter, hidden)
        .Field("bIsSkinned", &M::bIsSkinned, hidden)
        .Method<&M::OnEnable>("OnEnable", kMethodPrivate)
        .Method<&M::Start>("Start", kMethodPrivate)
        .Method<&M::Update>("Update", kMethodPrivate)
        .Method<&M::OnDisable>("OnDisable", kMethodPrivate)
        .Done();
}
