#pragma once
// OrvexEngine.Particle: one particle of the legacy particle family as scripts see it, a plain
// value record; nothing in the game reads or writes particles through it.

#include "ScriptApi/Color.h"
#include "ScriptApi/Vector3.h"

namespace OrvexEngine
{
struct Particle
{
    Vector3 m_Position;
    Vector3 m_Velocity;
    float m_Size;
    float m_Rotation;
    float m_AngularVelocity;
    float m_Energy;      // remaining lifetime
    float m_StartEnergy; // lifetime at birth
    Color m_Color;

    Vector3 get_position() const { return m_Position; }
    void set_position(Vector3 value) { m_Position = value; }
    Vector3 get_velocity() const { return m_Velocity; }
    void set_velocity(Vector3 value) { m_Velocity = value; }
    float get_energy() const { return m_Energy; }
    void set_energy(float value) { m_Energy = value; }
    float get_startEnergy() const { return m_StartEnergy; }
    void set_startEnergy(float value) { m_StartEnergy = value; }
    float get_size() const { return m_Size; }
    void set_size(float value) { m_Size = value; }
    float get_rotation() const { return m_Rotation; }
    void set_rotation(float value) { m_Rotation = value; }
    float get_angularVelocity() const { return m_AngularVelocity; }
    void set_angularVelocity(float value) { m_AngularVelocity = value; }
    Color get_color() const { return m_Color; }
    void set_color(Color value) { m_Color = value; }

    static void RegisterManagedClass();
};
} // namespace OrvexEngine
