// Scanning and parsing a generated shader of about 1 MB (four passes, 64 sub-programs for each of
// the two OpenGL ES APIs) against counting the line ends of the same bytes with memchr: the
// parser's cost over the least any reader of the text pays.
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/ShadersAndMaterials/ParserShader.h"
#include "Runtime/ShadersAndMaterials/ShaderErrors.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace
{
std::string ProgramText(int variant, bool es3)
{
    // The version directive must precede the rest of the GLSL, so it is written along with the API
    // marker, ahead of the #ifdef.
    std::string text = es3 ? "!!GLES3\n#version 300 es\n" : "!!GLES\n";
    // The loop below numbers each uniform and function with the text's current length. Both
    // numbers are read before the append, so they agree within a round, and they never repeat
    // because the text grows every round.
    text += "#ifdef VERTEX\nuniform highp mat4 glstate_matrix_mvp;\n";
    // Enough uniform and arithmetic lines that each variant is about 8 KB, as generated variants are.
    while (text.size() < 7600)
        text += "uniform highp vec4 _Param" + std::to_string(text.size()) + "; // variant " + std::to_string(variant) +
                "\nhighp vec4 f" + std::to_string(text.size()) + "(highp vec4 v) { return v * 0.5 + vec4(1.0); }\n";
    text += "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n";
    text += "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n";
    return text;
}

const std::string& GeneratedShader()
{
    static const std::string text = [] {
        static const char* const kKeywords[] = {"DIRECTIONAL", "POINT", "SPOT", "SHADOWS_OFF"};
        std::string shader = "Shader \"Bench/Generated\" {\nProperties {\n"
                             "  _MainTex (\"Base\", 2D) = \"white\" {}\n  _Color (\"Color\", Color) = (1, 1, 1, 1)\n}\n"
                             "SubShader {\n  Tags { \"RenderType\"=\"Opaque\" }\n";
        // Runs on across the passes, from 0 to 63, so every variant's text differs. Each number
        // yields one sub-program per API, 128 in all, and at about 8 KB each they make up the 1
        // MB.
        int variant = 0;
        for (int pass = 0; pass < 4; ++pass)
        {
            shader += "  Pass {\n    Tags { \"LightMode\"=\"ForwardAdd\" }\n    Blend One One\n    ZWrite Off\n"
                      "    ZTest LEqual\n    Cull Back\n    Program \"vp\" {\n";
            for (int i = 0; i < 16; ++i, ++variant)
            {
                for (bool es3 : {true, false})
                {
                    shader += std::string("      SubProgram \"") + (es3 ? "gles3" : "gles ") + "\" {\n";
                    // The four keywords repeat in turn, so variant 6 gets SPOT, the entry at index
                    // 2.
                    shader += std::string("        Keywords { \"") + kKeywords[variant % 4] + "\" }\n";
                    shader += "        Bind \"vertex\" Vertex\n        Vector 0 [_Color]\n";
                    // The program text is a quoted string of the shader language; ProgramText
                    // writes no double quotes, so the next one closes it.
                    shader += '"';
                    shader += ProgramText(variant, es3);
                    shader += "\"\n      }\n";
                }
            }
            shader += "    }\n  }\n";
        }
        shader += "}\nFallback Off\n}\n";
        return shader;
    }();
    return text;
}

void BM_ParseGeneratedShader(benchmark::State& state)
{
    const std::string& text = GeneratedShader();
    for (auto _ : state)
    {
        ShaderErrors errors;
        auto shader = ParseShader(text.data(), text.size(), kGfxRendererGLES30, errors);
        // Warnings count as failure too, so the timing never includes the cost of building
        // messages.
        if (!shader || errors.HasErrorsOrWarnings())
        {
            state.SkipWithError("the generated shader did not parse silently");
            // Leaves only the loop, so the byte count below is still set.
            break;
        }
        // Marks the tree as used, so the parse cannot be optimised away; the tree is then freed
        // within the same iteration.
        benchmark::DoNotOptimize(shader.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseGeneratedShader)->Unit(benchmark::kMillisecond);

void BM_CountLineEndsMemchr(benchmark::State& state)
{
    const std::string& text = GeneratedShader();
    for (auto _ : state)
    {
        size_t lines = 0;
        const char* p = text.data();
        const char* const end = p + text.size();
        // Each search starts just past the last line end. For "a\nb\n" it finds offsets 1 and 3,
        // then searches zero bytes at the end, where memchr returns null and the loop stops with a
        // count of 2.
        while ((p = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)))) != nullptr)
        {
            ++lines;
            ++p;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_CountLineEndsMemchr)->Unit(benchmark::kMillisecond);

} // namespace
