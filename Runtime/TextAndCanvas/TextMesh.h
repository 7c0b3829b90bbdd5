#pragma once
// TextMesh (class 102): a text in the 3D world. It lays its text out through the text mesh cache,
// copies the cached mesh into a mesh of its own (scaled by its character size and the font's pixel
// scale, anchored at the origin, y up) and hands that mesh to the game object's MeshRenderer, whose
// empty first material slot it fills with the font's material. Main thread only.

#include "Runtime/ObjectModel/Component.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <string>

class Font;
class Mesh;

namespace TextRenderingPrivate
{
class TextMesh : public Component
{
    ORVEX_OBJECT_CLASS(TextMesh, Component, 102, false)
    ORVEX_DECLARE_TRANSFER
public:
    TextMesh(MemLabelIdentifier label, ObjectCreationMode mode);
    ~TextMesh() override;

    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void AfterLoad(int mode) override;
    void PrepareForDestroy() override;

    // m_Font resolved, else the built-in "Arial.ttf" (null when neither exists).
    Font* GetFont() const;
    // The own mesh, made on first need.
    Mesh* GetMesh();
    // Gives the MeshRenderer the own mesh and the font's material in an empty first slot.
    void SetupMeshRenderer();
    // Rebuilds the own mesh from the cache.
    void ApplyToMesh();

    std::string m_Text;
    float m_OffsetZ = 0.0f;
    float m_CharacterSize = 1.0f;
    float m_LineSpacing = 1.0f;
    SInt16 m_Anchor = 0;
    SInt16 m_Alignment = 0;
    float m_TabSize = 4.0f;
    int m_FontSize = 0;
    int m_FontStyle = 0;
    bool m_RichText = true;
    PPtr<Font> m_Font;
    ColorRGBA32 m_Color{255, 255, 255, 255};

private:
    int m_Mesh = 0; // instance ID of the own mesh
};
} // namespace TextRenderingPrivate

// ApplyToMesh on every live TextMesh (the font rebuild hook).
void RebuildAllTextMeshComponents();
