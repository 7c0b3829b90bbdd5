#pragma once
// The base layer: the geometry (bounds, frame, contents scale) a view hands to its layer, and the
// properties a drawable layer is given (opaque, drawable properties). Nothing is drawn by the
// base; derived layers (the OpenGL ES layer) make storage of PixelWidth() x PixelHeight() and are
// told of every geometry change through GeometryChanged(). Layer classes are records with a
// factory, registered by name so a class can be looked up at run time. Main thread.

namespace QuartzCore
{
class Layer;

// A layer class: what a view's layer-class slot answers.
struct LayerClass
{
    const char* m_Name;
    Layer* (*m_Create)(); // a new layer of that class, owned by the caller
};

// Registers (or replaces) a layer class under its name; the record must outlive its use.
void RegisterLayerClass(const LayerClass* layerClass);
// The class registered under that name ("Layer" is always there); null when none.
const LayerClass* FindLayerClass(const char* name);

// A rectangle in points (the layer's own, to stay below the application layer's geometry).
struct LayerRect
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

enum class DrawableColorFormat
{
    kRGBA8,
    kRGB565,
    kSRGBA8,
};

// The drawable properties dictionary of a drawable layer.
struct DrawableProperties
{
    bool m_RetainedBacking = false;
    DrawableColorFormat m_ColorFormat = DrawableColorFormat::kRGBA8;
};

class Layer
{
public:
    Layer();
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    // The base class record, "Layer".
    static const LayerClass& StaticClass();
    virtual const LayerClass& GetClass() const;

    // Bounds (origin usually 0) and frame (position and bounds size) in points.
    const LayerRect& Bounds() const { return m_Bounds; }
    void SetBounds(const LayerRect& bounds);
    LayerRect Frame() const;
    void SetFrame(const LayerRect& frame);
    float ContentsScale() const { return m_ContentsScale; }
    void SetContentsScale(float scale);
    // The bounds in pixels: points times contents scale, truncated (as the view reports its
    // surface size); 0 for empty or negative bounds.
    int PixelWidth() const;
    int PixelHeight() const;

    bool Opaque() const { return m_Opaque; }
    void SetOpaque(bool opaque) { m_Opaque = opaque; }
    const DrawableProperties& GetDrawableProperties() const { return m_DrawableProperties; }
    void SetDrawableProperties(const DrawableProperties& properties) { m_DrawableProperties = properties; }
    // Read-back allowed (the Metal layer's frame-buffer-only property, kept for any layer).
    bool FramebufferOnly() const { return m_FramebufferOnly; }
    void SetFramebufferOnly(bool framebufferOnly) { m_FramebufferOnly = framebufferOnly; }

protected:
    // Bounds or contents scale changed (not called when a setter keeps the value).
    virtual void GeometryChanged() {}

private:
    LayerRect m_Bounds;
    float m_PositionX = 0.0f; // frame origin
    float m_PositionY = 0.0f;
    float m_ContentsScale = 1.0f;
    bool m_Opaque = false;
    bool m_FramebufferOnly = true;
    DrawableProperties m_DrawableProperties;
};
} // namespace QuartzCore
