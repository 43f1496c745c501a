// setup.h -- stage set-ups, placements and the transitions between stages
#pragma once

#include <vector>

#include "core/math.h"

extern int stageNo;
extern Vec3 doorPos;
extern Mat4 mapWorld1, mapWorld2;
extern Mat4 candle1Matrix, candle2Matrix;
extern Vec3 metalBoxPos[6], woodBoxPos[3];
extern Mat4 metalBoxWorld[6], woodBoxWorld[3];
extern int woodBoxRemain[3];
extern int woodBoxGone[3];
extern Mat4 ropeWorld[12];
extern int ropeBurnt;
extern Vec3 fallBlockPos;
extern Mat4 fallBlockWorld;
extern float fallBlockSpeed;

void StageFiles(std::vector<const char *> *files); // appends every file the stages load
void KeepStageMusic(); // read at start-up, so starting stage 1 reads no music

void StartStage1();
void LoadStage2();
void LoadStage3();
void ReturnToTitle();  // after stage 3, and with the crackles rewound on Escape
void RewindCrackles(); // both candles' crackles stopped and rewound
void DoorTest();       // after the drawing: past the door the stage fades out, then the next
