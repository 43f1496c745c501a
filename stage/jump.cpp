// jump.cpp -- jump, flutter, gravity and the fall-out
#include "stage/jump.h"

int jumping;
int jumpFrame;
float jumpPower;
int jumpKeyLatch;
int fluttering;
int onGround;
float fallSpeed;

void UpdateJump() {}
void ApplyFall() {}
void ClampToWorld() {}
