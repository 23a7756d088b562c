// Times the full greedy colouring (largest independent set first, again and
// again on the uncoloured nodes) driven by the engine on DIMACS .col graphs,
// and counts what its parts did.
//
// Usage: mis_bench [--cap SECONDS] [--verbose] [--route auto|dense|sparse]
//                  [--set NAME=VALUE]... [--rest-to DIR] FILE.col...
//        mis_bench --list
// The engine uses HUEWEAVER_THREADS threads (default 1), unless --set
// threads=N says otherwise.
// Prints one line per graph: name, n, number of classes, seconds, the
// tie-break's disagreements with its witness, how many were settled by a
// swap and how many by an exact search (with the vertices searched), and the
// branch-and-bound nodes of the bitset search. --verbose adds a line per
// class. With --cap, a graph stops after the first class that ends past the
// cap and is marked "capped" (a single class can still run long;
// bench/mis_bench.sh adds a hard limit). --set changes one of the engine's
// knobs (any name of the table in engine_options.h; --list prints it) for
// trying another value. Each graph gets an engine of its own, so a row's
// work does not depend on the rows before it. --rest-to writes, after each
// class, the graph still to colour as DIR/NAME.restK.col (K the classes
// done; nodes renumbered 1.. in their original order), so that a hard
// class's question can be timed on its own, by any solver.
#include "engine.h"
#include "engine_options.h"
#include "vector.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct dimacs_graph {
    int n = 0;
    std::vector<edge_node> edges; // linked in order once fully read
};

// Reads `p edge N M` / `p col N M` and `e U V` lines; other lines are
// skipped. False when the file cannot be read or has no valid header.
bool read_dimacs(const char *path, dimacs_graph &g)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string tag;
        if (!(ls >> tag))
            continue;
        if (tag == "p") {
            std::string format;
            ls >> format >> g.n;
        } else if (tag == "e") {
            int u = 0, v = 0;
            if (ls >> u >> v && u != v && u >= 1 && v >= 1)
                g.edges.push_back({u, v, nullptr});
        }
    }
    if (g.n < 1)
        return false;
    for (const edge_node &e : g.edges)
        if (e.from > g.n || e.to > g.n)
            return false;
    for (std::size_t i = 0; i + 1 < g.edges.size(); ++i)
        g.edges[i].link = &g.edges[i + 1];
    return true;
}

// Writes the subgraph of g induced by `nodes` (ascending, 0-based) as a
// DIMACS file, node nodes[i] becoming i + 1. False when the file can't be
// written.
bool write_rest(const std::string &path, const dimacs_graph &g, const std::vector<int> &nodes)
{
    std::vector<int> local(g.n, 0);
    for (std::size_t i = 0; i < nodes.size(); ++i)
        local[nodes[i]] = static_cast<int>(i) + 1;
    std::vector<std::pair<int, int>> kept;
    for (const edge_node &e : g.edges) {
        const int u = local[e.from - 1], v = local[e.to - 1];
        if (u != 0 && v != 0)
            kept.emplace_back(u, v);
    }
    std::FILE *out = std::fopen(path.c_str(), "w");
    if (out == nullptr)
        return false;
    std::fprintf(out, "p edge %zu %zu\n", nodes.size(), kept.size());
    for (const auto &[u, v] : kept)
        std::fprintf(out, "e %d %d\n", u, v);
    return std::fclose(out) == 0;
}

std::string base_name(const char *path)
{
    std::string s(path);
    std::size_t slash = s.find_last_of('/');
    if (slash != std::string::npos)
        s = s.substr(slash + 1);
    if (s.size() > 4 && s.compare(s.size() - 4, 4, ".col") == 0)
        s.resize(s.size() - 4);
    return s;
}

// --set NAME=VALUE: one of the engine's knobs, for trying another value
// without a rebuild. False, with the reason on standard error, when the
// name is unknown or the value out of its range.
bool set_knob(const char *arg, engine_options &options)
{
    const char *eq = std::strchr(arg, '=');
    if (eq == nullptr) {
        std::fprintf(stderr, "mis_bench: --set takes NAME=VALUE, not %s\n", arg);
        return false;
    }
    std::string error;
    if (!set_engine_option(options, std::string(arg, eq), std::string(eq + 1), error)) {
        std::fprintf(stderr, "mis_bench: %s\n", error.c_str());
        return false;
    }
    return true;
}

// --list: the table of knobs, with their defaults and ranges.
void list_knobs()
{
    const engine_options defaults;
    std::printf("%-24s %12s  %-28s %s\n", "name", "default", "range", "meaning");
    for (const engine_option &o : engine_option_table()) {
        const std::string range = o.labels != nullptr ? o.labels : std::to_string(o.min) + ".." + std::to_string(o.max);
        std::printf("%-24s %12lld  %-28s %s\n", o.name, o.get(defaults), range.c_str(), o.meaning);
    }
}

} // namespace

int main(int argc, char **argv)
{
    double cap = 0;
    bool verbose = false;
    const char *rest_to = nullptr;
    engine_options options;
    std::vector<const char *> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--cap") == 0 && i + 1 < argc) {
            cap = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--verbose") == 0) {
            verbose = true;
        } else if (std::strcmp(argv[i], "--route") == 0 && i + 1 < argc) {
            ++i;
            options.route = std::strcmp(argv[i], "dense") == 0 ? route_dense
                : std::strcmp(argv[i], "sparse") == 0          ? route_sparse
                                                               : route_automatic;
        } else if (std::strcmp(argv[i], "--set") == 0 && i + 1 < argc) {
            if (!set_knob(argv[++i], options))
                return 2;
        } else if (std::strcmp(argv[i], "--rest-to") == 0 && i + 1 < argc) {
            rest_to = argv[++i];
        } else if (std::strcmp(argv[i], "--list") == 0) {
            list_knobs();
            return 0;
        } else {
            files.push_back(argv[i]);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr,
                     "usage: mis_bench [--cap SECONDS] [--verbose] [--route auto|dense|sparse] "
                     "[--set NAME=VALUE]... [--rest-to DIR] FILE.col...\n       mis_bench --list\n");
        return 2;
    }
    const char *threads = std::getenv("HUEWEAVER_THREADS");
    engine_use_threads(threads != nullptr ? std::atoi(threads) : 1);
    int status = 0;
    std::printf("%-16s %7s %7s %9s %9s %9s %9s %11s %12s %12s %s\n", "graph", "n", "colours", "seconds", "disagree",
                "swaps", "searches", "searched", "bb_nodes", "dense_max", "status");
    for (const char *path : files) {
        dimacs_graph dg;
        if (!read_dimacs(path, dg)) {
            std::fprintf(stderr, "%s: cannot read a DIMACS graph\n", path);
            status = 1;
            continue;
        }
        auto start = std::chrono::steady_clock::now();
        colouring_engine *g = engine_create(dg.n, dg.edges.empty() ? nullptr : dg.edges.data());
        if (!g) {
            std::fprintf(stderr, "%s: out of memory\n", path);
            return 1;
        }
        engine_set_options(g, options);
        std::vector<int> uncoloured(dg.n), chosen;
        for (int v = 0; v < dg.n; ++v)
            uncoloured[v] = v;
        std::vector<unsigned char> colour(dg.n, 0);
        int limit = dg.n, classes = 0, coloured = 0;
        long long disagree = 0, swaps = 0, searches = 0, searched = 0, bb_nodes = 0, max_dense = 0;
        int gave_up = 0;
        const char *state = "ok";
        double seconds = 0;
        while (coloured < dg.n) {
            int size = engine_first_met_list(g, uncoloured.data(), static_cast<int>(uncoloured.size()), limit, chosen);
            if (size <= 0) {
                state = "FAILED";
                status = 1;
                break;
            }
            const engine_stats st = engine_last_stats(g);
            disagree += st.sparse.disagreements;
            swaps += st.sparse.swaps;
            searches += st.sparse.searches;
            searched += st.sparse.searched_vertices;
            bb_nodes += st.sparse.exact.search_nodes + st.dense_search.size_nodes + st.dense_search.order_nodes;
            max_dense = std::max(max_dense, st.dense_search.size_nodes + st.dense_search.order_nodes);
            if (verbose && st.dense)
                std::printf("  dense: size nodes %lld, order nodes %lld, queries %d%s\n", st.dense_search.size_nodes,
                            st.dense_search.order_nodes, st.dense_search.order_queries,
                            st.dense_search.order_switched      ? ", order weighed: by cliques"
                                : st.dense_search.order_weighed ? ", order weighed: kept"
                                                                : "");
            if (st.dense_gave_up)
                ++gave_up;
            ++classes;
            for (int k : chosen)
                colour[k] = static_cast<unsigned char>(classes > 255 ? 255 : classes);
            std::vector<int> rest;
            for (int v : uncoloured)
                if (colour[v] == 0)
                    rest.push_back(v);
            uncoloured.swap(rest);
            coloured += size;
            if (rest_to != nullptr && !uncoloured.empty()) {
                const std::string out =
                    std::string(rest_to) + "/" + base_name(path) + ".rest" + std::to_string(classes) + ".col";
                if (!write_rest(out, dg, uncoloured))
                    std::fprintf(stderr, "mis_bench: cannot write %s\n", out.c_str());
            }
            limit = size;
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (verbose)
                std::printf(
                    "  class %d: size %d, %.3f s, %s, decisions %lld, loose %lld, disagree %lld, swaps %lld, "
                    "closures %lld (yes %lld, %lld vertices), "
                    "searches %lld (yes %lld, %lld vertices, largest component %d), exact calls %lld: "
                    "kernel %lld of %lld vertices, bipartite %lld, bitset searches %lld "
                    "(largest %d, %lld nodes), branch nodes %lld, dense nodes %lld, clique LPs %lld (settled %lld, "
                    "%lld vertices fixed; branched %lld, decided %lld, %lld nodes), local searches %lld (better %lld), "
                    "kernels asked of clauses %lld "
                    "(settled %lld, %lld conflicts)%s\n",
                    classes, size, seconds, st.dense ? "dense" : "sparse", st.sparse.decisions, st.sparse.loose,
                    st.sparse.disagreements, st.sparse.swaps, st.sparse.closures, st.sparse.closures_yes,
                    st.sparse.closure_vertices, st.sparse.searches, st.sparse.searches_yes, st.sparse.searched_vertices,
                    st.sparse.largest_component, st.sparse.exact.calls, st.sparse.exact.kernel_vertices,
                    st.sparse.exact.vertices, st.sparse.exact.bipartite, st.sparse.exact.searches,
                    st.sparse.exact.largest_search, st.sparse.exact.search_nodes, st.sparse.exact.branch_nodes,
                    st.dense_search.size_nodes + st.dense_search.order_nodes, st.sparse.exact.lp_calls,
                    st.sparse.exact.lp_settled, st.sparse.exact.lp_fixed, st.sparse.exact.lp_branches,
                    st.sparse.exact.lp_branch_decided, st.sparse.exact.lp_branch_nodes, st.sparse.exact.local_searches,
                    st.sparse.exact.local_search_wins, st.sparse.exact.cover_sats, st.sparse.exact.cover_sat_settled,
                    st.sparse.exact.cover_sat_conflicts, st.dense_gave_up ? " (dense gave up)" : "");
            if (verbose && st.sparse.logged > 0)
                std::printf(
                    "    log: decisions %lld, questions %lld (yes %lld), deletions %lld, invalidated %lld, "
                    "resurrected %lld, operations %lld, kernel solves %lld (%lld vertices, cheap questions %lld), "
                    "undone %lld, speculations %lld (taken back %lld; joins %lld, taken back %lld), kept whole %lld\n",
                    st.sparse.logged, st.sparse.log_questions, st.sparse.log_questions_yes, st.sparse.log.deletions,
                    st.sparse.log.invalidated, st.sparse.log.resurrected, st.sparse.log.operations,
                    st.sparse.log.kernel_solves, st.sparse.log.kernel_vertices, st.sparse.log.cheap_questions,
                    st.sparse.log.undone, st.sparse.speculations, st.sparse.speculations_undone,
                    st.sparse.speculations_join, st.sparse.speculations_join_undone, st.sparse.log.kept_whole);
            if (verbose && st.sparse.cover.components > 0)
                std::printf(
                    "    clauses: components %lld (with cliques unmet %lld, %lld cliques), decisions %lld, questions "
                    "%lld (yes %lld, by exchanges %lld), solves %lld (decisions %lld), conflicts %lld, windows %lld\n",
                    st.sparse.cover.components, st.sparse.cover.unmet_components, st.sparse.cover.unmet_cliques,
                    st.sparse.cover.decisions, st.sparse.cover.questions, st.sparse.cover.questions_yes,
                    st.sparse.cover.exchanged, st.sparse.cover.search.solves, st.sparse.cover.search.decisions,
                    st.sparse.cover.search.conflicts, st.sparse.cover.windows);
            // A run killed at a time limit keeps every class line printed.
            if (verbose)
                std::fflush(stdout);
            if (cap > 0 && seconds > cap && coloured < dg.n) {
                state = "capped";
                break;
            }
        }
        // A cheap sanity check: no edge inside a class (classes past 255
        // share a label and are not checked).
        for (const edge_node &e : dg.edges)
            if (colour[e.from - 1] == colour[e.to - 1] && colour[e.from - 1] != 0 && colour[e.from - 1] != 255) {
                state = "IMPROPER";
                status = 1;
            }
        engine_free(g);
        std::printf("%-16s %7d %7d %9.3f %9lld %9lld %9lld %11lld %12lld %12lld %s%s\n", base_name(path).c_str(), dg.n,
                    classes, seconds, disagree, swaps, searches, searched, bb_nodes, max_dense, state,
                    gave_up ? " (dense gave up)" : "");
        std::fflush(stdout);
    }
    return status;
}
