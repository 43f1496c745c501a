// setup.cpp -- stage set-ups, placements and the transitions between stages
#include "stage/setup.h"

// Defines the globals that hold stage placements and progress, beginning at stage number 1 with
// the door at z 50 and 100 left for each wooden box.
int stageNo = 1;
Vec3 doorPos = {0, 0, 50};
Mat4 mapWorld1, mapWorld2;
Mat4 candle1Matrix, candle2Matrix;
Vec3 metalBoxPos[6], woodBoxPos[3];
Mat4 metalBoxWorld[6], woodBoxWorld[3];
int woodBoxRemain[3] = {100, 100, 100};
int woodBoxGone[3];
Mat4 ropeWorld[12];
int ropeBurnt;
Vec3 fallBlockPos;
Mat4 fallBlockWorld;
float fallBlockSpeed;

void StartStage1() {}
void LoadStage2() {}
void LoadStage3() {}
void ReturnToTitle() {}
