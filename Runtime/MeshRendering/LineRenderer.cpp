/*
 * Keeps a polyline's points, widths and colours and draws them through DrawLineStrip. Changing the
 * points or their space marks the bounds dirty, and UpdateTransformInfo later rebuilds the local
 * and world boxes from the points. Render brings the points to world space at draw time, so a line
 * in local space follows its transform. A line of fewer than two points draws nothing, and loading
 * or SetPositions also takes it out of the scene.
 */
#include "Runtime/MeshRendering/LineRenderer.h"

#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlayerAndLoading/Serialize/FieldRenameRegistry.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <algorithm>
#include <limits>

ORVEX_IMPLEMENT_OBJECT_CLASS(LineRenderer)

namespace
{
// The lambda runs during static initialisation, so the class is provided without any explicit
// call; the bool exists only to trigger it.
const bool s_LineRendererProvided = []
{
    ProvideEngineClassRegistration(ClassRegistration{LineRenderer::kClassID, &LineRenderer::RegisterClass,
                                                     &LineRenderer::InitializeClass, nullptr, nullptr});
    return true;
}();

AABB LineBoxToAABB(const LineBounds& box)
{
    // AABB takes a centre and half extents: a side from 0 to 4 becomes centre 2, extent 2.
    return AABB((box.min + box.max) * 0.5f, (box.max - box.min) * 0.5f);
}
} // namespace

template <class TransferFunction> void LineParameters::Transfer(TransferFunction& transfer)
{
    // Only widths and colours are stored. Output, bounds, gradient and camera matrix are set for
    // each draw and would mean nothing in a file.
    transfer.Transfer(startWidth, "startWidth", TransferMetaFlags(0x800));
    transfer.Transfer(endWidth, "endWidth", TransferMetaFlags(0x800));
    transfer.Transfer(startColor, "m_StartColor", TransferMetaFlags(0x800));
    transfer.Transfer(endColor, "m_EndColor", TransferMetaFlags(0x800));
}

LineRenderer::LineRenderer(MemLabelIdentifier label, ObjectCreationMode mode)
    : Renderer(kRendererLine, label, mode), m_Positions(label)
{
}

LineRenderer::~LineRenderer() = default;

void LineRenderer::InitializeClass()
{
    RegisterFieldRename("LineRenderer", "m_WorldSpace", "m_UseWorldSpace");
}

template <class TransferFunction> void LineRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Positions, "m_Positions", TransferMetaFlags(0x800));
    transfer.Transfer(m_Parameters, "m_Parameters", TransferMetaFlags(0x800));
    transfer.Transfer(m_UseWorldSpace, "m_UseWorldSpace");
}

ORVEX_IMPLEMENT_TRANSFER(LineRenderer)

void LineRenderer::Reset()
{
    Super::Reset();
    // The member starts as false; Reset is what makes world space the default, with a line one
    // unit long on the z axis.
    m_UseWorldSpace = true;
    m_Positions.clear();
    m_Positions.push_back(Vector3f(0, 0, 0));
    m_Positions.push_back(Vector3f(0, 0, 1));
    m_Parameters.startColor = ColorRGBA32(255, 255, 255, 255);
    m_Parameters.endColor = ColorRGBA32(255, 255, 255, 255);
    UpdateVisibleInScene(true);
}

void LineRenderer::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    UpdateVisibleInScene(m_Positions.size() >= 2);
    if ((mode & 1) == 0)
        MarkBoundsDirty();
}

void LineRenderer::UpdateSceneState()
{
    Super::UpdateSceneState();
    if (m_BoundsDirty)
        MarkBoundsDirty();
}

void LineRenderer::SetPositions(const Vector3f* points, int count)
{
    // A negative count is taken as zero and empties the line.
    m_Positions.assign(points, points + std::max(count, 0));
    UpdateVisibleInScene(m_Positions.size() >= 2);
    MarkBoundsDirty();
}

void LineRenderer::SetUseWorldSpace(bool on)
{
    m_UseWorldSpace = on;
    MarkBoundsDirty();
}

void LineRenderer::SetWidth(float start, float end)
{
    // The bounds cover the points without the width, so they need no update here.
    m_Parameters.startWidth = start;
    m_Parameters.endWidth = end;
}

void LineRenderer::SetColors(const ColorRGBA32& start, const ColorRGBA32& end)
{
    m_Parameters.startColor = start;
    m_Parameters.endColor = end;
}

void LineRenderer::UpdateTransformInfo()
{
    Transform& transform = GetTransform();
    // The matrix has to be refreshed before the boxes, because the local-space branch below uses
    // it for the world box.
    if (m_TransformDirty)
        m_TransformInfo.transformType = transform.LocalToWorldMatrix(m_TransformInfo.worldMatrix);
    if (!m_BoundsDirty)
        return;
    LineBounds box = LineBounds::Empty();
    for (const Vector3f& p : m_Positions)
        box.Encapsulate(p);
    // Without points the box would still be inverted and infinite; it becomes a zero box at the
    // origin.
    if (m_Positions.empty())
        box = LineBounds{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    const AABB points = LineBoxToAABB(box);
    if (m_UseWorldSpace)
    {
        // World points give the world box directly and the local box through the inverse matrix;
        // the other branch goes the opposite way.
        m_TransformInfo.worldAABB = points;
        Matrix4x4f worldToLocal;
        transform.GetWorldToLocalMatrix(worldToLocal);
        TransformAABBByMatrix(points, worldToLocal, m_TransformInfo.localAABB);
    }
    else
    {
        m_TransformInfo.localAABB = points;
        TransformAABBByMatrix(points, m_TransformInfo.worldMatrix, m_TransformInfo.worldAABB);
    }
}

void LineRenderer::Render(int, const VertexChannelBindings& channels)
{
    const int count = int(m_Positions.size());
    if (count < 2)
        return;
    LineStripPoints staged(count);
    Vector3f* points = staged.Data();
    if (m_UseWorldSpace)
    {
        std::copy(m_Positions.begin(), m_Positions.end(), points);
    }
    else
    {
        Matrix4x4f localToWorld;
        GetTransform().LocalToWorldMatrix(localToWorld);
        for (int i = 0; i < count; ++i)
            points[i] = localToWorld.MultiplyPoint3(m_Positions[size_t(i)]);
    }
    // DrawLineStrip needs a box to widen, but the renderer's bounds come from UpdateTransformInfo,
    // so this one is thrown away. The null gradient selects the start and end colours.
    LineBounds unused{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    m_Parameters.gradient = nullptr;
    DrawLineStrip(m_Parameters, points, count, unused, m_PropertyBlock, channels);
}
