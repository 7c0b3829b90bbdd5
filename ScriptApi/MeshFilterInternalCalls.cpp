/*
 * Serves the mesh filter's script properties from native code: a call resolves the managed wrapper
 * to its MeshFilter, then reads or stores the mesh as an instance ID held in a PPtr, not as a raw
 * pointer. RegisterMeshFilterInternalCalls ties the functions to their managed names and has to
 * run before scripts use them.
 */
#include "ScriptApi/MeshFilterInternalCalls.h"

#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshFilter.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"

namespace
{
MeshFilter& MeshFilterSelf(ScriptingObjectPtr& self)
{
    return *GetNativeOrThrow<MeshFilter>(&self);
}

// set_mesh passes the live mesh's ID: a wrapper whose mesh is gone sets no mesh.
void MeshFilter_set_mesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    MeshFilter& filter = MeshFilterSelf(self);
    Mesh* native = mesh != nullptr ? DereferenceAs<Mesh>(ScriptingObjectInstanceID(mesh)) : nullptr;
    filter.SetSharedMesh(PPtr<Mesh>(native != nullptr ? native->GetInstanceID() : 0));
}

ScriptingObjectPtr MeshFilter_get_sharedMesh(ScriptingObjectPtr self)
{
    MeshFilter& filter = MeshFilterSelf(self);
    return ScriptingWrapperFor(PPtrDereference(filter.GetMeshReference().GetInstanceID()));
}

void MeshFilter_set_sharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    // The ID goes from the wrapper straight into the filter with no lookup, so unlike set_mesh
    // this does not turn the ID of a destroyed mesh into 0.
    MeshFilterSelf(self).SetSharedMesh(PPtr<Mesh>(ScriptingObjectInstanceID(mesh)));
}
} // namespace

void RegisterMeshFilterInternalCalls()
{
    AddInternalCall("OrvexEngine.MeshFilter::set_mesh", &MeshFilter_set_mesh);
    AddInternalCall("OrvexEngine.MeshFilter::get_sharedMesh", &MeshFilter_get_sharedMesh);
    AddInternalCall("OrvexEngine.MeshFilter::set_sharedMesh", &MeshFilter_set_sharedMesh);
}
