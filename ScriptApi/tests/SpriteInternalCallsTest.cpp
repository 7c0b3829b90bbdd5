/*
 * Calls the sprite natives through the names scripts resolve, then checks what they return, write
 * through result pointers or raise. SetUp registers the texture and sprite calls and installs the
 * manager hooks before any wrapper is made. NewTexture and Create then build objects through those
 * same calls and record their wrappers in m_Wrappers. TearDown walks that list to destroy the
 * engine objects while the hooks are still installed, and removes the hooks last.
 */
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Sprite.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Log.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/SpriteInternalCalls.h"
#include "ScriptApi/TextureInternalCalls.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
using Wrapper = ScriptingObjectPtr;
using CreateSprite = Wrapper(Wrapper, Rectf*, Vector2f*, float, uint32_t, int32_t, Vector4f*);

// Set once by the first SetUp. It sits at file scope because the engineImage hook is a lambda
// without captures and has to read it from here.
ScriptingImagePtr g_SpriteEngineImage = nullptr;

// Knows only the two engine classes these tests create; any other class ID gives null.
ScriptingClassPtr SpriteClassForClassID(int classID)
{
    if (classID == Texture2D::kClassID)
        return Managed::ClassOf<OrvexEngine::Texture2D>();
    return classID == Sprite::kClassID ? Managed::ClassOf<OrvexEngine::Sprite>() : nullptr;
}

class SpriteInternalCallsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The static local runs this lambda once per process, so class registration is not
        // repeated for each test, while the calls and hooks below are set every time. The image is
        // read from a registered class, so it has to come after both registrations.
        static const bool ready = [] {
            EnsureBridgeEngineClasses();
            RegisterScriptApiClasses();
            g_SpriteEngineImage = ScriptingClassGetImage(Managed::ClassOf<OrvexEngine::OrvexException>());
            return true;
        }();
        (void)ready;
        RegisterTextureInternalCalls();
        RegisterSpriteInternalCalls();
        ScriptingManagerHooks hooks{};
        hooks.classForClassID = &SpriteClassForClassID;
        hooks.parentClassID = &SuperClassIDOf;
        hooks.engineImage = [] { return g_SpriteEngineImage; };
        SetScriptingManagerHooks(&hooks);
    }
    void TearDown() override
    {
        // The null check skips a wrapper with no engine object behind it, since a test may destroy
        // one itself before TearDown runs.
        for (Wrapper wrapper : m_Wrappers)
            if (Object* object = static_cast<Object*>(GetCachedNativePointer(wrapper)))
                DestroyObjectChecked(object, false);
        SetScriptingManagerHooks(nullptr);
    }

    Wrapper NewTexture(int32_t width, int32_t height)
    {
        Wrapper wrapper = ScriptingObjectNew(Managed::ClassOf<OrvexEngine::Texture2D>());
        m_Wrappers.push_back(wrapper);
        ResolveInternalCall<void(Wrapper, int32_t, int32_t, int32_t, bool, bool, intptr_t)>(
            "OrvexEngine.Texture2D::Internal_Create")(wrapper, width, height, kTexFormatRGBA32, false, false, 0);
        return wrapper;
    }
    // Fixes the pivot at the centre and 100 pixels per unit, so tests vary only texture, rectangle
    // and border. The structs go by address, which is why they are taken by value here. A null
    // result is returned but not recorded.
    Wrapper Create(Wrapper texture, Rectf rect, Vector4f border)
    {
        Vector2f pivot(0.5f, 0.5f);
        Wrapper sprite = ResolveInternalCall<CreateSprite>("OrvexEngine.Sprite::INTERNAL_CALL_Create")(
            texture, &rect, &pivot, 100.0f, 0, 0, &border);
        if (sprite != nullptr)
            m_Wrappers.push_back(sprite);
        return sprite;
    }

    std::vector<Wrapper> m_Wrappers;
};

TEST_F(SpriteInternalCallsTest, CreateMakesARuntimeSpriteTheGettersRead)
{
    Wrapper texture = NewTexture(64, 64);
    Wrapper wrapper = Create(texture, Rectf(0, 0, 32, 16), Vector4f(2, 3, 4, 5));
    ASSERT_NE(wrapper, nullptr);
    Sprite* sprite = static_cast<Sprite*>(GetCachedNativePointer(wrapper));
    ASSERT_NE(sprite, nullptr);
    // The sprite is expected to have a negative instance ID, a four-vertex mesh and UVs already
    // computed when Create returns.
    EXPECT_LT(sprite->GetInstanceID(), 0);
    EXPECT_EQ(sprite->GetRenderData().vertices.size(), 4u);
    EXPECT_FALSE(sprite->GetRenderData().uvsDirty);

    Rectf rect;
    ResolveInternalCall<void(Rectf*, Wrapper)>("OrvexEngine.Sprite::get_rect")(&rect, wrapper);
    EXPECT_EQ(rect, Rectf(0, 0, 32, 16));
    Vector4f border;
    ResolveInternalCall<void(Vector4f*, Wrapper)>("OrvexEngine.Sprite::get_border")(&border, wrapper);
    EXPECT_EQ(border.w, 5.0f);
    EXPECT_EQ(ResolveInternalCall<float(Wrapper)>("OrvexEngine.Sprite::get_pixelsPerUnit")(wrapper), 100.0f);
    EXPECT_EQ(ResolveInternalCall<Wrapper(Wrapper)>("OrvexEngine.Sprite::get_texture")(wrapper), texture);

    Vector2f minSize;
    ResolveInternalCall<void(Wrapper, Vector2f*)>("OrvexEngine.Sprites.DataUtility::Internal_GetMinSize")(wrapper,
                                                                                                        &minSize);
    // The minimum size is the sum of opposite borders: 2 + 4 = 6 across and 3 + 5 = 8 down.
    EXPECT_EQ(minSize.x, 6.0f);
    EXPECT_EQ(minSize.y, 8.0f);
    Vector4f outer;
    ResolveInternalCall<void(Vector4f*, Wrapper)>("OrvexEngine.Sprites.DataUtility::GetOuterUV")(&outer, wrapper);
    // The rectangle's far corner as a fraction of the 64 by 64 texture: 32 / 64 = 0.5 and 16 / 64
    // = 0.25. The inner rectangle checked next starts at the left border, 2 / 64.
    EXPECT_FLOAT_EQ(outer.z, 0.5f);
    EXPECT_FLOAT_EQ(outer.w, 0.25f);
    Vector4f inner, padding;
    ResolveInternalCall<void(Vector4f*, Wrapper)>("OrvexEngine.Sprites.DataUtility::GetInnerUV")(&inner, wrapper);
    EXPECT_FLOAT_EQ(inner.x, 2.0f / 64);
    ResolveInternalCall<void(Vector4f*, Wrapper)>("OrvexEngine.Sprites.DataUtility::GetPadding")(&padding, wrapper);
    EXPECT_EQ(padding.z, 0.0f);
}

TEST_F(SpriteInternalCallsTest, CreateWithoutATextureGivesNull)
{
    const size_t liveBefore = GetLiveObjectCount();
    EXPECT_EQ(Create(nullptr, Rectf(0, 0, 4, 4), Vector4f(0, 0, 0, 0)), nullptr);
    // A wrapper whose engine object was destroyed.
    Wrapper texture = NewTexture(4, 4);
    DestroyObjectChecked(static_cast<Object*>(GetCachedNativePointer(texture)), false);
    const size_t liveWithout = GetLiveObjectCount();
    EXPECT_EQ(Create(texture, Rectf(0, 0, 4, 4), Vector4f(0, 0, 0, 0)), nullptr);
    // A refused Create must not leave a half-made sprite behind, so the live count has to match
    // the one taken just before it.
    EXPECT_EQ(GetLiveObjectCount(), liveWithout);
    EXPECT_LE(liveWithout, liveBefore + 1);
}

// Sets the packing bits straight on the render data, so no packed atlas is needed. The call raises
// only when the packed bit is set without the rectangle bit; the tight mesh bit does not change
// that, and bits of 0 read normally.
TEST_F(SpriteInternalCallsTest, TextureRectOfATightlyPackedSpriteRaises)
{
    Wrapper wrapper = Create(NewTexture(16, 16), Rectf(0, 0, 16, 16), Vector4f(0, 0, 0, 0));
    Sprite* sprite = static_cast<Sprite*>(GetCachedNativePointer(wrapper));
    auto* textureRect = ResolveInternalCall<void(Rectf*, Wrapper)>("OrvexEngine.Sprite::get_textureRect");
    struct Case
    {
        uint32_t bits;
        bool raises;
    };
    for (const Case& c : {Case{0, false}, Case{kSpritePacked, true}, Case{kSpritePacked | kSpriteRectanglePacking, false},
                          Case{kSpritePacked | kSpriteTightMesh, true}})
    {
        SCOPED_TRACE(c.bits);
        sprite->GetRenderData().settingsRaw = c.bits;
        // The -1 values show whether the native wrote its result: they must survive a raise and be
        // replaced by the full rectangle otherwise.
        Rectf rect(-1, -1, -1, -1);
        const Raised raised = CatchRaise([&] { textureRect(&rect, wrapper); });
        EXPECT_EQ(raised.raised, c.raises);
        if (c.raises)
        {
            EXPECT_EQ(raised.className, "OrvexException");
            EXPECT_EQ(raised.message, "Sprite is not rectangle-packed. TextureRect is invalid.");
            EXPECT_EQ(rect.x, -1.0f);
        }
        else
            EXPECT_EQ(rect, Rectf(0, 0, 16, 16));
    }
}

TEST_F(SpriteInternalCallsTest, ANullSpriteRaisesNullReference)
{
    Vector2f minSize;
    // The raise has to happen inside the lambda for CatchRaise to record it, so the native is both
    // resolved and called there.
    const Raised raised = CatchRaise([&] {
        ResolveInternalCall<void(Wrapper, Vector2f*)>("OrvexEngine.Sprites.DataUtility::Internal_GetMinSize")(nullptr,
                                                                                                            &minSize);
    });
    EXPECT_EQ(raised.className, "NullReferenceException");
}
} // namespace
