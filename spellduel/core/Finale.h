#pragma once

// The finale circle's bounds in the window's content area.
struct CircleBounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    bool operator==(const CircleBounds &) const = default;
};

struct FinaleTick {
    bool stops; // switch the timer off and hide the circle before taking the new bounds
    CircleBounds bounds;
};

// One tick of the circle, which grows around the centre the window gives it. The stopping tick
// shrinks it to that centre and grows it once more, so a stopped circle waits hidden at 10 x 10
// and the next run shows it at that size at once.
FinaleTick finaleTick(const CircleBounds &bounds);
