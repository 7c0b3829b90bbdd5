#pragma once
// The curved world's two small helpers. CurvedWorld_CameraUpdater gives a solid-colour camera the
// fog colour of the global controller as its background, so the sky meets the fog.
// CurvedWorld_MeshBoundsCorrector enlarges a mesh's bounds to a cube (times a scale) so that bent
// geometry is not culled by its straight bounds; the unenlarged bounds of each mesh are shared by
// every corrector of that mesh.

#include "ScriptApi/Bounds.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"

#include <cstdint>
#include <unordered_map>

struct CurvedWorld_CameraUpdater : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<OrvexEngine::Camera> cam;

    void Start();
    void Update();

    static void RegisterManagedClass();
};

struct CurvedWorld_MeshBoundsCorrector : OrvexEngine::MonoBehaviour
{
    float meshBoundsScale = 1.0f;
    float currentMeshBoundsScale = 0.0f;
    OrvexEngine::Vector3 boundsSize{};
    OrvexEngine::Bounds origBounds{};
    OrvexEngine::Ref<OrvexEngine::SkinnedMeshRenderer> skinnedMeshRenderer;
    OrvexEngine::Ref<OrvexEngine::MeshFilter> meshFilter;
    bool bIsSkinned = false;

    // A mesh's instance ID to its bounds before any corrector enlarged them; made on first use.
    static std::unordered_map<int32_t, OrvexEngine::Bounds>* boundsDictionary;

    void OnEnable();
    void Start();
    void Update();
    // Puts the unenlarged bounds back on the shared mesh.
    void OnDisable();

    static void RegisterManagedClass();

private:
    OrvexEngine::Mesh* SharedMesh() const;
};
