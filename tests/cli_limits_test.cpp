// The program as a user runs it, on hostile input and failing resources:
// files and paths from everywhere, an output that can't be written, memory
// that runs out while unpacking or anywhere in the run.
#include "cli_support.h"

namespace {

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
