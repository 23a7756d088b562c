// libFuzzer target: every input is a graph file, and the real driver (src/main.cpp
// compiled with main renamed to hueweaver_main) is run on it as
// `hueweaver <file>`. Its report is checked against the graph the loader reads
// from the same file, and against references written here from the file format
// and the report's definition alone, so that a fault in the program can't hide
// itself by agreeing with itself.
//
// An input that starts with the byte 01 has a selector byte after it, and the
// file is the rest: selector % 8 picks how it is read (as detected, or
// --format plain, dimacs, pace, metis, edges, mtx, or as detected under a
// name ending in .graph), selector / 8 % 4 whether the harness compresses it
// first (not, gzip, xz, bzip2). Any other input is the file itself, read as
// detected. Uncompressed bytes may still start like compressed data, which
// reaches the unpacker's handling of damaged streams.
//
//  - plain-format files are read a second time by a small reference reader
//    (plain_reference.cpp); status, node count, edge list and failure reason
//    must match exactly;
//  - PACE, METIS, edge-list and Matrix Market files, and the choice of the
//    format, against the references in format_references.cpp: whether the
//    file is accepted, and the graph (and ids) it gives;
//  - every failure reason must have one of the documented shapes;
//  - a report must be a proper colouring (classes independent, disjoint,
//    non-empty, covering 1..N), each class a largest independent set of the
//    nodes no earlier class took, and exactly the one the enumeration order
//    meets first among those (colouring_reference.cpp, by brute force);
//  - up to 14 nodes the enumeration and the engine, called directly with the
//    cutoff forced each way and the engine under each of the setups marked
//    for the fuzz target in tests/engine_setups.h (the dense search's own
//    tie-break; the sparse tie-break with all reductions, with none, and
//    branching down to the last vertex; the clique LP; the threads), must
//    all produce those same classes.
//
// Graphs with more than 20 nodes are only loaded: the search on large random
// graphs is the benchmarks' business, not this target's.
//
// Under AddressSanitizer an allocation never returns null (it aborts), so the
// out-of-memory endings can't legitimately occur here and are reported as
// faults, except "malloc failed" for a negative node count, which the solver
// refuses by that message.
#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "calc.h"
#include "colouring_reference.h"
#include "compress.h"
#include "engine_setups.h"
#include "format_references.h"
#include "graph_reader.h"
#include "vector.h"
#include "vector_solutions.h"

// The driver and its globals, from src/main.cpp.
int hueweaver_main(int argc, char **argv);
extern edge_node *root_node;
extern edge_block *root_blocks;
extern int number_of_nodes;
extern unsigned long long *node_ids;

namespace {

constexpr int exit_failure_status = 255;
constexpr int largest_run = 20;      // larger graphs are only loaded
constexpr int largest_compared = 14; // up to here: both solver paths, and the order walked in full
static_assert(largest_run < 32, "a node_mask holds the nodes of every graph run");

// The files the inputs are written to (one named for the METIS rule, one
// not), in a directory of their own; the path of the current input, which is
// what the driver is given; and the file standard output is captured into.
// All live for the whole process.
std::string input_dir;
std::string plain_path;
std::string metis_path;
std::string input_path;
int capture_fd = -1;

// The input and the driver output of the current run, for failure reports.
std::string_view current_input;
std::string current_output;

void print_quoted(std::string_view bytes)
{
    std::fputc('"', stderr);
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\')
            std::fprintf(stderr, "\\%c", c);
        else if (c == '\n')
            std::fputs("\\n", stderr);
        else if (c >= 0x20 && c < 0x7f)
            std::fputc(c, stderr);
        else
            std::fprintf(stderr, "\\x%02x", c);
    }
    std::fputs("\"\n", stderr);
}

// Reports a failed check with the input and the driver's output, then traps
// so that libFuzzer records the input as a crash.
[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "\n==hueweaver-fuzz== check failed: %s\ninput: ", what.c_str());
    print_quoted(current_input);
    std::fputs("driver output: ", stderr);
    print_quoted(current_output);
    __builtin_trap();
}

void require(bool ok, const std::string &what)
{
    if (!ok)
        fail(what);
}

// A fault of the harness's own plumbing (not of the program).
[[noreturn]] void harness_error(const char *what)
{
    std::perror(what);
    std::abort();
}

void remove_input_files()
{
    unlink(plain_path.c_str());
    unlink(metis_path.c_str());
    rmdir(input_dir.c_str());
}

void set_up()
{
    const char *dir = std::getenv("TMPDIR");
    std::string name = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/hueweaver-fuzz-XXXXXX";
    if (mkdtemp(name.data()) == nullptr)
        harness_error("mkdtemp");
    input_dir = name;
    plain_path = input_dir + "/graph";
    metis_path = input_dir + "/graph.graph";
    std::atexit(remove_input_files);

    capture_fd = memfd_create("hueweaver-stdout", MFD_CLOEXEC);
    if (capture_fd < 0) {
        std::FILE *scratch = std::tmpfile();
        if (scratch == nullptr)
            harness_error("tmpfile");
        capture_fd = fileno(scratch);
    }
}

// Writes bytes as the file at input_path.
void write_input(const std::string &bytes)
{
    int fd = open(input_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        harness_error("open input");
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            harness_error("write input");
        done += static_cast<size_t>(n);
    }
    close(fd);
}

// Runs body with file descriptor 1 and the stdout stream writing into the
// capture file, and returns everything it printed. The stream is flushed on
// both sides of the switch so that no byte lands on the wrong side.
template <class Body>
std::string capture_stdout(Body body)
{
    std::fflush(stdout);
    if (ftruncate(capture_fd, 0) != 0 || lseek(capture_fd, 0, SEEK_SET) != 0)
        harness_error("reset capture");
    int saved = dup(1);
    if (saved < 0 || dup2(capture_fd, 1) < 0)
        harness_error("redirect stdout");
    body();
    std::fflush(stdout);
    if (dup2(saved, 1) < 0)
        harness_error("restore stdout");
    close(saved);

    struct stat info {};
    if (fstat(capture_fd, &info) != 0)
        harness_error("fstat capture");
    std::string out(static_cast<size_t>(info.st_size), '\0');
    size_t done = 0;
    while (done < out.size()) {
        ssize_t n = pread(capture_fd, out.data() + done, out.size() - done, static_cast<off_t>(done));
        if (n <= 0)
            harness_error("pread capture");
        done += static_cast<size_t>(n);
    }
    return out;
}

edge_pairs pairs_of(const edge_node *list)
{
    edge_pairs pairs;
    for (; list != nullptr; list = list->link)
        pairs.emplace_back(list->from, list->to);
    return pairs;
}

// --- Checking the driver's output -------------------------------------------------

std::vector<std::string_view> split_lines(std::string_view out)
{
    std::vector<std::string_view> lines;
    while (!out.empty()) {
        size_t end = out.find('\n');
        require(end != std::string_view::npos, "output does not end with a newline");
        lines.push_back(out.substr(0, end));
        out.remove_prefix(end + 1);
    }
    return lines;
}

// Parses "Nodes with common color: a b c" (members strictly increasing, in
// 1..n) into a mask.
node_mask parse_class_line(std::string_view line, int n)
{
    require(take(line, "Nodes with common color:"), "class line expected");
    node_mask members = 0;
    long long previous = 0;
    while (!line.empty()) {
        long long v = 0;
        require(take(line, " ") && line.substr(0, 1) != "-" && take_int(line, v), "malformed class line");
        require(v >= 1 && v <= n, "class member outside 1..N");
        require(v > previous, "class members not in increasing order");
        previous = v;
        members |= node_mask{1} << (v - 1);
    }
    require(members != 0, "empty colour class");
    return members;
}

// Checks a full report for an n-node graph (0 <= n <= largest_run) and returns
// its classes.
std::vector<node_mask> check_report(const std::vector<std::string_view> &lines, const small_graph &g)
{
    const int n = g.n;
    require(lines.size() >= 5, "report too short");
    require(lines[2] == "Solving problem ... please wait", "progress line expected");
    require(lines[3].empty(), "empty line expected before the colour count");
    std::string_view count_line = lines[4];
    long long k = 0;
    require(take(count_line, "Number of colors: ") && take_int(count_line, k) && count_line.empty(),
            "malformed colour count line");
    require(k >= 0 && static_cast<size_t>(k) == lines.size() - 5, "colour count differs from the class lines");
    require(n != 0 || k == 0, "a graph without nodes got colours");

    std::vector<node_mask> classes;
    node_mask covered = 0;
    for (size_t i = 5; i < lines.size(); ++i) {
        node_mask c = parse_class_line(lines[i], n);
        require((c & covered) == 0, "colour classes overlap");
        require(independent(g, c), "colour class is not an independent set");
        // Each class is a largest independent set of the nodes still uncoloured.
        const node_mask all = (node_mask{1} << n) - 1;
        require(std::popcount(c) == largest_independent(g, all & ~covered),
                "colour class is not a largest independent set of the uncoloured nodes");
        covered |= c;
        classes.push_back(c);
    }
    const node_mask all = n == 0 ? 0 : (node_mask{1} << n) - 1;
    require(covered == all, "colour classes do not cover every node");
    return classes;
}

// The classes of a solver result list, each members vector holding only 0 and 1.
std::vector<node_mask> classes_of(const solution *list, int n)
{
    std::vector<node_mask> classes;
    for (; list != nullptr; list = list->link) {
        node_mask c = 0;
        for (int k = 1; k <= n; ++k) {
            require(list->members[k - 1] <= 1, "member byte other than 0 or 1");
            if (list->members[k - 1] == 1)
                c |= node_mask{1} << (k - 1);
        }
        classes.push_back(c);
    }
    return classes;
}

// Runs init_problem and get_solution directly with the given cutoff and
// engine options and returns the classes; `solved` tells whether a colouring
// came back.
std::vector<node_mask> solve_directly(int n, edge_node *edges, int cutoff, const engine_options &options,
                                      const char *which, bool &solved)
{
    exhaustive_cutoff = cutoff;
    search_options = options;
    int status = -1;
    solution *result = nullptr;
    std::string out = capture_stdout([&] {
        status = init_problem(n, edges);
        if (status == 0)
            result = get_solution();
    });
    exhaustive_cutoff = default_exhaustive_cutoff;
    search_options = engine_options{};
    require(status == 0, std::string("init_problem failed on the ") + which);
    require(out == "Solving problem ... please wait\n", std::string("unexpected output from the ") + which);
    solved = result != nullptr;
    return classes_of(result, n);
}

// The report's class lines with every id turned into its node number (its
// rank among ids): what check_report reads. An id the file does not have is
// a fault.
std::string ids_to_numbers(const std::string &out, const unsigned long long *ids, int n)
{
    std::string converted;
    const std::string_view prefix = "Nodes with common color:";
    for (std::string_view line : split_lines(out)) {
        std::string_view rest = line;
        if (!take(rest, prefix)) {
            converted += std::string(line) + "\n";
            continue;
        }
        converted += prefix;
        while (!rest.empty()) {
            require(take(rest, " ") && !rest.empty() && rest[0] >= '0' && rest[0] <= '9', "malformed class line");
            unsigned long long id = 0;
            while (!rest.empty() && rest[0] >= '0' && rest[0] <= '9') {
                id = id * 10 + static_cast<unsigned long long>(rest[0] - '0');
                rest.remove_prefix(1);
            }
            const unsigned long long *at = std::lower_bound(ids, ids + n, id);
            require(at != ids + n && *at == id, "class member is no id of the file");
            converted += " " + std::to_string(at - ids + 1);
        }
        converted += "\n";
    }
    return converted;
}

// Runs the driver on the current input, with --format NAME when format_name
// is set, and checks what it prints against the loader's result.
void check_run(const load_result &truth, const edge_pairs &edges, const char *format_name)
{
    std::vector<char> path(input_path.begin(), input_path.end());
    path.push_back('\0');
    std::vector<char> name;
    char program[] = "hueweaver";
    char option[] = "--format";
    std::vector<char *> argv = {program};
    if (format_name != nullptr) {
        name.assign(format_name, format_name + std::strlen(format_name) + 1);
        argv.push_back(option);
        argv.push_back(name.data());
    }
    argv.push_back(path.data());
    argv.push_back(nullptr);
    int status = -1;
    current_output = capture_stdout([&] { status = hueweaver_main(static_cast<int>(argv.size()) - 1, argv.data()); });
    // The driver leaves its edge list and ids behind when it fails after
    // loading.
    free_edge_blocks(root_blocks);
    root_blocks = nullptr;
    root_node = nullptr;
    std::free(node_ids);
    node_ids = nullptr;

    const std::string loading = "loading data ... ";
    if (truth.status != load_ok) {
        std::string reason;
        switch (truth.status) {
        case load_cannot_open:
            reason = "Cannot find data file (" + input_path + ")";
            break;
        case load_cannot_read:
            reason = "Cannot read data file (" + input_path + ")";
            break;
        case load_no_memory:
            reason = "Not enough memory to load data file (" + input_path + ")";
            break;
        case load_invalid:
        case load_ok:
            reason = "Invalid data file (" + input_path + "): " + truth.detail;
            break;
        }
        require(status == exit_failure_status, "load failure without exit status 255");
        require(current_output == loading + reason + "\n", "load failure message differs from the loader's reason");
        return;
    }

    const int n = truth.node_count;
    const std::string numbered =
        truth.node_ids != nullptr ? ids_to_numbers(current_output, truth.node_ids, n) : current_output;
    std::vector<std::string_view> lines = split_lines(numbered);
    require(lines.size() >= 2 && lines[0] == "loading data ... done", "'loading data ... done' expected");
    require(lines[1] == "Number of nodes: " + std::to_string(n), "node count line differs from the loaded count");

    if (n < 0) {
        require(status == exit_failure_status, "negative node count without exit status 255");
        require(lines.size() == 4 && lines[2] == "malloc failed ... exiting!" &&
                    lines[3] == "Cannot initialize problem solver",
                "negative node count not refused by the solver set-up");
        return;
    }

    small_graph g = make_small_graph(n, edges);
    if (g.self_loop) {
        require(status == exit_failure_status, "graph with a self-loop without exit status 255");
        require(lines.size() == 4 && lines[2] == "Solving problem ... please wait" &&
                    lines[3] == "Internal Error ... cannot solve problem",
                "graph with a self-loop not ended by 'Internal Error ... cannot solve problem'");
    } else {
        require(status == 0, "colourable graph without exit status 0");
    }
    std::vector<node_mask> expected;
    if (!g.self_loop) {
        std::vector<node_mask> reported = check_report(lines, g);
        std::string fault;
        require(reference_classes(g, n <= largest_compared, expected, fault), fault);
        require(reported == expected,
                "classes differ from the enumeration order's: expected " + describe_classes(expected) + ", got " +
                    describe_classes(reported));
    }
    if (n > largest_compared)
        return;
    bool enumerated = false;
    std::vector<node_mask> by_enumeration =
        solve_directly(n, truth.edges, INT_MAX, engine_options{}, "enumeration", enumerated);
    // No colouring exists with a self-loop, and none is needed without nodes.
    const bool colouring_expected = !g.self_loop && n > 0;
    require(enumerated == colouring_expected, "enumeration path: colouring found or missing wrongly");
    require(by_enumeration == expected,
            "enumeration path classes differ: expected " + describe_classes(expected) + ", got " +
                describe_classes(by_enumeration));
    static const std::vector<engine_setup> setups = engine_setups_for(use_fuzz);
    for (const engine_setup &setup : setups) {
        bool searched = false;
        std::vector<node_mask> by_search = solve_directly(n, truth.edges, 0, setup.options, setup.name, searched);
        require(searched == colouring_expected, std::string(setup.name) + ": colouring found or missing wrongly");
        require(by_search == expected,
                std::string(setup.name) + " classes differ: expected " + describe_classes(expected) + ", got " +
                    describe_classes(by_search));
    }
}

// How an input's selector reads the file: the --format name (null: detected)
// and whether the file is named for the METIS rule.
struct reading {
    const char *format_name;
    graph_format format;
    bool metis_name;
};

constexpr reading readings[8] = {
    {nullptr, format_detect, false}, {"plain", format_plain, false}, {"dimacs", format_dimacs, false},
    {"pace", format_pace, false},    {"metis", format_metis, false}, {"edges", format_edges, false},
    {"mtx", format_mtx, false},      {nullptr, format_detect, true},
};

// True when bytes start like a compressed stream the program unpacks.
bool looks_packed(std::string_view bytes)
{
    return bytes.substr(0, 2) == "\x1f\x8b" ||
        bytes.substr(0, 6) ==
        std::string_view("\xfd"
                         "7zXZ\0",
                         6) ||
        bytes.substr(0, 3) == "BZh";
}

// The reference's verdict on the loader's result, for the formats that have
// a reference reader.
void check_against_reference(const reference_graph &ref, const load_result &truth, const edge_pairs &edges)
{
    if (!ref.known)
        return;
    if (!ref.ok) {
        require(truth.status == load_invalid, "file the reference refuses was accepted");
        return;
    }
    require(truth.status == load_ok, "file the reference accepts was refused: " + std::string(truth.detail));
    require(truth.node_count == ref.n, "node count differs from the reference's");
    std::set<std::pair<int, int>> loaded;
    for (auto [a, b] : edges)
        loaded.insert({std::min(a, b), std::max(a, b)});
    require(loaded == ref.edges, "edges differ from the reference's");
    std::vector<unsigned long long> ids;
    if (truth.node_ids != nullptr)
        ids.assign(truth.node_ids, truth.node_ids + truth.node_count);
    require(ids == ref.ids, "node ids differ from the reference's");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    set_up();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    std::string_view bytes(reinterpret_cast<const char *>(data), size);
    current_input = bytes;
    current_output.clear();

    // The selector, when there is one; the text the file holds once unpacked.
    reading how = readings[0];
    packing kind = packing::none;
    std::string_view text = bytes;
    if (size >= 2 && data[0] == 0x01) {
        how = readings[data[1] % 8];
        kind = static_cast<packing>(data[1] / 8 % 4);
        text = bytes.substr(2);
    }
    const bool text_known = kind != packing::none || !looks_packed(text);
    input_path = how.metis_name ? metis_path : plain_path;
    write_input(pack(std::string(text), kind));

    load_result truth{};
    // Unpacked here, in the reading thread; the driver's run unpacks ahead
    // on a thread of its own (two threads or more).
    const load_options options{how.format, input_path.c_str(), 0, false};
    load_graph_file(input_path.c_str(), &truth, &options);
    edge_pairs edges = pairs_of(truth.edges);

    long lines = 0;
    if (text_known) {
        lines = 1;
        for (char c : text)
            lines += c == '\n';
    }

    // The loader's result on its own terms.
    if (truth.status == load_invalid)
        require(detail_well_formed(truth.detail, lines), std::string("malformed failure reason: ") + truth.detail);
    else
        require(truth.status == load_ok, "load failed without an invalid file (no memory or read error)");
    if (truth.status == load_ok && truth.node_count >= 0) {
        std::vector<std::pair<int, int>> keys;
        for (auto [a, b] : edges) {
            require(a >= 1 && a <= truth.node_count && b >= 1 && b <= truth.node_count,
                    "loaded edge with an endpoint outside 1..N");
            keys.emplace_back(std::min(a, b), std::max(a, b));
        }
        std::sort(keys.begin(), keys.end());
        require(std::adjacent_find(keys.begin(), keys.end()) == keys.end(), "loaded edge list repeats a pair");
    }

    // The file against the reference of the format it is read as.
    if (text_known) {
        const ref_format asked[] = {ref_format::plain, ref_format::plain, ref_format::dimacs, ref_format::pace,
                                    ref_format::metis, ref_format::edges, ref_format::mtx};
        const ref_format format =
            how.format == format_detect ? detect_reference_format(text, how.metis_name) : asked[how.format];
        switch (format) {
        case ref_format::plain: {
            reference_load ref = read_plain_reference(text);
            if (ref.ok) {
                require(truth.status == load_ok, "valid plain file rejected: " + std::string(truth.detail));
                require(truth.node_count == ref.n, "loaded node count differs from the reference reader's");
                require(edges == ref.edges, "loaded edge list differs from the reference reader's");
            } else {
                require(truth.status == load_invalid, "invalid plain file accepted: " + ref.detail);
                require(std::string(truth.detail) == ref.detail,
                        "failure reason differs: reference '" + ref.detail + "', loader '" + truth.detail + "'");
            }
            break;
        }
        case ref_format::dimacs:
            // Detected: the 'p' line decides; asked for: DIMACS alone, unjudged.
            if (how.format == format_detect)
                check_against_reference(read_pace_reference(text, false), truth, edges);
            break;
        case ref_format::pace:
            check_against_reference(read_pace_reference(text, true), truth, edges);
            break;
        case ref_format::metis:
            check_against_reference(read_metis_reference(text), truth, edges);
            break;
        case ref_format::edges:
            check_against_reference(read_edges_reference(text), truth, edges);
            break;
        case ref_format::mtx:
            check_against_reference(read_mtx_reference(text), truth, edges);
            break;
        }
    }

    if (truth.status != load_ok || truth.node_count <= largest_run)
        check_run(truth, edges, how.format_name);

    free_edge_blocks(truth.edge_blocks);
    std::free(truth.node_ids);
    return 0;
}
