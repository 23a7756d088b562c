// What the engine's tests share (engine_test.cpp, engine_paths_test.cpp):
// an engine owned for one test graph, the enumeration order written out as
// defined for n <= 18 (the reference every class is checked against), and
// the whole greedy loop run under a setup and checked class by class.
#ifndef HUEWEAVER_TESTS_ENGINE_CHECKS_H
#define HUEWEAVER_TESTS_ENGINE_CHECKS_H

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine.h"
#include "engine_setups.h"
#include "test_graphs.h"

// Owns an engine for one test graph.
struct graph_fixture {
    int n;
    edge_pairs edges;
    colouring_engine *g;
    graph_fixture(int n_, edge_pairs e, const engine_options &options = engine_options{}) : n(n_), edges(std::move(e))
    {
        linked_edges list(edges);
        g = engine_create(n, list.head());
        if (g)
            engine_set_options(g, options);
    }
    ~graph_fixture() { engine_free(g); }
    graph_fixture(const graph_fixture &) = delete;
    graph_fixture &operator=(const graph_fixture &) = delete;
};

// The graph and the excluded nodes, for a failure's message.
std::string describe(int n, const edge_pairs &edges, const std::vector<unsigned char> &excluded);

// ---- The enumeration order, as defined, for n <= 18 ----------------------
// A subset is a mask with node k at bit n - k (node 1 most significant).

std::uint32_t gray(std::uint32_t k);

// The subset test i looks at.
std::uint32_t enumerated(int n, std::uint32_t i);

// Node k's bit in a mask.
std::uint32_t bit_of(int n, int k);

// h(S): bit of node k = parity of |S ∩ {1..k}|.
std::uint32_t inverse_gray(int n, std::uint32_t s);

// The node-by-node rule: true when a comes before b (a != b).
bool parity_rule_before(int n, std::uint32_t a, std::uint32_t b);

// Adjacency masks of nodes 1..n (index k - 1).
std::vector<std::uint32_t> adjacency_masks(int n, const edge_pairs &edges);

// independent[S] for every mask S.
std::vector<unsigned char> independence_table(int n, const std::vector<std::uint32_t> &adj);

// The first largest independent set met by the enumeration among subsets of
// the candidates (mask); 0 when no node is a candidate.
std::uint32_t enumeration_first_met(int n, const std::vector<unsigned char> &ind, std::uint32_t candidates);

// The mask of the nodes k with members[k - 1].
std::uint32_t mask_of(int n, const std::vector<unsigned char> &members);

// ---- The greedy colouring loop --------------------------------------------

// Runs the whole greedy loop from the given initial exclusions; returns the
// classes in order (each as a byte vector), stopping at the first non-positive
// result, which is returned in *failure.
std::vector<std::vector<unsigned char>> greedy_classes(const graph_fixture &f, std::vector<unsigned char> excluded,
                                                       int *failure = nullptr);

// Runs the whole greedy loop from the given exclusions under one setup and
// checks every class against the enumeration; after_class, when given, sees
// the engine's counters of each class.
void check_against_enumeration(int n, const edge_pairs &edges, std::vector<unsigned char> excluded,
                               const engine_setup &setup,
                               const std::function<void(const engine_stats &)> &after_class = {});

// Checks `graphs` random graphs of 12 to 18 nodes (rng from seed; about
// 300 to 550 edge ends each) against the enumeration under setup, after_class
// given each class's counters; stops at the first fatal failure.
void against_enumeration_on_small_graphs(const engine_setup &setup, int graphs, unsigned seed,
                                         const std::function<void(const engine_stats &)> &after_class);

// A random graph in which every node has `degree` neighbours (2: a union of
// cycles, 3: cubic), built by pairing up stubs and retrying on loops or
// repeated pairs, on shuffled node numbers. n * degree must be even.
edge_pairs random_regular(int n, int degree, std::mt19937 &rng);

#endif
