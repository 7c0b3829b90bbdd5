// ComputeShader: the variant chosen for the running renderer, the binding tables and packed constant
// buffers built from it, the device-object lifecycle over reloads, lists longer than the tables,
// and the serialized form read back from a player-data file and through the converting read.
#include "PlayerData/Writer/SerializedFileWriter.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/Memory/MemoryLabels.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/PersistentManager.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeTransfer.h"
#include "Runtime/ShadersAndMaterials/ComputeShader.h"
#include "Runtime/ShadersAndMaterials/tests/ShaderBuildTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// The log callback is a plain function without a context argument, so the lines live in a static
// that it can reach. They outlast a test, which is why SetUp clears them.
std::vector<std::string>& ComputeLog()
{
    static std::vector<std::string> lines;
    return lines;
}

// Keeps errors and warnings and drops other log types, so tests can compare the whole list without
// ordinary messages getting in.
void RecordComputeLog(const std::string& message, const std::string&, int logType)
{
    if (logType == kLogTypeError || logType == kLogTypeWarning)
        ComputeLog().push_back(message);
}

ComputeShaderResource Resource(const char* name, int32_t bindPoint)
{
    ComputeShaderResource resource;
    resource.name.Init(name);
    resource.bindPoint = bindPoint;
    return resource;
}

ComputeShaderCB Buffer(const char* name, int32_t byteSize)
{
    ComputeShaderCB buffer;
    buffer.name.Init(name);
    buffer.byteSize = byteSize;
    return buffer;
}

// The code bytes are copied as a pointer range. An empty vector gives an empty range, which
// FillFullShader uses for a kernel without code.
ComputeShaderKernel Kernel(const char* name, std::vector<uint8_t> code)
{
    ComputeShaderKernel kernel;
    kernel.name.Init(name);
    kernel.code.assign(code.data(), code.data() + code.size());
    return kernel;
}

// The level is fixed at 3, which tells these variants apart from the empty one that AfterLoad
// appends, whose level is 0.
ComputeShaderVariant Variant(int32_t renderer, std::vector<ComputeShaderKernel> kernels,
                             std::vector<ComputeShaderCB> buffers = {})
{
    ComputeShaderVariant variant;
    variant.targetRenderer = renderer;
    variant.targetLevel = 3;
    variant.kernels = std::move(kernels);
    variant.constantBuffers = std::move(buffers);
    return variant;
}

// Returns null when the registered class does not produce a ComputeShader. The expectation here
// does not stop the test, since a fatal assertion needs a void function, so callers assert on the
// result themselves.
ComputeShader* NewComputeShader(const char* name)
{
    ObjectRegistryStaticInitialize();
    if (ClassInfoById(ComputeShader::kClassID) == nullptr)
    {
        RegisterBuildClasses();
        RegisterAllClasses();
    }
    auto* shader = dynamic_cast<ComputeShader*>(
        ProduceObject(ComputeShader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_NE(shader, nullptr) << "class 72 is the built class, not its placeholder";
    if (shader != nullptr)
    {
        shader->Reset();
        shader->SetName(name);
    }
    return shader;
}

// Keeps the matching lines in log order. A line shorter than the prefix compares as different, so
// it is left out without a length check.
std::vector<std::string> LinesStartingWith(const std::vector<std::string>& log, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& line : log)
        if (line.compare(0, prefix.size(), prefix) == 0)
            out.push_back(line);
    return out;
}

// The text after '=' of a creating call's log line: the handles it answered.
std::string Answer(const std::string& line)
{
    // For "CreateComputeConstantBuffers(0:)=" the answer is empty. A line without '=' would come
    // back whole, because npos + 1 wraps to 0.
    return line.substr(line.find('=') + 1);
}

// Runs each test against a recording OpenGL ES 3 device with one fresh shader named "Blur", the
// name the expected warnings quote. The shader is destroyed in TearDown, while the device scope
// member still exists, because its destruction makes device calls.
class ComputeShaderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ComputeLog().clear();
        SetLogCallback(&RecordComputeLog, false);
        m_Scope.Device().StartCallLog();
        m_Shader = NewComputeShader("Blur");
        ASSERT_NE(m_Shader, nullptr);
    }
    void TearDown() override
    {
        // A test that destroys the shader itself must set the pointer to null, or it would be
        // destroyed a second time here.
        if (m_Shader != nullptr)
            DestroySingleObject(m_Shader);
        SetLogCallback(nullptr, false);
    }
    std::vector<std::string> DeviceLog() { return m_Scope.Device().GetCallLog(); }
    // Returns creating and destroying calls together in call order, so tests can check the
    // sequence by index without counting unrelated device calls.
    std::vector<std::string> ComputeCalls()
    {
        std::vector<std::string> out;
        for (const std::string& line : DeviceLog())
            if (line.find("Compute") != std::string::npos)
                out.push_back(line);
        return out;
    }

    RecordingDeviceScope m_Scope{kGfxRendererGLES30};
    ComputeShader* m_Shader = nullptr;
};

TEST_F(ComputeShaderTest, TwoVariantsForTheRunningRendererTakeTheFirst)
{
    // The Metal variant at index 0 must be passed over, and the two matches differ in code and
    // kernel count, so the program made shows which of them was taken.
    m_Shader->GetVariants() = {Variant(kGfxRendererMetal, {Kernel("Main", {9})}),
                               Variant(kGfxRendererGLES30, {Kernel("Main", {1, 2})}),
                               Variant(kGfxRendererGLES30, {Kernel("Main", {3}), Kernel("Other", {4})})};
    m_Shader->AfterLoad(0);
    const std::vector<std::string> created = LinesStartingWith(DeviceLog(), "CreateComputeProgram(");
    ASSERT_EQ(created.size(), 1u);
    // The logged call starts with the code's byte count and then its bytes in hex: two bytes, 01
    // and 02. The 27 characters compared stop there, ahead of the rest of the line.
    EXPECT_EQ(created[0].substr(0, 27), "CreateComputeProgram(2:0102");
    EXPECT_EQ(m_Shader->GetKernelCount(), 1);
    EXPECT_EQ(m_Shader->GetVariants().size(), 3u) << "a match appends nothing";
    // Level 7 is asked for while the stored variants have level 3, and the first renderer match is
    // still the answer. Comparing addresses shows that FindVariant returns the list's own element
    // and not a copy.
    EXPECT_EQ(&m_Shader->FindVariant(ComputeShader::kRunningRenderer, 7), &m_Shader->GetVariants()[1]);
}

TEST_F(ComputeShaderTest, BindingTablesAndPackedConstantBuffers)
{
    ComputeShaderKernel kernel = Kernel("Main", {5});
    // "Missing" names no buffer; the second "Params" entry overwrites the first.
    kernel.cbs = {Resource("Params", 3), Resource("Missing", 5), Resource("Params", 4)};
    kernel.textures = {Resource("_Source", 1), Resource("_Noise", 6)};
    ComputeShaderBuiltinSampler sampler;
    sampler.sampler = 3;
    sampler.bindPoint = 2;
    kernel.builtinSamplers = {sampler};
    kernel.inBuffers = {Resource("_In", 7)};
    kernel.outBuffers = {Resource("_Out", 8), Resource("_Out2", 9)};
    // Position in this list is the constant buffer's index: "Globals" is 0 and "Params" is 1. The
    // kernel's entries refer to these buffers by name.
    m_Shader->GetVariants() = {Variant(kGfxRendererGLES30, {kernel}, {Buffer("Globals", 16), Buffer("Params", 32)})};
    m_Shader->AfterLoad(0);

    ASSERT_EQ(m_Shader->GetKernelCount(), 1);
    const ComputeKernelBindings& bindings = m_Shader->GetKernelBindings()[0];
    EXPECT_NE(bindings.program.object, nullptr);
    // The table is indexed by the shader's constant buffer and holds the kernel's bind point, with
    // -1 for a buffer the kernel does not use. "Params" is buffer 1 and its last entry says 4, so
    // slot 1 holds 4 and the other slots stay -1.
    for (int i = 0; i < kComputeMaxBindings; ++i)
        EXPECT_EQ(bindings.cbBindPoints[i], i == 1 ? 4 : -1) << i;
    EXPECT_EQ(bindings.textureBindPoints[0], 1);
    EXPECT_EQ(bindings.textureBindPoints[1], 6);
    EXPECT_EQ(bindings.textureValues[1], 0u);
    // A sampler word holds the sampler in the upper 16 bits and the bind point in the lower 16: 3
    // << 16 | 2 is 0x30002.
    EXPECT_EQ(bindings.samplerWords[0], 0x30002u);
    EXPECT_EQ(bindings.inBufferBindPoints[0], 7);
    EXPECT_EQ(bindings.outBufferBindPoints[1], 9);
    EXPECT_EQ(bindings.outBufferValues2[1], 0u);

    EXPECT_EQ(m_Shader->GetConstantBufferCount(), 2);
    EXPECT_EQ(m_Shader->GetConstantBufferDataSize(), 48);
    // The buffers are packed one after the other in a single block: 16 bytes at offset 0, then 32
    // bytes at offset 16, 48 in all.
    EXPECT_EQ(m_Shader->GetConstantBufferOffset(0), 0);
    EXPECT_EQ(m_Shader->GetConstantBufferOffset(1), 16);
    EXPECT_EQ(m_Shader->GetConstantBufferSize(1), 32u);
    // The packed data starts as zeros, so no value is left undefined before something is set.
    for (int32_t i = 0; i < m_Shader->GetConstantBufferDataSize(); ++i)
        EXPECT_EQ(m_Shader->GetConstantBufferData()[i], 0) << i;
    const std::vector<std::string> buffers = LinesStartingWith(DeviceLog(), "CreateComputeConstantBuffers(");
    ASSERT_EQ(buffers.size(), 1u);
    EXPECT_EQ(buffers[0].substr(0, 37), "CreateComputeConstantBuffers(2:16,32)");
    // The entry for "Missing" is skipped silently; a name that matches no buffer is not worth a
    // warning.
    EXPECT_TRUE(ComputeLog().empty());
}

TEST_F(ComputeShaderTest, ASecondAfterLoadDestroysTheFirstObjectsBeforeCreating)
{
    m_Shader->GetVariants() = {
        Variant(kGfxRendererGLES30, {Kernel("A", {1}), Kernel("B", {2})}, {Buffer("Globals", 16), Buffer("More", 8)})};
    m_Shader->AfterLoad(0);
    const std::vector<std::string> first = ComputeCalls();
    // The four calls are the release of old buffers, one program per kernel and one call that
    // makes both buffers. The release is issued even on the first load, with a count of 0.
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[0], "DestroyComputeConstantBuffers(0:)") << "nothing made yet";
    // The handles are copied out before the call log is cleared, since the second load's
    // destroying calls are matched against them.
    const std::string programA = Answer(first[1]), programB = Answer(first[2]), buffers = Answer(first[3]);
    m_Scope.Device().ClearCallLog();

    m_Shader->AfterLoad(0);
    const std::vector<std::string> second = ComputeCalls();
    // Everything old goes before anything new is made: two programs in kernel order, then both
    // buffers in one call, then the three creating calls. Creating first would overwrite the
    // handles that the release needs.
    ASSERT_EQ(second.size(), 6u);
    EXPECT_EQ(second[0], "DestroyComputeProgram(" + programA + ")");
    EXPECT_EQ(second[1], "DestroyComputeProgram(" + programB + ")");
    EXPECT_EQ(second[2], "DestroyComputeConstantBuffers(2:" + buffers + ")");
    EXPECT_EQ(second[3].substr(0, 25), "CreateComputeProgram(1:01");
    EXPECT_EQ(second[4].substr(0, 25), "CreateComputeProgram(1:02");
    EXPECT_EQ(second[5].substr(0, 34), "CreateComputeConstantBuffers(2:16,");
    EXPECT_NE(Answer(second[5]), buffers) << "new buffers";
    EXPECT_EQ(m_Shader->GetKernelCount(), 2);

    // Destruction releases the last ones, once.
    m_Scope.Device().ClearCallLog();
    // The pointer is set to null afterwards so that TearDown does not destroy the shader again.
    DestroySingleObject(m_Shader);
    m_Shader = nullptr;
    const std::vector<std::string> last = ComputeCalls();
    // Two programs and one buffer call are released. The handles are those of the second load, as
    // the first load's were already released by it.
    ASSERT_EQ(last.size(), 3u);
    EXPECT_EQ(last[2], "DestroyComputeConstantBuffers(2:" + Answer(second[5]) + ")");
}

TEST_F(ComputeShaderTest, NoVariantForTheRendererAppendsExactlyOneEmptyOne)
{
    m_Shader->GetVariants() = {Variant(kGfxRendererMetal, {Kernel("Main", {1})}, {Buffer("Globals", 16)})};
    // The first load finds no match and appends an empty variant for the running renderer. The
    // later loads match that one, so the list stays at two entries however often the shader is
    // reloaded.
    for (int load = 0; load < 3; ++load)
    {
        SCOPED_TRACE(load);
        m_Shader->AfterLoad(0);
        ASSERT_EQ(m_Shader->GetVariants().size(), 2u);
        // The reference is taken after AfterLoad in each pass, because appending to the vector may
        // move its elements.
        const ComputeShaderVariant& added = m_Shader->GetVariants()[1];
        EXPECT_EQ(added.targetRenderer, kGfxRendererGLES30);
        EXPECT_EQ(added.targetLevel, 0);
        EXPECT_TRUE(added.kernels.empty());
        EXPECT_TRUE(added.constantBuffers.empty());
        EXPECT_EQ(m_Shader->GetKernelCount(), 0);
        EXPECT_EQ(m_Shader->GetConstantBufferDataSize(), 0);
        EXPECT_NE(m_Shader->GetConstantBufferData(), nullptr) << "an empty block";
    }
    EXPECT_TRUE(LinesStartingWith(DeviceLog(), "CreateComputeProgram(").empty());
    const std::vector<std::string> buffers = LinesStartingWith(DeviceLog(), "CreateComputeConstantBuffers(");
    // Each of the three loads still makes the creating call with a count of 0, so a shader without
    // buffers follows the same path as one with them.
    ASSERT_EQ(buffers.size(), 3u);
    EXPECT_EQ(buffers[0], "CreateComputeConstantBuffers(0:)=") << "zero buffers asked for";
}

TEST_F(ComputeShaderTest, InvalidConstantBufferSizesMakeNoBuffers)
{
    // Each size fits a signed 32-bit integer, but the sum does not: 0x7ffffff0 + 0x20 is
    // 0x80000010, just past 0x7fffffff. The total has to be checked as well as the single sizes.
    m_Shader->GetVariants() = {Variant(kGfxRendererGLES30, {}, {Buffer("A", 0x7ffffff0), Buffer("B", 0x20)})};
    m_Shader->AfterLoad(0);
    // One unusable size drops the whole set, not just the offending buffer, so count and data size
    // are both 0.
    EXPECT_EQ(m_Shader->GetConstantBufferCount(), 0);
    EXPECT_EQ(m_Shader->GetConstantBufferDataSize(), 0);
    EXPECT_EQ(ComputeLog(), std::vector<std::string>{
                                "ComputeShader 'Blur' has invalid constant buffer sizes; no constant buffers are made"});
    // A negative size is refused on its own, without any sum. The log is cleared so that the count
    // below covers this load alone.
    m_Shader->GetVariants()[0].constantBuffers = {Buffer("A", -4)};
    ComputeLog().clear();
    m_Shader->AfterLoad(0);
    EXPECT_EQ(ComputeLog().size(), 1u);
    EXPECT_EQ(m_Shader->GetConstantBufferCount(), 0);
}

// Lists longer than the tables: one warning each, the first 16 used, nothing written past them.
struct OverflowCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold nothing
    // but letters and digits.
    const char* name;
    // The words the warning uses for this kind of list; the test builds the expected message from
    // them.
    const char* what;
    // Appends count entries to one list of the variant. The variant must already have its first
    // kernel, since the cases write to kernels[0]. A plain function pointer takes these lambdas
    // because they capture nothing.
    void (*fill)(ComputeShaderVariant& variant, int count);
    // Run after the load with 17 entries; it looks at slot 15, the last one, to see that the
    // sixteenth entry was used.
    void (*check)(const ComputeShader& shader);
};

std::string Numbered(const char* stem, int i)
{
    return std::string(stem) + std::to_string(i);
}

const OverflowCase kOverflowCases[] = {
    {"ConstantBuffers", "constant buffers",
     [](ComputeShaderVariant& v, int n) {
         for (int i = 0; i < n; ++i)
             v.constantBuffers.push_back(Buffer(Numbered("CB", i).c_str(), 16));
         // "CB16" is the seventeenth buffer, which is ignored, so the kernel's entry for it finds
         // nothing. "CB15" is the last one kept. With 16 buffers "CB16" does not exist at all, and
         // that load must stay silent too.
         v.kernels[0].cbs = {Resource("CB16", 2), Resource("CB15", 1)};
     },
     [](const ComputeShader& s) {
         EXPECT_EQ(s.GetConstantBufferCount(), 16);
         // Sixteen buffers of 16 bytes make 256; the ignored seventeenth adds nothing to the
         // packed size.
         EXPECT_EQ(s.GetConstantBufferDataSize(), 256);
         for (int i = 0; i < kComputeMaxBindings; ++i)
             EXPECT_EQ(s.GetKernelBindings()[0].cbBindPoints[i], i == 15 ? 1 : -1) << i;
     }},
    {"Textures", "textures",
     [](ComputeShaderVariant& v, int n) {
         // Bind points run from 100, so slot 15 must read 115. A value of 116 there would mean the
         // seventeenth entry had replaced the last one.
         for (int i = 0; i < n; ++i)
             v.kernels[0].textures.push_back(Resource(Numbered("_T", i).c_str(), 100 + i));
     },
     [](const ComputeShader& s) { EXPECT_EQ(s.GetKernelBindings()[0].textureBindPoints[15], 115); }},
    {"BuiltinSamplers", "builtin samplers",
     [](ComputeShaderVariant& v, int n) {
         for (int i = 0; i < n; ++i)
         {
             ComputeShaderBuiltinSampler sampler;
             // With sampler 1 and bind point 15 the last word is 1 << 16 | 15, which is 0x1000f.
             sampler.sampler = 1;
             sampler.bindPoint = i;
             v.kernels[0].builtinSamplers.push_back(sampler);
         }
     },
     [](const ComputeShader& s) { EXPECT_EQ(s.GetKernelBindings()[0].samplerWords[15], 0x1000fu); }},
    {"InputBuffers", "input buffers",
     [](ComputeShaderVariant& v, int n) {
         // The base of 200, against 100 for textures and 300 for output buffers, makes a value
         // that landed in the wrong table easy to recognise.
         for (int i = 0; i < n; ++i)
             v.kernels[0].inBuffers.push_back(Resource(Numbered("_In", i).c_str(), 200 + i));
     },
     [](const ComputeShader& s) { EXPECT_EQ(s.GetKernelBindings()[0].inBufferBindPoints[15], 215); }},
    {"OutputBuffers", "output buffers",
     [](ComputeShaderVariant& v, int n) {
         for (int i = 0; i < n; ++i)
             v.kernels[0].outBuffers.push_back(Resource(Numbered("_Out", i).c_str(), 300 + i));
     },
     [](const ComputeShader& s) { EXPECT_EQ(s.GetKernelBindings()[0].outBufferBindPoints[15], 315); }},
};

class ComputeShaderOverflowTest : public ComputeShaderTest, public testing::WithParamInterface<OverflowCase>
{
};

// Tests both sides of the limit: 16 entries load without a word, 17 give exactly one warning. The
// second load runs on the same shader, so it also replaces the tables built by the first.
TEST_P(ComputeShaderOverflowTest, SeventeenLogAndUseSixteen)
{
    const OverflowCase& c = GetParam();
    ComputeShaderVariant variant = Variant(kGfxRendererGLES30, {Kernel("Main", {1})});
    c.fill(variant, 16);
    m_Shader->GetVariants() = {variant};
    m_Shader->AfterLoad(0);
    EXPECT_TRUE(ComputeLog().empty()) << "16 fit";

    // The variant is built anew because fill appends; filling the old one again would give 33
    // entries instead of 17.
    variant = Variant(kGfxRendererGLES30, {Kernel("Main", {1})});
    c.fill(variant, 17);
    m_Shader->GetVariants() = {variant};
    m_Shader->AfterLoad(0);
    EXPECT_EQ(ComputeLog(), std::vector<std::string>{"ComputeShader 'Blur': more than 16 " + std::string(c.what) +
                                                     "; the rest are ignored"});
    c.check(*m_Shader);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ComputeShaderOverflowTest, testing::ValuesIn(kOverflowCases),
                         [](const testing::TestParamInfo<OverflowCase>& info) { return std::string(info.param.name); });

TEST_F(ComputeShaderTest, OpenGLESDeviceAnswersNullObjectsAndTheyAreKept)
{
    // The base device, as the OpenGL ES and Metal devices use it: null programs, no buffers.
    GfxDevice& device = m_Scope.Device();
    // The qualified name calls GfxDevice's own version without virtual dispatch, so the recording
    // device's answer is not used.
    ComputeProgramHandle program = device.GfxDevice::CreateComputeProgram(nullptr, 0);
    EXPECT_EQ(program.object, nullptr);
    // The handles start with a non-null pointer, here just the device's address as a marker.
    // Finding null afterwards proves that the call wrote both entries and did not leave them
    // alone.
    ConstantBufferHandle handles[2] = {{&device}, {&device}};
    const uint32_t sizes[2] = {16, 16};
    device.GfxDevice::CreateComputeConstantBuffers(2, sizes, handles);
    EXPECT_EQ(handles[0].object, nullptr);
    EXPECT_EQ(handles[1].object, nullptr);
}

// A shader with everything the form holds, for the serialized-form tests.
void FillFullShader(ComputeShader& shader)
{
    ComputeShaderKernel kernel = Kernel("CSMain", {0xde, 0xad, 0xbe, 0xef, 0x01});
    kernel.cbs = {Resource("Params", 0)};
    kernel.textures = {Resource("_Source", 1)};
    ComputeShaderBuiltinSampler sampler;
    sampler.sampler = 2;
    sampler.bindPoint = 3;
    kernel.builtinSamplers = {sampler};
    kernel.inBuffers = {Resource("_In", 4)};
    kernel.outBuffers = {Resource("_Out", 5)};
    // The constant buffer has the same name as the kernel's cbs entry, so the loaded shader can
    // resolve it to buffer 0 with bind point 0.
    ComputeShaderCB params = Buffer("Params", 32);
    ComputeShaderParam param;
    param.name.Init("_Strength");
    param.type = 1;
    param.offset = 16;
    param.arraySize = 2;
    param.rowCount = 1;
    param.colCount = 4;
    params.params = {param};
    // The Metal variant comes first, which puts the one for the running renderer at index 1, where
    // the tests look for it. "Clear" has no code, to cover an empty byte array in the stored form.
    shader.GetVariants() = {Variant(kGfxRendererMetal, {Kernel("CSMain", {7, 7, 7})}),
                            Variant(kGfxRendererGLES30, {kernel, Kernel("Clear", {})}, {params})};
}

// Joins the writer's fixed-size blocks into one array, cut at the written length so that the
// unused tail of the last block is left out. Call it after CompleteWriting.
std::vector<UInt8> Collect(BlockMemoryCacheWriter& blocks)
{
    std::vector<UInt8> bytes(blocks.FileLength());
    for (size_t at = 0; at < bytes.size(); ++at)
        bytes[at] = blocks.GetBlocks()[at / BlockMemoryCacheWriter::kBlockSize][at % BlockMemoryCacheWriter::kBlockSize];
    return bytes;
}

// Returns the shader's serialized form in the byte order asked for. The stored-file test uses it
// both to make the file's object data and to write the loaded shader back for comparison.
std::vector<UInt8> StoredBytes(ComputeShader& shader, bool bigEndian)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    if (bigEndian)
    {
        // The swapping writer is a type of its own, so this branch calls Transfer with it, while
        // the plain writer goes through TransferStreamWrite.
        StreamWriteSwappedTransfer writer(kReadWriteFromSerializedFile | kSwapEndianess);
        writer.SetupWrite(blocks);
        shader.Transfer(writer);
        writer.CompleteWriting();
    }
    else
    {
        StreamWriteTransfer writer(kReadWriteFromSerializedFile);
        writer.SetupWrite(blocks);
        shader.TransferStreamWrite(writer);
        writer.CompleteWriting();
    }
    return Collect(blocks);
}

// One combination of byte order and type trees; the name becomes the last part of the test's name.
struct StoredFileCase
{
    const char* name;
    bool bigEndian;
    bool typeTrees;
};

// Gives each case its own temporary directory and makes the file system registry and the
// persistent manager if the process has none yet. TearDown undoes just what SetUp made, in reverse
// order, so instances that existed before are left in place.
class ComputeShaderStoredFileTest : public ComputeShaderTest, public testing::WithParamInterface<StoredFileCase>
{
protected:
    void SetUp() override
    {
        ComputeShaderTest::SetUp();
        // mkdtemp replaces the trailing X characters in place, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/orvex-compute-shader-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Root = pattern;
        // Ownership is noted before anything is created; asked afterwards, the question would
        // always find an instance.
        m_OwnsFileSystem = GetFileSystem() == nullptr;
        if (m_OwnsFileSystem)
            CreateFileSystemRegistry();
        // Makes the relative path "compute.assets" used by the load resolve to the file in the
        // temporary directory.
        SetCurrentDirectory(m_Root);
        m_OwnsManager = GetPersistentManagerInstance() == nullptr;
        if (m_OwnsManager)
            CreatePersistentManager();
    }
    void TearDown() override
    {
        // The loaded shader goes first, while the manager it was loaded through and the recording
        // device both still exist.
        if (m_Loaded != nullptr)
            DestroySingleObject(m_Loaded);
        if (m_OwnsManager)
            DestroyPersistentManager();
        SetCurrentDirectory("");
        if (m_OwnsFileSystem)
            DestroyFileSystemRegistry();
        // The directory is removed after the manager and registry that this fixture made are gone,
        // so they no longer use the file in it.
        std::filesystem::remove_all(m_Root);
        ComputeShaderTest::TearDown();
    }

    std::string m_Root;
    bool m_OwnsFileSystem = false;
    bool m_OwnsManager = false;
    ComputeShader* m_Loaded = nullptr;
};

TEST_P(ComputeShaderStoredFileTest, ALoadedShaderBuildsItsObjectsAndWritesTheSameBytes)
{
    const StoredFileCase& c = GetParam();
    FillFullShader(*m_Shader);
    const std::vector<UInt8> stored = StoredBytes(*m_Shader, c.bigEndian);
    TypeTree tree;
    // The tree is built in every case, but it goes into the file just when the case asks for type
    // trees; otherwise AddType gets null.
    TypeTreeTransfer treeTransfer(tree, kReadWriteFromSerializedFile, m_Shader, sizeof(ComputeShader));
    m_Shader->TransferTypeTree(treeTransfer);

    SerializedFileWriter writer(15, c.bigEndian);
    writer.SetHasTypeTrees(c.typeTrees);
    writer.AddType(ComputeShader::kClassID, c.typeTrees ? &tree : nullptr);
    writer.AddObject(1, SInt16(ComputeShader::kClassID), stored);
    std::string error;
    ASSERT_TRUE(writer.WriteToFile(m_Root + "/compute.assets", nullptr, &error)) << error;
    // The source shader is destroyed and the call log cleared before the load, so each device call
    // seen below comes from the loaded shader.
    DestroySingleObject(m_Shader);
    m_Shader = nullptr;
    m_Scope.Device().ClearCallLog();

    PersistentManager& persistent = GetPersistentManager();
    // File ID 1 is the one given to AddObject above; the two must agree for the object to be
    // found.
    const int32_t id = persistent.GetInstanceIDFromPathAndFileID("compute.assets", 1);
    m_Loaded = dynamic_cast<ComputeShader*>(persistent.LoadObjectForPPtr(id));
    ASSERT_NE(m_Loaded, nullptr);
    EXPECT_STREQ(m_Loaded->GetName(), "Blur");
    ASSERT_EQ(m_Loaded->GetVariants().size(), 2u);
    const ComputeShaderKernel& kernel = m_Loaded->GetVariants()[1].kernels[0];
    EXPECT_STREQ(kernel.name.GetName(), "CSMain");
    EXPECT_EQ(kernel.code.size(), 5u);
    EXPECT_EQ(m_Loaded->GetVariants()[1].constantBuffers[0].params[0].colCount, 4);

    // Loading built the OpenGL ES 3 variant's objects.
    const std::vector<std::string> created = LinesStartingWith(DeviceLog(), "CreateComputeProgram(");
    // One program is made per kernel of the OpenGL ES 3 variant, including "Clear", whose code is
    // 0 bytes long. None is made for the Metal variant.
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(created[0].substr(0, 31), "CreateComputeProgram(5:deadbeef");
    EXPECT_EQ(created[1].substr(0, 23), "CreateComputeProgram(0:");
    EXPECT_EQ(m_Loaded->GetKernelBindings()[0].cbBindPoints[0], 0);
    // Sampler 2 in the upper half and bind point 3 in the lower half give 0x20003.
    EXPECT_EQ(m_Loaded->GetKernelBindings()[0].samplerWords[0], 0x20003u);
    EXPECT_EQ(m_Loaded->GetConstantBufferDataSize(), 32);

    // Writing the loaded shader in the file's byte order must reproduce the stored bytes exactly,
    // which covers the fields not checked one by one above.
    EXPECT_EQ(StoredBytes(*m_Loaded, c.bigEndian), stored);
    EXPECT_TRUE(ComputeLog().empty());
}

// Covers both byte orders, each with and without type trees in the file.
INSTANTIATE_TEST_SUITE_P(Forms, ComputeShaderStoredFileTest,
                         testing::Values(StoredFileCase{"LittleEndian", false, false},
                                         StoredFileCase{"BigEndian", true, false},
                                         StoredFileCase{"LittleEndianWithTrees", false, true},
                                         StoredFileCase{"BigEndianWithTrees", true, true}),
                         [](const testing::TestParamInfo<StoredFileCase>& info) { return std::string(info.param.name); });

// The type tree names every record and field as stored; the converting read of that tree reads
// the stream back.
TEST_F(ComputeShaderTest, TypeTreeNamesAndConvertingRead)
{
    FillFullShader(*m_Shader);
    TypeTree tree;
    TypeTreeTransfer treeTransfer(tree, 0, m_Shader, sizeof(ComputeShader));
    m_Shader->TransferTypeTree(treeTransfer);
    std::string dump;
    bool codeFlagged = false;
    for (size_t i = 0; i < tree.NodeCount(); ++i)
    {
        const TypeTreeNode& node = tree.NodeAt(i);
        const std::string type = tree.GetString(node.m_TypeStrOffset), name = tree.GetString(node.m_NameStrOffset);
        dump += type + " " + name + "\n";
        // Both flag bits must be on the node named "code" itself. The dump does not show flags, so
        // they are picked up during the walk.
        if (name == "code")
            codeFlagged = (node.m_MetaFlag & 1u) != 0 && (node.m_MetaFlag & kAlignBytesFlag) != 0;
    }
    EXPECT_TRUE(codeFlagged) << dump;
    // Nodes are listed parent first, so a name record is followed directly by the string it holds.
    // This pins the nesting as well as the type names.
    EXPECT_NE(dump.find("FastPropertyName name\nstring name\n"), std::string::npos) << dump;
    for (const char* expected :
         {"ComputeShaderVariant", "targetRenderer", "ComputeShaderKernel", "FastPropertyName", "builtinSamplers",
          "ComputeShaderBuiltinSampler", "ComputeShaderResource", "ComputeShaderCB", "ComputeShaderParam", "colCount"})
        EXPECT_NE(dump.find(expected), std::string::npos) << expected;

    const std::vector<UInt8> bytes = StoredBytes(*m_Shader, false);
    // The reader works on a copy, so bytes stays untouched as the reference for the comparison at
    // the end.
    std::vector<UInt8> copy(bytes);
    uint8_t* block = copy.data();
    MemoryCacherReadBlocks cacher(&block, bytes.size(), copy.size());
    ComputeShader* target = NewComputeShader("");
    ASSERT_NE(target, nullptr);
    SafeReadTransfer transfer;
    // The tree describes the layout of the stored bytes, and the converting read matches the
    // shader's fields against it instead of assuming the same layout.
    transfer.SetupReadObject(cacher, tree.Root(), 0, bytes.size(), 0);
    target->TransferSafeRead(transfer);
    transfer.EndReadObject();
    // Comparing the rewritten stream checks every stored field at once; a field the converting
    // read missed would keep its initial value and change the bytes.
    EXPECT_EQ(StoredBytes(*target, false), bytes);
    DestroySingleObject(target);
}
} // namespace
