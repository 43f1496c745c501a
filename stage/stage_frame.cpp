// stage_frame.cpp -- the stage scene's frame and the chase camera
#include "stage/stage_frame.h"

Vec3 cameraEye;
Vec3 cameraAt = {0, 0, 1};
Vec3 cameraUp = {0, 1, 0};
Mat4 rootHistory[15];
Mat4 yawMatrix = MatrixIdentity();

void StageFrame() {}
void PlaceCamera() {}
void ShiftRootHistory() {}
