#include "Platform/UIKit/Touch.h"

#include <algorithm>

namespace UIKit
{
void TouchSet::Add(const Touch* touch)
{
    // A set: each touch once.
    if (touch != nullptr && !Contains(touch))
        m_Touches.push_back(touch);
}

void TouchSet::Remove(const Touch* touch)
{
    m_Touches.erase(std::remove(m_Touches.begin(), m_Touches.end(), touch), m_Touches.end());
}

bool TouchSet::Contains(const Touch* touch) const
{
    return std::find(m_Touches.begin(), m_Touches.end(), touch) != m_Touches.end();
}
} // namespace UIKit
