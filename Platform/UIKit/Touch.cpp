/*
 * Converts touch locations between views by way of the root's coordinates, and keeps touch sets as
 * ordered vectors of unique pointers.
 */
#include "Platform/UIKit/Touch.h"

#include "Platform/UIKit/View.h"

#include <algorithm>

namespace UIKit
{
namespace
{
// Into the coordinates of the hierarchy's root; frames are taken as untransformed, as the views do.
Point ToRoot(Point point, const View* view)
{
    for (const View* v = view; v != nullptr; v = v->Superview())
    {
        // With a frame origin of (10, 20) and a bounds origin of (0, 5), the point (1, 1) becomes
        // (11, 16) in the superview.
        point.x += v->Frame().origin.x - v->Bounds().origin.x;
        point.y += v->Frame().origin.y - v->Bounds().origin.y;
    }
    return point;
}

Point FromRoot(Point point, const View* view)
{
    // The conversion is a pure shift, so the root position of the view's zero point is all that
    // has to be subtracted.
    const Point origin = ToRoot(Point{}, view);
    return Point{point.x - origin.x, point.y - origin.y};
}

Point Convert(const Point& point, const View* from, const View* to)
{
    if (to == nullptr || to == from)
        return point;
    return FromRoot(ToRoot(point, from), to);
}
} // namespace

Point Touch::LocationInView(const View* view) const
{
    return Convert(m_Location, m_View, view);
}

Point Touch::PreviousLocationInView(const View* view) const
{
    return Convert(m_PreviousLocation, m_View, view);
}

void TouchSet::Add(const Touch* touch)
{
    // A set: each touch once.
    if (touch != nullptr && !Contains(touch))
        m_Touches.push_back(touch);
}

void TouchSet::Remove(const Touch* touch)
{
    // The touches that remain keep their order.
    m_Touches.erase(std::remove(m_Touches.begin(), m_Touches.end(), touch), m_Touches.end());
}

bool TouchSet::Contains(const Touch* touch) const
{
    return std::find(m_Touches.begin(), m_Touches.end(), touch) != m_Touches.end();
}
} // namespace UIKit
