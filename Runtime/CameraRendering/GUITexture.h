#pragma once
// The least form of the GUI texture's drawing: a tinted, alpha-blended textured quad drawn in
// immediate mode with the built-in "Internal-GUITexture.shader", in whatever coordinates the
// device's matrices set up (the screen overlays use pixel coordinates). The GUI texture element
// itself (borders, its own material, screen layout) comes later.

#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Rect.h"

class Shader;
class Texture;

class GUITexture
{
public:
    // The texture's top row at y, its bottom row at y + height (a negative height draws
    // downwards from y with the texture upright in y-up coordinates), modulated by the colour.
    // Nothing is drawn without a device or without the shader. flags are kept for the full form.
    static void DrawTextureRect(const Rectf& rect, Texture& texture, const ColorRGBA32& color, int flags = 0);

    // The shader the quad draws with: the built-in resources' "Internal-GUITexture.shader", or the
    // one set here (tests; null goes back to the built-in one).
    static Shader* GetShader();
    static void SetShaderOverride(Shader* shader);
};
