/*
 * Runs bar item actions and keeps a toolbar's subviews in step with the custom views of its
 * current items.
 */
#include "Platform/UIKit/Toolbar.h"

#include <utility>

namespace UIKit
{
BarButtonItem::BarButtonItem(BarButtonSystemItem item, std::function<void()> action)
    : m_Item(item), m_Action(std::move(action))
{
}

BarButtonItem::BarButtonItem(View* customView) : m_Item(BarButtonSystemItem::kCustomView), m_CustomView(customView)
{
}

void BarButtonItem::Tap() const
{
    if (m_Action)
        m_Action();
}

void Toolbar::SetItems(const std::vector<BarButtonItem*>& items)
{
    // A custom view lives inside the toolbar while its item is shown there.
    for (BarButtonItem* item : m_Items)
    {
        // The old items are read here, so they must still be alive. A custom view that has since
        // moved to another parent stays there.
        if (item->CustomView() != nullptr && item->CustomView()->Superview() == this)
            item->CustomView()->RemoveFromSuperview();
    }
    m_Items = items;
    for (BarButtonItem* item : m_Items)
    {
        if (item->CustomView() != nullptr)
            AddSubview(item->CustomView());
    }
}

bool Toolbar::TapItem(BarButtonSystemItem kind) const
{
    for (const BarButtonItem* item : m_Items)
    {
        // A matching item counts as tapped even when its action is empty.
        if (item->SystemItem() == kind)
        {
            item->Tap();
            return true;
        }
    }
    return false;
}
} // namespace UIKit
