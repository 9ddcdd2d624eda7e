// Stand-in for the Lua cross compiler: takes the same command line,
//   -s -cci 32 -ccn int 32 -cce little -o <output> <input>
// parses the input with the host's Lua 5.3 and writes its stripped bytecode
// (starting 1B 4C 75 61), so a script with a syntax error fails as it would
// with the real compiler. The bytecode is the host's, not the converter's:
// it is only good for tests and the simulator.
//
// MOVRANT_LUAC_STAND_IN tells it to misbehave:
//   fail:<message>  print <message> on standard error, exit 1
//   hang            never finish
//   no-output       exit 0 without writing the output file
#include <lua.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const char *const PROGRAM = "luac-stand-in";

int usage()
{
    std::fprintf(stderr, "usage: %s -s -cci 32 -ccn int 32 -cce little -o <output> <input>\n", PROGRAM);
    return 1;
}

int dumpTo(lua_State *, const void *bytes, size_t size, void *out)
{
    const char *first = static_cast<const char *>(bytes);
    static_cast<std::string *>(out)->append(first, size);
    return 0;
}

// The misbehaviour asked for; false to go on compiling.
bool misbehave(const std::string &how, int *exitCode)
{
    if (how.rfind("fail:", 0) == 0) {
        std::fprintf(stderr, "%s\n", how.substr(5).c_str());
        *exitCode = 1;
        return true;
    }
    if (how == "hang") {
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    if (how == "no-output") {
        *exitCode = 0;
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> fixed{"-s", "-cci", "32", "-ccn", "int", "32", "-cce", "little", "-o"};
    if (argc != static_cast<int>(fixed.size()) + 3)
        return usage();
    for (size_t i = 0; i < fixed.size(); ++i) {
        if (fixed[i] != argv[i + 1])
            return usage();
    }
    const std::string output = argv[argc - 2];
    const std::string input = argv[argc - 1];

    int exitCode = 0;
    if (const char *how = std::getenv("MOVRANT_LUAC_STAND_IN"); how && misbehave(how, &exitCode))
        return exitCode;

    if (!std::ifstream(input, std::ios::binary)) {
        std::fprintf(stderr, "%s: cannot open %s\n", PROGRAM, input.c_str());
        return 1;
    }

    const std::unique_ptr<lua_State, void (*)(lua_State *)> lua(luaL_newstate(), lua_close);
    if (!lua) {
        std::fprintf(stderr, "%s: not enough memory\n", PROGRAM);
        return 1;
    }
    // Loaded as luac loads a file: a first line starting with "#" is skipped.
    if (luaL_loadfilex(lua.get(), input.c_str(), "t") != LUA_OK) {
        std::fprintf(stderr, "%s: %s\n", PROGRAM, lua_tolstring(lua.get(), -1, nullptr));
        return 1;
    }
    std::string bytecode;
    lua_dump(lua.get(), dumpTo, &bytecode, 1);

    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(bytecode.data(), static_cast<std::streamsize>(bytecode.size()));
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", PROGRAM, output.c_str());
        return 1;
    }
    return 0;
}
