#pragma once
// The base of everything the GI manager drives. Once a frame (by its update flags) it hashes every
// light it takes and the ambient environment, compares with what it last accepted and calls the
// client only for differences. Also the conversion of a light into the kit's light record and
// the object lookups by instance ID the GI code shares. Main thread only.

#include "Runtime/GlobalIllumination/GIContainers.h"
#include "Runtime/PlatformServices/Math/Color.h"

#include <cstdint>
#include <string>

class Light;
class Material;
class Object;

// A light as GI knows it: the hash of its GI inputs (which is also the kit's GUID of the light)
// and its instance ID, which rides along. Order and equality use the hash alone.
struct GILightRecord
{
    Hash128 hash;
    int32_t instanceID = 0;
};
// 24 bytes here: the hash halves are 8-byte aligned, so four bytes of padding follow the ID.

using GILightSet = GISortedSet<GILightRecord>;
using GILightRecordList = dynamic_array<GILightRecord>;
using GILightList = dynamic_array<Light*>;

// Update flags a client answers and the GI manager tests.
enum GIUpdateFlags : uint32_t
{
    kGIUpdateLights = 8,
    kGIUpdateEnvironment = 16,
    kGIUpdatePre = 32,
    kGIUpdatePost = 64,
};

class GISceneManagerClient
{
public:
    GISceneManagerClient();
    virtual ~GISceneManagerClient();
    GISceneManagerClient(const GISceneManagerClient&) = delete;
    GISceneManagerClient& operator=(const GISceneManagerClient&) = delete;

    // Virtual operations in table order; hooks without a name do nothing here.
    virtual int32_t GetPriority();
    virtual uint32_t GetUpdateFlags();
    virtual void OnGlobalCallbackA();
    virtual void OnGlobalCallbackB();
    virtual void ClientHook4();
    virtual void OnLevelLoaded(const std::string& path);
    virtual bool ClientHook6() = 0;
    virtual void ClientHook7() = 0;
    virtual bool IsGIEnabled();
    virtual void PreUpdate();
    virtual void ClientHook10();
    virtual void ClientHook11();
    virtual void ClientHook12();
    // Removes every removed record's hash from the light set and appends every added record.
    virtual void OnLightsChanged(const GILightRecordList& added, const GILightRecordList& removed, int lightCount);
    virtual void OnEnvironmentChanged(const Hash128& hash);
    virtual void ClientHook15();
    virtual void ClientHook16();
    virtual uint32_t GetLightmappingMask();
    virtual void PostUpdate();
    virtual void ClientHook19();
    virtual void ClientHook20();
    // Empties the light set (marked changed) and zeroes the environment hash.
    virtual void Reset();
    virtual void ClientHook22();
    virtual int32_t GetOrderHint();
    virtual void ReleaseTextureBuffers();
    virtual Hash128 ComputeEnvironmentHash();
    virtual bool IsUpdateEnabled();

    GILightSet& GetLights() { return m_Lights; }
    const Hash128& GetEnvironmentHash() const { return m_EnvironmentHash; }

    // The passes the GI manager runs over the clients with flags 8 and 16.
    static void RunLightPass(GISceneManagerClient& client);
    static void RunEnvironmentPass(GISceneManagerClient& client);

private:
    GILightSet m_Lights;
    Hash128 m_EnvironmentHash;
};

// Appends the active lights that take part in GI under the mask (or all, with force): not
// persistent, enabled, on an active game object, lightmapping bits within the mask.
int CollectGILights(GILightList& out, uint32_t mask, bool force);
Hash128 HashLightForGI(const Light& light);
Hash128 HashEnvironmentForGI();
Hash128 HashMaterialProperties(const Material* material);
Hash128 HashMatrixRounded(const float matrix[16]);
Hash128 HashVector3Rounded(const float vector[3]);
Hash128 HashSkyboxMaterialAndSun(const Material* material);
// The format word mixed into every hash of GI inputs.
constexpr uint32_t kGIHashFormatWord = 0x0C02AE35u;

// False when the light does not take part in GI (the type field is written first either way).
bool ConvertLightForGI(const Light& light, Enlighten::InputLight& out);
// The shared fall-off table, built on first use.
const Enlighten::LightFalloffTable* GetGIFalloffTable();
// Gamma to linear the way the GI inputs convert (whatever the colour space).
float GIGammaToLinear(float x);

ColorRGBAf GetGIAmbientSkyColor();
ColorRGBAf GetGIAmbientEquatorColor();
ColorRGBAf GetGIAmbientGroundColor();

Object* FindObjectByInstanceID(int32_t instanceID);
Object* GIObjectAsMeshRenderer(int32_t instanceID);
Object* GIObjectAsTerrain(int32_t instanceID);
Light* GIObjectAsLight(int32_t instanceID);
