// The program as a user runs it: arguments and file contents in, the exact
// output and exit status out.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "colouring_checker.h"

namespace {

namespace fs = std::filesystem;

struct run_result {
    std::string out;
    std::string err;
    int status; // exit status, or 1000 + signal number
};

std::string read_all(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What a run's standard input is.
struct input {
    enum source { null_device, piped, opened, closed };
    source from = null_device;
    std::string text{}; // piped: the bytes in the pipe; opened: the path, from the run's directory
};

// Runs the program in dir with the given arguments and standard input.
run_result run_program(const fs::path &dir, const std::vector<std::string> &args, const char *stdout_path = nullptr,
                       const input &stdin_from = {})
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
        close(pipe_ends[1]);
    }
    pid_t child = fork();
    if (child == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(120);
        int out = open(stdout_path != nullptr ? stdout_path : out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int in = stdin_from.from == input::piped   ? pipe_ends[0]
                 : stdin_from.from == input::opened ? open(stdin_from.text.c_str(), O_RDONLY)
                                                    : open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || in < 0)
            _exit(121);
        dup2(out, 1);
        dup2(err, 2);
        dup2(in, 0);
        if (stdin_from.from == input::closed)
            close(0);
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(HUEWEAVER_BINARY));
        for (const auto &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(HUEWEAVER_BINARY, argv.data());
        _exit(122);
    }
    if (pipe_ends[0] >= 0)
        close(pipe_ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    run_result result;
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

class Cli : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/hueweaver-cli-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    void write(const std::string &name, const std::string &contents)
    {
        std::ofstream(dir / name, std::ios::binary) << contents;
    }

    fs::path dir;
};

struct cli_case {
    const char *name;
    std::vector<std::string> args;
    std::optional<std::string> file; // written as graph.txt when present
    std::string expected;
    int status;
    input stdin_from = {};
    const char *threads = nullptr; // HUEWEAVER_THREADS for the run, when set
};

const std::string help = "Graph Coloring problem solver by Tarvolen (R/31742)\nusage: hueWeaver.exe <data-file>\n";
const std::string loaded4 = "loading data ... done\nNumber of nodes: 4\nSolving problem ... please wait\n\n";
std::string invalid(const std::string &reason, const std::string &path = "graph.txt")
{
    return "loading data ... Invalid data file (" + path + "): " + reason + "\n";
}
const std::string path4 = "4\n1 2\n2 3\n3 4\n";
const std::string path4_dimacs = "c the path\np edge 4 3\ne 1 2\ne 2 3\ne 3 4\n";
const std::string path4_report = loaded4 + "Number of colors: 3\nNodes with common color: 1 4\n"
                                           "Nodes with common color: 2\nNodes with common color: 3\n";

const cli_case cli_cases[] = {
    // The command line.
    {"no argument", {}, std::nullopt, help, 0},
    {"two arguments", {"graph.txt", "graph.txt"}, "4\n1 2\n", help, 0},
    {"missing file", {"missing.txt"}, std::nullopt, "loading data ... Cannot find data file (missing.txt)\n", 255},
    {"empty path", {""}, std::nullopt, "loading data ... Cannot find data file ()\n", 255},
    {"directory", {"."}, std::nullopt, "loading data ... Cannot read data file (.)\n", 255},
    {"-h", {"-h"}, std::nullopt, help, 0},
    {"--help", {"--help"}, std::nullopt, help, 0},
    {"--version", {"--version"}, std::nullopt, "hueweaver " HUEWEAVER_VERSION "\n", 0},
    {"an option beside a path", {"-h", "graph.txt"}, "4\n1 2\n", help, 0},
    {"--version beside a path", {"--version", "graph.txt"}, "4\n1 2\n", help, 0},
    {"a path that looks like an option", {"./-h"}, std::nullopt, "loading data ... Cannot find data file (./-h)\n",
     255},
    {"an unknown option is a path", {"--colour"}, std::nullopt,
     "loading data ... Cannot find data file (--colour)\n", 255},

    // Standard input as the graph file.
    {"stdin piped", {"-"}, std::nullopt, path4_report, 0, {input::piped, path4}},
    {"stdin piped DIMACS", {"-"}, std::nullopt, path4_report, 0, {input::piped, path4_dimacs}},
    {"stdin from a file", {"-"}, path4, path4_report, 0, {input::opened, "graph.txt"}},
    {"stdin empty", {"-"}, std::nullopt, invalid("no node count", "-"), 255, {input::piped, ""}},
    {"stdin /dev/null", {"-"}, std::nullopt, invalid("no node count", "-"), 255},
    {"stdin invalid", {"-"}, std::nullopt, invalid("line 3: node 5 is not in 1..4", "-"), 255,
     {input::piped, "4\n1 2\n2 5\n"}},
    {"stdin a directory", {"-"}, std::nullopt, "loading data ... Cannot read data file (-)\n", 255,
     {input::opened, "."}},
    {"stdin closed", {"-"}, std::nullopt, "loading data ... Cannot find data file (-)\n", 255, {input::closed}},
    {"a file named -", {"./-"}, std::nullopt, "loading data ... Cannot find data file (./-)\n", 255,
     {input::piped, path4}},

    // HUEWEAVER_THREADS: any whole number of at least 1, the same report;
    // anything else refused before the file is even opened.
    {"one thread", {"graph.txt"}, path4, path4_report, 0, {}, "1"},
    {"more threads than cores", {"graph.txt"}, path4, path4_report, 0, {}, "16"},
    {"more threads than allowed", {"graph.txt"}, path4, path4_report, 0, {}, "99999999999999999999"},
    {"no threads", {"missing.txt"}, std::nullopt,
     "Invalid HUEWEAVER_THREADS (0): not a whole number of at least 1\n", 255, {}, "0"},
    {"threads not a number", {"missing.txt"}, std::nullopt,
     "Invalid HUEWEAVER_THREADS (two): not a whole number of at least 1\n", 255, {}, "two"},
    {"negative threads", {"graph.txt"}, path4,
     "Invalid HUEWEAVER_THREADS (-2): not a whole number of at least 1\n", 255, {}, "-2"},
    {"fractional threads", {"graph.txt"}, path4,
     "Invalid HUEWEAVER_THREADS (1.5): not a whole number of at least 1\n", 255, {}, "1.5"},
    {"empty threads", {"graph.txt"}, path4,
     "Invalid HUEWEAVER_THREADS (): not a whole number of at least 1\n", 255, {}, ""},
    {"threads ignored for help", {"--help"}, std::nullopt, help, 0, {}, "zero"},

    // Reports.
    {"path", {"graph.txt"}, path4, path4_report, 0},
    {"repeated pairs dropped", {"graph.txt"}, "4\n1 2\n2 1\n1 2\n2 3\n3 2\n3 4\n",
     loaded4 + "Number of colors: 3\nNodes with common color: 1 4\nNodes with common color: 2\n"
               "Nodes with common color: 3\n", 0},
    {"self-loop", {"graph.txt"}, "3\n1 2\n3 3\n",
     "loading data ... done\nNumber of nodes: 3\nSolving problem ... please wait\n"
     "Internal Error ... cannot solve problem\n", 255},
    {"only a self-loop", {"graph.txt"}, "1\n1 1\n",
     "loading data ... done\nNumber of nodes: 1\nSolving problem ... please wait\n"
     "Internal Error ... cannot solve problem\n", 255},
    {"no nodes", {"graph.txt"}, "0\n",
     "loading data ... done\nNumber of nodes: 0\nSolving problem ... please wait\n\nNumber of colors: 0\n", 0},
    {"no edges", {"graph.txt"}, "3\n",
     "loading data ... done\nNumber of nodes: 3\nSolving problem ... please wait\n\nNumber of colors: 1\n"
     "Nodes with common color: 1 2 3\n", 0},
    {"count without newline", {"graph.txt"}, "1",
     "loading data ... done\nNumber of nodes: 1\nSolving problem ... please wait\n\nNumber of colors: 1\n"
     "Nodes with common color: 1\n", 0},
    {"negative count", {"graph.txt"}, "-1\n1 2\n",
     "loading data ... done\nNumber of nodes: -1\nmalloc failed ... exiting!\nCannot initialize problem solver\n", 255},

    // Files that are not graphs.
    {"empty file", {"graph.txt"}, "", invalid("no node count"), 255},
    {"only whitespace", {"graph.txt"}, " \n\t\n", invalid("no node count"), 255},
    {"letter", {"graph.txt"}, "3\n1 2\nx 3\n", invalid("line 3: 'x' is not a whole number"), 255},
    {"decimal point", {"graph.txt"}, "1.5\n", invalid("line 1: '1.5' is not a whole number"), 255},
    {"comment mark", {"graph.txt"}, "3\n# edges\n1 2\n", invalid("line 2: '#' is not a whole number"), 255},
    {"digits then letter", {"graph.txt"}, "3\n2a 1\n", invalid("line 2: '2a' is not a whole number"), 255},
    {"lone sign", {"graph.txt"}, "3\n- 1\n", invalid("line 2: '-' is not a whole number"), 255},
    {"control byte", {"graph.txt"}, "3\n1 \x01\xff\n", invalid("line 2: '\\x01\\xFF' is not a whole number"), 255},
    {"long word", {"graph.txt"}, "3\n" + std::string(40, 'a') + "\n",
     invalid("line 2: '" + std::string(32, 'a') + "' is not a whole number"), 255},
    {"count out of range", {"graph.txt"}, "2147483648\n", invalid("line 1: 2147483648 is out of range"), 255},
    {"endpoint out of range", {"graph.txt"}, "3\n1\n-2147483649\n", invalid("line 3: -2147483649 is out of range"),
     255},
    {"lone endpoint", {"graph.txt"}, "5\n1 2\n5\n", invalid("line 3: edge has only one node"), 255},
    {"endpoint above n", {"graph.txt"}, "3\n1 2\n2 4\n", invalid("line 3: node 4 is not in 1..3"), 255},
    {"endpoint zero", {"graph.txt"}, "3\n0 1\n", invalid("line 2: node 0 is not in 1..3"), 255},
    {"endpoint negative", {"graph.txt"}, "3\n1\n\n-1\n", invalid("line 4: node -1 is not in 1..3"), 255},
    {"pair with no nodes", {"graph.txt"}, "0\n1 1\n", invalid("line 2: node 1 is not in 1..0"), 255},

    // DIMACS edge files.
    {"dimacs self-loop", {"graph.txt"}, "p edge 2 1\ne 2 2\n",
     "loading data ... done\nNumber of nodes: 2\nSolving problem ... please wait\n"
     "Internal Error ... cannot solve problem\n", 255},
    {"dimacs edge before p", {"graph.txt"}, "c x\ne 1 2\np edge 2 1\n", invalid("line 2: edge before the 'p' line"),
     255},
    {"dimacs second p", {"graph.txt"}, "p edge 2 1\ne 1 2\np edge 2 1\n", invalid("line 3: second 'p' line"), 255},
    {"dimacs unknown line", {"graph.txt"}, "p edge 2 1\nx 1 2\n", invalid("line 2: unknown line type 'x'"), 255},
    {"dimacs unknown format", {"graph.txt"}, "p graph 2 1\n", invalid("line 1: unknown format 'graph' on 'p' line"),
     255},
    {"dimacs missing p field", {"graph.txt"}, "p edge 2\ne 1 2\n", invalid("line 1: missing field on 'p' line"),
     255},
    {"dimacs missing e field", {"graph.txt"}, "p edge 2 1\ne 1\ne 1 2\n",
     invalid("line 2: missing field on 'e' line"), 255},
    {"dimacs non-numeric count", {"graph.txt"}, "p edge two 1\n", invalid("line 1: 'two' is not a whole number"),
     255},
    {"dimacs non-numeric node", {"graph.txt"}, "p edge 2 1\ne 1 b\n", invalid("line 2: 'b' is not a whole number"),
     255},
    {"dimacs node outside", {"graph.txt"}, "p edge 2 1\ne 1 3\n", invalid("line 2: node 3 is not in 1..2"), 255},
    {"dimacs extra field", {"graph.txt"}, "p edge 3 1\ne 1 2 3\n", invalid("line 2: extra field '3' on 'e' line"),
     255},
    {"dimacs extra p field", {"graph.txt"}, "p edge 3 1 x\n", invalid("line 1: extra field 'x' on 'p' line"), 255},
    {"dimacs negative count", {"graph.txt"}, "p edge -2 0\n", invalid("line 1: node count -2 is negative"), 255},
    {"dimacs no p line", {"graph.txt"}, "c only\nc comments\n", invalid("no 'p' line"), 255},
};

TEST_F(Cli, Table)
{
    for (const auto &c : cli_cases) {
        SCOPED_TRACE(c.name);
        if (c.file)
            write("graph.txt", *c.file);
        if (c.threads != nullptr)
            setenv("HUEWEAVER_THREADS", c.threads, 1);
        run_result got = run_program(dir, c.args, nullptr, c.stdin_from);
        unsetenv("HUEWEAVER_THREADS");
        EXPECT_EQ(got.out, c.expected);
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.err, "");
        fs::remove(dir / "graph.txt");
    }
}

// The classes of a report, or nothing when the report is malformed.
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

TEST_F(Cli, RandomGraphsGetGreedyMaximumColourings)
{
    std::mt19937 random(4242);
    for (int round = 0; round < 20; ++round) {
        const int n = 5 + static_cast<int>(random() % 10);
        const unsigned density = 10 + random() % 80;
        edge_pairs edges;
        std::ostringstream file;
        file << n << '\n';
        for (int a = 1; a <= n; ++a)
            for (int b = a + 1; b <= n; ++b)
                if (random() % 100 < density) {
                    edges.emplace_back(a, b);
                    file << b << ' ' << a << '\n';
                }
        write("random.txt", file.str());
        run_result got = run_program(dir, {"random.txt"});
        ASSERT_EQ(got.status, 0) << describe_graph(n, edges);
        auto classes = parse_report(got.out, n);
        ASSERT_TRUE(classes.has_value()) << got.out;
        EXPECT_EQ(check_colouring(n, edges, *classes), "") << describe_graph(n, edges);
        EXPECT_EQ(check_greedy_maximum(n, edges, *classes), "") << describe_graph(n, edges);
    }
}

// The report does not depend on the number of threads: random graphs large
// enough for the parallel search (64 nodes or more), sparse and dense, run
// on 1, 2 and 8 threads give the same bytes.
TEST_F(Cli, SameReportOnAnyNumberOfThreads)
{
    std::mt19937 random(1717);
    for (int round = 0; round < 6; ++round) {
        const int n = 70 + static_cast<int>(random() % 60);
        const unsigned density = round % 2 == 0 ? 8 : 40;
        std::ostringstream file;
        file << n << '\n';
        for (int a = 1; a <= n; ++a)
            for (int b = a + 1; b <= n; ++b)
                if (random() % 100 < density)
                    file << a << ' ' << b << '\n';
        write("graph.txt", file.str());
        std::string first;
        for (const char *threads : {"1", "2", "8"}) {
            setenv("HUEWEAVER_THREADS", threads, 1);
            const run_result got = run_program(dir, {"graph.txt"});
            unsetenv("HUEWEAVER_THREADS");
            ASSERT_EQ(got.status, 0) << "threads " << threads;
            EXPECT_EQ(got.err, "");
            if (first.empty())
                first = got.out;
            else
                EXPECT_EQ(got.out, first) << "round " << round << ", threads " << threads;
        }
    }
}

// The same graph written in both formats gives the same report, byte for
// byte.
TEST_F(Cli, DimacsAndPlainFormsReportAlike)
{
    struct {
        const char *name;
        int n;
        edge_pairs edges;
    } const graphs[] = {
        {"path", 4, {{1, 2}, {2, 3}, {3, 4}}},
        {"repeats both ways", 5, {{1, 2}, {2, 1}, {2, 3}, {3, 2}, {4, 5}, {1, 2}}},
        {"no edges", 3, {}},
        {"no nodes", 0, {}},
        {"self-loop", 3, {{1, 2}, {3, 3}}},
        {"wheel", 7, {{1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 2}}},
    };
    for (const auto &g : graphs) {
        SCOPED_TRACE(g.name);
        std::string plain = std::to_string(g.n) + "\n";
        std::string dimacs = "c " + std::string(g.name) + "\np edge " + std::to_string(g.n) + " " +
                             std::to_string(2 * g.edges.size()) + "\n";
        for (auto [a, b] : g.edges) {
            plain += std::to_string(a) + " " + std::to_string(b) + "\n";
            dimacs += "e " + std::to_string(a) + " " + std::to_string(b) + "\r\n\nc between edges\n";
        }
        write("plain.txt", plain);
        write("graph.col", dimacs);
        run_result from_plain = run_program(dir, {"plain.txt"});
        run_result from_dimacs = run_program(dir, {"graph.col"});
        EXPECT_EQ(from_dimacs.out, from_plain.out);
        EXPECT_EQ(from_dimacs.status, from_plain.status);
    }
}

// A graph file read by the test itself, in either format (well-formed files
// only), as the ground truth for the checkers.
void read_graph(const fs::path &path, int &n, edge_pairs &edges)
{
    std::ifstream in(path);
    std::string first;
    in >> first;
    if (first != "c" && first != "p") {
        n = std::stoi(first);
        for (int a, b; in >> a >> b;)
            edges.emplace_back(a, b);
        return;
    }
    for (std::string type = first; in; in >> type) {
        if (type == "p") {
            std::string format;
            int m = 0;
            in >> format >> n >> m;
        } else if (type == "e") {
            int a = 0, b = 0;
            in >> a >> b;
            edges.emplace_back(a, b);
        } else
            std::getline(in, type);
    }
}

// The examples and a few published DIMACS graphs, end to end.
TEST_F(Cli, SampleGraphsColourProperly)
{
    const fs::path samples[] = {
        fs::path(HUEWEAVER_EXAMPLES) / "path.txt",        fs::path(HUEWEAVER_EXAMPLES) / "cycle5.txt",
        fs::path(HUEWEAVER_EXAMPLES) / "petersen.txt",    fs::path(HUEWEAVER_EXAMPLES) / "queen5_5.txt",
        fs::path(HUEWEAVER_FIXTURES) / "myciel3.col",     fs::path(HUEWEAVER_FIXTURES) / "queen5_5.col",
    };
    for (const fs::path &path : samples) {
        SCOPED_TRACE(path.string());
        int n = 0;
        edge_pairs edges;
        read_graph(path, n, edges);
        ASSERT_GT(n, 0);
        run_result got = run_program(dir, {path.string()});
        ASSERT_EQ(got.status, 0);
        auto classes = parse_report(got.out, n);
        ASSERT_TRUE(classes.has_value()) << got.out;
        EXPECT_EQ(check_colouring(n, edges, *classes), "");
        EXPECT_EQ(check_greedy_maximum(n, edges, *classes), "");
    }
}

// Files from everywhere: whatever the bytes, the run ends in a full report
// or in exactly one of the program's own error lines.
TEST_F(Cli, HostileFiles)
{
    std::mt19937 random(55);
    std::string binary(4096, '\0');
    for (char &c : binary)
        c = static_cast<char>(random());
    binary[0] = 'x'; // a word that is no number, whatever follows
    std::string long_line = "3 ";
    while (long_line.size() < 100'000'000)
        long_line += "1 2 2 3 3 2 2 1 ";
    const std::string path3 = "loading data ... done\nNumber of nodes: 3\nSolving problem ... please wait\n\n"
                              "Number of colors: 2\nNodes with common color: 1 3\nNodes with common color: 2\n";
    const std::string too_big = "loading data ... done\nNumber of nodes: 2147483647\nmalloc failed ... exiting!\n"
                                "Cannot initialize problem solver\n";
    struct {
        const char *name;
        std::string file;
        std::string expected; // with prefix set, what the output starts with
        int status;
        bool prefix = false;
    } const cases[] = {
        {"random binary bytes", binary, "loading data ... Invalid data file (graph.txt): line 1: 'x", 255, true},
        {"NUL inside a number", std::string("3\n1 2\0" "2\n", 7), invalid("line 2: '2\\x002' is not a whole number"),
         255},
        {"a million digits", "3\n1 " + std::string(1'000'000, '7') + "\n",
         invalid("line 2: " + std::string(32, '7') + " is out of range"), 255},
        {"100 MB on one line", long_line, path3, 0},
        {"no newline at the end", "3\n1 2\n2 3", path3, 0},
        {"ends in a sign", "3\n1 2\n2 +", invalid("line 3: '+' is not a whole number"), 255},
        {"only signs", "- + -", invalid("line 1: '-' is not a whole number"), 255},
        {"count just inside 32 bits", "-2147483648\n",
         "loading data ... done\nNumber of nodes: -2147483648\nmalloc failed ... exiting!\n"
         "Cannot initialize problem solver\n", 255},
        {"count just outside 32 bits", "-2147483649\n", invalid("line 1: -2147483649 is out of range"), 255},
        {"largest count, one edge", "2147483647\n1 2\n", too_big, 255},
        {"largest count, largest node", "2147483647\n2147483647 1\n", too_big, 255},
        {"Windows line endings", "3\r\n1 2\r\n2 3\r\n", path3, 0},
        {"tabs and form feeds", "3\t1\f2\v2\t3\f", path3, 0},
        {"DIMACS with a return inside a line", "p edge 3 2\r\ne 1\r 2\r\ne 2 3\r\n", path3, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        write("graph.txt", c.file);
        run_result got = run_program(dir, {"graph.txt"});
        if (c.prefix) {
            EXPECT_EQ(got.out.compare(0, c.expected.size(), c.expected), 0) << got.out;
            EXPECT_EQ(std::count(got.out.begin(), got.out.end(), '\n'), 1) << got.out;
        } else
            EXPECT_EQ(got.out, c.expected);
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.err, "");
    }
    fs::remove(dir / "graph.txt");
}

TEST_F(Cli, HostilePaths)
{
    const std::string name = "my graph \xc3\xa9 \xe2\x9c\x93.txt";
    write(name, "2\n1 2\n");
    run_result got = run_program(dir, {name});
    EXPECT_EQ(got.out, "loading data ... done\nNumber of nodes: 2\nSolving problem ... please wait\n\n"
                       "Number of colors: 2\nNodes with common color: 1\nNodes with common color: 2\n");
    EXPECT_EQ(got.status, 0);

    got = run_program(dir, {"no such " + name});
    EXPECT_EQ(got.out, "loading data ... Cannot find data file (no such " + name + ")\n");
    EXPECT_EQ(got.status, 255);
}

// A report that can't be written is a failure, not a success.
TEST_F(Cli, UnwritableOutputFails)
{
    write("graph.txt", "4\n1 2\n2 3\n3 4\n");
    EXPECT_EQ(run_program(dir, {"graph.txt"}, "/dev/full").status, 255);
    EXPECT_EQ(run_program(dir, {}, "/dev/full").status, 255);
    write("graph.txt", "3\n1 1\n");
    EXPECT_EQ(run_program(dir, {"graph.txt"}, "/dev/full").status, 255);
}

#ifdef HUEWEAVER_FAIL_ALLOC_LIB
// Runs the program with every allocation after the first `allowed` failing.
run_result run_with_memory(const fs::path &dir, const std::string &file, long allowed)
{
    setenv("LD_PRELOAD", HUEWEAVER_FAIL_ALLOC_LIB, 1);
    setenv("HUEWEAVER_FAIL_ALLOC_AFTER", std::to_string(allowed).c_str(), 1);
    run_result got = run_program(dir, {file});
    unsetenv("LD_PRELOAD");
    unsetenv("HUEWEAVER_FAIL_ALLOC_AFTER");
    return got;
}

// A random graph of 70 nodes and density 1/4: its first classes go to the
// bitset search with enough vertices for the search to run on several
// threads.
std::string parallel_searched_graph()
{
    return "70\n1 8\n1 13\n1 15\n1 18\n1 19\n1 23\n1 25\n1 27\n1 28\n1 30\n1 31\n1 38\n1 45\n1 46\n1 47\n1 50\n1 59\n1 61\n1 64\n1 68\n1 69\n1 70\n2 4\n2 12\n2 16\n2 18\n2 27\n2 28\n2 29\n2 32\n2 33\n2 37\n2 42\n2 44\n2 47\n2 52\n2 54\n2 67\n3 7\n3 27\n3 47\n3 54\n3 63\n3 64\n3 67\n3 70\n4 6\n4 7\n4 8\n4 10\n4 11\n4 12\n4 17\n4 19\n4 23\n4 26\n4 28\n4 38\n4 46\n4 47\n4 50\n4 55\n5 6\n5 12\n5 17\n5 19\n5 27\n5 38\n5 44\n5 55\n5 58\n5 65\n5 70\n6 9\n6 10\n6 14\n6 19\n6 21\n6 25\n6 28\n6 31\n6 33\n6 34\n6 36\n6 37\n6 41\n6 48\n6 50\n6 61\n6 62\n6 65\n6 68\n6 70\n7 8\n7 10\n7 15\n7 17\n7 18\n7 21\n7 22\n7 26\n7 29\n7 34\n7 45\n7 46\n7 47\n7 48\n7 52\n7 58\n7 59\n7 60\n7 64\n7 67\n7 69\n8 9\n8 17\n8 22\n8 23\n8 24\n8 25\n8 26\n8 35\n8 36\n8 42\n8 43\n8 46\n8 51\n8 52\n8 56\n8 57\n8 58\n8 60\n8 64\n8 65\n8 67\n9 10\n9 12\n9 17\n9 18\n9 29\n9 30\n9 32\n9 36\n9 37\n9 38\n9 39\n9 42\n9 43\n9 45\n9 46\n9 49\n9 67\n9 68\n9 69\n10 13\n10 16\n10 17\n10 18\n10 23\n10 27\n10 31\n10 33\n10 38\n10 49\n10 52\n10 54\n10 59\n10 61\n10 65\n10 67\n11 14\n11 17\n11 18\n11 19\n11 22\n11 30\n11 33\n11 36\n11 54\n11 55\n11 64\n12 15\n12 18\n12 22\n12 24\n12 30\n12 36\n12 41\n12 44\n12 45\n12 58\n12 59\n12 60\n12 63\n12 64\n12 69\n13 20\n13 24\n13 25\n13 26\n13 27\n13 28\n13 30\n13 40\n13 41\n13 42\n13 43\n13 48\n13 52\n13 59\n13 63\n14 22\n14 24\n14 26\n14 28\n14 34\n14 37\n14 40\n14 45\n14 46\n14 50\n14 55\n14 63\n14 64\n15 19\n15 24\n15 30\n15 31\n15 33\n15 37\n15 38\n15 42\n15 43\n15 46\n15 47\n15 53\n15 57\n15 58\n15 65\n15 70\n16 19\n16 25\n16 27\n16 30\n16 42\n16 44\n16 53\n16 57\n16 59\n16 60\n16 62\n17 20\n17 25\n17 26\n17 27\n17 30\n17 31\n17 35\n17 37\n17 41\n17 43\n17 44\n17 46\n17 47\n17 52\n17 55\n17 59\n17 64\n17 65\n17 68\n17 69\n18 19\n18 23\n18 24\n18 30\n18 41\n18 49\n18 52\n18 56\n18 64\n18 65\n18 69\n19 20\n19 25\n19 27\n19 28\n19 31\n19 36\n19 38\n19 40\n19 48\n19 57\n19 58\n20 21\n20 22\n20 25\n20 27\n20 28\n20 29\n20 33\n20 35\n20 39\n20 41\n20 52\n20 56\n20 60\n21 25\n21 27\n21 31\n21 34\n21 35\n21 38\n21 43\n21 45\n21 58\n21 61\n21 62\n21 63\n21 65\n22 23\n22 32\n22 35\n22 36\n22 38\n22 40\n22 41\n22 42\n22 47\n22 51\n22 55\n23 24\n23 29\n23 33\n23 36\n23 38\n23 39\n23 41\n23 42\n23 48\n23 49\n23 50\n23 51\n23 60\n23 64\n23 67\n23 69\n24 26\n24 34\n24 36\n24 40\n24 44\n24 47\n24 49\n24 51\n24 55\n24 58\n24 60\n24 63\n24 69\n24 70\n25 39\n25 46\n25 49\n25 50\n25 53\n25 54\n25 58\n25 60\n25 68\n26 28\n26 37\n26 42\n26 52\n26 55\n26 64\n26 66\n26 70\n27 28\n27 31\n27 33\n27 34\n27 35\n27 38\n27 39\n27 40\n27 47\n27 49\n27 50\n27 53\n27 64\n27 67\n27 68\n27 69\n28 41\n28 42\n28 44\n28 45\n28 47\n28 48\n28 53\n28 55\n28 63\n28 64\n28 67\n29 41\n29 44\n29 45\n29 47\n29 50\n29 52\n29 55\n29 59\n29 60\n29 67\n30 35\n30 48\n30 51\n30 53\n30 66\n31 33\n31 40\n31 57\n31 61\n31 62\n31 67\n32 37\n32 38\n32 39\n32 44\n32 48\n32 51\n32 53\n32 60\n32 63\n32 69\n33 37\n33 41\n33 50\n33 52\n33 53\n33 61\n33 62\n33 63\n33 65\n33 68\n34 35\n34 38\n34 39\n34 44\n34 48\n34 52\n34 53\n34 54\n34 56\n34 62\n35 39\n35 44\n35 47\n35 48\n35 57\n35 59\n35 60\n35 67\n35 68\n35 69\n35 70\n36 44\n36 47\n36 49\n36 67\n36 69\n36 70\n37 41\n37 42\n37 49\n37 51\n37 58\n38 40\n38 41\n38 54\n38 61\n38 62\n38 65\n38 70\n39 41\n39 45\n39 50\n39 55\n39 67\n39 68\n40 50\n40 54\n40 64\n40 66\n40 68\n40 69\n41 45\n41 48\n41 56\n41 60\n41 61\n41 63\n41 64\n41 68\n42 51\n42 52\n42 55\n42 61\n42 69\n43 45\n43 46\n43 53\n43 54\n43 58\n43 62\n43 69\n44 45\n44 46\n44 48\n44 53\n44 54\n44 56\n44 64\n45 51\n45 56\n46 53\n46 54\n46 59\n46 61\n46 62\n46 64\n46 65\n46 67\n47 58\n47 59\n47 62\n47 63\n48 50\n48 52\n48 60\n48 63\n48 68\n49 59\n49 60\n49 62\n49 67\n49 68\n49 70\n50 51\n50 54\n50 57\n50 64\n50 67\n50 68\n51 53\n51 62\n51 63\n51 67\n51 68\n52 54\n52 66\n53 55\n53 63\n53 66\n53 69\n55 60\n55 62\n55 66\n55 69\n56 58\n56 59\n56 61\n56 62\n57 65\n57 68\n58 61\n58 62\n58 63\n59 60\n59 63\n59 64\n59 69\n60 61\n60 62\n61 62\n61 66\n61 67\n61 69\n62 68\n62 69\n64 65\n64 69\n68 69\n";
}

// Memory running out at every allocation in turn, from the first one on,
// until the run gets through: each run ends in one of the program's own
// messages (after a correct start of the report) or in the full report.
TEST_F(Cli, RunningOutOfMemoryAnywhere)
{
    const std::string load_failure = "loading data ... Not enough memory to load data file (graph.txt)\n";
    const std::string init_failure = "malloc failed ... exiting!\nCannot initialize problem solver\n";
    const std::string solve_failure = "Internal Error ... cannot solve problem\n";
    struct {
        const char *name;
        std::string file;
        const char *threads = "1";
        long stride = 1;  // every stride-th allocation is tried
    } const graphs[] = {
        {"enumerated", "6\n1 2\n2 3\n3 4\n4 5\n5 6\n6 1\n1 4\n"},
        {"searched", "20\n1 2\n2 3\n3 4\n4 5\n5 6\n6 7\n7 8\n8 9\n9 10\n10 11\n11 12\n12 13\n13 14\n14 15\n"
                     "15 16\n16 17\n17 18\n18 19\n19 20\n20 1\n1 11\n5 15\n"},
        // A tree the reductions settle, so its classes take the sparse
        // engine's path: matching, pairing and closures.
        {"sparse engine", "16\n1 2\n1 3\n2 4\n2 5\n3 6\n3 7\n4 8\n4 9\n5 10\n6 11\n7 12\n8 13\n9 14\n10 15\n"
                          "12 16\n"},
        {"DIMACS", "c small\np edge 5 5\ne 1 2\ne 2 3\ne 3 4\ne 4 5\ne 5 1\n"},
        // The search on four threads: a failure in any of them must end the
        // run with the same messages. Thousands of allocations, so a sample.
        {"searched on four threads", parallel_searched_graph(), "4", 7},
    };
    std::set<std::string> endings;
    for (const auto &g : graphs) {
        SCOPED_TRACE(g.name);
        setenv("HUEWEAVER_THREADS", g.threads, 1);
        write("graph.txt", g.file);
        const run_result full = run_program(dir, {"graph.txt"});
        ASSERT_EQ(full.status, 0);
        const std::string loaded = full.out.substr(0, full.out.find("Solving"));
        const std::string solving = full.out.substr(0, full.out.find("\n\n") + 1);
        long allowed = 0;
        for (; allowed < 100000; allowed += g.stride) {
            SCOPED_TRACE("allocations allowed: " + std::to_string(allowed));
            run_result got = run_with_memory(dir, "graph.txt", allowed);
            if (got.status == 0) {
                EXPECT_EQ(got.out, full.out);
                break;
            }
            ASSERT_EQ(got.status, 255) << got.out << got.err;
            EXPECT_EQ(got.err, "");
            if (got.out == "loading data ... " + load_failure.substr(17))
                endings.insert("load");
            else if (got.out == loaded + init_failure || got.out == solving + init_failure)
                endings.insert(got.out == loaded + init_failure ? "set-up" : "enumeration");
            else if (got.out == solving + solve_failure)
                endings.insert("selection");
            else
                ADD_FAILURE() << "unexpected output:\n" << got.out;
        }
        EXPECT_LT(allowed, 100000);
        unsetenv("HUEWEAVER_THREADS");
    }
    EXPECT_EQ(endings, (std::set<std::string>{"load", "set-up", "enumeration", "selection"}));
}
#endif

} // namespace
