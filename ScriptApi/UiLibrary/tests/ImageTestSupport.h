#pragma once
// Images on a canvas, for the image tests: a sprite and an image described by numbers, made as
// engine objects (a texture holding exactly the sprite's visible pixels, the sprite over it, an
// image object with a rect transform and a canvas renderer under an overlay canvas), and the
// vertices the image hands to its canvas renderer after a canvas update.

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/UiLibrary/tests/UiScriptTestSupport.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/Sprite.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/RectTransform.h"
#include "Runtime/TextAndCanvas/Canvas.h"
#include "Runtime/TextAndCanvas/CanvasRenderer.h"
#include "Runtime/TextAndCanvas/UIInternalCalls.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/SpriteInternalCalls.h"
#include "ScriptApi/TextureInternalCalls.h"
#include "ScriptApi/TexturePixelInternalCalls.h"
#include "ScriptApi/TransformInternalCalls.h"
#include "ScriptApi/UiLibrary/UI/CanvasUpdateRegistry.h"
#include "ScriptApi/UiLibrary/UI/Image.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"
#include "ScriptApi/ValueTypeInternalCalls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace ImageTest
{
using OrvexEngine::Rect;
// Aliased: the name would clash with the engine's UIVertex in a batch.
using UiVertex = OrvexEngine::UIVertex;
using OrvexEngine::Vector2;
using OrvexEngine::Vector4;
using OrvexEngine::UI::Image;
using OrvexEngine::UI::ImageFillMethod;
using OrvexEngine::UI::ImageType;

// A sprite whose texture holds exactly its visible pixels: the sprite's rect less the padding.
struct SpriteShape
{
    float width = 64, height = 64;
    Vector4 border{0, 0, 0, 0};  // pixels: left, bottom, right, top
    Vector4 padding{0, 0, 0, 0}; // pixels cut off by packing
    float pixelsPerUnit = 100;   // the canvas has 100 reference pixels per unit
};

// The image's rect is (-pivot.x * width, -pivot.y * height, width, height), as a rect transform
// with equal anchors makes it.
struct ImageShape
{
    ImageType type = ImageType::Simple;
    Rect rect{0, 0, 100, 100};
    Vector2 pivot{0.0f, 0.0f};
    bool preserveAspect = false;
    bool fillCenter = true;
    ImageFillMethod fillMethod = ImageFillMethod::Radial360;
    float fillAmount = 1.0f;
    bool fillClockwise = true;
    int32_t fillOrigin = 0;
};

class ImageFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Textures keep their sizes, so that UVs are the sprite's own fractions.
        m_SavedCaps = GetGraphicsCaps();
        GetGraphicsCaps().npotSupport = 2;
        GetGraphicsCaps().maxTextureSize = 4096;
        LoadUiLibraryScripts();
        RegisterUIInternalCalls();
        RegisterSpriteInternalCalls();
        RegisterTextureInternalCalls();
        RegisterTexturePixelInternalCalls();
        m_World = std::make_unique<RecordingScripts::RecordingWorld>();
        OrvexEngine::UI::CanvasUpdateRegistry::get_instance();
        Update();
    }
    void TearDown() override
    {
        Update();
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (::Object* object = FindObjectInMemory(*it))
                DestroyObjectChecked(object, false);
        m_World.reset();
        GetGraphicsCaps() = m_SavedCaps;
    }

    static void Update() { OrvexEngine::Canvas::ForceUpdateCanvases(); }

    ::GameObject& Made(const char* name, ::GameObject* parent, const char* component)
    {
        ::GameObject* made = CreateGameObject(name, 1, 0, "RectTransform", component, nullptr);
        m_Made.push_back(made->GetInstanceID());
        if (parent != nullptr)
            made->GetTransform().SetParent(&parent->GetTransform());
        return *made;
    }
    template <typename T> T* Track(T* object)
    {
        m_Made.push_back(object->GetInstanceID());
        return object;
    }

    // An overlay canvas to draw on (made on first use).
    ::GameObject& CanvasObject()
    {
        if (m_Canvas == nullptr)
            m_Canvas = &Made("Canvas", nullptr, "Canvas");
        return *m_Canvas;
    }

    // A texture of w x h RGBA pixels (white unless given), readable.
    ::Texture2D* MakeTexture(int w, int h, const std::vector<ColorRGBA32>* pixels = nullptr)
    {
        auto* texture = Track(static_cast<::Texture2D*>(
            Object::Produce(::Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault)));
        texture->Reset();
        EXPECT_TRUE(texture->InitTexture(w, h, kTexFormatRGBA32, 0, 1, 0));
        std::vector<ColorRGBA32> white(size_t(w * h), ColorRGBA32(255, 255, 255, 255));
        texture->SetPixels32(0, pixels != nullptr ? pixels->data() : white.data(), w * h);
        return texture;
    }

    ::Sprite* MakeSprite(const SpriteShape& shape, ::Texture2D* texture = nullptr)
    {
        const int textureW = int(shape.width - shape.padding.x - shape.padding.z);
        const int textureH = int(shape.height - shape.padding.y - shape.padding.w);
        if (texture == nullptr)
            texture = MakeTexture(std::max(textureW, 1), std::max(textureH, 1));
        auto* sprite =
            Track(static_cast<::Sprite*>(Object::Produce(::Sprite::kClassID, 0, kMemBaseObject, kCreateObjectDefault)));
        sprite->Reset();
        const Vector4f border(shape.border.x, shape.border.y, shape.border.z, shape.border.w);
        EXPECT_TRUE(sprite->Initialize(texture, Rectf(0, 0, float(textureW), float(textureH)), Vector2f(0.5f, 0.5f),
                                       shape.pixelsPerUnit, 0, kSpriteMeshFullRect, border));
        // Packed as a packer leaves it: the rect is the whole sprite, the texture rectangle its
        // visible part (the rect is set after Initialize, which wants it inside the texture).
        SpriteRenderData& rd = sprite->GetRenderData();
        rd.textureRect = Rectf(0, 0, float(textureW), float(textureH));
        rd.textureRectOffset = Vector2f(shape.padding.x, shape.padding.y);
        const_cast<Rectf&>(sprite->GetRect()) = Rectf(0, 0, shape.width, shape.height);
        return sprite;
    }

    // An image on the canvas with the shape's rect and settings, and the sprite when given.
    Image* MakeImage(const ImageShape& shape, ::Sprite* sprite)
    {
        ::GameObject& object = Made("Image", &CanvasObject(), "CanvasRenderer");
        auto& rect = static_cast<::RectTransform&>(object.GetTransform());
        rect.SetAnchorMin(Vector2f(0.5f, 0.5f));
        rect.SetAnchorMax(Vector2f(0.5f, 0.5f));
        rect.SetPivot(Vector2f(shape.pivot.x, shape.pivot.y));
        rect.SetSizeDelta(Vector2f(shape.rect.get_width(), shape.rect.get_height()));
        rect.SetAnchoredPosition(Vector2f(0, 0));
        ::MonoBehaviour& native = m_World->AddBehaviour(object, Managed::ClassOf<Image>(), "", true);
        auto* image = static_cast<Image*>(ScriptingWrapperFor(&native));
        image->set_type(shape.type);
        image->set_preserveAspect(shape.preserveAspect);
        image->set_fillCenter(shape.fillCenter);
        image->set_fillMethod(shape.fillMethod);
        image->set_fillAmount(shape.fillAmount);
        image->set_fillClockwise(shape.fillClockwise);
        image->set_fillOrigin(shape.fillOrigin);
        if (sprite != nullptr)
            image->set_sprite(static_cast<OrvexEngine::Sprite*>(ScriptingWrapperFor(sprite)));
        m_Images.push_back({image, &object});
        return image;
    }

    ::GameObject& NativeOf(Image* image)
    {
        for (const auto& [made, object] : m_Images)
            if (made == image)
                return *object;
        ADD_FAILURE() << "not an image of this test";
        return *m_Canvas;
    }

    // What the image's canvas renderer holds now.
    std::vector<UiVertex> RendererVertices(Image* image)
    {
        auto* renderer = NativeOf(image).QueryComponent<UI::CanvasRenderer>();
        std::vector<UiVertex> vertices(renderer->GetVertexCount());
        if (!vertices.empty())
            std::memcpy(vertices.data(), renderer->GetVertices(), vertices.size() * sizeof(UiVertex));
        return vertices;
    }

    // The image drawn: made, the canvas updated, the renderer's vertices read.
    std::vector<UiVertex> Draw(const SpriteShape& sprite, const ImageShape& image)
    {
        Image* made = MakeImage(image, MakeSprite(sprite));
        Update();
        return RendererVertices(made);
    }

    std::unique_ptr<RecordingScripts::RecordingWorld> m_World;
    GraphicsCaps m_SavedCaps;
    std::vector<int> m_Made;
    ::GameObject* m_Canvas = nullptr;
    std::vector<std::pair<Image*, ::GameObject*>> m_Images;
};
} // namespace ImageTest
