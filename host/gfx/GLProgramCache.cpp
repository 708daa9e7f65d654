// The GL programs that stand in for the fixed-function stages and the scripts' shaders.
#include "host/gfx/GLProgramCache.h"

#include <string>
#include <utility>

namespace host::gfx
{

namespace
{

// Builds GL programs on demand from a key of fixed-function settings and shader pointers, and
// hands them out with their uniform locations. On a miss, use() has link() join shaders compiled
// earlier with stages made here: this constant vertex source and a fragment source assembled from
// the key. Results, failures included, stay in one vector, and current_ is an index into it, so
// removing entries has to reset it. A GLShaderObject removes its programs from the cache before it
// deletes its own shader, so the cache must outlive such objects.
const char* const fixedVertexSource = R"(#version 330 core
in vec3 inPosition;
in vec4 inColor;
in vec2 inTexCoord;
uniform mat4 uMatrix;
uniform vec3 uPixelFix;
uniform mat4 uTexMatrix;
uniform bool uTexTransform;
out vec4 vColor;
out vec2 vTexCoord;
void main()
{
    vec4 p = uMatrix * vec4(inPosition, 1.0);
    // Pixel centres lie on integer coordinates on the device this emulates, half a pixel off GL's.
    p.xy += uPixelFix.xy * p.w;
    p.y *= uPixelFix.z;
    p.z = p.z * 2.0 - p.w;
    gl_Position = p;
    vColor = inColor.zyxw;
    vTexCoord = uTexTransform ? (uTexMatrix * vec4(inTexCoord, 1.0, 0.0)).xy : inTexCoord;
}
)";

// Only one stage is emulated, so Current has no earlier result to read and means the vertex
// colour, as Diffuse does. Values outside the enum end there too.
const char* argExpression(std::uint32_t arg)
{
    switch (static_cast<TextureArg>(arg))
    {
    case TextureArg::Texture:
        return "tex";
    case TextureArg::TFactor:
        return "uFactor";
    case TextureArg::Diffuse:
    case TextureArg::Current:
        break;
    }
    return "vColor";
}

std::string opExpression(std::uint32_t op, std::uint32_t arg0, std::uint32_t arg1, std::uint32_t arg2)
{
    std::string a0 = argExpression(arg0), a1 = argExpression(arg1), a2 = argExpression(arg2);
    switch (static_cast<TextureOp>(op))
    {
    case TextureOp::SelectArg1:
        return a1;
    case TextureOp::SelectArg2:
        return a2;
    case TextureOp::Modulate:
        return "(" + a1 + " * " + a2 + ")";
    case TextureOp::Lerp:
        // GLSL's mix(x, y, a) is x * (1 - a) + y * a, so this order yields arg1 where arg0 is 1
        // and arg2 where it is 0.
        return "mix(" + a2 + ", " + a1 + ", " + a0 + ")";
    case TextureOp::Disable:
        break;
    }
    return "vColor";
}

const char* compareOperator(std::uint32_t func)
{
    switch (static_cast<Compare>(func))
    {
    case Compare::Less:
        return "<";
    case Compare::Equal:
        return "==";
    case Compare::LessEqual:
        return "<=";
    case Compare::Greater:
        return ">";
    case Compare::NotEqual:
        return "!=";
    case Compare::GreaterEqual:
        return ">=";
    case Compare::Never:
    case Compare::Always:
        break;
    }
    return nullptr;
}

std::string fragmentSource(const ProgramKey& key)
{
    std::string s = "#version 330 core\n"
                    "in vec4 vColor;\n"
                    "in vec2 vTexCoord;\n"
                    "uniform sampler2D uTexture;\n"
                    "uniform vec4 uFactor;\n"
                    "uniform float uAlphaRef;\n"
                    "out vec4 fragColor;\n"
                    "void main()\n"
                    "{\n";
    s += key.hasTexture ? "    vec4 tex = texture(uTexture, vTexCoord);\n" : "    vec4 tex = vec4(1.0);\n";
    std::string color = opExpression(key.colorOp, key.colorArg0, key.colorArg1, key.colorArg2);
    // A disabled colour operation switches off the whole stage, so the vertex alpha passes through
    // whatever alphaOp says.
    std::string alpha = static_cast<TextureOp>(key.colorOp) == TextureOp::Disable
                            ? std::string("vColor")
                            : opExpression(key.alphaOp, key.colorArg0, key.alphaArg1, key.alphaArg2);
    if (color == alpha)
        s += "    fragColor = " + color + ";\n";
    else
        s += "    fragColor = vec4(" + color + ".rgb, " + alpha + ".a);\n";
    if (key.alphaFunc)
    {
        // Alpha is rounded to whole steps from 0 to 255 before the test, so uAlphaRef has to be on
        // that scale: 0.5 becomes floor(128.0), which is 128. The operator states what passes,
        // hence the negation before the discard.
        const char* op = compareOperator(key.alphaFunc);
        if (!op)
            s += "    discard;\n";
        else
            s += std::string("    if (!(floor(fragColor.a * 255.0 + 0.5) ") + op + " uAlphaRef)) discard;\n";
    }
    s += "}\n";
    return s;
}

} // namespace

bool ProgramKey::operator==(const ProgramKey& o) const
{
    // Every field that shapes the program has to be compared, or use() would return one made for
    // other settings. Shaders compare by address, which is why drop() must run before an address
    // can be reused.
    return colorOp == o.colorOp && colorArg0 == o.colorArg0 && colorArg1 == o.colorArg1 && colorArg2 == o.colorArg2 &&
           alphaOp == o.alphaOp && alphaArg1 == o.alphaArg1 && alphaArg2 == o.alphaArg2 && alphaFunc == o.alphaFunc &&
           hasTexture == o.hasTexture && pixelShader == o.pixelShader && vertexShader == o.vertexShader;
}

GLProgramCache::GLProgramCache(const GLFunctions& gl, GLReport report) : gl_(gl), report_(std::move(report)) {}

GLProgramCache::~GLProgramCache()
{
    // After an explicit clear() the vector is empty and this makes no GL call, so the cache itself
    // may outlive the context.
    clear();
}

void GLProgramCache::clear()
{
    for (Program& program : programs_)
        gl_.DeleteProgram(program.id);
    programs_.clear();
    current_ = -1;
}

void GLProgramCache::forgetCurrent()
{
    current_ = -1;
    gl_.UseProgram(0);
}

void GLProgramCache::drop(const Shader* shader)
{
    for (std::size_t i = 0; i < programs_.size();)
    {
        // The shader must not be null: in a key, null stands for a fixed-function stage and would
        // match those programs.
        if (programs_[i].key.pixelShader == shader || programs_[i].key.vertexShader == shader)
        {
            gl_.DeleteProgram(programs_[i].id);
            programs_.erase(programs_.begin() + static_cast<std::ptrdiff_t>(i));
        }
        else
            ++i;
    }
    // Erasing shifts the later entries, so the index is stale even if the current program
    // survived. Unbinding also lets GL finish deleting a program that was still in use.
    forgetCurrent();
}

GLuint GLProgramCache::compile(GLenum kind, const char* source, const char* what)
{
    GLuint id = gl_.CreateShader(kind);
    gl_.ShaderSource(id, 1, &source, nullptr);
    gl_.CompileShader(id);
    GLint ok = 0;
    gl_.GetShaderiv(id, GL_COMPILE_STATUS, &ok);
    // The log has to be read before the shader is deleted below.
    std::string messages = infoLog(gl_, id, false);
    TARN_GL_CHECK("compiling a shader");
    if (!ok)
    {
        report_(Severity::Error, std::string(what) + " failed to compile: " +
                                     (messages.empty() ? std::string("no message from the compiler") : messages));
        gl_.DeleteShader(id);
        return 0;
    }
    if (!messages.empty())
        report_(Severity::Warning, std::string(what) + " compiled with warnings: " + messages);
    return id;
}

const Program* GLProgramCache::use(const ProgramKey& key)
{
    // Skips both search and bind, which holds only while nothing else calls UseProgram without
    // forgetCurrent(). The returned pointer leads into the vector, so a later use() that adds a
    // program, drop() or clear() can invalidate it.
    if (current_ >= 0 && programs_[current_].key == key)
        return &programs_[current_];
    int found = -1;
    for (std::size_t i = 0; i < programs_.size(); ++i)
        if (programs_[i].key == key)
            found = static_cast<int>(i);
    if (found < 0)
    {
        Program program;
        program.key = key;
        program.id = link(key);
        if (!program.id)
        {
            // Remembered, so the failure is reported once and not linked again at every flush.
            programs_.push_back(program);
            return nullptr;
        }
        // A name the program does not use gives -1, which GL's Uniform calls ignore, so one set of
        // names serves fixed-function and script stages alike.
        auto loc = [&](const char* name) { return gl_.GetUniformLocation(program.id, name); };
        program.uMatrix = loc("uMatrix");
        program.uPixelFix = loc("uPixelFix");
        program.uTexMatrix = loc("uTexMatrix");
        program.uTexTransform = loc("uTexTransform");
        program.uTexture = loc("uTexture");
        program.uFactor = loc("uFactor");
        program.uAlphaRef = loc("uAlphaRef");
        program.psC = loc("psC");
        program.psCi = loc("psCi");
        program.psCb = loc("psCb");
        program.vsC = loc("vsC");
        program.vsCi = loc("vsCi");
        program.vsCb = loc("vsCb");
        programs_.push_back(program);
        found = static_cast<int>(programs_.size()) - 1;
    }
    // A remembered failure ends here, leaving the previous program bound and current_ still naming
    // it.
    if (!programs_[found].id)
        return nullptr;
    current_ = found;
    gl_.UseProgram(programs_[found].id);
    return &programs_[found];
}

GLuint GLProgramCache::link(const ProgramKey& key)
{
    GLuint vertex = key.vertexShader ? 0 : compile(GL_VERTEX_SHADER, fixedVertexSource, "Fixed-function vertex stage");
    GLuint fragment = 0;
    if (!key.pixelShader)
        fragment = compile(GL_FRAGMENT_SHADER, fragmentSource(key).c_str(), "Fixed-function pixel stage");
    auto stageId = [](const Shader* shader)
    {
        // A backend that is absent or of another type gives 0, and then no program is made.
        auto* object = dynamic_cast<GLShaderObject*>(shader->backend.get());
        return object ? object->id : 0u;
    };
    // vs and fs may belong to shader objects, while vertex and fragment are nonzero only for
    // stages compiled in this call. Only the latter are deleted at the end.
    GLuint vs = key.vertexShader ? stageId(key.vertexShader) : vertex;
    GLuint fs = key.pixelShader ? stageId(key.pixelShader) : fragment;
    GLuint program = 0;
    if (vs && fs)
    {
        program = gl_.CreateProgram();
        gl_.AttachShader(program, vs);
        gl_.AttachShader(program, fs);
        // Locations take effect at the next link, so they are bound before LinkProgram. Fixing
        // them lets one vertex layout serve all programs.
        gl_.BindAttribLocation(program, 0, "inPosition");
        gl_.BindAttribLocation(program, 1, "inColor");
        gl_.BindAttribLocation(program, 2, "inTexCoord");
        gl_.BindFragDataLocation(program, 0, "fragColor");
        gl_.LinkProgram(program);
        GLint ok = 0;
        gl_.GetProgramiv(program, GL_LINK_STATUS, &ok);
        std::string messages = infoLog(gl_, program, true);
        TARN_GL_CHECK("linking a program");
        std::string what = std::string("Program of the ") +
                           (key.pixelShader ? "pixel shader" : "fixed-function pixel stage") + " and the " +
                           (key.vertexShader ? "vertex shader" : "fixed-function vertex stage");
        if (!ok)
        {
            report_(Severity::Error, what + " failed to link, its draws are dropped: " +
                                         (messages.empty() ? std::string("no message from the linker") : messages));
            gl_.DeleteProgram(program);
            program = 0;
        }
        else if (!messages.empty())
            report_(Severity::Warning, what + " linked with warnings: " + messages);
    }
    // Shaders stay alive while a program holds them.
    if (vertex)
        gl_.DeleteShader(vertex);
    if (fragment)
        gl_.DeleteShader(fragment);
    return program;
}

bool GLProgramCache::checkErrors(const char* what, const char* file, int line)
{
    return checkGLErrors(gl_, report_, what, file, line);
}

GLShaderObject::~GLShaderObject()
{
    if (!gl)
        return;
    // The programs go first: GL keeps an attached shader alive until the programs holding it are
    // gone.
    programs->drop(shader);
    gl->DeleteShader(id);
}

} // namespace host::gfx
