// startup.cpp -- start-up and shutdown, and the objects they create for the whole run
#include "shell/startup.h"

Texture *texFire2, *texFire, *texFade, *texPushEnter, *texShade, *texTitle;
Light candleLight1, fireLight, candleLight2;

int GameMain(int, char **) { return 0; }
