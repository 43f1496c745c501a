// ground.cpp -- ground contact, landing, tilt and the shadow
#include "stage/ground.h"

Mat4 shadowWorld;

void UpdateGroundContact() {}
