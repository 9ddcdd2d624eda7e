/*
 * Declares the entry points that the command dispatcher calls with the parsed request; the
 * commands that talk to a converter also get the progress output.
 */
#pragma once

// Declarations are enough, since both types are only passed by reference here.
struct CliRequest;
class ProgressOutput;

// One function per command; each returns the process's exit code.
int runPorts(const CliRequest &request);
int runInfo(const CliRequest &request, ProgressOutput &progress);
int runRead(const CliRequest &request, ProgressOutput &progress);
int runWrite(const CliRequest &request, ProgressOutput &progress);
int runExportYaml(const CliRequest &request);
int runLuaCheck(const CliRequest &request);
int runLuaUpload(const CliRequest &request, ProgressOutput &progress);
int runFlash(const CliRequest &request, ProgressOutput &progress);
int runConsole(const CliRequest &request, ProgressOutput &progress);
int runJournal(const CliRequest &request);
int runLorawanExport(const CliRequest &request, ProgressOutput &progress);
