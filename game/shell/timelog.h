// timelog.h -- times a developer turns on from the environment, printed to stderr
//
//   QM_STARTUP_LOG=1    start-up's steps with their times, when one took over a second
//   QM_STARTUP_LOG=all  the same, always
//   QM_FRAME_GAPS=1     at the end: the frames that came half a frame or more after the one
//                       before, and the longest gap (paced play runs at 60 a second)
//
// Off, each call is one test of a flag.
#pragma once

void TimeLogStart();                // the program's start: reads the environment
void TimeLogStep(const char *done); // start-up has done this (a string that lives on)
void TimeLogFramePresented();       // a frame has been shown
void TimeLogEnd();                  // the loop has ended
