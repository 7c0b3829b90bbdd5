#pragma once
// Collider2D (class ID 53, abstract): the base of the 2D collision shapes. It decides which body
// its fixtures sit on (the nearest active Rigidbody2D on its object or above it, else the world's
// ground body), maps the subclass's geometry into that body's frame, and keeps the fixtures in
// step with enabling, activation, the hierarchy, scale and layers. A collider has fixtures exactly
// while it is enabled on an active object and its subclass built a valid shape. Main thread only.

#include "Runtime/ObjectModel/Behaviour.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cstdint>
#include <vector>

class b2Body;
class b2Fixture;
class b2Shape;
class Effector2D;
class PhysicsMaterial2D;
class Rigidbody2D;
struct b2FixtureDef;

class Collider2D : public Behaviour
{
    ORVEX_OBJECT_CLASS(Collider2D, Behaviour, 53, true)
    ORVEX_DECLARE_TRANSFER
public:
    // The class ID of Effector2D, whose derived classes the collider remembers.
    static constexpr int kEffector2DClassID = 248;

    Collider2D(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Collider2D() override;

    void AfterLoad(int mode) override;
    void Reset() override;
    void Deactivate(int mode) override;
    // Leaves the world before the memory goes (the library would keep this collider as user data).
    void PrepareForDestroy() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Builds the subclass's shapes and their fixtures on the body FindBody chooses (skipping
    // `excluded` in the search); no fixtures when the geometry is not valid.
    virtual void CreateShape(const Rigidbody2D* excluded) = 0;

    // Destroys and, while enabled on an active object, builds the fixtures again. `rebuilt` marks
    // the touching pairs as rebuilt, so they neither exit nor enter when the touch resumes.
    void Recreate(bool rebuilt, const Rigidbody2D* excluded);
    void DestroyFixtures(bool rebuilt);
    // The body the fixtures go on and the matrix from the collider's local space to its frame.
    void FindBody(const Rigidbody2D* excluded, b2Body*& body, Matrix4x4f& relative) const;
    // One fixture from the definition's shape, or one per listed shape, with the collider's
    // material, trigger flag, density 1 and itself as user data.
    void CreateFixtures(const Matrix4x4f& relative, b2FixtureDef& def, b2Body& body,
                        const std::vector<b2Shape*>* shapes = nullptr);

    // The Rigidbody2D whose body holds the fixtures; null without fixtures or on the ground body.
    Rigidbody2D* GetAttachedRigidbody() const;
    b2Body* GetBody() const;
    // Any fixture's shape contains the world point (false on an inactive object).
    bool OverlapPoint(const Vector2f& point) const;
    void RefilterFixtures();

    // Message handlers.
    void TransformChanged(int mask);
    void ComponentAdded(Component* component);
    void ComponentRemoved(Component* component);

    const std::vector<b2Fixture*>& GetFixtures() const { return m_Fixtures; }
    const Matrix4x4f& GetRelativeMatrix() const { return m_RelativeMatrix; }
    const Vector3f& GetReferenceScale() const { return m_ReferenceScale; }
    Effector2D* GetEffector() const { return m_Effector; }

    PPtr<PhysicsMaterial2D> GetMaterial() const { return m_Material; }
    void SetMaterial(PPtr<PhysicsMaterial2D> material) { m_Material = material; }
    bool GetIsTrigger() const { return m_IsTrigger != 0; }
    void SetIsTrigger(bool trigger) { m_IsTrigger = trigger ? 1 : 0; }
    bool GetUsedByEffector() const { return m_UsedByEffector != 0; }
    void SetUsedByEffector(bool used) { m_UsedByEffector = used ? 1 : 0; }
    const Vector2f& GetOffset() const { return m_Offset; }
    void SetOffset(const Vector2f& offset) { m_Offset = offset; }

    // The message handlers of class 53.
    static void InitializeClass();
    static void CleanupClass() {}

protected:
    // The point through the relative matrix, as the library takes it.
    static Vector2f MapPoint(const Matrix4x4f& relative, const Vector2f& point);

    PPtr<PhysicsMaterial2D> m_Material;
    uint8_t m_IsTrigger = 0;
    uint8_t m_UsedByEffector = 0;
    Vector2f m_Offset{0.0f, 0.0f};

private:
    std::vector<b2Fixture*> m_Fixtures;
    Matrix4x4f m_RelativeMatrix;
    Vector3f m_ReferenceScale{0.0f, 0.0f, 0.0f};
    Effector2D* m_Effector = nullptr;
};

// The engine's acceptance test for convex polygons handed to the library: 3 to 8 points that,
// welded at 0.05, wrap into a counter-clockwise hull of at most 8 vertices with a real area.
bool IsValidPolygon2D(const Vector2f* points, int count);
