// A touch's location measured in another view of its hierarchy.

#include "Platform/UIKit/Touch.h"
#include "Platform/UIKit/View.h"

#include <gtest/gtest.h>

using namespace UIKit;

TEST(TouchLocationTest, LocationsConvertThroughTheCommonRoot)
{
    View root(MakeRect(0.0f, 0.0f, 320.0f, 480.0f));
    View banner(MakeRect(0.0f, 400.0f, 160.0f, 80.0f));
    View inner(MakeRect(10.0f, 5.0f, 50.0f, 50.0f));
    View sibling(MakeRect(100.0f, 100.0f, 100.0f, 100.0f));
    root.AddSubview(&banner);
    banner.AddSubview(&inner);
    root.AddSubview(&sibling);

    // The locations are stored in the coordinates of the touch's own view, here inner. A null view
    // returns them as they are.
    Touch touch;
    touch.m_View = &inner;
    touch.m_Location = Point{1.0f, 2.0f};
    touch.m_PreviousLocation = Point{3.0f, 4.0f};

    static const struct
    {
        const View* view;
        float x, y;
    } kCases[] = {
        {nullptr, 1.0f, 2.0f}, {&inner, 1.0f, 2.0f}, {&banner, 11.0f, 7.0f}, {&root, 11.0f, 407.0f},
        {&sibling, -89.0f, 307.0f},
    };
    // Going up adds origins: (1, 2) + (10, 5) = (11, 7) in banner, and + (0, 400) = (11, 407) in
    // root. Going down to sibling subtracts its origin: (11 - 100, 407 - 100) = (-89, 307).
    for (const auto& c : kCases)
    {
        const Point p = touch.LocationInView(c.view);
        EXPECT_FLOAT_EQ(c.x, p.x);
        EXPECT_FLOAT_EQ(c.y, p.y);
    }
    const Point previous = touch.PreviousLocationInView(&root);
    EXPECT_FLOAT_EQ(13.0f, previous.x);
    EXPECT_FLOAT_EQ(409.0f, previous.y);

    // A scrolled view's bounds origin shifts its content.
    banner.SetBounds(MakeRect(0.0f, 20.0f, 160.0f, 80.0f));
    // The bounds origin is subtracted on the way up: 407 - 20 = 387.
    EXPECT_FLOAT_EQ(387.0f, touch.LocationInView(&root).y);
}
