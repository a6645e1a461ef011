#pragma once

// What shows how far a piece of work has come (a copy, say): a gauge or a
// progress bar of a window, or anything else that takes a fraction. Code
// below the widgets reports progress through it without knowing them.
class TProgressDisplay
{
public:
    virtual ~TProgressDisplay() = default;
    // done: the part done, 0 to 1.
    virtual void ShowFraction(double done) = 0;
    // Asked after each step of the work: false stops it (a copy then fails
    // and leaves nothing). A display with a Cancel button says so here.
    virtual bool GoOn() { return true; }
};
