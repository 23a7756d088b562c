// Running the program as a user does, for the command-line tests
// (cli_test.cpp, cli_formats_test.cpp, cli_limits_test.cpp): arguments,
// standard input and a directory of files in; standard output, standard
// error and the exit status out.
#ifndef HUEWEAVER_TESTS_CLI_SUPPORT_H
#define HUEWEAVER_TESTS_CLI_SUPPORT_H

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <lzma.h>
#include "colouring_checker.h"
#include "compress.h"
#include "program_exec.h"

namespace fs = std::filesystem;

struct run_result {
    std::string out;
    std::string err;
    int status; // exit status, or 1000 + signal number
};

// What a run's standard input is.
struct input {
    enum source { null_device, piped, opened, closed };
    source from = null_device;
    std::string text{}; // piped: the bytes in the pipe; opened: the path, from the run's directory
};

// Runs the program in dir with the given arguments and standard input.
// address_space, when not 0, is the run's RLIMIT_AS in bytes.
run_result run_program(const fs::path &dir, const std::vector<std::string> &args, const char *stdout_path = nullptr,
                       const input &stdin_from = {}, rlim_t address_space = 0);

// Each test runs in a fresh directory of its own (program_exec.h).
class Cli : public program_dir_test {};

// The program's first lines for a graph of four nodes, and its refusal of a
// file.
inline const std::string loaded4 = "loading data ... done\nNumber of nodes: 4\nSolving problem ... please wait\n\n";
std::string invalid(const std::string &reason, const std::string &path = "graph.txt");

// The path 1-2-3-4 in the plain format, and its report.
inline const std::string path4 = "4\n1 2\n2 3\n3 4\n";
inline const std::string path4_report = loaded4 +
    "Number of colors: 3\nNodes with common color: 1 4\n"
    "Nodes with common color: 2\nNodes with common color: 3\n";

// The classes of a report, or nothing when the report is malformed.
std::optional<node_classes> parse_report(const std::string &out, int n);

#endif
