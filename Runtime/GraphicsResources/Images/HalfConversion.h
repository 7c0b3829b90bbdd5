#pragma once
// The image layer's half-float conversions. FloatToHalf rounds half-up on the magnitude; it is not
// the truncating converter behind ConvertFloatsToHalves, which the device's constants use.

#include <cstdint>

uint16_t FloatToHalf(float value);
// Exact: every half pattern has a float (infinities and NaNs included, zeros keep their sign).
float HalfToFloat(uint16_t half);
