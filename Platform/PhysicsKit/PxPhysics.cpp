/*
 * Holds the one live physics object and the extensions flag, and makes and tears down what hangs
 * from them: scenes, actors, materials and the cooking object. Scenes and materials are entered in
 * the physics object's lists when they are made and leave through the detach calls;
 * PxPhysics::release depends on that, as it loops until both lists are empty. The file also counts
 * the references by which a CPU task reaches its dispatcher and then lets its continuation go, and
 * supplies the default pair filter.
 */
#include "Platform/PhysicsKit/PxPhysics.h"

#include "Platform/PhysicsKit/Internal/KitBackend.h"
#include "Platform/PhysicsKit/Internal/KitJoints.h"
#include "Platform/PhysicsKit/Internal/KitMemory.h"
#include "Platform/PhysicsKit/PxActor.h"
#include "Platform/PhysicsKit/PxScene.h"

#include <algorithm>

namespace
{
// Set by PxCreateBasePhysics and cleared by PxPhysics::release; while it is set, a second creation
// answers null.
PxPhysics* s_Physics = nullptr;
bool s_Extensions = false;
} // namespace

PxPhysics* PxCreateBasePhysics(uint32_t version, PxFoundation& foundation, const PxTolerancesScale& scale, bool, void*)
{
    if (version != PX_PHYSICS_VERSION)
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxCreateBasePhysics: only version 0x03030100 is offered");
        return nullptr;
    }
    // Addresses are compared, so the foundation passed in must be the live one itself.
    if (&foundation != PxGetFoundation() || s_Physics != nullptr || KitTestDeviceFails(PxTestDevice::ePHYSICS))
        return nullptr;
    s_Physics = KitNew<PxPhysics>("PxPhysics", foundation, scale);
    return s_Physics;
}

PxPhysics* PxGetPhysics()
{
    return s_Physics;
}

void PxRegisterArticulations(PxPhysics&) {}
void PxRegisterHeightFields(PxPhysics&) {}
void PxRegisterCloth(PxPhysics&) {}
void PxRegisterParticles(PxPhysics&) {}

bool PxInitExtensions(PxPhysics& physics)
{
    if (&physics != s_Physics || KitTestDeviceFails(PxTestDevice::eEXTENSIONS))
        return false;
    s_Extensions = true;
    return true;
}

void PxCloseExtensions()
{
    s_Extensions = false;
}

bool PxExtensionsInitialized()
{
    return s_Extensions;
}

void PxPhysics::release()
{
    // Scenes go first, from the back. A released scene has to leave m_Scenes, so the list's length
    // shows whether the release took effect; without that test a scene that stays would keep the
    // loop running for ever.
    while (!m_Scenes.empty())
    {
        PxScene* scene = m_Scenes.back();
        const size_t before = m_Scenes.size();
        scene->release();
        if (m_Scenes.size() == before)
            return; // still simulating: refused
    }
    // Reached only when no scene is left: a refused release keeps the joints, the materials and
    // s_Physics, though scenes released before the refusing one are gone.
    KitJointsReleaseAll();
    // PxMaterial::release takes the material off this list, which is what ends the loop.
    while (!m_Materials.empty())
        m_Materials.back()->release();
    s_Physics = nullptr;
    KitDelete(this);
}

PxScene* PxPhysics::createScene(const PxSceneDesc& desc)
{
    if (!desc.isValid())
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxPhysics::createScene: the description needs a filter shader and a CPU dispatcher");
        return nullptr;
    }
    if (KitTestDeviceFails(PxTestDevice::eSCENE))
        return nullptr;
    PxScene* scene = KitNew<PxScene>("PxScene", *this, desc);
    // A null must not enter the list, since release calls through its entries.
    if (scene != nullptr)
        m_Scenes.push_back(scene);
    return scene;
}

void PxPhysics::detachScene(PxScene* scene)
{
    m_Scenes.erase(std::remove(m_Scenes.begin(), m_Scenes.end(), scene), m_Scenes.end());
}

PxRigidStatic* PxPhysics::createRigidStatic(const PxTransform& pose)
{
    if (KitTestDeviceFails(PxTestDevice::eACTOR))
        return nullptr;
    return KitNew<PxRigidStatic>("PxRigidStatic", pose);
}

PxRigidDynamic* PxPhysics::createRigidDynamic(const PxTransform& pose)
{
    if (KitTestDeviceFails(PxTestDevice::eACTOR))
        return nullptr;
    return KitNew<PxRigidDynamic>("PxRigidDynamic", pose);
}

PxMaterial* PxPhysics::createMaterial(float staticFriction, float dynamicFriction, float restitution)
{
    // The limit counts live materials, so releasing one makes room for another.
    if (m_Materials.size() >= KitMaterialLimit() || KitTestDeviceFails(PxTestDevice::eMATERIAL))
    {
        PX_KIT_ERROR(PxErrorCode::eOUT_OF_MEMORY, "PxPhysics::createMaterial: %u materials live already",
                     KitMaterialLimit());
        return nullptr;
    }
    PxMaterial* material = KitNew<PxMaterial>("PxMaterial", *this, staticFriction, dynamicFriction, restitution);
    if (material != nullptr)
        m_Materials.push_back(material);
    return material;
}

uint32_t PxPhysics::getMaterials(PxMaterial** buffer, uint32_t bufferSize, uint32_t startIndex) const
{
    uint32_t written = 0;
    // With five materials, startIndex 4 and bufferSize 2, one pointer is written and 1 returned; a
    // startIndex past the end writes nothing.
    for (size_t i = startIndex; i < m_Materials.size() && written < bufferSize; ++i)
        buffer[written++] = m_Materials[i];
    return written;
}

void PxPhysics::detachMaterial(PxMaterial* material)
{
    m_Materials.erase(std::remove(m_Materials.begin(), m_Materials.end(), material), m_Materials.end());
}

void PxMaterial::release()
{
    // The owner must forget the material before its memory goes, and so must still be alive here.
    m_Owner->detachMaterial(this);
    KitDelete(this);
}

PxCooking* PxCreateCooking(uint32_t version, PxFoundation& foundation, const PxCookingParams& params)
{
    if (version != PX_PHYSICS_VERSION || &foundation != PxGetFoundation() || KitTestDeviceFails(PxTestDevice::eCOOKING))
        return nullptr;
    return KitNew<PxCooking>("PxCooking", params);
}

void PxCooking::release()
{
    KitDelete(this);
}

void PxLightCpuTask::setContinuation(PxCpuDispatcher& dispatcher, PxBaseTask* continuation)
{
    // The reference taken on the continuation holds it back until this task's release gives it up.
    // The task's own count is set to 1, not raised, so further references must be added after this
    // call.
    m_Dispatcher = &dispatcher;
    m_Continuation = continuation;
    if (continuation != nullptr)
        continuation->addReference();
    m_References.store(1, std::memory_order_relaxed);
}

void PxLightCpuTask::removeReference()
{
    // fetch_sub answers the count before the subtraction: with three references the calls see 3, 2
    // and 1, and only the last submits. The acquire-release order lets the submitted task see what
    // the other holders wrote before they let go.
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1 && m_Dispatcher != nullptr)
        m_Dispatcher->submitTask(*this);
}

void PxLightCpuTask::release()
{
    // The member is cleared before the reference is dropped, because that drop may submit the
    // continuation; a second release then finds null and drops nothing.
    PxBaseTask* continuation = m_Continuation;
    m_Continuation = nullptr;
    if (continuation != nullptr)
        continuation->removeReference();
}

PxFilterFlags PxDefaultSimulationFilterShader(PxFilterObjectAttributes attributes0, PxFilterData,
                                              PxFilterObjectAttributes attributes1, PxFilterData, PxPairFlags& pairFlags,
                                              const void*, uint32_t)
{
    // The attributes are or-ed, so one trigger in the pair is enough, and such a pair gets no
    // contact solving.
    if ((attributes0 | attributes1) & PxFilterObjectFlag::eTRIGGER)
        pairFlags = PxPairFlag::eNOTIFY_TOUCH_FOUND | PxPairFlag::eNOTIFY_TOUCH_LOST;
    else
        pairFlags = PxPairFlag::eSOLVE_CONTACT | PxPairFlag::eDETECT_DISCRETE_CONTACT;
    return PxFilterFlag::eDEFAULT;
}
