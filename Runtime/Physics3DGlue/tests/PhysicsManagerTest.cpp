// The physics manager: its stored settings and their reading rules, the layer matrix, the filter
// shader, the default material, start-up with kit failures, the scene made anew after an unload.
#include "Runtime/Physics3DGlue/tests/PhysicsTestSupport.h"

#include "Platform/PhysicsKit/PxActor.h"
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"
#include "Runtime/ObjectModel/GlobalCallbacks.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectSerialization.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/Physics3DGlue/PhysicsKitServices.h"
#include "Runtime/Physics3DGlue/PhysicsModule.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"
#include "Runtime/PlayerAndLoading/tests/ManagerStreamTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
// The stored form of the settings, field by field.
struct StoredSettings
{
    float gravity[3] = {0.0f, -9.81f, 0.0f};
    float bounce = 2.0f;
    float sleep = 0.005f;
    float offset = 0.01f;
    int32_t solver = 6;
    bool hitTriggers = true;
    bool adaptive = false;
    std::vector<uint32_t> matrix = std::vector<uint32_t>(32, 0xFFFFFFFFu);

    // Lays the settings out by hand instead of through the manager's own transfer, so a change in
    // the manager's field order or widths shows up as a byte difference. With bigEndian the same
    // values come out in the other byte order.
    std::vector<uint8_t> Bytes(bool bigEndian = false) const
    {
        StoredBytes bytes(bigEndian);
        for (float g : gravity)
            bytes.U32(std::bit_cast<uint32_t>(g));
        // The reference of zeros stands between gravity and the bounce threshold; without it each
        // later field would be read from the wrong place.
        bytes.Reference(0, 0);
        bytes.U32(std::bit_cast<uint32_t>(bounce)).U32(std::bit_cast<uint32_t>(sleep)).U32(std::bit_cast<uint32_t>(offset));
        // The two flags take one byte each, and the padding after them brings the matrix count
        // back to a four-byte boundary.
        bytes.U32(uint32_t(solver)).Byte(hitTriggers ? 1 : 0).Byte(adaptive ? 1 : 0).Align();
        // The matrix is stored with its own count, so a test can store fewer than 32 words and
        // still have a well-formed stream.
        bytes.U32(uint32_t(matrix.size()));
        for (uint32_t word : matrix)
            bytes.U32(word);
        return bytes.Get();
    }
};

// One case: what is stored, whether the kit is up while it is read, and what the manager must then
// report.
struct SettingsRow
{
    const char* name;
    bool kit;
    int32_t storedSolver;
    float storedOffset;
    int expectedSolver;
    float expectedOffset;
    // True when the stored offset must be refused with a message.
    bool offsetError;
};

class PhysicsSettingsReadTest : public PhysicsKitTest, public ::testing::WithParamInterface<SettingsRow>
{
};

TEST_P(PhysicsSettingsReadTest, StoredSettingsFollowTheReadingRules)
{
    const SettingsRow& row = GetParam();
    // The failure has to be armed before StartKit, because the physics object is made there.
    if (!row.kit)
        PxTestDevice::failNext(PxTestDevice::ePHYSICS);
    StartKit();
    ASSERT_EQ(GetPhysicsSDK() != nullptr, row.kit);
    // A failed start logs a message of its own, which must not mix with those from reading.
    PhysicsLogCapture::Entries().clear();
    StoredSettings stored;
    stored.solver = row.storedSolver;
    stored.offset = row.storedOffset;
    // This differs from the starting 2.0 and is expected back in each row, which proves the stream
    // was read even where solver and offset keep their old values.
    stored.bounce = 3.25f;
    // The second pass reads over the result of the first on the same manager, so the rules must
    // give the same answer twice.
    for (bool swapped : {false, true})
    {
        ReadStoredBytes(*m_Manager, stored.Bytes(swapped), swapped);
        EXPECT_EQ(m_Manager->GetSolverIterationCount(), row.expectedSolver);
        EXPECT_EQ(m_Manager->GetDefaultContactOffset(), row.expectedOffset);
        EXPECT_EQ(m_Manager->GetBounceThreshold(), 3.25f);
    }
    // The stream is read twice, once for each byte order, hence two messages for a refused offset.
    EXPECT_EQ(PhysicsLogCapture::Count("The default contact offset must be greater than zero"), row.offsetError ? 2 : 0);
}

// The solver count is held to 1 through 100: 0 and -5 become 1, and 250 becomes 100. Without the
// kit the stored 250 and 0.02 are not taken, and the manager keeps 6 and 0.01. A zero offset is
// refused and the earlier 0.01 stays, while the solver count of 8 in the same stream is still
// accepted.
INSTANTIATE_TEST_SUITE_P(
    Rows, PhysicsSettingsReadTest,
    ::testing::Values(SettingsRow{"SolverZero", true, 0, 0.01f, 1, 0.01f, false},
                      SettingsRow{"SolverNegative", true, -5, 0.01f, 1, 0.01f, false},
                      SettingsRow{"SolverAbove", true, 250, 0.02f, 100, 0.02f, false},
                      SettingsRow{"NoKitKeepsSix", false, 250, 0.02f, 6, 0.01f, false},
                      SettingsRow{"OffsetZero", true, 8, 0.0f, 8, 0.01f, true}),
    [](const ::testing::TestParamInfo<SettingsRow>& info) { return std::string(info.param.name); });

class PhysicsManagerTest : public PhysicsKitTest
{
};

TEST_F(PhysicsManagerTest, WrittenFormIsTheStoredLayoutAndReadsBack)
{
    StartKit();
    StoredSettings stored;
    // Nothing has been read yet, so this compares the manager's own starting values with the
    // defaults in StoredSettings; the two must be changed together.
    EXPECT_EQ(WriteStoredBytes(*m_Manager), stored.Bytes());
    // Values other than the defaults are needed here, or the round trip would pass even if reading
    // did nothing. The matrix word has only bit 5 cleared.
    stored.gravity[1] = -3.0f;
    stored.matrix[3] = 0xFFFFFFDFu;
    stored.hitTriggers = false;
    ReadStoredBytes(*m_Manager, stored.Bytes(), false);
    EXPECT_EQ(WriteStoredBytes(*m_Manager), stored.Bytes());
    EXPECT_FALSE(m_Manager->GetRaycastsHitTriggers());
}

// Older data of the class: the bounce threshold under its misspelt name.
class OlderPhysicsSettings : public Object
{
public:
    OlderPhysicsSettings() : Object(kMemBaseObject, kCreateObjectDefault) {}
    // The order of these two calls fixes the layout the type tree describes, and the hand-made
    // bytes in the test that uses this class must follow it.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(gravity, "m_Gravity");
        transfer.Transfer(bounce, "m_BounceTreshold");
    }
    // GenerateTypeTree is given a plain Object reference, so the older layout is reached through
    // this override.
    void TransferTypeTree(TypeTreeTransfer& transfer) override
    {
        BeginObjectTypeTreeField(transfer, this, "PhysicsManager");
        Transfer(transfer);
        EndObjectTypeTreeField(transfer);
    }
    Vector3f gravity{0.0f, -2.0f, 0.0f};
    float bounce = 3.5f;
};

TEST_F(PhysicsManagerTest, OldBounceThresholdNameLoads)
{
    StartKit();
    OlderPhysicsSettings older;
    TypeTree tree;
    // The tree describes only gravity and the old bounce name; the manager's other settings have
    // no stored counterpart.
    GenerateTypeTree(static_cast<Object&>(older), tree, 0);
    StoredBytes stored;
    // Four words: gravity x, y and z, then the bounce threshold, matching the tree.
    stored.U32(0).U32(std::bit_cast<uint32_t>(-2.0f)).U32(0).U32(std::bit_cast<uint32_t>(3.5f));
    std::vector<uint8_t> bytes = stored.Get();
    const size_t length = bytes.size();
    // The true length is noted before the buffer grows and is what the reader is told to read. The
    // block pointer is taken only after the resize, which may move the bytes.
    bytes.resize(length + 64);
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks cacher(&block, length, bytes.size());
    SafeReadTransfer transfer;
    transfer.SetupReadObject(cacher, tree.Root(), 0, length, 0);
    m_Manager->TransferSafeRead(transfer);
    // The manager starts with 2.0, so 3.5 can only have come through the old field name.
    EXPECT_EQ(m_Manager->GetBounceThreshold(), 3.5f);
    EXPECT_EQ(m_Manager->GetGravity().y, -2.0f);
}

TEST_F(PhysicsManagerTest, IgnoreTestReadsOnlyTheFirstLayersWord)
{
    StartKit();
    EXPECT_FALSE(m_Manager->GetIgnoreCollision(3, 3));
    StoredSettings stored;
    // Word 3 loses bit 5, but word 5 keeps bit 3. The matrix is therefore lopsided: asking (3, 5)
    // finds the cleared bit and says ignore, while (5, 3) looks at word 5 and says collide.
    stored.matrix[3] &= ~(1u << 5);
    ReadStoredBytes(*m_Manager, stored.Bytes(), false);
    EXPECT_TRUE(m_Manager->GetIgnoreCollision(3, 5));
    EXPECT_FALSE(m_Manager->GetIgnoreCollision(5, 3));
    PhysicsLogCapture::Entries().clear();
    // A layer number outside the range gives false, which means the layers collide, and logs one
    // message for each call.
    EXPECT_FALSE(m_Manager->GetIgnoreCollision(32, 0));
    EXPECT_FALSE(m_Manager->GetIgnoreCollision(-1, 0));
    EXPECT_EQ(PhysicsLogCapture::Count("layer numbers must be between 0 and 31"), 2);
}

TEST_F(PhysicsManagerTest, ShortStoredMatrixLetsTheMissingLayersCollide)
{
    StartKit();
    StoredSettings stored;
    // Only layers 0 and 1 have words. Word 1 has bit 0 cleared, so layer 1 ignores layer 0.
    stored.matrix = {0xFFFFFFFFu, 0xFFFFFFFEu};
    ReadStoredBytes(*m_Manager, stored.Bytes(), false);
    // The short matrix keeps its stored size and is not filled up to 32 words, so readers of it
    // must check the size before they index.
    EXPECT_EQ(m_Manager->GetLayerCollisionMatrix().size(), 2u);
    EXPECT_TRUE(m_Manager->GetIgnoreCollision(1, 0));
    // Word 20 is not stored: nothing is read past the stored words.
    EXPECT_FALSE(m_Manager->GetIgnoreCollision(20, 3));
    // Layer 20 is a valid number, so its missing word is not reported as an error.
    EXPECT_TRUE(PhysicsLogCapture::Entries().empty());
}

struct ShaderRow
{
    const char* name;
    PxFilterObjectAttributes attributes0;
    // Words 0 and 2 of the first object's filter data; the test passes words 1 and 3 as zero.
    uint32_t word0a, word2a;
    PxFilterObjectAttributes attributes1;
    uint32_t word0b, word2b;
    PxFilterFlags result;
    // Compared only when the result is eDEFAULT.
    PxPairFlags flags;
};

class PhysicsFilterShaderTest : public PhysicsKitTest, public ::testing::WithParamInterface<ShaderRow>
{
};

TEST_P(PhysicsFilterShaderTest, PairFlagsFollowLayersReportsAndContinuity)
{
    const ShaderRow& row = GetParam();
    StartKit();
    StoredSettings stored;
    // One way only: layer 4 ignores 6, while word 6 is left as it was. The rows that are not about
    // layers use other layer pairs.
    stored.matrix[4] &= ~(1u << 6);
    ReadStoredBytes(*m_Manager, stored.Bytes(), false);
    PxPairFlags flags = 0;
    // The shader is called directly, without a simulation step. Its constant block is null and
    // empty, so the layer matrix it obeys has to come from the manager that has just read it.
    const PxFilterFlags result = PhysicsFilterShader(row.attributes0, PxFilterData(row.word0a, 0, row.word2a, 0), row.attributes1,
                                                     PxFilterData(row.word0b, 0, row.word2b, 0), flags, nullptr, 0);
    EXPECT_EQ(result, row.result);
    // For a suppressed pair no contact is made, so the pair flags carry no meaning and are not
    // compared.
    if (row.result == PxFilterFlag::eDEFAULT)
    {
        EXPECT_EQ(flags, row.flags);
    }
}

// The two continuous rows have the same first object; when the second object's attributes go from
// 0 to 1, the expected flags drop from 0xC01 to 0x401, losing 0x800. In the trigger row the
// expected 0x21C is the 0x21C00 in word 0 shifted right by eight bits. LayersDoNotCollide asks for
// 4 against 6 in that order, the direction the test has cleared.
INSTANTIATE_TEST_SUITE_P(
    Rows, PhysicsFilterShaderTest,
    ::testing::Values(ShaderRow{"TriggerWithSolid", 0x20, 2 | 0x21C00, 1, 1, 0x21C00, 2, 0, 0x21C},
                      ShaderRow{"PlainSolids", 0, 0, 1, 1, 0, 2, 0, 0x401},
                      ShaderRow{"ContinuousAgainstStatic", 1, 0, 6, 0, 0, 1, 0, 0xC01},
                      ShaderRow{"ContinuousShapeAgainstDynamic", 1, 0, 6, 1, 0, 2, 0, 0x401},
                      ShaderRow{"CollisionsDisabled", 1, 0, 0x10, 0, 0, 1, PxFilterFlag::eSUPPRESS, 0},
                      ShaderRow{"LayersDoNotCollide", 1, 4, 2, 0, 6, 1, PxFilterFlag::eSUPPRESS, 0}),
    [](const ::testing::TestParamInfo<ShaderRow>& info) { return std::string(info.param.name); });

TEST_F(PhysicsManagerTest, StartedKitTakesTheStoredSettingsQuietly)
{
    StartKit();
    ASSERT_NE(GetPhysicsSDK(), nullptr);
    ASSERT_NE(GetPhysicsScene(), nullptr);
    ASSERT_NE(GetPhysicsCooking(), nullptr);
    // AfterLoad hands the manager's settings to the live scene; the checks that follow read them
    // back from the kit.
    m_Manager->AfterLoad(0);
    EXPECT_EQ(GetPhysicsScene()->getGravity(), PxVec3(0.0f, -9.81f, 0.0f));
    EXPECT_EQ(GetPhysicsScene()->getBounceThresholdVelocity(), 2.0f);
    // The cast gives the address of the manager's callback base, which may differ from the address
    // of the manager itself.
    EXPECT_EQ(GetPhysicsScene()->getSimulationEventCallback(0), static_cast<PxSimulationEventCallback*>(m_Manager));
    EXPECT_EQ(GetPhysicsScene()->getWakeCounterResetValue(), 0.4f);
    // Compared as a whole value, so a further scene flag would fail the test too.
    EXPECT_EQ(GetPhysicsScene()->getFlags(), uint32_t(PxSceneFlag::eENABLE_CCD));
    EXPECT_TRUE(PhysicsLogCapture::Entries().empty());
    // Two fixed materials: the default one and the frictionless one.
    PxMaterial* materials[2] = {};
    // The order matters: the frictionless material is expected at index 1, after the default one.
    ASSERT_EQ(GetPhysicsSDK()->getMaterials(materials, 2, 0), 2u);
    EXPECT_TRUE(materials[1]->getFlags() & PxMaterialFlag::eDISABLE_FRICTION);
    EXPECT_EQ(materials[1]->getRestitution(), 1.0f);
}

// The module's opaque release takes any kit object and releases it as its own kind would.
TEST_F(PhysicsManagerTest, ReleaseKitObjectReleasesAnyKitObject)
{
    StartKit();
    PxPhysics* physics = GetPhysicsSDK();
    ASSERT_NE(physics, nullptr);
    PhysicsModule module;
    // Start-up has already made materials, so the checks count relative to this number.
    const uint32_t materials = physics->getNbMaterials();
    PxMaterial* material = physics->createMaterial(0.5f, 0.5f, 0.0f);
    ASSERT_EQ(physics->getNbMaterials(), materials + 1);
    module.ReleaseKitObject(ToKitObject(material));
    EXPECT_EQ(physics->getNbMaterials(), materials);
    module.ReleaseKitObject(nullptr); // nothing to release

    PxRigidStatic* body = physics->createRigidStatic(PxTransform());
    ASSERT_NE(body, nullptr);
    // The body is in the scene when it is released, so the release must also take it out of the
    // scene's actor list. The pointer is dead after that.
    GetPhysicsScene()->addActor(*body);
    const uint32_t actors = GetPhysicsScene()->getNbActors(PxActorTypeSelectionFlag::eRIGID_STATIC);
    module.ReleaseKitObject(ToKitObject(body));
    EXPECT_EQ(GetPhysicsScene()->getNbActors(PxActorTypeSelectionFlag::eRIGID_STATIC), actors - 1);
}

TEST_F(PhysicsManagerTest, PhysicsObjectFailureLeavesPhysicsInactive)
{
    PxTestDevice::failNext(PxTestDevice::ePHYSICS);
    StartKit();
    EXPECT_EQ(PhysicsLogCapture::Count("Couldn't load physics"), 1);
    EXPECT_EQ(GetPhysicsSDK(), nullptr);
    EXPECT_EQ(GetPhysicsScene(), nullptr);
    // These three calls reach a manager with no kit behind it. None may make a scene or log: the
    // zero offset, an error when read with the kit up, adds nothing to the single start-up
    // message.
    m_Manager->AfterLoad(0);
    PhysicsManager::RecreateSceneIfEmpty();
    m_Manager->SetDefaultContactOffset(0.0f);
    EXPECT_EQ(GetPhysicsScene(), nullptr);
    EXPECT_EQ(PhysicsLogCapture::Entries().size(), 1u);
}

TEST_F(PhysicsManagerTest, FoundationFailureFailsThePhysicsObjectToo)
{
    PxTestDevice::failNext(PxTestDevice::eFOUNDATION);
    StartKit();
    // One message for each object that could not be made.
    EXPECT_EQ(PhysicsLogCapture::Count("Couldn't load physics"), 2);
    EXPECT_EQ(GetPhysicsSDK(), nullptr);
}

// Unlike the physics object, the extensions are not needed for start-up to finish: the failure is
// logged once, and the SDK, scene and cooking are still made.
TEST_F(PhysicsManagerTest, ExtensionsFailureIsReportedAndStartUpGoesOn)
{
    PxTestDevice::failNext(PxTestDevice::eEXTENSIONS);
    StartKit();
    EXPECT_EQ(PhysicsLogCapture::Count("PxInitExtensions failed!"), 1);
    EXPECT_NE(GetPhysicsSDK(), nullptr);
    EXPECT_NE(GetPhysicsScene(), nullptr);
    EXPECT_NE(GetPhysicsCooking(), nullptr);
}

TEST_F(PhysicsManagerTest, UnloadLeavingNoActorMakesTheSceneAnew)
{
    StartKit();
    // Three different values, so that a mix-up between the two frictions or the restitution would
    // show.
    PhysicMaterial* material = NewMaterial(0.25f, 0.35f, 0.45f);
    material->AfterLoad(0);
    StoredSettings stored;
    stored.gravity[1] = -4.0f;
    ReadStoredBytes(*m_Manager, stored.Bytes(), false);
    m_Manager->AfterLoad(0);
    // This gravity is set on the scene behind the manager's back, as a mark. If the scene
    // survived, it would still read (1, 1, 1); a new one takes -4 from the manager. Comparing
    // scene addresses would prove less, as a new scene may land where the old one was.
    GetPhysicsScene()->setGravity(PxVec3(1, 1, 1));
    PhysicsManager::RecreateSceneIfEmpty();
    ASSERT_NE(GetPhysicsScene(), nullptr);
    EXPECT_EQ(GetPhysicsScene()->getGravity(), PxVec3(0.0f, -4.0f, 0.0f));
    EXPECT_EQ(GetPhysicsScene()->getSimulationEventCallback(0), static_cast<PxSimulationEventCallback*>(m_Manager));
    // A material loaded before the scene was replaced must still have its kit material, with its
    // values intact.
    ASSERT_NE(material->GetKitMaterial(), nullptr);
    EXPECT_EQ(material->GetKitMaterial()->getDynamicFriction(), 0.25f);
    EXPECT_EQ(material->GetKitMaterial()->getStaticFriction(), 0.35f);
    EXPECT_EQ(material->GetKitMaterial()->getRestitution(), 0.45f);
}

TEST_F(PhysicsManagerTest, UnloadLeavingADynamicActorKeepsTheScene)
{
    StartKit();
    PxScene* scene = GetPhysicsScene();
    PxRigidDynamic* body = GetPhysicsSDK()->createRigidDynamic(PxTransform());
    body->createShape(PxGeometryHolder::Sphere(0.5f), *GetDefaultKitMaterial());
    scene->addActor(*body);
    // Again a mark: if the scene were rebuilt or given its settings afresh, this gravity would be
    // lost.
    scene->setGravity(PxVec3(1, 1, 1));
    PhysicsManager::RecreateSceneIfEmpty();
    // The same pointer, the same mark and the same actor together show that nothing was rebuilt.
    EXPECT_EQ(GetPhysicsScene(), scene);
    EXPECT_EQ(scene->getGravity(), PxVec3(1, 1, 1));
    EXPECT_EQ(scene->getNbActors(PxActorTypeSelectionFlag::eRIGID_DYNAMIC), 1u);
}

TEST_F(PhysicsManagerTest, UnloadCallbackIsRegisteredWhileTheKitRuns)
{
    StartKit();
    EXPECT_TRUE(GlobalCallbacks::Get().didUnloadScene.IsRegistered(&PhysicsManager::RecreateSceneIfEmpty));
    // Stopping the kit must take the callback out again, or a later scene unload would call into a
    // kit that is no longer running.
    StopKit();
    EXPECT_FALSE(GlobalCallbacks::Get().didUnloadScene.IsRegistered(&PhysicsManager::RecreateSceneIfEmpty));
}

// What the error stream gives the log: text, type, file and line.
struct HookedEntry
{
    std::string message;
    std::string file;
    int line;
    int mode;
};
// The log hook is a plain function and can carry no state, so its entries live in this static
// list. The list outlasts a test, so a test that uses it has to clear it first.
std::vector<HookedEntry>& HookedEntries()
{
    static std::vector<HookedEntry> entries;
    return entries;
}
// Copies the text, file and line at once, since they are handed in by reference and pointer and
// are only known to hold during the call.
void HookPhysicsLog(const std::string& message, std::string&, std::string&, int, std::string& file, int* line, int mode, int)
{
    HookedEntries().push_back({message, file, *line, mode});
}

TEST_F(PhysicsManagerTest, ErrorStreamDropsWarningsAndPlacesErrorsAtTheKitsLine)
{
    HookedEntries().clear();
    SetLogMessageHook(&HookPhysicsLog);
    ErrorStream& stream = GetPhysicsErrorStream();
    stream.reportError(PxErrorCode::eDEBUG_WARNING, "warning", "kit.cpp", 10);
    stream.reportError(PxErrorCode::ePERF_WARNING, "slow", "kit.cpp", 11);
    stream.reportError(PxErrorCode::eDEBUG_INFO, "info", "kit.cpp", 12);
    stream.reportError(PxErrorCode::eINVALID_PARAMETER, "bad", "kit.cpp", 13);
    // The hook is removed before the assertions, because a failing ASSERT leaves the test at once
    // and would leave the hook in place.
    SetLogMessageHook(nullptr);
    ASSERT_EQ(HookedEntries().size(), 3u);
    EXPECT_EQ(HookedEntries()[0].message, "info");
    EXPECT_EQ(HookedEntries()[0].mode, int(kLogPlain));
    EXPECT_EQ(HookedEntries()[0].file, "");
    EXPECT_EQ(HookedEntries()[1].message, "info");
    EXPECT_EQ(HookedEntries()[1].mode, int(kLogError));
    EXPECT_EQ(HookedEntries()[1].file, "kit.cpp");
    EXPECT_EQ(HookedEntries()[1].line, 12);
    EXPECT_EQ(HookedEntries()[2].message, "bad");
    EXPECT_EQ(HookedEntries()[2].mode, int(kLogError));
    EXPECT_EQ(HookedEntries()[2].line, 13);
    // The fixture's capture sees the same three messages, so the hook does not swallow them.
    ASSERT_EQ(PhysicsLogCapture::Entries().size(), 3u);
    EXPECT_EQ(PhysicsLogCapture::Entries()[0].type, int(kLogTypeLog));
    EXPECT_EQ(PhysicsLogCapture::Entries()[1].type, int(kLogTypeError));
}
} // namespace

namespace
{
// The sample data's own settings, read as the player reads them, reach the scene.
TEST_F(PhysicsManagerTest, SampleMainDataSettingsReachTheScene)
{
    EnsureDataBuilderClassesRegistered();
    // Four steps up from this source file: tests, Physics3DGlue, Runtime, then the root that holds
    // PlayerData. Moving this file to another depth means changing the number of steps.
    const std::filesystem::path sources =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "PlayerData" /
        "Sources";
    std::ifstream in(sources / "mainData.json");
    std::stringstream text;
    text << in.rdbuf();
    std::vector<UInt8> bytes;
    std::string error;
    // mainData holds shaders made from their sources
    DataBuildOptions options;
    options.sourceFolder = sources.string();
    ASSERT_TRUE(BuildSerializedFileFromJson(text.str(), "mainData.json", options, bytes, error)) << error;
    StartKit();
    // The fixture's manager gives up its slot before the file is loaded, so that the manager from
    // the file can be put there.
    SetManagerPtrByIndex(kManagerIndexPhysicsManager, nullptr);
    {
        LoadedFile mainData(bytes);
        ASSERT_TRUE(mainData.Ok());
        // The settings are expected at 9 in the built file; an object of another class there gives
        // null and stops the test at the next line.
        auto* physics = dynamic_cast<PhysicsManager*>(mainData.At(9));
        ASSERT_NE(physics, nullptr);
        SetManagerPtrByIndex(kManagerIndexPhysicsManager, physics);
        // Only messages from AfterLoad should count, not those from building and loading the file.
        PhysicsLogCapture::Entries().clear();
        physics->AfterLoad(0);
        EXPECT_EQ(GetPhysicsScene()->getGravity(), PxVec3(0.0f, -9.81f, 0.0f));
        EXPECT_EQ(GetPhysicsScene()->getBounceThresholdVelocity(), 2.0f);
        EXPECT_EQ(GetDefaultKitMaterial()->getDynamicFriction(), 0.6f);
        EXPECT_TRUE(PhysicsLogCapture::Entries().empty());
        // The fixture's manager returns to the slot while mainData is still alive, so the slot
        // does not go on pointing at an object from the loaded file.
        SetManagerPtrByIndex(kManagerIndexPhysicsManager, m_Manager);
    }
}
} // namespace
