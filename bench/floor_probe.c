/* Built and run by bench/startup --floor: the least a GL program does to
 * show one frame the way ours does, so what any program pays under the
 * machine's GL driver is measured beside ours.
 *
 * The same window as ours: GLFW, a 1180x780 window, an OpenGL 3.3 core
 * context with the debug flag, swap interval 1. Then what Dear ImGui's
 * OpenGL 3 backend does before and in its first frame: the textured,
 * vertex-coloured shader pair (GLSL 130 bodies under "#version 330 core"),
 * a vertex array with a stream buffer pair, a small texture, blending and
 * scissoring on, a few quads, one swap. It logs "window shown" and "first
 * frame drawn" in the client's log format, so bench/startup reads both the
 * same way, then sleeps in the event loop until it is stopped (a quiet
 * window, like ours). With FLOOR_STAGES set it also logs each step; with
 * FLOOR_ALPHA_TEXTURE set half the quads sample a second texture made as
 * our font atlas is (one red channel, swizzled to white with that alpha),
 * which llvmpipe compiles a fragment shader of its own for. */
#define GLFW_INCLUDE_NONE
#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>
#include <GLFW/glfw3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static int stages;

static void stamp(const char* what) {
    struct timespec t;
    struct tm tm;
    char when[32];
    clock_gettime(CLOCK_REALTIME, &t);
    gmtime_r(&t.tv_sec, &tm);
    strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S", &tm);
    fprintf(stderr, "%s.%03ld info  floor: %s\n", when, t.tv_nsec / 1000000, what);
    fflush(stderr);
}

static void stage(const char* what) {
    if (stages) stamp(what);
}

static const char* vertex_body =
    "uniform mat4 ProjMtx;\n"
    "in vec2 Position;\n"
    "in vec2 UV;\n"
    "in vec4 Color;\n"
    "out vec2 Frag_UV;\n"
    "out vec4 Frag_Color;\n"
    "void main()\n"
    "{\n"
    "    Frag_UV = UV;\n"
    "    Frag_Color = Color;\n"
    "    gl_Position = ProjMtx * vec4(Position.xy,0,1);\n"
    "}\n";

static const char* fragment_body =
    "uniform sampler2D Texture;\n"
    "in vec2 Frag_UV;\n"
    "in vec4 Frag_Color;\n"
    "out vec4 Out_Color;\n"
    "void main()\n"
    "{\n"
    "    Out_Color = Frag_Color * texture(Texture, Frag_UV.st);\n"
    "}\n";

static GLuint shader(GLenum kind, const char* body) {
    const char* parts[2] = {"#version 330 core\n", body};
    GLuint s = glCreateShader(kind);
    GLint ok = 0;
    glShaderSource(s, 2, parts, NULL);
    glCompileShader(s);
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        fprintf(stderr, "floor: a shader did not compile\n");
        exit(1);
    }
    return s;
}

/* Dear ImGui's vertex: position, texture coordinate, packed colour. */
typedef struct {
    float x, y, u, v;
    unsigned int rgba;
} Vertex;

int main(void) {
    stages = getenv("FLOOR_STAGES") != NULL;
    if (!glfwInit()) {
        fprintf(stderr, "floor: could not open the display\n");
        return 1;
    }
    stage("display opened");
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_DEBUG_CONTEXT, GLFW_TRUE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_TRUE);
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
    GLFWwindow* w = glfwCreateWindow(1180, 780, "Floor", NULL, NULL);
    if (!w) {
        fprintf(stderr, "floor: could not create an OpenGL 3.3 window\n");
        return 1;
    }
    stamp("window shown");
    glfwMakeContextCurrent(w);
    glfwSwapInterval(1);
    stage("context current");

    GLuint program = glCreateProgram();
    GLuint vs = shader(GL_VERTEX_SHADER, vertex_body), fs = shader(GL_FRAGMENT_SHADER, fragment_body);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        fprintf(stderr, "floor: the shaders did not link\n");
        return 1;
    }
    glDeleteShader(vs);
    glDeleteShader(fs);
    stage("shaders linked");

    /* A small texture: opaque white with a soft edge, as a glyph would have. */
    enum { side = 64 };
    static unsigned char pixels[side * side * 4];
    for (int i = 0; i < side * side; ++i) {
        int x = i % side, y = i / side;
        unsigned char a = (unsigned char)(x == 0 || y == 0 || x == side - 1 || y == side - 1 ? 128 : 255);
        pixels[4 * i] = pixels[4 * i + 1] = pixels[4 * i + 2] = 255;
        pixels[4 * i + 3] = a;
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    GLuint alpha = 0;
    if (getenv("FLOOR_ALPHA_TEXTURE")) {
        static unsigned char coverage[side * side];
        for (int i = 0; i < side * side; ++i) coverage[i] = pixels[4 * i + 3];
        const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        glGenTextures(1, &alpha);
        glBindTexture(GL_TEXTURE_2D, alpha);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, side, side, 0, GL_RED, GL_UNSIGNED_BYTE, coverage);
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    }
    stage("texture uploaded");

    GLuint vao = 0, vbo = 0, ebo = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ebo);

    int fw = 0, fh = 0;
    glfwGetFramebufferSize(w, &fw, &fh);
    glViewport(0, 0, fw, fh);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_SCISSOR_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glScissor(0, 0, fw, fh);

    /* The orthographic projection Dear ImGui sets up for the window. */
    const float L = 0.f, R = (float)fw, T = 0.f, B = (float)fh;
    const float proj[16] = {2.f / (R - L), 0, 0, 0, 0, 2.f / (T - B), 0, 0, 0, 0, -1.f, 0,
                            (R + L) / (L - R), (T + B) / (B - T), 0, 1.f};
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "Texture"), 0);
    glUniformMatrix4fv(glGetUniformLocation(program, "ProjMtx"), 1, GL_FALSE, proj);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    GLint pos = glGetAttribLocation(program, "Position"), uv = glGetAttribLocation(program, "UV"),
          col = glGetAttribLocation(program, "Color");
    glEnableVertexAttribArray((GLuint)pos);
    glEnableVertexAttribArray((GLuint)uv);
    glEnableVertexAttribArray((GLuint)col);
    glVertexAttribPointer((GLuint)pos, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)0);
    glVertexAttribPointer((GLuint)uv, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)(2 * sizeof(float)));
    glVertexAttribPointer((GLuint)col, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), (void*)(4 * sizeof(float)));

    /* A full-window backdrop and a few panels, half transparent over it. */
    enum { quads = 6 };
    Vertex vertices[quads * 4];
    unsigned short indices[quads * 6];
    for (int q = 0; q < quads; ++q) {
        float x0 = q == 0 ? 0.f : 100.f + 150.f * q, y0 = q == 0 ? 0.f : 120.f + 40.f * q;
        float x1 = q == 0 ? (float)fw : x0 + 320.f, y1 = q == 0 ? (float)fh : y0 + 200.f;
        unsigned int rgba = q == 0 ? 0xff2a2420u : 0xa0c08040u + (unsigned int)q * 0x00101010u;
        Vertex corner[4] = {{x0, y0, 0.f, 0.f, rgba}, {x1, y0, 1.f, 0.f, rgba}, {x1, y1, 1.f, 1.f, rgba},
                            {x0, y1, 0.f, 1.f, rgba}};
        memcpy(&vertices[4 * q], corner, sizeof corner);
        unsigned short base = (unsigned short)(4 * q);
        unsigned short six[6] = {base, (unsigned short)(base + 1), (unsigned short)(base + 2), base,
                                 (unsigned short)(base + 2), (unsigned short)(base + 3)};
        memcpy(&indices[6 * q], six, sizeof six);
    }
    glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    for (int q = 0; q < quads; ++q) {
        if (alpha) glBindTexture(GL_TEXTURE_2D, q % 2 ? alpha : texture);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, (void*)(q * 6 * sizeof(unsigned short)));
    }
    stage("drawn");
    glfwSwapBuffers(w);
    stamp("first frame drawn");

    while (!glfwWindowShouldClose(w)) glfwWaitEvents();
    glfwDestroyWindow(w);
    glfwTerminate();
    return 0;
}
