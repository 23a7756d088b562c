// Times one exact maximum independent set (the first colour class's size,
// no tie-break) on graph files of any format the program reads, by the exact solver with the branch
// and reduce on one dynamic graph (--solver new, the default) or with the
// older branching on induced copies (--solver old).
//
// Usage: alpha_bench [--solver new|old] [--dense-vertices N] [--threads N]
//                    [--no RULE]... FILE...
// RULE is one of degree, dominance, fold, twin, funnel, desk, unconfined,
// lp (the new solver's reductions); --dense-vertices sets
// engine_options::dense_vertices; --threads the threads the search shares
// out among (1 unless given). Prints one line per graph: name, n,
// alpha, seconds, the kernel left by the first reductions, search nodes,
// and what each rule did. A graph that runs too long is stopped from
// outside (bench/alpha_bench.py gives each one a limit).
#include "engine_options.h"
#include "exact_mis.h"
#include "graph_reader.h"
#include "graph_view.h"
#include "parallel.h"
#include "vector.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Reads a graph file in any format the program reads (plain, DIMACS, PACE,
// METIS, edge lists, Matrix Market; compressed or not) into g; false when
// it can't be loaded.
bool read_graph(const char *path, csr_graph &g)
{
    load_result loaded{};
    load_graph_file(path, &loaded);
    if (loaded.status != load_ok)
        return false;
    const bool built = build_graph_view(g, loaded.node_count, loaded.edges);
    free_edge_blocks(loaded.edge_blocks);
    std::free(loaded.node_ids);
    return built;
}

} // namespace

int main(int argc, char **argv)
{
    search_env env;
    engine_options &options = env.options;
    std::vector<const char *> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--solver") == 0 && i + 1 < argc) {
            options.branch_reduce = std::strcmp(argv[++i], "old") != 0;
        } else if (std::strcmp(argv[i], "--dense-vertices") == 0 && i + 1 < argc) {
            options.dense_vertices = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--set") == 0 && i + 1 < argc) {
            std::string error;
            const std::string pair = argv[++i];
            const std::size_t eq = pair.find('=');
            if (eq == std::string::npos ||
                !set_engine_option(options, pair.substr(0, eq), pair.substr(eq + 1), error)) {
                std::fprintf(stderr, "alpha_bench: %s: %s\n", pair.c_str(), error.c_str());
                return 2;
            }
        } else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
            set_engine_threads(std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--no") == 0 && i + 1 < argc) {
            std::string error;
            ++i;
            if (!set_engine_option(options, std::string("branch_") + argv[i], "off", error)) {
                std::fprintf(stderr, "alpha_bench: unknown rule %s\n", argv[i]);
                return 2;
            }
        } else {
            files.push_back(argv[i]);
        }
    }
    if (files.empty()) {
        std::fprintf(
            stderr,
            "usage: alpha_bench [--solver new|old] [--dense-vertices N] [--threads N] [--no RULE]... FILE...\n");
        return 2;
    }
    int status = 0;
    for (const char *path : files) {
        csr_graph g;
        if (!read_graph(path, g)) {
            std::fprintf(stderr, "%s: cannot read the graph\n", path);
            status = 1;
            continue;
        }
        const auto start = std::chrono::steady_clock::now();
        exact_stats stats;
        std::vector<int> set;
        const int alpha = class_maximum(g, 0, set, env, stats);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::string name(path);
        name = name.substr(name.find_last_of('/') + 1);
        const branch_rule_stats &r = stats.branch_rules;
        std::printf(
            "%-24s n %7d alpha %7d seconds %9.3f kernel %7lld branch_nodes %9lld bitset_nodes %9lld "
            "rules deg %lld dom %lld fold %lld twin %lld funnel %lld desk %lld unconf %lld lp %lld cover %lld/%lld "
            "clauses %lld/%lld (%lld conflicts) funnel_searches %lld\n",
            name.c_str(), g.size, alpha, seconds, stats.kernel_vertices, stats.branch_nodes, stats.search_nodes,
            r.degree, r.dominance, r.fold, r.twin, r.funnel, r.desk, r.unconfined, r.lp, stats.cover_prunes,
            stats.cover_bounds, stats.cover_sat_settled, stats.cover_sats, stats.cover_sat_conflicts,
            stats.funnel_searches);
        std::fflush(stdout);
    }
    return status;
}
