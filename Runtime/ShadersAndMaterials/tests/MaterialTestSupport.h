#pragma once
// What the material tests share: the engine classes registered, the recording device, shaders
// built from text, and every object a test made destroyed at its end.

#include "Runtime/ShadersAndMaterials/tests/ShaderBuildTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class Material;
class Object;
class Shader;

// A shader of the tests: _MainTex, _Color (colour), _Tint (vector), _SrcBlend (read by the
// pass's blend state) and _Shininess (default 0.5); one pass with OpenGL ES 3 programs.
extern const char* const kMaterialTestShaderText;
// The same without _Shininess and without the blend property.
extern const char* const kMaterialPlainShaderText;

class MaterialTestBase : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A live shader built from the text.
    Shader* MakeShader(const char* text);
    Material* MakeMaterial(Shader* shader);
    // Keeps the object to destroy it at the end of the test.
    Material* Keep(Material* material);
    // Linear (true) or gamma project, for this test.
    void SetLinear(bool linear);
    RecordingGfxDevice& Device() { return m_Device->Device(); }

    std::unique_ptr<RecordingDeviceScope> m_Device;
    std::vector<Object*> m_Objects;
};

int32_t TestPropertyID(const char* name);
