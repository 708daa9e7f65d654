/*
 * Gives scripts random numbers, small numeric helpers, point conversion between objects and script
 * inclusion. Both random functions choose their range by the number of arguments and take their
 * randomness from draw(), one number per call. rand() scales it in floating point, while irand()
 * works in whole numbers through truncated() and scaled(), whose limits keep the arithmetic from
 * overflowing. Inclusion runs another script file and reports its failure without stopping the
 * caller.
 */
#include "engine/lua/bindings/lua_util.h"

#include <cmath>
#include <cstdlib>

#include <lua.hpp>

#include "base/hexception.h"
#include "base/hlog.h"
#include "base/hrand.h"
#include "engine/Scene.h"
#include "engine/Session.h"
#include "engine/lua/LuaCppFunction.h"
#include "engine/lua/LuaInterface.h"
#include "engine/tarnUtil.h"
#include "engine/ui/UI.h"
#include "ui/objects/Object.h"

namespace lua_util
{

namespace
{

using LuaInterface::LuaCppFunction;

// The number of different values draw() can give. Dividing by it keeps the fraction below 1: the
// largest is 32767 / 32768.
const double DRAWS = 32768.0;
// Integers beyond this lose their exactness as Lua numbers; irand works inside it.
const long long LARGEST_EXACT = 9007199254740992LL;

// Toward zero, kept where a double still holds every integer (NaN counts as 0).
long long truncated(double value)
{
    // NaN must be caught first: it compares false with both limits below and would reach the cast,
    // where the conversion is undefined.
    if (std::isnan(value))
    {
        return 0;
    }
    // Limited before the cast, because converting a double outside the range of long long is
    // undefined. The limit also leaves room for the + 1 in irand.
    if (value > static_cast<double>(LARGEST_EXACT))
    {
        return LARGEST_EXACT;
    }
    if (value < -static_cast<double>(LARGEST_EXACT))
    {
        return -LARGEST_EXACT;
    }
    return static_cast<long long>(value);
}

// span × r / 32768 for span ≥ 0 without forming the product, which would overflow for large spans.
long long scaled(long long span, long long r)
{
    // Whole blocks of 32768 and the remainder are scaled apart. For span 100000 and r 16384 that
    // is 3 * 16384 + 1696 * 16384 / 32768 = 49152 + 848 = 50000. As r stays below 32768, the
    // result stays below span.
    return span / 32768 * r + span % 32768 * r / 32768;
}

class rand : public LuaCppFunction
{
public:
    rand() : LuaCppFunction("rand") {}

protected:
    void execute() override
    {
        double result = 0.0;
        switch (lua_gettop(state))
        {
        case 0:
            result = draw() / DRAWS;
            break;
        case 1:
        {
            const double n = LuaInterface::checkNumber(state, 1);
            // rand(10) with a draw of 16384 gives 5. Zero, a negative number or NaN gives 0
            // without using up a draw.
            result = n > 0.0 ? draw() * n / DRAWS : 0.0;
            break;
        }
        case 2:
        {
            const double b = LuaInterface::checkNumber(state, 2);
            const double a = LuaInterface::checkNumber(state, 1);
            // rand(2, 6) with a draw of 8192 gives 2 + 8192 * 4 / 32768 = 3. When a is not below
            // b, the result is a and nothing is drawn.
            result = a < b ? a + draw() * (b - a) / DRAWS : a;
            break;
        }
        default:
            LuaInterface::raiseError(state, "util.rand() can only be called with 0, 1 or 2 arguments.");
        }
        lua_pushnumber(state, result);
        ++results;
    }
};

class irand : public LuaCppFunction
{
public:
    irand() : LuaCppFunction("irand") {}

protected:
    void execute() override
    {
        long long result = 0;
        switch (lua_gettop(state))
        {
        case 0:
            // Results run from 1, for a draw of 0, to 2147418111, for a draw of 32767. With 32768
            // possible draws, neighbouring results lie about 65536 apart.
            result = 1 + scaled(2147483646LL, draw());
            break;
        case 1:
        {
            // The + 1 makes the upper bound reachable: irand(5) has a span of 6 and gives 0 to 5.
            // A bound of -1 or less gives 0.
            const long long m = truncated(LuaInterface::checkNumber(state, 1)) + 1;
            result = m > 0 ? scaled(m, draw()) : 0;
            break;
        }
        case 2:
        {
            const long long high = truncated(LuaInterface::checkNumber(state, 2)) + 1;
            const long long low = truncated(LuaInterface::checkNumber(state, 1));
            // Both bounds can come up: irand(3, 5) has a span of 3, and a draw of 16384 gives 3 +
            // 1 = 4. Reversed bounds give low, so irand(5, 3) is 5.
            result = high > low ? low + scaled(high - low, draw()) : low;
            break;
        }
        default:
            LuaInterface::raiseError(state, "util.irand() can only be called with 0, 1 or 2 arguments.");
        }
        lua_pushnumber(state, static_cast<lua_Number>(result));
        ++results;
    }
};

class clamp : public LuaCppFunction
{
public:
    clamp() : LuaCppFunction("clamp", "nnn") {}

protected:
    void execute() override
    {
        const double x = LuaInterface::checkNumber(state, 1);
        const double low = LuaInterface::checkNumber(state, 2);
        const double high = LuaInterface::checkNumber(state, 3);
        // The bounds are expected in order, low first: clamp(7, 0, 5) gives 5 and clamp(-1, 0, 5)
        // gives 0.
        lua_pushnumber(state, x < low ? low : (x > high ? high : x));
        ++results;
    }
};

class floatEquals : public LuaCppFunction
{
public:
    floatEquals() : LuaCppFunction("floatEquals", "nnn", 3) {}

protected:
    void execute() override
    {
        const double a = LuaInterface::checkNumber(state, 1);
        const double b = LuaInterface::checkNumber(state, 2);
        const double tolerance = lua_gettop(state) == 3 ? LuaInterface::checkNumber(state, 3) : 0.0001;
        // The comparison is strict, so a tolerance of 0 makes even equal numbers differ. By
        // default 1 and 1.00005 count as equal; NaN equals nothing.
        lua_pushboolean(state, std::fabs(a - b) < tolerance);
        ++results;
    }
};

class transformPoint : public LuaCppFunction
{
public:
    transformPoint() : LuaCppFunction("transformPoint", "nnoo") {}

protected:
    void execute() override
    {
        const planar::Vector2 point(static_cast<float>(LuaInterface::checkNumber(state, 1)),
                                    static_cast<float>(LuaInterface::checkNumber(state, 2)));
        const lumenui::Object* from = getObjectArg(3);
        const lumenui::Object* to = getObjectArg(4);
        // The point goes up from the first object's space and down into the second's, which takes
        // for granted that both objects share that outer space.
        const planar::Vector2 result = to->transformToLocalSpace(from->transformToAncestorSpace(point));
        results += LuaInterface::pushNumber(state, result.x);
        results += LuaInterface::pushNumber(state, result.y);
    }
};

// A failure inside the included script is the included script's: it is reported and the caller goes on.
class include : public LuaCppFunction
{
public:
    include() : LuaCppFunction("include", "ss", 2) {}

protected:
    void execute() override
    {
        const stratum::String path = getFileNameArg(1, "util.include");
        stratum::String environment;
        // An environment named by the caller wins over the active scene's; with neither, the name
        // stays empty.
        if (lua_gettop(state) == 2)
        {
            environment = getStringArg(2);
        }
        else if (tarn::activeScene != nullptr)
        {
            environment = tarn::activeScene->getFullName();
        }
        stratum::String text;
        // Read outside the try block, so a failure to read the file reaches the calling script
        // instead of being reported here.
        LuaInterface::readScriptFile(path, text);
        try
        {
            LuaInterface::execute(state, text, environment, path);
        }
        catch (const stratum::_Exception& e)
        {
            stratum::Log::writePlain("tarn", "Scripting error: " + e.getMessage());
            // Before the UI exists there is nothing to show the error in, so it goes to a system
            // box instead.
            if (tarn::ui != nullptr)
            {
                tarn::ui->showScriptError(e.getMessage());
            }
            else
            {
                tarn::showFatalErrorBox("CRITICAL ERROR", e.getMessage());
            }
        }
    }
};

} // namespace

// rand and irand both draw here and their scaling relies on the range: a value of 32768 or more
// would push results past the upper bound.
int draw()
{
    return stratum::rand15();
}

void registerNamespace()
{
    LuaInterface::setNamespacePrefix("util");
    LuaInterface::registerBinding<rand>("rand");
    LuaInterface::registerBinding<clamp>("clamp");
    LuaInterface::registerBinding<irand>("irand");
    LuaInterface::registerBinding<include>("include");
    LuaInterface::registerBinding<floatEquals>("floatEquals");
    LuaInterface::registerBinding<transformPoint>("transformPoint");
    LuaInterface::namespacePrefix = "";
}

} // namespace lua_util
