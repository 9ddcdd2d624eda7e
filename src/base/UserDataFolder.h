#pragma once

#include <QString>

// The tool's own folder under the user's data directory
// (~/.local/share/movrant on Linux): the working folder of a start from the
// desktop menu and a place for the Lua cross compiler. The window and the
// command line share it.
QString userDataFolder();
