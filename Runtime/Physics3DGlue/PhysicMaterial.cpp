#include "Runtime/Physics3DGlue/PhysicMaterial.h"

#include "Platform/PhysicsKit/PxPhysics.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/Physics3DGlue/PhysicsManager.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/FieldRenameRegistry.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <algorithm>
#include <vector>

ORVEX_IMPLEMENT_OBJECT_CLASS(PhysicMaterial)

PhysicMaterial::PhysicMaterial(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}

PhysicMaterial::~PhysicMaterial() = default;

template <class TransferFunction> void PhysicMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DynamicFriction, "dynamicFriction", TransferMetaFlags(0x800));
    transfer.Transfer(m_StaticFriction, "staticFriction", TransferMetaFlags(0x800));
    transfer.Transfer(m_Bounciness, "bounciness", TransferMetaFlags(0x800));
    transfer.Transfer(m_FrictionCombine, "frictionCombine");
    transfer.Transfer(m_BounceCombine, "bounceCombine");
    transfer.Transfer(m_FrictionDirection2, "frictionDirection2", TransferMetaFlags(0x200000));
    transfer.Transfer(m_DynamicFriction2, "dynamicFriction2");
    transfer.Transfer(m_StaticFriction2, "staticFriction2");
}
ORVEX_IMPLEMENT_TRANSFER(PhysicMaterial)

void PhysicMaterial::InitializeClass()
{
    RegisterFieldRename("PhysicMaterial", "bouncyness", "bounciness");
}

void PhysicMaterial::Reset()
{
    Super::Reset();
    m_FrictionCombine = 0;
    m_BounceCombine = 0;
    m_DynamicFriction = 0.6f;
    m_StaticFriction = 0.6f;
    m_Bounciness = 0.0f;
    m_DynamicFriction2 = 0.0f;
    m_StaticFriction2 = 0.0f;
    m_FrictionDirection2 = Vector3f(0.0f, 0.0f, 0.0f);
}

float PhysicMaterial::GetKitRestitution() const
{
    // Written so that NaN reaches the kit as 0 as well.
    return m_Bounciness >= 0.0f ? std::min(m_Bounciness, 1.0f) : 0.0f;
}

void PhysicMaterial::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    PxPhysics* physics = GetPhysicsSDK();
    if (physics == nullptr)
        return;
    if (m_KitMaterial == nullptr)
    {
        m_KitMaterial = physics->createMaterial(m_StaticFriction, m_DynamicFriction, GetKitRestitution());
        if (m_KitMaterial == nullptr)
            ErrorStringObject("Could not create Material. Maybe you have too many materials in your scene. Only 65535 are allowed.",
                              GetInstanceID());
    }
    ApplyToKitMaterial(nullptr);
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager != nullptr && manager->GetDefaultMaterialObject() == this)
        ApplyToKitMaterial(GetDefaultKitMaterial());
}

void PhysicMaterial::ApplyToKitMaterial(PxMaterial* target) const
{
    PxMaterial* material = target != nullptr ? target : m_KitMaterial;
    if (material == nullptr)
        return;
    material->setDynamicFriction(m_DynamicFriction);
    material->setStaticFriction(m_StaticFriction);
    material->setRestitution(GetKitRestitution());
    material->setFrictionCombineMode(PxCombineMode::Enum(m_FrictionCombine));
    material->setRestitutionCombineMode(PxCombineMode::Enum(m_BounceCombine));
}

void PhysicMaterial::ApplyToDefaultKitMaterial() const
{
    if (PxMaterial* material = GetDefaultKitMaterial())
        ApplyToKitMaterial(material);
}

void PhysicMaterial::ReleaseKitMaterial()
{
    if (m_KitMaterial != nullptr)
        m_KitMaterial->release();
    m_KitMaterial = nullptr;
}

void PhysicMaterial::PrepareForDestroy()
{
    ReleaseKitMaterial();
    Super::PrepareForDestroy();
}

void ReleaseAllPhysicMaterials()
{
    std::vector<Object*> materials;
    FindObjectsOfType(PhysicMaterial::kClassID, &materials, false);
    for (Object* object : materials)
        if (auto* material = dynamic_cast<PhysicMaterial*>(object))
            material->ReleaseKitMaterial();
}

namespace
{
// The object model cannot see this class: this module provides the class table's line 134.
const bool s_PhysicMaterialProvided = []
{
    ProvideEngineClassRegistration(ClassRegistration{PhysicMaterial::kClassID, &PhysicMaterial::RegisterClass,
                                                     &PhysicMaterial::InitializeClass, nullptr,
                                                     &PhysicMaterial::CleanupClass});
    return true;
}();
} // namespace
