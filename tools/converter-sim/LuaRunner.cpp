#include "LuaRunner.h"

#include <lua.hpp>

#include <cstdlib>

namespace sim {

namespace {

constexpr std::size_t MemoryLimit = 8 * 1024 * 1024;
constexpr int StepInterval = 1000;  // VM instructions between two step counts
constexpr int StepLimit = 10000;    // ten million instructions per line
constexpr int OutputLimit = 64 * 1024;

void openLibrary(lua_State *state, const char *name, lua_CFunction open)
{
    luaL_requiref(state, name, open, 1);
    lua_pop(state, 1);
}

} // namespace

LuaRunner::LuaRunner()
{
    // In the body: the allocator counts into allocated_, which must be set up first.
    state_ = lua_newstate(&LuaRunner::allocate, this);
    openLibrary(state_, "_G", luaopen_base);
    openLibrary(state_, LUA_COLIBNAME, luaopen_coroutine);
    openLibrary(state_, LUA_STRLIBNAME, luaopen_string);
    openLibrary(state_, LUA_TABLIBNAME, luaopen_table);
    openLibrary(state_, LUA_MATHLIBNAME, luaopen_math);
    openLibrary(state_, LUA_UTF8LIBNAME, luaopen_utf8);
    for (const char *unsafe : {"dofile", "loadfile", "load"}) {
        lua_pushnil(state_);
        lua_setglobal(state_, unsafe);
    }
    lua_pushlightuserdata(state_, this);
    lua_pushcclosure(state_, &LuaRunner::print, 1);
    lua_setglobal(state_, "print");
    lua_sethook(state_, &LuaRunner::countSteps, LUA_MASKCOUNT, StepInterval);
}

LuaRunner::~LuaRunner()
{
    lua_close(state_);
}

QByteArray LuaRunner::run(const QByteArray &line)
{
    output_.clear();
    steps_ = 0;
    lua_settop(state_, 0);
    if (!load("return " + line)) {
        lua_pop(state_, 1);  // not an expression: the statements' error is the one to show
        if (!load(line)) {
            appendError();
            return output_;
        }
    }
    if (lua_pcall(state_, 0, LUA_MULTRET, 0) != LUA_OK) {
        appendError();
        return output_;
    }
    const int results = lua_gettop(state_);
    if (results > 0) {
        lua_pushlightuserdata(state_, this);
        lua_pushcclosure(state_, &LuaRunner::print, 1);
        lua_insert(state_, 1);
        if (lua_pcall(state_, results, 0, 0) != LUA_OK)
            appendError();
    }
    lua_settop(state_, 0);
    return output_;
}

// Text chunks only: a binary chunk could take the interpreter apart.
bool LuaRunner::load(const QByteArray &chunk)
{
    return luaL_loadbufferx(state_, chunk.constData(), static_cast<std::size_t>(chunk.size()), "=stdin", "t")
           == LUA_OK;
}

void LuaRunner::appendError()
{
    // Only a string is shown as it is: converting anything else could itself fail.
    if (lua_type(state_, -1) == LUA_TSTRING) {
        std::size_t length = 0;
        const char *message = lua_tolstring(state_, -1, &length);
        output_.append(message, static_cast<int>(length));
    } else {
        output_ += QByteArray("(error object is a ") + luaL_typename(state_, -1) + " value)";
    }
    output_ += '\n';
    lua_settop(state_, 0);
}

void *LuaRunner::allocate(void *self, void *block, std::size_t oldSize, std::size_t newSize)
{
    LuaRunner *runner = static_cast<LuaRunner *>(self);
    const std::size_t previous = block ? oldSize : 0;
    if (newSize == 0) {
        runner->allocated_ -= previous;
        std::free(block);
        return nullptr;
    }
    if (runner->allocated_ - previous + newSize > MemoryLimit)
        return nullptr;
    void *resized = std::realloc(block, newSize);
    if (resized)
        runner->allocated_ = runner->allocated_ - previous + newSize;
    return resized;
}

// Lua errors unwind with longjmp: no C++ object with a destructor may be
// alive in these two functions where they call into Lua.
void LuaRunner::countSteps(lua_State *state, lua_Debug *)
{
    void *self = nullptr;
    lua_getallocf(state, &self);
    if (++static_cast<LuaRunner *>(self)->steps_ > StepLimit)
        luaL_error(state, "the line ran too long");
}

int LuaRunner::print(lua_State *state)
{
    LuaRunner *runner = static_cast<LuaRunner *>(lua_touserdata(state, lua_upvalueindex(1)));
    const int count = lua_gettop(state);
    for (int i = 1; i <= count; ++i) {
        std::size_t length = 0;
        const char *text = luaL_tolstring(state, i, &length);
        if (i > 1)
            runner->output_ += '\t';
        runner->output_.append(text, static_cast<int>(length));
        lua_pop(state, 1);
        if (runner->output_.size() > OutputLimit)
            return luaL_error(state, "the line printed too much");
    }
    runner->output_ += '\n';
    return 0;
}

} // namespace sim
