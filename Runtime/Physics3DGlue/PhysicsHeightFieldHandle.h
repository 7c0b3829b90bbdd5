#pragma once
// The physics module's side of a terrain's height field: the kit height field behind the handle
// that the terrain owns (IPhysics::CreateHeightField); Release drops the terrain's reference.

#include "Runtime/MeshRendering/PhysicsHeightField.h"

class PxHeightField;

class PhysicsHeightFieldHandle final : public PhysicsHeightField
{
public:
    explicit PhysicsHeightFieldHandle(PxHeightField& field) : m_Field(&field) {}
    ~PhysicsHeightFieldHandle() override = default;
    void Release() override;
    PxHeightField& GetKitHeightField() const { return *m_Field; }

private:
    PxHeightField* m_Field;
};

// The kit height field of a handle the physics module made, or null.
inline PxHeightField* GetKitHeightField(PhysicsHeightField* handle)
{
    return handle != nullptr ? &static_cast<PhysicsHeightFieldHandle*>(handle)->GetKitHeightField() : nullptr;
}
