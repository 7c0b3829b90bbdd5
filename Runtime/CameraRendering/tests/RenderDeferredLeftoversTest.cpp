// What a deferred loop hands back is drawn with the forward loop; deferred shading's leftovers draw
// without fog, and the fog switch is as it was afterwards.

#include "Runtime/CameraRendering/tests/RenderLoopTestSupport.h"

#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/SceneLighting/RenderSettings.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class DeferredLeftoversTest : public RenderLoopTestBase
{
protected:
    void SetUp() override
    {
        RenderLoopTestBase::SetUp();
        m_SavedSettings = ManagerPtrByIndex(kManagerIndexRenderSettings);
        m_Settings = static_cast<RenderSettings*>(
            Object::Produce(RenderSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Settings->Reset();
        m_Settings->SetFogMode(kFogLinear);
        SetManagerPtrByIndex(kManagerIndexRenderSettings, m_Settings);
    }
    void TearDown() override
    {
        m_Settings->SetOptionAndApply(false);
        SetManagerPtrByIndex(kManagerIndexRenderSettings, m_SavedSettings);
        DestroySingleObject(m_Settings);
        // The ambient and fog values point into this fixture's device.
        GetGlobalShaderState().sheet.Clear();
        RenderLoopTestBase::TearDown();
    }

    // The opaque list the nodes make, as a deferred loop would hand it back.
    RenderObjectList Leftovers()
    {
        Loop().Prepare();
        Loop().BuildRenderObjectLists(m_Results);
        RenderObjectList leftovers;
        for (const RenderObjectData& object : Loop().GetOpaqueObjects())
            leftovers.push_back(object);
        return leftovers;
    }

    // "Enable" / "Disable" for each fog call the device saw (the passes set fog up), in order.
    std::vector<std::string> FogCalls() const
    {
        std::vector<std::string> calls;
        for (const std::string& call : m_Device.GetCallLog())
        {
            if (call.rfind("EnableFog", 0) == 0)
                calls.push_back("Enable");
            else if (call.rfind("DisableFog", 0) == 0)
                calls.push_back("Disable");
        }
        return calls;
    }

    RenderSettings* m_Settings = nullptr;
    Object* m_SavedSettings = nullptr;
};

TEST_F(DeferredLeftoversTest, LeftoversDrawForwardAndDeferredShadingsWithoutFog)
{
    Material* material = MakeMaterial(MakeShader(PassWithMarker("ForwardBase", 0.7f)));
    AddNode(Vector3f(0, 0, 5), {material});
    const struct
    {
        int path;
        std::vector<std::string> fog;
    } cases[] = {{2, {"Enable"}}, {3, {"Disable"}}}; // what the pass applied
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        m_Settings->SetOptionAndApply(true);
        RenderObjectList leftovers = Leftovers();
        m_Device.m_LoopDraws.clear();
        m_Device.StartCallLog();
        m_Device.ClearCallLog();
        Loop().RenderDeferredLeftovers(c.path, m_Results, false, false, nullptr, nullptr, leftovers);
        EXPECT_EQ(DrawnMarkers(), (std::vector<float>{0.7f}));
        EXPECT_EQ(FogCalls(), c.fog);
        EXPECT_TRUE(m_Settings->GetUseFog()) << "the switch is as it was";
        EXPECT_EQ(Loop().GetCullResults(), nullptr) << "outside a run the loop holds no results";
    }
}

TEST_F(DeferredLeftoversTest, AnEmptyListDoesNothing)
{
    m_Settings->SetOptionAndApply(true);
    RenderObjectList leftovers;
    m_Device.StartCallLog();
    m_Device.ClearCallLog();
    Loop().RenderDeferredLeftovers(3, m_Results, false, false, nullptr, nullptr, leftovers);
    EXPECT_TRUE(m_Device.GetCallLog().empty());
    EXPECT_TRUE(m_Device.m_LoopDraws.empty());
}
} // namespace
