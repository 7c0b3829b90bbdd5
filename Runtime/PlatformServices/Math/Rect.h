#pragma once
// A float rectangle by its corner and size (viewports, screen and texture rectangles); its
// serialized form ("Rectf", version 2) is in the serialization core's value-type transfers.

struct Rectf
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rectf() = default;
    constexpr Rectf(float inX, float inY, float inWidth, float inHeight)
        : x(inX), y(inY), width(inWidth), height(inHeight)
    {
    }

    float GetXMax() const { return x + width; }
    float GetYMax() const { return y + height; }

    bool operator==(const Rectf& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    bool operator!=(const Rectf& o) const { return !(*this == o); }
};
