/*
 * Sorts 32-bit keys with one counting pass per byte, moving only indices and leaving the keys
 * untouched. A single scan fills all four histograms and ends the call early if the keys already
 * ascend in the order kept from the previous call. Each remaining pass scatters the ranks from one
 * array into the other and then swaps the two, so the newest order is always in m_Ranks.
 */
#include "Runtime/PlatformServices/Math/Internal/RadixSorter.h"

#include <cstring>
#include <utility>

RadixSorter::RadixSorter() : m_Ranks(kMemNewDelete), m_Ranks2(kMemNewDelete) {}

const uint32_t* RadixSorter::Sort(const uint32_t* keys, uint32_t count, bool signedKeys)
{
    if (m_Ranks.size() != count)
    {
        if (!m_Ranks.resize_uninitialized(count) || !m_Ranks2.resize_uninitialized(count))
            return nullptr;
        for (uint32_t i = 0; i < count; ++i)
            m_Ranks[i] = i;
    }
    if (count == 0)
        return m_Ranks.data();

    uint32_t histogram[4][256];
    std::memset(histogram, 0, sizeof(histogram));

    // Histograms and the already-sorted check in one pass over the keys in current rank order.
    bool sorted = true;
    const uint32_t* ranks = m_Ranks.data();
    uint32_t previous = keys[ranks[0]];
    for (uint32_t n = 0; n < count; ++n)
    {
        const uint32_t key = keys[ranks[n]];
        if (sorted && n > 0)
            sorted = signedKeys ? int32_t(previous) <= int32_t(key) : previous <= key;
        previous = key;
        // How often a byte value occurs does not depend on the order of the keys, so these counts
        // stay right after earlier passes have moved the ranks.
        ++histogram[0][key & 0xFF];
        ++histogram[1][(key >> 8) & 0xFF];
        ++histogram[2][(key >> 16) & 0xFF];
        ++histogram[3][key >> 24];
    }
    if (sorted)
        return m_Ranks.data();

    for (int pass = 0; pass < 4; ++pass)
    {
        const uint32_t* counts = histogram[pass];
        const uint32_t firstByte = (keys[m_Ranks[0]] >> (pass * 8)) & 0xFF;
        // Every key in one bucket: this byte changes nothing.
        if (counts[firstByte] == count)
            continue;

        uint32_t offsets[256];
        if (signedKeys && pass == 3)
        {
            // Negative numbers (buckets 128-255) first.
            uint32_t sum = 0;
            for (int b = 128; b < 256; ++b)
            {
                // With two keys in bucket 255 and three in bucket 0, bucket 255 starts at 0 and
                // bucket 0 at 2.
                offsets[b] = sum;
                sum += counts[b];
            }
            for (int b = 0; b < 128; ++b)
            {
                offsets[b] = sum;
                sum += counts[b];
            }
        }
        else
        {
            uint32_t sum = 0;
            for (int b = 0; b < 256; ++b)
            {
                offsets[b] = sum;
                sum += counts[b];
            }
        }

        const uint32_t* in = m_Ranks.data();
        uint32_t* out = m_Ranks2.data();
        // Walking in rank order and advancing each offset keeps keys with equal bytes in their
        // earlier order, on which the next pass relies.
        for (uint32_t n = 0; n < count; ++n)
        {
            const uint32_t rank = in[n];
            out[offsets[(keys[rank] >> (pass * 8)) & 0xFF]++] = rank;
        }
        std::swap(m_Ranks, m_Ranks2);
    }
    return m_Ranks.data();
}
