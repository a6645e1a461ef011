#pragma once

// What every fuzz target shares: a headless application object made once,
// message boxes answered by a hook instead of shown, and a private sandbox
// directory that stands in for the program's own and the user's directories.

#include <QString>
#include <cstdlib>

// Makes the QApplication (QT_QPA_PLATFORM=offscreen), installs the message
// hook and points the program's directories at a fresh temporary directory.
// Call from LLVMFuzzerInitialize.
void InitFuzzEnvironment(int *argc, char ***argv);

// The sandbox directory, with a trailing "/".
QString SandboxDir();

// Number of message boxes the program has asked for since the last reset.
int MessageCount();
void ResetMessageCount();

// Writes bytes to a file in the sandbox and returns its path; the file gets
// a modification time of its own each call, so that caches keyed on the
// file's state always see the new content.
QString WriteSandboxFile(const QString &name, const char *data, std::size_t size);

// Gives the file a modification time no earlier call gave.
void GiveNewTimestamp(const QString &path);

// Reports a broken property of the code under test and stops (the fuzzer
// keeps the input that led here).
[[noreturn]] void FuzzFailure(const char *what);
#define FUZZ_CHECK(cond)                                                                                     \
    do {                                                                                                     \
        if (!(cond))                                                                                         \
            FuzzFailure(#cond);                                                                              \
    } while (0)
