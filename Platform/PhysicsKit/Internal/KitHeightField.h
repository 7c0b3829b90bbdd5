#pragma once
// A height-field shape over Bullet: the field as the one child of a compound, offset so that
// sample (0, 0) lies at the shape's origin (Bullet centres its fields).

#include "Platform/PhysicsKit/PxActor.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <memory>

// The Bullet field's height range (raw samples; never empty) and the field centre's place from
// sample (0, 0), for the geometry's scales.
struct KitHeightFieldLayout
{
    float low;
    float high;
    btVector3 offset;
};
KitHeightFieldLayout KitHeightFieldLayoutOf(const PxHeightFieldGeometry& geometry);

// The field at unit scales, in sample units (one per row and column, one per raw height step),
// centred as Bullet centres it: the geometry query's rays are mapped into it, so no shape is
// made per query. Never changed after it is made.
struct PxHeightFieldBackend
{
    explicit PxHeightFieldBackend(const PxHeightField& field);
    float low;
    float high;
    btHeightfieldTerrainShape shape;
};

class KitHeightFieldShape : public btCompoundShape
{
public:
    explicit KitHeightFieldShape(const PxHeightFieldGeometry& geometry);
    ~KitHeightFieldShape() override;
    // The kit shape that Bullet's callbacks find on the compound and on the field.
    void SetOwner(void* owner);

private:
    std::unique_ptr<btHeightfieldTerrainShape> m_Field;
};
