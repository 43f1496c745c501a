// jump.h -- jump, flutter, gravity and the fall-out
#pragma once

extern int jumping;
extern int jumpFrame;
extern float jumpPower;
extern int jumpKeyLatch;
extern int fluttering;
extern int onGround;
extern float fallSpeed;

void UpdateJump();
void ApplyFall();
void ClampToWorld();
