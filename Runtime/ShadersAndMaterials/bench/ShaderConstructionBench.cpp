// Building a two-pass shader of 64 keyword variants per pass on Mesa (OpenGL ES 2.0, renderer 8)
// against compiling and linking all 128 of its GLSL programs with raw GL calls. Construction
// compiles only each program's first variant, so a second arm also compiles every variant
// through the built programs: the construction's cost over the raw compiles for the same work.
#include "Runtime/GraphicsDevice/GLES/GLESFixedFunction.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestContext.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestDevice.h"
#include "Runtime/ShadersAndMaterials/CompiledShader.h"
#include "Runtime/ShadersAndMaterials/ParserShader.h"
#include "Runtime/ShadersAndMaterials/Pass.h"
#include "Runtime/ShadersAndMaterials/ShaderConstruction.h"
#include "Runtime/ShadersAndMaterials/ShaderErrors.h"
#include "Runtime/ShadersAndMaterials/ShaderProgram.h"
#include "Runtime/ShadersAndMaterials/ShaderState.h"
#include "Runtime/ShadersAndMaterials/SubShader.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Two to the power of the six keywords: each variant number is a bit mask over kKeywords, so this
// count and that array have to change together.
constexpr int kVariants = 64;
constexpr int kPasses = 2;
const char* const kKeywords[6] = {"KW_A", "KW_B", "KW_C", "KW_D", "KW_E", "KW_F"};

// The GLSL of one variant (both stages), its keywords as defines so every text differs.
std::string VariantBody(int pass, int variant)
{
    std::string text;
    // Bit k of the variant number turns on keyword k; variant 5, binary 101, defines KW_A and
    // KW_C, and variant 0 defines nothing.
    for (int k = 0; k < 6; ++k)
        if (variant & (1 << k))
            text += std::string("#define ") + kKeywords[k] + " 1\n";
    // The pass number goes into the _Offset uniform's name and the variant number into the colour
    // factor, so all 128 bodies differ even where the keyword defines are the same in both passes.
    text += "#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
            "uniform highp vec4 _Offset" + std::to_string(pass) + ";\n"
            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex + _Offset" + std::to_string(pass) + "; }\n"
            "#endif\n#ifdef FRAGMENT\nuniform lowp vec4 _Color;\n"
            "void main() { gl_FragColor = _Color * " + std::to_string(variant + 1) + ".0; }\n#endif\n";
    return text;
}

const std::string& ShaderText()
{
    // Built once and kept, so later runs get the same text without paying for its assembly.
    static const std::string text = [] {
        std::string shader = "Shader \"Bench/Variants\" {\nProperties { _Color (\"Color\", Color) = (1, 1, 1, 1) }\n"
                             "SubShader {\n";
        for (int pass = 0; pass < kPasses; ++pass)
        {
            shader += std::string("  Pass {\n    Tags { \"LightMode\"=\"") + (pass == 0 ? "ForwardBase" : "ForwardAdd") +
                      "\" }\n    Program \"vp\" {\n";
            for (int v = 0; v < kVariants; ++v)
            {
                shader += "      SubProgram \"gles \" {\n";
                std::string keywords;
                for (int k = 0; k < 6; ++k)
                    if (v & (1 << k))
                        keywords += std::string(" \"") + kKeywords[k] + "\"";
                // Variant 0 has no keywords, and its sub-program is written without a Keywords
                // block instead of with an empty one.
                if (!keywords.empty())
                    shader += "        Keywords {" + keywords + " }\n";
                shader += "\"!!GLES\n" + VariantBody(pass, v) + "\"\n      }\n";
            }
            shader += "    }\n  }\n";
        }
        return shader + "}\n}\n";
    }();
    return text;
}

// A Mesa context and the GLES device for one benchmark run, without Mesa's disk cache so every
// compile is a real one in both arms.
struct MesaDevice
{
    // The comma expression sets the variable first and then passes 2 to the context. Setting it in
    // the constructor body would be too late, as the context already exists by then.
    MesaDevice() : context((setenv("MESA_SHADER_CACHE_DISABLE", "true", 1), 2))
    {
        // Without a valid context the device stays null, which is what the benchmarks test before
        // they start timing.
        if (context.IsValid())
            device = CreateGLESTestDevice(context);
    }
    ~MesaDevice()
    {
        // The device goes while the context is still alive, since members are destroyed only after
        // this body. The resets then clear the process-wide graphics state, so the next run's
        // MesaDevice does not start from this one's.
        delete device;
        ResetFixedFunctionCachesGLES();
        ResetGfxDeviceGlobals();
        ResetGraphicsCaps();
        ResetGfxExtensionQuery();
        ResetGLESEntryPoints();
        glesCaps = nullptr;
    }
    GLESTestContext context;
    GfxDevice* device = nullptr;
};

GLuint CompileStage(GLenum type, const std::string& text)
{
    const GLuint shader = glCreateShader(type);
    const char* source = text.c_str();
    // A null length array tells GL that the source is null-terminated, which c_str() guarantees.
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

void RunConstruction(benchmark::State& state, bool compileEveryVariant)
{
    // Context and device are created once per run, outside the timed loop.
    MesaDevice mesa;
    if (!mesa.device)
    {
        state.SkipWithError("no GLES 2 device on Mesa");
        return;
    }
    const std::string& text = ShaderText();
    for (auto _ : state)
    {
        // Errors and parse tree are new in each iteration, so their construction and destruction
        // count towards the measured time.
        ShaderErrors errors;
        std::unique_ptr<ShaderLab::ParserShader> parsed;
        ShaderLab::CompiledShader* shader = ShaderLab::ParseAndCreateShader(
            text.data(), text.size(), nullptr, parsed, errors, kGfxRendererGLES20);
        if (!shader)
        {
            // The loop has to be left after SkipWithError, and the null shader must not reach the
            // code below.
            state.SkipWithError("the shader did not build");
            return;
        }
        // Program slots may be null, which the inner loop's condition checks before it asks for
        // the variant count. With two passes of 64 variants this reaches the same 128 programs the
        // raw benchmark builds.
        if (compileEveryVariant)
            for (const ShaderLab::Pass* pass : shader->GetSubShader(0).GetPasses())
                for (ShaderLab::Program* program : pass->GetState().m_Programs)
                    for (int v = 0; program && v < program->GetVariantCount(); ++v)
                        program->GetSubProgram(v)->EnsureCreated();
        // Waits until the driver has finished the submitted work, so it is counted in the
        // iteration that caused it.
        glFinish();
        // Destruction is timed as well, just as the raw benchmark deletes its GL objects inside
        // the loop.
        ShaderLab::DestroyCompiledShader(shader);
    }
}

void BM_BuildShaderMesa(benchmark::State& state)
{
    RunConstruction(state, false);
}
BENCHMARK(BM_BuildShaderMesa)->Unit(benchmark::kMillisecond);

void BM_BuildShaderCompilingEveryVariantMesa(benchmark::State& state)
{
    RunConstruction(state, true);
}
BENCHMARK(BM_BuildShaderCompilingEveryVariantMesa)->Unit(benchmark::kMillisecond);

void BM_RawCompileAndLinkAllProgramsMesa(benchmark::State& state)
{
    MesaDevice mesa;
    if (!mesa.device)
    {
        state.SkipWithError("no GLES 2 device on Mesa");
        return;
    }
    // The 128 bodies are generated before timing; the loop only adds the short stage prefix to
    // each.
    std::vector<std::string> bodies;
    for (int pass = 0; pass < kPasses; ++pass)
        for (int v = 0; v < kVariants; ++v)
            bodies.push_back(VariantBody(pass, v));
    for (auto _ : state)
    {
        for (const std::string& body : bodies)
        {
            // Each body holds both stages behind #ifdef, and the prefix picks one. The fragment
            // prefix also sets a default float precision, which GLSL ES does not supply for
            // fragment shaders.
            const GLuint vs = CompileStage(GL_VERTEX_SHADER, "#define VERTEX 1\n" + body);
            const GLuint fs = CompileStage(GL_FRAGMENT_SHADER, "precision mediump float;\n#define FRAGMENT 1\n" + body);
            const GLuint program = glCreateProgram();
            glAttachShader(program, vs);
            glAttachShader(program, fs);
            // An attribute binding takes effect only at the next link, so it has to come before
            // glLinkProgram.
            glBindAttribLocation(program, 0, "_glesVertex");
            glLinkProgram(program);
            GLint linked = 0;
            // Asking for the link status makes the driver complete the link, even if it would
            // otherwise put the work off.
            glGetProgramiv(program, GL_LINK_STATUS, &linked);
            benchmark::DoNotOptimize(linked);
            // The shaders are still attached here, so GL only marks them for deletion and frees
            // them when the program is deleted.
            glDeleteShader(vs);
            glDeleteShader(fs);
            glDeleteProgram(program);
        }
        glFinish();
    }
}
BENCHMARK(BM_RawCompileAndLinkAllProgramsMesa)->Unit(benchmark::kMillisecond);
} // namespace
