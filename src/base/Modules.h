#pragma once

#include <QString>

// Parts of the programs that most of their starts never use (Qt Network for
// serial servers, yaml-cpp for frame scripts) are modules, loaded with their
// first use: linked into the programs, their libraries were loaded at every
// start. A module uses its libraries and Qt alone, no part of the tool, so
// that it loads into any program built with the tool. Its entry points are
// plain functions whose types both sides include from one header.

// The entry point of a module; none when the module cannot be loaded, with
// the loader's reason. A loaded module stays for the rest of the process; a
// failure is tried again at the next call. Modules are looked for where the
// package installs them, relative to the running program.
void *moduleEntry(const char *module, const char *entry, QString *why);

// For programs that run outside that layout (tests and benchmarks in a build
// tree): the folder to load modules from from now on.
void useModulesFrom(const QString &folder);
