// Warming a collection up on the OpenGL ES device (Mesa): each listed variant of the sample shaders
// draws one triangle, and the zero triangle leaves the target's pixels as they were.

#include "Runtime/GraphicsDevice/GLES/tests/GLESTestDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceStats.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Pass.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderValueLookup.h"
#include "Runtime/ShadersAndMaterials/ShaderVariantCollection.h"
#include "Runtime/ShadersAndMaterials/tests/ShaderConstructionTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace
{
// Fixture that owns the objects a test creates: Make records them in m_Objects and TearDown
// destroys them, so a test must not delete what Make or ProjectShader returns.
class ShaderVariantCollectionGLTest : public GLESContextDeviceTest
{
protected:
    void SetUp() override
    {
        GLESContextDeviceTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested here before anything below relies on the device.
        if (IsSkipped() || HasFatalFailure())
            return;
        ObjectRegistryStaticInitialize();
        // Class registration outlives a single test while SetUp runs before each one; a class info
        // that is already there means the registration is done and must not be repeated.
        if (ClassInfoById(ShaderVariantCollection::kClassID) == nullptr)
        {
            RegisterBuildClasses();
            RegisterAllClasses();
        }
        GetGlobalShaderState();
        ShaderLab::InstallShaderDeviceHooks();
        Shader::CreateStaticTables();
    }

    void TearDown() override
    {
        // Newest first, so the collection goes before the shaders it lists, and all of them go
        // before the base class takes down the device.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroySingleObject(*it);
        GLESContextDeviceTest::TearDown();
    }

    template <class T> T* Make()
    {
        T* object = static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Objects.push_back(object);
        return object;
    }

    // Searches the project shaders by exact file name. An unknown name records a non-fatal failure
    // and returns null, so callers check HasFailure before they use the pointer.
    Shader* ProjectShader(const char* file)
    {
        for (const auto& [name, source] : ReadProjectShaders())
            if (name == file)
            {
                Shader* shader = Make<Shader>();
                EXPECT_TRUE(shader->SetScriptText(source.c_str())) << file;
                return shader;
            }
        ADD_FAILURE() << "no project shader " << file;
        return nullptr;
    }

    std::vector<Object*> m_Objects;
};

ShaderKeywordSet GLVariantKeywords(const char* text)
{
    ShaderKeywordSet set;
    ShaderKeywordSet::FromString(text, set);
    return set;
}
} // namespace

TEST_P(ShaderVariantCollectionGLTest, EachListedVariantDrawsOneTriangleThatCoversNoPixel)
{
    Shader* unlit = ProjectShader("Sample-Unlit.shader");
    Shader* diffuse = ProjectShader("Sample-Diffuse.shader");
    ASSERT_FALSE(HasFailure());
    ShaderVariantCollection* collection = Make<ShaderVariantCollection>();
    collection->AddVariant(unlit, ShaderLab::kPassAlways, {});
    collection->AddVariant(diffuse, ShaderLab::kPassForwardBase, {});
    collection->AddVariant(diffuse, ShaderLab::kPassForwardAdd, GLVariantKeywords("DIRECTIONAL"));
    collection->AddVariant(diffuse, ShaderLab::kPassForwardAdd, GLVariantKeywords("POINT"));
    collection->AddVariant(diffuse, ShaderLab::kPassShadowCaster, {});
    // Listed but drawn by nothing: the unlit shader has no shadow caster.
    collection->AddVariant(unlit, ShaderLab::kPassShadowCaster, {});

    GfxDevice& device = *m_Device;
    // Inside the frame the warm-up leaves open, so what the target holds is the frame's.
    device.BeginFrame();
    const int32_t viewport[4] = {0, 0, m_Context->GetWidth(), m_Context->GetHeight()};
    device.SetViewport(viewport);
    const float grey[4] = {0.5f, 0.25f, 0.75f, 1.0f};
    device.Clear(kGfxClearAll, grey, 1.0f, 0);
    // The reference is read back and not computed from the clear colour: 0.5 * 255 is 127.5, which
    // could be stored as either neighbour.
    const std::array<uint8_t, 4> before = m_Context->ReadBackBufferPixel(0, 0);

    // Resetting after the clear leaves only the warm-up's own work in the counters.
    device.GetFrameStats().ResetFrame();
    collection->WarmUp();
    // Six variants are listed and five draw: unlit's plain pass, diffuse's forward base, its
    // forward add once per keyword, and its shadow caster.
    EXPECT_EQ(device.GetFrameStats().m_DrawCalls, 5);
    EXPECT_EQ(device.GetFrameStats().m_Primitives, 5);
    EXPECT_TRUE(device.IsInsideFrame());
    EXPECT_EQ(m_Context->ReadBackBufferPixel(0, 0), before);
    // The centre is sampled as well as the corner, since a triangle collapsed to the origin would
    // land there under identity matrices.
    EXPECT_EQ(m_Context->ReadBackBufferPixel(m_Context->GetWidth() / 2, m_Context->GetHeight() / 2), before);
    device.EndFrame();

    // The collection is already warmed up, so a second call must add no draw to the fresh
    // counters.
    device.GetFrameStats().ResetFrame();
    collection->WarmUp();
    EXPECT_EQ(device.GetFrameStats().m_DrawCalls, 0);
}

INSTANTIATE_TEST_SUITE_P(Apis, ShaderVariantCollectionGLTest, ::testing::Values(2, 3));
