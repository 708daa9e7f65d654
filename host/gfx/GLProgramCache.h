// The GL programs that stand in for the fixed-function stages and the scripts' shaders, made once per stage
// combination and kept until a shader they use goes away.
#pragma once

#include "host/gfx/GLFunctions.h"

#include <cstdint>
#include <vector>

namespace host::gfx
{

// The stage combination a program is made for.
struct ProgramKey
{
    std::uint32_t colorOp = 0, colorArg0 = 0, colorArg1 = 0, colorArg2 = 0;
    std::uint32_t alphaOp = 0, alphaArg1 = 0, alphaArg2 = 0;
    std::uint32_t alphaFunc = 0; // 0 when the alpha test is off
    bool hasTexture = false;
    const Shader* pixelShader = nullptr;
    const Shader* vertexShader = nullptr;

    bool operator==(const ProgramKey& o) const;
};

// A linked program (id 0 when linking failed) and its uniforms' locations (-1 where it has none).
struct Program
{
    ProgramKey key;
    GLuint id = 0;
    GLint uMatrix = -1, uPixelFix = -1, uTexMatrix = -1, uTexTransform = -1, uTexture = -1, uFactor = -1,
          uAlphaRef = -1;
    GLint psC = -1, psCi = -1, psCb = -1, vsC = -1, vsCi = -1, vsCb = -1;
};

class GLProgramCache
{
public:
    // gl and report outlive the cache.
    GLProgramCache(const GLFunctions& gl, GLReport report);
    ~GLProgramCache();
    GLProgramCache(const GLProgramCache&) = delete;
    GLProgramCache& operator=(const GLProgramCache&) = delete;

    // The program for key, made and linked at its first use and made current; null when it cannot link (reported
    // once: the failure is kept so it is not linked again).
    const Program* use(const ProgramKey& key);
    // Deletes the programs made with the shader; no program is current afterwards.
    void drop(const Shader* shader);
    // Forgets which program is current (after a reset); the next use binds again.
    void forgetCurrent();
    // Deletes every program; called while the context still exists.
    void clear();

    // A compiled shader stage, 0 on failure. what names the stage in messages ("Pixel shader"); the compiler's
    // messages are reported, failed or not.
    GLuint compile(GLenum kind, const char* source, const char* what);

private:
    GLuint link(const ProgramKey& key);
    bool checkErrors(const char* what, const char* file, int line);

    const GLFunctions& gl_;
    GLReport report_;
    std::vector<Program> programs_;
    int current_ = -1;
};

// A shader compiled from the scripts' source; its programs go with it.
struct GLShaderObject : BackendObject
{
    ~GLShaderObject() override;

    const GLFunctions* gl = nullptr;
    GLProgramCache* programs = nullptr;
    const Shader* shader = nullptr;
    GLuint id = 0;
};

} // namespace host::gfx
