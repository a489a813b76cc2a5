#pragma once

// The finale circle's bounds in the window's content area.
struct CircleBounds {
    int left = 450;
    int top = 150;
    int width = 0;
    int height = 0;

    bool operator==(const CircleBounds &) const = default;
};

struct FinaleTick {
    bool stops; // switch the timer off and hide the circle before taking the new bounds
    CircleBounds bounds;
};

// One tick of the growing circle. The growth step runs on the stopping tick as well, so a
// stopped circle waits hidden at 10 x 10 and the next run shows it at that size at once.
FinaleTick finaleTick(const CircleBounds &bounds);
