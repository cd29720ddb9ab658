// Runs a shell command line as a user would type it and collects what it printed (stdout and
// stderr together), its exit code and how long it took.
#pragma once

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <string>

struct CommandOutcome {
    int exitCode = -1;  // -1 when it did not exit normally
    std::string output;
    double seconds = 0;
};

inline CommandOutcome RunCommand(const std::string& commandLine) {
    CommandOutcome r;
    const auto start = std::chrono::steady_clock::now();
    FILE* pipe = popen((commandLine + " 2>&1").c_str(), "r");
    if (!pipe) return r;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, pipe)) r.output.append(buf, n);
    const int status = pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return r;
}
