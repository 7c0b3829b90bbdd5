#include "Runtime/SceneLighting/fuzz/LightProbesFuzzEntries.h"

#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/Memory/MemoryLabels.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/SceneLighting/LightProbes.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
void IgnoreLightProbesFuzzLog(const std::string&, const std::string&, int) {}
} // namespace

void InitializeLightProbesFuzzing(bool quietConsole)
{
    ObjectRegistryStaticInitialize();
    if (ClassInfoById(LightProbes::kClassID) == nullptr)
    {
        RegisterBuildClasses();
        RegisterAllClasses();
    }
    if (quietConsole)
        SetLogCallback(&IgnoreLightProbesFuzzLog, false);
}

int FuzzLightProbesOneInput(const uint8_t* data, size_t size)
{
    // The selector and at least one byte: the block reader takes no empty block.
    if (size < 2)
        return 0;
    InitializeLightProbesFuzzing(false);
    const bool swapped = (data[0] & 1) != 0;
    // Exactly the object's bytes, so a sanitizer sees any read past them.
    std::vector<uint8_t> bytes(data + 1, data + size);
    auto* probes = static_cast<LightProbes*>(
        ProduceObject(LightProbes::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (probes == nullptr)
        return 0;
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks cacher(&block, bytes.size(), bytes.size());
    if (swapped)
    {
        StreamReadSwappedTransfer transfer(kSwapEndianess);
        transfer.SetupRead(cacher, 0, bytes.size());
        probes->TransferStreamReadSwapped(transfer);
        transfer.EndRead();
    }
    else
    {
        StreamReadTransfer transfer(0);
        transfer.SetupRead(cacher, 0, bytes.size());
        probes->TransferStreamRead(transfer);
        transfer.EndRead();
    }

    std::vector<Vector3f> points = {Vector3f(0, 0, 0), Vector3f(1000, -3, 7), Vector3f(-0.5f, 0.25f, 2)};
    const int32_t count = probes->GetProbeCount();
    for (int32_t i = 0; i < std::min(count, 32); ++i)
        points.push_back(probes->GetData().m_Positions[size_t(i)]);
    int32_t cell = -1;
    float weights[4];
    SphericalHarmonicsL2 sh;
    for (const Vector3f& point : points)
    {
        probes->GetInterpolatedProbe(point, 0.5f, cell, weights, sh);
        int32_t fresh = 7;
        probes->GetInterpolatedProbe(point, 1.0f, fresh, weights, sh);
    }
    for (int32_t i : {-1, 0, 1, count - 1, count, count + 1})
        probes->GetSingleProbeSH(i, 1.0f, sh);
    probes->RebuildProbeSetMap();
    for (const ProbeSetIndex& set : probes->GetData().m_ProbeSets)
    {
        probes->GetProbeSetOffset(set.m_Hash);
        probes->GetNonTetrahedralizedProbeSet(set.m_Hash);
    }

    BlockMemoryCacheWriter writer(kMemSerialization);
    StreamWriteTransfer write(0);
    write.SetupWrite(writer);
    probes->TransferStreamWrite(write);
    write.CompleteWriting();
    DestroySingleObject(probes);
    return 0;
}
