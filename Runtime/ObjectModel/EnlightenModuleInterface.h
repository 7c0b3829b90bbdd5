#pragma once
// The realtime GI module's interface, reached through GetGIModule (ModuleInterfaces.h; null while
// the module is absent): how other subsystems report material changes of lit renderers. Callers do
// not own the module and never delete it through this interface.

class Renderer;
struct ColorRGBAf;

class IEnlighten
{
public:
    // The renderer's emissive colour changed (an animated "_EmissionColor"); false when the scene's
    // GI mapping has no record of the renderer.
    virtual bool UpdateEmissiveColor(Renderer* renderer, const ColorRGBAf& color) = 0;
    // The renderer's albedo must be rendered again; false when it lies in no GI system.
    virtual bool UpdateRendererAlbedo(int instanceID) = 0;

protected:
    ~IEnlighten() = default;
};
