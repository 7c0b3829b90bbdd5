// The sample's probe scene as the player loads it, for its 2D part: "mainData"'s settings carry
// the layer matrix row in which layer 8 ignores layer 9, and the off-camera "Body 2D" falls under
// the loaded gravity at the sample's fixed step, its x and z untouched; the off-camera
// "Pendulum 2D" swings on its hinge about the world point (34, 6), the same way every run.
#include "Runtime/Physics2DGlue/tests/Physics2DTestSupport.h"

#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"
#include "Runtime/ObjectModel/AfterLoadQueue.h"
#include "Runtime/Physics2DGlue/AnchoredJoints2D.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
// "mainData" (the settings) or "level2" (the probe scene, whose objects these are).
std::vector<UInt8> BuildSample2DFile(const char* name)
{
    // Four parent_path calls climb from this source file through tests, Physics2DGlue and Runtime
    // to the folder that also holds PlayerData. Moving this file to another depth breaks the path.
    const std::filesystem::path sources =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "PlayerData" / "Sources";
    // A file that cannot be opened leaves the text empty, so the trouble shows up at the build
    // check below and not here.
    std::ifstream in(sources / name);
    std::stringstream text;
    text << in.rdbuf();
    DataBuildOptions options;
    options.sourceFolder = sources.string();
    std::vector<UInt8> bytes;
    std::string error;
    // This is an EXPECT because ASSERT cannot be used in a function that returns a value; callers
    // assert that the bytes are not empty before they load them.
    EXPECT_TRUE(BuildSerializedFileFromJson(text.str(), name, options, bytes, error)) << error;
    return bytes;
}

class Physics2DSampleSceneTest : public Physics2DFixture
{
};
} // namespace

TEST_F(Physics2DSampleSceneTest, TheBody2DFallsUnderTheLoadedGravityAtTheSamplesFixedStep)
{
    EnsureDataBuilderClassesRegistered();
    const std::vector<UInt8> bytes = BuildSample2DFile("mainData.json");
    const std::vector<UInt8> sceneBytes = BuildSample2DFile("level2.json");
    ASSERT_FALSE(bytes.empty());
    ASSERT_FALSE(sceneBytes.empty());
    LoadedFile mainData(bytes);
    ASSERT_TRUE(mainData.Ok());
    LoadedFile scene(sceneBytes);
    ASSERT_TRUE(scene.Ok());

    // The numbers passed to At are the objects' ids inside the built file, so they must follow the
    // JSON sources. The dynamic_cast turns a wrong class into a null that the next line catches.
    auto* settings = dynamic_cast<Physics2DSettings*>(mainData.At(16));
    ASSERT_NE(settings, nullptr);
    // The ignore flag is one-sided: row 8 has bit 9 cleared, while row 9 still has bit 8 set, so
    // the swapped pair collides.
    EXPECT_TRUE(settings->GetIgnoreLayerCollision(8, 9));
    EXPECT_FALSE(settings->GetIgnoreLayerCollision(9, 8));
    EXPECT_FALSE(settings->GetIgnoreLayerCollision(8, 8));
    EXPECT_FALSE(settings->GetIgnoreLayerCollision(0, 9));
    auto* time = dynamic_cast<TimeManager*>(mainData.At(7));
    ASSERT_NE(time, nullptr);
    time->AfterLoad(3);
    // The loaded managers take the place of the fixture's own for the rest of the test, and are
    // swapped back at the end, before mainData goes out of scope.
    SetManagerPtrByIndex(kManagerIndexTimeManager, time);
    SetManagerPtrByIndex(kManagerIndexPhysics2DSettings, settings);
    settings->AfterLoad(3);
    EXPECT_EQ(GetWorld()->GetGravity(), b2Vec2(0.0f, -9.81f));

    AfterLoadQueue queue(kMemBaseObject);
    // The three objects are queued first and woken together, so the queue's sorting decides the
    // order and not the order of the ids here.
    for (SInt64 path : {1740, 1741, 1742})
    {
        ASSERT_NE(scene.At(path), nullptr) << path;
        queue.Add(*scene.At(path));
    }
    queue.AfterLoadAllSorted();
    auto* body = dynamic_cast<Rigidbody2D*>(scene.At(1742));
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->GetBody(), nullptr);
    // The body has no fixture to derive a mass from, yet both the component and the Box2D body
    // report 1.
    EXPECT_FLOAT_EQ(body->GetMass(), 1.0f);
    EXPECT_FLOAT_EQ(body->GetBody()->GetMass(), 1.0f);
    EXPECT_EQ(body->GetBody()->GetFixtureList(), nullptr);

    const float dt = time->GetFixedDeltaTime();
    const int n = 20;
    for (int i = 0; i < n; ++i)
        Manager().FixedStep();
    const Vector3f position = body->GetTransform().GetPosition();
    // Velocity is updated before position, so step k moves the body by 9.81 * dt * dt * k. Summed
    // over n steps this gives n(n+1)/2, which is 210 for n = 20, and not the n*n/2 = 200 of the
    // continuous formula. With a dt of 0.02 the drop would be about 0.824.
    EXPECT_NEAR(position.y, 5.0f - 9.81f * dt * dt * float(n * (n + 1)) / 2.0f, 1e-4f);
    EXPECT_EQ(position.x, 30.0f);
    EXPECT_EQ(position.z, 2.0f);

    // The bodies go before the file frees its objects (which runs no destroy step).
    static_cast<GameObject*>(scene.At(1740))->Deactivate(0);
    EXPECT_EQ(body->GetBody(), nullptr);
    // The fixture's managers return before mainData frees the loaded ones, and the AfterLoad below
    // puts the fixture's gravity back on the shared world.
    SetManagerPtrByIndex(kManagerIndexPhysics2DSettings, m_Settings);
    SetManagerPtrByIndex(kManagerIndexTimeManager, m_Time);
    m_Settings->AfterLoad(0);
}

TEST_F(Physics2DSampleSceneTest, ThePendulumSwingsOnItsHingeTheSameWayEveryRun)
{
    EnsureDataBuilderClassesRegistered();
    const std::vector<UInt8> bytes = BuildSample2DFile("mainData.json");
    const std::vector<UInt8> sceneBytes = BuildSample2DFile("level2.json");
    ASSERT_FALSE(bytes.empty());
    ASSERT_FALSE(sceneBytes.empty());
    std::vector<std::vector<b2Vec2>> runs;
    // Each pass loads both files afresh from the same bytes, so the two runs start from equal
    // objects and carry no state over from each other's components.
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        LoadedFile mainData(bytes);
        ASSERT_TRUE(mainData.Ok());
        LoadedFile scene(sceneBytes);
        ASSERT_TRUE(scene.Ok());
        auto* settings = dynamic_cast<Physics2DSettings*>(mainData.At(16));
        auto* time = dynamic_cast<TimeManager*>(mainData.At(7));
        ASSERT_NE(settings, nullptr);
        ASSERT_NE(time, nullptr);
        time->AfterLoad(3);
        SetManagerPtrByIndex(kManagerIndexTimeManager, time);
        SetManagerPtrByIndex(kManagerIndexPhysics2DSettings, settings);
        settings->AfterLoad(3);

        AfterLoadQueue queue(kMemBaseObject);
        for (SInt64 path = 4790; path <= 4794; ++path)
        {
            ASSERT_NE(scene.At(path), nullptr) << path;
            queue.Add(*scene.At(path));
        }
        queue.AfterLoadAllSorted();
        auto* body = dynamic_cast<Rigidbody2D*>(scene.At(4792));
        auto* hinge = dynamic_cast<HingeJoint2D*>(scene.At(4794));
        ASSERT_NE(body, nullptr);
        ASSERT_NE(hinge, nullptr);
        ASSERT_NE(hinge->GetJoint(), nullptr);
        // Body B being the ground body means the hinge is tied to a fixed point of the world and
        // not to another moving body.
        EXPECT_EQ(hinge->GetJoint()->GetBodyB(), GetGroundBody());

        std::vector<b2Vec2> poses;
        // The search for the lowest point starts at the pivot's height.
        float lowest = 6.0f;
        for (int i = 0; i < 200; ++i)
        {
            Manager().FixedStep();
            const Vector3f p = body->GetTransform().GetPosition();
            // The body must stay 2 units from the pivot. The tolerance allows for the solver,
            // which corrects the joint iteratively and lets it drift slightly.
            EXPECT_NEAR(std::hypot(p.x - 34.0f, p.y - 6.0f), 2.0f, 0.01f) << "step " << i;
            lowest = std::min(lowest, p.y);
            poses.push_back(b2Vec2(p.x, p.y));
        }
        // The lowest reachable height is 6 - 2 = 4, so a value under 4.1 proves that the body
        // really swung down near the bottom and did not just hang still at the right radius.
        EXPECT_LT(lowest, 4.1f);
        runs.push_back(poses);

        // Deactivating the object destroys the joint while its component still exists; the next
        // line checks this before the file frees its objects.
        static_cast<GameObject*>(scene.At(4790))->Deactivate(0);
        EXPECT_EQ(hinge->GetJoint(), nullptr);
        SetManagerPtrByIndex(kManagerIndexPhysics2DSettings, m_Settings);
        SetManagerPtrByIndex(kManagerIndexTimeManager, m_Time);
        m_Settings->AfterLoad(0);
    }
    ASSERT_EQ(runs.size(), 2u);
    // The poses are compared bit for bit with no tolerance, since the claim is that the simulation
    // repeats exactly. ASSERT stops at the first step that differs, as later ones would differ
    // too.
    for (size_t i = 0; i < runs[0].size(); ++i)
        ASSERT_TRUE(runs[0][i] == runs[1][i]) << "step " << i;
}
