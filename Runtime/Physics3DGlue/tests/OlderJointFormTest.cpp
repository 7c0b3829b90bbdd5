// Older stored forms of the character controller and the joints, read through their stored type
// trees: the controller's old slope limit, the character joint's per-limit springs and the
// configurable joint's old drives.
#include "Runtime/Physics3DGlue/tests/ColliderTestSupport.h"
#include "Runtime/Physics3DGlue/tests/OlderFormTestSupport.h"

#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"
#include "PlayerData/Writer/SerializedFileWriter.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ObjectSerialization.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/Physics3DGlue/CharacterController.h"
#include "Runtime/Physics3DGlue/CharacterJoint.h"
#include "Runtime/Physics3DGlue/ConfigurableJoint.h"
#include "Runtime/Physics3DGlue/Internal/JointTransfers.h"
#include "Runtime/Physics3DGlue/PhysicMaterial.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"
#include "Runtime/PlayerAndLoading/tests/ManagerStreamTestSupport.h"

#include <string>
#include <vector>

namespace
{
// The controller as stored at a version: its slope limit 60.
template <int Version> class StoredController : public OlderStoredObject<StoredController<Version>>
{
public:
    // OlderStoredObject puts this name at the root of the type tree, so the file shows the real
    // class and not this test class.
    static constexpr const char* kStoredClassName = "CharacterController";
    // Drives the type tree, with OlderFormFile storing the object's bytes beside it. The order of
    // the calls is the stored order, and the bytes can be read only while the tree describes the
    // same fields.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version goes into the stored tree and is the one thing that differs between
        // StoredController<1> and StoredController<2>.
        transfer.SetVersion(Version);
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(material, "m_Material");
        transfer.Transfer(isTrigger, "m_IsTrigger");
        transfer.Transfer(enabled, "m_Enabled");
        // The two bools leave the position off the boundary the floats start at, so padding is
        // stored before the height.
        transfer.Align();
        transfer.Transfer(height, "m_Height");
        transfer.Transfer(radius, "m_Radius");
        transfer.Transfer(slopeLimit, "m_SlopeLimit");
        transfer.Transfer(stepOffset, "m_StepOffset");
        transfer.Transfer(skinWidth, "m_SkinWidth");
        transfer.Transfer(minMoveDistance, "m_MinMoveDistance");
        transfer.Transfer(center, "m_Center");
    }
    PPtr<GameObject> gameObject;
    PPtr<PhysicMaterial> material;
    bool isTrigger = false;
    bool enabled = true;
    // The slope limit of 60 lies above 45, so a limit that is held down can be told from one that
    // is kept.
    float height = 2.0f, radius = 0.5f, slopeLimit = 60.0f, stepOffset = 0.3f, skinWidth = 0.08f;
    float minMoveDistance = 0.0f;
    Vector3f center{0.0f, 1.0f, 0.0f};
};

// Version 1 of the character joint: a spring on each twist limit.
class CharacterJointVersion1 : public OlderStoredObject<CharacterJointVersion1>
{
public:
    static constexpr const char* kStoredClassName = "CharacterJoint";
    // Sets no version, unlike the controller above, and stores just the two limits the conversion
    // works on.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(low, "m_LowTwistLimit");
        transfer.Transfer(high, "m_HighTwistLimit");
    }
    PPtr<GameObject> gameObject;
    // The values are limit, bounciness, spring and damper. The larger spring (5 against 2) is in
    // this limit and the larger damper (3 against 1) in the other, so a merge that copies one
    // limit whole gives a wrong pair.
    SoftJointLimitOld low{-20.0f, 0.1f, 5.0f, 1.0f};
    SoftJointLimitOld high{70.0f, 0.2f, 2.0f, 3.0f};
};

// A drive record of version 1 (no version of its own).
struct JointDriveVersion1
{
    int mode = 0;
    // Both drives start with the force limit 7, so a changed value after loading comes from the
    // drive's mode alone.
    float positionSpring = 1.0f, positionDamper = 2.0f, maximumForce = 7.0f;
    // The tree names the record by this string and not by the name of the struct.
    static const char* GetTypeString() { return "JointDrive"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(mode, "mode");
        transfer.Transfer(positionSpring, "positionSpring");
        transfer.Transfer(positionDamper, "positionDamper");
        transfer.Transfer(maximumForce, "maximumForce");
    }
};

// Holds two drives so that one file can show both outcomes, one drive for each mode.
class ConfigurableJointOldDrives : public OlderStoredObject<ConfigurableJointOldDrives>
{
public:
    static constexpr const char* kStoredClassName = "ConfigurableJoint";
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The joint has version 2 while its drive records set none: a record inside an object is
        // versioned apart from the object.
        transfer.SetVersion(2);
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(xDrive, "m_XDrive");
        transfer.Transfer(yDrive, "m_YDrive");
    }
    PPtr<GameObject> gameObject;
    JointDriveVersion1 xDrive, yDrive;
};

} // namespace

using OlderJointFormTest = ColliderFixture;

// Loads the same stored slope of 60 twice. Version 1 comes out as 45 and version 2 as 60, so the
// limit depends on the stored version and not on the value.
TEST_F(OlderJointFormTest, ControllerSlopeOfVersion1IsHeldTo45AndVersion2KeepsIt)
{
    {
        StoredController<1> older;
        LoadedFile loaded(OlderFormFile(older, CharacterController::kClassID));
        ASSERT_TRUE(loaded.Ok());
        auto* controller = dynamic_cast<CharacterController*>(loaded.At(1));
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->GetSlopeLimit(), 45.0f);
        // The center is stored after the slope limit, so it also shows that the fields behind the
        // converted one are still read from their right places.
        EXPECT_EQ(controller->GetCenter(), Vector3f(0.0f, 1.0f, 0.0f));
    }
    {
        StoredController<2> stored;
        stored.minMoveDistance = 0.5f; // a tree of its own: the safe reader reads it too
        LoadedFile loaded(OlderFormFile(stored, CharacterController::kClassID));
        ASSERT_TRUE(loaded.Ok());
        auto* controller = dynamic_cast<CharacterController*>(loaded.At(1));
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->GetSlopeLimit(), 60.0f);
    }
}

TEST_F(OlderJointFormTest, CharacterJointVersion1SpringsMergeIntoTheGroupSpring)
{
    CharacterJointVersion1 older;
    LoadedFile loaded(OlderFormFile(older, CharacterJoint::kClassID));
    ASSERT_TRUE(loaded.Ok());
    EXPECT_TRUE(loaded.AnyConverted());
    auto* joint = dynamic_cast<CharacterJoint*>(loaded.At(1));
    ASSERT_NE(joint, nullptr);
    // The merge takes the larger of each value: spring max(5, 2) = 5 and damper max(1, 3) = 3.
    // Adding them would give 7 and 4.
    EXPECT_EQ(joint->GetTwistLimitSpring().spring, 5.0f);
    EXPECT_EQ(joint->GetTwistLimitSpring().damper, 3.0f);
    EXPECT_EQ(joint->GetLowTwistLimit().limit, -20.0f);
    EXPECT_EQ(joint->GetHighTwistLimit().bounciness, 0.2f);
    // The old limit has no contact distance, so the loaded one must be zero and not pick up the
    // old spring or damper.
    EXPECT_EQ(joint->GetLowTwistLimit().contactDistance, 0.0f);
}

TEST_F(OlderJointFormTest, OldPositionDrivesLoseTheirForceLimitOthersKeepIt)
{
    ConfigurableJointOldDrives older;
    // Set before OlderFormFile stores the object; later changes would not reach the file.
    older.xDrive.mode = JointDrive::kPosition;
    older.yDrive.mode = JointDrive::kVelocity;
    LoadedFile loaded(OlderFormFile(older, ConfigurableJoint::kClassID));
    ASSERT_TRUE(loaded.Ok());
    auto* joint = dynamic_cast<ConfigurableJoint*>(loaded.At(1));
    ASSERT_NE(joint, nullptr);
    // The largest finite float, which stands for no limit. The stored 7 is dropped for the
    // position drive and kept for the velocity drive below.
    EXPECT_EQ(joint->m_XDrive.maximumForce, 3.40282347e38f);
    EXPECT_EQ(joint->m_YDrive.maximumForce, 7.0f);
    // Only the force limit is replaced; the spring of the same drive comes through as stored.
    EXPECT_EQ(joint->m_XDrive.positionSpring, 1.0f);
}
