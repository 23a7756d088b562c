// Times one exact maximum independent set (the first colour class's size,
// no tie-break) on DIMACS .col graphs, by the exact solver with the branch
// and reduce on one dynamic graph (--solver new, the default) or with the
// older branching on induced copies (--solver old).
//
// Usage: alpha_bench [--solver new|old] [--dense-vertices N] [--no RULE]... FILE.col...
// RULE is one of degree, dominance, fold, twin, funnel, desk, unconfined,
// lp (the new solver's reductions); --dense-vertices sets
// engine_options::dense_vertices. Prints one line per graph: name, n,
// alpha, seconds, the kernel left by the first reductions, search nodes,
// and what each rule did. A graph that runs too long is stopped from
// outside (bench/alpha_bench.py gives each one a limit).
#include "exact_mis.h"
#include "graph_view.h"
#include "vector.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Reads `p edge N M` / `p col N M` and `e U V` lines into g; false when
// the file cannot be read or has no valid header.
bool read_col(const char *path, csr_graph &g)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    int n = 0;
    std::vector<edge_node> edges;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string tag;
        if (!(ls >> tag))
            continue;
        if (tag == "p") {
            std::string format;
            ls >> format >> n;
        } else if (tag == "e") {
            int u = 0, v = 0;
            if (ls >> u >> v && u != v && u >= 1 && v >= 1)
                edges.push_back({u, v, nullptr});
        }
    }
    if (n < 1)
        return false;
    for (std::size_t i = 0; i + 1 < edges.size(); ++i)
        edges[i].link = &edges[i + 1];
    for (const edge_node &e : edges)
        if (e.from > n || e.to > n)
            return false;
    return build_graph_view(g, n, edges.empty() ? nullptr : edges.data());
}

bool switch_off(const char *name, branch_rules &r)
{
    const struct {
        const char *name;
        bool branch_rules::*rule;
    } table[] = {{"degree", &branch_rules::degree},
                 {"dominance", &branch_rules::dominance},
                 {"fold", &branch_rules::fold},
                 {"twin", &branch_rules::twin},
                 {"funnel", &branch_rules::funnel},
                 {"desk", &branch_rules::desk},
                 {"unconfined", &branch_rules::unconfined},
                 {"lp", &branch_rules::lp}};
    for (const auto &t : table)
        if (std::strcmp(name, t.name) == 0) {
            r.*(t.rule) = false;
            return true;
        }
    return false;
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
        } else if (std::strcmp(argv[i], "--no") == 0 && i + 1 < argc) {
            if (!switch_off(argv[++i], options.branch_reduce_rules)) {
                std::fprintf(stderr, "alpha_bench: unknown rule %s\n", argv[i]);
                return 2;
            }
        } else {
            files.push_back(argv[i]);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: alpha_bench [--solver new|old] [--no RULE]... FILE.col...\n");
        return 2;
    }
    int status = 0;
    for (const char *path : files) {
        csr_graph g;
        if (!read_col(path, g)) {
            std::fprintf(stderr, "%s: cannot read a DIMACS graph\n", path);
            status = 1;
            continue;
        }
        const auto start = std::chrono::steady_clock::now();
        exact_stats stats;
        std::vector<int> set;
        const int alpha = exact_maximum(g, 0, 0, set, env, stats);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::string name(path);
        name = name.substr(name.find_last_of('/') + 1);
        const branch_rule_stats &r = stats.branch_rules;
        std::printf("%-24s n %7d alpha %7d seconds %9.3f kernel %7lld branch_nodes %9lld bitset_nodes %9lld "
                    "rules deg %lld dom %lld fold %lld twin %lld funnel %lld desk %lld unconf %lld lp %lld\n",
                    name.c_str(), g.size, alpha, seconds, stats.kernel_vertices, stats.branch_nodes, stats.search_nodes,
                    r.degree, r.dominance, r.fold, r.twin, r.funnel, r.desk, r.unconfined, r.lp);
        std::fflush(stdout);
    }
    return status;
}
