#include "Runtime/TextAndCanvas/TextMesh.h"

#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshRenderer.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"
#include "Runtime/PlayerAndLoading/Utf8.h"
#include "Runtime/TextAndCanvas/Font.h"
#include "Runtime/TextAndCanvas/TextMeshCache.h"

#include <vector>

namespace TextRenderingPrivate
{
ORVEX_IMPLEMENT_OBJECT_CLASS(TextMesh)

namespace
{
constexpr int kOwnMeshHideFlags = 0x3D;

void HandleDidAddComponent(Object* receiver, int, MessageData&)
{
    static_cast<TextMesh*>(receiver)->SetupMeshRenderer();
}

std::vector<uint16_t> TextToUtf16(const std::string& text)
{
    std::vector<uint16_t> units(text.size() + 1);
    size_t length = 0;
    ConvertUTF8ToUTF16(text.data(), text.size(), units.data(), length);
    units.resize(length);
    return units;
}
} // namespace

TextMesh::TextMesh(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}

TextMesh::~TextMesh() = default;

template <class TransferFunction> void TextMesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Text, "m_Text");
    transfer.Align();
    transfer.Transfer(m_OffsetZ, "m_OffsetZ");
    transfer.Transfer(m_CharacterSize, "m_CharacterSize");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Color, "m_Color");
}
ORVEX_IMPLEMENT_TRANSFER(TextMesh)

void TextMesh::InitializeClass()
{
    RegisterMessageHandler(kClassID, kDidAddComponent, &HandleDidAddComponent, 0);
}

void TextMesh::CleanupClass() {}

void TextMesh::Reset()
{
    Component::Reset();
    m_OffsetZ = 0.0f;
    m_CharacterSize = 1.0f;
    m_Anchor = 0;
    m_Alignment = 0;
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
}

void TextMesh::AfterLoad(int mode)
{
    Component::AfterLoad(mode);
    GameObject* gameObject = GetGameObjectPtr();
    // Active in its hierarchy, and not in a loaded asset: a text under an inactive parent or in a
    // prefab waits for the next rebuild.
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
    {
        SetupMeshRenderer();
        ApplyToMesh();
    }
}

void TextMesh::PrepareForDestroy()
{
    if (Mesh* mesh = DereferenceAs<Mesh>(m_Mesh))
        DestroySingleObject(mesh);
    m_Mesh = 0;
    Component::PrepareForDestroy();
}

Font* TextMesh::GetFont() const
{
    if (Font* font = DereferenceAs<Font>(m_Font.GetInstanceID()))
        return font;
    return GetBuiltinTextFont();
}

Mesh* TextMesh::GetMesh()
{
    if (Mesh* mesh = DereferenceAs<Mesh>(m_Mesh))
        return mesh;
    auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (mesh == nullptr)
        return nullptr;
    mesh->Reset();
    mesh->AfterLoad(4);
    mesh->SetHideFlags(kOwnMeshHideFlags);
    m_Mesh = mesh->GetInstanceID();
    return mesh;
}

void TextMesh::SetupMeshRenderer()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    auto* renderer = static_cast<MeshRenderer*>(gameObject->QueryComponentExactClass(MeshRenderer::kClassID));
    if (renderer == nullptr)
        return;
    if (Mesh* mesh = GetMesh())
        renderer->SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
    if (renderer->GetMaterialCount() > 0 &&
        DereferenceAs<Material>(renderer->GetMaterial(0).GetInstanceID()) == nullptr)
    {
        if (Font* font = GetFont())
            renderer->SetMaterial(font->m_DefaultMaterial, 0);
    }
}

void TextMesh::ApplyToMesh()
{
    Mesh* mesh = GetMesh();
    if (mesh == nullptr)
        return;
    Font* font = GetFont();
    const std::vector<uint16_t> text = TextToUtf16(m_Text);
    TextMeshCacheEntry* entry =
        GetTextMesh(text.data(), int(text.size()), font, m_Anchor, m_Alignment, 0.0f, m_TabSize,
                    m_LineSpacing, m_RichText, false, m_Color, m_FontSize, m_FontStyle);
    const float w = entry->bounds.width;
    const float h = entry->bounds.height;
    Vector2f o = GetTextAnchorOffset(*entry, Rectf(0.0f, 0.0f, -w, 2.0f * h));
    if (m_Alignment == 1)
        o.x += w * 0.5f;
    else if (m_Alignment == 2)
        o.x += w;
    const float k = (font != nullptr ? font->m_PixelScale : 1.0f) * m_CharacterSize;
    Matrix4x4f translate, scale;
    translate.SetTranslate(Vector3f(o.x * k, o.y * k, m_OffsetZ));
    scale.SetScale(Vector3f(k, -k, k));
    Matrix4x4f m;
    MultiplyMatrices4x4(&translate, &scale, &m);
    if (entry->mesh != nullptr)
    {
        mesh->CopyTransformed(*entry->mesh, m);
        AABB bounds;
        TransformAABBSlow(entry->mesh->GetLocalAABB(), m, bounds);
        mesh->SetBounds(bounds);
    }
    else
        mesh->Clear(false);
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    if (auto* renderer =
            static_cast<MeshRenderer*>(gameObject->QueryComponentExactClass(MeshRenderer::kClassID)))
        renderer->SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
}

namespace
{
const bool s_TextMeshProvided = []
{
    ProvideEngineClassRegistration(ClassRegistration{TextMesh::kClassID, &TextMesh::RegisterClass,
                                                     &TextMesh::InitializeClass, nullptr,
                                                     &TextMesh::CleanupClass});
    return true;
}();
} // namespace
} // namespace TextRenderingPrivate

void RebuildAllTextMeshComponents()
{
    std::vector<Object*> meshes;
    FindObjectsOfType(TextRenderingPrivate::TextMesh::kClassID, &meshes, false);
    for (Object* object : meshes)
        static_cast<TextRenderingPrivate::TextMesh*>(object)->ApplyToMesh();
}
