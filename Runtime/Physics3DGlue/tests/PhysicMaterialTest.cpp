// Physic materials: their kit materials, the kit's default material kept in line with the
// manager's default, clamped bounciness, the old field name and the kit's material limit.
#include "Runtime/Physics3DGlue/tests/PhysicsTestSupport.h"

#include "Platform/PhysicsKit/PxPhysics.h"
#include "Runtime/ObjectModel/ObjectSerialization.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeTransfer.h"
#include "Runtime/PlayerAndLoading/tests/ManagerStreamTestSupport.h"

#include <gtest/gtest.h>

#include <bit>

namespace
{
// Follows material values from the engine's objects into the physics kit and from stored bytes
// into the objects. AfterLoad is the step that matters: on a material it makes or refreshes the
// kit material, and on the manager it sets up the kit's first material. Tests that look at kit
// materials therefore start the kit, set the values and then call AfterLoad. The two tests of the
// stored form read and compare bytes without starting the kit.
class PhysicMaterialTest : public PhysicsKitTest
{
};

TEST_F(PhysicMaterialTest, WithoutADefaultTheKitsFirstMaterialIsSixTenths)
{
    StartKit();
    // No default material was given to the manager, so the kit's first material gets the built-in
    // values: 0.6 for both frictions and no bounce.
    m_Manager->AfterLoad(0);
    PxMaterial* first = GetDefaultKitMaterial();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getDynamicFriction(), 0.6f);
    EXPECT_EQ(first->getStaticFriction(), 0.6f);
    EXPECT_EQ(first->getRestitution(), 0.0f);
}

TEST_F(PhysicMaterialTest, TheManagersDefaultMaterialRewritesTheKitsFirst)
{
    StartKit();
    // The values are dynamic friction, static friction, bounciness and the combine mode. They all
    // differ from the built-in 0.6, 0.6 and 0, and mode 3 must arrive as eMAX for friction and
    // bounce alike.
    PhysicMaterial* material = NewMaterial(0.2f, 0.3f, 0.5f, 3);
    // The manager refers to the material by instance ID. The reference has to be set before the
    // manager's AfterLoad, which copies the values to the kit.
    m_Manager->SetDefaultMaterialReference(PPtr<PhysicMaterial>(material->GetInstanceID()));
    m_Manager->AfterLoad(0);
    EXPECT_EQ(m_Manager->GetDefaultMaterialObject(), material);
    PxMaterial* first = GetDefaultKitMaterial();
    EXPECT_EQ(first->getDynamicFriction(), 0.2f);
    EXPECT_EQ(first->getStaticFriction(), 0.3f);
    EXPECT_EQ(first->getRestitution(), 0.5f);
    EXPECT_EQ(first->getFrictionCombineMode(), PxCombineMode::eMAX);
    EXPECT_EQ(first->getRestitutionCombineMode(), PxCombineMode::eMAX);
    // Loading the default material again pushes its values into the kit's first material too.
    material->SetDynamicFriction(0.9f);
    material->AfterLoad(0);
    EXPECT_EQ(first->getDynamicFriction(), 0.9f);
    // The material's own kit material must take the new friction as well as the kit's first one.
    EXPECT_EQ(material->GetKitMaterial()->getDynamicFriction(), 0.9f);
}

TEST_F(PhysicMaterialTest, BouncinessReachesTheKitWithinZeroAndOne)
{
    StartKit();
    struct Row
    {
        float stored;
        float kit;
    };
    // One value above the range, one below it and one inside, which must pass unchanged.
    for (const Row& row : {Row{1.5f, 1.0f}, Row{-0.2f, 0.0f}, Row{0.3f, 0.3f}})
    {
        PhysicMaterial* material = NewMaterial(0.5f, 0.5f, row.stored);
        material->AfterLoad(0);
        ASSERT_NE(material->GetKitMaterial(), nullptr);
        EXPECT_EQ(material->GetKitMaterial()->getRestitution(), row.kit) << row.stored;
        // Only the value given to the kit is held to the range: 1.5 reaches the kit as 1 but still
        // reads as 1.5 here, so the stored setting is not lost.
        EXPECT_EQ(material->GetBounciness(), row.stored);
    }
}

TEST_F(PhysicMaterialTest, PastTheLimitTheMaterialKeepsNoKitMaterial)
{
    StartKit();
    // Sets the limit to the number of materials already there, so the very next one is refused
    // without making thousands.
    PxTestDevice::setMaterialLimit(GetPhysicsSDK()->getNbMaterials());
    PhysicMaterial* material = NewMaterial(0.5f, 0.5f, 0.0f);
    material->AfterLoad(0);
    // The material object lives on without a kit material, so code that uses the getter has to
    // expect null.
    EXPECT_EQ(material->GetKitMaterial(), nullptr);
    EXPECT_EQ(PhysicsLogCapture::Count(
                  "Could not create Material. Maybe you have too many materials in your scene. Only 65535 are allowed."),
              1);
}

TEST_F(PhysicMaterialTest, ReleasedKitMaterialsComeBackAtTheNextAfterLoad)
{
    StartKit();
    PhysicMaterial* material = NewMaterial(0.5f, 0.5f, 0.0f);
    material->AfterLoad(0);
    // Counted after AfterLoad, so it includes this material's kit material as well as those the
    // kit already had.
    const uint32_t count = GetPhysicsSDK()->getNbMaterials();
    ReleaseAllPhysicMaterials();
    EXPECT_EQ(material->GetKitMaterial(), nullptr);
    // Exactly one fewer: the release drops this material's kit material and leaves the others in
    // the kit.
    EXPECT_EQ(GetPhysicsSDK()->getNbMaterials(), count - 1);
    material->AfterLoad(0);
    EXPECT_NE(material->GetKitMaterial(), nullptr);
}

TEST_F(PhysicMaterialTest, StoredFormRoundTripsTheUnusedFields)
{
    // Every number here differs from the stored one, so a field the read skips would keep a wrong
    // value.
    PhysicMaterial* material = NewMaterial(0.4f, 0.5f, 0.25f, 2);
    StoredBytes stored;
    // The bytes follow the stored order: name, both frictions, bounciness, the two combine modes,
    // the second friction direction as three floats, then the second pair of frictions.
    stored.Text("Ice");
    for (float value : {0.1f, 0.2f, 0.3f})
        stored.U32(std::bit_cast<uint32_t>(value));
    stored.U32(1).U32(3);
    for (float value : {1.0f, 0.0f, 0.0f, 0.7f, 0.8f})
        stored.U32(std::bit_cast<uint32_t>(value));
    ReadStoredBytes(*material, stored.Get(), false);
    EXPECT_STREQ(material->GetName(), "Ice");
    EXPECT_EQ(material->GetDynamicFriction(), 0.1f);
    EXPECT_EQ(material->GetStaticFriction(), 0.2f);
    EXPECT_EQ(material->GetBounciness(), 0.3f);
    EXPECT_EQ(material->GetFrictionCombine(), 1);
    EXPECT_EQ(material->GetBounceCombine(), 3);
    EXPECT_EQ(material->GetFrictionDirection2().x, 1.0f);
    EXPECT_EQ(material->GetDynamicFriction2(), 0.7f);
    EXPECT_EQ(material->GetStaticFriction2(), 0.8f);
    // Writing must give back the very same bytes, so the unused fields are kept and not reset when
    // a material is saved again.
    EXPECT_EQ(WriteStoredBytes(*material), stored.Get());
}

// Older data of the class: bounciness under its misspelt name.
class OlderPhysicMaterial : public Object
{
public:
    OlderPhysicMaterial() : Object(kMemBaseObject, kCreateObjectDefault) {}
    // Declares just two fields; the material's other values are absent from this older data.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(dynamicFriction, "dynamicFriction");
        transfer.Transfer(bouncyness, "bouncyness");
    }
    void TransferTypeTree(TypeTreeTransfer& transfer) override
    {
        BeginObjectTypeTreeField(transfer, this, "PhysicMaterial");
        Transfer(transfer);
        EndObjectTypeTreeField(transfer);
    }
    // The object only supplies the type tree. The values that get read come from the bytes the
    // test builds by hand.
    float dynamicFriction = 0.1f;
    float bouncyness = 0.3f;
};

TEST_F(PhysicMaterialTest, OldBouncinessNameLoads)
{
    PhysicMaterial::InitializeClass();
    OlderPhysicMaterial older;
    TypeTree tree;
    GenerateTypeTree(static_cast<Object&>(older), tree, 0);
    StoredBytes stored;
    // Must follow the order of the older Transfer: the friction first, then the bounciness.
    stored.U32(std::bit_cast<uint32_t>(0.1f)).U32(std::bit_cast<uint32_t>(0.3f));
    std::vector<uint8_t> bytes = stored.Get();
    const size_t length = bytes.size();
    // Adds 64 spare bytes behind the 8 bytes of data. The reader is told both sizes, so the
    // padding is room in the block and not part of the object.
    bytes.resize(length + 64);
    // Taken after the resize, which may move the vector's storage.
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks cacher(&block, length, bytes.size());
    SafeReadTransfer transfer;
    transfer.SetupReadObject(cacher, tree.Root(), 0, length, 0);
    // Starts with other values, so the 0.3 and 0.1 checked below can only come from the read.
    PhysicMaterial* material = NewMaterial(0.6f, 0.6f, 0.0f);
    material->TransferSafeRead(transfer);
    EXPECT_EQ(material->GetBounciness(), 0.3f);
    EXPECT_EQ(material->GetDynamicFriction(), 0.1f);
}
} // namespace
