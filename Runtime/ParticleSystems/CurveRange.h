#pragma once
// Ranges of curve values and the cubic root solver the curve bounds use.

struct ValueRange
{
    float min;
    float max;
};

// (+infinity, -infinity): grows to the first value added.
ValueRange EmptyValueRange();
// min = min(min, v), max = max(max, v).
void GrowRange(ValueRange& range, float v);

// Real roots of a x^3 + b x^2 + c x + d = 0, 0 to 3 of them in roots; with |a| < 0.0001 the
// equation is solved as a quadratic (or linear) one in float precision.
int SolveCubic(double a, double b, double c, double d, float roots[3]);
