/*
 * Builds a small package of graphs in memory and puts the substance system up and down around each
 * test. SetUp points a global at the fixture's log before it installs the log callback, and a
 * mutex covers both, since messages can come from the system's thread. Objects made by MakeArchive
 * and MakeMaterial are gathered in m_Objects, which TearDown destroys while the system still
 * exists. Tests can run the queue on their own thread through ProcessOne and ProcessAll.
 */
#include "Runtime/GraphicsResources/Procedural/tests/ProceduralTestSupport.h"

#include "Platform/SubstanceKit/SubstanceKit.h"
#include "Platform/SubstanceKit/SubstanceKitTestControl.h"
#include "Platform/SubstanceKit/SubstanceKitWriter.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Mutex.h"
#include "Runtime/PlatformServices/Thread.h"

#include <algorithm>

namespace
{
// Covers the pointer and also the vector behind it: TakeLog and LogHas read m_Log under this same
// lock.
Mutex s_ProceduralLogMutex;
std::vector<std::string>* s_ProceduralLog = nullptr;

void RecordProceduralLog(const std::string& message, const std::string&, int logType)
{
    if (logType != kLogTypeError && logType != kLogTypeWarning)
        return;
    MutexAutoLock lock(s_ProceduralLogMutex);
    // Null outside a running test, so a message that arrives then is dropped.
    if (s_ProceduralLog != nullptr)
        s_ProceduralLog->push_back(message);
}
} // namespace

std::vector<uint8_t> ProceduralTestPackage()
{
    using namespace SubstanceKit;
    WriterGraph flat{"Flat", {}, {}};
    WriterInput color;
    color.uid = 1;
    color.type = kInputFloat4;
    color.name = "color";
    color.defaultValue[3] = 1.0f;
    flat.inputs.push_back(color);
    WriterInput size;
    size.uid = 5;
    size.type = kInputInt2;
    size.name = "$outputsize";
    size.defaultValue[0] = size.defaultValue[1] = 2.0f;
    flat.inputs.push_back(size);
    WriterOutput flatOut;
    flatOut.uid = 100;
    flatOut.colorInputUID = 1;
    flatOut.log2Width = 2;
    flatOut.log2Height = 2;
    flat.outputs.push_back(flatOut);

    // Copied once both inputs and the output are in place, so only the identifiers need changing:
    // inputs[0] is the colour and inputs[1] the size, in the order they were pushed. The input
    // names stay the same in both graphs.
    WriterGraph second = flat;
    second.prototypeName = "Second";
    second.inputs[0].uid = 2;
    second.outputs[0].uid = 200;
    // Has to follow the renumbered colour input; left at 1 it would name an input of "Flat".
    second.outputs[0].colorInputUID = 2;
    second.inputs[1].uid = 6;

    WriterGraph tint{"Tint", {}, {}};
    WriterInput tintColor = color;
    tintColor.uid = 3;
    tint.inputs.push_back(tintColor);
    WriterInput image;
    image.uid = 4;
    image.type = kInputImage;
    image.name = "image";
    image.imageWidth = 1;
    image.imageHeight = 2;
    image.imageFormat = kPixelRGB8;
    tint.inputs.push_back(image);
    WriterOutput tintOut;
    tintOut.uid = 300;
    tintOut.kind = kOutputTint;
    tintOut.colorInputUID = 3;
    tintOut.secondInputUID = 4;
    // Log2 sizes 0 and 1 give an output of 1 by 2 pixels, the same shape as the image input.
    tintOut.log2Width = 0;
    tintOut.log2Height = 1;
    tint.outputs.push_back(tintOut);
    return WritePackage({flat, second, tint});
}

void ProceduralTest::SetUp()
{
    ObjectRegistryStaticInitialize();
    // Registration is skipped when the class is already there with its real factory, so later
    // tests in the same process do not register again.
    if (ClassInfoById(ProceduralMaterial::kClassID) == nullptr ||
        ClassInfoById(ProceduralMaterial::kClassID)->factory != &ProceduralMaterial::CreateInstance)
    {
        RegisterBuildClasses();
        RegisterAllClasses();
    }
    SetMainThreadID();
    SubstanceKit::TestControl::Reset();
    {
        MutexAutoLock lock(s_ProceduralLogMutex);
        s_ProceduralLog = &m_Log;
    }
    SetLogCallback(&RecordProceduralLog, true);
    CreateSubstanceSystem();
}

void ProceduralTest::TearDown()
{
    // Materials first: their removal waits for the system's thread.
    std::stable_partition(m_Objects.begin(), m_Objects.end(),
                          [](Object* o) { return o->IsDerivedFromClassID(ProceduralMaterial::kClassID); });
    // The partition leaves textures and archives after the materials, in the order they were made.
    for (Object* object : m_Objects)
        DestroySingleObject(object);
    m_Objects.clear();
    DestroySubstanceSystem();
    // The callback goes before the pointer is cleared. A call already under way either finishes
    // its push under the lock or finds null.
    SetLogCallback(nullptr, false);
    {
        MutexAutoLock lock(s_ProceduralLogMutex);
        s_ProceduralLog = nullptr;
    }
    SubstanceKit::TestControl::Reset();
}

SubstanceArchive* ProceduralTest::MakeArchive(const std::vector<uint8_t>& package)
{
    auto* archive = static_cast<SubstanceArchive*>(ProduceObject(SubstanceArchive::kClassID, 0, kMemBaseObject,
                                                                 kCreateObjectDefault));
    archive->Reset();
    archive->SetPackageData(package);
    archive->AfterLoad(0);
    m_Objects.push_back(archive);
    return archive;
}

ProceduralMaterial* ProceduralTest::MakeMaterial(SubstanceArchive* archive, const ProceduralMaterialSpec& desc)
{
    auto* material = static_cast<ProceduralMaterial*>(ProduceObject(ProceduralMaterial::kClassID, 0, kMemBaseObject,
                                                                    kCreateObjectDefault));
    material->Reset();
    material->SetName(desc.prototype.c_str());
    material->m_PrototypeName = desc.prototype;
    // Without an archive the material refers to instance 0, which lets a test make one that has no
    // package.
    material->m_SubstancePackage.SetInstanceID(archive != nullptr ? archive->GetInstanceID() : 0);
    material->m_LoadingBehavior = desc.loadingBehavior;
    material->SetStoredFlags(desc.flags);
    SubstanceInput color;
    color.name = "color";
    color.type = 3;
    color.internalType = 3;
    color.internalIdentifier = desc.colorInputUID;
    color.alteredTexturesUID.insert(desc.outputUID);
    std::copy(desc.color, desc.color + 4, color.value.scalar);
    material->m_Inputs.push_back(color);
    for (int i = 0; i < desc.textureCount; ++i)
    {
        auto* texture = static_cast<ProceduralTexture*>(ProduceObject(ProceduralTexture::kClassID, 0, kMemBaseObject,
                                                                      kCreateObjectDefault));
        texture->Reset();
        texture->m_SubstanceMaterial.SetInstanceID(material->GetInstanceID());
        // Textures take consecutive identifiers: outputUID 100 with textureCount 2 gives 100 and
        // 101. Only the first is listed above as altered by the colour.
        const uint32_t uid = desc.outputUID + uint32_t(i);
        // The same identifier fills both halves: 100 (0x64) becomes 0x0000006400000064.
        texture->m_SubstanceTextureUID = (uint64_t(uid) << 32) | uid;
        texture->m_Format = desc.format;
        texture->m_AlphaSourceIsGrayscale = desc.grayscaleAlpha;
        texture->AfterLoad(2);
        material->m_Textures.emplace_back();
        material->m_Textures.back().SetInstanceID(texture->GetInstanceID());
        m_Objects.push_back(texture);
    }
    // Must come after the inputs and textures are filled in, because this call can queue the
    // material for linking.
    material->AfterLoad(0);
    m_Objects.push_back(material);
    return material;
}

void ProceduralTest::ProcessOne()
{
    System().ProcessNextRequest();
}

void ProceduralTest::ProcessAll()
{
    // A fixed number of passes, each computing at most one request; passes on an empty queue cost
    // little.
    for (int i = 0; i < 16; ++i)
        System().ProcessNextRequest();
    // Update wakes the thread when it uploads; it finds nothing to do, and is let finish.
    for (int i = 0; i < 2; ++i)
    {
        System().Update(0);
        while (System().IsWakePending())
            Thread::Sleep(0.001);
    }
}

std::vector<std::string> ProceduralTest::TakeLog()
{
    MutexAutoLock lock(s_ProceduralLogMutex);
    std::vector<std::string> log;
    // The swap empties m_Log under the lock, so a message is returned by one take only.
    log.swap(m_Log);
    return log;
}

bool ProceduralTest::LogHas(const std::string& text)
{
    MutexAutoLock lock(s_ProceduralLogMutex);
    // Matches a whole message, not a part of one.
    return std::find(m_Log.begin(), m_Log.end(), text) != m_Log.end();
}
