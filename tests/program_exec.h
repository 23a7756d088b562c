// What both kinds of command-line test do with the program itself: start it
// in a child that has set up its streams, and read back a file it wrote.
// HUEWEAVER_BINARY, the program's path, is given by the build.
#ifndef HUEWEAVER_TESTS_PROGRAM_EXEC_H
#define HUEWEAVER_TESTS_PROGRAM_EXEC_H

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The whole file, or "" when it can't be read.
inline std::string read_all(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// In a forked child: replaces it with the program, given args after its name.
// Ends the child with status 122 when the program can't be started, a
// status the tests tell from any of the program's own.
[[noreturn]] inline void exec_program(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(HUEWEAVER_BINARY));
    for (const auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(HUEWEAVER_BINARY, argv.data());
    _exit(122);
}

#endif
