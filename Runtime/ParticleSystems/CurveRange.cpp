/*
 * Solves cubics in closed form and widens ranges by single values. SolveCubic takes one root in
 * double precision, divides it out and leaves the remaining quadratic to a float solver, which
 * also handles a tiny leading coefficient. Roots come in no promised order.
 */
#include "Runtime/ParticleSystems/CurveRange.h"

#include <cmath>
#include <limits>

namespace
{
// b x^2 + c x + d = 0 in float; linear below `linearThreshold` on b.
int SolveQuadratic(float b, float c, float d, float* roots)
{
    if (std::fabs(b) < 0.00001f)
    {
        if (std::fabs(c) > 0.00001f)
        {
            roots[0] = -d / c;
            return 1;
        }
        // Neither b nor c counts, so no root is reported, even when d is 0.
        return 0;
    }
    const float discriminant = c * c - 4.0f * b * d;
    if (discriminant < 0.0f)
        return 0;
    const float root = std::sqrt(discriminant);
    const float half = 0.5f / b;
    roots[0] = (root - c) * half;
    roots[1] = (-root - c) * half;
    return 2;
}
} // namespace

ValueRange EmptyValueRange()
{
    return {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
}

void GrowRange(ValueRange& range, float v)
{
    // Both comparisons are false for a NaN, which leaves the range as it was.
    range.min = v < range.min ? v : range.min;
    range.max = v > range.max ? v : range.max;
}

int SolveCubic(double a, double b, double c, double d, float roots[3])
{
    if (std::fabs(a) < 0.0001)
        return SolveQuadratic(float(b), float(c), float(d), roots);

    const double B = b / a;
    const double C = c / a;
    const double E = d / a;
    const double p = C / 3.0 - (B / 3.0) * (B / 3.0);
    const double q = E / 2.0 + (B / 3.0) * (B / 3.0) * (B / 3.0) - B * C / 6.0;
    const double delta = p * p * p + q * q;
    double x1;
    if (delta < 0.0)
    {
        // Three real roots. A negative delta needs a negative p, so the root is real. For x^3 - x,
        // p is -1/3 and q is 0, which gives x1 = 1.
        const double r = std::sqrt(-p * p * p);
        const double phi = std::acos(-q / r);
        const double k = std::pow(r, 1.0 / 3.0);
        x1 = (k - p / k) * std::cos(phi / 3.0) - B / 3.0;
    }
    else
    {
        const double s = std::sqrt(delta) - q;
        const double k = s > 0.0 ? std::pow(s, 1.0 / 3.0) : -std::pow(-s, 1.0 / 3.0);
        // k is 0 only with p 0 (a triple root): p / k would be 0 / 0.
        x1 = (k != 0.0 ? k - p / k : 0.0) - B / 3.0;
    }
    const float root = float(x1);
    roots[0] = root;
    const float fa = float(a);
    const float fb = float(b);
    const float fc = float(c);
    // Dividing by (x - root) leaves this quadratic. For x^3 - x and root 1 it is x^2 + x, adding 0
    // and -1.
    return 1 + SolveQuadratic(fa, root * fa + fb, root * root * fa + root * fb + fc, roots + 1);
}
