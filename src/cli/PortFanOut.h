#pragma once

#include <QDateTime>

#include <functional>

struct CliRequest;
class ProgressOutput;

// One device command served on several converters at once: a thread per
// port, each with its own converter link (and so its own session), its run
// log `<log dir>/<time>-<port>.txt`, its journal record and its progress
// lines; then one summary line per port, "PORT: OK" or "PORT: FAILED: reason".
// Ctrl-C reaches every port. Returns 0 only when every port succeeded,
// otherwise the exit code of the first port that did not.
using PortCommand = std::function<int(const CliRequest &request, ProgressOutput &progress)>;
int runOnEveryPort(const CliRequest &request, const QDateTime &start, const PortCommand &command);
