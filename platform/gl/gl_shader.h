// gl_shader.h -- the shader pair that stands in for the fixed-function pipeline
#pragma once

#include <string>

// Attribute slots shared by the shader and the vertex layouts.
enum { ATTR_POS = 0, ATTR_NORMAL = 1, ATTR_COLOR = 2, ATTR_UV = 3 };

// Compiles and links the program; 0 with the log in *error on failure.
unsigned BuildFixedFunctionProgram(std::string *error);
// The same for any pair of shader bodies, which get the version line (and on WebGL 2
// full precision) put before them.
unsigned BuildProgram(const char *vertex, const char *fragment, std::string *error);
