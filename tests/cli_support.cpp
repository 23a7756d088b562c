// The command-line tests' runner (cli_support.h).
#include "cli_support.h"

// Runs the program once in a child process and turns the outcome into a run_result, with helpers
// that build and read the expected text. The parent fills any pipe, forks and waits; the child
// moves into dir, sets up descriptors 0 to 2 and calls exec_program. Output passes through files
// in dir, which are read only after the wait. invalid builds a refusal to compare with out, and
// parse_report turns a report back into classes.
run_result run_program(const fs::path &dir, const std::vector<std::string> &args, const char *stdout_path,
                       const input &stdin_from, rlim_t address_space)
{
    const fs::path out_path = dir / ".stdout";
    const fs::path err_path = dir / ".stderr";
    // The whole text goes into the pipe before the program starts, so it
    // must fit the pipe's buffer (64 KiB on Linux).
    int pipe_ends[2] = {-1, -1};
    if (stdin_from.from == input::piped) {
        EXPECT_LT(stdin_from.text.size(), 65536u);
        EXPECT_EQ(pipe(pipe_ends), 0);
        EXPECT_EQ(write(pipe_ends[1], stdin_from.text.data(), stdin_from.text.size()),
                  static_cast<ssize_t>(stdin_from.text.size()));
        // Closed before the fork, so neither process keeps a write end: the program reads the text
        // and then end of file, instead of waiting for more.
        close(pipe_ends[1]);
    }
    pid_t child = fork();
    if (child == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(120);
        int out = open(stdout_path != nullptr ? stdout_path : out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int in = stdin_from.from == input::piped ? pipe_ends[0]
            : stdin_from.from == input::opened   ? open(stdin_from.text.c_str(), O_RDONLY)
                                                 : open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || in < 0)
            _exit(121);
        dup2(out, 1);
        dup2(err, 2);
        dup2(in, 0);
        // /dev/null was put on descriptor 0 just above; closing it leaves the program with no
        // standard input at all.
        if (stdin_from.from == input::closed)
            close(0);
        const rlimit limit{address_space, address_space};
        if (address_space != 0 && setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(123);
        exec_program(args);
    }
    if (pipe_ends[0] >= 0)
        close(pipe_ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    run_result result;
    // An exit with 255 gives 255, while death by signal 9 gives 1009, so the two cannot be
    // confused.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    result.out = stdout_path != nullptr ? "" : read_all(out_path);
    // A sanitizer build's allocator says when it refuses a huge request
    // (the program then takes its own out-of-memory path): not the program's
    // output, so not held against it.
    std::istringstream err(read_all(err_path));
    for (std::string line; std::getline(err, line);)
        if (line.find("WARNING: AddressSanitizer failed to allocate") == std::string::npos &&
            line.find("WARNING: ThreadSanitizer failed to allocate") == std::string::npos)
            result.err += line + "\n";
    return result;
}

std::string invalid(const std::string &reason, const std::string &path)
{
    return "loading data ... Invalid data file (" + path + "): " + reason + "\n";
}

// path4_report with n = 4 gives the classes {1, 4}, {2} and {3}. A report of 0 colours with no
// class lines gives an empty list, which is not the same as nothing.
std::optional<node_classes> parse_report(const std::string &out, int n)
{
    std::istringstream lines(out);
    std::string line;
    const std::string head = "loading data ... done\nNumber of nodes: " + std::to_string(n) +
        "\nSolving problem ... please wait\n\nNumber of colors: ";
    if (out.compare(0, head.size(), head) != 0)
        return std::nullopt;
    lines.seekg(static_cast<std::streamoff>(head.size()));
    size_t colours = 0;
    lines >> colours;
    // Takes the rest of the count's line, so that the loop below starts on the first class line.
    std::getline(lines, line);
    node_classes classes;
    const std::string prefix = "Nodes with common color:";
    while (std::getline(lines, line)) {
        if (line.compare(0, prefix.size(), prefix) != 0)
            return std::nullopt;
        std::istringstream nodes(line.substr(prefix.size()));
        classes.emplace_back();
        for (int v; nodes >> v;)
            classes.back().push_back(v);
    }
    if (classes.size() != colours)
        return std::nullopt;
    return classes;
}
