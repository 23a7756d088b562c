// The program as a user runs it: arguments and file contents in, the exact
// output and exit status out. The command line and the plain format as a
// table, and the reports' properties on random graphs; the other formats
// are in cli_formats_test.cpp, hostile input and failing resources in
// cli_limits_test.cpp.
#include "cli_support.h"

namespace {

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
const std::string path4_dimacs = "c the path\np edge 4 3\ne 1 2\ne 2 3\ne 3 4\n";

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

} // namespace
