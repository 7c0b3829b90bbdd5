/*
 * Keeps a layer's geometry in points and derives its pixel size on demand, next to a registry of
 * layer classes by name. Frame and bounds share one size, so the frame is put together from the
 * position and the bounds. Setters call GeometryChanged after storing the new value, so an
 * override reads the new geometry.
 */
#include "Platform/QuartzCore/Layer.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string>

namespace QuartzCore
{
namespace
{
Layer* CreateBaseLayer()
{
    return new Layer();
}

const LayerClass kBaseLayerClass = {"Layer", &CreateBaseLayer};

std::map<std::string, const LayerClass*>& LayerClasses()
{
    // Allocated once and never freed, so look-ups still work while other statics are being
    // destroyed.
    static auto* s_Classes = new std::map<std::string, const LayerClass*>{{"Layer", &kBaseLayerClass}};
    return *s_Classes;
}

// Truncates rather than rounds: 33.4 points at scale 2 give 66.8, hence 66. NaN fails the first
// test and gives 0.
int ToPixels(float points, float scale)
{
    const float pixels = points * scale;
    // Beyond any renderbuffer size; keeps the conversion defined for absurd input.
    if (!(pixels > 0.0f))
        return 0;
    if (pixels >= 1073741824.0f)
        return 1073741824;
    return int(pixels);
}
} // namespace

void RegisterLayerClass(const LayerClass* layerClass)
{
    if (layerClass == nullptr || layerClass->m_Name == nullptr || layerClass->m_Create == nullptr)
        return;
    LayerClasses()[layerClass->m_Name] = layerClass;
}

const LayerClass* FindLayerClass(const char* name)
{
    if (name == nullptr)
        return nullptr;
    auto found = LayerClasses().find(name);
    return found == LayerClasses().end() ? nullptr : found->second;
}

Layer::Layer() = default;
Layer::~Layer() = default;

const LayerClass& Layer::StaticClass()
{
    return kBaseLayerClass;
}

const LayerClass& Layer::GetClass() const
{
    return kBaseLayerClass;
}

void Layer::SetBounds(const LayerRect& bounds)
{
    // Only the size counts as a change; a new origin is stored without a notification.
    const bool changed = bounds.width != m_Bounds.width || bounds.height != m_Bounds.height;
    m_Bounds = bounds;
    if (changed)
        GeometryChanged();
}

LayerRect Layer::Frame() const
{
    return LayerRect{m_PositionX, m_PositionY, m_Bounds.width, m_Bounds.height};
}

void Layer::SetFrame(const LayerRect& frame)
{
    m_PositionX = frame.x;
    m_PositionY = frame.y;
    // The bounds keep their own origin; a frame that only moves the layer notifies nobody.
    SetBounds(LayerRect{m_Bounds.x, m_Bounds.y, frame.width, frame.height});
}

void Layer::SetContentsScale(float scale)
{
    // A scale of nothing (or not a number) would make every pixel size 0 without saying why.
    if (!(scale > 0.0f) || !std::isfinite(scale) || scale == m_ContentsScale)
        return;
    m_ContentsScale = scale;
    GeometryChanged();
}

int Layer::PixelWidth() const
{
    return ToPixels(m_Bounds.width, m_ContentsScale);
}

int Layer::PixelHeight() const
{
    return ToPixels(m_Bounds.height, m_ContentsScale);
}
} // namespace QuartzCore
