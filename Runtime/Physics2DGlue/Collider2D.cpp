/*
 * Attaches a collider's geometry to a Box2D body and decides when it has to be built again.
 * Loading and transform messages lead to Recreate, which tears the fixtures down and calls the
 * subclass's CreateShape. FindBody works out the body and the relative matrix, and CreateFixtures
 * stores that matrix together with the fixtures. TransformChanged later computes the matrix afresh
 * and compares it with the stored one, so a move that leaves the geometry where it was in the
 * body's frame costs no rebuild. The polygon test at the end is a free function that keeps no
 * state.
 */
#include "Runtime/Physics2DGlue/Collider2D.h"

#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/Physics2DGlue/Effector2D.h"
#include "Runtime/Physics2DGlue/Internal/Box2DAdapter.h"
#include "Runtime/Physics2DGlue/Physics2DManager.h"
#include "Runtime/Physics2DGlue/Physics2DSettings.h"
#include "Runtime/Physics2DGlue/Physics2DWorld.h"
#include "Runtime/Physics2DGlue/PhysicsMaterial2D.h"
#include "Runtime/Physics2DGlue/Rigidbody2D.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <cmath>

ORVEX_IMPLEMENT_OBJECT_CLASS(Collider2D)

namespace
{
// AfterLoad modes that rebuild the fixtures: added or created from code, changed by animation.
constexpr int kColliderAfterLoadAdded = 4;
constexpr int kColliderAfterLoadAnimated = 16;
// An absolute tolerance, applied to each matrix element and to the length of the scale difference.
// It absorbs the rounding of recomputing the matrix, which would otherwise trigger needless
// rebuilds.
constexpr float kMatrixTolerance = 0.00001f;

// The turn about z in radians, with any tilt about x or y ignored. For a quarter turn z and w are
// both about 0.7071, so atan2 gives pi/4 and the result is pi/2. The negated quaternion gives an
// angle a full turn away, which yields the same rotation matrix.
float TwistAngle(const Quaternionf& q)
{
    return 2.0f * std::atan2(q.z, q.w);
}

Matrix4x4f RotationAboutZ(float angle)
{
    Matrix4x4f m;
    m.SetIdentity();
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    m.Get(0, 0) = c;
    m.Get(0, 1) = -s;
    m.Get(1, 0) = s;
    m.Get(1, 1) = c;
    return m;
}

// Falls back to (1, 1, 1) for a body without a rigidbody or transform. CreateFixtures stores this
// value and TransformChanged compares against it, so both must obtain it here.
Vector3f ReferenceScaleOf(const b2Body& body)
{
    Rigidbody2D* rigidbody = Box2DAdapter::GetUserPointer<Rigidbody2D>(body);
    if (rigidbody == nullptr || rigidbody->QueryTransform() == nullptr)
        return Vector3f(1.0f, 1.0f, 1.0f);
    return rigidbody->GetTransform().GetLocalScale();
}

// A qualifying rigidbody: not the excluded one, on an active object, with a body.
Rigidbody2D* QualifyingBody(GameObject& gameObject, const Rigidbody2D* excluded)
{
    auto* rigidbody = static_cast<Rigidbody2D*>(gameObject.QueryComponentExactClass(Rigidbody2D::kClassID));
    if (rigidbody == nullptr || rigidbody == excluded || !gameObject.IsActiveInHierarchy() ||
        rigidbody->GetBody() == nullptr)
        return nullptr;
    return rigidbody;
}

// These handlers are registered for class 53, so the receiver is a Collider2D and the static_cast
// holds. The payload is read as an integer mask here and as a Component pointer in the two
// component handlers.
void HandleTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<Collider2D*>(receiver)->TransformChanged(int(data.data));
}
void HandleLayersChanged(Object* receiver, int, MessageData&)
{
    static_cast<Collider2D*>(receiver)->RefilterFixtures();
}
void HandleDidAddComponent(Object* receiver, int, MessageData& data)
{
    static_cast<Collider2D*>(receiver)->ComponentAdded(reinterpret_cast<Component*>(data.data));
}
void HandleDidRemoveComponent(Object* receiver, int, MessageData& data)
{
    static_cast<Collider2D*>(receiver)->ComponentRemoved(reinterpret_cast<Component*>(data.data));
}
} // namespace

Collider2D::Collider2D(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    m_RelativeMatrix.SetIdentity();
}

Collider2D::~Collider2D() = default;

void Collider2D::InitializeClass()
{
    RegisterMessageHandler(kClassID, kTransformChanged, &HandleTransformChanged, kMessageParameterInt);
    RegisterMessageHandler(kClassID, kLayersChanged, &HandleLayersChanged, 0);
    RegisterMessageHandler(kClassID, kDidAddComponent, &HandleDidAddComponent, kDidAddComponent.parameterClassId);
    RegisterMessageHandler(kClassID, kDidRemoveComponent, &HandleDidRemoveComponent,
                           kDidRemoveComponent.parameterClassId);
}

template <class TransferFunction> void Collider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The flags are stored as bytes but serialized as bool, so they pass through locals. Copying
    // them back at the end is what makes a read take effect; after a write it changes nothing.
    bool isTrigger = m_IsTrigger != 0;
    bool usedByEffector = m_UsedByEffector != 0;
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(isTrigger, "m_IsTrigger");
    transfer.Transfer(usedByEffector, "m_UsedByEffector");
    transfer.Align();
    transfer.Transfer(m_Offset, "m_Offset", TransferMetaFlags(0x200000));
    m_IsTrigger = isTrigger ? 1 : 0;
    m_UsedByEffector = usedByEffector ? 1 : 0;
}
ORVEX_IMPLEMENT_TRANSFER(Collider2D)

void Collider2D::Reset()
{
    Super::Reset();
    m_Material = PPtr<PhysicsMaterial2D>();
    m_Offset = Vector2f(0.0f, 0.0f);
    m_IsTrigger = 0;
    m_UsedByEffector = 0;
}

void Collider2D::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    // Mode 0, 4 or 16 rebuilds; other bits alone only refresh the effector below. With the
    // animated bit set, as in mode 20 (4 + 16), the touching pairs are also marked as rebuilt.
    if (mode == 0 || (mode & (kColliderAfterLoadAdded | kColliderAfterLoadAnimated)) != 0)
        Recreate((mode & kColliderAfterLoadAnimated) != 0, nullptr);
    m_Effector = nullptr;
    for (const auto& pair : gameObject->GetComponentContainerInternal())
    {
        if (pair.component != nullptr && pair.component->IsDerivedFromClassID(kEffector2DClassID))
        {
            m_Effector = static_cast<Effector2D*>(pair.component);
            break;
        }
    }
}

void Collider2D::AddToManager()
{
    // CreateFixtures appends to the list, so building while fixtures exist would double them.
    // Fixtures left by an earlier build are therefore kept.
    if (m_Fixtures.empty())
        CreateShape(nullptr);
}

void Collider2D::RemoveFromManager()
{
    DestroyFixtures(false);
}

void Collider2D::Deactivate(int mode)
{
    Super::Deactivate(mode);
    DestroyFixtures(false);
    if (Physics2DManager* manager = GetPhysics2DManager())
    {
        manager->RemoveColliderContacts(this);
        manager->RemoveIgnoredPairs(this);
    }
}

void Collider2D::PrepareForDestroy()
{
    // The fixtures go first, while the collider is still whole, then the manager drops its
    // contacts and ignored pairs, which are keyed by this collider. The base class runs last.
    DestroyFixtures(false);
    if (Physics2DManager* manager = GetPhysics2DManager())
    {
        manager->RemoveColliderContacts(this);
        manager->RemoveIgnoredPairs(this);
    }
    Super::PrepareForDestroy();
}

void Collider2D::Recreate(bool rebuilt, const Rigidbody2D* excluded)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
    {
        // The rebuilt mark is passed on only when fixtures will be attempted again. For a disabled
        // collider nothing follows the teardown, so its contacts are invalidated as ordinary ones
        // even if the caller asked for a rebuild.
        DestroyFixtures(rebuilt && GetEnabled());
        if (GetEnabled())
            CreateShape(excluded);
        return;
    }
    DestroyFixtures(false);
}

void Collider2D::DestroyFixtures(bool rebuilt)
{
    if (!m_Fixtures.empty())
    {
        // Must come before the loop: Box2D destroys a fixture's contacts inside DestroyFixture, so
        // the manager has to know beforehand whether this is a rebuild.
        if (Physics2DManager* manager = GetPhysics2DManager())
            manager->InvalidateColliderContacts(this, rebuilt ? kContactRebuilt : kContactNone);
        for (b2Fixture* fixture : m_Fixtures)
        {
            b2Body* body = fixture->GetBody();
            if (body->GetType() == b2_staticBody && GetGroundBody() != nullptr)
                body = GetGroundBody();
            body->DestroyFixture(fixture);
            // The engine's mass rule, not the library's, holds for the body left behind.
            if (Rigidbody2D* rigidbody = Box2DAdapter::GetUserPointer<Rigidbody2D>(*body))
                Box2DAdapter::ApplyMassRule(*body, rigidbody->GetMass());
        }
        m_Fixtures.clear();
        m_Fixtures.shrink_to_fit();
    }
    m_RelativeMatrix.SetIdentity();
}

// The frame is the body's position and z turn without its scale, because a Box2D body has none.
// Scale and tilt thus stay in the relative matrix and get baked into the shape. The ground body's
// frame is the world, so there the matrix is the full local-to-world one.
void Collider2D::FindBody(const Rigidbody2D* excluded, b2Body*& body, Matrix4x4f& relative) const
{
    Transform& transform = GetTransform();
    Matrix4x4f world;
    transform.LocalToWorldMatrix(world);

    if (Rigidbody2D* own = QualifyingBody(GetGameObject(), excluded))
    {
        // Same origin as the body: only the twist about z comes off.
        body = own->GetBody();
        Matrix4x4f linear = world;
        linear.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
        // Example: an object scaled (2, 1) and turned 90 degrees maps local (0.5, 0.5) to (-0.5,
        // 1) in linear. Turning back by 90 degrees gives (1, 0.5), which is scaled but unturned;
        // the body's own angle adds the turn again.
        relative = RotationAboutZ(-TwistAngle(transform.GetRotation())) * linear;
        return;
    }
    for (Transform* parent = transform.GetParent(); parent != nullptr; parent = parent->GetParent())
    {
        GameObject* owner = parent->GetGameObjectPtr();
        if (owner == nullptr)
            continue;
        Rigidbody2D* rigidbody = QualifyingBody(*owner, excluded);
        if (rigidbody == nullptr)
            continue;
        body = rigidbody->GetBody();
        Matrix4x4f frame;
        frame.SetTranslate(parent->GetPosition());
        frame = frame * RotationAboutZ(TwistAngle(parent->GetRotation()));
        Matrix4x4f inverse;
        Matrix4x4f::InvertAffine(frame, inverse);
        // Moving or turning the parent about z changes frame and world together, so this product
        // stays the same up to rounding and the fixtures can ride along with the body.
        relative = inverse * world;
        return;
    }
    body = GetGroundBody();
    relative = world;
}

Vector2f Collider2D::MapPoint(const Matrix4x4f& relative, const Vector2f& point)
{
    // The point starts on the local z = 0 plane and the resulting z is dropped, so a tilt about x
    // or y flattens the shape as seen along z.
    const Vector3f p = relative.MultiplyPoint3(Vector3f(point.x, point.y, 0.0f));
    return Vector2f(p.x, p.y);
}

void Collider2D::CreateFixtures(const Matrix4x4f& relative, b2FixtureDef& def, b2Body& body,
                                const std::vector<b2Shape*>* shapes)
{
    GameObject* gameObject = GetGameObjectPtr();
    // Repeated here because AddToManager calls CreateShape without checking the state, unlike
    // Recreate.
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || !GetEnabled())
        return;

    // The collider's material, else the settings' default, else the engine's defaults.
    float friction = 0.4f;
    float restitution = 0.0f;
    const PhysicsMaterial2D* material = DereferenceAs<PhysicsMaterial2D>(m_Material.GetInstanceID());
    if (material == nullptr)
        if (const Physics2DSettings* settings = GetPhysics2DSettingsPtr())
            material = DereferenceAs<PhysicsMaterial2D>(settings->GetDefaultMaterial().GetInstanceID());
    if (material != nullptr)
    {
        friction = material->GetFriction();
        restitution = material->GetBounciness();
    }
    def.friction = friction;
    def.restitution = restitution;
    def.restitutionThreshold = Box2DAdapter::GetRestitutionThreshold();
    def.density = 1.0f;
    // Lets code that holds only a fixture get back to its collider. The pointer must not outlive
    // the collider, hence the teardown in PrepareForDestroy.
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    def.isSensor = m_IsTrigger != 0;

    if (shapes != nullptr)
    {
        m_Fixtures.reserve(shapes->size());
        for (b2Shape* shape : *shapes)
        {
            // Box2D clones the shape in CreateFixture, so one definition serves the whole list and
            // the caller keeps ownership of its shapes.
            def.shape = shape;
            m_Fixtures.push_back(body.CreateFixture(&def));
        }
    }
    else
    {
        m_Fixtures.push_back(body.CreateFixture(&def));
    }
    // CreateFixture recomputes the body's mass from density, so the rigidbody's own mass is
    // applied afterwards, once for all the new fixtures.
    if (Rigidbody2D* rigidbody = Box2DAdapter::GetUserPointer<Rigidbody2D>(body))
        Box2DAdapter::ApplyMassRule(body, rigidbody->GetMass());
    m_RelativeMatrix = relative;
    m_ReferenceScale = ReferenceScaleOf(body);
}

Rigidbody2D* Collider2D::GetAttachedRigidbody() const
{
    if (m_Fixtures.empty())
        return nullptr;
    // CreateFixtures puts a collider's fixtures on a single body, so the first one speaks for all.
    const b2Body& body = *m_Fixtures.front()->GetBody();
    if (body.GetType() == b2_staticBody)
        return nullptr;
    return Box2DAdapter::GetUserPointer<Rigidbody2D>(body);
}

b2Body* Collider2D::GetBody() const
{
    return m_Fixtures.empty() ? nullptr : m_Fixtures.front()->GetBody();
}

bool Collider2D::OverlapPoint(const Vector2f& point) const
{
    if (!IsActive())
        return false;
    const b2Vec2 p(point.x, point.y);
    // Shapes are stored in the body's frame, so the world point is tested with the body's
    // transform. Triggers count as well.
    for (const b2Fixture* fixture : m_Fixtures)
        if (fixture->GetShape()->TestPoint(fixture->GetBody()->GetTransform(), p))
            return true;
    return false;
}

void Collider2D::RefilterFixtures()
{
    for (b2Fixture* fixture : m_Fixtures)
        fixture->Refilter();
}

void Collider2D::TransformChanged(int mask)
{
    Physics2DManager* manager = GetPhysics2DManager();
    if (!IsAddedToManager() || (manager != nullptr && !manager->IsTransformMessageEnabled()))
        return;
    // A new parent can change which rigidbody owns the collider even when the matrix happens to
    // match, so ownership is compared before the geometry.
    if ((mask & kChangeParent) != 0)
    {
        Rigidbody2D* attached = nullptr;
        if (!m_Fixtures.empty() && m_Fixtures.front()->GetBody()->GetType() != b2_staticBody)
            attached = Box2DAdapter::GetUserPointer<Rigidbody2D>(*m_Fixtures.front()->GetBody());
        if (attached != FindRigidbody2D(GetGameObjectPtr(), nullptr))
        {
            Recreate(true, nullptr);
            return;
        }
    }
    b2Body* body = nullptr;
    Matrix4x4f relative;
    FindBody(nullptr, body, relative);
    if (body == nullptr)
        return;
    // On the object's own body a plain move or z turn leaves both values equal and ends here. On
    // the ground body the matrix contains the world position, so every move beyond the tolerance
    // rebuilds.
    const Vector3f scale = ReferenceScaleOf(*body);
    const Vector3f d = scale - m_ReferenceScale;
    bool same = d.x * d.x + d.y * d.y + d.z * d.z <= kMatrixTolerance * kMatrixTolerance;
    for (int i = 0; same && i < 16; ++i)
        same = std::fabs(relative[i] - m_RelativeMatrix[i]) <= kMatrixTolerance;
    if (same)
        return;
    if ((mask & (kChangePosition | kChangeRotation | kChangeScale)) != 0)
        Recreate(true, nullptr);
}

void Collider2D::ComponentAdded(Component* component)
{
    if (component != nullptr && component->IsDerivedFromClassID(kEffector2DClassID))
        m_Effector = static_cast<Effector2D*>(component);
}

void Collider2D::ComponentRemoved(Component* component)
{
    if (m_Effector != nullptr && component != nullptr && component->IsDerivedFromClassID(kEffector2DClassID))
        m_Effector = nullptr;
}

// ---- the acceptance test

bool IsValidPolygon2D(const Vector2f* points, int count)
{
    if (count < 3 || count > 8)
        return false;
    Vector2f welded[8];
    int n = 0;
    for (int i = 0; i < count; ++i)
    {
        bool far = true;
        for (int j = 0; j < n && far; ++j)
        {
            const Vector2f d = points[i] - welded[j];
            // 0.0025 is 0.05 squared. A point closer than that to one already kept is dropped, so
            // the earlier point wins: of (0, 0), (0.03, 0) and (0, 1) only two survive and the
            // polygon is rejected.
            far = d.x * d.x + d.y * d.y >= 0.0025f;
        }
        if (far)
            welded[n++] = points[i];
    }
    if (n <= 2)
        return false;

    // The rightmost point, and the lowest among equals, is certain to be a hull corner, which the
    // wrapping needs to get back to its start.
    int start = 0;
    for (int i = 1; i < n; ++i)
        if (welded[i].x > welded[start].x || (welded[i].x == welded[start].x && welded[i].y < welded[start].y))
            start = i;

    // Gift wrapping: at most 8 hull vertices.
    int hull[8];
    int hullCount = 0;
    int current = start;
    for (;;)
    {
        if (hullCount == 8)
            return false;
        hull[hullCount++] = current;
        int candidate = 0;
        for (int j = 1; j < n; ++j)
        {
            // An edge from a point to itself has no direction, so the next index takes over as
            // candidate.
            if (candidate == current)
            {
                candidate = j;
                continue;
            }
            const Vector2f r = welded[candidate] - welded[current];
            const Vector2f v = welded[j] - welded[current];
            const float c = r.x * v.y - r.y * v.x;
            // A negative cross product puts j clockwise of the candidate. Taking it leaves the
            // other points on the left, so the hull runs counter-clockwise: for the unit square,
            // (1, 0) is followed by (1, 1).
            if (c < 0.0f)
                candidate = j;
            // On a shared line the farther point wins, which drops points in the middle of an
            // edge. Points that all lie on one line give a hull of two and fail below.
            if (c == 0.0f && v.x * v.x + v.y * v.y > r.x * r.x + r.y * r.y)
                candidate = j;
        }
        current = candidate;
        if (current == start)
            break;
    }
    if (hullCount < 3)
        return false;
    float area = 0.0f;
    for (int k = 0; k < hullCount; ++k)
    {
        const Vector2f& a = welded[hull[k]];
        const Vector2f& b = welded[hull[(k + 1) % hullCount]];
        const Vector2f e = b - a;
        if (e.x * e.x + e.y * e.y <= 1.4210855e-14f)
            return false;
        // The shoelace sum is positive for a counter-clockwise hull, 1 for the unit square. The
        // final test rejects slivers and coordinates whose products overflow.
        area += 0.5f * (a.x * b.y - a.y * b.x);
    }
    return std::isfinite(area) && area > 1.1920929e-7f;
}
