/*
 * Keeps a tree of local positions, rotations and scales and works out world values on demand by
 * walking from a node up through its fathers. Notifying setters store a local value and then call
 * SendTransformChanged, which marks the cached matrix stale and carries the change down the
 * subtree. Each link is held twice, as m_Father and as an entry in the father's m_Children, so
 * edits to the tree have to keep both sides in step. Transfer turns stored references into direct
 * pointers, CheckConsistency repairs one-sided or looping links, and AfterLoad refreshes the scale
 * kind and notifies. The IfChanged setters only collect bits in m_DeferredChangeMask, which go out
 * with the next SendTransformChanged.
 */
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/ObjectModel/TransformPoints.h"

#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/MessageHandler.h"
#include "Runtime/ObjectModel/MessageIdentifier.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace
{
// Scale axes closer together than this count as equal, and a uniform scale this close to 1 counts
// as no scale at all.
constexpr float kScaleTolerance = 1e-4f;
// Serves two tests: the shortest quaternion length that is still divided by, and the smallest
// scale axis that InverseTransformPoint still inverts.
constexpr float kNormalizeEpsilon = 1e-5f;
// Compared with squared distances, so the real threshold is its square root, about 0.0032. A move
// of 0.003 (squared 0.000009) is ignored, one of 0.004 (squared 0.000016) is stored.
constexpr float kIfChangedEpsilon = 1e-5f;
constexpr float kDegToRad = 0.0174532924f;
constexpr float kRadToDeg = 57.2957764f;
// Long enough for any real hierarchy; only a broken loaded one walks further.
constexpr int kAncestorWalkBound = 1 << 20;

// Gives a unit quaternion for finite input of ordinary size: (0, 0, 0, 2) becomes (0, 0, 0, 1),
// and an all-zero one becomes the identity instead of dividing by zero. A NaN component passes the
// length test and comes out as NaN, so CheckConsistency replaces non-finite values first.
Quaternionf NormalizeOrIdentity(const Quaternionf& q)
{
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (length < kNormalizeEpsilon)
        return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    return Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}

// Infinity and NaN are the floats whose exponent bits are all set. Testing the bits keeps the
// answer right even where floating-point options let the compiler assume NaN never occurs.
bool IsFiniteBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    return (bits & 0x7F800000u) != 0x7F800000u;
}

float SqrDistance(const Vector3f& a, const Vector3f& b) { return SqrMagnitude(a - b); }

// Sends a message with default data; a transform that has no game object drops it silently.
void SendToGameObject(Transform& transform, const MessageIdentifier& message)
{
    if (GameObject* go = transform.GetGameObjectPtr())
    {
        MessageData data;
        go->SendMessage(message, data);
    }
}

// Removes the entry at index; later entries shift down.
void EraseAt(Transform::TransformList& list, size_t index)
{
    assert(index < list.size());
    Transform** data = list.data();
    // The ranges overlap, hence memmove. With 4 entries and index 1, the 2 pointers behind it move
    // down one slot, then pop_back drops the stale last one.
    std::memmove(static_cast<void*>(data + index), data + index + 1, (list.size() - index - 1) * sizeof(Transform*));
    list.pop_back();
}

void InsertAt(Transform::TransformList& list, size_t index, Transform* value)
{
    assert(index <= list.size());
    // push_back only grows the list by one slot, and may move the storage, so data() is read after
    // it. The value then goes to its real place once the tail has been shifted up.
    if (!list.push_back(value))
        return;
    Transform** data = list.data();
    std::memmove(static_cast<void*>(data + index + 1), data + index, (list.size() - 1 - index) * sizeof(Transform*));
    data[index] = value;
}

// Process-wide, main thread only.
int s_FindByPathDepth = 0;
} // namespace

ORVEX_IMPLEMENT_OBJECT_CLASS(Transform)

Transform::Transform(MemLabelIdentifier label, ObjectCreationMode mode)
    : Component(label, mode), m_Children(label)
{
    // Rotation and scale start as all zeros, which is not a usable pose. Reset or a read has to
    // fill them before world values mean anything.
    m_LocalRotation = Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);
    m_LocalPosition = Vector3f::zero;
    m_LocalScale = Vector3f::zero;
    m_WorldMatrixCache.SetIdentity();
}

Transform::~Transform() = default; // dynamic_array frees only storage it owns

// ---------------------------------------------------------------------------------------------
// Object hooks

void Transform::Reset()
{
    Super::Reset();
    m_LocalRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    m_LocalPosition = Vector3f::zero;
    m_LocalScale = Vector3f::one;
    // m_ScaleKind is derived from m_LocalScale and has to be refreshed after each write to it,
    // because InverseTransformPoint trusts it to decide whether to divide.
    UpdateScaleFlags();
    m_WorldMatrixCacheValid = 0;
    m_ChangedFlag = 1;
    if (GetGameObjectPtr() != nullptr)
        SendTransformChanged(kChangePosition | kChangeRotation | kChangeScale);
}

void Transform::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // Any mode other than 0 stops after the base class work and sends no change message.
    if (mode != 0)
        return;
    MarkChangedRecursive();
    // Has to come before the notification, so that handlers that convert points already see the
    // scale kind of the loaded values.
    UpdateScaleFlags();
    SendTransformChanged(kChangePosition | kChangeRotation | kChangeScale | kChangeNoRectFeedback);
}

void Transform::CheckConsistency()
{
    Super::CheckConsistency();

    float* values[10] = {&m_LocalRotation.x, &m_LocalRotation.y, &m_LocalRotation.z, &m_LocalRotation.w,
                         &m_LocalPosition.x, &m_LocalPosition.y, &m_LocalPosition.z,
                         &m_LocalScale.x,    &m_LocalScale.y,    &m_LocalScale.z};
    // Runs before the normalisation below: one NaN component would otherwise spread to all four
    // through the length.
    for (float* v : values)
        if (!IsFiniteBits(*v))
            *v = 0.0f;
    m_LocalRotation = NormalizeOrIdentity(m_LocalRotation);

    // Loaded data can link a transform into a loop of fathers; every upward walk would then spin
    // for ever, so cut the loop at this transform before anything walks it.
    if (m_Father != nullptr)
    {
        const Transform* walk = m_Father;
        // Stops at the root, at this transform or at the step bound. The bound matters when the
        // fathers above form a loop that this transform is not part of: the walk would never meet
        // this, and that loop is left for its own members to cut.
        for (int steps = 0; walk != nullptr && walk != this && steps < kAncestorWalkBound; ++steps)
            walk = walk->m_Father;
        if (walk == this)
        {
            Transform::TransformList& siblings = m_Father->m_Children;
            // Removes each entry for this transform, as a damaged list may hold it more than once.
            // The index advances only when nothing was erased, since the next entry has moved into
            // the same slot.
            for (size_t i = 0; i < siblings.size();)
            {
                if (siblings[i] == this)
                    EraseAt(siblings, i);
                else
                    ++i;
            }
            m_Father = nullptr;
            LogMessage("CheckConsistency: Transform is its own ancestor; detached it from its parent", 0, __FILE__,
                       __LINE__, kLogError, GetInstanceID());
        }
    }

    // Repairs a one-sided link: a father that does not list this transform gets it appended. Where
    // the two sides disagree, m_Father wins, as the child check below also assumes.
    if (m_Father != nullptr && m_Father->FindChildEntry(this) == m_Father->m_Children.end())
        m_Father->m_Children.push_back(this);

    for (size_t i = 0; i < m_Children.size();)
    {
        Transform* child = m_Children[i];
        if (child == nullptr)
        {
            EraseAt(m_Children, i);
            LogMessage("CheckConsistency: Transform child can't be loaded", 0, __FILE__, __LINE__, kLogError,
                       GetInstanceID());
            continue;
        }
        // The child names another father, or none, so the entry here goes and the child itself is
        // left as it is.
        if (child->m_Father != this)
        {
            EraseAt(m_Children, i);
            LogMessage("CheckConsistency: Transform child has another parent", 0, __FILE__, __LINE__, kLogError,
                       child->GetInstanceID());
            continue;
        }
        bool removed = false;
        // Keeps the first entry and drops later repeats, so [A, B, A] becomes [A, B]. A repeated
        // child would otherwise receive each downward message twice.
        for (size_t j = i + 1; j < m_Children.size();)
        {
            if (m_Children[j] == child)
            {
                EraseAt(m_Children, j);
                removed = true;
            }
            else
                ++j;
        }
        if (removed)
            LogMessage("CheckConsistency: Transform child is linked multiple times to parent; removed extraneous "
                       "links from parent",
                       0, __FILE__, __LINE__, kLogError, child->GetInstanceID());
        ++i;
    }
}

// Returns 8 if some component class on the game object handles kTransformChanged, else 0.
// SetMessageInterest reads the same bit, and SendTransformChanged then skips that message for
// objects where nobody listens.
int Transform::GetMessageInterest()
{
    GameObject* go = GetGameObjectPtr();
    MessageHandler* handler = GetMessageHandlerPtr();
    const int messageIndex = kTransformChanged.messageID;
    // Without a game object, a handler or a message index inside the handler's table there is
    // nothing to look up, which counts as no interest.
    if (go == nullptr || handler == nullptr || messageIndex < 0 || messageIndex >= handler->GetMessageCount())
        return 0;
    for (int i = 0; i < go->GetComponentCount(); ++i)
    {
        const int classID = go->GetComponentClassIDAtIndex(i);
        if (classID >= 0 && classID < handler->GetClassCount() && handler->HasMessageBit(classID, messageIndex))
            return 8;
    }
    return 0;
}

void Transform::SetMessageInterest(int mask) { m_NotifyGameObject = (mask & 8) != 0 ? 1 : 0; }

// ---------------------------------------------------------------------------------------------
// Serialized form

template <class TransferFunction> void Transform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // True for the three transfers that fill the object from data. It decides at compile time
    // whether the links are gathered before the transfer and written back after it.
    constexpr bool kReading = std::is_same_v<TransferFunction, StreamReadTransfer> ||
                              std::is_same_v<TransferFunction, StreamReadSwappedTransfer> ||
                              std::is_same_v<TransferFunction, SafeReadTransfer>;
    // The name strings and the order of these calls are part of the stored form. Changing either
    // breaks the reading of existing data.
    transfer.Transfer(m_LocalRotation, "m_LocalRotation", TransferMetaFlags(0x800));
    transfer.Transfer(m_LocalPosition, "m_LocalPosition", TransferMetaFlags(0x800));
    transfer.Transfer(m_LocalScale, "m_LocalScale", TransferMetaFlags(0x800));
    if constexpr (kReading)
        UpdateScaleFlags();

    // A cloning transfer carries the local values only, so the copy does not take over the father
    // and children of its source.
    if ((transfer.GetFlags() & kIsCloningObject) != 0)
        return;

    // The stored form names objects by reference; the run-time form holds direct pointers.
    dynamic_array<PPtr<Transform>> children(GetMemoryLabel());
    PPtr<Transform> father;
    if constexpr (!kReading)
    {
        children.resize_initialized(m_Children.size(), PPtr<Transform>());
        // A null child is written as instance ID 0, keeping the stored array the same length as
        // the list.
        for (size_t i = 0; i < m_Children.size(); ++i)
            children[i].SetInstanceID(m_Children[i] != nullptr ? m_Children[i]->GetInstanceID() : 0);
        father.SetInstanceID(m_Father != nullptr ? m_Father->GetInstanceID() : 0);
    }

    transfer.Transfer(children, "m_Children", TransferMetaFlags(0x10041));
    bool childrenRead = true;
    // The safe reader can find the field absent. It has to be asked right after the field's own
    // transfer, because the answer covers only the last one.
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
        childrenRead = transfer.DidReadLastField();
    transfer.Transfer(father, "m_Father", TransferMetaFlags(0x10001));
    bool fatherRead = true;
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
        fatherRead = transfer.DidReadLastField();

    // Reading transfers always store the links back, a remap pass only when it says it is reading
    // references. Writers stop here, leaving the live pointers untouched.
    bool storeBack = kReading;
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
        storeBack = transfer.IsReadingPPtr();
    if (!storeBack)
        return;
    const UInt32 flags = transfer.GetFlags();
    if (childrenRead)
    {
        // A child that names nothing loadable leaves no slot: every entry is a transform, so the
        // hierarchy walks (destruction among them) never meet a hole.
        m_Children.clear();
        m_Children.reserve(children.size());
        size_t dropped = 0;
        for (const PPtr<Transform>& reference : children)
        {
            if (Transform* child = ResolveReferenceOnReadAs<Transform>(reference.GetInstanceID(), flags))
                m_Children.push_back(child);
            else
                ++dropped;
        }
        // Dropped children are reported only when the data comes from a serialized file; in other
        // reads they vanish without a message.
        if (dropped != 0 && (flags & kReadWriteFromSerializedFile) != 0)
            LogMessage("CheckConsistency: Transform child can't be loaded", 0, __FILE__, __LINE__, kLogError,
                       GetInstanceID());
    }
    // If the father field was absent, the current m_Father stays as it is.
    if (fatherRead)
        m_Father = ResolveReferenceOnReadAs<Transform>(father.GetInstanceID(), flags);
}

ORVEX_IMPLEMENT_TRANSFER(Transform)

// ---------------------------------------------------------------------------------------------
// Local values

void Transform::SetLocalPosition(const Vector3f& position)
{
    if (position == m_LocalPosition)
        return;
    m_LocalPosition = position;
    SendTransformChanged(kChangePosition);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    if (rotation == m_LocalRotation)
        return;
    m_LocalRotation = rotation;
    SendTransformChanged(kChangeRotation);
}

// Use this form for rotations that may not have unit length. SetLocalRotation stores its input as
// given, while the world conversions use the conjugate as the inverse, which holds only for unit
// quaternions.
void Transform::SetLocalRotationNormalized(const Quaternionf& rotation)
{
    SetLocalRotation(NormalizeOrIdentity(rotation));
}

void Transform::SetLocalEulerAngles(const Vector3f& degrees)
{
    SetLocalRotationNormalized(EulerToQuaternion(degrees * kDegToRad));
}

Vector3f Transform::GetLocalEulerAngles() const
{
    return QuaternionToEuler(NormalizeOrIdentity(m_LocalRotation)) * kRadToDeg;
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    if (scale == m_LocalScale)
        return;
    m_LocalScale = scale;
    // Refreshed before the message goes out, so handlers do not meet the new scale with the old
    // kind.
    UpdateScaleFlags();
    SendTransformChanged(kChangePosition | kChangeRotation | kChangeScale);
}

void Transform::SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    const Quaternionf normalized = NormalizeOrIdentity(rotation);
    const bool scaleDiffers = scale != m_LocalScale;
    // Compares the normalised rotation with the stored one, so passing (0, 0, 0, 2) over a stored
    // (0, 0, 0, 1) counts as no change and sends nothing.
    if (!scaleDiffers && normalized == m_LocalRotation && position == m_LocalPosition)
        return;
    m_LocalRotation = normalized;
    m_LocalPosition = position;
    if (scaleDiffers)
        m_LocalScale = scale;
    UpdateScaleFlags();
    SendTransformChanged(scaleDiffers ? (kChangePosition | kChangeRotation | kChangeScale)
                                      : (kChangePosition | kChangeRotation));
}

// Copies raw values and sends no notification. The scale kind can be copied too, as it depends on
// the scale alone.
void Transform::CopyLocalTRS(const Transform& source)
{
    m_LocalRotation = source.m_LocalRotation;
    m_LocalPosition = source.m_LocalPosition;
    m_LocalScale = source.m_LocalScale;
    m_ScaleKind = source.m_ScaleKind;
}

void Transform::SetLocalPositionIfChanged(const Vector3f& position)
{
    if (SqrDistance(m_LocalPosition, position) > kIfChangedEpsilon)
    {
        m_LocalPosition = position;
        // Only notes the change. Nothing is announced and the cached matrix is not marked stale
        // until SendChangedToChildren or another SendTransformChanged picks up the mask.
        m_DeferredChangeMask |= kChangePosition;
    }
}

void Transform::SetLocalRotationIfChanged(const Quaternionf& rotation)
{
    // q and -q are the same rotation
    if (SqrMagnitude(m_LocalRotation - rotation) > kIfChangedEpsilon &&
        SqrMagnitude(m_LocalRotation + rotation) > kIfChangedEpsilon)
    {
        m_LocalRotation = rotation;
        m_DeferredChangeMask |= kChangeRotation;
    }
}

void Transform::SetLocalScaleIfChanged(const Vector3f& scale)
{
    if (SqrDistance(m_LocalScale, scale) > kIfChangedEpsilon)
    {
        m_LocalScale = scale;
        m_DeferredChangeMask |= kChangeScale;
        UpdateScaleFlags();
    }
}

// Searches downward for transforms with deferred changes. At the first one on a branch it can
// stop, since SendTransformChanged visits that whole subtree and merges in whatever its
// descendants had deferred.
void Transform::SendChangedToChildren()
{
    if (m_DeferredChangeMask != 0)
    {
        SendTransformChanged(m_DeferredChangeMask);
        return;
    }
    const size_t count = m_Children.size();
    for (size_t i = 0; i < count && i < m_Children.size(); ++i)
        m_Children[i]->SendChangedToChildren();
}

// ---------------------------------------------------------------------------------------------
// World values

// An ancestor with no rotation and unit scale only offsets: its rotation matrix is exactly the
// identity, so skipping the product gives the same point.
static inline bool TransformOnlyOffsets(const Transform& a)
{
    // These are exact comparisons with no tolerance, so the shortcut never alters a result. A
    // rotation of (0, 0, 0, -1) is also the identity but simply takes the full path.
    const Quaternionf& q = a.GetLocalRotation();
    const Vector3f& s = a.GetLocalScale();
    return q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f && s.x == 1.0f && s.y == 1.0f && s.z == 1.0f;
}

// Carries the local position up one father at a time: scale, then rotate, then add the father's
// position. With an unrotated father at (10, 0, 0) of scale 2, a local (1, 0, 0) becomes (2, 0, 0)
// and then (12, 0, 0).
Vector3f TransformWorldPosition(const Transform& transform)
{
    Vector3f p = transform.GetLocalPosition();
    for (const Transform* a = transform.GetParent(); a != nullptr; a = a->GetParent())
        p = (TransformOnlyOffsets(*a) ? p : RotateVectorByQuat(a->GetLocalRotation(), Scale(a->GetLocalScale(), p))) +
            a->GetLocalPosition();
    return p;
}

Quaternionf TransformWorldRotation(const Transform& transform)
{
    Quaternionf q = transform.GetLocalRotation();
    // Each father multiplies from the left, as its rotation applies after those below it. Scale
    // plays no part, so a mirroring ancestor does not show in the result.
    for (const Transform* a = transform.GetParent(); a != nullptr; a = a->GetParent())
        q = a->GetLocalRotation() * q;
    return q;
}

Vector3f Transform::GetPosition() const { return TransformWorldPosition(*this); }
Quaternionf Transform::GetRotation() const { return TransformWorldRotation(*this); }

// Gets both values in a single walk up the tree, with the same steps as TransformWorldPosition and
// TransformWorldRotation.
void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    Vector3f p = m_LocalPosition;
    Quaternionf q = m_LocalRotation;
    for (const Transform* a = m_Father; a != nullptr; a = a->m_Father)
    {
        p = RotateVectorByQuat(a->m_LocalRotation, Scale(a->m_LocalScale, p)) + a->m_LocalPosition;
        q = a->m_LocalRotation * q;
    }
    position = p;
    rotation = q;
}

// Recurses to the root and multiplies the father's matrix from the left. Unlike a quaternion and a
// scale vector, the matrix also keeps the skew that arises when a rotated child sits under a
// non-uniform scale.
Matrix3x3f Transform::GetWorldRotationAndScale() const
{
    Matrix3x3f rs;
    QuaternionToMatrix3x3(m_LocalRotation, rs);
    rs.Scale(m_LocalScale);
    if (m_Father == nullptr)
        return rs;
    return m_Father->GetWorldRotationAndScale() * rs;
}

Matrix3x3f Transform::GetWorldScaleMatrix() const
{
    Matrix3x3f inverseRotation;
    QuaternionToMatrix3x3(Conjugate(GetRotation()), inverseRotation);
    // Taking the world rotation off the left leaves the scale as seen along this transform's own
    // axes, with any skew in the off-diagonal cells.
    return inverseRotation * GetWorldRotationAndScale();
}

// Reads only the diagonal, so skew is lost. A unit-scale child turned 90 degrees about z under a
// father scaled (2, 1, 1) gives (1, 2, 1), because its y axis lies along the father's x.
Vector3f Transform::GetLossyScale() const
{
    const Matrix3x3f m = GetWorldScaleMatrix();
    return Vector3f(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2));
}

void Transform::SetPosition(const Vector3f& position)
{
    SetLocalPosition(m_Father != nullptr ? m_Father->InverseTransformPoint(position) : position);
}

void Transform::SetPositionWithoutNotification(const Vector3f& position)
{
    m_LocalPosition = m_Father != nullptr ? m_Father->InverseTransformPoint(position) : position;
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    // World rotation is father times local, so the local one is the father's inverse times the
    // world rotation. The conjugate serves as that inverse while the rotations have unit length.
    SetLocalRotation(m_Father != nullptr ? Conjugate(m_Father->GetRotation()) * rotation : rotation);
}

void Transform::SetRotationNormalized(const Quaternionf& rotation)
{
    SetLocalRotation(
        NormalizeOrIdentity(m_Father != nullptr ? Conjugate(m_Father->GetRotation()) * rotation : rotation));
}

void Transform::SetRotationWithoutNotification(const Quaternionf& rotation)
{
    m_LocalRotation = m_Father != nullptr ? Conjugate(m_Father->GetRotation()) * rotation : rotation;
}

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    SetPositionAndRotationWithoutNotification(position, rotation);
    // Sent even when the new values equal the old ones; unlike SetLocalPosition, there is no
    // comparison first.
    SendTransformChanged(kChangePosition | kChangeRotation);
}

void Transform::SetPositionAndRotationWithoutNotification(const Vector3f& position, const Quaternionf& rotation)
{
    if (m_Father != nullptr)
    {
        m_LocalPosition = m_Father->InverseTransformPoint(position);
        m_LocalRotation = NormalizeOrIdentity(Conjugate(m_Father->GetRotation()) * rotation);
    }
    else
    {
        m_LocalPosition = position;
        m_LocalRotation = NormalizeOrIdentity(rotation);
    }
}

// Solves for the local scale only. With the scale set to one, GetWorldRotationAndScale gives the
// father's matrix times the local rotation; its inverse times m leaves the scale on the diagonal.
// Under a father of scale 2, a target scale of 6 gives 3. The local rotation must already be
// final, and no notification is sent.
void Transform::SetWorldRotationAndScale(const Matrix3x3f& m)
{
    m_LocalScale = Vector3f::one;
    Matrix3x3f inverseRS = GetWorldRotationAndScale();
    inverseRS.Invert();
    const Matrix3x3f scale = inverseRS * m;
    m_LocalScale = Vector3f(scale.Get(0, 0), scale.Get(1, 1), scale.Get(2, 2));
    UpdateScaleFlags();
}

Vector3f Transform::TransformPoint(const Vector3f& point) const
{
    Vector3f p = point;
    TransformPointsInPlace(*this, &p, 1);
    return p;
}

void TransformPointsInPlace(const Transform& transform, Vector3f* points, int count)
{
    // UI hierarchies are mostly offsets alone: those levels only add (as the world position does).
    for (const Transform* t = &transform; t != nullptr; t = t->GetParent())
    {
        const Vector3f& offset = t->GetLocalPosition();
        if (TransformOnlyOffsets(*t))
        {
            for (int i = 0; i < count; ++i)
                points[i] = points[i] + offset;
            continue;
        }
        const Quaternionf& rotation = t->GetLocalRotation();
        const Vector3f& scale = t->GetLocalScale();
        for (int i = 0; i < count; ++i)
            points[i] = RotateVectorByQuat(rotation, Scale(scale, points[i])) + offset;
    }
}

// Undoes the levels from the root downward, each in reverse order: offset, rotation, scale. At
// position (1, 0, 0) with scale 2, the point (5, 0, 0) becomes (4, 0, 0) and then (2, 0, 0).
Vector3f Transform::InverseTransformPoint(const Vector3f& point) const
{
    Vector3f p = m_Father != nullptr ? m_Father->InverseTransformPoint(point) : point;
    p = RotateVectorByQuat(Conjugate(m_LocalRotation), p - m_LocalPosition);
    if (m_ScaleKind != kScaleNone)
    {
        for (int i = 0; i < 3; ++i)
            p[i] = std::fabs(m_LocalScale[i]) > kNormalizeEpsilon ? p[i] * (1.0f / m_LocalScale[i]) : 0.0f;
    }
    return p;
}

// Applies rotation only, so the length is kept and neither scale nor position has any effect.
Vector3f Transform::TransformDirection(const Vector3f& direction) const
{
    return RotateVectorByQuat(GetRotation(), direction);
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction) const
{
    return RotateVectorByQuat(Conjugate(GetRotation()), direction);
}

void Transform::AlignLocalPointTo(const Vector3f& worldTarget, const Vector3f& localPoint)
{
    SetPosition(PositionAligningLocalPoint(worldTarget, localPoint));
}

Vector3f Transform::PositionAligningLocalPoint(const Vector3f& worldTarget, const Vector3f& localPoint) const
{
    // Moving a transform shifts its points by the same amount, so the gap between target and point
    // is added to the position. At x = 1 with the point at x = 3 and the target at x = 10, the
    // result is x = 8.
    return GetPosition() + (worldTarget - TransformPoint(localPoint));
}

// ---------------------------------------------------------------------------------------------
// Hierarchy

bool Transform::SetParent(Transform* newFather, SetParentMode mode)
{
    // An unchanged father counts as success but sends no messages. The refusals below also come
    // before the first message, so a false return leaves the tree as it was.
    if (newFather == m_Father)
        return true;

    GameObject* ownGO = GetGameObjectPtr();
    GameObject* newGO = newFather != nullptr ? newFather->GetGameObjectPtr() : nullptr;
    GameObject* oldGO = m_Father != nullptr ? m_Father->GetGameObjectPtr() : nullptr;
    if ((ownGO != nullptr && ownGO->IsDestroying()) || (newGO != nullptr && newGO->IsDestroying()))
        return false;
    if ((oldGO != nullptr && oldGO->IsActivating()) || (newGO != nullptr && newGO->IsActivating()))
    {
        LogMessage("Cannot change GameObject hierarchy while activating or deactivating the parent.", 0, __FILE__,
                   __LINE__, kLogError, GetInstanceID());
        return false;
    }
    // IsChildOf counts a transform as its own child, so this refuses both a descendant and the
    // transform itself, either of which would close a loop.
    if (newFather != nullptr && newFather->IsChildOf(this))
        return false;

    SendBeforeParentChanged();

    Vector3f worldPosition;
    Quaternionf worldRotation;
    Matrix3x3f worldRotationAndScale;
    if (mode == kParentKeepWorld)
    {
        // Taken after the message above, so movements made by its handlers are kept, and before
        // the relink, while the old fathers still define the world pose.
        GetPositionAndRotation(worldPosition, worldRotation);
        worldRotationAndScale = GetWorldRotationAndScale();
    }
    RecordRectBeforeParentChange();

    // The handlers above may have moved things; the father is read again.
    Transform* oldFather = m_Father;
    RelinkFather(newFather);

    int mask;
    if (mode == kParentKeepWorld)
    {
        // The rotation has to be in place first, because the scale is solved against it.
        SetPositionAndRotationWithoutNotification(worldPosition, worldRotation);
        SetWorldRotationAndScale(worldRotationAndScale);
        RestoreRectAfterParentChange();
        mask = kChangeParent;
    }
    else
        mask = kChangeParent | kChangeScale | kChangeRotation | kChangePosition;

    SendTransformChanged(mask);
    if (oldFather != nullptr)
        SendToGameObject(*oldFather, kTransformChildrenChanged);
    if (newFather != nullptr)
        SendToGameObject(*newFather, kTransformChildrenChanged);
    // Handlers have run since the first pass, so the whole subtree is marked stale and changed
    // once more.
    MarkChangedRecursive();
    return true;
}

// Takes this transform out of the father's list only; m_Father keeps pointing at the old father,
// so upward walks from here still pass through it.
void Transform::RemoveFromParent(bool notify)
{
    if (m_Father == nullptr)
        return;
    const bool withMessages = notify && GetGameObjectPtr() != nullptr;
    if (withMessages)
        SendBeforeParentChanged();
    Transform* father = m_Father;
    TransformList& siblings = father->m_Children;
    // When children are removed from last to first, this check spares a search of the list for
    // each one.
    if (!siblings.empty() && siblings[siblings.size() - 1] == this)
        siblings.pop_back();
    else
    {
        Transform** entry = father->FindChildEntry(this);
        if (entry != siblings.end())
            EraseAt(siblings, size_t(entry - siblings.begin()));
    }
    if (withMessages)
    {
        SendTransformChanged(kChangeParent);
        SendToGameObject(*father, kTransformChildrenChanged);
    }
}

// Moves this transform so that it ends up at the given index, with indices past the end meaning
// last. Moving A to 2 in [A, B, C, D] first leaves [B, C, D], then gives [B, C, A, D].
void Transform::SetSiblingIndex(unsigned index, bool notify)
{
    if (m_Father == nullptr)
        return;
    TransformList& siblings = m_Father->m_Children;
    const size_t count = siblings.size();
    if (index < count && siblings[index] == this)
        return;
    Transform** entry = m_Father->FindChildEntry(this);
    if (entry == siblings.end())
        return;
    // After the erase count - 1 entries remain, so count - 1 is the highest valid insert position
    // and appends.
    const size_t target = count == 0 ? 0 : std::min<size_t>(index, count - 1);
    EraseAt(siblings, size_t(entry - siblings.begin()));
    InsertAt(siblings, target, this);
    if (notify)
        SendTransformChanged(kChangeSiblingOrder);
}

int Transform::GetSiblingIndex() const
{
    if (m_Father == nullptr)
        return -1;
    const TransformList& siblings = m_Father->m_Children;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i] == this)
            return int(i);
    return -1;
}

// Edits both sides of the link and nothing else. It neither checks for loops nor sends messages,
// so callers have to do both, as SetParent does.
void Transform::RelinkFather(Transform* newFather)
{
    if (m_Father != nullptr)
    {
        Transform** entry = m_Father->FindChildEntry(this);
        if (entry != m_Father->m_Children.end())
            EraseAt(m_Father->m_Children, size_t(entry - m_Father->m_Children.begin()));
    }
    if (newFather != nullptr)
        newFather->m_Children.push_back(this);
    m_Father = newFather;
}

void Transform::RemoveChildEntry(Transform* child)
{
    Transform** entry = FindChildEntry(child);
    if (entry != m_Children.end())
        EraseAt(m_Children, size_t(entry - m_Children.begin()));
}

// Returns end() if the child is not listed, so callers have to test for that before erasing.
Transform** Transform::FindChildEntry(Transform* child)
{
    return std::find(m_Children.begin(), m_Children.end(), child);
}

Transform* Transform::GetRoot()
{
    Transform* t = this;
    while (t->m_Father != nullptr)
        t = t->m_Father;
    return t;
}

int Transform::GetDepth() const
{
    int depth = 0;
    for (const Transform* t = m_Father; t != nullptr; t = t->m_Father)
        ++depth;
    return depth;
}

// True for the transform itself as well as for its ancestors; SetParent relies on this.
bool Transform::IsChildOf(const Transform* candidate) const
{
    for (const Transform* t = this; t != nullptr; t = t->m_Father)
        if (t == candidate)
            return true;
    return false;
}

namespace
{
bool NameMatches(const Transform& transform, const char* segment, size_t length)
{
    const GameObject* go = transform.GetGameObjectPtr();
    if (go == nullptr)
        return false;
    const char* name = go->GetName();
    // The segment is a slice of a longer path with no terminator of its own, so the lengths must
    // match before the bytes are compared.
    return std::strlen(name) == length && std::memcmp(name, segment, length) == 0;
}

// Counts nested FindByPath calls. The destructor lowers the count on each way out, so early
// returns cannot leave it too high.
struct DepthGuard
{
    DepthGuard() { ++s_FindByPathDepth; }
    ~DepthGuard() { --s_FindByPathDepth; }
};
} // namespace

// Resolves one segment per call and recurses for the rest. For "Arm/Hand" it looks for a child
// named Arm and asks it for "Hand"; if that fails, the next child named Arm is tried. activeOnly
// filters just this first segment, as the nested calls pass false. A path ending in a slash yields
// the transform before it, because an empty path returns this.
Transform* Transform::FindByPath(const char* path, bool activeOnly)
{
    DepthGuard guard;
    if (s_FindByPathDepth > 2000)
        return nullptr;
    if (path[0] == '\0')
        return this;
    if (std::strcmp(path, "..") == 0)
        return m_Father;
    if (std::strncmp(path, "../", 3) == 0)
        return m_Father != nullptr ? m_Father->FindByPath(path + 3, false) : nullptr;
    // A leading slash leaves this subtree and starts again from the transforms without a father.
    if (path[0] == '/')
        return FindTransformByRootPath(path);
    if (m_Children.empty())
        return nullptr;

    const char* slash = std::strchr(path, '/');
    const size_t length = slash != nullptr ? size_t(slash - path) : std::strlen(path);
    // Lookups may run script-free code only, but stay safe if the list changes under us.
    const size_t count = m_Children.size();
    for (size_t i = 0; i < count && i < m_Children.size(); ++i)
    {
        Transform* child = m_Children[i];
        if (activeOnly)
        {
            const GameObject* go = child->GetGameObjectPtr();
            if (go == nullptr || !go->IsActiveInHierarchy())
                continue;
        }
        if (!NameMatches(*child, path, length))
            continue;
        if (slash == nullptr)
            return child;
        if (Transform* found = child->FindByPath(slash + 1, false))
            return found;
    }
    return nullptr;
}

// Searches the two active object lists. With a leading slash the first name must belong to a
// transform without a father; without one it may sit at any depth.
Transform* FindTransformByRootPath(const char* path)
{
    const bool rootOnly = path[0] == '/';
    if (rootOnly)
        ++path;
    if (path[0] == '\0')
        return nullptr;
    for (int list = 0; list < 2; ++list)
    {
        const GameObjectListNode& head = GetActiveGameObjectList(list);
        if (head.next == nullptr)
            continue;
        // The list is a ring that ends at its own head; a null next, skipped above, means there is
        // nothing to walk.
        for (const GameObjectListNode* n = head.next; n != &head; n = n->next)
        {
            GameObject* go = n->owner;
            if (go == nullptr)
                continue;
            const char* name = go->GetName();
            const size_t length = std::strlen(name);
            // The name must match a whole segment: Arm fits "Arm/Hand" but not "Armor", where the
            // next character is 'o'. Reading path[length] stays in bounds, because a match means
            // the path has at least that many characters.
            if (std::strncmp(name, path, length) != 0 || (path[length] != '/' && path[length] != '\0'))
                continue;
            Transform* transform = go->QueryTransform();
            if (transform == nullptr || (rootOnly && transform->GetParent() != nullptr))
                continue;
            const char* rest = path + length;
            if (*rest == '/')
                ++rest;
            if (*rest == '\0')
                return transform;
            // A failed search below this object does not end the lookup, since another object may
            // have the same name.
            if (Transform* found = transform->FindByPath(rest, true))
                return found;
        }
    }
    return nullptr;
}

// Visits this object first and then its subtree depth-first, handing the same data object to each
// receiver.
void Transform::BroadcastMessage(const MessageIdentifier& message, MessageData& data)
{
    if (GameObject* go = GetGameObjectPtr())
        go->SendMessage(message, data);
    // A handler may re-parent or destroy a child: never index past the current list.
    const size_t count = m_Children.size();
    for (size_t i = 0; i < count && i < m_Children.size(); ++i)
        m_Children[i]->BroadcastMessage(message, data);
}

// ---------------------------------------------------------------------------------------------
// Notifications

void Transform::SendTransformChanged(int mask)
{
    // Deferred bits join this message and are cleared before any handler runs, so a change
    // deferred by a handler is kept for the next send.
    const int m = mask | m_DeferredChangeMask;
    m_DeferredChangeMask = 0;
    m_WorldMatrixCacheValid = 0;
    m_ChangedFlag = 1;

    if (m_NotifyGameObject || (m & kChangeParent) != 0)
    {
        GameObject* go = GetGameObjectPtr();
        if (go != nullptr && m_NotifyGameObject)
        {
            MessageData data;
            data.type = kMessageParameterInt;
            data.data = m;
            go->SendMessage(kTransformChanged, data);
        }
        if (go != nullptr && (m & (kChangeParent | kChangeSiblingOrder)) != 0)
        {
            // A new father can change whether the object is active in the hierarchy, so that state
            // is refreshed before handlers hear of the new parent.
            go->RefreshActiveState();
            MessageData data;
            go->SendMessage(kTransformParentChanged, data);
        }
    }

    // Handlers may shrink the list; stop at the smaller of the first and the current count.
    const size_t count = m_Children.size();
    for (size_t i = 0; i < count && i < m_Children.size(); ++i)
        m_Children[i]->SendTransformChanged(m | kChangePosition);
}

void Transform::MarkChangedRecursive()
{
    m_WorldMatrixCacheValid = 0;
    m_ChangedFlag = 1;
    for (Transform* child : m_Children)
        child->MarkChangedRecursive();
}

// Sorts the scale into kinds: (1, 1, 1) is none, (2, 2, 2) uniform and (1, 2, 1) non-uniform. An
// odd number of negative axes mirrors the shape and adds kScaleOddNegative: (-1, 1, 1) has a
// negative product and gets it, (-1, -1, 1) does not. A uniform negative scale such as (-2, -2,
// -2) is filed as non-uniform and odd negative.
void Transform::UpdateScaleFlags()
{
    const float x = m_LocalScale.x, y = m_LocalScale.y, z = m_LocalScale.z;
    if (std::fabs(x - y) > kScaleTolerance || std::fabs(y - z) > kScaleTolerance)
    {
        m_ScaleKind = kScaleNonUniform;
        if (x * y * z < 0.0f)
            m_ScaleKind |= kScaleOddNegative;
        return;
    }
    if (std::fabs(x - 1.0f) <= kScaleTolerance)
        m_ScaleKind = kScaleNone;
    else if (x >= 0.0f)
        m_ScaleKind = kScaleUniform;
    else
        m_ScaleKind = kScaleNonUniform | kScaleOddNegative;
}

// Tells this object and then its descendants while the old links still stand, so handlers can read
// the old hierarchy.
void Transform::SendBeforeParentChanged()
{
    SendToGameObject(*this, kBeforeTransformParentChanged);
    const size_t count = m_Children.size();
    for (size_t i = 0; i < count && i < m_Children.size(); ++i)
        m_Children[i]->SendBeforeParentChanged();
}
