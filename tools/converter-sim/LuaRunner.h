#pragma once

#include <QByteArray>

#include <cstddef>

struct lua_Debug;
struct lua_State;

// The Lua 5.3 state behind the simulated console: globals live from one line
// to the next. A sandbox, since its input is whatever the tool sends: only
// the base, coroutine, string, table, math and utf8 libraries, no loading of
// files or chunks from Lua, and bounded memory, running time and output per
// line, so that no line can hang or exhaust the simulator.
namespace sim {

class LuaRunner {
public:
    LuaRunner();
    ~LuaRunner();
    LuaRunner(const LuaRunner &) = delete;
    LuaRunner &operator=(const LuaRunner &) = delete;

    // Runs one line as Lua's stand-alone interpreter does: as an expression
    // whose values are printed when it is one, as statements otherwise.
    // Returns what it printed, then its error message in the "stdin:1:" form;
    // lines end in "\n".
    QByteArray run(const QByteArray &line);

private:
    bool load(const QByteArray &chunk);
    void appendError();

    static void *allocate(void *self, void *block, std::size_t oldSize, std::size_t newSize);
    static void countSteps(lua_State *state, lua_Debug *);
    static int print(lua_State *state);

    lua_State *state_ = nullptr;
    std::size_t allocated_ = 0;
    int steps_ = 0;
    QByteArray output_;
};

} // namespace sim
