// Sprite renderers on a recording device: defaults, the vertex colour rule, single draws with and
// without normals, batches of at most 2048 indices, the texture in the property block and the
// "m_Sprite" animation binding.
#include "Runtime/MeshRendering/SpriteRenderer.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Renderers/RendererScene.h"
#include "Runtime/GraphicsResources/Sprite.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/MeshRendering/tests/FakeBatchMesh.h"
#include "Runtime/MeshRendering/tests/MeshTestSupport.h"
#include "Runtime/MeshRendering/tests/StreamRecordingDevice.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/RectTransform.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/MaterialPropertyBlock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Keeps what Register passes in, so a test can call the binding the way an animation system would.
// The binding pointers are borrowed, not owned.
class FakeSpriteAnimation final : public IAnimation
{
public:
    void RegisterBinding(int classID, int bindingType, IAnimationBinding* binding) override
    {
        registrations.push_back({classID, bindingType, binding});
    }
    struct Registration
    {
        int classID;
        int bindingType;
        IAnimationBinding* binding;
    };
    std::vector<Registration> registrations;
};

// The cast is unchecked, so classID must be the ID of T. The caller has to destroy the object; the
// fixture does so for whatever is listed in m_Assets, and for m_Material separately.
template <class T> T* ProduceSpriteTestObject(int classID)
{
    return static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault));
}
} // namespace

// Runs each test against m_Device, which records draws and batches instead of rendering them.
// SetUp replaces two globals, the graphics device and the default sprite material, and TearDown
// puts the device back and clears the material. Renderers come from NewRenderer and sprites from
// NewSprite, which list them for destruction.
class SpriteRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MeshTest::EnsureClassesRegistered();
        // Null when no device is installed yet; TearDown hands back the same value.
        m_PreviousDevice = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
        m_Material = ProduceSpriteTestObject<Material>(Material::kClassID);
        m_Material->SetName("Sprites-Default.mat");
        // Must come before the first NewRenderer, since a new renderer is expected to start with
        // this material.
        SpriteRenderer::SetDefaultMaterial(m_Material);
    }
    void TearDown() override
    {
        // Renderers go first, then the scene's pending work is flushed, and only then are the
        // sprites and textures they showed destroyed.
        for (GameObject* gameObject : m_GameObjects)
            DestroyObjectChecked(gameObject, false);
        Renderer::UpdatePendingRenderers();
        GetRendererScene().ApplyPendingRemovals();
        for (Object* object : m_Assets)
            DestroySingleObject(object);
        // Cleared before the material is destroyed, so the static setting never refers to a dead
        // object.
        SpriteRenderer::SetDefaultMaterial(nullptr);
        DestroySingleObject(m_Material);
        // Last, so that everything above is destroyed with the recording device still installed.
        // That device is a member of the fixture and dies with it, so it must not stay current.
        SetGfxDevice(m_PreviousDevice);
    }

    SpriteRenderer* NewRenderer()
    {
        m_GameObjects.push_back(CreateGameObject("Sprite", 1, 0, "Transform", nullptr));
        std::string error;
        Component* component =
            AddComponentChecked(*m_GameObjects.back(), SpriteRenderer::kClassID, nullptr, nullptr, &error);
        // A failed add is reported with its error text but does not stop the test; the caller then
        // receives null.
        EXPECT_NE(component, nullptr) << error;
        return static_cast<SpriteRenderer*>(component);
    }

    // A full-rectangle sprite (4 vertices, 6 indices) of a new width x height texture.
    Sprite* NewSprite(int width, int height)
    {
        auto* texture = ProduceSpriteTestObject<Texture2D>(Texture2D::kClassID);
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, 0));
        auto* sprite = ProduceSpriteTestObject<Sprite>(Sprite::kClassID);
        sprite->Initialize(texture, Rectf(0, 0, float(width), float(height)), Vector2f(0.5f, 0.5f), 100, 0,
                           kSpriteMeshFullRect, Vector4f(0, 0, 0, 0));
        // TearDown walks m_Assets from the front, so listing the sprite first destroys it before
        // the texture it uses.
        m_Assets.push_back(sprite);
        m_Assets.push_back(texture);
        return sprite;
    }

    // count items of one renderer showing a new 16 x 16 sprite.
    std::vector<BatchInstanceData> Items(SpriteRenderer& renderer, size_t count)
    {
        // All items point to the same renderer and hence the same sprite and texture, so nothing
        // but the index limit can split the batch. The items hold a plain pointer, so the renderer
        // must outlive them.
        renderer.SetSprite(PPtr<Sprite>(NewSprite(16, 16)->GetInstanceID()));
        std::vector<BatchInstanceData> items(count);
        for (BatchInstanceData& item : items)
        {
            item.node = &renderer;
            item.worldMatrix.SetIdentity();
        }
        return items;
    }

    StreamRecordingDevice m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
    Material* m_Material = nullptr;
    std::vector<GameObject*> m_GameObjects;
    std::vector<Object*> m_Assets;
};

// The material is compared by instance ID with the one SetUp installed, so this also shows that
// the default is picked up when the component is added.
TEST_F(SpriteRendererTest, ANewRendererIsWhiteWithoutShadowsAndHasTheDefaultMaterial)
{
    SpriteRenderer* renderer = NewRenderer();
    EXPECT_EQ(renderer->GetColor(), ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(renderer->GetCastShadows(), 0);
    EXPECT_FALSE(renderer->GetReceiveShadows());
    ASSERT_EQ(renderer->GetMaterialCount(), 1);
    EXPECT_EQ(renderer->GetMaterial(0).GetInstanceID(), m_Material->GetInstanceID());
    EXPECT_STREQ(m_Material->GetName(), "Sprites-Default.mat");
}

// Channels are clamped to 0..1, converted from sRGB if linear is set, then scaled by 255 and
// rounded. Alpha is never converted. In linear space 0.5 becomes about 0.214, and 0.214 * 255 =
// 54.6 gives 55, while alpha 0.5 gives 128. Without conversion, 0.02 * 255 = 5.1 gives 5; with it,
// 0.02 falls to about 0.0015 and rounds to 0.
TEST(SpriteVertexColorTest, GreyIsConvertedInLinearSpaceOnly)
{
    struct Case
    {
        ColorRGBAf color;
        bool linear;
        ColorRGBA32 expected;
    };
    const Case cases[] = {
        {ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), true, ColorRGBA32(55, 55, 55, 128)},
        {ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), false, ColorRGBA32(128, 128, 128, 128)},
        {ColorRGBAf(-1.0f, 2.0f, 0.02f, 1.0f), false, ColorRGBA32(0, 255, 5, 255)},
        {ColorRGBAf(0.02f, 1.0f, 2.0f, 0.0f), true, ColorRGBA32(0, 255, 255, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColorRGBA32::FromUInt32(SpriteRenderer::PackVertexColor(c.color, c.linear)), c.expected)
            << c.color.r << " linear " << c.linear;
}

TEST_F(SpriteRendererTest, RunsOfSpritesBatchUpTo2048Indices)
{
    struct Case
    {
        size_t sprites;
        std::vector<size_t> batchIndices;
    };
    // A sprite has 6 indices and is never split between batches. 2048 / 6 leaves room for 341
    // whole sprites, or 2046 indices; of 400 sprites the other 59 follow with 354.
    const Case cases[] = {{3, {18}}, {400, {2046, 354}}};
    for (const Case& c : cases)
    {
        // The device keeps recording across cases, so batches of the previous case must be dropped
        // before counting.
        m_Device.m_Batches.clear();
        SpriteRenderer* renderer = NewRenderer();
        std::vector<BatchInstanceData> items = Items(*renderer, c.sprites);
        renderer->RenderMultiple(items.data(), items.size(), PassChannels(0x0D), true);
        std::vector<size_t> indices;
        for (const RecordedBatch& batch : m_Device.m_Batches)
            indices.push_back(batch.indices.size());
        EXPECT_EQ(indices, c.batchIndices) << c.sprites << " sprites";
        // Stamped, so its destruction would wait for a threaded device to pass the batch.
        EXPECT_TRUE(DereferenceAs<Sprite>(renderer->GetSprite().GetInstanceID())->IsUsedByBatch());
        EXPECT_TRUE(m_Device.m_DrawCalls.empty());
    }
}

// Setting a sprite creates the property block and writes the texture's values into it; setting the
// same one again must do no work.
TEST_F(SpriteRendererTest, TheTextureGoesIntoThePropertyBlockOnceASpriteIsSet)
{
    SpriteRenderer* renderer = NewRenderer();
    Sprite* sprite = NewSprite(64, 32);
    renderer->SetSprite(PPtr<Sprite>(sprite->GetInstanceID()));
    MaterialPropertyBlock* block = renderer->GetPropertyBlock();
    ASSERT_NE(block, nullptr);
    const FastPropertyName texelSize("_MainTex_TexelSize");
    const float* values = block->GetVector(texelSize.index);
    ASSERT_NE(values, nullptr);
    // The order is 1 / width, 1 / height, width, height. The texture is deliberately not square,
    // so swapped axes would show.
    EXPECT_FLOAT_EQ(values[0], 1.0f / 64.0f);
    EXPECT_FLOAT_EQ(values[1], 1.0f / 32.0f);
    EXPECT_FLOAT_EQ(values[2], 64.0f);
    EXPECT_FLOAT_EQ(values[3], 32.0f);

    // The same sprite again leaves the block alone: a value written behind its back stays.
    const uint32_t hash = block->GetHash();
    // No texture size gives 9 in the first component, so a rewrite by the second SetSprite would
    // be noticed: it would bring back 1/64. The hash was read before the marker went in and must
    // still match, so it is expected not to depend on the vector's value.
    const float marker[4] = {9, 9, 9, 9};
    block->SetVector(texelSize.index, marker);
    renderer->SetSprite(PPtr<Sprite>(sprite->GetInstanceID()));
    EXPECT_EQ(block->GetVector(texelSize.index)[0], 9.0f);
    EXPECT_EQ(block->GetHash(), hash);
}

// Checks the raw bytes of the vertex stream: the normal fills bytes 12 to 23 and the tangent 36 to
// 51, the end of the 52-byte vertex.
TEST_F(SpriteRendererTest, ASingleDrawCarriesTheFlatNormalAndTangentWhenThePassReadsThem)
{
    SpriteRenderer* renderer = NewRenderer();
    renderer->SetSprite(PPtr<Sprite>(NewSprite(16, 16)->GetInstanceID()));
    renderer->Render(0, PassChannels(0x0D | 0x82));
    ASSERT_EQ(m_Device.m_Draws.size(), 1u);
    const RecordedDraw& draw = m_Device.m_Draws[0];
    ASSERT_EQ(draw.stride, 52u);
    ASSERT_GE(draw.vertices.size(), 52u);
    float normal[3];
    float tangent[4];
    // Copied out because the recorded stream is plain bytes with no promise of float alignment.
    std::memcpy(normal, draw.vertices.data() + 12, sizeof(normal));
    std::memcpy(tangent, draw.vertices.data() + 36, sizeof(tangent));
    EXPECT_EQ(Vector3f(normal[0], normal[1], normal[2]), Vector3f(0, 0, -1));
    EXPECT_EQ(Vector4f(tangent[0], tangent[1], tangent[2], tangent[3]), Vector4f(1, 0, 0, -1));
    EXPECT_EQ(draw.indices.size(), 6u);

    // Drops the first renderer's draw, so that the final check sees only what the renderer without
    // a sprite did.
    m_Device.m_Draws.clear();
    SpriteRenderer* empty = NewRenderer();
    empty->Render(0, PassChannels(0x0D));
    EXPECT_TRUE(m_Device.m_Draws.empty()) << "no sprite, no draw";
}

// The first half checks which property names are accepted, the second drives the registered
// binding through bind, set and get. The boolean argument tells object curves from float curves:
// "m_Sprite" is accepted only with true, and the colour names are refused.
TEST_F(SpriteRendererTest, OnlyObjectCurvesOnTheSpriteBindAndTheySwapTheSprite)
{
    SpriteRendererAnimationBinding binding;
    GenericBinding out;
    // out is filled here and passed to BindValue further down, so this call has to succeed for the
    // later steps to mean anything.
    EXPECT_TRUE(binding.GenerateBinding("m_Sprite", true, out));
    EXPECT_EQ(out.attribute, 0u);
    EXPECT_FALSE(binding.GenerateBinding("m_Sprite", false, out));
    EXPECT_FALSE(binding.GenerateBinding("m_Color", true, out));
    EXPECT_FALSE(binding.GenerateBinding("m_Color.r", false, out));

    FakeSpriteAnimation animation;
    SpriteRendererAnimationBinding::Register(&animation);
    ASSERT_EQ(animation.registrations.size(), 1u);
    EXPECT_EQ(animation.registrations[0].classID, 212);
    EXPECT_EQ(animation.registrations[0].bindingType, 23);
    SpriteRenderer* renderer = NewRenderer();
    BoundCurve bound;
    // From here on the test uses the binding that Register handed over rather than the local one,
    // as that is the object an animation would call.
    IAnimationBinding& registered = *animation.registrations[0].binding;
    EXPECT_EQ(registered.BindValue(*renderer, out, bound), 213);
    // The target is set by hand; the set and get calls below reach the renderer through it.
    bound.target = renderer;
    const int32_t spriteID = NewSprite(8, 8)->GetInstanceID();
    registered.SetPPtrValue(bound, spriteID);
    EXPECT_EQ(renderer->GetSprite().GetInstanceID(), spriteID);
    EXPECT_EQ(registered.GetPPtrValue(bound), spriteID);
    // The renderer had no sprite before, so a block here shows that the animated swap also updates
    // the texture values, as SetSprite does.
    EXPECT_NE(renderer->GetPropertyBlock(), nullptr);
    // Ends the registration only after the last use of the registered reference.
    SpriteRendererAnimationBinding::Cleanup();
}

// A RectTransform added beside a sprite renderer takes the sprite's size in units and puts its
// pivot where the sprite's own pivot is; without a sprite it is one unit square; without a sprite
// renderer it keeps its defaults.
TEST_F(SpriteRendererTest, ARectTransformAddedBesideTheRendererIsSizedFromTheSprite)
{
    // The class's start-up installs the sizing (this program runs no class start-up).
    SpriteRenderer::InitializeClass();
    struct Case
    {
        const char* name;
        bool renderer;
        bool sprite;
        Vector2f size;
        Vector2f pivot;
    };
    // The sprite is 32 x 64 pixels at 100 pixels per unit, so its size is 32 / 100 = 0.32 by 64 /
    // 100 = 0.64. Its pivot is off centre on both axes, which tells it apart from the 0.5, 0.5 of
    // the other two cases.
    const Case cases[] = {
        {"sprite", true, true, Vector2f(0.32f, 0.64f), Vector2f(0.25f, 1.0f)},
        {"no sprite", true, false, Vector2f(1.0f, 1.0f), Vector2f(0.5f, 0.5f)},
        {"no renderer", false, false, Vector2f(100.0f, 100.0f), Vector2f(0.5f, 0.5f)},
    };
    for (const Case& c : cases)
    {
        // Names the case in each failure, including those raised inside NewRenderer.
        SCOPED_TRACE(c.name);
        GameObject* gameObject = nullptr;
        if (c.renderer)
        {
            SpriteRenderer* renderer = NewRenderer();
            gameObject = renderer->GetGameObjectPtr();
            if (c.sprite)
            {
                auto* texture = ProduceSpriteTestObject<Texture2D>(Texture2D::kClassID);
                ASSERT_TRUE(texture->InitTexture(32, 64, kTexFormatRGBA32, 0, 1, 0));
                auto* sprite = ProduceSpriteTestObject<Sprite>(Sprite::kClassID);
                sprite->Initialize(texture, Rectf(0, 0, 32, 64), Vector2f(0.25f, 1.0f), 100, 0, kSpriteMeshFullRect,
                                   Vector4f(0, 0, 0, 0));
                m_Assets.push_back(sprite);
                m_Assets.push_back(texture);
                // The sprite must be in place before the RectTransform is added, because the size
                // is taken at that moment.
                renderer->SetSprite(PPtr<Sprite>(sprite->GetInstanceID()));
            }
        }
        else
        {
            // Listed like the renderers' game objects so that TearDown destroys it as well.
            m_GameObjects.push_back(CreateGameObject("Plain", 1, 0, "Transform", nullptr));
            gameObject = m_GameObjects.back();
        }
        std::string error;
        // dynamic_cast gives null both for a failed add and for a component of another type, so
        // the assertion covers the two together.
        auto* rect = dynamic_cast<RectTransform*>(
            AddComponentChecked(*gameObject, RectTransform::kClassID, nullptr, nullptr, &error));
        ASSERT_NE(rect, nullptr) << error;
        EXPECT_NEAR(rect->GetSizeDelta().x, c.size.x, 1e-5f);
        EXPECT_NEAR(rect->GetSizeDelta().y, c.size.y, 1e-5f);
        EXPECT_NEAR(rect->GetPivot().x, c.pivot.x, 1e-5f);
        EXPECT_NEAR(rect->GetPivot().y, c.pivot.y, 1e-5f);
    }
    // Pairs with InitializeClass above, so the sizing does not stay installed for tests that run
    // later.
    SpriteRenderer::CleanupClass();
}
