// update.h -- the stage update: every step that moves the stage, in its order
#pragma once

void UpdateStage();
