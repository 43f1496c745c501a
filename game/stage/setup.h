// setup.h -- stage set-ups, placements and the transitions between stages
#pragma once

#include <vector>

#include "core/math.h"

// Which stage is played, and where its three map slots lie.
struct StageState {
    int number = 1;
    Mat4 mapWorld[3]; // slot 0 scaled by 8, rebuilt by every update; 1 and 2 from stage 2 on
};
extern StageState stage;

void StageFiles(std::vector<const char *> *files); // appends every file the stages load
void KeepStageMusic(); // read at start-up, so starting stage 1 reads no music

void StartStage1();
void LoadStage2();
void LoadStage3();
void ReturnToTitle();  // after stage 3, and with the crackles rewound on Escape
void RewindCrackles(); // both candles' crackles stopped and rewound
void DoorTest();       // after the drawing: past the door the stage fades out, then the next
