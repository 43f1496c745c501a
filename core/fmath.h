// fmath.h -- the transcendental functions the game logic calls, the same on every platform
//
// C runtimes round sin, cos, tan and acos differently (one may be a unit in the last
// place off where another is exact, and one runtime's results even change with the
// processor's instruction set), which would make a demo play differently on each.
// These use nothing but IEEE additions, multiplications, divisions and square roots,
// so every build gets the same bits.
#pragma once

// The bits of the float sine and cosine of the Linux C runtime (glibc) on a processor
// with fused multiply-add, which the game's demos were recorded with; within about 0.56
// of a unit in the last place of the exact value, though not always the nearest float.
float SinF(float x);
float CosF(float x);
// Correctly rounded: the float or double nearest to the exact value.
float TanF(float x);
double AcosD(double x); // NaN outside [-1, 1]
