// What both kinds of command-line test do with the program itself: give each
// test a directory of its own, start the program in a child that has set up
// its streams, and read back a file it wrote. HUEWEAVER_BINARY, the
// program's path, is given by the build.
#ifndef HUEWEAVER_TESTS_PROGRAM_EXEC_H
#define HUEWEAVER_TESTS_PROGRAM_EXEC_H

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Each test runs in a fresh directory of its own under /tmp, removed after
// it; write puts a file there.
class program_dir_test : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/hueweaver-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    void write(const std::string &name, const std::string &contents)
    {
        std::ofstream(dir / name, std::ios::binary) << contents;
    }

    std::filesystem::path dir;
};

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
