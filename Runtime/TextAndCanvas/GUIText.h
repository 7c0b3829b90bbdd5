#pragma once
// GUIText (class 132): a text on the screen, placed by its game object's position in viewport
// coordinates (0 to 1) and drawn by a camera's GUI layer, pixel-exact or scaled with the screen and
// the game object's scale. It keeps nothing generated: every draw and rectangle query asks the
// text mesh cache again. Main thread only.

#include "Runtime/CameraRendering/GUIElement.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <string>

class Font;
class Material;
struct TextMeshCacheEntry;

namespace TextRenderingPrivate
{
class GUIText : public GUIElement
{
    ORVEX_OBJECT_CLASS(GUIText, GUIElement, 132, false)
    ORVEX_DECLARE_TRANSFER
public:
    GUIText(MemLabelIdentifier label, ObjectCreationMode mode);
    ~GUIText() override;

    void Reset() override;

    // The font and the material to draw with (the built-in font and its material stand in for
    // missing ones); both null when there is nothing to draw with.
    void GetFontAndMaterial(Font*& font, Material*& material);
    void RenderGUIElement(const Rectf& cameraRect) override;
    // In the render manager's window pixels, whatever the camera's rectangle.
    Rectf GetScreenRect();
    Rectf GetScreenRect(const Rectf& /*cameraRect*/) override { return GetScreenRect(); }

    std::string m_Text;
    SInt16 m_Anchor = 0;
    SInt16 m_Alignment = 0;
    Vector2f m_PixelOffset{0.0f, 0.0f};
    float m_LineSpacing = 1.0f;
    float m_TabSize = 4.0f;
    PPtr<Font> m_Font;
    PPtr<Material> m_Material;
    int m_FontSize = 0;
    int m_FontStyle = 0;
    ColorRGBA32 m_Color{255, 255, 255, 255};
    bool m_PixelCorrect = true;
    bool m_RichText = true;

private:
    TextMeshCacheEntry* RequestTextMesh(Font* font);
};
void ResetDefaultFontCheck();
} // namespace TextRenderingPrivate

// Tests: the built-in font's two messages may be logged again (the first-load state is forgotten).
void ResetGUITextDefaultFontForTests();
