// A display that goes away: the cameras that rendered into its surfaces go back to the default
// target; cameras aimed anywhere else keep theirs.
#include "Runtime/IosPlayerGlue/PlayerRenderSurfaces.h"
#include "Runtime/CameraRendering/tests/CameraTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class DisplayDisconnectTest : public CameraTest::CameraFixture
{
};

TEST_F(DisplayDisconnectTest, CamerasOnTheGoneSurfacesReturnToTheDefaultTarget)
{
    RenderSurfaceBase goneColor, goneDepth, otherColor, otherDepth;
    Camera& onColor = MakeCamera("On the gone colour");
    Camera& onDepth = MakeCamera("On the gone depth");
    Camera& elsewhere = MakeCamera("Elsewhere");
    Camera& plain = MakeCamera("Default");
    RenderSurfaceHandle color(&goneColor);
    RenderSurfaceHandle other(&otherColor);
    onColor.SetTargetBuffers(nullptr, 1, &color, RenderSurfaceHandle(&otherDepth), nullptr);
    onDepth.SetTargetBuffers(nullptr, 1, &other, RenderSurfaceHandle(&goneDepth), nullptr);
    elsewhere.SetTargetBuffers(nullptr, 1, &other, RenderSurfaceHandle(&otherDepth), nullptr);
    ASSERT_EQ(onColor.GetAssignedTargetColorBuffer().object, &goneColor);

    // Without a device the default target is no surface at all.
    DisplayDisconnectedCleanup(&goneColor, &goneDepth);
    EXPECT_EQ(onColor.GetAssignedTargetColorBuffer().object, nullptr);
    EXPECT_EQ(onColor.GetAssignedTargetDepthBuffer().object, nullptr);
    EXPECT_EQ(onDepth.GetAssignedTargetColorBuffer().object, nullptr);
    EXPECT_EQ(onDepth.GetAssignedTargetDepthBuffer().object, nullptr);
    EXPECT_EQ(plain.GetAssignedTargetColorBuffer().object, nullptr);
    EXPECT_EQ(elsewhere.GetAssignedTargetColorBuffer().object, &otherColor);
    EXPECT_EQ(elsewhere.GetAssignedTargetDepthBuffer().object, &otherDepth);

    // No surfaces named: nothing moves.
    DisplayDisconnectedCleanup(nullptr, nullptr);
    EXPECT_EQ(elsewhere.GetAssignedTargetColorBuffer().object, &otherColor);
}
} // namespace
