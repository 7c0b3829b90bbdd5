// The procedural-material system with its thread: queueing rules, input changes, removal during a
// computation, generations, and a main-thread relink while the thread links a batch.
#include "Platform/SubstanceKit/SubstanceKitTestControl.h"
#include "Runtime/GraphicsResources/Procedural/tests/ProceduralTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
namespace Kit = SubstanceKit::TestControl;

// Adds a material that is linked but idle, the starting point for tests that count requests.
class ProceduralThreadsTest : public ProceduralTest
{
protected:
    // Linked on the system's thread, not generated (behaviour 0 while playing).
    ProceduralMaterial* MakeLinked(SubstanceArchive* archive, uint32_t flags = 0)
    {
        ProceduralMaterialSpec desc;
        desc.loadingBehavior = 0;
        desc.flags = flags;
        ProceduralMaterial* material = MakeMaterial(archive, desc);
        // With behaviour 0 the after-load in MakeMaterial queues nothing, so the link is asked for
        // here.
        System().QueueLink(material);
        // Waiting here leaves the queue empty, so the counts in a test start from zero.
        System().WaitUntilIdle();
        EXPECT_NE(material->GetSubstanceHandle(), nullptr);
        return material;
    }
    static SubstanceValue Color(float r, float g, float b)
    {
        SubstanceValue value;
        value.scalar[0] = r, value.scalar[1] = g, value.scalar[2] = b, value.scalar[3] = 1.0f;
        return value;
    }
};

TEST_F(ProceduralThreadsTest, RebuildTwiceQueuesOneRequest)
{
    ProceduralMaterial* material = MakeLinked(MakeArchive(ProceduralTestPackage()));
    System().QueueRebuild(material);
    System().QueueRebuild(material);
    // Counted before WaitUntilIdle, which would let the request be used up.
    EXPECT_EQ(System().CountQueuedRequests(material), 1);
    System().WaitUntilIdle();
    EXPECT_EQ(material->GetTextures()[0]->GetUploadState(), ProceduralTexture::kGeneratedUploaded);
}

TEST_F(ProceduralThreadsTest, InputChangeMergesIntoTheQueuedRequest)
{
    ProceduralMaterial* material = MakeLinked(MakeArchive(ProceduralTestPackage()));
    System().QueueRebuild(material);
    material->QueueInputValue("color", Color(0, 1, 0));
    EXPECT_EQ(System().CountQueuedRequests(material), 1);
    // The change travelled with the rebuild already queued, so it has no request of its own.
    EXPECT_EQ(System().CountInputChangeRequests(material), 0);
    // The material starts red (1, 0, 0, 1). Green stays 0 until the request is processed and is 1
    // afterwards.
    EXPECT_EQ(material->FindInput("color")->value.scalar[1], 0.0f);
    System().WaitUntilIdle();
    EXPECT_EQ(material->FindInput("color")->value.scalar[1], 1.0f);
}

TEST_F(ProceduralThreadsTest, InputChangeOfAPendingMaterialAppliesAtOnce)
{
    // The default behaviour is 1, so making the material already queues its link, unlike in
    // MakeLinked.
    ProceduralMaterialSpec desc;
    ProceduralMaterial* material = MakeMaterial(MakeArchive(ProceduralTestPackage()), desc);
    ASSERT_TRUE(material->IsProcessing()); // waiting to be linked
    material->QueueInputValue("color", Color(0, 0, 1));
    // Blue starts at 0, so a 1 before any wait shows that the value was written directly.
    EXPECT_EQ(material->FindInput("color")->value.scalar[2], 1.0f);
    System().WaitUntilIdle();
}

TEST_F(ProceduralThreadsTest, InputChangeWithoutRebuildIsDroppedAtTheNextUpdate)
{
    ProceduralMaterial* material = MakeLinked(MakeArchive(ProceduralTestPackage()));
    material->QueueInputValue("color", Color(0, 1, 0));
    EXPECT_EQ(System().CountInputChangeRequests(material), 1);
    System().Update(0);
    EXPECT_EQ(System().CountInputChangeRequests(material), 0);
    System().WaitUntilIdle();
    // Green is still 0 once all work is done: the change was discarded, not merely delayed.
    EXPECT_EQ(material->FindInput("color")->value.scalar[1], 0.0f);
}

TEST_F(ProceduralThreadsTest, RemovalWaitsForTheComputationItShares)
{
    ProceduralMaterial* material = MakeLinked(MakeArchive(ProceduralTestPackage()));
    // Set before the rebuild is queued, so the computation cannot run through before the test is
    // ready.
    Kit::SetHoldStarts(true);
    System().QueueRebuild(material);
    System().Update(0);
    // The removal must begin with a computation under way; otherwise it might have nothing to wait
    // for and the test would prove little.
    ASSERT_TRUE(Kit::WaitForHeldStart());
    std::atomic<bool> removed{false};
    std::thread remover([&] {
        System().RemoveMaterial(material);
        removed = true;
    });
    // The computation is held, so the removal cannot have returned.
    EXPECT_FALSE(removed.load());
    // Must come before the join: the remover waits for the computation and the computation waits
    // for this hold, so joining first would never return.
    Kit::SetHoldStarts(false);
    remover.join();
    EXPECT_TRUE(removed.load());
    EXPECT_TRUE(material->HasFlag(kProceduralRemoved));
    EXPECT_FALSE(System().HoldsMaterial(material));
    System().RemoveMaterial(material); // a second removal does nothing
}

TEST_F(ProceduralThreadsTest, EarlierGenerationsDoNotHoldCompletion)
{
    SubstanceArchive* archive = MakeArchive(ProceduralTestPackage());
    // Keeps the first material unfinished across BeginLoad, so it is still processing when
    // completion is checked.
    Kit::SetHoldStarts(true);
    ProceduralMaterial* old = MakeMaterial(archive, ProceduralMaterialSpec());
    EXPECT_FALSE(System().IsGenerationComplete());
    System().BeginLoad();
    EXPECT_TRUE(old->IsProcessing());
    // True although the older material is still at work: after BeginLoad only the new generation
    // counts, and it has no materials yet.
    EXPECT_TRUE(System().IsGenerationComplete());
    ProceduralMaterial* fresh = MakeMaterial(archive, ProceduralMaterialSpec());
    EXPECT_EQ(fresh->GetGeneration(), old->GetGeneration() + 1);
    // The new material belongs to the current generation, so completion is false again until it is
    // done.
    EXPECT_FALSE(System().IsGenerationComplete());
    Kit::SetHoldStarts(false);
    System().WaitUntilIdle();
    EXPECT_TRUE(System().IsGenerationComplete());
}

TEST_F(ProceduralThreadsTest, MainThreadRelinkDuringAThreadLinkIsSerialised)
{
    SubstanceArchive* archive = MakeArchive(ProceduralTestPackage());
    ProceduralMaterial* material = MakeLinked(archive, kProceduralConstSizeAndSeed);
    SubstanceInput size;
    size.name = "$outputsize";
    size.internalType = 8;
    // Identifier 5 is the "$outputsize" input of "Flat", and 2 is its default there.
    size.internalIdentifier = 5;
    size.value.scalar[0] = size.value.scalar[1] = 2.0f;
    material->m_Inputs.push_back(size);
    // A batch for the thread to link while the main thread relinks.
    for (int i = 0; i < 4; ++i)
        MakeMaterial(archive, ProceduralMaterialSpec());
    // Sets the thread to work on the four materials, which share the archive with the one relinked
    // below.
    System().Update(0);
    SubstanceValue bigger;
    bigger.scalar[0] = bigger.scalar[1] = 3.0f;
    // Changing the size from 2 to 3 on a material flagged as constant in size forces a relink on
    // this thread. The checks below expect the flag cleared and a usable handle kept.
    material->ApplyInputValue("$outputsize", bigger);
    EXPECT_FALSE(material->HasFlag(kProceduralConstSizeAndSeed));
    EXPECT_FALSE(material->HasFlag(kProceduralBroken));
    EXPECT_NE(material->GetSubstanceHandle(), nullptr);
    System().WaitUntilIdle();
    // Two threads linked from the same archive; once both are done it must not be left marked as
    // pushed.
    EXPECT_FALSE(archive->pushedToLinker);
}
} // namespace
