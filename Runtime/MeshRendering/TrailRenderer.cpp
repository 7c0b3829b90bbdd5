/*
 * Keeps a history of world positions and draws it as a line strip that ages away. Two parallel
 * queues hold positions and times, newest at the front, and they are always pushed and popped
 * together. A transform change only sets a flag; UpdateSceneState later expires old points,
 * records the new position and decides on self-destruction. Render draws the points and replaces
 * the bounds, which grow between draws, with the box of what was drawn.
 */
#include "Runtime/MeshRendering/TrailRenderer.h"

#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/MessageIdentifier.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/TimeSource.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <algorithm>

ORVEX_IMPLEMENT_OBJECT_CLASS(TrailRenderer)

namespace
{
const bool s_TrailRendererProvided = []
{
    ProvideEngineClassRegistration(ClassRegistration{TrailRenderer::kClassID, &TrailRenderer::RegisterClass,
                                                     &TrailRenderer::InitializeClass, nullptr, nullptr});
    return true;
}();

void HandleTrailTransformChanged(Object* receiver, int, MessageData&)
{
    static_cast<TrailRenderer*>(receiver)->OnTransformChanged();
}

// Delayed calls with a negative delay run at the next processing of delayed calls.
constexpr float kTrailDestroyAtNextDelayedCalls = -100.0f;
} // namespace

template <class TransferFunction> void TrailGradient::Transfer(TransferFunction& transfer)
{
    // The colours are stored as five separately named fields rather than as an array, so these
    // strings are part of the serialized format.
    static const char* const kNames[5] = {"m_Color[0]", "m_Color[1]", "m_Color[2]", "m_Color[3]",
                                          "m_Color[4]"};
    for (int i = 0; i < 5; ++i)
        transfer.Transfer(colors[i], kNames[i]);
}

TrailRenderer::TrailRenderer(MemLabelIdentifier label, ObjectCreationMode mode)
    : Renderer(kRendererTrail, label, mode)
{
}

TrailRenderer::~TrailRenderer() = default;

void TrailRenderer::InitializeClass()
{
    // Registering for this class ID is what lets the handler cast its receiver to TrailRenderer
    // unchecked.
    RegisterMessageHandler(kClassID, kTransformChanged, &HandleTrailTransformChanged, kMessageParameterInt);
}

template <class TransferFunction> void TrailRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Time, "m_Time", TransferMetaFlags(0x800));
    transfer.Transfer(m_Parameters.startWidth, "m_StartWidth", TransferMetaFlags(0x800));
    transfer.Transfer(m_Parameters.endWidth, "m_EndWidth", TransferMetaFlags(0x800));
    transfer.Transfer(m_Colors, "m_Colors", TransferMetaFlags(0x800));
    transfer.Transfer(m_MinVertexDistance, "m_MinVertexDistance");
    transfer.Transfer(m_Autodestruct, "m_Autodestruct");
    // Tested after the transfer so that a value just read counts. With self-destruction off, the
    // trail has to reach two points again before it can trigger.
    if (!m_Autodestruct)
        m_Armed = false;
}

ORVEX_IMPLEMENT_TRANSFER(TrailRenderer)

void TrailRenderer::Reset()
{
    Super::Reset();
    for (int i = 0; i < 4; ++i)
        m_Colors.colors[i] = ColorRGBA32(255, 255, 255, 255);
    // Only the last colour has zero alpha, so the default gradient fades to transparent.
    m_Colors.colors[4] = ColorRGBA32(255, 255, 255, 0);
    m_Time = 5.0f;
    m_MinVertexDistance = 0.1f;
    // Makes the next UpdateSceneState record a starting point even if the object does not move.
    m_PositionPending = true;
    m_Points.clear();
    m_Times.clear();
}

void TrailRenderer::SetWidth(float start, float end)
{
    m_Parameters.startWidth = start;
    m_Parameters.endWidth = end;
}

void TrailRenderer::OnTransformChanged()
{
    SetTransformDirty();
    m_PositionPending = true;
}

void TrailRenderer::UpdateSceneState()
{
    Super::UpdateSceneState();
    // The time manager is the installed source in the player (its active clock).
    const float now = float(GetTimeSource().GetCurrentTime());
    // The oldest points are at the back, so the loop can stop at the first one still alive. With
    // m_Time 5, a point recorded at 2 goes once the clock passes 7.
    while (!m_Times.empty() && now > m_Time + m_Times.back())
    {
        m_Times.pop_back();
        m_Points.pop_back();
    }
    if (m_PositionPending)
    {
        const Vector3f position = GetTransform().GetPosition();
        // Squared to match SqrMagnitude and avoid a root: a minimum distance of 0.1 is compared as
        // 0.01.
        const float minDistance = m_MinVertexDistance * m_MinVertexDistance;
        if (m_Points.empty() || SqrMagnitude(position - m_Points.front()) > minDistance)
        {
            m_Points.push_front(position);
            m_Times.push_front(now);
        }
        const float h = std::max(m_Parameters.startWidth, m_Parameters.endWidth) * 0.5f;
        // The queue cannot be empty here, because an empty one has just received the current
        // position. The box is padded by half the larger width on every axis.
        const Vector3f& newest = m_Points.front();
        m_Bounds.Encapsulate(newest - Vector3f(h, h, h));
        m_Bounds.Encapsulate(newest + Vector3f(h, h, h));
        MarkBoundsDirty();
    }
    // Having two points arms the trail, and falling below two then triggers destruction. Without
    // arming, a new object holding a single point would be destroyed before it ever moved.
    if (m_Points.size() > 1)
    {
        m_Armed = true;
    }
    else if (m_Autodestruct && m_Armed && IsWorldPlaying())
    {
        // Once is enough: the object goes at the next delayed calls.
        m_Armed = false;
        if (GameObject* gameObject = GetGameObjectPtr())
            DestroyObjectDelayed(gameObject, kTrailDestroyAtNextDelayedCalls);
    }
    SetInGlobalList(true);
    m_PositionPending = false;
}

void TrailRenderer::UpdateTransformInfo()
{
    Transform& transform = GetTransform();
    m_TransformInfo.transformType = transform.LocalToWorldMatrix(m_TransformInfo.worldMatrix);
    // The points are already in world space, so the world box comes straight from m_Bounds and the
    // local box is derived from it. Minimum 0 and maximum 4 give centre 2 and extent 2.
    m_TransformInfo.worldAABB =
        AABB((m_Bounds.min + m_Bounds.max) * 0.5f, (m_Bounds.max - m_Bounds.min) * 0.5f);
    InverseTransformAABBByRotation(m_TransformInfo.worldAABB, transform.GetPosition(),
                                   transform.GetRotation(), m_TransformInfo.localAABB);
}

void TrailRenderer::Render(int, const VertexChannelBindings& channels)
{
    const int count = int(m_Points.size());
    if (count < 2)
        return;
    LineStripPoints staged(count);
    Vector3f* points = staged.Data();
    std::copy(m_Points.begin(), m_Points.end(), points);
    // The strip's head is moved to the object's current position, so it stays attached even when
    // the last move was too short to record. Only the staged copy changes.
    points[0] = GetTransform().GetPosition();
    LineBounds box = LineBounds::Empty();
    // The gradient pointer is lent for this call only and cleared on both outcomes, so
    // m_Parameters does not keep a pointer into this object.
    m_Parameters.gradient = m_Colors.colors;
    const bool drawn = DrawLineStrip(m_Parameters, points, count, box, m_PropertyBlock, channels);
    m_Parameters.gradient = nullptr;
    if (!drawn)
        return;
    const float h = std::max(m_Parameters.startWidth, m_Parameters.endWidth) * 0.5f;
    // Padded as in UpdateSceneState: widths 1 and 0.5 add 0.5 on each side. The bounds are marked
    // dirty only if the result differs.
    box.min = box.min - Vector3f(h, h, h);
    box.max = box.max + Vector3f(h, h, h);
    if (box.min != m_Bounds.min || box.max != m_Bounds.max)
    {
        m_Bounds = box;
        MarkBoundsDirty();
    }
}
