/*
 * Lets scripts create a mesh, fill its vertex channels and triangles, and read or set bounds,
 * including those of a skinned mesh renderer. A data setter resolves the wrapper to its native
 * object, asks MeshIsReadableFor whether the data may be touched, and only then passes the managed
 * array on as a pointer and a length. A refused call logs an error and leaves the mesh as it was,
 * with no exception raised for it. The bounds accessors skip the readability test.
 */
#include "ScriptApi/MeshInternalCalls.h"

#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/SkinnedMeshRenderer.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/PlatformServices/Log.h"

#include <cstdio>
#include <new>

namespace
{
// A null array reaches the mesh as length 0.
int MeshArrayLength(ScriptingArrayPtr array)
{
    return array != nullptr ? ScriptingArrayLength(array) : 0;
}

template <class T> const T* MeshArrayData(ScriptingArrayPtr array)
{
    // Pointer and length always agree: a null or empty array gives nullptr here and 0 from
    // MeshArrayLength, so element 0 is never asked for when there is none. T must match the
    // managed element type, since sizeof(T) is the element size and nothing checks it.
    return MeshArrayLength(array) > 0 ? static_cast<const T*>(ScriptingArrayElementAddress(array, 0, int(sizeof(T))))
                                      : nullptr;
}

// Readable: true. Otherwise the text, formatted with the mesh's name, is logged against no object.
bool MeshIsReadableFor(const Mesh& mesh, const char* text)
{
    if (mesh.GetIsReadable())
        return true;
    // The text is used as the format string and must hold exactly one %s, for the name. A long
    // name is cut so that the message fits 511 characters and its terminator.
    char message[512];
    std::snprintf(message, sizeof(message), text, mesh.GetName());
    ErrorString(message);
    return false;
}

// Builds the mesh in a fixed order: memory, constructor, instance ID, Reset, wrapper, AfterLoad.
// The ID is assigned before the wrapper is bound, so the wrapper is never tied to a mesh without
// one.
void Mesh_Internal_Create(ScriptingObjectPtr mono)
{
    void* memory = AllocateObjectMemory(sizeof(Mesh), kMemBaseObject);
    Mesh* mesh = new (memory) Mesh(kMemBaseObject, kCreateObjectDefault);
    Object::AllocateInstanceID(mesh);
    mesh->Reset();
    // With a null wrapper the mesh is still created and finished, but no script object refers to
    // it.
    if (mono != nullptr)
        BindScriptingObject(mono, mesh);
    mesh->AfterLoad(4); // the mode of objects made at run time
}

void Mesh_set_vertices(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    // Resolving comes first because the readability test needs a live mesh, both for its flag and
    // for the name in the message.
    Mesh* mesh = GetNativeOrThrow<Mesh>(&self);
    if (MeshIsReadableFor(*mesh, "Not allowed to access vertices on mesh '%s'"))
        mesh->SetVertices(MeshArrayData<Vector3f>(values), uint32_t(MeshArrayLength(values)));
}

void Mesh_set_normals(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    Mesh* mesh = GetNativeOrThrow<Mesh>(&self);
    if (MeshIsReadableFor(*mesh, "Not allowed to access normals on mesh '%s'"))
        mesh->SetNormals(MeshArrayData<Vector3f>(values), uint32_t(MeshArrayLength(values)));
}

void Mesh_set_tangents(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    Mesh* mesh = GetNativeOrThrow<Mesh>(&self);
    if (MeshIsReadableFor(*mesh, "Not allowed to access tangents on mesh '%s'"))
        mesh->SetTangents(MeshArrayData<Vector4f>(values), uint32_t(MeshArrayLength(values)));
}

// Fills UV channel 0; Mesh_set_uv2 does the same for channel 1, so the script names count from one
// and the native channels from zero.
void Mesh_set_uv(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    Mesh* mesh = GetNativeOrThrow<Mesh>(&self);
    if (MeshIsReadableFor(*mesh, "Not allowed to access uv on mesh '%s'"))
        mesh->SetUVs(0, MeshArrayData<Vector2f>(values), uint32_t(MeshArrayLength(values)));
}

void Mesh_set_uv2(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    Mesh* mesh = GetNativeOrThrow<Mesh>(&self);
    if (MeshIsReadableFor(*mesh, "Not allowed to access uv2 on mesh '%s'"))
        mesh->SetUVs(1, MeshArrayData<Vector2f>(values), uint32_t(MeshArrayLength(values)));
}

void Mesh_set_colors32(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    Mesh* mesh = GetNativeOrThrow<Mesh>(&self);
    if (MeshIsReadableFor(*mesh, "Not allowed to access colors on mesh '%s'"))
        mesh->SetColors32(MeshArrayData<ColorRGBA32>(values), uint32_t(MeshArrayLength(values)));
}

void Mesh_RecalculateBounds(ScriptingObjectPtr self)
{
    Mesh* mesh = GetNativeOrThrow<Mesh>(&self);
    if (MeshIsReadableFor(*mesh, "Not allowed to call RecalculateBounds() on mesh '%s'"))
        mesh->RecalculateBounds();
}

void Mesh_set_triangles(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    Mesh* mesh = GetNativeOrThrow<Mesh>(&self);
    if (!MeshIsReadableFor(*mesh, "Not allowed to access triangles on mesh '%s'"))
        return;
    // The submesh count is set to 1 before the indices are stored, because the whole array goes
    // into submesh 0. A mesh that had three submeshes therefore has one after this call.
    mesh->SetSubMeshCount(1, true);
    mesh->SetTrianglesInt(0, MeshArrayData<int32_t>(values), uint32_t(MeshArrayLength(values)));
}

void Mesh_MarkDynamic(ScriptingObjectPtr self)
{
    Mesh* mesh = GetNativeOrThrow<Mesh>(&self);
    // An unreadable mesh is skipped without a log line, unlike in the setters above.
    if (mesh->GetIsReadable())
        mesh->MarkDynamic();
}

void Mesh_INTERNAL_get_bounds(ScriptingObjectPtr self, AABB* out)
{
    *out = GetNativeOrThrow<Mesh>(&self)->GetLocalAABB();
}

void Mesh_INTERNAL_set_bounds(ScriptingObjectPtr self, const AABB* bounds)
{
    // Stores the given box as it is; a later RecalculateBounds call is the way to have the box
    // worked out by the mesh again.
    GetNativeOrThrow<Mesh>(&self)->SetBounds(*bounds);
}

ScriptingObjectPtr SkinnedMeshRenderer_get_sharedMesh(ScriptingObjectPtr self)
{
    return ScriptingWrapperFor(GetNativeOrThrow<SkinnedMeshRenderer>(&self)->GetMesh());
}

void SkinnedMeshRenderer_INTERNAL_get_localBounds(ScriptingObjectPtr self, AABB* out)
{
    // These are the bounds held by the renderer, separate from those that Mesh_INTERNAL_get_bounds
    // reads from the mesh itself.
    const AABB bounds = GetNativeOrThrow<SkinnedMeshRenderer>(&self)->GetLocalAABB();
    *out = bounds;
}

void SkinnedMeshRenderer_INTERNAL_set_localBounds(ScriptingObjectPtr self, const AABB* bounds)
{
    GetNativeOrThrow<SkinnedMeshRenderer>(&self)->SetLocalAABB(*bounds);
}
} // namespace

void RegisterMeshInternalCalls()
{
    // These names carry no parameter list, so the name alone selects the function. A changed
    // parameter here must be matched in the managed declaration, which this string does not
    // describe.
    AddInternalCall("OrvexEngine.Mesh::Internal_Create", &Mesh_Internal_Create);
    AddInternalCall("OrvexEngine.Mesh::set_vertices", &Mesh_set_vertices);
    AddInternalCall("OrvexEngine.Mesh::set_normals", &Mesh_set_normals);
    AddInternalCall("OrvexEngine.Mesh::set_tangents", &Mesh_set_tangents);
    AddInternalCall("OrvexEngine.Mesh::set_uv", &Mesh_set_uv);
    AddInternalCall("OrvexEngine.Mesh::set_uv2", &Mesh_set_uv2);
    AddInternalCall("OrvexEngine.Mesh::set_colors32", &Mesh_set_colors32);
    AddInternalCall("OrvexEngine.Mesh::RecalculateBounds", &Mesh_RecalculateBounds);
    AddInternalCall("OrvexEngine.Mesh::set_triangles", &Mesh_set_triangles);
    AddInternalCall("OrvexEngine.Mesh::MarkDynamic", &Mesh_MarkDynamic);
    AddInternalCall("OrvexEngine.Mesh::INTERNAL_get_bounds", &Mesh_INTERNAL_get_bounds);
    AddInternalCall("OrvexEngine.Mesh::INTERNAL_set_bounds", &Mesh_INTERNAL_set_bounds);
    // The skinned mesh renderer's calls are added along with the mesh's, so this one registration
    // covers both classes.
    AddInternalCall("OrvexEngine.SkinnedMeshRenderer::get_sharedMesh", &SkinnedMeshRenderer_get_sharedMesh);
    AddInternalCall("OrvexEngine.SkinnedMeshRenderer::INTERNAL_get_localBounds",
                    &SkinnedMeshRenderer_INTERNAL_get_localBounds);
    AddInternalCall("OrvexEngine.SkinnedMeshRenderer::INTERNAL_set_localBounds",
                    &SkinnedMeshRenderer_INTERNAL_set_localBounds);
}
