#pragma once

// The library's command-line options, run without a window.

#include <cstdio>

struct TCommandLine;

// Runs the library options of a command line: adds and removes folders (and
// brings the index up to date), lists the folders, runs a query. Writes
// results to out and messages (and, when err is a terminal, the indexing's
// progress) to err. Returns the exit status: 0 done (a query with results),
// 1 a query without results, 2 an error (a query that cannot be read, a
// folder that cannot be added, a library that cannot be opened).
int RunLibraryCommands(const TCommandLine &command, std::FILE *out, std::FILE *err);
