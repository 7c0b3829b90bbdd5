/*
 * Gives material tests a known starting state and takes it down again. SetUp registers the engine
 * classes if they are absent, then opens a recording GLES 3 device and creates the shader tables.
 * MakeShader and MakeMaterial put what they produce into one list whose order decides destruction:
 * shaders go to the front, materials to the back, and TearDown walks it backwards. SetLinear swaps
 * in a colour space source that reads a file-level variable, and TearDown removes that source
 * before the device goes.
 */
#include "Runtime/ShadersAndMaterials/tests/MaterialTestSupport.h"

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Shader.h"

namespace
{
// The source is installed as a plain function pointer and carries no state, so the value lives
// here: 1 for linear, 0 for gamma.
int s_TestColorSpace = 0;
int TestColorSpaceSource()
{
    return s_TestColorSpace;
}
} // namespace

const char* const kMaterialTestShaderText = R"(Shader "Test/MaterialState" {
Properties {
  _MainTex ("Base", 2D) = "white" {}
  _Color ("Color", Color) = (1, 1, 1, 1)
  _Tint ("Tint", Vector) = (1, 1, 1, 1)
  _SrcBlend ("Source blend", Float) = 1
  _Shininess ("Shininess", Float) = 0.5
}
SubShader {
  Pass {
    Blend [_SrcBlend] Zero
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
out lowp vec4 _glesFragData;
void main() { _glesFragData = _Color; }
#endif
"
      }
    }
  }
}
})";

const char* const kMaterialPlainShaderText = R"(Shader "Test/MaterialPlain" {
Properties {
  _MainTex ("Base", 2D) = "white" {}
  _Color ("Color", Color) = (1, 1, 1, 1)
}
SubShader {
  Pass {
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
out lowp vec4 _glesFragData;
void main() { _glesFragData = _Color; }
#endif
"
      }
    }
  }
}
})";

void MaterialTestBase::SetUp()
{
    ObjectRegistryStaticInitialize();
    // Registration outlasts a single test. A later test in the same process finds Material's class
    // info and skips it.
    if (ClassInfoById(Material::kClassID) == nullptr)
    {
        RegisterBuildClasses();
        RegisterAllClasses();
    }
    m_Device = std::make_unique<RecordingDeviceScope>(kGfxRendererGLES30);
    Shader::CreateStaticTables();
}

void MaterialTestBase::TearDown()
{
    // Materials first: their sheets hold the shaders' textures and ids.
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        DestroySingleObject(*it);
    m_Objects.clear();
    SetActiveColorSpaceSource(nullptr);
    m_Device.reset();
}

Shader* MaterialTestBase::MakeShader(const char* text)
{
    auto* shader = static_cast<Shader*>(ProduceObject(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    shader->Reset();
    // Front insertion plus the reverse walk in TearDown gives the order: shader A, material M,
    // then shader B are kept as B, A, M and destroyed as M, A, B.
    shader->SetScriptText(text);
    // Destroyed after every material made later.
    m_Objects.insert(m_Objects.begin(), shader);
    return shader;
}

Material* MaterialTestBase::MakeMaterial(Shader* shader)
{
    return Keep(Material::CreateMaterial(shader, 0));
}

// Also for materials a test obtained by another route than MakeMaterial. Pass each one once,
// because TearDown destroys every entry of the list.
Material* MaterialTestBase::Keep(Material* material)
{
    m_Objects.push_back(material);
    return material;
}

void MaterialTestBase::SetLinear(bool linear)
{
    s_TestColorSpace = linear ? 1 : 0;
    SetActiveColorSpaceSource(&TestColorSpaceSource);
}

int32_t TestPropertyID(const char* name)
{
    return FastPropertyName(name).index;
}
