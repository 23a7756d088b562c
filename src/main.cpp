// The driver: the command line, the graph file, the report and the exit
// status. Every line goes to standard output; standard error carries only
// the progress display, and only on a terminal.
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <thread>

#include "calc.h"
#include "edge_blocks.h"
#include "graph_format.h"
#include "graph_reader.h"
#include "progress.h"
#include "vector.h"
#include "vector_solutions.h"

edge_node *root_node = nullptr;
// The blocks holding root_node's elements: the list is released by
// releasing them (free_edge_blocks), not element by element.
edge_block *root_blocks = nullptr;
int number_of_nodes = 0;
// The file's own id of every node (node k is node_ids[k - 1]) for formats
// whose ids are not 1..n; null when they are. Owned like root_node.
unsigned long long *node_ids = nullptr;

// The project's version, set by the build. A build outside CMake (the fuzz
// harness compiles the sources directly) has none to give.
#ifndef HUEWEAVER_VERSION
#define HUEWEAVER_VERSION "unknown"
#endif

// Why the last parse_file failed, for the driver's message.
static load_result last_load;

static constexpr int exit_failure_status = 255;

// The exit status for a run that wants to end with status: a report or
// message that could not be written out in full (a full disk, a closed
// stream) turns success into failure, since there is no stream left to say
// so on.
static int finish(int status)
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return exit_failure_status;
    return status;
}

// Prints the two help lines.
void print_help()
{
    std::printf("Graph Coloring problem solver by Tarvolen (R/31742)\n");
    std::printf("usage: hueWeaver.exe <data-file>\n");
}

// The format --format asked for; format_detect without the option.
static graph_format requested_format = format_detect;

// Whether the search may use more than one thread: then so may the loading,
// which unpacks compressed files on a second one.
static bool several_threads = false;

// Reads the graph file at path ("-": standard input) into number_of_nodes,
// root_node (with root_blocks) and node_ids, in requested_format. Returns 1
// on success and 0 on any failure, with the reason left in last_load; on 0
// none is touched. Prints nothing.
int parse_file(const char *path)
{
    const bool from_stdin = std::strcmp(path, "-") == 0;
    const load_options options{requested_format, from_stdin ? nullptr : path, 0, several_threads};
    if (from_stdin)
        load_graph_stdin(&last_load, &options);
    else
        load_graph_file(path, &last_load, &options);
    if (last_load.status != load_ok)
        return 0;
    number_of_nodes = last_load.node_count;
    root_node = last_load.edges;
    root_blocks = last_load.edge_blocks;
    node_ids = last_load.node_ids;
    return 1;
}

// Finishes the "loading data ... " line with the reason the load failed.
static void print_load_failure(const char *path)
{
    switch (last_load.status) {
    case load_cannot_open:
        std::printf("Cannot find data file (%s)\n", path);
        break;
    case load_cannot_read:
        std::printf("Cannot read data file (%s)\n", path);
        break;
    case load_no_memory:
        std::printf("Not enough memory to load data file (%s)\n", path);
        break;
    case load_invalid:
    case load_ok:
        std::printf("Invalid data file (%s): %s\n", path, last_load.detail);
        break;
    }
}

// Prints node k (1-based) as the file named it: its number, or its id.
static void print_member(int k)
{
    if (node_ids == nullptr)
        std::printf(" %d", k);
    else
        std::printf(" %llu", node_ids[k - 1]);
}

// Prints one class line: "Nodes with common color:" and each member (indices
// from 0).
static void print_class(const int *members, int count)
{
    std::printf("Nodes with common color:");
    for (int i = 0; i < count; ++i)
        print_member(members[i] + 1);
    std::printf("\n");
}

// Prints the classes from the solver's class of every node: the nodes are
// sorted by class in one counting pass (increasing within each class), so
// the report costs time in proportion to its length, not to nodes times
// classes. False, having printed nothing, when the scratch can't be had.
static bool print_by_index(const solution *list, const int *node_class)
{
    const int n = number_of_nodes;
    const int classes = count_nodes(list);
    int *start = static_cast<int *>(std::calloc(static_cast<size_t>(classes) + 1, sizeof(int)));
    int *order = static_cast<int *>(std::malloc(static_cast<size_t>(n) * sizeof(int) + 1));
    if (start == nullptr || order == nullptr) {
        std::free(start);
        std::free(order);
        return false;
    }
    for (int v = 0; v < n; ++v)
        ++start[node_class[v] + 1];
    for (int c = 0; c < classes; ++c)
        start[c + 1] += start[c];
    for (int v = 0; v < n; ++v)
        order[start[node_class[v]]++] = v;
    // start[c] now ends class c.
    for (int c = 0, from = 0; c < classes; from = start[c++])
        print_class(order + from, start[c] - from);
    std::free(start);
    std::free(order);
    return true;
}

// One line per class, in list order: the members in increasing order.
void print_detail(const solution *list)
{
    const int *node_class = class_of_node();
    if (node_class != nullptr && list != nullptr && print_by_index(list, node_class))
        return;
    for (; list != nullptr; list = list->link) {
        std::printf("Nodes with common color:");
        for (int i = 1; i <= number_of_nodes; ++i)
            if (list->members[i - 1] == 1)
                print_member(i);
        std::printf("\n");
    }
}

// The number of threads the search may use: HUEWEAVER_THREADS when it is
// set, otherwise the number of hardware threads. False when the variable is
// set to anything but a whole number of at least 1 (decimal digits only, as
// a user types it). Larger counts than max_threads are held there: more
// threads than that only cost memory.
static bool read_thread_count(int *threads)
{
    constexpr long max_threads = 1024;
    const char *text = std::getenv("HUEWEAVER_THREADS");
    if (text == nullptr) {
        const unsigned hardware = std::thread::hardware_concurrency();
        *threads = hardware == 0 ? 1 : static_cast<int>(std::min<unsigned>(hardware, max_threads));
        return true;
    }
    long value = 0;
    const char *c = text;
    for (; *c >= '0' && *c <= '9'; ++c)
        value = std::min(value * 10 + (*c - '0'), max_threads + 1);
    if (c == text || *c != '\0' || value < 1)
        return false;
    *threads = static_cast<int>(std::min(value, max_threads));
    return true;
}

// Takes "--format NAME" or "--format=NAME" from the front of the arguments
// into requested_format, and moves *first past it. False, having printed
// the reason, when the option has no value or an unknown one.
static bool read_format_option(int argc, char **argv, int *first)
{
    const char *value = nullptr;
    if (argc > 1 && std::strcmp(argv[1], "--format") == 0) {
        value = argc > 2 ? argv[2] : nullptr;
        *first = 3;
    } else if (argc > 1 && std::strncmp(argv[1], "--format=", 9) == 0) {
        value = argv[1] + 9;
        *first = 2;
    } else
        return true;
    if (value == nullptr || *value == '\0') {
        std::printf("Missing value after --format: one of %s\n", format_name_list);
        return false;
    }
    if (!format_from_name(value, &requested_format)) {
        std::printf("Invalid --format (%s): not one of %s\n", value, format_name_list);
        return false;
    }
    return true;
}

int main(int argc, char **argv)
{
    root_node = nullptr;
    root_blocks = nullptr;
    node_ids = nullptr;
    requested_format = format_detect;
    // --format comes first, before the path; anything after the path is a
    // wrong call like any other.
    int first = 1;
    if (!read_format_option(argc, argv, &first))
        return finish(exit_failure_status);
    // The other options, only ever alone; a file of such a name is "./-h".
    const bool alone = first == 1;
    if (argc != first + 1 || (alone && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0))) {
        print_help();
        return finish(0);
    }
    if (alone && std::strcmp(argv[1], "--version") == 0) {
        std::printf("hueweaver %s\n", HUEWEAVER_VERSION);
        return finish(0);
    }
    const char *path = argv[first];
    int threads = 1;
    if (!read_thread_count(&threads)) {
        std::printf("Invalid HUEWEAVER_THREADS (%s): not a whole number of at least 1\n",
                    std::getenv("HUEWEAVER_THREADS"));
        return finish(exit_failure_status);
    }
    // The search's threads start here; as many as the system allows, and
    // the report is the same with any number of them.
    engine_use_threads(threads);
    several_threads = threads > 1;
    std::printf("loading data ... ");
    if (!parse_file(path)) {
        print_load_failure(path);
        return finish(exit_failure_status);
    }
    std::printf("done\n");
    std::printf("Number of nodes: %d\n", number_of_nodes);

    if (init_problem(number_of_nodes, root_node) != 0) {
        std::printf("Cannot initialize problem solver\n");
        return finish(exit_failure_status);
    }
    // The display runs while the classes are chosen, where a long run spends
    // its time; "Solving problem ... please wait" is out by now (standard
    // output to a terminal is flushed line by line), and nothing is printed
    // until the line is erased again.
    progress_start(number_of_nodes);
    solution *classes = get_solution();
    progress_stop();
    // A graph without nodes is coloured by no class at all; anywhere else
    // an empty result means a node no class could take.
    if (classes == nullptr && number_of_nodes != 0) {
        std::printf("Internal Error ... cannot solve problem\n");
        return finish(exit_failure_status);
    }
    std::printf("\n");
    std::printf("Number of colors: %d\n", count_nodes(classes));
    print_detail(classes);
    free_edge_blocks(root_blocks);
    root_blocks = nullptr;
    root_node = nullptr;
    std::free(node_ids);
    node_ids = nullptr;
    return finish(0);
}
