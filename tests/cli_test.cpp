// The program as a user runs it: arguments and file contents in, the exact
// output and exit status out.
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
// address_space, when not 0, is the run's RLIMIT_AS in bytes.
run_result run_program(const fs::path &dir, const std::vector<std::string> &args, const char *stdout_path = nullptr,
                       const input &stdin_from = {}, rlim_t address_space = 0)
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
        int in = stdin_from.from == input::piped ? pipe_ends[0]
            : stdin_from.from == input::opened   ? open(stdin_from.text.c_str(), O_RDONLY)
                                                 : open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || in < 0)
            _exit(121);
        dup2(out, 1);
        dup2(err, 2);
        dup2(in, 0);
        if (stdin_from.from == input::closed)
            close(0);
        const rlimit limit{address_space, address_space};
        if (address_space != 0 && setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(123);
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
const std::string path4_report = loaded4 +
    "Number of colors: 3\nNodes with common color: 1 4\n"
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
    {"a path that looks like an option",
     {"./-h"},
     std::nullopt,
     "loading data ... Cannot find data file (./-h)\n",
     255},
    {"an unknown option is a path",
     {"--colour"},
     std::nullopt,
     "loading data ... Cannot find data file (--colour)\n",
     255},

    // --format NAME (or --format=NAME) before the path; checked before
    // anything else is.
    {"--format before the path", {"--format", "pace", "graph.txt"}, "p td 4 3\n1 2\n2 3\n3 4\n", path4_report, 0},
    {"--format=NAME", {"--format=plain", "graph.txt"}, path4, path4_report, 0},
    {"--format edges on a file without comments",
     {"--format", "edges", "graph.txt"},
     "1 2\n2 3\n3 4\n",
     path4_report,
     0},
    {"--format plain on an edge list",
     {"--format", "plain", "graph.txt"},
     "# a path\n1 2\n",
     invalid("line 1: '#' is not a whole number"),
     255},
    {"--format dimacs on a PACE file",
     {"--format", "dimacs", "graph.txt"},
     "p td 4 3\n1 2\n",
     invalid("line 1: unknown format 'td' on 'p' line"),
     255},
    {"--format from standard input",
     {"--format=edges", "-"},
     std::nullopt,
     path4_report,
     0,
     {input::piped, "1 2\n2 3\n3 4\n"}},
    {"--format without a value",
     {"--format"},
     std::nullopt,
     "Missing value after --format: one of plain, dimacs, pace, metis, edges, mtx\n",
     255},
    {"--format= without a value",
     {"--format=", "graph.txt"},
     path4,
     "Missing value after --format: one of plain, dimacs, pace, metis, edges, mtx\n",
     255},
    {"--format with an unknown name",
     {"--format", "col", "graph.txt"},
     path4,
     "Invalid --format (col): not one of plain, dimacs, pace, metis, edges, mtx\n",
     255},
    {"--format name in capitals",
     {"--format=PACE", "missing.txt"},
     std::nullopt,
     "Invalid --format (PACE): not one of plain, dimacs, pace, metis, edges, mtx\n",
     255},
    {"--format checked before the thread count",
     {"--format", "csv", "graph.txt"},
     path4,
     "Invalid --format (csv): not one of plain, dimacs, pace, metis, edges, mtx\n",
     255,
     {},
     "0"},
    {"--format without a path", {"--format", "pace"}, std::nullopt, help, 0},
    {"--format with two paths", {"--format", "pace", "graph.txt", "graph.txt"}, path4, help, 0},
    {"--format after the path", {"graph.txt", "--format", "pace"}, path4, help, 0},
    {"-h after --format is a path",
     {"--format", "plain", "-h"},
     std::nullopt,
     "loading data ... Cannot find data file (-h)\n",
     255},
    {"--version after --format is a path",
     {"--format=mtx", "--version"},
     std::nullopt,
     "loading data ... Cannot find data file (--version)\n",
     255},
    {"a longer word is a path",
     {"--formats"},
     std::nullopt,
     "loading data ... Cannot find data file (--formats)\n",
     255},

    // Standard input as the graph file.
    {"stdin piped", {"-"}, std::nullopt, path4_report, 0, {input::piped, path4}},
    {"stdin piped DIMACS", {"-"}, std::nullopt, path4_report, 0, {input::piped, path4_dimacs}},
    {"stdin from a file", {"-"}, path4, path4_report, 0, {input::opened, "graph.txt"}},
    {"stdin empty", {"-"}, std::nullopt, invalid("no node count", "-"), 255, {input::piped, ""}},
    {"stdin /dev/null", {"-"}, std::nullopt, invalid("no node count", "-"), 255},
    {"stdin invalid",
     {"-"},
     std::nullopt,
     invalid("line 3: node 5 is not in 1..4", "-"),
     255,
     {input::piped, "4\n1 2\n2 5\n"}},
    {"stdin a directory",
     {"-"},
     std::nullopt,
     "loading data ... Cannot read data file (-)\n",
     255,
     {input::opened, "."}},
    {"stdin closed", {"-"}, std::nullopt, "loading data ... Cannot find data file (-)\n", 255, {input::closed}},
    {"a file named -",
     {"./-"},
     std::nullopt,
     "loading data ... Cannot find data file (./-)\n",
     255,
     {input::piped, path4}},

    // HUEWEAVER_THREADS: any whole number of at least 1, the same report;
    // anything else refused before the file is even opened.
    {"one thread", {"graph.txt"}, path4, path4_report, 0, {}, "1"},
    {"more threads than cores", {"graph.txt"}, path4, path4_report, 0, {}, "16"},
    {"more threads than allowed", {"graph.txt"}, path4, path4_report, 0, {}, "99999999999999999999"},
    {"no threads",
     {"missing.txt"},
     std::nullopt,
     "Invalid HUEWEAVER_THREADS (0): not a whole number of at least 1\n",
     255,
     {},
     "0"},
    {"threads not a number",
     {"missing.txt"},
     std::nullopt,
     "Invalid HUEWEAVER_THREADS (two): not a whole number of at least 1\n",
     255,
     {},
     "two"},
    {"negative threads",
     {"graph.txt"},
     path4,
     "Invalid HUEWEAVER_THREADS (-2): not a whole number of at least 1\n",
     255,
     {},
     "-2"},
    {"fractional threads",
     {"graph.txt"},
     path4,
     "Invalid HUEWEAVER_THREADS (1.5): not a whole number of at least 1\n",
     255,
     {},
     "1.5"},
    {"empty threads",
     {"graph.txt"},
     path4,
     "Invalid HUEWEAVER_THREADS (): not a whole number of at least 1\n",
     255,
     {},
     ""},
    {"threads ignored for help", {"--help"}, std::nullopt, help, 0, {}, "zero"},

    // Reports.
    {"path", {"graph.txt"}, path4, path4_report, 0},
    {"repeated pairs dropped",
     {"graph.txt"},
     "4\n1 2\n2 1\n1 2\n2 3\n3 2\n3 4\n",
     loaded4 +
         "Number of colors: 3\nNodes with common color: 1 4\nNodes with common color: 2\n"
         "Nodes with common color: 3\n",
     0},
    {"self-loop",
     {"graph.txt"},
     "3\n1 2\n3 3\n",
     "loading data ... done\nNumber of nodes: 3\nSolving problem ... please wait\n"
     "Internal Error ... cannot solve problem\n",
     255},
    {"only a self-loop",
     {"graph.txt"},
     "1\n1 1\n",
     "loading data ... done\nNumber of nodes: 1\nSolving problem ... please wait\n"
     "Internal Error ... cannot solve problem\n",
     255},
    {"no nodes",
     {"graph.txt"},
     "0\n",
     "loading data ... done\nNumber of nodes: 0\nSolving problem ... please wait\n\nNumber of colors: 0\n",
     0},
    {"no edges",
     {"graph.txt"},
     "3\n",
     "loading data ... done\nNumber of nodes: 3\nSolving problem ... please wait\n\nNumber of colors: 1\n"
     "Nodes with common color: 1 2 3\n",
     0},
    {"count without newline",
     {"graph.txt"},
     "1",
     "loading data ... done\nNumber of nodes: 1\nSolving problem ... please wait\n\nNumber of colors: 1\n"
     "Nodes with common color: 1\n",
     0},
    {"negative count",
     {"graph.txt"},
     "-1\n1 2\n",
     "loading data ... done\nNumber of nodes: -1\nmalloc failed ... exiting!\nCannot initialize problem solver\n",
     255},

    // Files that are not graphs.
    {"empty file", {"graph.txt"}, "", invalid("no node count"), 255},
    {"only whitespace", {"graph.txt"}, " \n\t\n", invalid("no node count"), 255},
    {"letter", {"graph.txt"}, "3\n1 2\nx 3\n", invalid("line 3: 'x' is not a whole number"), 255},
    {"decimal point", {"graph.txt"}, "1.5\n", invalid("line 1: '1.5' is not a whole number"), 255},
    {"comment mark", {"graph.txt"}, "3\n# edges\n1 2\n", invalid("line 2: '#' is not a whole number"), 255},
    {"digits then letter", {"graph.txt"}, "3\n2a 1\n", invalid("line 2: '2a' is not a whole number"), 255},
    {"lone sign", {"graph.txt"}, "3\n- 1\n", invalid("line 2: '-' is not a whole number"), 255},
    {"control byte", {"graph.txt"}, "3\n1 \x01\xff\n", invalid("line 2: '\\x01\\xFF' is not a whole number"), 255},
    {"long word",
     {"graph.txt"},
     "3\n" + std::string(40, 'a') + "\n",
     invalid("line 2: '" + std::string(32, 'a') + "' is not a whole number"),
     255},
    {"count out of range", {"graph.txt"}, "2147483648\n", invalid("line 1: 2147483648 is out of range"), 255},
    {"endpoint out of range",
     {"graph.txt"},
     "3\n1\n-2147483649\n",
     invalid("line 3: -2147483649 is out of range"),
     255},
    {"lone endpoint", {"graph.txt"}, "5\n1 2\n5\n", invalid("line 3: edge has only one node"), 255},
    {"endpoint above n", {"graph.txt"}, "3\n1 2\n2 4\n", invalid("line 3: node 4 is not in 1..3"), 255},
    {"endpoint zero", {"graph.txt"}, "3\n0 1\n", invalid("line 2: node 0 is not in 1..3"), 255},
    {"endpoint negative", {"graph.txt"}, "3\n1\n\n-1\n", invalid("line 4: node -1 is not in 1..3"), 255},
    {"pair with no nodes", {"graph.txt"}, "0\n1 1\n", invalid("line 2: node 1 is not in 1..0"), 255},

    // DIMACS edge files.
    {"dimacs self-loop",
     {"graph.txt"},
     "p edge 2 1\ne 2 2\n",
     "loading data ... done\nNumber of nodes: 2\nSolving problem ... please wait\n"
     "Internal Error ... cannot solve problem\n",
     255},
    {"dimacs edge before p",
     {"graph.txt"},
     "c x\ne 1 2\np edge 2 1\n",
     invalid("line 2: edge before the 'p' line"),
     255},
    {"dimacs second p", {"graph.txt"}, "p edge 2 1\ne 1 2\np edge 2 1\n", invalid("line 3: second 'p' line"), 255},
    {"dimacs unknown line", {"graph.txt"}, "p edge 2 1\nx 1 2\n", invalid("line 2: unknown line type 'x'"), 255},
    {"dimacs unknown format",
     {"graph.txt"},
     "p graph 2 1\n",
     invalid("line 1: unknown format 'graph' on 'p' line"),
     255},
    {"dimacs missing p field", {"graph.txt"}, "p edge 2\ne 1 2\n", invalid("line 1: missing field on 'p' line"), 255},
    {"dimacs missing e field",
     {"graph.txt"},
     "p edge 2 1\ne 1\ne 1 2\n",
     invalid("line 2: missing field on 'e' line"),
     255},
    {"dimacs non-numeric count", {"graph.txt"}, "p edge two 1\n", invalid("line 1: 'two' is not a whole number"), 255},
    {"dimacs non-numeric node",
     {"graph.txt"},
     "p edge 2 1\ne 1 b\n",
     invalid("line 2: 'b' is not a whole number"),
     255},
    {"dimacs node outside", {"graph.txt"}, "p edge 2 1\ne 1 3\n", invalid("line 2: node 3 is not in 1..2"), 255},
    {"dimacs extra field", {"graph.txt"}, "p edge 3 1\ne 1 2 3\n", invalid("line 2: extra field '3' on 'e' line"), 255},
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

// A graph written in one of the formats the program reads.
struct graph_writer {
    const char *name;
    const char *file_name;            // the file's name (before a compression suffix)
    std::vector<std::string> options; // the arguments before the path
    bool needs_edges_for_nodes;       // nodes on no edge don't exist in it
    bool keeps_self_loops;
    std::string (*write)(int n, const edge_pairs &edges);
};

// The node's id in the edge lists written here: far apart, large, and in the
// nodes' order, so that the report lists the same classes in the same order.
unsigned long long edge_list_id(int k) { return 1000003ULL * static_cast<unsigned long long>(k) + 17; }

// The distinct pairs of edges, smaller endpoint first, in order.
edge_pairs distinct_pairs(const edge_pairs &edges)
{
    std::set<std::pair<int, int>> seen;
    edge_pairs out;
    for (auto [a, b] : edges)
        if (seen.insert({std::min(a, b), std::max(a, b)}).second)
            out.emplace_back(std::min(a, b), std::max(a, b));
    return out;
}

// Each node's neighbours in a METIS file: both directions, a self-loop once.
std::vector<std::vector<int>> adjacency(int n, const edge_pairs &edges)
{
    std::vector<std::vector<int>> lists(static_cast<size_t>(n) + 1);
    for (auto [a, b] : distinct_pairs(edges)) {
        lists[static_cast<size_t>(a)].push_back(b);
        if (a != b)
            lists[static_cast<size_t>(b)].push_back(a);
    }
    return lists;
}

const graph_writer graph_writers[] = {
    {"plain",
     "graph.txt",
     {},
     false,
     true,
     [](int n, const edge_pairs &edges) {
         std::string out = std::to_string(n) + "\n";
         for (auto [a, b] : edges)
             out += std::to_string(a) + " " + std::to_string(b) + "\n";
         return out;
     }},
    {"DIMACS",
     "graph.col",
     {},
     false,
     true,
     [](int n, const edge_pairs &edges) {
         std::string out = "c a graph\np edge " + std::to_string(n) + " " + std::to_string(edges.size()) + "\n";
         for (auto [a, b] : edges)
             out += "e " + std::to_string(a) + " " + std::to_string(b) + "\n";
         return out;
     }},
    {"PACE",
     "graph.gr",
     {},
     false,
     true,
     [](int n, const edge_pairs &edges) {
         std::string out = "c a graph\np td " + std::to_string(n) + " " + std::to_string(edges.size()) + "\n";
         for (auto [a, b] : edges)
             out += std::to_string(a) + " " + std::to_string(b) + "\nc between\n";
         return out;
     }},
    {"road arcs",
     "graph.gr",
     {},
     false,
     true,
     [](int n, const edge_pairs &edges) {
         std::string out = "p sp " + std::to_string(n) + " " + std::to_string(2 * edges.size()) + "\n";
         for (auto [a, b] : edges)
             out += "a " + std::to_string(a) + " " + std::to_string(b) + " 7\na " + std::to_string(b) + " " +
                 std::to_string(a) + " 9\n";
         return out;
     }},
    {"METIS by name",
     "graph.graph",
     {},
     false,
     true,
     [](int n, const edge_pairs &edges) {
         std::string out =
             "% a graph\n" + std::to_string(n) + " " + std::to_string(distinct_pairs(edges).size()) + "\n";
         const auto lists = adjacency(n, edges);
         for (int i = 1; i <= n; ++i) {
             for (int j : lists[static_cast<size_t>(i)])
                 out += std::to_string(j) + " ";
             out += "\n";
         }
         return out;
     }},
    {"METIS with weights, asked for",
     "graph.txt",
     {"--format", "metis"},
     false,
     true,
     [](int n, const edge_pairs &edges) {
         std::string out = std::to_string(n) + " " + std::to_string(distinct_pairs(edges).size()) + " 111 2\n";
         const auto lists = adjacency(n, edges);
         for (int i = 1; i <= n; ++i) {
             out += "1 5 6";
             for (int j : lists[static_cast<size_t>(i)]) {
                 out += '\t';
                 out += std::to_string(j);
                 out += " 3";
             }
             out += "\r\n% between\n";
         }
         return out;
     }},
    {"edge list",
     "graph.txt",
     {},
     true,
     true,
     [](int, const edge_pairs &edges) {
         std::string out = "# a graph\n# FromNodeId\tToNodeId\n";
         for (auto [a, b] : edges)
             out += std::to_string(edge_list_id(a)) + "\t" + std::to_string(edge_list_id(b)) + "\n";
         return out;
     }},
    {"Matrix Market, symmetric",
     "graph.mtx",
     {},
     false,
     false,
     [](int n, const edge_pairs &edges) {
         const edge_pairs pairs = distinct_pairs(edges);
         std::string out = "%%MatrixMarket matrix coordinate pattern symmetric\n% a graph\n" + std::to_string(n) + " " +
             std::to_string(n) + " " + std::to_string(pairs.size()) + "\n";
         for (auto [a, b] : pairs)
             out += std::to_string(b) + " " + std::to_string(a) + "\n";
         return out;
     }},
    {"Matrix Market, general with a diagonal",
     "graph.mtx",
     {},
     false,
     false,
     [](int n, const edge_pairs &edges) {
         std::string entries;
         size_t count = 0;
         for (auto [a, b] : edges) {
             entries += std::to_string(a) + " " + std::to_string(b) + " 1.5\n" + std::to_string(b) + " " +
                 std::to_string(a) + " -2\n";
             count += 2;
         }
         for (int i = 1; i <= n; i += 2, ++count)
             entries += std::to_string(i) + " " + std::to_string(i) + " 0\n";
         return "%%MatrixMarket matrix coordinate real general\n" + std::to_string(n) + " " + std::to_string(n) + " " +
             std::to_string(count) + "\n" + entries;
     }},
};

// A report of an edge list written with edge_list_id, with each id in the
// class lines turned back into its node number.
std::string ids_to_numbers(const std::string &report)
{
    std::istringstream lines(report);
    std::string out;
    const std::string prefix = "Nodes with common color:";
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            std::istringstream ids(line.substr(prefix.size()));
            line = prefix;
            for (unsigned long long id; ids >> id;) {
                line += ' ';
                line += std::to_string((id - 17) / 1000003);
            }
        }
        out += line + "\n";
    }
    return out;
}

// The same graph written in every format gives the report of the plain
// file, byte for byte (an edge list's with its ids for node numbers); so do
// the files compressed each way (for two of the graphs: the enumeration's
// report and the engine's), and a compressed file on standard input.
TEST_F(Cli, EveryFormatReportsAlike)
{
    std::mt19937 random(2468);
    edge_pairs random_edges;
    for (int a = 1; a <= 20; ++a)
        for (int b = a + 1; b <= 20; ++b)
            if (random() % 100 < 25)
                random_edges.emplace_back(b, a);
    for (int k = 1; k <= 20; ++k)
        random_edges.emplace_back(k, k % 20 + 1);
    struct {
        const char *name;
        int n;
        edge_pairs edges;
        bool packed_too = false; // also compressed each way
    } const graphs[] = {
        {"path", 4, {{1, 2}, {2, 3}, {3, 4}}, true},
        {"repeats both ways", 5, {{1, 2}, {2, 1}, {2, 3}, {3, 2}, {4, 5}, {1, 2}}},
        {"no edges", 3, {}},
        {"no nodes", 0, {}},
        {"self-loop", 3, {{1, 2}, {3, 3}}},
        {"wheel", 7, {{1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 2}}},
        {"isolated node in the middle", 5, {{1, 2}, {4, 5}, {2, 4}}},
        {"random, 20 nodes", 20, random_edges, true},
    };
    for (const auto &g : graphs) {
        SCOPED_TRACE(g.name);
        write("reference.txt", graph_writers[0].write(g.n, g.edges));
        const run_result reference = run_program(dir, {"reference.txt"});
        std::set<int> on_edges;
        bool self_loop = false;
        for (auto [a, b] : g.edges) {
            on_edges.insert(a);
            on_edges.insert(b);
            self_loop = self_loop || a == b;
        }
        for (const graph_writer &writer : graph_writers) {
            if ((writer.needs_edges_for_nodes && static_cast<int>(on_edges.size()) != g.n) ||
                (!writer.keeps_self_loops && self_loop))
                continue;
            SCOPED_TRACE(writer.name);
            const std::string text = writer.write(g.n, g.edges);
            for (packing kind : {packing::none, packing::gzip, packing::xz, packing::bzip2}) {
                if (kind != packing::none && !g.packed_too)
                    continue;
                SCOPED_TRACE(packing_name(kind));
                const std::string name = std::string(writer.file_name) + packing_suffix(kind);
                write(name, pack(text, kind));
                std::vector<std::string> args = writer.options;
                args.push_back(name);
                run_result got = run_program(dir, args);
                if (writer.needs_edges_for_nodes)
                    got.out = ids_to_numbers(got.out);
                EXPECT_EQ(got.out, reference.out);
                EXPECT_EQ(got.status, reference.status);
                fs::remove(dir / name);
            }
        }
        const std::string packed = pack(graph_writers[2].write(g.n, g.edges), packing::xz);
        const run_result piped = run_program(dir, {"-"}, nullptr, {input::piped, packed});
        EXPECT_EQ(piped.out, reference.out);
    }
}

// Files the new readers refuse: exactly one line, naming the file and the
// line where there is one, and status 255.
TEST_F(Cli, MalformedFilesOfEveryFormat)
{
    const std::string mm = "%%MatrixMarket matrix coordinate ";
    const std::string packed = pack("# a graph\n1 2\n2 3\n", packing::gzip);
    std::string random_bytes(300, '\0');
    std::mt19937 random(99);
    for (char &c : random_bytes)
        c = static_cast<char>(random());
    struct {
        const char *name;
        std::vector<std::string> options; // before the path
        const char *file_name;
        std::string file;
        std::string reason;
    } const cases[] = {
        // PACE and road graphs.
        {"PACE node above N", {}, "g.gr", "p td 3 2\n1 2\n2 4\n", "line 3: node 4 is not in 1..3"},
        {"PACE node zero", {}, "g.gr", "c x\np tw 3 2\n0 2\n", "line 3: node 0 is not in 1..3"},
        {"PACE extra field", {}, "g.gr", "p td 3 2\n1 2 3\n", "line 2: extra field '3' on edge line"},
        {"PACE lone node", {}, "g.gr", "p td 3 2\n1\n", "line 2: edge has only one node"},
        {"PACE word for a node", {}, "g.gr", "p td 3 2\n1 x\n", "line 2: 'x' is not a whole number"},
        {"PACE malformed first node", {}, "g.gr", "p td 3 2\n1x 2\n", "line 2: '1x' is not a whole number"},
        {"PACE node beyond 32 bits", {}, "g.gr", "p td 3 2\n4294967296 2\n", "line 2: 4294967296 is out of range"},
        {"PACE with an e line", {}, "g.gr", "p td 3 2\ne 1 2\n", "line 2: unknown line type 'e'"},
        {"PACE second p line", {}, "g.gr", "p td 3 2\n1 2\np td 3 2\n", "line 3: second 'p' line"},
        {"PACE negative count", {}, "g.gr", "p td -1 0\n", "line 1: node count -1 is negative"},
        {"PACE missing count", {}, "g.gr", "p td 3\n", "line 1: missing field on 'p' line"},
        {"PACE edge before the p line",
         {"--format", "pace"},
         "g.txt",
         "c x\n1 2\n",
         "line 2: edge before the 'p' line"},
        {"PACE asked for, DIMACS given",
         {"--format", "pace"},
         "g.txt",
         "p edge 3 1\n",
         "line 1: unknown format 'edge' on 'p' line"},
        {"road arc missing weight", {}, "g.gr", "p sp 3 1\na 1 2\n", "line 2: missing field on 'a' line"},
        {"road arc word for weight", {}, "g.gr", "p sp 3 1\na 1 2 x\n", "line 2: 'x' is not a whole number"},
        {"road arc extra field", {}, "g.gr", "p sp 3 1\na 1 2 3 4\n", "line 2: extra field '4' on 'a' line"},
        {"road arc node above N", {}, "g.gr", "p sp 3 1\na 1 5 3\n", "line 2: node 5 is not in 1..3"},
        {"road file with a bare edge", {}, "g.gr", "p sp 3 1\n1 2\n", "line 2: unknown line type '1'"},
        // METIS.
        {"METIS empty", {}, "g.graph", "", "no header line"},
        {"METIS only comments", {}, "g.graph", "% nothing\n\n", "no header line"},
        {"METIS word for N", {}, "g.graph", "x 1\n", "line 1: 'x' is not a whole number"},
        {"METIS no M", {}, "g.graph", "% c\n3\n", "line 2: missing field on the header line"},
        {"METIS negative N", {}, "g.graph", "-3 1\n", "line 1: node count -3 is negative"},
        {"METIS negative M", {}, "g.graph", "3 -1\n", "line 1: edge count -1 is negative"},
        {"METIS format digit", {}, "g.graph", "3 2 2\n", "line 1: unknown METIS format '2'"},
        {"METIS format too long", {}, "g.graph", "3 2 1000\n", "line 1: unknown METIS format '1000'"},
        {"METIS no vertex weights", {}, "g.graph", "3 2 10 0\n", "line 1: vertex weight count 0 is not at least 1"},
        {"METIS extra header field", {}, "g.graph", "3 2 10 1 5\n", "line 1: extra field '5' on the header line"},
        {"METIS too few lines", {}, "g.graph", "3 2\n2\n1 3\n", "the file ends after 2 of the 3 node lines"},
        {"METIS too few lines, last one blank",
         {},
         "g.graph",
         "3 1\n2\n1",
         "the file ends after 2 of the 3 node lines"},
        {"METIS too many lines", {}, "g.graph", "2 1\n2\n1\n\n1\n", "line 5: more node lines than the 2 of the header"},
        {"METIS neighbour above N", {}, "g.graph", "2 1\n3\n1\n", "line 2: node 3 is not in 1..2"},
        {"METIS listed from below only",
         {},
         "g.graph",
         "3 2\n2 3\n1\n\n",
         "line 2: node 1 lists 3, but node 3 does not list 1"},
        {"METIS listed from above only",
         {},
         "g.graph",
         "3 2\n2\n1 3\n1\n",
         "line 4: node 3 lists 1, but node 1 does not list 3"},
        {"METIS asymmetry before a bad line",
         {},
         "g.graph",
         "3 2\n2\n1 3\n1 x\n",
         "line 4: node 3 lists 1, but node 1 does not list 3"},
        {"METIS edge count",
         {},
         "g.graph",
         "% c\n3 3\n2\n1 3\n2\n",
         "line 2: the header says 3 edges, the node lines give 2"},
        {"METIS missing edge weight", {}, "g.graph", "2 1 1\n2\n1 5\n", "line 2: missing edge weight"},
        {"METIS missing vertex weight", {}, "g.graph", "2 1 10\n\n7 1\n", "line 2: missing vertex weight"},
        {"METIS missing vertex size", {}, "g.graph", "2 0 100\n\n\n", "line 2: missing vertex size"},
        {"METIS word for a weight", {}, "g.graph", "2 1 1\n2 x\n1 5\n", "line 2: 'x' is not a whole number"},
        {"METIS asked for",
         {"--format=metis"},
         "g.txt",
         "2 1\n2\n2\n",
         "line 2: node 1 lists 2, but node 2 does not list 1"},
        // Edge lists.
        {"edge list negative id", {}, "g.txt", "# x\n1 -2\n", "line 2: node -2 is negative"},
        {"edge list id beyond 2^63 - 1",
         {},
         "g.txt",
         "# x\n1 9223372036854775808\n",
         "line 2: 9223372036854775808 is out of range"},
        {"edge list third column", {}, "g.txt", "% x\n1 2 3\n", "line 2: extra field '3' on edge line"},
        {"edge list comment after a pair", {}, "g.txt", "# x\n1 2 # y\n", "line 2: extra field '#' on edge line"},
        {"edge list lone id", {}, "g.txt", "# x\n1 2\n1\n", "line 3: edge has only one node"},
        {"edge list decimal id", {}, "g.txt", "# x\n1 2.5\n", "line 2: '2.5' is not a whole number"},
        // Matrix Market.
        {"MM array",
         {},
         "g.mtx",
         "%%MatrixMarket matrix array real general\n",
         "line 1: 'array' matrices can't be read (only coordinate)"},
        {"MM complex",
         {},
         "g.mtx",
         mm + "complex general\n",
         "line 1: 'complex' matrices can't be read (only pattern, real, integer)"},
        {"MM hermitian",
         {},
         "g.mtx",
         mm + "real hermitian\n",
         "line 1: 'hermitian' matrices can't be read (only general, symmetric, skew-symmetric)"},
        {"MM vector",
         {},
         "g.mtx",
         "%%MatrixMarket vector coordinate real general\n",
         "line 1: 'vector' objects can't be read (only matrix)"},
        {"MM unknown word",
         {},
         "g.mtx",
         mm + "real sideways\n",
         "line 1: unknown word 'sideways' on the %%MatrixMarket line"},
        {"MM short header", {}, "g.mtx", mm + "real\n", "line 1: missing field on the %%MatrixMarket line"},
        {"MM long header", {}, "g.mtx", mm + "real general x\n", "line 1: extra field 'x' on the %%MatrixMarket line"},
        {"MM not square",
         {},
         "g.mtx",
         mm + "pattern general\n3 4 1\n1 2\n",
         "line 2: the matrix is not square (3 rows, 4 columns)"},
        {"MM no size line", {}, "g.mtx", mm + "pattern general\n% c\n", "no size line"},
        {"MM negative size", {}, "g.mtx", mm + "pattern general\n3 -3 1\n", "line 2: column count -3 is negative"},
        {"MM short size line", {}, "g.mtx", mm + "pattern general\n3 3\n", "line 2: missing field on the size line"},
        {"MM too few entries",
         {},
         "g.mtx",
         mm + "pattern general\n3 3 2\n1 2\n",
         "the file ends after 1 of the 2 entries"},
        {"MM too many entries",
         {},
         "g.mtx",
         mm + "pattern general\n3 3 1\n1 2\n2 3\n",
         "line 4: more entries than the 1 of the size line"},
        {"MM entry without value",
         {},
         "g.mtx",
         mm + "real general\n3 3 1\n1 2\n",
         "line 3: missing field on an entry line"},
        {"MM pattern entry with value",
         {},
         "g.mtx",
         mm + "pattern general\n3 3 1\n1 2 5\n",
         "line 3: extra field '5' on an entry line"},
        {"MM row zero", {}, "g.mtx", mm + "pattern general\n3 3 1\n0 2\n", "line 3: node 0 is not in 1..3"},
        {"MM asked for, none given", {"--format", "mtx"}, "g.txt", "3 3 1\n", "line 1: no %%MatrixMarket line"},
        // Compression.
        {"gzip cut short", {}, "g.txt", packed.substr(0, packed.size() - 3), "truncated gzip data"},
        {"gzip then garbage", {}, "g.txt", packed + "garbage after it", "corrupt gzip data"},
        {"gzip magic then garbage", {}, "g.txt", "\x1f\x8bgarbage", "corrupt gzip data"},
        {"xz magic then garbage",
         {},
         "g.txt",
         std::string("\xfd"
                     "7zXZ\0garbage after the magic",
                     27),
         "corrupt xz data"},
        {"bzip2 magic then garbage", {}, "g.txt", "BZh9garbage after the magic", "corrupt bzip2 data"},
        {"bzip2 magic alone", {}, "g.txt", "BZh9", "truncated bzip2 data"},
        {"random bytes after the gzip magic", {}, "g.txt", "\x1f\x8b\x08" + random_bytes, "corrupt gzip data"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        write(c.file_name, c.file);
        std::vector<std::string> args = c.options;
        args.push_back(c.file_name);
        const run_result got = run_program(dir, args);
        EXPECT_EQ(got.out, invalid(c.reason, c.file_name));
        EXPECT_EQ(got.status, 255);
        EXPECT_EQ(got.err, "");
        fs::remove(dir / c.file_name);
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
        fs::path(HUEWEAVER_EXAMPLES) / "path.txt",     fs::path(HUEWEAVER_EXAMPLES) / "cycle5.txt",
        fs::path(HUEWEAVER_EXAMPLES) / "petersen.txt", fs::path(HUEWEAVER_EXAMPLES) / "queen5_5.txt",
        fs::path(HUEWEAVER_FIXTURES) / "myciel3.col",  fs::path(HUEWEAVER_FIXTURES) / "queen5_5.col",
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

// A published PACE graph (`.gr.xz`) read by the test itself, through
// liblzma and its own reading of the `p td` layout, as ground truth for the
// checkers. False when the file is not there or not whole.
bool read_pace_xz(const fs::path &path, int &n, edge_pairs &edges)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    const std::string packed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_stream_decoder(&stream, UINT64_MAX, LZMA_CONCATENATED) != LZMA_OK)
        return false;
    stream.next_in = reinterpret_cast<const std::uint8_t *>(packed.data());
    stream.avail_in = packed.size();
    std::string text;
    std::vector<char> block(1 << 16);
    lzma_ret status = LZMA_OK;
    while (status == LZMA_OK) {
        stream.next_out = reinterpret_cast<std::uint8_t *>(block.data());
        stream.avail_out = block.size();
        status = lzma_code(&stream, LZMA_FINISH);
        text.append(block.data(), block.size() - stream.avail_out);
    }
    lzma_end(&stream);
    if (status != LZMA_STREAM_END)
        return false;
    std::istringstream lines(text);
    n = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first == "c")
            continue;
        if (first == "p") {
            std::string format;
            words >> format >> n;
            continue;
        }
        int b = 0;
        words >> b;
        edges.emplace_back(std::stoi(first), b);
    }
    return n > 0;
}

// Published PACE 2019 graphs that the program colours within a second, read
// as they come (xz): every class independent, the classes disjoint and
// covering, and the first class the published independence number (the
// README of the shared graphs). The later classes' maximality is checked on
// small graphs elsewhere; here it would need an exact solver of the test's
// own. Skipped where the shared graphs are not kept.
TEST_F(Cli, PublishedPaceGraphsGetTheirPublishedFirstClass)
{
    const struct {
        const char *name;
        int nodes;
        int alpha;
    } graphs[] = {{"vc-exact_001", 6160, 3574},
                  {"vc-exact_003", 60541, 48351},
                  {"vc-exact_007", 8794, 4397},
                  {"vc-exact_021", 24765, 19655}};
    std::string place;
    std::istringstream places(HUEWEAVER_REAL_GRAPHS);
    for (std::string p; std::getline(places, p, ':') && place.empty();)
        if (fs::exists(fs::path(p) / "pace2019"))
            place = p;
    if (place.empty())
        GTEST_SKIP() << "the shared PACE graphs are not here";
    for (const auto &g : graphs) {
        SCOPED_TRACE(g.name);
        const fs::path path = fs::path(place) / "pace2019" / (std::string(g.name) + ".gr.xz");
        int n = 0;
        edge_pairs edges;
        ASSERT_TRUE(read_pace_xz(path, n, edges));
        ASSERT_EQ(n, g.nodes);
        run_result got = run_program(dir, {path.string()});
        ASSERT_EQ(got.status, 0) << got.out;
        auto classes = parse_report(got.out, n);
        ASSERT_TRUE(classes.has_value()) << got.out.substr(0, 200);
        EXPECT_EQ(check_colouring(n, edges, *classes), "");
        ASSERT_FALSE(classes->empty());
        EXPECT_EQ(static_cast<int>(classes->front().size()), g.alpha);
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
        {"NUL inside a number",
         std::string("3\n1 2\0"
                     "2\n",
                     7),
         invalid("line 2: '2\\x002' is not a whole number"), 255},
        {"a million digits", "3\n1 " + std::string(1'000'000, '7') + "\n",
         invalid("line 2: " + std::string(32, '7') + " is out of range"), 255},
        {"100 MB on one line", long_line, path3, 0},
        {"no newline at the end", "3\n1 2\n2 3", path3, 0},
        {"ends in a sign", "3\n1 2\n2 +", invalid("line 3: '+' is not a whole number"), 255},
        {"only signs", "- + -", invalid("line 1: '-' is not a whole number"), 255},
        {"count just inside 32 bits", "-2147483648\n",
         "loading data ... done\nNumber of nodes: -2147483648\nmalloc failed ... exiting!\n"
         "Cannot initialize problem solver\n",
         255},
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
    EXPECT_EQ(got.out,
              "loading data ... done\nNumber of nodes: 2\nSolving problem ... please wait\n\n"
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

#ifdef HUEWEAVER_ADDRESS_LIMITS
// A small file that unpacks to more distinct edges than memory holds (here:
// the 64 MB of address space the run is given, in which a small graph still
// gets its report) ends in the out-of-memory message, with nothing printed
// after it; it is not killed.
TEST_F(Cli, FileUnpackingPastMemoryEndsInTheMessage)
{
    constexpr rlim_t address_space = rlim_t{64} << 20;
    setenv("HUEWEAVER_THREADS", "1", 1);
    write("path.txt.gz", pack(path4, packing::gzip));
    const run_result small = run_program(dir, {"path.txt.gz"}, nullptr, {}, address_space);
    EXPECT_EQ(small.out, path4_report);
    // K_2200: 2.4 million edges (about 60 MB as the loader keeps them), 22 MB
    // of text, 5 MB packed.
    std::string text = "2200\n";
    for (int a = 1; a <= 2200; ++a)
        for (int b = a + 1; b <= 2200; ++b)
            text += std::to_string(a) + " " + std::to_string(b) + "\n";
    write("bomb.txt.gz", pack(text, packing::gzip));
    text.clear();
    const run_result got = run_program(dir, {"bomb.txt.gz"}, nullptr, {}, address_space);
    unsetenv("HUEWEAVER_THREADS");
    EXPECT_EQ(got.out, "loading data ... Not enough memory to load data file (bomb.txt.gz)\n");
    EXPECT_EQ(got.status, 255);
    EXPECT_EQ(got.err, "");
}
#endif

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
        long stride = 1; // every stride-th allocation is tried
    } const graphs[] = {
        {"enumerated", "6\n1 2\n2 3\n3 4\n4 5\n5 6\n6 1\n1 4\n"},
        {"searched",
         "20\n1 2\n2 3\n3 4\n4 5\n5 6\n6 7\n7 8\n8 9\n9 10\n10 11\n11 12\n12 13\n13 14\n14 15\n"
         "15 16\n16 17\n17 18\n18 19\n19 20\n20 1\n1 11\n5 15\n"},
        // A tree the reductions settle, so its classes take the sparse
        // engine's path: matching, pairing and closures.
        {"sparse engine",
         "16\n1 2\n1 3\n2 4\n2 5\n3 6\n3 7\n4 8\n4 9\n5 10\n6 11\n7 12\n8 13\n9 14\n10 15\n"
         "12 16\n"},
        {"DIMACS", "c small\np edge 5 5\ne 1 2\ne 2 3\ne 3 4\ne 4 5\ne 5 1\n"},
        // The unpackers' allocations, and the readers' own tables.
        {"edge list, gzip", pack("# ids\n10 20\n20 30\n30 40\n40 10\n10 30\n", packing::gzip)},
        {"PACE, xz", pack("c small\np td 5 5\n1 2\n2 3\n3 4\n4 5\n5 1\n", packing::xz)},
        {"Matrix Market, bzip2",
         pack("%%MatrixMarket matrix coordinate pattern symmetric\n4 4 3\n2 1\n3 2\n4 3\n", packing::bzip2)},
        // The search on four threads: a failure in any of them must end the
        // run with the same messages. The graph's first classes take searches
        // long enough to be shared out. Thousands of allocations, so a sample.
        {"searched on four threads", read_all(fs::path(HUEWEAVER_FIXTURES) / "random100.col"), "4", 17},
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
