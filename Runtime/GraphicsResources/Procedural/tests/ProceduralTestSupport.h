#pragma once
// What the procedural tests share: the classes registered, the system made, a package of small
// graphs ("Flat": a colour input 1 and output 100; "Second": input 2, output 200; "Tint": colour
// input 3, image input 4, output 300), and materials made on it the way a load makes them.

#include "Runtime/GraphicsResources/Procedural/ProceduralMaterial.h"
#include "Runtime/GraphicsResources/Procedural/ProceduralTexture.h"
#include "Runtime/GraphicsResources/Procedural/SubstanceArchive.h"
#include "Runtime/GraphicsResources/Procedural/SubstanceSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

std::vector<uint8_t> ProceduralTestPackage();

struct ProceduralMaterialSpec
{
    std::string prototype = "Flat";
    uint32_t outputUID = 100;
    uint32_t colorInputUID = 1;
    int loadingBehavior = 1;
    int format = 1;
    uint32_t flags = 0;
    int textureCount = 1;
    bool grayscaleAlpha = false; // alpha from channel 3 of the output itself
    float color[4] = {1.0f, 0.0f, 0.0f, 1.0f};
};

class ProceduralTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    SubstanceArchive* MakeArchive(const std::vector<uint8_t>& package);
    // Made, filled and after-loaded (mode 0): it is queued for linking unless its behaviour says not.
    ProceduralMaterial* MakeMaterial(SubstanceArchive* archive, const ProceduralMaterialSpec& desc);
    // On the test's thread, as the system's thread would: links what is pending, computes one request.
    void ProcessOne();
    // Links and computes until the queue is empty, then uploads.
    void ProcessAll();
    // Log lines (errors and warnings) since the last take.
    std::vector<std::string> TakeLog();
    bool LogHas(const std::string& text);

    SubstanceSystem& System() { return *GetSubstanceSystem(); }
    std::vector<Object*> m_Objects;
    std::vector<std::string> m_Log;
};
