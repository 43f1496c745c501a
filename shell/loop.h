// loop.h -- the frame loop and the scene switch
#pragma once

typedef void (*SceneFunc)();

extern SceneFunc currentScene;   // the scene whose frame the loop calls
extern int escLatch;             // 1 while the Escape that led to the title is held
extern int startRequested;       // 1 from Enter on the title until the next return to it
extern int fadeAlpha;            // 0..255, the black fade drawn last in every frame

void PostQuitMessage(int code);  // the loop leaves after the current frame
int RunLoop();                   // runs frames until quit; returns the exit code
