// gl_api.h -- the GL headers of the build: desktop OpenGL 3.3 through libepoxy, or
// OpenGL ES 3.0 (WebGL 2) in the browser build
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#define QM_GLES 1
#else
#include <epoxy/gl.h>
#define QM_GLES 0
#endif
