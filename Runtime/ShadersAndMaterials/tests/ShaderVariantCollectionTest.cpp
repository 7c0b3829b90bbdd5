/*
 * Checks which passes a variant collection picks for its listed variants, what warming them up
 * draws, and which state it leaves behind. Shaders are built from short source texts, and a device
 * that records draws stands in for a real one. Selection is examined through ForEachVariant with a
 * recording callback, while drawing is examined through WarmUp and the device's draw list. A
 * collection warms up once, so each test starts with a new one. The last test sends a collection
 * through the binary stream and back, with one keyword altered on the way.
 */
#include "Runtime/GraphicsDevice/GenericDynamicVBO.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/ShadersAndMaterials/CompiledShader.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Pass.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderVariantCollection.h"
#include "Runtime/ShadersAndMaterials/SubShader.h"
#include "Runtime/ShadersAndMaterials/tests/ShaderConstructionTestSupport.h"
#include "Runtime/ShadersAndMaterials/tests/ShaderRuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The recording device with a dynamic VBO, frames and matrices kept as a real device keeps them,
// and a state that can be made invalid, as a lost context reports it.
class WarmUpTestDevice : public RuntimeTestDevice
{
public:
    WarmUpTestDevice()
    {
        // Gives all three matrices a defined value, so that code which saves and restores them
        // before a test has set them does not handle indeterminate floats.
        m_World.SetIdentity();
        m_View.SetIdentity();
        m_Projection.SetIdentity();
    }
    // The VBO was created by this class's override and was handed this device, so it is deleted
    // here, while the derived part still exists.
    ~WarmUpTestDevice() override { DeleteDynamicVBO(); }
    DynamicVBO* CreateDynamicVBO() override { return new GenericDynamicVBO(*this, 1, 0, 0); }
    bool IsValidState() override { return m_Valid; }
    void BeginFrame() override { m_InsideFrame = 1; }
    void EndFrame() override { m_InsideFrame = 0; }
    void SetWorldMatrix(const Matrix4x4f& matrix) override { m_World = matrix; }
    // Setting the view also resets the world matrix to identity. A caller that needs both must set
    // the view first, and the same holds when saved matrices are put back.
    void SetViewMatrix(const Matrix4x4f& matrix) override
    {
        m_View = matrix;
        m_World.SetIdentity();
    }
    void SetProjectionMatrix(const Matrix4x4f& matrix) override { m_Projection = matrix; }
    const Matrix4x4f& GetWorldMatrix() const override { return m_World; }
    const Matrix4x4f& GetViewMatrix() const override { return m_View; }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_Projection; }

    bool m_Valid = true;

private:
    Matrix4x4f m_World, m_View, m_Projection;
};

// One callback from ForEachVariant. The pointers are borrowed from the shader and its compiled
// form, so a record is usable only while the fixture keeps that shader alive.
struct VisitedVariant
{
    Shader* shader;
    int subShader;
    ShaderLab::Pass* pass;
    int32_t passType;
};

// Matches the callback signature of ForEachVariant. The user pointer must be the vector that Visit
// passes, as the cast is unchecked, and the VBO argument is ignored.
void RecordVisitedVariant(Shader& shader, int subShaderIndex, ShaderLab::Pass& pass,
                          const ShaderVariantCollection::VariantInfo& variant, DynamicVBO*, void* user)
{
    static_cast<std::vector<VisitedVariant>*>(user)->push_back({&shader, subShaderIndex, &pass, variant.passType});
}

// Compares the 16 floats bit for bit, with no tolerance: a restored matrix has to be the saved
// one, not a recomputed one. Even 0.0 and -0.0 would count as different.
bool SameWarmUpMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    return std::memcmp(a.GetPtr(), b.GetPtr(), sizeof(float) * 16) == 0;
}

ShaderKeywordSet VariantKeywords(const char* text)
{
    ShaderKeywordSet set;
    ShaderKeywordSet::FromString(text, set);
    return set;
}

class ShaderVariantCollectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ObjectRegistryStaticInitialize();
        if (ClassInfoById(ShaderVariantCollection::kClassID) == nullptr)
        {
            RegisterBuildClasses();
            RegisterAllClasses();
        }
        m_Collection = Make<ShaderVariantCollection>();
    }
    void TearDown() override
    {
        // The maximum LOD is global, so it is put back even when a failed ASSERT left the test
        // early; TearDown still runs then.
        ShaderLab::SetGlobalMaximumShaderLOD(m_SavedLOD);
        // Reverse creation order: SetUp makes the collection first, so it is destroyed last, after
        // the shaders. The device is a member and outlives this loop.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroySingleObject(*it);
    }

    template <class T> T* Make()
    {
        T* object = static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Objects.push_back(object);
        return object;
    }
    Shader* MakeShader(const std::string& text)
    {
        Shader* shader = Make<Shader>();
        EXPECT_TRUE(shader->SetScriptText(text.c_str())) << text;
        return shader;
    }
    // A shader of plain passes and, in its second subshader only, a shadow caster.
    Shader* MakeShadowShader()
    {
        return MakeShader("Shader \"Warm/Shadow\" {\n"
                          "SubShader { Pass { } }\n"
                          "SubShader { Pass { } Pass { Tags { \"LightMode\" = \"ShadowCaster\" } } }\n"
                          "}\n");
    }
    // Runs the pass selection without drawing. The null VBO is acceptable because
    // RecordVisitedVariant never touches it, and the collection is not marked as warmed up by a
    // visit the tests make before WarmUp.
    std::vector<VisitedVariant> Visit()
    {
        std::vector<VisitedVariant> visited;
        m_Collection->ForEachVariant(&RecordVisitedVariant, nullptr, &visited);
        return visited;
    }

    ConstructionTestCaps m_Caps;
    WarmUpTestDevice m_Device;
    std::vector<Object*> m_Objects;
    ShaderVariantCollection* m_Collection = nullptr;
    // Read while the fixture is constructed, before any test body can change the limit, so
    // TearDown has the true earlier value.
    int32_t m_SavedLOD = ShaderLab::GetGlobalMaximumShaderLOD();
};
} // namespace

TEST_F(ShaderVariantCollectionTest, EachVariantDrawsOneZeroTriangleAndASecondWarmUpDrawsNothing)
{
    Shader* shader = MakeShadowShader();
    m_Collection->AddVariant(shader, ShaderLab::kPassAlways, {});
    m_Collection->AddVariant(shader, ShaderLab::kPassShadowCaster, VariantKeywords("WARM_A"));

    m_Collection->WarmUp();
    // Fatal on purpose: the loop below would pass without checking anything if no draw had been
    // recorded.
    ASSERT_EQ(m_Device.m_Draws.size(), 2u);
    for (const RecordedDraw& draw : m_Device.m_Draws)
    {
        EXPECT_EQ(draw.range.vertexCount, 3);
        EXPECT_EQ(draw.stride, 60u);
        // Three vertices of 60 bytes make 180 bytes, all zero, so the three corners coincide and
        // the triangle has no area.
        EXPECT_EQ(draw.vertices, std::vector<uint8_t>(180, 0));
    }
    EXPECT_TRUE(m_Collection->IsWarmedUp());
    // The device was outside a frame: the warm-up opened one and closed it again.
    EXPECT_FALSE(m_Device.IsInsideFrame());

    m_Collection->WarmUp();
    // The draw list is never cleared, so two entries after the second call mean that it added
    // none.
    EXPECT_EQ(m_Device.m_Draws.size(), 2u);
}

TEST_F(ShaderVariantCollectionTest, PassTypesOutsideTheListAndPassesNoSubShaderHasDrawNothing)
{
    Shader* shader = MakeShader("Shader \"Warm/Plain\" { SubShader { Pass { } } }");
    // The count is one past the last valid type and -1 is one below the first, so both ends of the
    // range check are covered. The third variant has a valid type, but the shader has no such
    // pass.
    m_Collection->AddVariant(shader, ShaderLab::kPassTypeCount, {}); // 12
    m_Collection->AddVariant(shader, -1, {});
    m_Collection->AddVariant(shader, ShaderLab::kPassShadowCaster, {});
    EXPECT_TRUE(Visit().empty());
    m_Collection->WarmUp();
    EXPECT_TRUE(m_Device.m_Draws.empty());
}

TEST_F(ShaderVariantCollectionTest, ShadowCasterVariantUsesTheSecondSubShadersPass)
{
    Shader* shader = MakeShadowShader();
    m_Collection->AddVariant(shader, ShaderLab::kPassShadowCaster, {});
    m_Collection->AddVariant(shader, ShaderLab::kPassAlways, {});
    const std::vector<VisitedVariant> visited = Visit();
    ASSERT_EQ(visited.size(), 2u);
    const ShaderLab::CompiledShader& compiled = *shader->GetCompiledShader();
    // The first subshader has no shadow caster, so the search moves on to index 1, where the
    // caster is the second pass. The plain variant already matches in subshader 0 and stops there.
    EXPECT_EQ(visited[0].subShader, 1);
    EXPECT_EQ(visited[0].pass, compiled.GetSubShader(1).GetPass(1));
    EXPECT_EQ(visited[0].passType, ShaderLab::kPassShadowCaster);
    EXPECT_EQ(visited[1].subShader, 0);
    EXPECT_EQ(visited[1].pass, compiled.GetSubShader(0).GetPass(0));
}

TEST_F(ShaderVariantCollectionTest, SubShadersAboveTheGlobalLODAreSkipped)
{
    Shader* shader = MakeShader("Shader \"Warm/Lod\" {\n"
                                "SubShader { LOD 300 Pass { Name \"HIGH\" } }\n"
                                "SubShader { LOD 100 Pass { Name \"LOW\" } }\n"
                                "}\n");
    m_Collection->AddVariant(shader, ShaderLab::kPassAlways, {});
    // With a limit of 200 the LOD 300 subshader is passed over and the LOD 100 one, at index 1, is
    // taken. With 50 both are above the limit and nothing is visited.
    ShaderLab::SetGlobalMaximumShaderLOD(200);
    std::vector<VisitedVariant> visited = Visit();
    ASSERT_EQ(visited.size(), 1u);
    EXPECT_EQ(visited[0].subShader, 1);
    ShaderLab::SetGlobalMaximumShaderLOD(50);
    EXPECT_TRUE(Visit().empty());
}

TEST_F(ShaderVariantCollectionTest, AGrabPassFirstOfItsTypeEndsTheSearchWithoutAVisit)
{
    Shader* shader = MakeShader("Shader \"Warm/Grab\" {\n"
                                "SubShader { GrabPass { } Pass { } }\n"
                                "SubShader { Pass { } }\n"
                                "}\n");
    // Makes sure the parsed pass 0 really is a grab pass; otherwise an empty visit could have
    // another cause.
    ASSERT_EQ(shader->GetCompiledShader()->GetSubShader(0).GetPass(0)->GetKind(), ShaderLab::Pass::kKindGrab);
    m_Collection->AddVariant(shader, ShaderLab::kPassAlways, {});
    // The grab pass matches the plain type and settles the search, so neither the ordinary pass
    // after it nor the second subshader is tried as a substitute.
    EXPECT_TRUE(Visit().empty());
}

TEST_F(ShaderVariantCollectionTest, WarmUpPutsBackTheKeywordWordsAndTheDeviceMatrices)
{
    Shader* shader = MakeShadowShader();
    m_Collection->AddVariant(shader, ShaderLab::kPassAlways, VariantKeywords("WARM_B WARM_C"));

    GlobalShaderState& globals = GetGlobalShaderState();
    const ShaderKeywordSet before = globals.keywords.keywords;
    // A set that differs from both the variant's keywords and the earlier global state, so
    // keywords left over from the warm-up or simply cleared would show.
    globals.keywords.keywords = VariantKeywords("WARM_OUTSIDE");
    const ShaderKeywordSet outside = globals.keywords.keywords;
    Matrix4x4f world, view, projection;
    world.SetTranslate(Vector3f(1, 2, 3));
    view.SetScale(Vector3f(2, 2, 2));
    projection.SetOrtho(-5, 5, -5, 5, 1, 10);
    // The view comes before the world matrix because this device resets the world to identity when
    // the view is set.
    m_Device.SetViewMatrix(view);
    m_Device.SetWorldMatrix(world);
    m_Device.SetProjectionMatrix(projection);

    m_Collection->WarmUp();
    EXPECT_EQ(m_Device.m_Draws.size(), 1u);
    EXPECT_TRUE(globals.keywords.keywords == outside);
    EXPECT_TRUE(SameWarmUpMatrix(m_Device.GetWorldMatrix(), world));
    EXPECT_TRUE(SameWarmUpMatrix(m_Device.GetViewMatrix(), view));
    EXPECT_TRUE(SameWarmUpMatrix(m_Device.GetProjectionMatrix(), projection));
    // The keyword state is global and TearDown does not restore it, so the test does so itself.
    globals.keywords.keywords = before;
}

TEST_F(ShaderVariantCollectionTest, InsideAFrameTheFrameStaysOpen)
{
    m_Collection->AddVariant(MakeShadowShader(), ShaderLab::kPassAlways, {});
    m_Device.BeginFrame();
    m_Collection->WarmUp();
    // Only a frame that the warm-up opened itself may be closed by it; ending this one would cut
    // off the caller's frame.
    EXPECT_TRUE(m_Device.IsInsideFrame());
    m_Device.EndFrame();
    EXPECT_EQ(m_Device.m_Draws.size(), 1u);
}

TEST_F(ShaderVariantCollectionTest, AnInvalidDeviceSkipsTheWarmUpForGood)
{
    m_Collection->AddVariant(MakeShadowShader(), ShaderLab::kPassAlways, {});
    m_Device.m_Valid = false;
    // This call draws nothing yet still marks the collection as warmed up, so the later call draws
    // nothing either, although the device is valid again.
    m_Collection->WarmUp();
    EXPECT_FALSE(m_Device.IsInsideFrame());
    m_Device.m_Valid = true;
    m_Collection->WarmUp();
    EXPECT_TRUE(m_Device.m_Draws.empty());
    EXPECT_TRUE(m_Collection->IsWarmedUp());
}

TEST_F(ShaderVariantCollectionTest, MissingShadersAreSkipped)
{
    Shader* shader = MakeShadowShader();
    m_Collection->AddVariant(nullptr, ShaderLab::kPassAlways, {});
    // Inserted directly into the map, because AddVariant takes a shader pointer and this case
    // needs a reference by an ID that no loaded shader has. It differs from the null shader above.
    m_Collection->GetShaders()[PPtr<Shader>(987654)].variants.push_back({});
    m_Collection->AddVariant(shader, ShaderLab::kPassAlways, {});
    const std::vector<VisitedVariant> visited = Visit();
    ASSERT_EQ(visited.size(), 1u);
    EXPECT_EQ(visited[0].shader, shader);
}

TEST_F(ShaderVariantCollectionTest, StoredFormKeepsSortedKeywordTextAndReadingRegistersNewNamesAndReplaces)
{
    Shader* shader = MakeShadowShader();
    // The names are given as Z, then Y; finding "WARM_Y WARM_Z" in the bytes below shows that the
    // order comes from sorting and not from the input.
    m_Collection->AddVariant(shader, ShaderLab::kPassShadowCaster, VariantKeywords("WARM_Z WARM_Y"));

    BlockMemoryCacheWriter writer(kMemSerialization);
    StreamWriteTransfer write(0);
    write.SetupWrite(writer);
    m_Collection->TransferStreamWrite(write);
    write.CompleteWriting();
    std::vector<uint8_t> bytes(writer.FileLength());
    // The writer keeps its data in fixed-size blocks, so byte i sits in block i / kBlockSize at
    // position i % kBlockSize.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = writer.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("WARM_Y WARM_Z"), std::string::npos);

    // A name nobody registered yet, written into the stored text in place of one of the same length.
    const size_t at = text.find("WARM_Y");
    ASSERT_NE(at, std::string::npos);
    const std::string fresh = "WNEW_Q";
    // The string was built with one character per byte, so a position in it is also an offset into
    // bytes. Overwriting six characters with six leaves everything behind them in place.
    std::copy(fresh.begin(), fresh.end(), bytes.begin() + long(at));
    // Counted before the read; the new name is not used as a keyword anywhere else until the final
    // comparison, so the increase by one belongs to the read.
    const int registeredBefore = ShaderKeyword::GetRegisteredCount();

    ShaderVariantCollection* loaded = Make<ShaderVariantCollection>();
    // An entry that exists before the read. The map size of 1 checked below shows that reading
    // replaces the contents and does not merge into them.
    loaded->AddVariant(nullptr, ShaderLab::kPassAlways, {});
    std::vector<uint8_t> copy(bytes);
    uint8_t* block = copy.data();
    // The whole copy is presented as a single block as large as the data, so an array of one block
    // pointer is enough.
    MemoryCacherReadBlocks cacher(&block, bytes.size(), copy.size());
    StreamReadTransfer read(0);
    read.SetupRead(cacher, 0, bytes.size());
    loaded->TransferStreamRead(read);
    // The end position equals the full size, so reading consumed exactly what writing produced.
    EXPECT_EQ(read.EndRead(), bytes.size());

    EXPECT_EQ(ShaderKeyword::GetRegisteredCount(), registeredBefore + 1);
    ASSERT_EQ(loaded->GetShaders().size(), 1u);
    const auto& [reference, info] = *loaded->GetShaders().begin();
    EXPECT_EQ(reference.GetInstanceID(), shader->GetInstanceID());
    ASSERT_EQ(info.variants.size(), 1u);
    EXPECT_EQ(info.variants[0].passType, ShaderLab::kPassShadowCaster);
    EXPECT_TRUE(info.variants[0].keywords == VariantKeywords("WNEW_Q WARM_Z"));
}
