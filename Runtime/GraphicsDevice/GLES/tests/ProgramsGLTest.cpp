// GLSL programs on Mesa: how texts become stages, what reflection makes of the uniforms, the
// attribute locations, the uniform cache and the program-binary cache.

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GLESShaderCache.h"
#include "Runtime/GraphicsDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESRecordingEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestContext.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestDevice.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Files/FileSystemUtility.h"
#include "Runtime/PlatformServices/Files/PlayerFolders.h"
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
// FindParam looks parameters up by the index of an interned name, so a test turns its uniform's
// name into that index here first.
int32_t GLProgramID(const char* name)
{
    return FastPropertyName(name).index;
}

std::string s_GLProgramLog;
std::string s_GLProgramConsole;
int s_CompileCalls = 0;
int s_Uniform4Calls = 0;
// The counting functions below forward through these two pointers, so SetUp must save the table's
// entries here before it puts the counting functions in their slots. Saved afterwards, a counting
// function would call itself without end.
decltype(GLESEntryPointTable::glCompileShader) s_RealCompile = nullptr;
decltype(GLESEntryPointTable::glUniform4fv) s_RealUniform4 = nullptr;

// Counts and then forwards, so the shader really compiles. Only calls through the GLESEntryPoints
// table arrive here; a direct call to the GL library is not counted.
void GL_APIENTRY CountingCompile(GLuint shader)
{
    ++s_CompileCalls;
    s_RealCompile(shader);
}

// Counts calls, not vectors: one upload with a count of 4 adds one.
void GL_APIENTRY CountingUniform4(GLint location, GLsizei count, const GLfloat* value)
{
    ++s_Uniform4Calls;
    s_RealUniform4(location, count, value);
}

void CaptureGLProgramLog(const std::string& message, const std::string&, int)
{
    s_GLProgramLog += message;
}

// vsnprintf cuts a message at 4095 characters and always terminates it, so a longer one is
// captured only in part.
int CaptureGLProgramConsole(int, const char* format, va_list args)
{
    char line[4096];
    std::vsnprintf(line, sizeof(line), format, args);
    s_GLProgramConsole += line;
    return 0;
}

// mkdtemp writes the chosen name over the X characters, so the pattern has to be a writable array
// and not a pointer to a literal. A failure comes back as an empty string, which SetUp asserts
// against.
std::string MakeTemporaryFolder()
{
    char pattern[] = "/tmp/orvex-programs-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made ? made : "";
}

// Gives each test its own platform root in a temporary folder, a real OpenGL ES 3 device, counters
// on two GL functions and captured log and console text. Programs come from Make(), which keeps
// them and their parameters alive until TearDown.
class ProgramsGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Remembers whether the registry was there before, so that TearDown destroys only one made
        // here.
        m_OwnsFileSystem = GetFileSystem() == nullptr;
        if (m_OwnsFileSystem)
            CreateFileSystemRegistry();
        m_PreviousRoot = GetPlatformFolderRoot();
        m_Root = MakeTemporaryFolder();
        ASSERT_FALSE(m_Root.empty());
        // Has to happen before the first program is made, because CacheFolder() expects the cache
        // files below the temporary root.
        SetPlatformFolderRoot(m_Root);
        m_Context = std::make_unique<GLESTestContext>(3);
        // TearDown runs after a skip or a failed assertion in SetUp too, so it must cope with a
        // null device and an empty root.
        if (!m_Context->IsValid())
            GTEST_SKIP() << "no EGL context for OpenGL ES 3";
        m_Device = CreateGLESTestDevice(*m_Context);
        ASSERT_NE(m_Device, nullptr);
        // Taken only now because CreateGLESTestDevice resets the entry points; a slot replaced
        // earlier would not survive it.
        s_RealCompile = GLESEntryPoints.glCompileShader;
        s_RealUniform4 = GLESEntryPoints.glUniform4fv;
        GLESEntryPoints.glCompileShader = &CountingCompile;
        GLESEntryPoints.glUniform4fv = &CountingUniform4;
        // The counters and captured texts are file-level and outlive the fixture, so what an
        // earlier test left is cleared here.
        s_CompileCalls = 0;
        s_Uniform4Calls = 0;
        s_GLProgramLog.clear();
        s_GLProgramConsole.clear();
        SetLogCallback(CaptureGLProgramLog, true);
        // CreateGLESTestDevice sets this hook for its own use and ends by setting it to null, so
        // the capture can only be installed after it.
        SetPrintConsoleHook(CaptureGLProgramConsole);
    }

    void TearDown() override
    {
        SetLogCallback(nullptr, true);
        SetPrintConsoleHook(nullptr);
        // Programs go first: each was constructed with a reference to its parameters, and its GL
        // objects belong to the context, which is still alive at this point.
        m_Programs.clear();
        m_Params.clear();
        if (m_Device)
            delete m_Device;
        m_Device = nullptr;
        ResetShaderCacheFolder();
        // Resetting the tables also takes the two counting functions out of their slots.
        ResetGLESTestState();
        // The context goes after the device, since its destructor removes the shell hooks and
        // leaves no GL context current.
        m_Context.reset();
        SetPlatformFolderInterface(nullptr);
        SetPlatformFolderRoot(m_PreviousRoot);
        if (!m_Root.empty())
            FileSystemDeleteRecursive(m_Root);
        // Comes last, so the temporary folder is deleted while the registry still exists.
        if (m_OwnsFileSystem)
            DestroyFileSystemRegistry();
    }

    // The constructor receives the parameters by reference and reflection fills them, so they are
    // stored first. Both vectors hold unique_ptr, which keeps the returned pointer and earlier
    // references valid when a later call makes the vectors grow.
    GlslGpuProgramGLES* Make(const std::string& text)
    {
        m_Params.push_back(std::make_unique<GpuProgramParameters>());
        m_Programs.push_back(std::make_unique<GlslGpuProgramGLES>(text, *m_Params.back()));
        return m_Programs.back().get();
    }
    // Belongs to the most recent Make() call and needs at least one, as back() on an empty vector
    // is undefined.
    GpuProgramParameters& LastParams() { return *m_Params.back(); }

    // The source of the program's attached shader of that type.
    static std::string AttachedSource(GLuint program, GLenum type)
    {
        GLuint shaders[4] = {};
        GLsizei count = 0;
        glGetAttachedShaders(program, 4, &count, shaders);
        for (GLsizei i = 0; i < count; ++i)
        {
            GLint shaderType = 0;
            glGetShaderiv(shaders[i], GL_SHADER_TYPE, &shaderType);
            if (GLenum(shaderType) != type)
                continue;
            // glGetShaderSource cuts the text to the buffer, so sources up to 8191 characters come
            // back whole. The length it reports leaves out the terminator, and so does the
            // returned string.
            std::vector<char> text(8192);
            GLsizei length = 0;
            glGetShaderSource(shaders[i], GLsizei(text.size()), &length, text.data());
            return std::string(text.data(), size_t(length));
        }
        // No expected source equals this text, so a missing stage shows up as a plain mismatch.
        return "<none>";
    }

    std::string CacheFolder() const { return m_Root + "/Library/Caches/OrvexShaderCache/"; }

    bool m_OwnsFileSystem = false;
    std::string m_PreviousRoot;
    std::string m_Root;
    std::unique_ptr<GLESTestContext> m_Context;
    GfxDevice* m_Device = nullptr;
    std::vector<std::unique_ptr<GpuProgramParameters>> m_Params;
    std::vector<std::unique_ptr<GlslGpuProgramGLES>> m_Programs;
};

TEST_F(ProgramsGLTest, TextsBecomeStagesWithThePrecisionAfterTheDirectives)
{
    // A text without VERTEX or FRAGMENT blocks serves both stages; only the fragment stage gets
    // the precision line.
    GlslGpuProgramGLES* plain = Make("void main() {}\n");
    ASSERT_TRUE(plain->IsSupported()) << s_GLProgramConsole;
    EXPECT_EQ(AttachedSource(plain->GetGLProgram(), GL_VERTEX_SHADER), "void main() {}\n");
    EXPECT_EQ(AttachedSource(plain->GetGLProgram(), GL_FRAGMENT_SHADER), "precision highp float;\nvoid main() {}\n");

    GlslGpuProgramGLES* split = Make("#ifdef VERTEX\nvoid main() { gl_Position = vec4(0.0); }\n#endif\n"
                                     "#ifdef FRAGMENT\n#extension GL_OES_standard_derivatives : enable\n"
                                     "void main() { gl_FragColor = vec4(1.0); }\n#endif\n");
    ASSERT_TRUE(split->IsSupported()) << s_GLProgramConsole;
    // The newline that ended the #ifdef line stays in the stage's text, which is why the expected
    // source starts with an empty line.
    EXPECT_EQ(AttachedSource(split->GetGLProgram(), GL_VERTEX_SHADER), "\nvoid main() { gl_Position = vec4(0.0); }\n");
    // GLSL ES wants #extension lines ahead of other code, so the precision line has to follow them
    // instead of opening the text.
    EXPECT_EQ(AttachedSource(split->GetGLProgram(), GL_FRAGMENT_SHADER),
              "\n#extension GL_OES_standard_derivatives : enable\n"
              "precision highp float;\nvoid main() { gl_FragColor = vec4(1.0); }\n");
}

TEST_F(ProgramsGLTest, UniformArraysBecomeOneParameterPerElementAndBuiltinUniformsNone)
{
    // The shader adds up all four elements so that the linker cannot drop one as unused, and reads
    // gl_DepthRange so that a built-in uniform is in play as well.
    GlslGpuProgramGLES* program =
        Make("#ifdef VERTEX\nattribute vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n#endif\n"
             "#ifdef FRAGMENT\nuniform vec4 lights[4];\n"
             "void main() { gl_FragColor = lights[0] + lights[1] + lights[2] + lights[3] + "
             "vec4(gl_DepthRange.near); }\n#endif\n");
    ASSERT_TRUE(program->IsSupported()) << s_GLProgramConsole;
    const GpuProgramParameters& params = LastParams();
    for (int i = 0; i < 4; ++i)
    {
        // The parameter's name is the array name with the index appended and no brackets: element
        // 2 is "lights2", while GL knows it as "lights[2]".
        const std::string name = "lights" + std::to_string(i);
        const GpuProgramValueParam* param = params.FindParam(GLProgramID(name.c_str()), nullptr);
        ASSERT_NE(param, nullptr) << name;
        const std::string element = "lights[" + std::to_string(i) + "]";
        EXPECT_EQ(param->index, glGetUniformLocation(program->GetGLProgram(), element.c_str()));
    }
    EXPECT_EQ(params.GetValueParams().size(), 4u);
    // rfind with position 0 can match only at the start, so this checks that no name begins with
    // "gl_".
    for (const GpuProgramValueParam& param : params.GetValueParams())
        EXPECT_NE(std::string(FastPropertyName::GetName(param.nameID)).rfind("gl_", 0), 0u);
}

TEST_F(ProgramsGLTest, AttributesTakeTheirFixedLocations)
{
    GlslGpuProgramGLES* program = Make(
        "#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 _glesMultiTexCoord0;\n"
        "attribute vec4 _glesMultiTexCoord1;\nattribute vec4 _glesTANGENT;\n"
        "void main() { gl_Position = _glesVertex + _glesMultiTexCoord0 + _glesMultiTexCoord1 + _glesTANGENT; }\n"
        "#endif\n#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n");
    ASSERT_TRUE(program->IsSupported()) << s_GLProgramConsole;
    EXPECT_EQ(glGetAttribLocation(program->GetGLProgram(), "_glesTANGENT"), 5);
    EXPECT_EQ(glGetAttribLocation(program->GetGLProgram(), "_glesMultiTexCoord1"), 4);
    const VertexChannelBindings& channels = LastParams().GetChannelBindings();
    // Slots are numbered one above the attribute locations here: the tangent has location 5 and
    // slot 6, the second texture coordinate location 4 and slot 5.
    EXPECT_EQ(channels.slots[6], kShaderChannelTangent);
    EXPECT_EQ(channels.slots[5], kShaderChannelTexCoord1);

    const int attributes = gGraphicsCaps.gles.maxAttributes;
    // The lowered limit has to be in place while the program is made. It is put back right
    // afterwards, and the refusal is then read from the captured log.
    gGraphicsCaps.gles.maxAttributes = 8;
    GlslGpuProgramGLES* tooMany =
        Make("#ifdef VERTEX\nattribute vec4 _glesMultiTexCoord7;\nvoid main() { gl_Position = _glesMultiTexCoord7; }\n"
             "#endif\n#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n");
    gGraphicsCaps.gles.maxAttributes = attributes;
    EXPECT_NE(s_GLProgramLog.find("Shader uses too many vertex attributes for this platform"), std::string::npos);
    (void)tooMany;
}

TEST_F(ProgramsGLTest, MoreSamplersThanUnitsMarkTheProgramUnsupported)
{
    std::string fragment = "#ifdef FRAGMENT\n";
    std::string sum = "vec4(0.0)";
    // Makes nine samplers, _Tex0 to _Tex8, and adds each to the sum so that all of them stay
    // active after linking.
    for (int i = 0; i < 9; ++i)
    {
        fragment += "uniform sampler2D _Tex" + std::to_string(i) + ";\n";
        sum += " + texture2D(_Tex" + std::to_string(i) + ", vec2(0.5))";
    }
    fragment += "void main() { gl_FragColor = " + sum + "; }\n#endif\n";
    const std::string text = "#ifdef VERTEX\nvoid main() { gl_Position = vec4(0.0); }\n#endif\n" + fragment;

    const int units = gGraphicsCaps.maxTexImageUnits;
    // Only the recorded limit is lowered; the driver's own is untouched. Nine samplers against 8
    // units then trip the device's check.
    gGraphicsCaps.maxTexImageUnits = 8;
    GlslGpuProgramGLES* program = Make(text);
    gGraphicsCaps.maxTexImageUnits = units;
    EXPECT_FALSE(program->IsSupported());
    // Reflection still lists all nine textures, though the program is refused.
    EXPECT_EQ(LastParams().GetTextureParams().size(), 9u);
    EXPECT_NE(s_GLProgramConsole.find(
                  "Warning: Shader '<unknown>' exceeds the number of texture image units, marking as unsupported.\n"),
              std::string::npos);
}

TEST_F(ProgramsGLTest, MoreUniformBlocksThanBindingPointsMarkTheProgramUnsupported)
{
    GLint vertexBlocks = 0, fragmentBlocks = 0, combined = 0;
    glGetIntegerv(GL_MAX_VERTEX_UNIFORM_BLOCKS, &vertexBlocks);
    glGetIntegerv(GL_MAX_FRAGMENT_UNIFORM_BLOCKS, &fragmentBlocks);
    glGetIntegerv(GL_MAX_COMBINED_UNIFORM_BLOCKS, &combined);
    // The loop below puts blocks 0 to 8 in the vertex stage and 9 to 16 in the fragment stage, 9 +
    // 8 = 17 in all. A driver with lower limits would fail the link before the device's own check
    // could be seen.
    if (vertexBlocks < 9 || fragmentBlocks < 8 || combined < 17)
        GTEST_SKIP() << "the driver takes fewer than 17 blocks";
    std::string vertex = "#ifdef VERTEX\n", fragment = "#ifdef FRAGMENT\nprecision highp float;\nout vec4 color;\n";
    std::string vertexSum = "vec4(0.0)", fragmentSum = "vec4(0.0)";
    for (int i = 0; i < 17; ++i)
    {
        const std::string n = std::to_string(i);
        std::string& stage = i < 9 ? vertex : fragment;
        std::string& sum = i < 9 ? vertexSum : fragmentSum;
        stage += "layout(std140) uniform _Block" + n + " { vec4 _Value" + n + "; };\n";
        sum += " + _Value" + n;
    }
    vertex += "void main() { gl_Position = " + vertexSum + "; }\n#endif\n";
    fragment += "void main() { color = " + fragmentSum + "; }\n#endif\n";
    // The #version line must open a GLSL ES 3.00 source, so it stands ahead of both stage blocks.
    GlslGpuProgramGLES* program = Make("#version 300 es\n" + vertex + fragment);
    EXPECT_FALSE(program->IsSupported());
    EXPECT_EQ(LastParams().GetConstantBuffers().size(), 17u);
    // Binding points 0 to 15 are handed out in order. The seventeenth block finds none left and
    // gets -1, but stays in the list.
    EXPECT_EQ(LastParams().GetConstantBuffers()[16].bindIndex, -1);
    EXPECT_EQ(LastParams().GetConstantBuffers()[15].bindIndex, 15);
    EXPECT_NE(s_GLProgramConsole.find("uniform blocks, marking as unsupported"), std::string::npos)
        << s_GLProgramConsole;
}

TEST_F(ProgramsGLTest, AnUnchangedVectorReachesGLOnce)
{
    GlslGpuProgramGLES* program =
        Make("uniform vec4 _Color;\n#ifdef VERTEX\nvoid main() { gl_Position = _Color; }\n#endif\n"
             "#ifdef FRAGMENT\nvoid main() { gl_FragColor = _Color; }\n#endif\n");
    ASSERT_TRUE(program->IsSupported()) << s_GLProgramConsole;
    const GpuProgramValueParam* color = LastParams().FindParam(GLProgramID("_Color"), nullptr);
    ASSERT_NE(color, nullptr);
    // glUniform4fv writes to the program in use, so this one must be current before the vector is
    // set.
    MakeProgramCurrentGLES(program->GetGLProgram());
    const float value[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    SetUniformVector4(program->GetUniformCache(), false, color->index, value);
    // The same four floats are already in the program's uniform cache, so this call stops there
    // and the counter stays at 1.
    SetUniformVector4(program->GetUniformCache(), false, color->index, value);
    EXPECT_EQ(s_Uniform4Calls, 1);
    // Reading back from GL shows that the single upload carried the value; 0.75 is exact in
    // binary, so a plain comparison works.
    float read[4] = {};
    glGetUniformfv(program->GetGLProgram(), color->index, read);
    EXPECT_EQ(read[2], 0.75f);
}

// ---- the program-binary cache ----

const char* kCachedText = "uniform vec4 _Color;\n#ifdef VERTEX\nvoid main() { gl_Position = _Color; }\n#endif\n"
                          "#ifdef FRAGMENT\nvoid main() { gl_FragColor = _Color; }\n#endif\n";
// The stage texts that kCachedText splits into, with an empty line where the #ifdef stood. The
// cache file's name is computed from them, so they must match byte for byte: a change to
// kCachedText has to be repeated in both.
const char* kCachedVertex = "uniform vec4 _Color;\n\nvoid main() { gl_Position = _Color; }\n";
// Holds no precision line, although the fragment stage is compiled with one, because the file name
// comes from the text before that line is added.
const char* kCachedFragment = "uniform vec4 _Color;\n\nvoid main() { gl_FragColor = _Color; }\n";

// Adds the path of the one cache entry that kCachedText uses, and skips where the capability
// record shows no program binaries.
class ProgramCacheGLTest : public ProgramsGLTest
{
protected:
    void SetUp() override
    {
        ProgramsGLTest::SetUp();
        // A skip or failed assertion in the base SetUp returns only from that function, so it has
        // to be checked here before GL is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        GLint formats = 0;
        glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
        if (!gGraphicsCaps.gles.hasProgramBinary)
            GTEST_SKIP() << "the driver reports no program binary format (" << formats << ")";
    }
    std::string CacheFile() const { return CacheFolder() + ShaderCacheFileName(kCachedVertex, kCachedFragment); }
    // A failed assertion leaves only this helper: the test is marked as failed but runs on.
    void WriteCacheFile(const void* bytes, size_t size) const
    {
        ASSERT_TRUE(WriteBytesToFile(bytes, size, CacheFile()));
    }
};

TEST_F(ProgramCacheGLTest, ASecondCreationCompilesNothing)
{
    EXPECT_EQ(GetShaderCacheFolder(), CacheFolder());
    ASSERT_TRUE(Make(kCachedText)->IsSupported());
    // One compile for each stage. This first creation also writes the cache entry.
    EXPECT_EQ(s_CompileCalls, 2);
    // An entry starts with the four-byte binary format and the program binary follows, so a useful
    // one is longer than 4 bytes.
    EXPECT_GT(FileSystemFileSize(CacheFile()), 4u);
    s_CompileCalls = 0;
    GlslGpuProgramGLES* again = Make(kCachedText);
    EXPECT_TRUE(again->IsSupported());
    EXPECT_EQ(s_CompileCalls, 0);
    // A program loaded from its binary must still be reflected, or its uniforms could not be
    // found.
    EXPECT_NE(LastParams().FindParam(GLProgramID("_Color"), nullptr), nullptr);
}

TEST_F(ProgramCacheGLTest, ShortOrRefusedFilesAreCompiledAndRewritten)
{
    // Three bytes cannot even hold the four-byte format in front.
    const uint8_t shortFile[3] = {1, 2, 3};
    WriteCacheFile(shortFile, sizeof(shortFile));
    ASSERT_TRUE(Make(kCachedText)->IsSupported());
    EXPECT_EQ(s_CompileCalls, 2);
    EXPECT_GT(FileSystemFileSize(CacheFile()), 4u);

    // A format number in the first four bytes and seven bytes that are no program: 4 + 7 = 11, the
    // size that must be gone afterwards.
    const uint8_t refused[11] = {0x01, 0x00, 0x00, 0x00, 'g', 'a', 'r', 'b', 'a', 'g', 'e'};
    WriteCacheFile(refused, sizeof(refused));
    s_CompileCalls = 0;
    ASSERT_TRUE(Make(kCachedText)->IsSupported());
    EXPECT_EQ(s_CompileCalls, 2);
    EXPECT_NE(FileSystemFileSize(CacheFile()), 11u);
}

// An entry damaged on disk: the program is compiled, no GL error is left behind, and the entry
// is replaced by the fresh binary (an empty directory in its place is dropped first).
enum class DamagedCacheEntry
{
    kEmptyDirectory,
    kSparseTerabytes,
    kUnknownFormat,
    kRandomBytesOfAKnownFormat,
    kUnreadable,
};

class ProgramCacheDamageGLTest : public ProgramCacheGLTest, public ::testing::WithParamInterface<DamagedCacheEntry>
{
};

TEST_P(ProgramCacheDamageGLTest, IsCompiledAndReplaced)
{
    const std::string path = CacheFile();
    std::vector<uint8_t> bytes(4096);
    // Scrambled but repeatable bytes: the first three are 0, 187 and 119 on every run.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t((i * 2654435761u) >> 13);
    GLint knownFormat = 0;
    glGetIntegerv(GL_PROGRAM_BINARY_FORMATS, &knownFormat);
    switch (GetParam())
    {
    case DamagedCacheEntry::kEmptyDirectory:
        // mkdir creates only the last level of a path, so the cache folder itself must exist by
        // now.
        ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
        break;
    case DamagedCacheEntry::kSparseTerabytes:
        WriteCacheFile(bytes.data(), 16);
        // Extends the 16-byte file to 2 TiB without storing the added bytes. Loading it by its
        // reported size would ask for that much memory.
        ASSERT_EQ(truncate(path.c_str(), off_t(2) << 40), 0);
        break;
    case DamagedCacheEntry::kUnknownFormat:
        // The first four bytes, read as the format, come straight from the scrambled pattern.
        WriteCacheFile(bytes.data(), bytes.size());
        break;
    case DamagedCacheEntry::kRandomBytesOfAKnownFormat:
        // With a format the driver does list in front, the format alone gives no reason to refuse;
        // the driver has to reject the bytes behind it.
        std::memcpy(bytes.data(), &knownFormat, 4);
        WriteCacheFile(bytes.data(), bytes.size());
        break;
    case DamagedCacheEntry::kUnreadable:
        WriteCacheFile(bytes.data(), bytes.size());
        // With mode 0 the entry exists but an ordinary user cannot open it.
        ASSERT_EQ(chmod(path.c_str(), 0), 0);
        break;
    }
    // Empties GL's error flags, so an error found after Make() can only come from Make().
    while (glGetError() != GL_NO_ERROR)
    {
    }
    s_CompileCalls = 0;
    ASSERT_TRUE(Make(kCachedText)->IsSupported());
    EXPECT_EQ(s_CompileCalls, 2);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // A regular file of more than 4 bytes and less than 1 GiB rules out the directory, a bare
    // format number and the 2 TiB file alike.
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_GT(info.st_size, 4);
    EXPECT_LT(info.st_size, off_t(1) << 30);
    s_CompileCalls = 0;
    EXPECT_TRUE(Make(kCachedText)->IsSupported());
    EXPECT_EQ(s_CompileCalls, 0) << "the rewritten entry is used";
}

INSTANTIATE_TEST_SUITE_P(Entries, ProgramCacheDamageGLTest,
                         ::testing::Values(DamagedCacheEntry::kEmptyDirectory, DamagedCacheEntry::kSparseTerabytes,
                                           DamagedCacheEntry::kUnknownFormat,
                                           DamagedCacheEntry::kRandomBytesOfAKnownFormat,
                                           DamagedCacheEntry::kUnreadable));

TEST_F(ProgramCacheGLTest, ExcludedRenderersAndAMissingCachesFolderTouchNoFile)
{
    const std::string otherRoot = MakeTemporaryFolder();
    // Starts from a root without a cache folder, so one created by mistake would be noticed.
    SetPlatformFolderRoot(otherRoot);
    const std::string renderer = gGraphicsCaps.rendererString;
    // The renderer name alone must switch the cache off here, since the driver's support for
    // program binaries is still recorded.
    gGraphicsCaps.rendererString = "Vivante GC1000 core";
    EXPECT_FALSE(ProgramBinaryCacheUsable());
    gGraphicsCaps.rendererString = renderer;
    // The real renderer name is back by now, yet the folder stays empty and asking for it creates
    // nothing on disk.
    EXPECT_TRUE(GetShaderCacheFolder().empty());
    EXPECT_FALSE(FileSystemIsDirectory(otherRoot + "/Library/Caches/OrvexShaderCache"));

    // Answers with an empty caches path, so there is no place to keep entries.
    struct NoCaches : PlatformFolderInterface
    {
        std::string BundlePath() override { return "/nowhere"; }
        std::string DocumentsPath() override { return ""; }
        std::string LibraryPath() override { return ""; }
        std::string CachesPath() override { return ""; }
        bool SetFileNoBackupFlag(const char*, bool) override { return false; }
    } noCaches;
    SetPlatformFolderInterface(&noCaches);
    EXPECT_FALSE(ProgramBinaryCacheUsable());
    EXPECT_TRUE(GetShaderCacheFolder().empty());
    // The interface is a local object registered by address, so it must be unregistered before the
    // function returns.
    SetPlatformFolderInterface(nullptr);

    // with the cache off, a program compiles and writes nothing
    gGraphicsCaps.gles.hasProgramBinary = false;
    ASSERT_TRUE(Make(kCachedText)->IsSupported());
    EXPECT_EQ(s_CompileCalls, 2);
    EXPECT_FALSE(FileSystemIsFile(CacheFile()));
    // TearDown deletes only m_Root, so the second folder is removed here.
    FileSystemDeleteRecursive(otherRoot);
}
} // namespace
