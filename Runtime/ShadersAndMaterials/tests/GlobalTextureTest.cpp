// ShaderLab::SetGlobalTexture: a render texture bound to a global property with the identity
// tiling, whatever tiling the property had.
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/GlobalTexture.h"
#include "Runtime/ShadersAndMaterials/tests/ShaderPropertyTestSupport.h"

#include <gtest/gtest.h>

namespace
{
TEST(GlobalTextureTest, BindsTheRenderTextureWithIdentityTiling)
{
    ShaderPropertyTestDevice device;
    DestroySingleObject(NewSheetTestTexture(4, 4)); // registers the classes
    auto* texture =
        static_cast<RenderTexture*>(ProduceObject(RenderTexture::kClassID, 0, kMemTexture, kCreateObjectDefault));
    ASSERT_NE(texture, nullptr);
    texture->Reset();
    texture->AfterLoad(0);

    const FastPropertyName name("_GrabbedTarget");
    ShaderLab::PropertySheet& sheet = GetGlobalShaderState().sheet;
    // The property gets a scale and offset that are not the identity before the texture is bound.
    // Without this, a binding that left the old tiling in place would pass unnoticed.
    sheet.SetTextureScale(name, 2.0f, 3.0f);
    sheet.SetTextureOffset(name, 0.5f, 0.25f);
    ShaderLab::SetGlobalTexture(texture, name);

    const ShaderLab::PropertySheet::TextureProperty* property = sheet.FindTextureProperty(name.index);
    ASSERT_NE(property, nullptr);
    ASSERT_NE(property->texEnv, nullptr);
    EXPECT_EQ(property->texEnv->GetTexture(), texture);
    // x and y hold the scale and z and w the offset, so the identity is (1, 1, 0, 0).
    const Vector4f st = property->texEnv->GetScaleOffset();
    EXPECT_FLOAT_EQ(st.x, 1.0f);
    EXPECT_FLOAT_EQ(st.y, 1.0f);
    EXPECT_FLOAT_EQ(st.z, 0.0f);
    EXPECT_FLOAT_EQ(st.w, 0.0f);

    DestroySingleObject(texture);
    // The sheet keeps its entry when the texture is destroyed, so property can still be read; the
    // texture environment then answers null and not a dangling pointer.
    EXPECT_EQ(property->texEnv->GetTexture(), nullptr);
}
} // namespace
