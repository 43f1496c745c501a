// title.h -- the title scene
#pragma once

struct TitleState {
    int blinkAlpha = 0; // opacity of "PUSH ENTER", kept over a return to the title
    int blinkStep = 1;  // +1 or -1
};
extern TitleState title;

// TitleFrame, the title scene, is declared with the other scene in shell/scene.h.
