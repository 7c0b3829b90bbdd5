/*
 * Describes the Particle value record to the managed runtime, giving each field and accessor the
 * name by which it can be found, and pins the record's size at compile time.
 */
#include "ScriptApi/Particle.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/ScriptApiClasses.h"

namespace OrvexEngine
{
// A field or accessor added to the struct stays unknown to the runtime until it is also listed
// here.
void Particle::RegisterManagedClass()
{
    using namespace Managed;
    using P = Particle;
    const uint16_t p = kFieldPrivate;
    // The null base and the sealed flag fit a plain value record that nothing derives from.
    ClassBuilder<P>(kEngineAssemblyFileName, kEngine, "Particle", nullptr, kSealed)
        .Field("m_Position", &P::m_Position, p)
        .Field("m_Velocity", &P::m_Velocity, p)
        .Field("m_Size", &P::m_Size, p)
        .Field("m_Rotation", &P::m_Rotation, p)
        .Field("m_AngularVelocity", &P::m_AngularVelocity, p)
        .Field("m_Energy", &P::m_Energy, p)
        .Field("m_StartEnergy", &P::m_StartEnergy, p)
        .Field("m_Color", &P::m_Color, p)
        .Method<&P::get_position>("get_position")
        .Method<&P::set_position>("set_position")
        .Method<&P::get_velocity>("get_velocity")
        .Method<&P::set_velocity>("set_velocity")
        .Method<&P::get_energy>("get_energy")
        .Method<&P::set_energy>("set_energy")
        .Method<&P::get_startEnergy>("get_startEnergy")
        .Method<&P::set_startEnergy>("set_startEnergy")
        .Method<&P::get_size>("get_size")
        .Method<&P::set_size>("set_size")
        .Method<&P::get_rotation>("get_rotation")
        .Method<&P::set_rotation>("set_rotation")
        .Method<&P::get_angularVelocity>("get_angularVelocity")
        .Method<&P::set_angularVelocity>("set_angularVelocity")
        .Method<&P::get_color>("get_color")
        .Method<&P::set_color>("set_color")
        .Done();
}

// Two vectors take 24 bytes, the five floats 20 and the colour 16, which makes 60 with no padding.
// Adding a field or widening one stops the build here.
static_assert(sizeof(Particle) == 60, "the record's fields in declaration order, packed as the engine's floats");
} // namespace OrvexEngine
