// background.h -- the read-ahead's one thread (background.cpp), the same wherever there are
// threads; each system backend gives it the lowest priority in its own way
#pragma once

void SetLowestThreadPriority(); // the backend's: the calling thread yields to every other
