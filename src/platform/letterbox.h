// Where the game's fixed-size picture goes on an output of any size: the
// largest rectangle of the picture's aspect that fits, centred, black around
// it. Both ways of presenting (a GPU texture and the window surface) place the
// picture by this one rule. And which monitor the window opens on.
#pragma once

struct Letterbox {
    int x, y;          // top-left corner on the output
    int width, height; // size of the scaled picture
    // The largest whole factor the picture can be magnified by and still fit
    // (at least 1): nearest-neighbour up to it keeps pixel columns even, and
    // only the remaining, smaller factor needs a smooth filter.
    int wholeFactor;
};

// Empty (all zero) when either size is not positive.
Letterbox FitLetterbox(int outputWidth, int outputHeight, int pictureWidth, int pictureHeight);

// A monitor's place on the desktop.
struct DisplayArea {
    int x, y, width, height;
};

// The index of the first display that holds the point (the pointer), else 0:
// the primary display comes first.
int DisplayHoldingPoint(const DisplayArea* displays, int count, int x, int y);
