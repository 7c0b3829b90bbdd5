// Files written by older versions of the box collider and the rigid body, with their stored type
// trees: the reader converts them through the tree (the box's half size, the body's single
// rotation lock).
#include "Runtime/Physics3DGlue/tests/ColliderTestSupport.h"
#include "Runtime/Physics3DGlue/tests/OlderFormTestSupport.h"

#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"
#include "PlayerData/Writer/SerializedFileWriter.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ObjectSerialization.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/Physics3DGlue/PhysicMaterial.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"
#include "Runtime/PlayerAndLoading/tests/ManagerStreamTestSupport.h"

#include <string>
#include <vector>

namespace
{
// Version 1 of the box: half its size under "m_Extents".
class BoxColliderVersion1 : public OlderStoredObject<BoxColliderVersion1>
{
public:
    // The root name in the stored tree, which has to be that of the current class for the file to
    // be read as a box collider.
    static constexpr const char* kStoredClassName = "BoxCollider";
    // Sets no version. The half size has a field name of its own, "m_Extents", so the tree itself
    // shows which form was stored.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(material, "m_Material");
        transfer.Transfer(isTrigger, "m_IsTrigger");
        transfer.Transfer(enabled, "m_Enabled");
        // Two bools come before the vectors; the padding brings the position back to a boundary
        // for them.
        transfer.Align();
        transfer.Transfer(extents, "m_Extents");
        transfer.Transfer(center, "m_Center");
    }
    PPtr<GameObject> gameObject;
    PPtr<PhysicMaterial> material;
    bool isTrigger = false;
    bool enabled = true;
    Vector3f extents{1.0f, 1.0f, 1.0f};
    // Differs from zero so that a center wrongly doubled along with the extents would show as 0.5.
    Vector3f center{0.0f, 0.25f, 0.0f};
};

// Version 1 of the body: rotations frozen all together by "m_FreezeRotation".
class RigidbodyVersion1 : public OlderStoredObject<RigidbodyVersion1>
{
public:
    static constexpr const char* kStoredClassName = "Rigidbody";
    // The field order is the stored order. The lock sits between two alignments, so the fields
    // after it are found only if the padding is read as it was written.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(mass, "m_Mass");
        transfer.Transfer(drag, "m_Drag");
        transfer.Transfer(angularDrag, "m_AngularDrag");
        transfer.Transfer(useGravity, "m_UseGravity");
        transfer.Transfer(isKinematic, "m_IsKinematic");
        transfer.Transfer(interpolate, "m_Interpolate");
        transfer.Align();
        transfer.Transfer(freezeRotation, "m_FreezeRotation");
        // The lock is a single bool; without padding here the collision detection value would
        // start off its boundary.
        transfer.Align();
        transfer.Transfer(collisionDetection, "m_CollisionDetection");
    }
    PPtr<GameObject> gameObject;
    float mass = 3.0f;
    float drag = 0.5f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    UInt8 interpolate = 0;
    bool freezeRotation = false;
    // Not zero, so that reading it from the wrong place would be noticed.
    SInt32 collisionDetection = 1;
};

} // namespace

using OlderStoredFormTest = ColliderFixture;

// Each half size of 1 becomes a full size of 2 * 1 = 2, while the center beside it must stay as
// stored.
TEST_F(OlderStoredFormTest, BoxVersion1ExtentsLoadAsTwiceTheSize)
{
    BoxColliderVersion1 older;
    LoadedFile loaded(OlderFormFile(older, BoxCollider::kClassID));
    ASSERT_TRUE(loaded.Ok());
    // Makes sure the values came through a conversion and not through a plain read of matching
    // fields.
    EXPECT_TRUE(loaded.AnyConverted());
    auto* box = dynamic_cast<BoxCollider*>(loaded.At(1));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetSize(), Vector3f(2.0f, 2.0f, 2.0f));
    EXPECT_EQ(box->GetCenter(), Vector3f(0.0f, 0.25f, 0.0f));
}

TEST_F(OlderStoredFormTest, BodyVersion1FreezeRotationLoadsAsTheRotationConstraints)
{
    // Both values are tried: a set lock must become the rotation constraints, and a clear one must
    // leave no constraint at all.
    for (const bool freeze : {true, false})
    {
        RigidbodyVersion1 older;
        older.freezeRotation = freeze;
        LoadedFile loaded(OlderFormFile(older, Rigidbody::kClassID));
        ASSERT_TRUE(loaded.Ok());
        EXPECT_TRUE(loaded.AnyConverted());
        auto* body = dynamic_cast<Rigidbody*>(loaded.At(1));
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->GetConstraints(), freeze ? Rigidbody::kFreezeRotation : 0) << freeze;
        // The mass is stored before the lock and the collision mode after it, so the two checks
        // cover the fields on both sides of the converted one.
        EXPECT_FLOAT_EQ(body->GetStoredMass(), 3.0f);
        EXPECT_EQ(body->GetCollisionDetectionMode(), 1);
    }
}
