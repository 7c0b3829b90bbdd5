/*
 * Connects Metal drawables to the QuartzCore layer system. RegisterMetalLayerClass publishes a
 * name and a factory, and the factory builds a MetalLayer. The owner then sets a device and a
 * format, and each NextDrawable call reads the current device, format and pixel size afresh, so a
 * change takes effect from the next drawable on.
 */
#include "Platform/Metal/MetalLayer.h"

#include "Platform/Metal/CommandBuffer.h"
#include "Platform/Metal/Descriptors.h"
#include "Platform/Metal/Device.h"
#include "Platform/Metal/Object.h"

namespace Metal
{
namespace
{
QuartzCore::Layer* CreateMetalLayer()
{
    return new MetalLayer();
}

const QuartzCore::LayerClass kMetalLayerClass = {"CAMetalLayer", &CreateMetalLayer};
} // namespace

MetalLayer::MetalLayer()
{
    // As the platform has it: frame-buffer only until the owner says otherwise.
    SetFramebufferOnly(true);
}

MetalLayer::~MetalLayer()
{
    // Gives back the reference SetDevice took; Release ignores null, so a layer that never had a
    // device is fine.
    Release(m_Device);
}

const QuartzCore::LayerClass& MetalLayer::StaticClass()
{
    return kMetalLayerClass;
}

const QuartzCore::LayerClass& MetalLayer::GetClass() const
{
    return StaticClass();
}

void MetalLayer::SetDevice(Device* device)
{
    if (device == m_Device)
        return;
    // Retain comes first so that the new device stays alive even if releasing the old one drops
    // other references to it.
    Retain(device);
    Release(m_Device);
    m_Device = device;
}

void MetalLayer::SetBackgroundColor(float r, float g, float b, float a)
{
    m_BackgroundColor[0] = r;
    m_BackgroundColor[1] = g;
    m_BackgroundColor[2] = b;
    m_BackgroundColor[3] = a;
}

Drawable* MetalLayer::NextDrawable()
{
    // Sizes are tested while still signed: a negative one cast to uint32_t below would become
    // huge.
    if (m_Withhold || !m_Device || PixelWidth() <= 0 || PixelHeight() <= 0)
        return nullptr;
    TextureDescriptor descriptor;
    descriptor.pixelFormat = m_PixelFormat;
    descriptor.width = static_cast<uint32_t>(PixelWidth());
    descriptor.height = static_cast<uint32_t>(PixelHeight());
    Texture* texture = NewTexture(m_Device, &descriptor);
    if (!texture)
        return nullptr;
    Drawable* drawable = NewDrawable(texture);
    // Gives back the reference NewTexture handed to this function; without this each call would
    // leak a texture.
    Release(texture);
    // Calls that returned null above are not counted.
    ++m_HandedOut;
    return drawable;
}

void RegisterMetalLayerClass()
{
    QuartzCore::RegisterLayerClass(&kMetalLayerClass);
}
} // namespace Metal
