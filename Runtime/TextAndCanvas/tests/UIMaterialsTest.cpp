// The UI's own materials: the stencil pair of a mask for each "_Stencil" value (the mask's bit is
// the lowest one clear; negative values give none), a source without a stencil operation, and the
// default materials found through the script mapper.

#include "Runtime/TextAndCanvas/tests/CanvasTestSupport.h"

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/ScriptMapper.h"
#include "Runtime/TextAndCanvas/UIMaterials.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using CanvasTest::CanvasWorld;

namespace
{
// Looks the property up by name and reads it back by index, so a test can write the shader
// property name at the point of use. The material is taken by non-const reference, yet nothing
// here changes it.
float FloatOf(Material& material, const char* name)
{
    return material.GetFloat(FastPropertyName(name).index);
}

// One row of the table: the "_Stencil" value set on the source, then the values expected on the
// two materials derived from it. With b as the mask's bit, push reads with the old value, writes b
// and has old | b as its reference; pop also writes b, but reads with old | b. For 1, b is 2 and
// the combined value is 3.
struct StencilCase
{
    // Kept as a float because fractions and NaN are inputs under test; the expected columns hold
    // whole numbers that a float stores exactly, so they can be compared with EXPECT_EQ.
    float stencil;
    float pushRead;
    float pushWrite;
    float pushStencil;
    float popRead;
    float popWrite;
    float popStencil;
};

// Carries no state of its own: each row of StencilValues builds its world, shader and source
// material inside the test body and destroys them there.
class UIStencilTest : public ::testing::TestWithParam<StencilCase>
{
};

TEST_P(UIStencilTest, ThePushAndPopMaterialsOfAMask)
{
    const StencilCase& c = GetParam();
    CanvasWorld world;
    GameObject& canvasObject = world.MakeObject("Canvas");
    world.AddCanvas(canvasObject, UI::ScreenSpaceOverlay);
    UI::CanvasRenderer& renderer = world.AddRenderer(world.MakeObject("Mask", &canvasObject));
    Shader* shader = CanvasTest::MakeShaderFromText(CanvasTest::StencilShaderText("Test/Stencil", 0.0f, true));
    Material* source = Material::CreateMaterial(shader, 0);
    // Set before the material reaches the renderer, because the push and pop materials take their
    // values from the source's "_Stencil".
    source->SetFloat(FastPropertyName("_Stencil").index, c.stencil);
    renderer.SetMaterial(source, nullptr);
    // Here the flag comes after the material; the test of a source without a stencil operation
    // sets them the other way round, and both orders must end with a pair.
    renderer.SetMaskFlag(true);

    // The renderer hands out instance IDs, not pointers, so each is resolved before its properties
    // can be read.
    auto* push = DereferenceAs<Material>(renderer.GetStencilPushMaterial());
    auto* pop = DereferenceAs<Material>(renderer.GetStencilPopMaterial());
    ASSERT_NE(push, nullptr);
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(push->GetHideFlags(), UI::kUIMaterialHideFlags);
    EXPECT_EQ(pop->GetHideFlags(), UI::kUIMaterialHideFlags);
    EXPECT_EQ(push->GetShader(), shader);
    EXPECT_EQ(FloatOf(*push, "_StencilOp"), 2.0f);
    EXPECT_EQ(FloatOf(*push, "_StencilReadMask"), c.pushRead);
    EXPECT_EQ(FloatOf(*push, "_StencilWriteMask"), c.pushWrite);
    EXPECT_EQ(FloatOf(*push, "_Stencil"), c.pushStencil);
    EXPECT_EQ(FloatOf(*pop, "_StencilOp"), 1.0f);
    // Checked on pop alone: undoing the mask must not write colour.
    EXPECT_EQ(FloatOf(*pop, "_ColorMask"), 0.0f);
    EXPECT_EQ(FloatOf(*pop, "_StencilReadMask"), c.popRead);
    EXPECT_EQ(FloatOf(*pop, "_StencilWriteMask"), c.popWrite);
    EXPECT_EQ(FloatOf(*pop, "_Stencil"), c.popStencil);
    // The source keeps its own values.
    EXPECT_EQ(FloatOf(*source, "_StencilOp"), 0.0f);

    // Clearing the mask flag destroys both.
    const int32_t pushID = push->GetInstanceID();
    // From here on push and pop point to destroyed materials. That is why the ID was saved first
    // and the check below searches by ID instead of following the pointer.
    renderer.SetMaskFlag(false);
    EXPECT_EQ(renderer.GetStencilPushMaterial(), 0);
    EXPECT_EQ(renderer.GetStencilPopMaterial(), 0);
    EXPECT_EQ(FindObjectInMemory(pushID), nullptr);
    // The renderer lets go of the source before the source is destroyed, and the shader goes last
    // because the materials are built on it.
    renderer.Clear();
    DestroyObjectChecked(source, false);
    DestroySingleObject(shader);
}

// Usable only as an input: NaN compares unequal to itself, so it could never stand in an expected
// column.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
// In the fractional row 2.75 is cut to 2 (binary 10), whose lowest clear bit is 1, giving 3. In
// the row for 40 (binary 101000) the lowest clear bit is also 1, giving 41: the bit chosen may lie
// below bits already set.
INSTANTIATE_TEST_SUITE_P(StencilValues, UIStencilTest,
                         ::testing::Values(StencilCase{0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
                                           StencilCase{1.0f, 1.0f, 2.0f, 3.0f, 3.0f, 2.0f, 3.0f},
                                           // Nested masks: the third and fourth levels take bits 4
                                           // and 8 above the references 3 and 7 they draw under.
                                           StencilCase{3.0f, 3.0f, 4.0f, 7.0f, 7.0f, 4.0f, 7.0f},
                                           StencilCase{7.0f, 7.0f, 8.0f, 15.0f, 15.0f, 8.0f, 15.0f},
                                           StencilCase{2.75f, 2.0f, 1.0f, 3.0f, 3.0f, 1.0f, 3.0f},
                                           // No bit below 0; a non-number is 0.
                                           StencilCase{-1.0f, -1.0f, 0.0f, -1.0f, -1.0f, 0.0f, -1.0f},
                                           StencilCase{40.0f, 40.0f, 1.0f, 41.0f, 41.0f, 1.0f, 41.0f},
                                           StencilCase{kNaN, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}));

// Checks the integer helpers at the ends of their ranges, where a signed shift or a plain
// float-to-int cast would be undefined in C++.
TEST(UIStencilBits, ShiftsStayDefined)
{
    EXPECT_EQ(UI::StencilBitFor(0), 1u);
    EXPECT_EQ(UI::StencilBitFor(255), 256u);
    // All 31 lower bits are set, so the free one is the top bit. It fits only an unsigned result,
    // hence the u suffixes.
    EXPECT_EQ(UI::StencilBitFor(INT32_MAX), 0x80000000u);
    EXPECT_EQ(UI::StencilBitFor(-1), 0u);
    // The lowest bit of INT32_MIN is clear, yet the answer is 0: the sign decides before any bit
    // is looked for.
    EXPECT_EQ(UI::StencilBitFor(INT32_MIN), 0u);
    // Fractions are cut toward zero, so -3.9 becomes -3 and not -4.
    EXPECT_EQ(UI::StencilValueFromFloat(3.9f), 3);
    EXPECT_EQ(UI::StencilValueFromFloat(-3.9f), -3);
    EXPECT_EQ(UI::StencilValueFromFloat(kNaN), 0);
    // Values beyond the int32_t range stop at its nearest end, infinity included.
    EXPECT_EQ(UI::StencilValueFromFloat(1e20f), INT32_MAX);
    EXPECT_EQ(UI::StencilValueFromFloat(-1e20f), INT32_MIN);
    EXPECT_EQ(UI::StencilValueFromFloat(std::numeric_limits<float>::infinity()), INT32_MAX);
}

TEST(UIStencilMaterials, ASourceWithoutAStencilOperationKeepsItsOwn)
{
    CanvasWorld world;
    GameObject& canvasObject = world.MakeObject("Canvas");
    world.AddCanvas(canvasObject, UI::ScreenSpaceOverlay);
    UI::CanvasRenderer& renderer = world.AddRenderer(world.MakeObject("Mask", &canvasObject));
    Shader* shader = CanvasTest::MakeShaderFromText(CanvasTest::StencilShaderText("Test/NoOp", 0.0f, false));
    Material* source = Material::CreateMaterial(shader, 0);
    ASSERT_FALSE(source->HasProperty(FastPropertyName("_StencilOp").index));
    // With the flag set first, there is nothing to derive from until SetMaterial, so both IDs must
    // still be 0.
    renderer.SetMaskFlag(true);
    // No material yet: no stencil materials.
    EXPECT_EQ(renderer.GetStencilPushMaterial(), 0);
    renderer.SetMaterial(source, nullptr);
    auto* push = DereferenceAs<Material>(renderer.GetStencilPushMaterial());
    ASSERT_NE(push, nullptr);
    EXPECT_FALSE(push->HasProperty(FastPropertyName("_StencilOp").index));
    // The source's "_Stencil" was never set by the test, so its starting value of 0 gives bit 1
    // and reference 1, although the shader has no "_StencilOp" to write.
    EXPECT_EQ(FloatOf(*push, "_Stencil"), 1.0f);

    // A changed material replaces both; the push and pop instructions take them.
    ASSERT_TRUE(renderer.AttachToCanvas(*renderer.GetCanvas(), false));
    // The second argument picks the handle: the first attach fills the one that carries the push,
    // this one the one that carries the pop.
    ASSERT_TRUE(renderer.AttachToCanvas(*renderer.GetCanvas(), true));
    Material* other = Material::CreateMaterial(shader, 0);
    // Taken before the material changes, since afterwards the renderer reports the new ID only.
    const int32_t oldPush = renderer.GetStencilPushMaterial();
    renderer.SetMaterial(other, nullptr);
    EXPECT_EQ(FindObjectInMemory(oldPush), nullptr);
    EXPECT_NE(renderer.GetStencilPushMaterial(), 0);
    // The instructions are read only after this copy, which brings the renderer's new material IDs
    // into them.
    CanvasWorld::Manager().CopyDirtyRenderers(*renderer.GetCanvas());
    EXPECT_EQ(renderer.GetFirstHandle().GetInstruction()->kind, kUIInstructionMaskPush);
    EXPECT_EQ(renderer.GetFirstHandle().GetInstruction()->material, renderer.GetStencilPushMaterial());
    EXPECT_EQ(renderer.GetSecondHandle().GetInstruction()->kind, kUIInstructionMaskPop);
    EXPECT_EQ(renderer.GetSecondHandle().GetInstruction()->material, renderer.GetStencilPopMaterial());
    EXPECT_EQ(renderer.GetSecondHandle().GetInstruction()->sortIndex, 0);
    // The mask flag is still set here, so this shows that Clear drops the stencil materials by
    // itself.
    renderer.Clear();
    EXPECT_EQ(renderer.GetStencilPushMaterial(), 0);
    DestroyObjectChecked(source, false);
    DestroyObjectChecked(other, false);
    DestroySingleObject(shader);
}

// Puts a fresh ScriptMapper in the manager slot for each test, so the default materials find just
// the shaders that the test adds.
class UIDefaultMaterialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CanvasTest::EnsureClassesRegistered();
        // Kept so that TearDown can put it back; the slot is shared by the whole process.
        m_Previous = ManagerPtrByIndex(kManagerIndexScriptMapper);
        m_Mapper = static_cast<ScriptMapper*>(
            Object::Produce(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrByIndex(kManagerIndexScriptMapper, m_Mapper);
    }
    void TearDown() override
    {
        // Must run while the test's mapper is still installed, since the getters may look a shader
        // up through it. Destroying the materials keeps them from outliving their shaders and
        // reaching the next test.
        for (Material* material : {UI::GetDefaultCanvasMaterial(), UI::GetDefaultCanvasTextMaterial()})
            if (material != nullptr)
                DestroySingleObject(material);
        // The slot is switched back before the mapper is destroyed, so it never refers to a dead
        // object.
        SetManagerPtrByIndex(kManagerIndexScriptMapper, m_Previous);
        DestroySingleObject(m_Mapper);
        for (Shader* shader : m_Shaders)
            DestroySingleObject(shader);
    }
    void AddShader(const char* name)
    {
        Shader* shader = CanvasTest::MakeShaderFromText(CanvasTest::StencilShaderText(name, 0.0f, true));
        m_Shaders.push_back(shader);
        // The mapper receives a reference by instance ID plus the lookup name; m_Shaders keeps the
        // pointer for TearDown.
        m_Mapper->AddShader(PPtr<Shader>(shader->GetInstanceID()), name);
    }

    // Declared first and so destroyed last: the device exists from before SetUp until after
    // TearDown.
    CanvasTest::DeviceScope m_Device;
    Object* m_Previous = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    std::vector<Shader*> m_Shaders;
};

TEST_F(UIDefaultMaterialTest, MadeOnceAndRetriedWhileTheShaderIsMissing)
{
    // A failed lookup must not be remembered: the same call succeeds below once the shader has
    // been added.
    EXPECT_EQ(UI::GetDefaultCanvasMaterial(), nullptr);
    EXPECT_EQ(UI::GetDefaultCanvasTextMaterial(), nullptr);
    AddShader("UI/Default");
    Material* first = UI::GetDefaultCanvasMaterial();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(UI::GetDefaultCanvasMaterial(), first);
    EXPECT_STREQ(first->GetName(), "Default UI Material");
    EXPECT_EQ(first->GetHideFlags(), 61);
    EXPECT_EQ(first->GetShader(), m_Shaders[0]);
    // The text material has a shader of its own, so adding "UI/Default" does not make it
    // available.
    EXPECT_EQ(UI::GetDefaultCanvasTextMaterial(), nullptr);
    AddShader("UI/Default Font");
    Material* text = UI::GetDefaultCanvasTextMaterial();
    ASSERT_NE(text, nullptr);
    EXPECT_NE(text, first);
    EXPECT_STREQ(text->GetName(), "Default Text Material");
    EXPECT_EQ(UI::GetDefaultCanvasTextMaterial(), text);
}
} // namespace
