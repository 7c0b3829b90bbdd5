#pragma once
// No-drive vehicles: wheels under one dynamic actor, each with a sprung suspension cast along its
// travel direction, a wheel and a tire whose forces come from the host's tire-force function. One
// update per step applies, at each wheel's force points, sprung mass x gravity + spring x
// compression past the rest point + damper x its speed along the suspension (integrated
// implicitly over the step with the sprung mass as load), and the tire forces; a resting vehicle
// sits at its rest points. Wheels roll freely (no drive, brake or steer is
// applied), so the sub-step settings are kept but one pass per update serves. Results depend on
// the call order only, never on addresses.

#include "Platform/PhysicsKit/PxKitTypes.h"
#include "Platform/PhysicsKit/PxQuery.h"

#include <cstdint>
#include <vector>

class PxPhysics;
class PxRigidDynamic;
class PxScene;
class PxShape;
class PxMaterial;

struct PxVehicleSuspensionData
{
    float mSpringStrength = 0.0f;
    float mSpringDamperRate = 0.0f;
    float mMaxCompression = 0.3f;
    float mMaxDroop = 0.1f;
    float mSprungMass = 0.0f;
    float mCamberAtRest = 0.0f;
    float mCamberAtMaxCompression = 0.0f;
    float mCamberAtMaxDroop = 0.0f;
};

struct PxVehicleWheelData
{
    float mRadius = 0.0f;
    float mWidth = 0.0f;
    float mMass = 20.0f;
    float mMOI = 0.0f;
    float mDampingRate = 0.25f;
    float mMaxBrakeTorque = 1500.0f;
    float mMaxHandBrakeTorque = 0.0f;
    float mMaxSteer = 0.0f;
    float mToeAngle = 0.0f;
};

struct PxVehicleTireData
{
    float mLatStiffX = 2.0f;
    float mLatStiffY = 0.3125f * 57.29578f;
    float mLongitudinalStiffnessPerUnitGravity = 1000.0f;
    float mCamberStiffnessPerUnitGravity = 0.1f * 57.29578f;
    float mFrictionVsSlipGraph[3][2] = {{0.0f, 1.0f}, {0.1f, 1.0f}, {1.0f, 1.0f}};
    uint32_t mType = 0;
};

struct PxVehicleTireLoadFilterData
{
    float mMinNormalisedLoad = 0.0f;
    float mMinFilteredNormalisedLoad = 0.2f;
    float mMaxNormalisedLoad = 3.0f;
    float mMaxFilteredNormalisedLoad = 3.0f;
};

// The host's tire model: slips and load in, the wheel torque and the tire's forces out.
using PxVehicleComputeTireForce = void (*)(const void* shaderData, float tireFriction, float longSlip, float latSlip,
                                           float camber, float wheelOmega, float wheelRadius, float recipWheelRadius,
                                           float restTireLoad, float normalisedTireLoad, float tireLoad, float gravity,
                                           float recipGravity, float& wheelTorque, float& tireLongForceMag,
                                           float& tireLatForceMag, float& tireAlignMoment);

// Per-wheel records; offsets are in the actor's centre-of-mass frame.
class PxVehicleWheelsSimData
{
public:
    explicit PxVehicleWheelsSimData(uint32_t nbWheels = 0) : m_Wheels(nbWheels) {}
    uint32_t getNbWheels() const { return uint32_t(m_Wheels.size()); }

    void setSuspensionData(uint32_t id, const PxVehicleSuspensionData& data) { m_Wheels[id].suspension = data; }
    const PxVehicleSuspensionData& getSuspensionData(uint32_t id) const { return m_Wheels[id].suspension; }
    void setWheelData(uint32_t id, const PxVehicleWheelData& data) { m_Wheels[id].wheel = data; }
    const PxVehicleWheelData& getWheelData(uint32_t id) const { return m_Wheels[id].wheel; }
    void setTireData(uint32_t id, const PxVehicleTireData& data) { m_Wheels[id].tire = data; }
    const PxVehicleTireData& getTireData(uint32_t id) const { return m_Wheels[id].tire; }
    void setSuspTravelDirection(uint32_t id, const PxVec3& dir) { m_Wheels[id].travelDirection = dir; }
    const PxVec3& getSuspTravelDirection(uint32_t id) const { return m_Wheels[id].travelDirection; }
    void setWheelCentreOffset(uint32_t id, const PxVec3& offset) { m_Wheels[id].wheelCentreOffset = offset; }
    const PxVec3& getWheelCentreOffset(uint32_t id) const { return m_Wheels[id].wheelCentreOffset; }
    void setSuspForceAppPointOffset(uint32_t id, const PxVec3& offset) { m_Wheels[id].suspForceOffset = offset; }
    const PxVec3& getSuspForceAppPointOffset(uint32_t id) const { return m_Wheels[id].suspForceOffset; }
    void setTireForceAppPointOffset(uint32_t id, const PxVec3& offset) { m_Wheels[id].tireForceOffset = offset; }
    const PxVec3& getTireForceAppPointOffset(uint32_t id) const { return m_Wheels[id].tireForceOffset; }
    void setWheelShapeMapping(uint32_t id, int32_t shape) { m_Wheels[id].shapeMapping = shape; }
    int32_t getWheelShapeMapping(uint32_t id) const { return m_Wheels[id].shapeMapping; }
    void setSceneQueryFilterData(uint32_t id, const PxFilterData& data) { m_Wheels[id].queryFilter = data; }
    const PxFilterData& getSceneQueryFilterData(uint32_t id) const { return m_Wheels[id].queryFilter; }
    void disableWheel(uint32_t id) { m_Wheels[id].disabled = true; }
    void enableWheel(uint32_t id) { m_Wheels[id].disabled = false; }
    bool getIsWheelDisabled(uint32_t id) const { return m_Wheels[id].disabled; }
    // Copies every record of the other's wheel.
    void copy(const PxVehicleWheelsSimData& source, uint32_t sourceWheel, uint32_t wheel) { m_Wheels[wheel] = source.m_Wheels[sourceWheel]; }

    void setSubStepCount(float thresholdSpeed, uint32_t stepsBelow, uint32_t stepsAbove)
    {
        m_ThresholdSpeed = thresholdSpeed;
        m_StepsBelow = stepsBelow;
        m_StepsAbove = stepsAbove;
    }
    float getSubStepThresholdSpeed() const { return m_ThresholdSpeed; }
    uint32_t getSubStepsBelow() const { return m_StepsBelow; }
    uint32_t getSubStepsAbove() const { return m_StepsAbove; }
    void setMinLongSlipDenominator(float value) { m_MinLongSlipDenominator = value; }
    float getMinLongSlipDenominator() const { return m_MinLongSlipDenominator; }
    void setTireLoadFilterData(const PxVehicleTireLoadFilterData& data) { m_LoadFilter = data; }
    const PxVehicleTireLoadFilterData& getTireLoadFilterData() const { return m_LoadFilter; }

private:
    struct Wheel
    {
        PxVehicleSuspensionData suspension;
        PxVehicleWheelData wheel;
        PxVehicleTireData tire;
        PxVec3 travelDirection{0.0f, -1.0f, 0.0f};
        PxVec3 wheelCentreOffset;
        PxVec3 suspForceOffset;
        PxVec3 tireForceOffset;
        int32_t shapeMapping = -1;
        PxFilterData queryFilter;
        bool disabled = false;
    };
    std::vector<Wheel> m_Wheels;
    float m_ThresholdSpeed = 5.0f;
    uint32_t m_StepsBelow = 3;
    uint32_t m_StepsAbove = 1;
    float m_MinLongSlipDenominator = 4.0f;
    PxVehicleTireLoadFilterData m_LoadFilter;
};

// Per-wheel state that moves with the simulation.
class PxVehicleWheelsDynData
{
public:
    explicit PxVehicleWheelsDynData(uint32_t nbWheels = 0) : m_Wheels(nbWheels) {}
    void setToRestState();
    void setTireForceShaderFunction(PxVehicleComputeTireForce function) { m_TireForce = function; }
    PxVehicleComputeTireForce getTireForceShaderFunction() const { return m_TireForce; }
    void setTireForceShaderData(uint32_t id, const void* data) { m_Wheels[id].shaderData = data; }
    const void* getTireForceShaderData(uint32_t id) const { return m_Wheels[id].shaderData; }
    void setUserData(uint32_t id, void* data) { m_Wheels[id].userData = data; }
    void* getUserData(uint32_t id) const { return m_Wheels[id].userData; }
    void setWheelRotationSpeed(uint32_t id, float speed) { m_Wheels[id].rotationSpeed = speed; }
    float getWheelRotationSpeed(uint32_t id) const { return m_Wheels[id].rotationSpeed; }
    void setWheelRotationAngle(uint32_t id, float angle) { m_Wheels[id].rotationAngle = angle; }
    float getWheelRotationAngle(uint32_t id) const { return m_Wheels[id].rotationAngle; }
    // Kit-internal: last step's compression, for the damper.
    float& jounce(uint32_t id) { return m_Wheels[id].jounce; }
    bool& hadJounce(uint32_t id) { return m_Wheels[id].hadJounce; }

private:
    struct Wheel
    {
        const void* shaderData = nullptr;
        void* userData = nullptr;
        float rotationSpeed = 0.0f;
        float rotationAngle = 0.0f;
        float jounce = 0.0f;
        bool hadJounce = false;
    };
    std::vector<Wheel> m_Wheels;
    PxVehicleComputeTireForce m_TireForce = nullptr;
};

class PxVehicleNoDrive
{
public:
    // Null for 0 or more than 20 wheels.
    static PxVehicleNoDrive* allocate(uint32_t nbWheels);
    void free();
    // Takes the wheel records over the actor (which must be dynamic).
    void setup(PxPhysics* physics, PxRigidDynamic* actor, const PxVehicleWheelsSimData& wheelsData);
    void setToRestState() { mWheelsDynData.setToRestState(); }
    PxRigidDynamic* getRigidDynamicActor() const { return m_Actor; }
    uint32_t getNbWheels() const { return mWheelsSimData.getNbWheels(); }

    PxVehicleWheelsSimData mWheelsSimData;
    PxVehicleWheelsDynData mWheelsDynData;

    explicit PxVehicleNoDrive(uint32_t nbWheels) : mWheelsSimData(nbWheels), mWheelsDynData(nbWheels), rays(nbWheels) {}

    // Kit-internal: what each wheel's last suspension raycast found.
    struct WheelRay
    {
        bool hit = false;
        float distance = 0.0f;
        PxVec3 point;
        PxVec3 normal;
        const PxShape* shape = nullptr;
    };
    std::vector<WheelRay> rays;

private:
    PxRigidDynamic* m_Actor = nullptr;
};

// What a wheel found and did in the last update.
struct PxWheelQueryResult
{
    bool isInAir = true;
    const PxShape* tireContactShape = nullptr;
    const PxMaterial* tireSurfaceMaterial = nullptr;
    int32_t tireSurfaceType = -1;
    PxVec3 tireContactPoint;
    PxVec3 tireContactNormal;
    float tireFriction = 0.0f;
    float suspJounce = 0.0f;
    float suspSpringForce = 0.0f;
    PxVec3 tireLongitudinalDir;
    PxVec3 tireLateralDir;
    float longitudinalSlip = 0.0f;
    float lateralSlip = 0.0f;
    float steerAngle = 0.0f;
    // The wheel's pose in the actor's frame.
    PxTransform localPose;
};

struct PxVehicleWheelQueryResult
{
    PxWheelQueryResult* wheelQueryResults = nullptr;
    uint32_t nbWheelQueryResults = 0;
};

// The batched query's pre-filter: the wheel's query filter data against a candidate shape's.
using PxBatchQueryPreFilterShader = PxQueryHitType::Enum (*)(PxFilterData queryFilterData, PxFilterData objectFilterData,
                                                             const void* constantBlock, uint32_t constantBlockSize,
                                                             PxHitFlags& hitFlags);

struct PxRaycastQueryResult
{
    PxRaycastHit block;
    bool hasBlock = false;
};

struct PxBatchQueryDesc
{
    uint32_t maxRaycastsPerExecute = 0;
    PxBatchQueryPreFilterShader preFilterShader = nullptr;
};

// Raycasts against one scene, each filtered by the pre-filter; the nearest blocking hit is kept.
class PxBatchQuery
{
public:
    PxBatchQuery(PxScene& scene, const PxBatchQueryDesc& desc) : m_Scene(&scene), m_Desc(desc) {}
    void release();
    const PxBatchQueryDesc& getDesc() const { return m_Desc; }
    bool raycast(const PxVec3& origin, const PxVec3& unitDir, float distance, const PxFilterData& filterData,
                 PxRaycastQueryResult& result) const;

private:
    PxScene* m_Scene;
    PxBatchQueryDesc m_Desc;
};

// Null without a scene or pre-filter.
PxBatchQuery* PxCreateBatchQuery(PxScene& scene, const PxBatchQueryDesc& desc);

// One raycast per enabled wheel of each vehicle, in order, into results (at most nbResults).
void PxVehicleSuspensionRaycasts(PxBatchQuery* batchQuery, uint32_t nbVehicles, PxVehicleNoDrive** vehicles,
                                 uint32_t nbResults, PxRaycastQueryResult* results);
struct PxVehicleDrivableSurfaceType
{
    uint32_t mType = 0;
};

// The friction of each pair of surface type and tire type; a ground material is mapped to its
// surface type (a material not listed, or none, is surface type 0). Every pair starts at 1.
class PxVehicleDrivableSurfaceToTireFrictionPairs
{
public:
    // Null when either count is 0.
    static PxVehicleDrivableSurfaceToTireFrictionPairs* allocate(uint32_t maxNbTireTypes,
                                                                 uint32_t maxNbSurfaceTypes);
    // nbSurfaceTypes materials (entries may be null) with their types; counts above the allocated ones are
    // cut.
    void setup(uint32_t nbTireTypes, uint32_t nbSurfaceTypes, const PxMaterial** drivableSurfaceMaterials,
               const PxVehicleDrivableSurfaceType* drivableSurfaceTypes);
    void release();
    // Pairs outside the table are ignored, or read as 0.
    void setTypePairFriction(uint32_t surfaceType, uint32_t tireType, float value);
    float getTypePairFriction(uint32_t surfaceType, uint32_t tireType) const;
    uint32_t getSurfaceType(const PxMaterial* material) const;
    uint32_t getNbTireTypes() const { return m_NbTireTypes; }
    uint32_t getNbSurfaceTypes() const { return m_NbSurfaceTypes; }
    // Tables alive (for tests).
    static int liveCount();

private:
    PxVehicleDrivableSurfaceToTireFrictionPairs() = default;
    ~PxVehicleDrivableSurfaceToTireFrictionPairs() = default;
    uint32_t m_MaxTireTypes = 0;
    uint32_t m_MaxSurfaceTypes = 0;
    uint32_t m_NbTireTypes = 0;
    uint32_t m_NbSurfaceTypes = 0;
    std::vector<float> m_Pairs; // [surface][tire] of the allocated counts
    std::vector<const PxMaterial*> m_Materials;
    std::vector<PxVehicleDrivableSurfaceType> m_Types;
};

// Applies suspension and tire forces from the last raycasts to each vehicle's actor and fills the
// wheel query results. Each tire's friction is the table's for the ground's surface type and the
// tire's type.
void PxVehicleUpdates(float timestep, const PxVec3& gravity,
                      const PxVehicleDrivableSurfaceToTireFrictionPairs& frictionPairs, uint32_t nbVehicles,
                      PxVehicleNoDrive** vehicles, PxVehicleWheelQueryResult* wheelQueryResults);

// Shares totalMass over the points (relative to the centre of mass) so that they balance it
// about the gravity axis (0 x, 1 y, 2 z): the least-norm solution; negative shares may result.
void PxVehicleComputeSprungMasses(uint32_t nbSprungMasses, const PxVec3* sprungMassCoordinates, const PxVec3& centreOfMass,
                                  float totalMass, uint32_t gravityDirection, float* sprungMasses);

// Counted: the last close ends the vehicle library's use.
bool PxInitVehicleSDK(PxPhysics& physics);
void PxCloseVehicleSDK();
uint32_t PxVehicleSDKUsers();
