#pragma once
// The materials the native UI makes for itself: the default UI and UI text materials (made once,
// on first request, from the "UI/Default" and "UI/Default Font" shaders) and the push and pop
// stencil materials of a mask element.

class Material;

namespace UI
{
class CanvasRenderer;

// Hide flags of every material made here.
constexpr int kUIMaterialHideFlags = 61;

// Null while the shader cannot be found (the next call tries again).
Material* GetDefaultCanvasMaterial();
Material* GetDefaultCanvasTextMaterial();

// Copies of the renderer's material that write the mask into the stencil buffer and take it out
// again; none unless the material resolves to a Material.
void CreateStencilMaterials(CanvasRenderer& renderer);
// Destroys the two that still resolve; both IDs become 0.
void DestroyStencilMaterials(CanvasRenderer& renderer);
// The bit a mask adds for a "_Stencil" value s: the lowest bit clear in s (so 2^d for the 2^d - 1
// a mask under d others draws with), 0 for a negative s; s is the value with its fraction dropped,
// 0 for a value that is not a number, clamped to the int range.
int StencilValueFromFloat(float value);
unsigned StencilBitFor(int stencil);
} // namespace UI
