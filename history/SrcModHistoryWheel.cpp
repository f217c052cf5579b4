/*
 * Picks the wheel's action and sums rotation into whole steps.
 */
#include "SrcModHistoryWheel.h"

#include <climits>

SrcModHistoryWheel::Action SrcModHistoryWheel::ActionFor(bool control, bool shift)
{
    if (!control)
        return SCROLL;
    return shift ? LEVEL_ZOOM : TIME_ZOOM;
}

int SrcModHistoryWheel::Turn(Action action, int rotation, int timeZoom)
{
    if (action != m_action || (m_sum < 0 && rotation > 0) || (m_sum > 0 && rotation < 0))
        m_sum = 0;
    m_action = action;
    m_sum += rotation;
    const long long zoom = timeZoom < 1 ? 1 : timeZoom;
    // At a time zoom of 100 a notch scrolls 120 * 12 / 100 = 14 points; as a zoom it gives 120 /
    // 20 = 6.
    long long step = action == SCROLL ? m_sum * 12 / zoom : m_sum / 20;
    if (step == 0)
        return 0;
    m_sum = 0;
    if (step > INT_MAX)
        step = INT_MAX;
    if (step < -INT_MAX)
        step = -INT_MAX;
    return static_cast<int>(step);
}
