#pragma once
// Cubemap (class ID 89): six square power-of-two faces of one format, stored as the six images of
// the Texture2D CPU data and uploaded as one cube texture, never rescaled.

#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <vector>

class Cubemap : public Texture2D
{
    ORVEX_OBJECT_CLASS(Cubemap, Texture2D, 89, false)
    ORVEX_DECLARE_TRANSFER
public:
    Cubemap(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Cubemap() override;

    int GetDimension() const override { return kTexDimCUBE; }
    // imageCount is ignored: a cube map has six faces.
    bool InitTexture(int width, int height, int format, int flags, int imageCount, intptr_t nativeTexture) override;
    void UploadTexture(bool forceReload) override;
    void RebuildMipMap() override;

private:
    std::vector<PPtr<Texture2D>> m_SourceTextures;
};
