// The bare driver under SDL's offscreen video driver: frames of textured quads drawn from a rewritten stream
// buffer, then SDL_GL_SwapWindow, as the GL device draws them; prints the peak resident memory after 300 and after
// 3,000 frames. The offscreen window's surface is an EGL pbuffer, on which a swap has no effect at all (as EGL
// specifies), so nothing ends a frame for the driver and nothing holds the program back: the software rasteriser
// keeps the draws of every frame, and the peak grows with the frame count. What follows each swap:
//   swap    nothing (the peak grows without end)
//   flush   glFlush: the frames reach the rasteriser, but the program runs ahead of it and the peak still grows
//   fence   a fence, a flush and a wait for the previous frame's fence, as the GL device does on a GPU (level)
//   seldom  a fence every fourth frame, no flush, and a wait for the fence before it, as the GL device does on a
//           software rasteriser, whose fence submits the frame by itself (level)
//   SDL_VIDEODRIVER=offscreen headless_swap_growth swap|flush|fence|seldom
#include "BareGL.h"

#include <GL/glcorearb.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{

const char* const program = "headless_swap_growth";

template <typename F>
F function(const char* name)
{
    return bench::bareGLFunction<F>(program, name);
}

// VmHWM of /proc/self/status, in KB.
long peakKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

const char* const vertexSource = R"(#version 330 core
in vec2 inPosition;
in vec2 inTexCoord;
out vec2 vTexCoord;
void main() { gl_Position = vec4(inPosition, 0.0, 1.0); vTexCoord = inTexCoord; }
)";

const char* const fragmentSource = R"(#version 330 core
in vec2 vTexCoord;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vTexCoord); }
)";

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "swap" && mode != "flush" && mode != "fence" && mode != "seldom")
    {
        std::fprintf(stderr, "usage: headless_swap_growth swap|flush|fence|seldom\n");
        return 2;
    }
    bench::BareGL gl;
    if (!bench::openBareGL(program, "Swap growth", 1024, 768, gl))
        return 1;

    auto createShader = function<PFNGLCREATESHADERPROC>("glCreateShader");
    auto shaderSource = function<PFNGLSHADERSOURCEPROC>("glShaderSource");
    auto compileShader = function<PFNGLCOMPILESHADERPROC>("glCompileShader");
    auto createProgram = function<PFNGLCREATEPROGRAMPROC>("glCreateProgram");
    auto attachShader = function<PFNGLATTACHSHADERPROC>("glAttachShader");
    auto bindAttribLocation = function<PFNGLBINDATTRIBLOCATIONPROC>("glBindAttribLocation");
    auto linkProgram = function<PFNGLLINKPROGRAMPROC>("glLinkProgram");
    auto useProgram = function<PFNGLUSEPROGRAMPROC>("glUseProgram");
    auto genVertexArrays = function<PFNGLGENVERTEXARRAYSPROC>("glGenVertexArrays");
    auto bindVertexArray = function<PFNGLBINDVERTEXARRAYPROC>("glBindVertexArray");
    auto genBuffers = function<PFNGLGENBUFFERSPROC>("glGenBuffers");
    auto bindBuffer = function<PFNGLBINDBUFFERPROC>("glBindBuffer");
    auto bufferData = function<PFNGLBUFFERDATAPROC>("glBufferData");
    auto bufferSubData = function<PFNGLBUFFERSUBDATAPROC>("glBufferSubData");
    auto enableAttrib = function<PFNGLENABLEVERTEXATTRIBARRAYPROC>("glEnableVertexAttribArray");
    auto attribPointer = function<PFNGLVERTEXATTRIBPOINTERPROC>("glVertexAttribPointer");
    auto genTextures = function<PFNGLGENTEXTURESPROC>("glGenTextures");
    auto bindTexture = function<PFNGLBINDTEXTUREPROC>("glBindTexture");
    auto texImage = function<PFNGLTEXIMAGE2DPROC>("glTexImage2D");
    auto texParameter = function<PFNGLTEXPARAMETERIPROC>("glTexParameteri");
    auto clearColor = function<PFNGLCLEARCOLORPROC>("glClearColor");
    auto clear = function<PFNGLCLEARPROC>("glClear");
    auto drawArrays = function<PFNGLDRAWARRAYSPROC>("glDrawArrays");
    auto flush = function<PFNGLFLUSHPROC>("glFlush");
    auto fenceSync = function<PFNGLFENCESYNCPROC>("glFenceSync");
    auto clientWaitSync = function<PFNGLCLIENTWAITSYNCPROC>("glClientWaitSync");
    auto deleteSync = function<PFNGLDELETESYNCPROC>("glDeleteSync");
    if (!createShader || !shaderSource || !compileShader || !createProgram || !attachShader || !bindAttribLocation ||
        !linkProgram || !useProgram || !genVertexArrays || !bindVertexArray || !genBuffers || !bindBuffer ||
        !bufferData || !bufferSubData || !enableAttrib || !attribPointer || !genTextures || !bindTexture || !texImage ||
        !texParameter || !clearColor || !clear || !drawArrays || !flush || !fenceSync || !clientWaitSync || !deleteSync)
        return 1;

    const GLuint program = createProgram();
    for (auto [kind, source] :
         {std::pair{GL_VERTEX_SHADER, vertexSource}, std::pair{GL_FRAGMENT_SHADER, fragmentSource}})
    {
        GLuint shader = createShader(kind);
        shaderSource(shader, 1, &source, nullptr);
        compileShader(shader);
        attachShader(program, shader);
    }
    bindAttribLocation(program, 0, "inPosition");
    bindAttribLocation(program, 1, "inTexCoord");
    linkProgram(program);
    useProgram(program);

    GLuint vao = 0, vbo = 0;
    genVertexArrays(1, &vao);
    bindVertexArray(vao);
    genBuffers(1, &vbo);
    bindBuffer(GL_ARRAY_BUFFER, vbo);
    enableAttrib(0);
    enableAttrib(1);
    attribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(0));
    attribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(8));

    // A few small textures, one per run of quads, as a scene's pictures are.
    constexpr int textureCount = 8, textureSize = 64;
    std::vector<unsigned char> pixels(textureSize * textureSize * 4, 200);
    GLuint textures[textureCount] = {};
    genTextures(textureCount, textures);
    for (GLuint texture : textures)
    {
        bindTexture(GL_TEXTURE_2D, texture);
        texParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        texParameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        texImage(GL_TEXTURE_2D, 0, GL_RGBA8, textureSize, textureSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }

    // Forty quads a frame, each drawn from the start of the stream buffer after rewriting it.
    constexpr int quadsPerFrame = 40;
    std::vector<float> quad;
    bufferData(GL_ARRAY_BUFFER, 6 * 16, nullptr, GL_STREAM_DRAW);
    long peakAt300 = 0;
    GLsync previous = nullptr;
    for (int frame = 1; frame <= 3000; ++frame)
    {
        clearColor(0.1f, 0.2f, 0.3f, 1.0f);
        clear(GL_COLOR_BUFFER_BIT);
        for (int q = 0; q < quadsPerFrame; ++q)
        {
            const float x = -1.0f + 0.04f * q + 0.001f * (frame % 10), y = -0.5f, w = 0.3f, h = 0.3f;
            quad = {x, y, 0, 0, x + w, y, 1, 0, x + w, y + h, 1, 1, x, y, 0, 0, x + w, y + h, 1, 1, x, y + h, 0, 1};
            bindTexture(GL_TEXTURE_2D, textures[q % textureCount]);
            bufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(quad.size() * sizeof(float)), quad.data());
            drawArrays(GL_TRIANGLES, 0, 6);
        }
        SDL_GL_SwapWindow(gl.window);
        if (mode == "flush")
            flush();
        else if (mode == "fence")
        {
            GLsync presented = fenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
            flush();
            if (previous != nullptr)
            {
                clientWaitSync(previous, GL_SYNC_FLUSH_COMMANDS_BIT, 5'000'000'000ull);
                deleteSync(previous);
            }
            previous = presented;
        }
        else if (mode == "seldom" && frame % 4 == 0)
        {
            GLsync presented = fenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
            if (previous != nullptr)
            {
                clientWaitSync(previous, GL_SYNC_FLUSH_COMMANDS_BIT, 5'000'000'000ull);
                deleteSync(previous);
            }
            previous = presented;
        }
        if (frame == 300)
            peakAt300 = peakKilobytes();
    }
    const long peakAt3000 = peakKilobytes();
    std::printf("BENCH name=swap_growth_%s video=%s peak_300_kb=%ld peak_3000_kb=%ld ratio=%.2f\n", mode.c_str(),
                SDL_GetCurrentVideoDriver(), peakAt300, peakAt3000,
                peakAt300 > 0 ? double(peakAt3000) / double(peakAt300) : 0.0);
    if (previous != nullptr)
        deleteSync(previous);
    bench::closeBareGL(gl);
    return 0;
}
