#pragma once
// The view layer that hands out drawables: each NextDrawable is a new drawable over a texture of
// the layer's pixel size and pixel format, made on the layer's device. Registered under the
// layer-class name "CAMetalLayer" (RegisterMetalLayerClass) once the Metal framework is loaded.
// Tests can make the layer run out of drawables. Main thread.

#include "Platform/Metal/Types.h"
#include "Platform/QuartzCore/Layer.h"

namespace Metal
{
class Device;
class Drawable;

class MetalLayer : public QuartzCore::Layer
{
public:
    MetalLayer();
    ~MetalLayer() override;

    static const QuartzCore::LayerClass& StaticClass();
    const QuartzCore::LayerClass& GetClass() const override;

    Device* GetDevice() const { return m_Device; }
    // Retained.
    void SetDevice(Device* device);
    PixelFormat GetPixelFormat() const { return m_PixelFormat; }
    void SetPixelFormat(PixelFormat format) { m_PixelFormat = format; }
    bool PresentsWithTransaction() const { return m_PresentsWithTransaction; }
    void SetPresentsWithTransaction(bool value) { m_PresentsWithTransaction = value; }
    bool DrawsAsynchronously() const { return m_DrawsAsynchronously; }
    void SetDrawsAsynchronously(bool value) { m_DrawsAsynchronously = value; }
    // Device RGB, 0..1.
    const float* BackgroundColor() const { return m_BackgroundColor; }
    void SetBackgroundColor(float r, float g, float b, float a);

    // A new drawable (one reference to the caller) of PixelWidth() x PixelHeight(), or null without
    // a device, with an empty size or while drawables are withheld.
    Drawable* NextDrawable();
    int DrawablesHandedOut() const { return m_HandedOut; }
    // Tests: NextDrawable answers null while set.
    void SetWithholdDrawables(bool withhold) { m_Withhold = withhold; }

private:
    Device* m_Device = nullptr;
    PixelFormat m_PixelFormat = PixelFormat::BGRA8Unorm;
    bool m_PresentsWithTransaction = false;
    bool m_DrawsAsynchronously = false;
    float m_BackgroundColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool m_Withhold = false;
    int m_HandedOut = 0;
};

// Registers "CAMetalLayer" with the layer classes (idempotent).
void RegisterMetalLayerClass();
} // namespace Metal
