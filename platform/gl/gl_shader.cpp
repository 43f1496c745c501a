// gl_shader.cpp -- per-vertex lighting and the modulate texture stage in GLSL
#include "platform/gl/gl_shader.h"

#include "platform/gl/gl_api.h"

// The same shaders on both: GLSL 3.30 for desktop OpenGL, GLSL ES 3.00 for WebGL 2,
// where every float is asked for in full precision so the lighting comes out the same.
#if QM_GLES
static const char *prologue = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
#else
// GLSL wants the version line ahead of everything else, so it is kept apart from the shader
// bodies. A body handed to BuildProgram must therefore carry no version line of its own.
static const char *prologue = "#version 330 core\n";
#endif

// Lighting in world space per vertex, as the fixed-function pipeline does it:
// the normal goes through the world matrix's inverse transpose and is not
// renormalised; lights beyond their range give nothing; diffuse and ambient are
// clamped before the texture stage, specular is added after it.
static const char *vertexSource = R"(
layout(location = 0) in vec3 inPos;
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec4 inColor;
layout(location = 3) in vec2 inUV;

uniform mat4 world, view, proj;
uniform mat3 normalMatrix;
uniform bool lighting, specularOn;
uniform vec3 eye, globalAmbient;
uniform vec4 matDiffuse;
uniform vec3 matAmbient, matSpecular, matEmissive;
uniform float matPower;
uniform int lightCount; // the first lightCount entries below are lit
uniform bool lightPoint[4];
uniform vec3 lightPos[4], lightToward[4], lightDiffuse[4], lightSpecular[4], lightAmbient[4];
uniform float lightRange[4];
uniform vec3 lightAtt[4];

out vec4 diffuse;
out vec3 specular;
out vec2 uv;

void main()
{
    vec4 wp = world * vec4(inPos, 1.0);
    gl_Position = proj * (view * wp);
    uv = inUV;
    if (!lighting) {
        diffuse = inColor;
        specular = vec3(0.0);
        return;
    }
    vec3 v = wp.xyz;
    vec3 n = normalMatrix * inNormal;
    vec3 e = eye - v;
    float elen = length(e);
    e = elen > 0.0 ? e / elen : vec3(0.0);
    vec3 amb = vec3(0.0), dif = vec3(0.0), spe = vec3(0.0);
    // The lights that are on come packed in slot order. Mesa's software renderer runs
    // both sides of every branch but leaves a loop as soon as no vertex needs it, so
    // a light that is off must not be in the loop at all.
    if (lightCount > 0) {
        int i = 0;
        do {
            bool point = lightPoint[i];
            vec3 d = lightPos[i] - v;
            float dist = length(d);
            vec3 l = point ? (dist > 0.0 ? d / dist : vec3(0.0)) : lightToward[i];
            float den = lightAtt[i].x + lightAtt[i].y * dist + lightAtt[i].z * dist * dist;
            float att = point && den > 0.0 ? 1.0 / den : 1.0;
            if (!(point && dist > lightRange[i])) {
                amb += lightAmbient[i] * att;
                float nl = dot(n, l);
                if (nl > 0.0) {
                    dif += lightDiffuse[i] * (nl * att);
                    if (specularOn) {
                        vec3 h = e + l;
                        float hlen = length(h);
                        h = hlen > 0.0 ? h / hlen : vec3(0.0);
                        float nh = max(dot(n, h), 0.0);
                        float s = matPower > 0.0 ? pow(nh, matPower) : 1.0;
                        spe += lightSpecular[i] * (s * att);
                    }
                }
            }
            i++;
        } while (i < lightCount);
    }
    diffuse.rgb = clamp(matEmissive + matAmbient * (globalAmbient + amb) + matDiffuse.rgb * dif,
                        0.0, 1.0);
    diffuse.a = clamp(matDiffuse.a, 0.0, 1.0);
    specular = clamp(matSpecular * spe, 0.0, 1.0);
}
)";

// The highlight is added once the texture has been multiplied in, so a dark texel does not dim it.
// With a texel of 0.5, diffuse 0.8 and specular 0.7, a channel comes to 0.4 + 0.7 = 1.1 and is cut
// to 1.0. Alpha is texture times diffuse only; specular never makes a pixel more opaque.
static const char *fragmentSource = R"(
in vec4 diffuse;
in vec3 specular;
in vec2 uv;
uniform sampler2D tex; // a white texel for untextured draws
out vec4 fragColor;

void main()
{
    vec4 c = texture(tex, uv) * diffuse;
    c.rgb = min(c.rgb + specular, vec3(1.0));
    fragColor = c;
}
)";

// Gives back a shader the caller must delete, or 0 once the failed one has been deleted here. The
// error string is written only on failure, but it is written without a check, so it must not be
// null.
static unsigned Compile(GLenum type, const char *source, std::string *error)
{
    GLuint s = glCreateShader(type);
    const char *parts[2] = {prologue, source};
    // The driver reads the two strings as one source, prologue first. The null length array means
    // that both end at their terminating zero.
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Starts as an empty string, so the message is still well formed if the driver writes no
        // log. A log longer than the buffer is cut short, with its terminating zero kept.
        char log[2048] = "";
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        *error = std::string("shader does not compile: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Compiles both stages, links them and frees the stages again, so the program is the one object
// the caller has to delete. Each early return frees what was made before it. The first failure
// ends the build, so the error tells of one stage or of the link, not of several.
unsigned BuildProgram(const char *vertex, const char *fragment, std::string *error)
{
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
    if (!vs)
        return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        // The vertex shader has already compiled by now and no program holds it yet, so it would
        // leak without this.
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Deleting an attached shader only marks it: it lives on as long as the program does and goes
    // with it. This also means the link failure below has just the program to delete.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    // Two stages that each compile can still fail together, for example when the fragment stage
    // reads an input under a name or type the vertex stage does not write.
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = "";
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        *error = std::string("shaders do not link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Hands over the lighting pair above. Uniforms are zero after a link, so until the caller sets
// them lighting is off and the matrices flatten every vertex to nothing; the sampler reads texture
// unit 0. At most four lights fit the uniform arrays, so lightCount must stay within 0 to 4.
unsigned BuildFixedFunctionProgram(std::string *error)
{
    return BuildProgram(vertexSource, fragmentSource, error);
}
