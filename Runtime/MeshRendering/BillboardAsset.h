#pragma once
// BillboardAsset (class ID 226): a tree impostor. A flat outline polygon (its vertices reach the
// shader as the first texture coordinate), up to 32 pre-rendered images packed into one atlas
// texture (one rectangle per image, and whether it is stored rotated) and the material drawing
// them. The billboard batch manager copies what it needs at each refresh.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/ObjectModel/NamedObject.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/PlatformServices/Math/Vector4.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cstdint>

class Material;

class BillboardAsset : public NamedObject
{
    ORVEX_OBJECT_CLASS(BillboardAsset, NamedObject, 226, false)
    ORVEX_DECLARE_TRANSFER
public:
    BillboardAsset(MemLabelIdentifier label, ObjectCreationMode mode);
    ~BillboardAsset() override;

    float width = 0.0f;
    float bottom = 0.0f;
    float height = 0.0f;
    dynamic_array<Vector4f> imageTexCoords;
    dynamic_array<uint8_t> rotated;
    dynamic_array<Vector2f> vertices;
    dynamic_array<uint16_t> indices;
    PPtr<Material> material;

    int GetImageCount() const { return int(imageTexCoords.size()); }
};
