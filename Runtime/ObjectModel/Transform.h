#pragma once
// Transform (class ID 4): local position, rotation and scale relative to the father, the father
// link and the ordered children, the change notifications of a hierarchy, and the cached
// local-to-world matrix. World values are never stored; they are derived by walking up.
// Main thread only.

#include "Runtime/ObjectModel/Component.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Math/Matrix3x3.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cassert>
#include <cstdint>

class GameObject;
struct MessageIdentifier;
struct MessageData;

// Scale classification of one transform's m_LocalScale (bit set).
enum ScaleKind : uint8_t
{
    kScaleNone = 0,
    kScaleUniform = 1,
    kScaleNonUniform = 2,
    kScaleOddNegative = 4, // always together with kScaleNonUniform
};

// Bits sent with every change.
enum TransformChangeMask : uint8_t
{
    kChangePosition = 0x01,
    kChangeRotation = 0x02,
    kChangeScale = 0x08,
    kChangeParent = 0x20,
    kChangeNoRectFeedback = 0x40,
    kChangeSiblingOrder = 0x80,
};

enum SetParentMode : int
{
    kParentKeepWorld = 1,
    kParentKeepLocal = 2,
};

class Transform : public Component
{
    ORVEX_OBJECT_CLASS(Transform, Component, 4, false)
    ORVEX_DECLARE_TRANSFER
public:
    using TransformList = dynamic_array<Transform*, alignof(Transform*)>;

    Transform(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Transform() override;

    void AfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    int GetMessageInterest() override;
    void SetMessageInterest(int mask) override;

    // Local values.
    const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetLocalScale() const { return m_LocalScale; }
    void SetLocalPosition(const Vector3f& position);
    // No normalisation.
    void SetLocalRotation(const Quaternionf& rotation);
    // Normalised first; shorter than 1e-5 gives the identity.
    void SetLocalRotationNormalized(const Quaternionf& rotation);
    void SetLocalEulerAngles(const Vector3f& degrees);
    Vector3f GetLocalEulerAngles() const;
    void SetLocalScale(const Vector3f& scale);
    void SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    // Copies the local values and the scale kind; no notification (cloning).
    void CopyLocalTRS(const Transform& source);
    // Deferred setters: record the change in m_DeferredChangeMask, announce nothing.
    void SetLocalPositionIfChanged(const Vector3f& position);
    void SetLocalRotationIfChanged(const Quaternionf& rotation);
    void SetLocalScaleIfChanged(const Vector3f& scale);
    // Raw writes for callers that announce the change themselves with SendTransformChanged (a
    // canvas sizing its rectangle); a scale write needs UpdateScaleFlags.
    void SetLocalScaleWithoutNotification(const Vector3f& scale) { m_LocalScale = scale; }
    void SetLocalRotationWithoutNotification(const Quaternionf& rotation) { m_LocalRotation = rotation; }
    // Stores that only record the change bit for SendChangedToChildren (an animator's write job).
    void SetLocalPositionDeferred(const Vector3f& p) { m_LocalPosition = p; m_DeferredChangeMask |= kChangePosition; }
    void SetLocalRotationDeferred(const Quaternionf& q) { m_LocalRotation = q; m_DeferredChangeMask |= kChangeRotation; }
    void SetLocalScaleDeferred(const Vector3f& s) { m_LocalScale = s; m_DeferredChangeMask |= kChangeScale; UpdateScaleFlags(); }
    // Announces the deferred changes of this subtree.
    void SendChangedToChildren();

    // World values.
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    Matrix3x3f GetWorldRotationAndScale() const;
    Matrix3x3f GetWorldScaleMatrix() const;
    Vector3f GetLossyScale() const;
    void SetPosition(const Vector3f& position);
    void SetPositionWithoutNotification(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void SetRotationNormalized(const Quaternionf& rotation);
    void SetRotationWithoutNotification(const Quaternionf& rotation);
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionAndRotationWithoutNotification(const Vector3f& position, const Quaternionf& rotation);
    // Local scale so that the world rotation-and-scale matches m (diagonal only); no notification.
    void SetWorldRotationAndScale(const Matrix3x3f& m);
    Vector3f TransformPoint(const Vector3f& point) const;
    Vector3f InverseTransformPoint(const Vector3f& point) const;
    Vector3f TransformDirection(const Vector3f& direction) const;
    Vector3f InverseTransformDirection(const Vector3f& direction) const;
    // Moves the transform so that its local point lands on the world target.
    void AlignLocalPointTo(const Vector3f& worldTarget, const Vector3f& localPoint);
    Vector3f PositionAligningLocalPoint(const Vector3f& worldTarget, const Vector3f& localPoint) const;

    // Hierarchy.
    Transform* GetParent() const { return m_Father; }
    size_t GetChildrenCount() const { return m_Children.size(); }
    // Loading keeps no slot it cannot resolve: a null entry is a broken contract.
    Transform& GetChild(size_t index) const
    {
        assert(index < m_Children.size() && m_Children[index] != nullptr);
        return *m_Children[index];
    }
    TransformList& GetChildrenInternal() { return m_Children; }
    const TransformList& GetChildrenInternal() const { return m_Children; }
    // Raw father link for the game object's transform replacement and loading; no checks.
    void SetFatherInternal(Transform* father) { m_Father = father; }
    bool SetParent(Transform* newFather, SetParentMode mode = kParentKeepWorld);
    // Leaves m_Father set; only while destroying.
    void RemoveFromParent(bool notify);
    void SetSiblingIndex(unsigned index, bool notify = true);
    // Index in the father's children, or -1 for a root.
    int GetSiblingIndex() const;
    // Raw relink: no checks, no notification.
    void RelinkFather(Transform* newFather);
    void RemoveChildEntry(Transform* child);
    // The child's entry, or end().
    Transform** FindChildEntry(Transform* child);
    Transform* GetRoot();
    int GetDepth() const;
    // True for this transform and each of its ancestors.
    bool IsChildOf(const Transform* candidate) const;
    Transform* FindByPath(const char* path, bool activeOnly);
    // The game object first, then each child's subtree, depth first.
    void BroadcastMessage(const MessageIdentifier& message, MessageData& data);

    // Notifications.
    void SendTransformChanged(int mask);
    void MarkChangedRecursive();
    void UpdateScaleFlags();
    // Tells this transform's game object and every descendant's before a re-parent.
    void SendBeforeParentChanged();

    uint8_t GetScaleKind() const { return m_ScaleKind; }
    bool GetChangedFlag() const { return m_ChangedFlag != 0; }
    void SetChangedFlag(bool changed) { m_ChangedFlag = changed ? 1 : 0; }
    uint8_t GetDeferredChangeMask() const { return m_DeferredChangeMask; }
    bool GetNotifyGameObject() const { return m_NotifyGameObject != 0; }
    bool IsWorldMatrixCacheValid() const { return m_WorldMatrixCacheValid != 0; }

    // Matrices (the local-to-world one through the cache); the kinds are combined scale kinds.
    uint8_t LocalToWorldMatrix(Matrix4x4f& out);
    uint8_t GetLocalMatrix(Matrix4x4f& out) const;
    void GetWorldToLocalMatrix(Matrix4x4f& out) const;
    void LocalToWorldMatrixNoScale(Matrix4x4f& out) const;
    void WorldToLocalMatrixNoScale(Matrix4x4f& out) const;
    uint8_t GetWorldScaleMatrix4x4(Matrix4x4f& out);
    uint8_t GetPositionRotationAndScaleKind(Vector3f& position, Quaternionf& rotation) const;
    // For chains deeper than the cache walk's stack; returns the uncombined kind.
    uint8_t ComputeWorldMatrixDeep(Matrix4x4f& out);

protected:
    friend uint8_t CombineScaleKind(uint8_t kind, const Transform& transform);

    // A RectTransform's own steps around a world-keeping re-parent: record its rect and world
    // position before the relink, restore them after the world values were put back.
    virtual void RecordRectBeforeParentChange() {}
    virtual void RestoreRectAfterParentChange() {}

    // Raw writes for RectTransform's layout, which announces its own changes.
    void SetLocalPositionInternal(const Vector3f& p) { m_LocalPosition = p; }
    void AddDeferredChangeMask(uint8_t bits) { m_DeferredChangeMask |= bits; }
    void SetNotifyGameObjectInternal(bool on) { m_NotifyGameObject = on ? 1 : 0; }

    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    Matrix4x4f m_WorldMatrixCache;
    uint8_t m_WorldMatrixCacheKind = 0;
    uint8_t m_WorldMatrixCacheValid = 0;
    uint8_t m_ChangedFlag = 1;
    uint8_t m_DeferredChangeMask = 0x0b;
    uint8_t m_ScaleKind = 0;
    uint8_t m_NotifyGameObject = 0;
    TransformList m_Children;
    Transform* m_Father = nullptr;
};

uint8_t LocalToWorldMatrixInto(Matrix4x4f& out, Transform& transform);
// Adds the chain's odd-negative parity when the kind has it; clears bit 0 when bit 1 is set.
uint8_t CombineScaleKind(uint8_t kind, const Transform& transform);
Vector3f TransformWorldPosition(const Transform& transform);
Quaternionf TransformWorldRotation(const Transform& transform);
// Lookup whose first segment names an active game object; a leading "/" asks for a root.
Transform* FindTransformByRootPath(const char* path);
