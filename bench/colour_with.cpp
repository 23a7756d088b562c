// The program's run with the solver's path forced, for comparing the
// enumeration and the search on the same graph in one benchmark.
//
// usage: colour_with exhaustive|search|dense|sparse <data-file>
// (search: the engine with its automatic routing; dense, sparse: the engine
// forced onto one path for every class)
// Prints the number of colours and the classes as the program's report does;
// exit status 0 on a colouring, 255 otherwise.
#include <climits>
#include <cstdio>
#include <cstring>

#include "calc.h"
#include "graph_reader.h"

int main(int argc, char **argv)
{
    const bool exhaustive = argc == 3 && std::strcmp(argv[1], "exhaustive") == 0;
    const bool dense = argc == 3 && std::strcmp(argv[1], "dense") == 0;
    const bool sparse = argc == 3 && std::strcmp(argv[1], "sparse") == 0;
    if (argc != 3 || !(exhaustive || dense || sparse || std::strcmp(argv[1], "search") == 0)) {
        std::printf("usage: colour_with exhaustive|search|dense|sparse <data-file>\n");
        return 255;
    }
    exhaustive_cutoff = exhaustive ? INT_MAX : 0;
    search_options.route = dense ? route_dense : sparse ? route_sparse : route_automatic;
    load_result loaded{};
    load_graph_file(argv[2], &loaded);
    if (loaded.status != load_ok) {
        std::printf("cannot load %s\n", argv[2]);
        return 255;
    }
    if (init_problem(loaded.node_count, loaded.edges) != 0)
        return 255;
    const solution *classes = get_solution();
    if (classes == nullptr)
        return 255;
    std::printf("Number of colors: %d\n", count_nodes(classes));
    for (; classes != nullptr; classes = classes->link) {
        std::printf("Nodes with common color:");
        for (int i = 0; i < loaded.node_count; ++i)
            if (classes->members[i] == 1)
                std::printf(" %d", i + 1);
        std::printf("\n");
    }
    return 0;
}
