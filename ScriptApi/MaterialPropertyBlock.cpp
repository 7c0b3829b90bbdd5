/*
 * Gives scripts a block object whose methods do no work of their own: init, destroy and both adds
 * each go through an internal-call slot to a native function. New allocates the object and then
 * runs Construct, which has InitBlock make the native record the adds write to. DestroyBlock gives
 * that record back, and the finalizer started by the destructor ends in the same call.
 */
#include "ScriptApi/MaterialPropertyBlock.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/PlatformServices/Math/Vector4.h"
#include "ScriptApi/Internal/ProtectedFinalizer.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"

namespace OrvexEngine
{
namespace
{
InternalCallSlot<void(ScriptingObjectPtr)> s_BlockInit{"OrvexEngine.MaterialPropertyBlock::InitBlock()"};
InternalCallSlot<void(ScriptingObjectPtr)> s_BlockDestroy{"OrvexEngine.MaterialPropertyBlock::DestroyBlock()"};
InternalCallSlot<void(ScriptingObjectPtr, int32_t, float)> s_BlockAddFloat{
    "OrvexEngine.MaterialPropertyBlock::AddFloat(System.Int32,System.Single)"};
InternalCallSlot<void(ScriptingObjectPtr, int32_t, Vector4f*)> s_BlockAddVector{
    "OrvexEngine.MaterialPropertyBlock::INTERNAL_CALL_AddVector(OrvexEngine.MaterialPropertyBlock,System.Int32,"
    "OrvexEngine.Vector4&)"};
} // namespace

MaterialPropertyBlock::~MaterialPropertyBlock()
{
    // The lambda captures nothing and receives the object as a plain header, hence the cast back
    // to this class.
    RunFinalizerOnCollectorThread(
        [](Managed::ObjectHeader* block) { static_cast<MaterialPropertyBlock*>(block)->Finalize(); }, this);
}

void MaterialPropertyBlock::Finalize()
{
    FinalizeProtected(this, [this] { DestroyBlock(); });
}

void MaterialPropertyBlock::Construct() { InitBlock(); }

MaterialPropertyBlock* MaterialPropertyBlock::New()
{
    MaterialPropertyBlock* made =
        static_cast<MaterialPropertyBlock*>(Managed::ObjectNew(Managed::ClassOf<MaterialPropertyBlock>()));
    // Construction is a separate step after allocation; without it m_Ptr has no record and both
    // adds raise.
    made->Construct();
    return made;
}

void MaterialPropertyBlock::InitBlock() { s_BlockInit(this); }
void MaterialPropertyBlock::DestroyBlock() { s_BlockDestroy(this); }
void MaterialPropertyBlock::AddFloat(int32_t nameID, float value) { s_BlockAddFloat(this, nameID, value); }

void MaterialPropertyBlock::AddVector(int32_t nameID, Vector4 value)
{
    // The native takes a pointer to the engine's own vector type. This copy lives only until the
    // method returns.
    Vector4f native(value.x, value.y, value.z, value.w);
    s_BlockAddVector(this, nameID, &native);
}

void MaterialPropertyBlock::RegisterManagedClass()
{
    using namespace Managed;
    // The field, InitBlock and DestroyBlock are private to managed code, so ordinary scripts reach
    // the record only through the constructor and the adds.
    ClassBuilder<MaterialPropertyBlock>(kEngineAssemblyFileName, kEngine, "MaterialPropertyBlock", nullptr, kSealed)
        .Field("m_Ptr", &MaterialPropertyBlock::m_Ptr, kFieldPrivate)
        .Method<&MaterialPropertyBlock::Construct>(".ctor")
        .Method<&MaterialPropertyBlock::InitBlock>("InitBlock", kMethodPrivate)
        .Method<&MaterialPropertyBlock::DestroyBlock>("DestroyBlock", kMethodPrivate)
        .Method<&MaterialPropertyBlock::AddFloat>("AddFloat")
        .Method<&MaterialPropertyBlock::AddVector>("AddVector")
        .Done();
}
} // namespace OrvexEngine
