#pragma once
// MeshFilter (class ID 33): names the mesh a game object shows. It pushes the mesh into the mesh
// renderer (and a mesh particle emitter) on the same game object whenever it loads, when a component joins the game object and
// whenever the mesh is set. Main thread only.

#include "Runtime/ObjectModel/Component.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

class Mesh;

// Gives a mesh particle emitter (class 87 or derived) the filter's mesh when it names another one.
// The particle layer installs it at start; without it the emitter is left alone.
using MeshParticleEmitterMeshHook = void (*)(Component& emitter, PPtr<Mesh> mesh);
void SetMeshParticleEmitterMeshHook(MeshParticleEmitterMeshHook hook);

class MeshFilter : public Component
{
    ORVEX_OBJECT_CLASS(MeshFilter, Component, 33, false)
    ORVEX_DECLARE_TRANSFER
public:
    MeshFilter(MemLabelIdentifier label, ObjectCreationMode mode);
    ~MeshFilter() override;

    void AfterLoad(int mode) override;

    PPtr<Mesh> GetMeshReference() const { return m_Mesh; }
    // Stores the mesh and hands it to the mesh renderer unconditionally.
    void SetSharedMesh(PPtr<Mesh> mesh);
    // Hands the mesh to the mesh renderer when it names another one.
    void AssignMeshToRenderer();

    // The "OnDidAddComponent" handler and the old field name "m_LodMesh".
    static void InitializeClass();

private:
    PPtr<Mesh> m_Mesh;
};
