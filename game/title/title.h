// title.h -- the title scene
#pragma once

extern int blinkAlpha; // opacity of "PUSH ENTER", never reset
extern int blinkStep;  // +1 or -1

// TitleFrame, the title scene, is declared with the other scene in shell/scene.h.
