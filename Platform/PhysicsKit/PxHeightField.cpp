/*
 * Turns a caller's sample grid into a shared height field and into the Bullet shapes that collide
 * with it. The constructor copies the heights, finds their range and builds an unscaled backend
 * shape; KitHeightFieldShape later wraps a scaled one for a given geometry. Bullet's terrain shape
 * reads the heights in place, so a field must outlive the shapes built on it.
 */
#include "Platform/PhysicsKit/PxHeightField.h"

#include "Platform/PhysicsKit/Internal/KitBackend.h"
#include "Platform/PhysicsKit/Internal/KitHeightField.h"
#include "Platform/PhysicsKit/Internal/KitMemory.h"
#include "Platform/PhysicsKit/PxPhysics.h"

#include <algorithm>
#include <cstring>

bool PxHeightFieldDescIsValid(const PxHeightFieldDesc& desc)
{
    // Two samples each way make the smallest cell, and the stride minimum covers the four bytes
    // the constructor copies per sample.
    return desc.nbRows >= 2 && desc.nbColumns >= 2 && desc.format == PxHeightFieldFormat::eS16_TM &&
           desc.samplesStride >= 4 && desc.samples != nullptr;
}

PxHeightField::PxHeightField(const PxHeightFieldDesc& desc)
    : m_Rows(desc.nbRows), m_Columns(desc.nbColumns), m_Heights(size_t(desc.nbRows) * desc.nbColumns),
      m_Thickness(desc.thickness), m_ConvexEdgeThreshold(desc.convexEdgeThreshold)
{
    const auto* bytes = static_cast<const unsigned char*>(desc.samples);
    for (uint32_t row = 0; row < m_Rows; ++row)
        for (uint32_t column = 0; column < m_Columns; ++column)
        {
            uint32_t sample = 0;
            // Copying bytes allows samples at any alignment or stride.
            std::memcpy(&sample, bytes + (size_t(row) * m_Columns + column) * desc.samplesStride, sizeof(sample));
            // The source runs along columns first, the store along rows first. With 3 rows and 2
            // columns, sample (2, 0) is read from index 4 and stored at index 2.
            m_Heights[size_t(column) * m_Rows + row] = int16_t(uint16_t(sample & 0xFFFFu));
            if (row == 0 && column == 0)
                m_TessFlag = (sample & (1u << 23)) != 0;
        }
    // Dereferencing both results relies on a checked description, which guarantees at least four
    // heights.
    const auto [low, high] = std::minmax_element(m_Heights.begin(), m_Heights.end());
    m_MinHeight = *low;
    m_MaxHeight = *high;
    // Comes last because the backend reads the heights, their range and the tessellation flag.
    m_Backend = KitNew<PxHeightFieldBackend>("PxHeightFieldBackend", *this);
}

PxHeightField::~PxHeightField()
{
    if (m_Backend != nullptr)
        KitDelete(m_Backend);
}

void PxHeightField::removeReference()
{
    // The thread that takes the count from 1 to 0 deletes the field, so the caller must not touch
    // it afterwards.
    if (m_References.fetch_sub(1) == 1)
        KitDelete(this);
}

PxHeightField* PxPhysics::createHeightField(const PxHeightFieldDesc& desc)
{
    if (!PxHeightFieldDescIsValid(desc))
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER,
                     "PxPhysics::createHeightField: 2 x 2 samples or more of format 1 are needed");
        return nullptr;
    }
    return KitNew<PxHeightField>("PxHeightField", desc);
}

// ---- the Bullet side

KitHeightFieldLayout KitHeightFieldLayoutOf(const PxHeightFieldGeometry& geometry)
{
    const PxHeightField& field = *geometry.heightField;
    // Bullet wants a non-empty height range and centres the field on it.
    const float low = float(field.getMinHeight());
    // A flat field at 7 gets the range 7 to 8. The offset below uses the same midpoint, 7.5, so
    // the surface still ends up at 7.
    const float high = std::max(float(field.getMaxHeight()), low + 1.0f);
    // Undoes Bullet's centring: 5 rows at scale 2 shift x by 4, so the field spans 0 to 8 and
    // sample (0, 0) sits at the origin.
    return {low, high,
            btVector3(0.5f * float(field.getNbRows() - 1) * geometry.rowScale, 0.5f * (low + high) * geometry.heightScale,
                      0.5f * float(field.getNbColumns() - 1) * geometry.columnScale)};
}

namespace
{
float BackendLow(const PxHeightField& field)
{
    return float(field.getMinHeight());
}

// Bullet wants a non-empty height range.
float BackendHigh(const PxHeightField& field)
{
    return std::max(float(field.getMaxHeight()), float(field.getMinHeight()) + 1.0f);
}
} // namespace

// The shape's arguments read low and high, so those members must be declared ahead of it.
PxHeightFieldBackend::PxHeightFieldBackend(const PxHeightField& field)
    : low(BackendLow(field)), high(BackendHigh(field)),
      shape(int(field.getNbRows()), int(field.getNbColumns()), field.heights(), 1.0f, low, high, 1, field.getTessFlag())
{
}

KitHeightFieldShape::KitHeightFieldShape(const PxHeightFieldGeometry& geometry) : btCompoundShape(false, 1)
{
    const PxHeightField& field = *geometry.heightField;
    const KitHeightFieldLayout layout = KitHeightFieldLayoutOf(geometry);
    m_Field = std::make_unique<btHeightfieldTerrainShape>(int(field.getNbRows()), int(field.getNbColumns()),
                                                          field.heights(), 1.0f, layout.low, layout.high, 1, field.getTessFlag());
    // Scaled before it is added, because the compound takes the child's bounds at that moment.
    m_Field->setLocalScaling(btVector3(geometry.rowScale, geometry.heightScale, geometry.columnScale));
    addChildShape(btTransform(btQuaternion::getIdentity(), layout.offset), m_Field.get());
}

KitHeightFieldShape::~KitHeightFieldShape()
{
    // The compound does not own its child; m_Field frees it after this body has run.
    removeChildShapeByIndex(0);
}

void KitHeightFieldShape::SetOwner(void* owner)
{
    // Both levels carry the owner, since contact and filter callbacks may be handed the inner
    // shape.
    setUserPointer(owner);
    m_Field->setUserPointer(owner);
}
