// The progress display as a user meets it: the real program with its standard
// error, and in some runs its standard output too, on a pseudo-terminal. What
// reached the terminal is read back and replayed on a small model of a
// terminal screen; the streams that went elsewhere are read back as files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "program_exec.h"
#include "progress.h"

namespace {

namespace fs = std::filesystem;

// Where a standard stream of the program goes.
enum class sink { terminal, file, pipe };

struct terminal_run {
    std::string terminal; // every byte the program wrote to the terminal
    std::string out;      // standard output, when it went to a file
    std::string err;      // standard error, when it went to a file or a pipe
    int status;           // exit status, or 1000 + signal number
};

// How a run is ended early: not at all, by a Control-C typed on the terminal,
// or by SIGTERM; either as soon as the first status line is complete.
enum class ending { none, control_c, sigterm };

// Runs the program in dir with a pseudo-terminal of the given width as its
// controlling terminal; standard input is /dev/null. delay is the value of
// HUEWEAVER_PROGRESS_DELAY, null for none.
terminal_run run_on_terminal(const fs::path &dir, const std::vector<std::string> &args, sink out, sink err,
                             const char *delay, unsigned short columns = 80, ending end = ending::none)
{
    int err_pipe[2] = {-1, -1};
    if (err == sink::pipe && pipe(err_pipe) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return {};
    }
    winsize size{};
    size.ws_row = 24;
    size.ws_col = columns;
    int master = -1;
    pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child == 0) {
        // No echo: a typed Control-C would otherwise print "^C" at a moment
        // of the terminal's choosing.
        termios mode{};
        if (tcgetattr(STDIN_FILENO, &mode) == 0) {
            mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOCTL);
            tcsetattr(STDIN_FILENO, TCSANOW, &mode);
        }
        if (chdir(dir.c_str()) != 0)
            _exit(120);
        if (delay != nullptr)
            setenv("HUEWEAVER_PROGRESS_DELAY", delay, 1);
        else
            unsetenv("HUEWEAVER_PROGRESS_DELAY");
        int in = open("/dev/null", O_RDONLY);
        if (in < 0 || dup2(in, 0) != 0)
            _exit(121);
        if (out == sink::file) {
            int fd = open(".stdout", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || dup2(fd, 1) != 1)
                _exit(121);
        }
        if (err != sink::terminal) {
            int fd = err == sink::pipe ? err_pipe[1] : open(".stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || dup2(fd, 2) != 2)
                _exit(121);
        }
        exec_program(args);
    }
    terminal_run result{};
    if (child < 0) {
        ADD_FAILURE() << "forkpty: " << std::strerror(errno);
        return result;
    }
    if (err_pipe[1] >= 0)
        close(err_pipe[1]);

    // Reads the terminal and the pipe until both are done (the terminal
    // reports EIO once no process has it open). The terminal stays open
    // until the program has ended: closing it would hang it up, and a
    // program whose streams all went elsewhere would die of the SIGHUP. The
    // deadline only keeps a broken program from hanging the suite.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    bool ended_early = false;
    int open_count = err_pipe[0] >= 0 ? 2 : 1;
    pollfd watched[2] = {{master, POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    while (open_count > 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the program did not end";
            kill(child, SIGKILL);
            break;
        }
        if (poll(watched, 2, 1000) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i) {
            if (watched[i].fd < 0 || watched[i].revents == 0)
                continue;
            char buffer[4096];
            ssize_t got = read(watched[i].fd, buffer, sizeof buffer);
            if (got <= 0) {
                if (got < 0 && errno == EINTR)
                    continue;
                if (i != 0)
                    close(watched[i].fd);
                watched[i].fd = -1;
                --open_count;
                continue;
            }
            (i == 0 ? result.terminal : result.err).append(buffer, static_cast<size_t>(got));
        }
        if (end != ending::none && !ended_early && result.terminal.find("\033[K") != std::string::npos) {
            ended_early = true;
            if (end == ending::control_c)
                EXPECT_EQ(write(master, "\003", 1), 1);
            else
                kill(child, SIGTERM);
        }
    }
    if (watched[1].fd >= 0)
        close(watched[1].fd);
    int status = 0;
    waitpid(child, &status, 0);
    close(master);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    if (out == sink::file)
        result.out = read_all(dir / ".stdout");
    if (err == sink::file)
        result.err = read_all(dir / ".stderr");
    return result;
}

// What a terminal shows after the bytes, line by line: "\r" goes back to the
// start of the line, "\n" down to the next line (the terminal itself turns
// each "\n" of the program into "\r\n"), "\033[K" erases to the end of the
// line, and any other byte is put where the cursor is.
std::vector<std::string> screen_of(const std::string &bytes)
{
    std::vector<std::string> rows(1);
    size_t row = 0;
    size_t column = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            column = 0;
        } else if (bytes[i] == '\n') {
            if (++row == rows.size())
                rows.emplace_back();
        } else if (bytes.compare(i, 3, "\033[K") == 0) {
            if (rows[row].size() > column)
                rows[row].resize(column);
            i += 2;
        } else {
            if (rows[row].size() <= column)
                rows[row].resize(column + 1, ' ');
            rows[row][column++] = bytes[i];
        }
    }
    return rows;
}

// The lines of a text, the empty one after a final newline included: what a
// screen shows after the text.
std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines(1);
    for (char c : text)
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back() += c;
    return lines;
}

// The texts of the draws in a terminal's bytes that hold nothing else: each
// draw is "\r", the text and "\033[K", and an erasure is a draw of nothing.
// Nothing when other bytes are there too.
std::optional<std::vector<std::string>> draws_of(const std::string &bytes)
{
    std::vector<std::string> draws;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find("\033[K", at);
        if (bytes[at] != '\r' || end == std::string::npos)
            return std::nullopt;
        std::string text = bytes.substr(at + 1, end - at - 1);
        if (text.find_first_of("\r\n\033") != std::string::npos)
            return std::nullopt;
        draws.push_back(text);
        at = end + 3;
    }
    return draws;
}

// The sizes of the classes of a report, in order.
std::vector<long long> class_sizes(const std::string &report)
{
    std::vector<long long> sizes;
    const std::string prefix = "Nodes with common color:";
    for (const std::string &line : lines_of(report))
        if (line.compare(0, prefix.size(), prefix) == 0)
            sizes.push_back(static_cast<long long>(std::count(line.begin(), line.end(), ' ') - 3));
    return sizes;
}

// True when text is a clock reading as the display writes it: minutes and
// seconds (M:SS), or hours, minutes and seconds (H:MM:SS).
bool is_elapsed(const std::string &text)
{
    std::vector<std::string> parts(1);
    for (char c : text)
        if (c == ':')
            parts.emplace_back();
        else if (c >= '0' && c <= '9')
            parts.back() += c;
        else
            return false;
    if (parts.size() < 2 || parts.size() > 3 || parts[0].empty())
        return false;
    for (size_t i = 1; i < parts.size(); ++i)
        if (parts[i].size() != 2 || parts[i][0] > '5')
            return false;
    return true;
}

// "" when text is a whole status line for a graph of n nodes coloured with
// classes of the given sizes, one that could be shown at some moment of the
// run; otherwise what is wrong. class_number receives the class it names.
std::string check_status_line(const std::string &text, int n, const std::vector<long long> &sizes, int &class_number)
{
    // The numbers are read leniently, then the line is written again from
    // them and must come out the same.
    const char *rest = text.c_str();
    int used = 0;
    int size = 0;
    long long coloured = 0;
    int nodes = 0;
    int percent = 0;
    char elapsed[48] = "";
    if (std::sscanf(rest, "class %d%n", &class_number, &used) != 1)
        return "not a status line: '" + text + "'";
    rest += used;
    const bool has_size = std::strncmp(rest, ", size ", 7) == 0;
    if (has_size) {
        if (std::sscanf(rest, ", size %d%n", &size, &used) != 1)
            return "not a status line: '" + text + "'";
        rest += used;
    }
    if (std::sscanf(rest, ": %lld/%d nodes coloured (%d%%), elapsed %47s", &coloured, &nodes, &percent, elapsed) != 4 ||
        !is_elapsed(elapsed))
        return "not a status line: '" + text + "'";
    std::ostringstream rebuilt;
    rebuilt << "class " << class_number;
    if (has_size)
        rebuilt << ", size " << size;
    rebuilt << ": " << coloured << '/' << nodes << " nodes coloured (" << percent << "%), elapsed " << elapsed;
    if (rebuilt.str() != text)
        return "not a status line: '" + text + "'";

    if (nodes != n)
        return "wrong node count: '" + text + "'";
    if (class_number < 1 || class_number > static_cast<int>(sizes.size()))
        return "no such class: '" + text + "'";
    long long before = 0;
    for (int k = 0; k + 1 < class_number; ++k)
        before += sizes[static_cast<size_t>(k)];
    if (coloured != before)
        return "classes before it hold " + std::to_string(before) + " nodes: '" + text + "'";
    if (percent != coloured * 100 / n)
        return "wrong percentage: '" + text + "'";
    return "";
}

// A value of HUEWEAVER_PROGRESS_DELAY for a trace: quoted, or "unset".
std::string describe_delay(const char *delay)
{
    if (delay == nullptr)
        return "unset";
    std::ostringstream text;
    text << '\'' << delay << '\'';
    return text.str();
}

std::string random_graph(int n, unsigned percent, unsigned seed)
{
    std::mt19937 random(seed);
    std::string text = std::to_string(n) + "\n";
    for (int a = 1; a <= n; ++a)
        for (int b = a + 1; b <= n; ++b)
            if (random() % 100 < percent)
                text += std::to_string(a) + " " + std::to_string(b) + "\n";
    return text;
}

// Each test runs in a fresh directory of its own (program_exec.h).
class Progress : public program_dir_test {
protected:
    // The report of a run with neither stream on the terminal; its standard
    // error must stay empty even with the display asked for at once.
    std::string report(const std::string &name)
    {
        terminal_run plain = run_on_terminal(dir, {name}, sink::file, sink::file, "0");
        EXPECT_NE(plain.out, "");
        EXPECT_TRUE(plain.status == 0 || plain.status == 255) << plain.status;
        EXPECT_EQ(plain.err, "");
        EXPECT_EQ(plain.terminal, "");
        return plain.out;
    }
};

// A graph of a few hundred nodes that keeps the search busy for a while,
// so that later classes get drawn too; 299 nodes, so that the percentages
// of its counts are not whole numbers and their rounding shows.
constexpr int busy_nodes = 299;

// Standard error on the terminal, standard output to a file: the terminal
// gets nothing but status lines, each true to the classes of the report,
// and finally an erasure; standard output is the report of a run without
// a terminal, byte for byte.
TEST_F(Progress, StatusLinesOnTheTerminalLeaveStandardOutputAlone)
{
    write("busy.txt", random_graph(busy_nodes, 50, 7));
    const std::string expected = report("busy.txt");
    const std::vector<long long> sizes = class_sizes(expected);
    ASSERT_GT(sizes.size(), 1u) << expected;

    terminal_run got = run_on_terminal(dir, {"busy.txt"}, sink::file, sink::terminal, "0");
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.out, expected);
    auto draws = draws_of(got.terminal);
    ASSERT_TRUE(draws.has_value()) << testing::PrintToString(got.terminal);
    ASSERT_GE(draws->size(), 2u) << testing::PrintToString(got.terminal);
    EXPECT_EQ(draws->back(), "") << "the last line is not erased";
    draws->pop_back();
    // A delay of 0 draws the first line as the solving starts.
    EXPECT_EQ(draws->front(), "class 1: 0/" + std::to_string(busy_nodes) + " nodes coloured (0%), elapsed 0:00");
    int last_class = 1;
    for (const std::string &text : *draws) {
        int class_number = 0;
        EXPECT_EQ(check_status_line(text, busy_nodes, sizes, class_number), "");
        EXPECT_GE(class_number, last_class) << text;
        last_class = class_number;
    }
}

// The line never reaches the terminal's last column: a line that wraps
// can't be redrawn in place.
TEST_F(Progress, LineIsCutToTheTerminalWidth)
{
    write("busy.txt", random_graph(busy_nodes, 50, 7));
    for (unsigned short columns : {20, 45}) {
        SCOPED_TRACE(columns);
        terminal_run got = run_on_terminal(dir, {"busy.txt"}, sink::file, sink::terminal, "0", columns);
        EXPECT_EQ(got.status, 0);
        auto draws = draws_of(got.terminal);
        ASSERT_TRUE(draws.has_value()) << testing::PrintToString(got.terminal);
        ASSERT_GE(draws->size(), 2u);
        draws->pop_back();
        for (const std::string &text : *draws) {
            EXPECT_EQ(text.size(), columns - 1u) << text;
            EXPECT_EQ(text.compare(0, 6, "class "), 0) << text;
        }
    }
}

// Both streams on one terminal, as in an interactive shell: once the run
// is over the screen shows exactly the lines a file of standard output
// holds, whatever was drawn in between; with a delay of 0 a line was drawn.
TEST_F(Progress, TerminalShowsWhatAFileHolds)
{
    write("busy.txt", random_graph(busy_nodes, 50, 7));
    write("petersen.txt", "10\n1 2\n2 3\n3 4\n4 5\n5 1\n1 6\n2 7\n3 8\n4 9\n5 10\n6 8\n8 10\n10 7\n7 9\n9 6\n");
    write("self-loop.txt", "30\n1 2\n2 3\n30 30\n");
    struct {
        const char *file;
        const char *delay;
        bool drawn; // a line must have been drawn
    } const cases[] = {
        {"busy.txt", "0", true},         {"petersen.txt", "0", true}, // enumerated, not searched
        {"self-loop.txt", "0", true},                                 // an error message after the solving started
        {"petersen.txt", "1e-3", false},                              // not a decimal number: the default delay
        {"petersen.txt", "-1", false},   {"petersen.txt", "", false}, {"petersen.txt", nullptr, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.file) + ", delay " + describe_delay(c.delay));
        const std::string expected = report(c.file);
        terminal_run got = run_on_terminal(dir, {c.file}, sink::terminal, sink::terminal, c.delay);
        EXPECT_EQ(got.status, std::string(c.file) == "self-loop.txt" ? 255 : 0);
        EXPECT_EQ(screen_of(got.terminal), lines_of(expected)) << testing::PrintToString(got.terminal);
        if (c.drawn) {
            EXPECT_NE(got.terminal.find("\rclass 1: "), std::string::npos) << testing::PrintToString(got.terminal);
        }
    }
}

// With standard error anywhere but a terminal nothing goes to it, even with
// standard output on one.
TEST_F(Progress, NothingOnStandardErrorUnlessATerminal)
{
    write("busy.txt", random_graph(busy_nodes, 50, 7));
    const std::string expected = report("busy.txt");
    for (sink err : {sink::file, sink::pipe}) {
        SCOPED_TRACE(err == sink::file ? "file" : "pipe");
        terminal_run got = run_on_terminal(dir, {"busy.txt"}, sink::terminal, err, "0");
        EXPECT_EQ(got.status, 0);
        EXPECT_EQ(got.err, "");
        EXPECT_EQ(screen_of(got.terminal), lines_of(expected)) << testing::PrintToString(got.terminal);
    }
}

// Interrupted while a line is shown: the line is erased and the program ends
// as killed by the signal, as it would without the display.
TEST_F(Progress, InterruptErasesTheLine)
{
    // Far too hard to finish before the signal comes: a largest independent
    // set of a sparse random graph of 500 nodes.
    write("hard.txt", random_graph(500, 10, 11));
    const std::vector<std::string> head = {"loading data ... done", "Number of nodes: 500",
                                           "Solving problem ... please wait", ""};
    struct {
        const char *name;
        ending end;
        int status;
    } const cases[] = {
        {"Control-C", ending::control_c, 1000 + SIGINT},
        {"SIGTERM", ending::sigterm, 1000 + SIGTERM},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        terminal_run got = run_on_terminal(dir, {"hard.txt"}, sink::terminal, sink::terminal, "0", 80, c.end);
        EXPECT_EQ(got.status, c.status);
        EXPECT_NE(got.terminal.find("\rclass 1: "), std::string::npos) << testing::PrintToString(got.terminal);
        EXPECT_EQ(screen_of(got.terminal), head) << testing::PrintToString(got.terminal);
    }
}

TEST(ProgressDelay, ReadsDecimalSecondsAndIgnoresAnythingElse)
{
    const std::string many_digits(400, '9');
    struct {
        const char *text;
        double seconds;
    } const cases[] = {
        {"0", 0.0},
        {"0.5", 0.5},
        {"2", 2.0},
        {"007", 7.0},
        {"1.", 1.0},
        {".25", 0.25},
        {"1e9999", 1.0},
        {"99999999999", 1e6},
        {many_digits.c_str(), 1e6},
        {nullptr, 1.0},
        {"", 1.0},
        {".", 1.0},
        {"-1", 1.0},
        {"+1", 1.0},
        {" 1", 1.0},
        {"1 ", 1.0},
        {"1s", 1.0},
        {"0x10", 1.0},
        {"inf", 1.0},
        {"nan", 1.0},
        {"1.2.3", 1.0},
        {"1,5", 1.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(describe_delay(c.text));
        EXPECT_EQ(progress_delay(c.text), c.seconds);
    }
}

} // namespace
