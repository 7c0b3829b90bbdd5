// The sample's probe scene as the player loads it: the built "level2" and "sharedassets0.assets"
// read back, then the Runner's objects and the assets its Animator references through the
// after-load queue. The Animator loads with no message and sits in the manager's frame list.

#include "Runtime/AnimatorStateMachines/tests/AnimatorTestSupport.h"

#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"
#include "Runtime/ObjectModel/AfterLoadQueue.h"

#include "Runtime/AnimationData/Mecanim/CurveIDs.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

std::vector<UInt8> BuildAnimatorSampleFile(const char* source)
{
    const fs::path sources =
        fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "PlayerData" / "Sources";
    std::ifstream in(sources / source);
    std::stringstream text;
    text << in.rdbuf();
    DataBuildOptions options;
    options.sourceFolder = sources.string();
    std::vector<UInt8> bytes;
    std::string error;
    EXPECT_TRUE(BuildSerializedFileFromJson(text.str(), source, options, bytes, error)) << source << ": " << error;
    return bytes;
}

TEST(AnimatorSampleData, TheRunnerLoadsWithNoMessageAndIsListed)
{
    AnimatorTest::EnsureClassesRegistered();
    const std::vector<UInt8> sharedBytes = BuildAnimatorSampleFile("sharedassets0.assets.json");
    const std::vector<UInt8> mainBytes = BuildAnimatorSampleFile("level2.json");
    ASSERT_FALSE(sharedBytes.empty());
    ASSERT_FALSE(mainBytes.empty());
    // The builder leaves no log callback behind: capture from here.
    ClipTest::LoggedMessages log;
    {
        LoadedFile shared(sharedBytes);
        ASSERT_TRUE(shared.Ok());
        LoadedFile scene(mainBytes, {&shared});
        ASSERT_TRUE(scene.Ok());

        AfterLoadQueue queue(kMemBaseObject);
        for (SInt64 path : {1200, 1201})
        {
            ASSERT_NE(shared.At(path), nullptr) << path;
            queue.Add(*shared.At(path));
        }
        for (SInt64 path = 460; path <= 466; ++path)
        {
            ASSERT_NE(scene.At(path), nullptr) << path;
            queue.Add(*scene.At(path));
        }
        queue.AfterLoadAllSorted();

        auto* animator = dynamic_cast<Animator*>(scene.At(462));
        ASSERT_NE(animator, nullptr);
        EXPECT_EQ(animator->m_Avatar.GetInstanceID(), shared.IDOf(1200));
        EXPECT_EQ(animator->m_Controller.GetInstanceID(), shared.IDOf(1201));
        EXPECT_EQ(animator->m_CullingMode, Animator::kCullNever);
        EXPECT_EQ(animator->m_UpdateMode, Animator::kUpdateNormal);
        const auto& list = AnimatorTest::AnimatorWorld::Manager().GetUpdateList();
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0], animator);
        EXPECT_TRUE(AnimatorTest::AnimatorWorld::Manager().GetFixedUpdateList().empty());

        // Off camera, with the avatar's two bones below it.
        GameObject* runner = animator->GetGameObjectPtr();
        ASSERT_NE(runner, nullptr);
        EXPECT_STREQ(runner->GetName(), "Runner");
        Transform& root = runner->GetTransform();
        EXPECT_EQ(root.GetPosition(), Vector3f(0.0f, 0.0f, -20.0f));
        ASSERT_EQ(root.GetChildrenCount(), 1u);
        Transform& hips = root.GetChild(0);
        EXPECT_STREQ(hips.GetGameObjectPtr()->GetName(), "Hips");
        EXPECT_EQ(hips.GetLocalPosition(), Vector3f(0.0f, 1.0f, 0.0f));
        ASSERT_EQ(hips.GetChildrenCount(), 1u);
        EXPECT_STREQ(hips.GetChild(0).GetGameObjectPtr()->GetName(), "Spine");
        EXPECT_EQ(hips.GetChild(0).GetLocalPosition(), Vector3f(0.0f, 0.25f, 0.0f));
        EXPECT_TRUE(animator->GetRenderers().empty());

        // The first state pass finds it bound: the base layer idles, the game has not started.
        if (!JobSchedulerExists())
            CreateJobScheduler(1);
        Animator* one[] = {animator};
        AnimatorManager::UpdateAnimators(one, 1, 1.0f / 60.0f, true, true, 1.0f / 60.0f);
        ASSERT_TRUE(animator->IsInitialized());
        AnimatorStateInfo state;
        ASSERT_TRUE(animator->GetAnimatorStateInfo(0, 0, state));
        EXPECT_EQ(uint32_t(state.m_FullPath), mecanim::CRCKey("Base Layer._idle"));
        EXPECT_EQ(uint32_t(state.m_Name), mecanim::CRCKey("_idle"));
        bool started = true;
        EXPECT_EQ(animator->GetBool(mecanim::CRCKey("TriggerGameStarted"), started), kParameterDone);
        EXPECT_FALSE(started);

        // Read without the scripting runtime, the script behaviours say why; nothing else speaks.
        for (const ClipTest::LoggedMessage& message : ClipTest::LoggedMessages::All())
            if (message.text.rfind("The referenced script on this Behaviour is missing!", 0) != 0 &&
                message.text.rfind("A script behaviour has a different serialization layout", 0) != 0)
                ADD_FAILURE() << "logged: " << message.text;
    }
    EXPECT_TRUE(AnimatorTest::AnimatorWorld::Manager().GetUpdateList().empty());
}
} // namespace
