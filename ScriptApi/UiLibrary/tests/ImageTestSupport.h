#pragma once
// A sprite and an image described by numbers, and a fixture that draws the image and returns the
// vertices it produced.

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/UiLibrary/UI/ImageGeometry.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

#include <gtest/gtest.h>

#include <vector>

namespace ImageTest
{
using OrvexEngine::Rect;
using OrvexEngine::UIVertex;
using OrvexEngine::Vector2;
using OrvexEngine::Vector4;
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

struct ImageShape
{
    ImageType type = ImageType::Simple;
    Rect rect{0, 0, 100, 100};
    Vector2 pivot{0.5f, 0.5f};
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
    void SetUp() override { RegisterUiLibraryClasses(); }

    std::vector<UIVertex> Draw(const SpriteShape& sprite, const ImageShape& image)
    {
        using namespace OrvexEngine::UI;
        const float textureW = sprite.width - sprite.padding.x - sprite.padding.z;
        const float textureH = sprite.height - sprite.padding.y - sprite.padding.w;
        ImageSpriteData data;
        data.present = true;
        data.size = Vector2(sprite.width, sprite.height);
        data.outerUV = Vector4(0, 0, 1, 1);
        const Vector4& b = sprite.border;
        const Vector4& p = sprite.padding;
        data.innerUV = Vector4((b.x - p.x) / textureW, (b.y - p.y) / textureH, (textureW - (b.z - p.z)) / textureW,
                               (textureH - (b.w - p.w)) / textureH);
        data.padding = p;
        data.border = b;
        ImageMeshSettings settings;
        settings.rect = image.rect;
        settings.pivot = image.pivot;
        settings.pixelsPerUnit = sprite.pixelsPerUnit / 100.0f;
        settings.type = image.type;
        settings.preserveAspect = image.preserveAspect;
        settings.fillCenter = image.fillCenter;
        settings.fillMethod = image.fillMethod;
        settings.fillAmount = image.fillAmount;
        settings.fillClockwise = image.fillClockwise;
        settings.fillOrigin = image.fillOrigin;
        auto* list = static_cast<Managed::List<UIVertex>*>(
            Managed::ListNew(Managed::ClassOf<Managed::List<UIVertex>>(), 300));
        ImageGeometry::Generate(settings, data, list);
        std::vector<UIVertex> vertices;
        for (int32_t i = 0; i < list->m_Size; ++i)
            vertices.push_back(*static_cast<UIVertex*>(Managed::ListElementAddress(list, i)));
        return vertices;
    }
};
} // namespace ImageTest
