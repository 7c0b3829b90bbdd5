/*
 * Keeps a mesh reference and forwards it to the components on the same game object that draw it.
 * Loading and the add-component message both go through AssignMeshToRenderer, which bothers the
 * renderer only if it holds another reference; SetSharedMesh forwards without that test. The
 * particle emitter is reached through an installed hook, so nothing happens for it while the hook
 * is null.
 */
#include "Runtime/MeshRendering/MeshFilter.h"

#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshRenderer.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/MessageIdentifier.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/FieldRenameRegistry.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

ORVEX_IMPLEMENT_OBJECT_CLASS(MeshFilter)

namespace
{
// The object model cannot see this class: this module provides the class table's line 33.
const bool s_MeshFilterProvided = [] {
    // Runs during static initialization; the constant exists only so that its initializer makes
    // this call.
    ProvideEngineClassRegistration(ClassRegistration{MeshFilter::kClassID, &MeshFilter::RegisterClass,
                                                     &MeshFilter::InitializeClass, nullptr, nullptr});
    return true;
}();

void HandleMeshFilterDidAddComponent(Object* receiver, int, MessageData&)
{
    // The cast is unchecked; it holds because the handler is registered for this class's ID.
    static_cast<MeshFilter*>(receiver)->AssignMeshToRenderer();
}

// The renderer of exactly class 23 (renderers derived from it draw meshes of their own).
MeshRenderer* SiblingMeshRenderer(const Component& filter)
{
    GameObject* gameObject = filter.GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    return static_cast<MeshRenderer*>(gameObject->QueryComponentExactClass(MeshRenderer::kClassID));
}

constexpr int kMeshParticleEmitterClassID = 87;
MeshParticleEmitterMeshHook s_MeshParticleEmitterMeshHook = nullptr;

void AssignMeshToParticleEmitter(const Component& filter, PPtr<Mesh> mesh)
{
    GameObject* gameObject = filter.GetGameObjectPtr();
    if (s_MeshParticleEmitterMeshHook == nullptr || gameObject == nullptr)
        return;
    if (Component* emitter = gameObject->QueryComponentByClassID(kMeshParticleEmitterClassID))
        s_MeshParticleEmitterMeshHook(*emitter, mesh);
}
} // namespace

void SetMeshParticleEmitterMeshHook(MeshParticleEmitterMeshHook hook)
{
    s_MeshParticleEmitterMeshHook = hook;
}

MeshFilter::MeshFilter(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}

MeshFilter::~MeshFilter() = default;

void MeshFilter::InitializeClass()
{
    RegisterMessageHandler(kClassID, kDidAddComponent, &HandleMeshFilterDidAddComponent,
                           kDidAddComponent.parameterClassId);
    RegisterFieldRename("MeshFilter", "m_LodMesh", "m_Mesh");
}

template <class TransferFunction> void MeshFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh", TransferMetaFlags(0x800));
}

ORVEX_IMPLEMENT_TRANSFER(MeshFilter)

void MeshFilter::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    AssignMeshToRenderer();
}

void MeshFilter::AssignMeshToRenderer()
{
    MeshRenderer* renderer = SiblingMeshRenderer(*this);
    // Comparing the references first keeps repeated add-component messages from setting the same
    // mesh again.
    if (renderer != nullptr && renderer->GetSharedMesh() != m_Mesh)
        renderer->SetSharedMesh(m_Mesh);
    AssignMeshToParticleEmitter(*this, m_Mesh);
}

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    // Forwarded even if the reference is unchanged: the renderer's SetSharedMesh resolves the ID
    // again, so a mesh object that has since appeared or gone under that ID is noticed.
    if (MeshRenderer* renderer = SiblingMeshRenderer(*this))
        renderer->SetSharedMesh(m_Mesh);
    AssignMeshToParticleEmitter(*this, m_Mesh);
}
