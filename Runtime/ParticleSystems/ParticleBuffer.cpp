/*
 * Keeps the parallel particle arrays at one length and moves particles between slots and stores.
 * The flags and the accumulator counter decide which optional arrays are touched, so a new array
 * has to be added to Resize, MoveParticle, SwapParticles, Append, ExternalBlockSize and
 * WrapExternal alike. Count reads the length of position, so the Enable methods and
 * SetBirthAccumulatorCount size a newly used array to match it. Memory is either the arrays' own
 * or, after WrapExternal, one block supplied by the caller.
 */
#include "Runtime/ParticleSystems/ParticleBuffer.h"

#include <cassert>
#include <cstring>
#include <utility>

namespace
{
// Growth to exactly n: dynamic_array's own resize would double on push, never here.
template <class T> void ResizeExactly(dynamic_array<T>& array, size_t n)
{
    if (n > array.capacity())
    {
        const bool reserved = array.reserve(n);
        assert(reserved);
        (void)reserved;
    }
    // The capacity is already sufficient, so this only sets the length. New elements hold no
    // defined values until the caller writes them.
    array.resize_uninitialized(n);
}

template <class T> void CopyRange(dynamic_array<T>& to, const dynamic_array<T>& from, size_t at)
{
    // memcpy must not be given a null pointer even for zero bytes, and an empty array may have no
    // memory.
    if (!from.empty())
        std::memcpy(static_cast<void*>(to.data() + at), from.data(), from.size() * sizeof(T));
}

template <class T> T* View(dynamic_array<T>& array, unsigned char*& cursor, size_t n)
{
    T* start = reinterpret_cast<T*>(cursor);
    // The array becomes a window of n elements at the cursor, which then moves past them to where
    // the next array starts.
    array = dynamic_array<T>(start, n, kMemDynamicArray);
    cursor += n * sizeof(T);
    return start;
}
} // namespace

ParticleBuffer::ParticleBuffer() = default;

// Shrinking drops the particles at the end; those to be kept must be moved below n first.
void ParticleBuffer::Resize(size_t n)
{
    ResizeExactly(position, n);
    ResizeExactly(velocity, n);
    ResizeExactly(animatedVelocity, n);
    if (m_UsesAxisOfRotation)
        ResizeExactly(axisOfRotation, n);
    ResizeExactly(rotation, n);
    if (m_UsesRotationalSpeed)
        ResizeExactly(rotationalSpeed, n);
    ResizeExactly(size, n);
    ResizeExactly(color, n);
    ResizeExactly(randomSeed, n);
    ResizeExactly(lifetime, n);
    ResizeExactly(startLifetime, n);
    for (int k = 0; k < m_NumBirthAccumulators; ++k)
        ResizeExactly(birthAccumulators[k], n);
}

void ParticleBuffer::MoveParticle(size_t destination, size_t source)
{
    position[destination] = position[source];
    velocity[destination] = velocity[source];
    animatedVelocity[destination] = animatedVelocity[source];
    // An optional array not in use may be empty or of an old length, so it must not be indexed.
    if (m_UsesAxisOfRotation)
        axisOfRotation[destination] = axisOfRotation[source];
    rotation[destination] = rotation[source];
    if (m_UsesRotationalSpeed)
        rotationalSpeed[destination] = rotationalSpeed[source];
    size[destination] = size[source];
    color[destination] = color[source];
    randomSeed[destination] = randomSeed[source];
    lifetime[destination] = lifetime[source];
    startLifetime[destination] = startLifetime[source];
    for (int k = 0; k < m_NumBirthAccumulators; ++k)
        birthAccumulators[k][destination] = birthAccumulators[k][source];
}

void ParticleBuffer::SwapParticles(size_t a, size_t b)
{
    std::swap(position[a], position[b]);
    std::swap(velocity[a], velocity[b]);
    std::swap(animatedVelocity[a], animatedVelocity[b]);
    if (m_UsesAxisOfRotation)
        std::swap(axisOfRotation[a], axisOfRotation[b]);
    std::swap(rotation[a], rotation[b]);
    if (m_UsesRotationalSpeed)
        std::swap(rotationalSpeed[a], rotationalSpeed[b]);
    std::swap(size[a], size[b]);
    std::swap(color[a], color[b]);
    std::swap(randomSeed[a], randomSeed[b]);
    std::swap(lifetime[a], lifetime[b]);
    std::swap(startLifetime[a], startLifetime[b]);
    for (int k = 0; k < m_NumBirthAccumulators; ++k)
        std::swap(birthAccumulators[k][a], birthAccumulators[k][b]);
}

// Only rotational speed is checked against this store's flag. withAxis is taken at its word, so
// the caller may pass true only if axisOfRotation here already has room for the source's elements.
void ParticleBuffer::Append(const ParticleBuffer& source, size_t at, bool withAxis, bool withAccumulators)
{
    assert(at + source.Count() <= Count());
    CopyRange(position, source.position, at);
    CopyRange(velocity, source.velocity, at);
    CopyRange(animatedVelocity, source.animatedVelocity, at);
    CopyRange(rotation, source.rotation, at);
    CopyRange(size, source.size, at);
    CopyRange(color, source.color, at);
    CopyRange(randomSeed, source.randomSeed, at);
    CopyRange(lifetime, source.lifetime, at);
    CopyRange(startLifetime, source.startLifetime, at);
    if (m_UsesRotationalSpeed)
        CopyRange(rotationalSpeed, source.rotationalSpeed, at);
    if (withAxis)
        CopyRange(axisOfRotation, source.axisOfRotation, at);
    if (withAccumulators)
        for (int k = 0; k < m_NumBirthAccumulators; ++k)
            CopyRange(birthAccumulators[k], source.birthAccumulators[k], at);
}

// Calling it again sets speeds already stored back to 0.
void ParticleBuffer::EnableRotationalSpeed()
{
    m_UsesRotationalSpeed = true;
    ResizeExactly(rotationalSpeed, Count());
    for (float& speed : rotationalSpeed)
        speed = 0.0f;
}

void ParticleBuffer::EnableAxisOfRotation()
{
    m_UsesAxisOfRotation = true;
    ResizeExactly(axisOfRotation, Count());
    for (Vector3f& axis : axisOfRotation)
        axis = Vector3f(0.0f, 1.0f, 0.0f);
}

void ParticleBuffer::SetBirthAccumulatorCount(int k)
{
    assert(k >= 0 && k <= kMaxBirthAccumulators);
    // Going from 1 to 2 fills only array 1, and array 0 keeps its sums. An array dropped by a
    // smaller k misses later resizes, so raising k again sizes it to Count and clears it.
    for (int i = m_NumBirthAccumulators; i < k; ++i)
    {
        ResizeExactly(birthAccumulators[i], Count());
        for (float& value : birthAccumulators[i])
            value = 0.0f;
    }
    m_NumBirthAccumulators = k;
}

void ParticleBuffer::SetCollisionEventsEnabled(bool enabled)
{
    m_CollisionEventsEnabled = enabled;
    if (!enabled)
    {
        // Only the length goes to 0; with events disabled, nothing recorded earlier remains to be
        // read.
        collisionEvents[0].resize_uninitialized(0);
        collisionEvents[1].resize_uninitialized(0);
    }
}

size_t ParticleBuffer::ExternalBlockSize(size_t n) const
{
    // Counted in units of 4 bytes, colour and seed included: 15 units make 60 bytes per particle.
    // Both optional arrays and two accumulators add 6, and 21 * 4 is the 84 of
    // kMaxBytesPerParticle.
    size_t floats = 3 * 3 + 1 + 1 + 1 + 1 + 1 + 1; // vectors, rotation, size, colour, seed, lifetimes
    if (m_UsesRotationalSpeed)
        floats += 1;
    if (m_UsesAxisOfRotation)
        floats += 3;
    floats += size_t(m_NumBirthAccumulators);
    return floats * 4 * n;
}

// The block needs at least ExternalBlockSize(n) bytes, taken with the same flags and accumulator
// count as now, and must outlive the views. Set the optional arrays before both calls: a later
// change would not match the layout.
void ParticleBuffer::WrapExternal(void* block, size_t n)
{
    // ExternalBlockSize counts 3 units for a vector and 1 for a colour; other sizes would push the
    // views past the end of the block. Elements built from 4-byte units also keep the cursor
    // aligned if the block starts aligned.
    static_assert(sizeof(Vector3f) == 12 && sizeof(ColorRGBA32) == 4);
    unsigned char* cursor = static_cast<unsigned char*>(block);
    // For 10 particles position starts at byte 0, velocity at 120, animated velocity at 240 and
    // rotation at 360.
    View(position, cursor, n);
    View(velocity, cursor, n);
    View(animatedVelocity, cursor, n);
    View(rotation, cursor, n);
    if (m_UsesRotationalSpeed)
        View(rotationalSpeed, cursor, n);
    View(size, cursor, n);
    View(color, cursor, n);
    View(randomSeed, cursor, n);
    View(lifetime, cursor, n);
    View(startLifetime, cursor, n);
    if (m_UsesAxisOfRotation)
        View(axisOfRotation, cursor, n);
    for (int k = 0; k < m_NumBirthAccumulators; ++k)
        View(birthAccumulators[k], cursor, n);
}
