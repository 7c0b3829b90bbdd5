#pragma once
// PhysicMaterial: the surface asset of colliders (friction, bounciness, how two surfaces combine).
// Each loaded one owns a kit material that carries its values into the simulation; the kit's
// first material is the scene's default, which the physics manager keeps in line with its
// default material through ApplyToDefaultKitMaterial.

#include "Runtime/ObjectModel/NamedObject.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

class PxMaterial;

class PhysicMaterial : public NamedObject
{
    ORVEX_OBJECT_CLASS(PhysicMaterial, NamedObject, 134, false)
public:
    PhysicMaterial(MemLabelIdentifier label, ObjectCreationMode mode);
    ~PhysicMaterial() override;

    ORVEX_DECLARE_TRANSFER
    void Reset() override;
    // Creates the kit material when there is none, then pushes the values (and into the kit's
    // default material when this is the manager's default material).
    void AfterLoad(int mode) override;
    void PrepareForDestroy() override;

    // The given kit material, else the own one; nothing without either.
    void ApplyToKitMaterial(PxMaterial* target) const;
    void ApplyToDefaultKitMaterial() const;
    void ReleaseKitMaterial();
    PxMaterial* GetKitMaterial() const { return m_KitMaterial; }

    // Registers the old field name.
    static void InitializeClass();
    static void CleanupClass() {}

    float GetDynamicFriction() const { return m_DynamicFriction; }
    float GetStaticFriction() const { return m_StaticFriction; }
    float GetBounciness() const { return m_Bounciness; }
    int GetFrictionCombine() const { return m_FrictionCombine; }
    int GetBounceCombine() const { return m_BounceCombine; }
    void SetDynamicFriction(float value) { m_DynamicFriction = value; }
    void SetStaticFriction(float value) { m_StaticFriction = value; }
    void SetBounciness(float value) { m_Bounciness = value; }
    void SetFrictionCombine(int mode) { m_FrictionCombine = mode; }
    void SetBounceCombine(int mode) { m_BounceCombine = mode; }
    const Vector3f& GetFrictionDirection2() const { return m_FrictionDirection2; }
    float GetDynamicFriction2() const { return m_DynamicFriction2; }
    float GetStaticFriction2() const { return m_StaticFriction2; }

    // The restitution the kit gets: within [0, 1].
    float GetKitRestitution() const;

private:
    Vector3f m_FrictionDirection2{0.0f, 0.0f, 0.0f};
    int m_FrictionCombine = 0;
    int m_BounceCombine = 0;
    float m_DynamicFriction = 0.6f;
    float m_StaticFriction = 0.6f;
    float m_Bounciness = 0.0f;
    float m_DynamicFriction2 = 0.0f;
    float m_StaticFriction2 = 0.0f;
    PxMaterial* m_KitMaterial = nullptr;
};

// Runs ReleaseKitMaterial on every live PhysicMaterial.
void ReleaseAllPhysicMaterials();
