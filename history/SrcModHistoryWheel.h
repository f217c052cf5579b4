#pragma once

// Turns mouse wheel rotations into the history graph's steps. A notch is 120; smooth
// scrolling (touchpads, GTK's precise wheels) delivers much less at a time, which is summed
// until it makes a whole step, so a slow turn still scrolls and zooms. Each step is what the
// whole sum gives, and the sum starts again after it, so notches step exactly as before:
// with Control the time zoom by rotation / 20 percent, with Control and Shift the level
// zoom by as much, without Control the view by rotation * 12 / timeZoom points. A turn the
// other way, or with other keys held, starts a new sum. GUI thread.
class SrcModHistoryWheel
{
public:
    enum Action
    {
        TIME_ZOOM,
        LEVEL_ZOOM,
        SCROLL
    };

    SrcModHistoryWheel() : m_action(SCROLL), m_sum(0) {}

    static Action ActionFor(bool control, bool shift);
    // The step of this rotation, 0 while the sum is less than one; timeZoom is the time
    // zoom in percent (below 1 counts as 1).
    int Turn(Action action, int rotation, int timeZoom);

private:
    Action m_action;
    long long m_sum;
};
