// float_text.h -- floats to text and back, the same on every build
//
// Traces are compared byte for byte across builds, so a float prints as std::to_chars
// prints it: the fewest digits that read back as the same float, in fixed or scientific
// form, whichever is shorter (fixed on a tie). The browser's C++ library lacks the float
// overloads of to_chars and from_chars; there these functions do the work themselves.
#pragma once

#include <cstddef>

// Writes the shortest round-trip text of v (no terminator) and returns its end; buf holds
// at least 32 characters. v must be finite.
char *FloatToChars(char *buf, float v);
// The same, always by this module's own digit search (what the browser build uses).
char *FloatToCharsPortable(char *buf, float v);

// Reads [-]digits[.digits][(e|E)[+|-]digits] filling all of first..last to the nearest
// float, as std::from_chars does; false when the text is not that or is out of range.
// (The portable reader refuses inf and nan, which the X reader never hands it.)
bool FloatFromChars(const char *first, const char *last, float *out);
// The same, always by strtof after checking the grammar (what the browser build uses).
bool FloatFromCharsPortable(const char *first, const char *last, float *out);
