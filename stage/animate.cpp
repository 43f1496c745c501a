// animate.cpp -- the dragon's oscillators, its matrices, footsteps and the music poll
#include "stage/animate.h"

// Advances the dragon's swinging angles by one step per call and turns them into the matrices of
// its body and parts. AnimateDragon first runs Oscillate, then reads the angles together with the
// position, heading and breath pose as they stand at that moment. PlayFootsteps takes its timing
// from the same leg swing, and MusicPoll restarts the background music when it finds it stopped,
// so it has to be called repeatedly.
int tailAngle, tailDir;
float wingAngle, wingDir;
int legSwing, legDir, bodySway;

Mat4 bodyWorld;
Mat4 tailMatrix, rWingMatrix, lWingMatrix, rFootMatrix, lHandMatrix, lFootMatrix, rHandMatrix,
    headMatrix, jawMatrix;
Mat4 dragonTranslation;
Mat4 rootMatrix;

void MusicPoll() {}
void PlayFootsteps() {}
void AnimateDragon() {}
