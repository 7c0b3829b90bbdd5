/*
 * Answers the engine's physics module calls by turning meshes into kit collision data and by
 * forwarding body, collider and cloth requests to the objects concerned. Every cook takes one
 * path: the mesh is flattened to a welded triangle list, transformed if asked, then cooked into a
 * memory stream. The bytes are either copied out for storage or read back at once into a kit mesh.
 * The kit objects behind the manager's accessors are shared, so each entry point that needs one
 * tests it for null. Registration runs during static initialisation and only stores callbacks; the
 * module object lives from the initialize callback to the cleanup callback.
 */
#include "Runtime/Physics3DGlue/PhysicsModule.h"

#include "Platform/PhysicsKit/PxFoundation.h"
#include "Platform/PhysicsKit/PxHeightField.h"
#include "Platform/PhysicsKit/PxMesh.h"
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ModuleCallbackTable.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/Physics3DGlue/CapsuleCollider.h"
#include "Runtime/Physics3DGlue/Cloth.h"
#include "Runtime/Physics3DGlue/Collider.h"
#include "Runtime/Physics3DGlue/CollisionToScript.h"
#include "Runtime/Physics3DGlue/MemoryStream.h"
#include "Runtime/Physics3DGlue/MeshCollider.h"
#include "Runtime/Physics3DGlue/PhysicsHeightFieldHandle.h"
#include "Runtime/Physics3DGlue/PhysicsKitServices.h"
#include "Runtime/Physics3DGlue/PhysicsManager.h"
#include "Runtime/Physics3DGlue/Rigidbody.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/TriangleStripper.h"
#include "Runtime/PlatformServices/StringUtility.h"
#include "Runtime/PlatformServices/WeldVertices.h"

#include <atomic>
#include <cstdlib>

namespace
{
// Raised by CreatePhysicsMesh alone, so cooks to bytes and bakes are not in it. Relaxed order is
// enough because no other data is published through the counter.
std::atomic<uint32_t> s_CookCount{0};
// Transform flag of a mirrored scale (negative determinant): the triangles' winding turns over.
constexpr int32_t kMirroredScaleFlag = 4;

const char* PrimitiveTypeName(int32_t topology)
{
    static const char* const kNames[] = {"kPrimitiveTriangles", "kPrimitiveTriangleStrip", "kPrimitiveQuads",
                                         "kPrimitiveLines",     "kPrimitiveLineStrip",     "kPrimitivePoints"};
    // The topology value is the index, so the table's order has to follow the primitive type
    // values; -1 or 6 gives "Unknown type" instead of reading past the table.
    return topology >= 0 && topology < 6 ? kNames[topology] : "Unknown type";
}

void MeshError(const Mesh& mesh, const std::string& text)
{
    const std::string message = text + " " + MeshDescriptionForMessage(mesh);
    ErrorStringObject(message.c_str(), mesh.GetInstanceID());
}

// Null when the source is some other kind of mesh source; callers have to test for it.
Mesh* AsMesh(IPhysicsMeshSource& source)
{
    return dynamic_cast<Mesh*>(&source);
}
} // namespace

std::string MeshDescriptionForMessage(const Mesh& mesh)
{
    // A mesh asset belongs to no game object here, so the hierarchy part never appears; the
    // asset path is empty in the player.
    return std::string(", Mesh asset path \"\" Mesh name \"") + mesh.GetName() + "\"";
}

// On success indices holds a plain triangle list over the vertices, with all submeshes joined. On
// failure the arrays may be partly filled and must not be used. One unusable submesh fails the
// whole mesh, while a mesh without vertices fails silently.
bool ExtractCollisionMeshData(const Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
                              dynamic_array<uint16_t>& vertexMap)
{
    const uint32_t vertexCount = mesh.GetVertexCount();
    if (vertexCount == 0)
        return false;
    // Vertices are counted but their data is gone, so this is reported, unlike the empty mesh
    // above.
    if (mesh.GetVertexDataRecord().GetDataPtr() == nullptr)
    {
        MeshError(mesh, "CollisionMeshData couldn't be created because the mesh has been marked as non-accessible.");
        return false;
    }
    // The elements start out uninitialised; the next call has to fill every one of them.
    vertices.resize_uninitialized(vertexCount);
    mesh.GetVerticesFloat3(vertices.data());
    indices.clear();
    for (int s = 0; s < mesh.GetSubMeshCount(); ++s)
    {
        const BatchSubMesh& subMesh = mesh.GetSubMesh(s);
        const uint16_t* source = mesh.GetSubMeshIndices(s);
        if (source == nullptr)
        {
            MeshError(mesh, FormatString("Failed getting triangles. Submesh %u has no indices.", unsigned(s)));
            return false;
        }
        if (subMesh.topology == kPrimitiveTriangles)
        {
            for (uint32_t i = 0; i < subMesh.indexCount; ++i)
                indices.push_back(source[i]);
        }
        else if (subMesh.topology == kPrimitiveTriangleStrip)
        {
            // The triangles are counted first so the list grows once. They are appended after the
            // earlier submeshes: with 6 indices present and 2 triangles in the strip, the list
            // grows to 12 and writing starts at 6.
            const size_t triangles = CountTrianglesInStrip(source, subMesh.indexCount);
            const size_t at = indices.size();
            indices.resize_uninitialized(at + 3 * triangles);
            if (triangles > 0)
                StripToTriangles(source, subMesh.indexCount, indices.data() + at);
        }
        else
        {
            std::string text = FormatString(
                "Failed to extract collision data: Submesh %u uses unsupported primitive type \"%s\". Please use either \"%s\" or \"%s\".",
                unsigned(s), PrimitiveTypeName(subMesh.topology), "kPrimitiveTriangles", "kPrimitiveTriangleStrip");
            if (subMesh.topology == kPrimitiveQuads)
                text += " Please make sure you have unchecked \"Keep Quads\" on your model's Import Settings.";
            MeshError(mesh, text);
            return false;
        }
    }
    // An index past the vertices cannot be welded; the kit's cooking refuses it with its error.
    for (uint16_t index : indices)
        if (index >= vertexCount)
        {
            // Without welding each vertex maps to itself. The narrowing cannot cut a value: a
            // 16-bit index reached vertexCount, so vertexCount is at most 65535 here.
            vertexMap.resize_uninitialized(vertexCount);
            for (uint32_t i = 0; i < vertexCount; ++i)
                vertexMap[i] = uint16_t(i);
            return true;
        }
    // Welding works on the arrays in place, so callers must take vertex and index counts from them
    // afterwards, not from the mesh.
    WeldVertices(vertices, indices, vertexMap);
    return true;
}

namespace
{
// The cooking object is a parameter so that BakeCollisionMesh can pass a temporary one; null
// simply fails the cook.
bool CookWith(PxCooking* cooking, Mesh& mesh, bool convex, const Matrix4x4f& matrix, int32_t transformFlags,
              PxOutputStream& stream)
{
    if (cooking == nullptr)
        return false;
    dynamic_array<Vector3f> vertices(kMemPhysics);
    dynamic_array<uint16_t> indices(kMemPhysics);
    dynamic_array<uint16_t> vertexMap(kMemPhysics);
    if (!ExtractCollisionMeshData(mesh, vertices, indices, vertexMap))
        return false;
    // Flags of 0 mean the matrix changes nothing, so it is not even read. Otherwise the transform
    // is cooked into the positions, and the result fits only that matrix.
    if (transformFlags != 0)
        for (Vector3f& v : vertices)
            v = matrix.MultiplyPoint3(v);
    static_assert(sizeof(Vector3f) == sizeof(PxVec3), "positions are handed to the kit as they are");
    if (convex)
    {
        PxConvexMeshDesc desc;
        desc.points = reinterpret_cast<const PxVec3*>(vertices.data());
        desc.pointCount = uint32_t(vertices.size());
        desc.pointStride = sizeof(PxVec3);
        // The kit computes the hull from the points alone, so neither the triangle list nor a
        // mirrored scale matters on this path.
        desc.flags = PxConvexFlag::eCOMPUTE_CONVEX;
        desc.vertexLimit = 256;
        return cooking->cookConvexMesh(desc, stream);
    }
    PxTriangleMeshDesc desc;
    desc.points = reinterpret_cast<const PxVec3*>(vertices.data());
    desc.pointCount = uint32_t(vertices.size());
    desc.pointStride = sizeof(PxVec3);
    desc.triangles16 = indices.data();
    // Three indices make a triangle: 36 give 12, and a remainder of one or two would be dropped by
    // the division.
    desc.triangleCount = uint32_t(indices.size() / 3);
    // Flags may be combined, so only the mirror bit is tested: 6 & 4 is non-zero and flips the
    // winding, 3 & 4 is 0 and leaves it. Without the flip a mirrored mesh would face inwards.
    desc.flags = PxMeshFlag::e16_BIT_INDICES | ((transformFlags & kMirroredScaleFlag) != 0 ? PxMeshFlag::eFLIPNORMALS : 0u);
    return cooking->cookTriangleMesh(desc, stream);
}
} // namespace

bool PhysicsModule::CookMeshToStream(Mesh& mesh, bool convex, const Matrix4x4f& matrix, int32_t transformFlags,
                                     PxOutputStream& stream)
{
    return CookWith(GetPhysicsCooking(), mesh, convex, matrix, transformFlags, stream);
}

// Cooks the untransformed mesh into out, which stays empty on failure.
bool BakeCollisionMesh(Mesh& mesh, bool convex, std::vector<uint8_t>& out)
{
    out.clear();
    PxCooking* cooking = GetPhysicsCooking();
    PxFoundation* ownFoundation = nullptr;
    PxCooking* ownCooking = nullptr;
    if (cooking == nullptr)
    {
        // The builder runs no physics: a foundation and cooking object of its own for the bake.
        PxFoundation* foundation = PxGetFoundation();
        // An existing foundation is borrowed; ownFoundation is set only when one is created here,
        // which later decides whether it is released.
        if (foundation == nullptr)
            foundation = ownFoundation = PxCreateFoundation(PX_PHYSICS_VERSION, GetPhysicsAllocator(), GetPhysicsErrorStream());
        if (foundation != nullptr)
            cooking = ownCooking = PxCreateCooking(PX_PHYSICS_VERSION, *foundation, PxCookingParams(PxTolerancesScale()));
    }
    MemoryStream stream(nullptr, 0);
    Matrix4x4f identity;
    identity.SetIdentity();
    const bool cooked = CookWith(cooking, mesh, convex, identity, 0, stream);
    // The stream owns its buffer, so the bytes are copied out before it goes away.
    if (cooked)
        out.assign(stream.GetData(), stream.GetData() + stream.GetWrittenSize());
    // Released in the reverse order of creation, because the cooking object depends on its
    // foundation. Borrowed objects are left alone.
    if (ownCooking != nullptr)
        ownCooking->release();
    if (ownFoundation != nullptr)
        ownFoundation->release();
    return cooked;
}

// Cooks and loads in one go; null on any failure. The caller releases the result with the release
// method that matches the kind.
PhysicsMesh* PhysicsModule::CreatePhysicsMesh(IPhysicsMeshSource& source, int32_t kind, const Matrix4x4f& matrix,
                                              int32_t transformFlags)
{
    Mesh* mesh = AsMesh(source);
    if (mesh == nullptr)
        return nullptr;
    // Counted before cooking, so a failed cook counts too, but a source that is not a Mesh does
    // not.
    s_CookCount.fetch_add(1, std::memory_order_relaxed);
    MemoryStream stream(nullptr, 0);
    const bool convex = kind == kPhysicsConvexMesh;
    if (!CookMeshToStream(*mesh, convex, matrix, transformFlags, stream))
        return nullptr;
    // The new kit mesh is read straight from this stream's buffer, so the stream has to outlive
    // the call.
    return CreatePhysicsMeshFromBaked(kind, stream.GetData(), stream.GetWrittenSize());
}

uint32_t PhysicsModule::GetCookCount()
{
    return s_CookCount.load(std::memory_order_relaxed);
}

bool PhysicsModule::CookMeshToBytes(IPhysicsMeshSource& source, int32_t kind, int32_t targetPlatform,
                                    std::vector<uint8_t>& out)
{
    out.clear();
    Mesh* mesh = AsMesh(source);
    PxCooking* cooking = GetPhysicsCooking();
    if (mesh == nullptr || cooking == nullptr)
        return false;
    // The cooking object is shared, so its parameters are swapped for this cook and put back below
    // whether or not it succeeds. An early return added in between would leave the target platform
    // set for later cooks.
    const PxCookingParams previous = cooking->getParams();
    PxCookingParams params = previous;
    params.targetPlatform = targetPlatform;
    cooking->setParams(params);
    MemoryStream stream(nullptr, 0);
    Matrix4x4f identity;
    identity.SetIdentity();
    const bool cooked = CookMeshToStream(*mesh, kind == kPhysicsConvexMesh, identity, 0, stream);
    if (cooked)
        out.assign(stream.GetData(), stream.GetData() + stream.GetWrittenSize());
    cooking->setParams(previous);
    return cooked;
}

PhysicsMesh* PhysicsModule::CreatePhysicsMeshFromBaked(int32_t kind, const void* bytes, size_t byteCount)
{
    PxPhysics* physics = GetPhysicsSDK();
    // The stream's size is 32 bits wide; a count of 4294967296 would otherwise be cut to 0.
    if (physics == nullptr || byteCount > UINT32_MAX)
        return nullptr;
    // The stream only reads: the caller's bytes are wrapped, never written or freed.
    MemoryStream stream(static_cast<uint8_t*>(const_cast<void*>(bytes)), bytes == nullptr ? 0 : uint32_t(byteCount));
    // Any other kind is read as a triangle mesh, so kind must be the one the bytes were cooked
    // with.
    if (kind == kPhysicsConvexMesh)
        return ToPhysicsMesh(physics->createConvexMesh(stream));
    return ToPhysicsMesh(physics->createTriangleMesh(stream));
}

void PhysicsModule::ReleaseTriangleMesh(PhysicsMesh* mesh)
{
    if (mesh != nullptr)
        ToKitTriangleMesh(mesh)->release();
}

void PhysicsModule::ReleaseConvexMesh(PhysicsMesh* mesh)
{
    if (mesh != nullptr)
        ToKitConvexMesh(mesh)->release();
}

// Sets the same four values GetRigidbodyState reads, so a saved state can be put back.
void PhysicsModule::SetRigidbodyState(Rigidbody& body, const RigidbodyState& state)
{
    body.SetPosition(state.position);
    body.SetRotation(state.rotation);
    body.SetVelocity(state.velocity);
    body.SetAngularVelocity(state.angularVelocity);
}

void PhysicsModule::GetRigidbodyState(Rigidbody& body, RigidbodyState& out)
{
    out.position = body.GetPosition();
    out.rotation = body.GetRotation();
    out.velocity = body.GetVelocity();
    out.angularVelocity = body.GetAngularVelocity();
}

Vector3f PhysicsModule::GetRigidbodyVelocity(Rigidbody& body)
{
    return body.GetVelocity();
}

Vector3f PhysicsModule::GetGravity()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // Zero gravity is the answer until the global managers are loaded.
    return manager != nullptr ? manager->GetGravity() : Vector3f(0, 0, 0);
}

void PhysicsModule::SetCapsuleHeight(CapsuleCollider& capsule, float height)
{
    capsule.SetHeight(height);
}

Managed::ObjectHeader* PhysicsModule::MakeScriptCollision(const void* record)
{
    // The leading :: picks the free function; without it the method would call itself.
    return ::MakeScriptCollision(record);
}

PPtr<PhysicMaterial> PhysicsModule::GetColliderMaterial(Collider& collider)
{
    return collider.GetMaterial();
}

PPtr<Mesh> PhysicsModule::GetMeshColliderMesh(MeshCollider& collider)
{
    return collider.GetSharedMesh();
}

void PhysicsModule::UpdateSkinnedCloth(Cloth& cloth, const void* vertices, const void* normals, const void* tangents,
                                       int32_t stride, int32_t flag)
{
    // The renderer hands over its own cloth copy, which the cloth writes its results into.
    cloth.UpdateConstraints(const_cast<void*>(vertices), const_cast<void*>(normals), const_cast<void*>(tangents), stride);
    // Other flag values only feed the cloth its new input and copy no results out.
    if (flag == 1)
        cloth.WriteBack();
}

bool PhysicsModule::GetClothWorldBounds(Cloth& cloth, AABB& out)
{
    // Without a kit cloth out is left untouched, so callers must check the result.
    if (cloth.GetKitCloth() == nullptr)
        return false;
    out = cloth.GetBounds();
    return true;
}

void PhysicsModule::ReleaseKitObject(PhysicsKitObject* object)
{
    // The cast adjusts no address, so the handle must have been made from a PxBase pointer.
    if (object != nullptr)
        reinterpret_cast<PxBase*>(object)->release();
}

PhysicsHeightField* PhysicsModule::CreateHeightField(const PhysicsHeightFieldDesc& desc)
{
    PxPhysics* physics = GetPhysicsSDK();
    if (physics == nullptr)
        return nullptr;
    PxHeightFieldDesc kitDesc;
    kitDesc.nbRows = desc.rows;
    kitDesc.nbColumns = desc.columns;
    kitDesc.format = desc.format;
    kitDesc.samplesStride = desc.sampleStride;
    kitDesc.samples = desc.samples;
    kitDesc.thickness = desc.thickness;
    kitDesc.convexEdgeThreshold = desc.convexEdgeThreshold;
    kitDesc.flags = desc.flags;
    PxHeightField* field = physics->createHeightField(kitDesc);
    if (field == nullptr)
        return nullptr;
    // The handle takes over the kit field; its Release gives back both.
    return ORVEX_NEW(PhysicsHeightFieldHandle, kMemPhysics, *field);
}

void PhysicsHeightFieldHandle::Release()
{
    // The field goes first, since m_Field cannot be read once the handle is deleted. The handle
    // must not be used after this call.
    m_Field->release();
    PhysicsHeightFieldHandle* self = this;
    ORVEX_DELETE(self, kMemPhysics);
}

// Only for memory allocated under kMemPhysics, as the label has to match on freeing.
void PhysicsModule::FreeBuffer(void* pointer)
{
    if (pointer != nullptr)
        FreeWithLabel(pointer, kMemPhysics);
}

void CreatePhysicsModule()
{
    SetPhysicsModule(ORVEX_NEW(PhysicsModule, kMemPhysics));
}

void DestroyPhysicsModule()
{
    auto* module = static_cast<PhysicsModule*>(GetPhysicsModule());
    // The pointer is withdrawn before the delete, so GetPhysicsModule never hands out a destroyed
    // module.
    SetPhysicsModule(nullptr);
    ORVEX_DELETE(module, kMemPhysics);
}

namespace
{
void EmptyPhysicsModuleFunction() {}
} // namespace

void RegisterPhysicsModule()
{
    ModuleCallbackTable& table = GetGlobalCallbackTable();
    table.initialize.Register(&CreatePhysicsModule);
    table.perModule.Register(&EmptyPhysicsModuleFunction);
    table.cleanup.Register(&DestroyPhysicsModule);
}

namespace
{
// The constant exists for its initialiser, which provides the registration under the name
// "Physics" before main code asks for it.
const bool s_PhysicsModuleProvided = ProvideStaticModuleRegistration("Physics", &RegisterPhysicsModule);
} // namespace
