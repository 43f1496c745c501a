// gl_present.cpp -- the picture scaled into the window by how much of each pixel a screen
// pixel covers
#include "platform/gl/gl_present.h"

#include "platform/gl/gl_api.h"
#include "platform/gl/gl_device.h"
#include "platform/gl/gl_shader.h"

// The window's rectangle as a strip of two triangles, uv 0 to 1 across it.
static const char *vertexSource = R"(
layout(location = 0) in vec2 corner;
out vec2 uv;
void main()
{
    uv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// A screen pixel spans 1 / scale picture pixels and ends at `end`. Scaled up, the span
// holds at most one pixel edge: the pixel it ends in takes the part past that edge, the
// one before the rest, which one linear fetch between their centres gives.
static const char *fragmentSource = R"(
in vec2 uv;
uniform sampler2D picture;
uniform vec2 size, scale;
out vec4 color;
void main()
{
    vec2 end = uv * size + 0.5 / scale;
    vec2 k = floor(end);
    vec2 at = k - 0.5 + clamp((end - k) * scale, 0.0, 1.0);
    color = vec4(texture(picture, at / size).rgb, 1.0);
}
)";

struct ScaledPicture {
    bool tried = false;
    GLuint program = 0, vao = 0, vbo = 0;
    GLint picture = -1, size = -1, scale = -1;
};

static ScaledPicture sp;

// Built at its first use: most windows never need it.
static bool Build()
{
    sp.tried = true;
    std::string why; // without the program, the device falls back on its plain scaled copy
    sp.program = BuildProgram(vertexSource, fragmentSource, &why);
    if (!sp.program)
        return false;
    sp.picture = glGetUniformLocation(sp.program, "picture");
    sp.size = glGetUniformLocation(sp.program, "size");
    sp.scale = glGetUniformLocation(sp.program, "scale");
    const float corners[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    glGenVertexArrays(1, &sp.vao);
    glBindVertexArray(sp.vao);
    glGenBuffers(1, &sp.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, sp.vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    return true;
}

bool DrawScaledPicture(unsigned texture, int srcW, int srcH, const ScreenRect &into)
{
    if (!sp.tried)
        Build();
    if (!sp.program || into.w <= 0 || into.h <= 0 || srcW <= 0 || srcH <= 0)
        return sp.program != 0;
    glUseProgram(sp.program);
    glUniform1i(sp.picture, 0);
    glUniform2f(sp.size, (float)srcW, (float)srcH);
    glUniform2f(sp.scale, (float)into.w / srcW, (float)into.h / srcH);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glViewport(into.x, into.y, into.w, into.h);
    glBindVertexArray(sp.vao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    return true;
}

void ReleaseScaledPicture()
{
    if (sp.program) {
        glDeleteProgram(sp.program);
        glDeleteBuffers(1, &sp.vbo);
        glDeleteVertexArrays(1, &sp.vao);
    }
    sp = ScaledPicture();
}
