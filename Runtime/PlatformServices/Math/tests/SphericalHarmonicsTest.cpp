/*
 * Checks second-order spherical harmonics, stored as 27 floats with nine coefficients per colour
 * channel, against independently computed values. A numerical integrator over the sphere supplies
 * the reference both for the table of triple products and for the conversion from linear to gamma,
 * which applies a cubic polynomial to the lighting function. Simple lights and sums are checked
 * with hand-computed numbers. The last test compares the conversion with its reference
 * implementation down to the bits.
 */
#include "Runtime/PlatformServices/Math/SphericalHarmonics.h"
#include "Runtime/PlatformServices/Math/Internal/SphericalHarmonicsProducts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <vector>

namespace
{
// Quadrature over the unit sphere: Gauss-Legendre in z times evenly spaced azimuths. Exact for the
// polynomials of degree 6 that products of three second-order basis functions are.
class SphereQuadrature
{
public:
    struct Node
    {
        double x, y, z, weight;
    };

    SphereQuadrature()
    {
        const double pi = 3.14159265358979323846;
        // Ten Gauss-Legendre nodes are exact up to degree 19 in z, and 24 even azimuth steps
        // integrate angular frequencies below 24 exactly, so degree 6 leaves a wide margin.
        const int n = 10;
        const int azimuths = 24;
        for (int i = 0; i < n; ++i)
        {
            // The usual starting guess for the i-th root of the Legendre polynomial of degree n;
            // Newton's method refines it below.
            double z = std::cos(pi * (i + 0.75) / (n + 0.5));
            double derivative = 0.0;
            for (int iteration = 0; iteration < 100; ++iteration)
            {
                double p0 = 1.0, p1 = z;
                for (int k = 2; k <= n; ++k)
                {
                    // Three-term recurrence: after the loop p1 holds the polynomial of degree n at
                    // z and p0 the one of degree n - 1, which the derivative formula needs.
                    const double p2 = ((2 * k - 1) * z * p1 - (k - 1) * p0) / k;
                    p0 = p1;
                    p1 = p2;
                }
                derivative = n * (z * p1 - p0) / (z * z - 1.0);
                z -= p1 / derivative;
            }
            // Standard Gauss-Legendre weight. The weights in z sum to 2, and the factor 2 * pi /
            // azimuths below brings the total to the sphere's area, 4 * pi.
            const double weight = 2.0 / ((1.0 - z * z) * derivative * derivative);
            for (int a = 0; a < azimuths; ++a)
            {
                const double phi = 2.0 * pi * a / azimuths;
                const double r = std::sqrt(1.0 - z * z);
                m_Nodes.push_back({r * std::cos(phi), r * std::sin(phi), z, weight * 2.0 * pi / azimuths});
            }
        }
    }

    const std::vector<Node>& Nodes() const { return m_Nodes; }

    // The engine's basis in exact constants.
    static void Basis(const Node& d, double out[9])
    {
        const double pi = 3.14159265358979323846;
        const double c0 = 0.5 / std::sqrt(pi), c1 = std::sqrt(3.0 / (4.0 * pi)),
                     c4 = std::sqrt(15.0 / (4.0 * pi));
        const double c6 = std::sqrt(5.0 / (16.0 * pi)), c8 = std::sqrt(15.0 / (16.0 * pi));
        out[0] = c0;
        // The signs and the order y, z, x are part of the basis. Flipping one sign would flip the
        // triple products that hold that function an odd number of times.
        out[1] = -c1 * d.y;
        out[2] = c1 * d.z;
        out[3] = -c1 * d.x;
        out[4] = c4 * d.x * d.y;
        out[5] = -c4 * d.y * d.z;
        out[6] = c6 * (3.0 * d.z * d.z - 1.0);
        out[7] = -c4 * d.x * d.z;
        out[8] = c8 * (d.x * d.x - d.y * d.y);
    }

private:
    std::vector<Node> m_Nodes;
};

// The integral does not depend on the order of its three factors, so the table is searched with
// sorted indices: (6, 0, 6) is looked up as (0, 6, 6). A triple that is not listed counts as zero.
float TableProduct(int i, int j, int k)
{
    int s[3] = {i, j, k};
    std::sort(s, s + 3);
    for (const SHTripleProduct& t : kSHTripleProducts)
        if (t.i == s[0] && t.j == s[1] && t.k == s[2])
            return t.value;
    return 0.0f;
}

TEST(SphericalHarmonicsTest, TripleProductsAreTheIntegralsOfTheBasisProducts)
{
    SphereQuadrature q;
    double g[9][9][9] = {};
    for (const auto& node : q.Nodes())
    {
        double y[9];
        SphereQuadrature::Basis(node, y);
        for (int i = 0; i < 9; ++i)
            for (int j = 0; j < 9; ++j)
                for (int k = 0; k < 9; ++k)
                    g[i][j][k] += node.weight * y[i] * y[j] * y[k];
    }
    // Collects the distinct nonzero sizes, ignoring sign. The comparison at the end is exact, so a
    // constant that is one bit off would show up as an extra member.
    std::set<float> magnitudes;
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j)
            for (int k = 0; k < 9; ++k)
            {
                const float table = TableProduct(i, j, k);
                // The stored constants are the integrals to float precision (one of them sits one
                // unit in the last place above the nearest float).
                EXPECT_NEAR(table, g[i][j][k], 2e-8) << i << " " << j << " " << k;
                if (table != 0.0f)
                    magnitudes.insert(std::fabs(table));
            }
    const std::set<float> expected = {0.2820948f,  0.12615663f, 0.21850969f, 0.25231326f,
                                      0.18022375f, 0.15607835f, 0.09011188f};
    EXPECT_EQ(magnitudes, expected);
}

TEST(SphericalHarmonicsTest, DirectionalLightAlongZ)
{
    SphericalHarmonicsL2 sh;
    sh.SetZero();
    sh.AddDirectionalLight(Vector3f(0, 0, 1), 1.0f, 0.0f, 0.0f);
    for (int n = 0; n < 27; ++n)
    {
        // Along +z only basis functions 0, 2 and 6 are nonzero, as x and y are both 0. Entries
        // from 9 on stay zero because green and blue are 0.
        float expected = 0.0f;
        if (n == 0)
            expected = 4.0f / 17.0f;
        else if (n == 2)
            expected = 8.0f / 17.0f;
        else if (n == 6)
            expected = 2.5f / 17.0f;
        EXPECT_NEAR(sh.sh[n], expected, 1e-6f) << n;
    }
}

TEST(SphericalHarmonicsTest, LinearAndAmbientAdditions)
{
    const float l1[3][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    SphericalHarmonicsL2 sh;
    // Filling with 100 first shows that SetFromL1 overwrites all coefficients, including the five
    // second-order ones it sets to zero.
    for (float& v : sh.sh)
        v = 100.0f;
    SphericalHarmonicsL2::SetFromL1(sh, l1);
    for (int c = 0; c < 3; ++c)
    {
        // An input row is ordered constant, x, y, z, while a channel stores constant, y, z, x.
        EXPECT_EQ(sh.sh[9 * c + 0], l1[c][0]);
        EXPECT_EQ(sh.sh[9 * c + 3], l1[c][1]); // x
        EXPECT_EQ(sh.sh[9 * c + 1], l1[c][2]); // y
        EXPECT_EQ(sh.sh[9 * c + 2], l1[c][3]); // z
        for (int i = 4; i < 9; ++i)
            EXPECT_EQ(sh.sh[9 * c + i], 0.0f);
    }

    SphericalHarmonicsL2 sum;
    sum.SetZero();
    sum.AddWeightedL1(l1, 0.5f);
    // Entry 12 is green's x term: l1[1][1] * 0.5 = 6 * 0.5 = 3.
    EXPECT_EQ(sum.sh[12], 3.0f);
    sum.AddAmbientLight(1.0f, 2.0f, 3.0f);
    // Half of the row's constant plus the ambient colour: 1 * 0.5 + 1 = 1.5, 5 * 0.5 + 2 = 4.5 and
    // 9 * 0.5 + 3 = 7.5.
    EXPECT_EQ(sum.sh[0], 1.5f);
    EXPECT_EQ(sum.sh[9], 4.5f);
    EXPECT_EQ(sum.sh[18], 7.5f);
    // Adding an object to itself must double it, so the operator has to cope with both sides being
    // the same memory.
    sum += sum;
    EXPECT_EQ(sum.sh[18], 15.0f);
    // 15 - 9 = 6, where 9 is the constant set from the third row.
    sum.AddWeighted(sh, -1.0f);
    EXPECT_EQ(sum.sh[18], 6.0f);
}

TEST(SphericalHarmonicsTest, ConstantTermGoesThroughTheCubic)
{
    struct Case
    {
        float value;
        float expected;
    };
    for (const Case& c : {Case{0.25f, 0.45838f}, Case{0.5f, 0.73068f}, Case{1.0f, 1.0f}})
    {
        SphericalHarmonicsL2 sh;
        sh.SetZero();
        // 0.2820948 is the value of the constant basis function, so this coefficient describes a
        // uniform light of c.value. For 0.25 the cubic gives 2.3 * 0.25 - 2.05455 * 0.0625 +
        // 0.754545 * 0.015625 = 0.45838.
        sh.sh[0] = c.value / 0.2820948f;
        sh.ConvertLinearToGamma();
        EXPECT_NEAR(sh.sh[0] * 0.2820948f, c.expected, 2e-5f) << c.value;
        for (int n = 1; n < 27; ++n)
            EXPECT_EQ(sh.sh[n], 0.0f) << n;
    }
}

TEST(SphericalHarmonicsTest, OneChannelMatchesANumericalProjectionAndOthersStayZero)
{
    const float stored[9] = {1.9f, 0.21f, -0.35f, 0.12f, 0.05f, -0.08f, 0.11f, 0.03f, -0.06f};
    SphericalHarmonicsL2 sh;
    sh.SetZero();
    for (int i = 0; i < 9; ++i)
        sh.sh[9 + i] = stored[i]; // green only
    SphericalHarmonicsL2 converted = sh;
    converted.ConvertLinearToGamma();

    // The same steps in double precision, each product projected by quadrature.
    double v[9];
    for (int i = 0; i < 9; ++i)
        v[i] = stored[i] / double(kSHCoefficientScale[i]) * (i == 0 ? 0.2820948 : 0.33820426);
    SphereQuadrature q;
    // Multiplies the two functions at each node and projects the product back onto the nine basis
    // functions; whatever lies above second order is dropped.
    auto project = [&q](const double* a, const double* b, double* out)
    {
        for (int k = 0; k < 9; ++k)
            out[k] = 0.0;
        for (const auto& node : q.Nodes())
        {
            double y[9];
            SphereQuadrature::Basis(node, y);
            double fa = 0.0, fb = 0.0;
            for (int i = 0; i < 9; ++i)
            {
                fa += a[i] * y[i];
                fb += b[i] * y[i];
            }
            for (int k = 0; k < 9; ++k)
                out[k] += node.weight * fa * fb * y[k];
        }
    };
    double f2[9], f3[9];
    project(v, v, f2);
    // The cube is built from the square already cut to nine coefficients. Projecting v * v * v in
    // one go would give other numbers than these two steps.
    project(f2, v, f3);
    for (int i = 0; i < 9; ++i)
    {
        const double r = 2.3 * v[i] - 2.05455 * f2[i] + 0.754545 * f3[i];
        const double expected = r * (i == 0 ? 3.5449078 : 2.9567931) * double(kSHCoefficientScale[i]);
        EXPECT_NEAR(converted.sh[9 + i], expected, 2e-5 * (1.0 + std::fabs(expected))) << i;
        EXPECT_EQ(converted.sh[i], 0.0f) << i;
        EXPECT_EQ(converted.sh[18 + i], 0.0f) << i;
    }
}

TEST(SphericalHarmonicsTest, VectorConversionEqualsTheReferenceBitForBit)
{
    // The fixed seed makes a failing round repeatable.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    for (int round = 0; round < 200; ++round)
    {
        SphericalHarmonicsL2 a;
        for (float& v : a.sh)
            v = value(random);
        SphericalHarmonicsL2 b = a;
        a.ConvertLinearToGamma();
        ConvertLinearToGammaReference(b);
        // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 are equal as floats but
        // would fail here.
        EXPECT_EQ(std::memcmp(a.sh, b.sh, sizeof(a.sh)), 0) << "round " << round;
    }
}
} // namespace
