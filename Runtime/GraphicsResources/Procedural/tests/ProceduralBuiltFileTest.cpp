// The three procedural classes written by the player-data builder (the package bytes from the
// kit's writer; the builder refuses fields a class changes on reading, so only stable values are
// given), read back by the file reader and generated: stored forms and references as a load sees
// them.
#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Procedural/tests/ProceduralTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Spells the package out as a JSON array of decimal numbers, so that binary bytes can stand in the
// JSON source as m_PackageData. Bytes 1 and 255 give "[1,255]", and an empty package gives "[]".
std::string PackageJson()
{
    std::string text = "[";
    const std::vector<uint8_t> package = ProceduralTestPackage();
    for (size_t i = 0; i < package.size(); ++i)
        text += (i ? "," : "") + std::to_string(package[i]);
    return text + "]";
}

class ProceduralBuiltFileTest : public ProceduralTest
{
};

TEST_F(ProceduralBuiltFileTest, BuiltObjectsLoadAndGenerate)
{
    EnsureDataBuilderClassesRegistered();
    // Objects refer to each other by name, in both directions: the texture names its material and
    // the material lists the texture. The path IDs 1 to 3 are what the test looks them up by after
    // loading.
    const std::string source = R"({"file": "procedural", "objects": [
        {"name": "Package", "class": "SubstanceArchive", "pathID": 1,
         "fields": {"m_Name": "Package", "m_PackageData": )" + PackageJson() + R"(}},
        {"name": "Output", "class": "ProceduralTexture", "pathID": 2,
         "fields": {"m_Name": "Output", "m_SubstanceMaterial": "Flat", "m_SubstanceTextureUID": 429496729700,
                    "Format": 1, "AlphaSourceIsGrayscale": false}},
        {"name": "Flat", "class": "ProceduralMaterial", "pathID": 3,
         "fields": {"m_Name": "Flat", "m_Textures": ["Output"], "m_SubstancePackage": "Package",
                    "m_Flags": 4096, "m_LoadingBehavior": 4, "m_PrototypeName": "Flat",
                    "m_Inputs": [{"name": "color", "type": 3, "internalType": 3, "internalIdentifier": 1,
                                  "flags": 8, "alteredTexturesUID": [100],
                                  "value": {"scalar[0]": 1, "scalar[1]": 0, "scalar[2]": 0, "scalar[3]": 1}}]}}]})";
    std::vector<UInt8> bytes;
    std::string error;
    ASSERT_TRUE(BuildSerializedFileFromJson(source, "procedural.json", {}, bytes, error)) << error;

    LoadedFile loaded(bytes);
    ASSERT_TRUE(loaded.Ok());
    // A static_cast keeps a null pointer null, so the ASSERT_NE lines below still catch an object
    // that did not load.
    auto* archive = static_cast<SubstanceArchive*>(loaded.At(1));
    auto* texture = static_cast<ProceduralTexture*>(loaded.At(2));
    auto* material = static_cast<ProceduralMaterial*>(loaded.At(3));
    ASSERT_NE(archive, nullptr);
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(archive->GetPackageSize(), ProceduralTestPackage().size());
    EXPECT_EQ(texture->m_Format, 1);
    // The package UID is the upper 32 bits of the stored value: 429496729700 is 100 * 2^32 + 100,
    // which gives 100.
    EXPECT_EQ(texture->GetPackageUID(), 100u);
    EXPECT_EQ(material->GetLoadingBehavior(), 4);
    // Stored flags 4096 must come back as exactly this flag, so loading may not add others. The
    // input's flags 8 are held to the same rule below.
    EXPECT_EQ(material->GetFlags(), uint32_t(kProceduralReadable));
    EXPECT_EQ(material->m_PrototypeName, "Flat");
    ASSERT_EQ(material->m_Inputs.size(), 1u);
    EXPECT_EQ(material->m_Inputs[0].flags, uint32_t(kSubstanceInputMustPush));
    EXPECT_EQ(material->m_Inputs[0].alteredTexturesUID.count(100), 1u);

    // The after-load steps a load runs (behaviour 1: no disk cache here).
    material->m_LoadingBehavior = 1;
    texture->AfterLoad(0);
    material->AfterLoad(0);
    ProcessAll();
    // The output is 4 x 4 texels of 4 bytes. The colour input (1, 0, 0, 1) fills it, so the first
    // texel is 255, 0, 0, 255.
    ASSERT_EQ(texture->GetBakedData().size(), 4u * 4u * 4u);
    EXPECT_EQ(texture->GetBakedData()[0], 255);
    EXPECT_EQ(texture->GetBakedData()[1], 0);
    EXPECT_EQ(texture->GetBakedData()[3], 255);
    // ReadPixels32 gets no size, so the buffer must already hold the whole 4 x 4 image at 4 bytes
    // a texel.
    std::vector<uint8_t> pixels(4 * 4 * 4);
    EXPECT_TRUE(texture->ReadPixels32(pixels.data()));
    EXPECT_EQ(pixels[0], 255);
}
} // namespace
