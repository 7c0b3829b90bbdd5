/*
 * Maps a raw style number to an enum value and takes the square frame's side from it, so style 0
 * gives 37 by 37 and style 7 falls back to 20 by 20.
 */
#include "Platform/UIKit/ActivityIndicatorView.h"

#include "Platform/UIKit/ObjectClass.h"

namespace UIKit
{
namespace
{
ActivityIndicatorStyle StyleFromInt(int style)
{
    switch (style)
    {
    case 0:
        return ActivityIndicatorStyle::kWhiteLarge;
    case 2:
        return ActivityIndicatorStyle::kGray;
    default:
        return ActivityIndicatorStyle::kWhite;
    }
}

float SideForStyle(ActivityIndicatorStyle style)
{
    return style == ActivityIndicatorStyle::kWhiteLarge ? 37.0f : 20.0f;
}
} // namespace

// The number is converted again for the base class because View is constructed before m_Style has
// a value.
ActivityIndicatorView::ActivityIndicatorView(int style)
    : View(MakeRect(0.0f, 0.0f, SideForStyle(StyleFromInt(style)), SideForStyle(StyleFromInt(style)))),
      m_Style(StyleFromInt(style))
{
}

ObjectClass& ActivityIndicatorView::StaticClass()
{
    static ObjectClass* s_Class = new ObjectClass("ActivityIndicatorView", &View::StaticClass());
    return *s_Class;
}

ObjectClass& ActivityIndicatorView::GetClass() const
{
    return StaticClass();
}
} // namespace UIKit
