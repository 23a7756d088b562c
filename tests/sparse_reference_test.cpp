// Large sparse graphs: the solver's whole colouring, tie-break included,
// against the exact reference for forests and bipartite graphs
// (reference_colouring.h); and, first, that reference itself against brute
// force and against the program's own enumeration on small graphs. Last,
// unit-disk and random sparse graphs made of small pieces, where each class
// is checked to be maximum piece by piece.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <functional>
#include <queue>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "brute_force.h"
#include "calc.h"
#include "colouring_checker.h"
#include "engine_setups.h"
#include "reference_colouring.h"

namespace {

struct test_graph {
    int n = 0;
    edge_pairs edges;
};

// ---- Graph families, numbered in their natural order ---------------------

// The shared families (test_graphs.h) as test graphs.
test_graph path_graph(int n) { return test_graph{n, path(n)}; }
test_graph even_cycle(int n) { return test_graph{n, cycle(n)}; } // n even, at least 4
test_graph star_graph(int n) { return test_graph{n, star(n)}; }
test_graph grid_graph(int rows, int cols) { return test_graph{rows * cols, grid(rows, cols)}; }

// A path of `spine` nodes, each followed in the numbering by its own 0 to
// 2 * legs leaves.
test_graph caterpillar(int spine, int legs, std::mt19937 &random)
{
    test_graph g{0, {}};
    int previous = 0;
    for (int s = 0; s < spine; ++s) {
        int body = ++g.n;
        if (previous != 0)
            g.edges.emplace_back(previous, body);
        previous = body;
        int count = static_cast<int>(random() % static_cast<unsigned>(2 * legs + 1));
        for (int k = 0; k < count; ++k)
            g.edges.emplace_back(body, ++g.n);
    }
    return g;
}

// Node v > 1 hangs from a uniformly chosen earlier node, so every node comes
// after its parent (shallow trees with many leaves).
test_graph random_recursive_tree(int n, std::mt19937 &random)
{
    test_graph g{n, {}};
    for (int v = 2; v <= n; ++v)
        g.edges.emplace_back(1 + static_cast<int>(random() % static_cast<unsigned>(v - 1)), v);
    return g;
}

// A uniformly random labelled tree on nodes 1..n, decoded from a random
// Pruefer sequence: repeatedly join the smallest leaf to the next entry.
test_graph pruefer_tree(int n, std::mt19937 &random)
{
    test_graph g{n, {}};
    if (n < 2)
        return g;
    std::vector<int> sequence(static_cast<size_t>(n) - 2);
    for (int &x : sequence)
        x = 1 + static_cast<int>(random() % static_cast<unsigned>(n));
    std::vector<int> degree(static_cast<size_t>(n) + 1, 1);
    for (int x : sequence)
        ++degree[x];
    std::priority_queue<int, std::vector<int>, std::greater<>> leaves;
    for (int v = 1; v <= n; ++v)
        if (degree[v] == 1)
            leaves.push(v);
    for (int x : sequence) {
        int leaf = leaves.top();
        leaves.pop();
        g.edges.emplace_back(leaf, x);
        if (--degree[x] == 1)
            leaves.push(x);
    }
    int a = leaves.top();
    leaves.pop();
    g.edges.emplace_back(a, leaves.top());
    return g;
}

// n nodes (n >= 1) in at most `trees` trees of random sizes: recursive and
// Pruefer trees in turn, single nodes among them, each numbered as one block.
test_graph random_forest(int n, int trees, std::mt19937 &random)
{
    test_graph g{0, {}};
    for (int t = 0; t < trees && g.n < n; ++t) {
        const int remaining = n - g.n;
        const int largest = std::min(remaining, std::max(1, 2 * n / trees));
        int size = 1 + static_cast<int>(random() % static_cast<unsigned>(largest));
        if (t % 5 == 4)
            size = 1;
        if (t + 1 == trees)
            size = remaining; // the last tree takes what is left
        test_graph tree = t % 2 == 0 ? random_recursive_tree(size, random) : pruefer_tree(size, random);
        for (auto [a, b] : tree.edges)
            g.edges.emplace_back(g.n + a, g.n + b);
        g.n += size;
    }
    return g;
}

// Sides 1..left and left+1..left+right, `count` distinct random edges across.
test_graph random_bipartite(int left, int right, int count, std::mt19937 &random)
{
    test_graph g{left + right, {}};
    std::vector<std::pair<int, int>> seen;
    while (static_cast<int>(g.edges.size()) < count) {
        int a = 1 + static_cast<int>(random() % static_cast<unsigned>(left));
        int b = left + 1 + static_cast<int>(random() % static_cast<unsigned>(right));
        auto at = std::lower_bound(seen.begin(), seen.end(), std::make_pair(a, b));
        if (at != seen.end() && *at == std::make_pair(a, b))
            continue;
        seen.insert(at, {a, b});
        g.edges.emplace_back(a, b);
    }
    return g;
}

// The same graph under a random renumbering of its nodes, with the edges in
// random order and orientation.
test_graph relabelled(const test_graph &g, std::mt19937 &random)
{
    std::vector<int> label(static_cast<size_t>(g.n) + 1);
    for (int v = 0; v <= g.n; ++v)
        label[v] = v;
    std::shuffle(label.begin() + 1, label.end(), random);
    test_graph h{g.n, {}};
    for (auto [a, b] : g.edges) {
        if (random() % 2)
            h.edges.emplace_back(label[a], label[b]);
        else
            h.edges.emplace_back(label[b], label[a]);
    }
    std::shuffle(h.edges.begin(), h.edges.end(), random);
    return h;
}

// ---- Running the solver ---------------------------------------------------

// The solver's colouring, driven as the program drives it; empty when it
// finds none.
node_classes solver_colouring(const test_graph &g)
{
    edge_node *list = make_edge_list(g.edges);
    testing::internal::CaptureStdout();
    int failed = init_problem(g.n, list);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Solving problem ... please wait\n");
    EXPECT_EQ(failed, 0);
    solution *result = failed == 0 ? get_solution() : nullptr;
    node_classes classes = result != nullptr ? classes_of(result, g.n) : node_classes{};
    free_list(list);
    return classes;
}

// The first place two colourings differ, or "" when they are equal; short,
// where printing classes of thousands of nodes would not be.
std::string first_difference(const node_classes &solver, const node_classes &reference)
{
    for (size_t c = 0; c < std::min(solver.size(), reference.size()); ++c) {
        const auto &s = solver[c];
        const auto &r = reference[c];
        for (size_t k = 0; k < std::min(s.size(), r.size()); ++k)
            if (s[k] != r[k])
                return "class " + std::to_string(c + 1) + ", member " + std::to_string(k + 1) + ": solver has node " +
                    std::to_string(s[k]) + ", reference has node " + std::to_string(r[k]);
        if (s.size() != r.size())
            return "class " + std::to_string(c + 1) + " has " + std::to_string(s.size()) + " nodes, reference " +
                std::to_string(r.size());
    }
    if (solver.size() != reference.size())
        return std::to_string(solver.size()) + " classes, reference " + std::to_string(reference.size());
    return "";
}

// "" when every class is a largest independent set of the nodes no earlier
// class took, by the reference's size oracle; else the first that is not.
std::string check_classes_maximum(const test_graph &g, const node_classes &classes)
{
    return check_greedy_maximum(g.n, g.edges, classes,
                                [](int n, const edge_pairs &edges, const std::vector<bool> &left) {
                                    return reference_max_independent(n, edges, left);
                                });
}

// ---- The reference itself ---------------------------------------------------

TEST(ReferenceColouring, KnownColourings)
{
    // Worked out by hand with the node-by-node rule; the small ones are
    // also in the solver's own tests.
    const struct {
        const char *name;
        int n;
        edge_pairs edges;
        node_classes expected;
    } cases[] = {
        {"single node", 1, {}, {{1}}},
        {"no edges", 4, {}, {{1, 2, 3, 4}}},
        {"one edge", 3, {{1, 2}}, {{1, 3}, {2}}},
        {"path 1-2-3-4", 4, {{1, 2}, {2, 3}, {3, 4}}, {{1, 4}, {2}, {3}}},
        {"path 1-2-3-4-5-6", 6, path_graph(6).edges, {{1, 4, 6}, {2, 5}, {3}}},
        {"4-cycle", 4, {{1, 2}, {2, 3}, {3, 4}, {4, 1}}, {{1, 3}, {2, 4}}},
        {"star centred at 1", 5, {{1, 2}, {1, 3}, {1, 4}, {1, 5}}, {{2, 3, 4, 5}, {1}}},
        {"star centred at 3", 4, {{3, 1}, {3, 2}, {3, 4}}, {{1, 2, 4}, {3}}},
        {"K2,3 with sides {1,2} {3,4,5}", 5, {{1, 3}, {1, 4}, {1, 5}, {2, 3}, {2, 4}, {2, 5}}, {{3, 4, 5}, {1, 2}}},
        {"repeated edges in both orientations", 3, {{1, 2}, {2, 1}, {1, 2}, {3, 2}}, {{1, 3}, {2}}},
        {"no nodes", 0, {}, {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(reference_colouring(c.n, c.edges), c.expected) << c.name;
        EXPECT_EQ(reference_colouring(c.n, c.edges, reference_oracle::matching), c.expected) << c.name;
    }
}

TEST(ReferenceColouring, TellsTheKindAndRefusesOtherGraphs)
{
    const struct {
        const char *name;
        int n;
        edge_pairs edges;
        reference_graph_kind kind;
    } cases[] = {
        {"no nodes", 0, {}, reference_graph_kind::forest},
        {"path", 4, {{1, 2}, {2, 3}, {3, 4}}, reference_graph_kind::forest},
        {"repeated edge", 2, {{1, 2}, {2, 1}}, reference_graph_kind::forest},
        {"4-cycle", 4, {{1, 2}, {2, 3}, {3, 4}, {4, 1}}, reference_graph_kind::bipartite},
        {"4-cycle and a separate triangle",
         7,
         {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7}, {7, 5}},
         reference_graph_kind::other},
        {"triangle", 3, {{1, 2}, {2, 3}, {1, 3}}, reference_graph_kind::other},
        {"5-cycle", 5, {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 1}}, reference_graph_kind::other},
        {"self-loop", 3, {{1, 2}, {3, 3}}, reference_graph_kind::other},
        {"endpoint above n", 3, {{1, 4}}, reference_graph_kind::other},
        {"endpoint 0", 3, {{0, 1}}, reference_graph_kind::other},
        {"negative node count", -1, {}, reference_graph_kind::other},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reference_kind(c.n, c.edges), c.kind);
        if (c.kind == reference_graph_kind::other) {
            EXPECT_EQ(reference_colouring(c.n, c.edges), node_classes{});
            EXPECT_EQ(reference_max_independent(c.n, c.edges, std::vector<bool>(c.n > 0 ? c.n : 0, true)), -1);
        }
        if (c.kind == reference_graph_kind::bipartite) {
            EXPECT_EQ(reference_colouring(c.n, c.edges, reference_oracle::tree), node_classes{});
            EXPECT_EQ(reference_max_independent(c.n, c.edges, std::vector<bool>(c.n, true), reference_oracle::tree),
                      -1);
        }
    }
    EXPECT_EQ(reference_max_independent(3, {{1, 2}}, std::vector<bool>(2, true)), -1) << "too few flags";
}

// A small random forest or bipartite graph: forests of recursive and Pruefer
// trees, random bipartite graphs of every density, even cycles, grids, all
// relabelled at random half of the time.
test_graph small_random_graph(std::mt19937 &random, int max_nodes)
{
    int n = 1 + static_cast<int>(random() % static_cast<unsigned>(max_nodes));
    test_graph g;
    switch (random() % 5) {
    case 0:
        g = random_forest(n, 1 + static_cast<int>(random() % 3), random);
        break;
    case 1:
        g = pruefer_tree(n, random);
        break;
    case 2: {
        int left = 1 + static_cast<int>(random() % static_cast<unsigned>(std::max(1, n - 1)));
        int right = std::max(1, n - left);
        int count = static_cast<int>(random() % static_cast<unsigned>(left * right + 1));
        g = random_bipartite(left, right, count, random);
        break;
    }
    case 3:
        g = n >= 4 ? even_cycle(n / 2 * 2) : path_graph(n);
        break;
    default: {
        int rows = 1 + static_cast<int>(random() % 4);
        g = grid_graph(rows, std::max(1, n / rows));
        break;
    }
    }
    if (g.n == 0)
        g = path_graph(1);
    return random() % 2 ? relabelled(g, random) : g;
}

TEST(ReferenceColouring, SizeOracleMatchesBruteForce)
{
    std::mt19937 random(5150);
    for (int round = 0; round < 2000; ++round) {
        test_graph g = small_random_graph(random, 30);
        // Every node allowed, or a random part of them.
        std::vector<bool> allowed(static_cast<size_t>(g.n), true);
        if (round % 3 != 0)
            for (size_t k = 0; k < allowed.size(); ++k)
                allowed[k] = random() % 4 != 0;
        const int expected = brute_max_independent(g.n, g.edges, allowed);
        const std::string where = describe_graph(g.n, g.edges);
        ASSERT_EQ(reference_max_independent(g.n, g.edges, allowed), expected) << where;
        ASSERT_EQ(reference_max_independent(g.n, g.edges, allowed, reference_oracle::matching), expected) << where;
        if (reference_kind(g.n, g.edges) == reference_graph_kind::forest) {
            ASSERT_EQ(reference_max_independent(g.n, g.edges, allowed, reference_oracle::tree), expected) << where;
        }
    }
}

// The solver with the enumeration forced on, which meets every subset in the
// defining order: the colouring by definition, for up to 16 nodes.
node_classes enumerated_colouring(const test_graph &g)
{
    exhaustive_cutoff = 64;
    node_classes classes = solver_colouring(g);
    exhaustive_cutoff = default_exhaustive_cutoff;
    return classes;
}

TEST(ReferenceColouring, MatchesTheEnumerationOnSmallGraphs)
{
    std::mt19937 random(4096);
    for (int round = 0; round < 2000; ++round) {
        test_graph g = small_random_graph(random, 16);
        const std::string where = describe_graph(g.n, g.edges);
        node_classes reference = reference_colouring(g.n, g.edges);
        ASSERT_EQ(reference, enumerated_colouring(g)) << where;
        ASSERT_EQ(reference_colouring(g.n, g.edges, reference_oracle::matching), reference) << where;
        EXPECT_EQ(check_colouring(g.n, g.edges, reference), "") << where;
        EXPECT_EQ(check_greedy_maximum(g.n, g.edges, reference), "") << where;
    }
}

TEST(ReferenceColouring, BothOraclesGiveTheSameColouringOfLargeForests)
{
    std::mt19937 random(31337);
    const test_graph forests[] = {
        random_recursive_tree(3000, random), pruefer_tree(3000, random), random_forest(3000, 12, random),
        caterpillar(800, 2, random),         path_graph(3000),
    };
    for (const test_graph &forest : forests) {
        for (const test_graph &g : {forest, relabelled(forest, random)}) {
            node_classes by_tree = reference_colouring(g.n, g.edges, reference_oracle::tree);
            ASSERT_FALSE(by_tree.empty());
            ASSERT_EQ(first_difference(reference_colouring(g.n, g.edges, reference_oracle::matching), by_tree), "");
            EXPECT_EQ(check_colouring(g.n, g.edges, by_tree), "");
            EXPECT_EQ(check_classes_maximum(g, by_tree), "");
        }
    }
}

// ---- The solver against the reference ---------------------------------------

// The setups the solver runs under here (engine_setups.h): its own
// options; on four threads; and the matching without reductions, which
// answers each class's opening question on the whole graph by a matching
// where the others go through the reductions: all must agree with the
// reference alike.
const std::vector<engine_setup> &solver_setups()
{
    static const std::vector<engine_setup> setups = engine_setups_for(use_reference);
    return setups;
}

// The solver's engine options for a scope, put back on the way out, so a
// failed assertion can't leave the solver set up for the next test.
class setup_scope {
public:
    explicit setup_scope(const engine_setup &setup) { search_options = setup.options; }
    ~setup_scope() { search_options = engine_options{}; }
    setup_scope(const setup_scope &) = delete;
    setup_scope &operator=(const setup_scope &) = delete;
};

// About this many nodes per graph below: the size scale of the table. The
// reference's cost grows with the square of the size wherever the nodes
// still undecided stay in one large piece (paths numbered in order, grids
// and random bipartite graphs numbered any way): at 12,000 it needs a few
// seconds for the whole table per setup, at 10^5 it would need minutes a
// case. The solver itself is linear here and takes a small part of that.
constexpr int sparse_nodes = 12000;

// The largest k with k * k <= x (x >= 0).
constexpr int whole_square_root(int x)
{
    int k = 0;
    while ((k + 1) * (k + 1) <= x)
        ++k;
    return k;
}

struct sparse_case {
    const char *name;
    reference_graph_kind kind;
    std::function<test_graph(std::mt19937 &)> make;
};

const std::vector<sparse_case> &sparse_cases()
{
    constexpr int s = sparse_nodes;
    constexpr int square_side = whole_square_root(s / 2);
    static const std::vector<sparse_case> cases = {
        {"random_recursive_tree", reference_graph_kind::forest,
         [](std::mt19937 &r) { return random_recursive_tree(s, r); }},
        {"pruefer_tree", reference_graph_kind::forest, [](std::mt19937 &r) { return pruefer_tree(s, r); }},
        {"forest_of_trees", reference_graph_kind::forest, [](std::mt19937 &r) { return random_forest(s, 10, r); }},
        {"path", reference_graph_kind::forest, [](std::mt19937 &) { return path_graph(s); }},
        {"star", reference_graph_kind::forest, [](std::mt19937 &) { return star_graph(s); }},
        {"caterpillar", reference_graph_kind::forest, [](std::mt19937 &r) { return caterpillar(s / 4, 3, r); }},
        {"grid_20_rows", reference_graph_kind::bipartite, [](std::mt19937 &) { return grid_graph(20, s / 20); }},
        {"grid_square", reference_graph_kind::bipartite,
         [](std::mt19937 &) { return grid_graph(square_side, square_side); }},
        {"grid_2_rows", reference_graph_kind::bipartite, [](std::mt19937 &) { return grid_graph(2, s / 2); }},
        {"random_bipartite", reference_graph_kind::bipartite,
         [](std::mt19937 &r) { return random_bipartite(s / 2, s / 2, 3 * s / 2, r); }},
        {"unbalanced_bipartite", reference_graph_kind::bipartite,
         [](std::mt19937 &r) { return random_bipartite(s / 5, s - s / 5, 2 * s, r); }},
        {"even_cycle", reference_graph_kind::bipartite, [](std::mt19937 &) { return even_cycle(s / 2 * 2); }},
    };
    return cases;
}

using sparse_param = std::tuple<size_t, size_t, bool>; // setup, case, relabelled

class SparseSolver : public testing::TestWithParam<sparse_param> {};

TEST_P(SparseSolver, ColouringMatchesTheReference)
{
    const auto [setup_index, case_index, relabel] = GetParam();
    const engine_setup &setup = solver_setups()[setup_index];
    const sparse_case &c = sparse_cases()[case_index];

    // Each case draws from its own seed, so the table can grow without
    // changing the graphs of the others.
    std::seed_seq seed(c.name, c.name + std::strlen(c.name));
    std::mt19937 random(seed);
    test_graph g = c.make(random);
    if (relabel)
        g = relabelled(g, random);
    ASSERT_EQ(reference_kind(g.n, g.edges), c.kind);
    const node_classes reference = reference_colouring(g.n, g.edges);
    ASSERT_FALSE(reference.empty());

    node_classes solver;
    {
        setup_scope scope(setup);
        solver = solver_colouring(g);
    }
    ASSERT_FALSE(solver.empty()) << "the solver found no colouring";
    EXPECT_EQ(check_colouring(g.n, g.edges, solver), "");
    EXPECT_EQ(check_classes_maximum(g, solver), "");
    EXPECT_EQ(first_difference(solver, reference), "");
}

// ---- Geometric and random sparse graphs, checked piece by piece ----------

// n points uniform in the unit square, joined when closer than the radius
// that gives about average_degree neighbours; numbered in the random order
// they were drawn, or from left to right.
test_graph unit_disk_graph(int n, double average_degree, bool by_x, std::mt19937 &random)
{
    std::uniform_real_distribution<double> coordinate(0.0, 1.0);
    std::vector<std::pair<double, double>> points(static_cast<size_t>(n));
    for (auto &p : points)
        p = {coordinate(random), coordinate(random)};
    if (by_x)
        std::sort(points.begin(), points.end());
    const double radius_squared = average_degree / (3.14159265358979 * n);
    test_graph g{n, {}};
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b) {
            const double dx = points[a].first - points[b].first, dy = points[a].second - points[b].second;
            if (dx * dx + dy * dy < radius_squared)
                g.edges.emplace_back(a + 1, b + 1);
        }
    return g;
}

// `count` distinct random edges on n nodes.
test_graph random_sparse_graph(int n, int count, std::mt19937 &random)
{
    std::uniform_int_distribution<int> node(1, n);
    std::vector<std::pair<int, int>> seen;
    test_graph g{n, {}};
    while (static_cast<int>(g.edges.size()) < count) {
        int a = node(random), b = node(random);
        if (a == b)
            continue;
        std::pair<int, int> key{std::min(a, b), std::max(a, b)};
        if (std::find(seen.begin(), seen.end(), key) != seen.end())
            continue;
        seen.push_back(key);
        g.edges.emplace_back(a, b);
    }
    return g;
}

// The largest independent set among the allowed nodes (allowed[k - 1] for
// node k): the sum over the connected pieces of what is allowed, each piece
// by brute force (brute_force.h). -1 when a piece has more than 64 nodes.
int piecewise_max_independent(const test_graph &g, const std::vector<bool> &allowed)
{
    std::vector<std::vector<int>> around(static_cast<size_t>(g.n) + 1);
    for (auto [a, b] : g.edges)
        if (allowed[a - 1] && allowed[b - 1]) {
            around[a].push_back(b);
            around[b].push_back(a);
        }
    std::vector<int> piece_of(static_cast<size_t>(g.n) + 1, -1);
    int total = 0;
    for (int start = 1; start <= g.n; ++start) {
        if (!allowed[start - 1] || piece_of[start] >= 0)
            continue;
        // The piece of start, its nodes numbered 0.. in the order found.
        std::vector<int> members{start};
        piece_of[start] = 0;
        for (size_t i = 0; i < members.size(); ++i)
            for (int w : around[members[i]])
                if (piece_of[w] < 0) {
                    piece_of[w] = static_cast<int>(members.size());
                    members.push_back(w);
                }
        if (members.size() > 64)
            return -1;
        std::vector<vertex_mask> masks(members.size(), 0);
        for (size_t i = 0; i < members.size(); ++i)
            for (int w : around[members[i]])
                masks[i] |= vertex_mask{1} << piece_of[w];
        total += brute_max_independent(masks, all_of(static_cast<int>(members.size())));
    }
    return total;
}

// Graphs of a few thousand nodes whose pieces are small enough for the
// mask solver: every class must be as large as the largest independent set of the
// nodes left, summed piece by piece. The solver works on the whole graph (it
// is never told about the pieces), so its tie-break still walks thousands of
// nodes of many non-bipartite pieces: unit-disk pieces are full of
// triangles, random ones hold odd cycles.
class SparsePieces : public testing::TestWithParam<engine_setup> {};

TEST_P(SparsePieces, ClassesAreMaximumOnGeometricAndRandomSparseGraphs)
{
    const engine_setup &setup = GetParam();
    std::mt19937 random(2026);
    const struct {
        const char *name;
        test_graph g;
    } cases[] = {
        {"unit-disk, 3000 nodes, degree 2.5", unit_disk_graph(3000, 2.5, false, random)},
        {"unit-disk, 3000 nodes, degree 2.5, numbered by x", unit_disk_graph(3000, 2.5, true, random)},
        {"random, 4000 nodes, 1600 edges", random_sparse_graph(4000, 1600, random)},
    };
    for (const auto &c : cases) {
        const std::vector<bool> all(static_cast<size_t>(c.g.n), true);
        ASSERT_GE(piecewise_max_independent(c.g, all), 0)
            << c.name << ": a piece is too large for the exact check; lower the degree";
        node_classes classes;
        {
            setup_scope scope(setup);
            classes = solver_colouring(c.g);
        }
        ASSERT_FALSE(classes.empty()) << c.name;
        EXPECT_EQ(check_colouring(c.g.n, c.g.edges, classes), "") << c.name;
        std::vector<bool> left = all;
        for (size_t k = 0; k < classes.size(); ++k) {
            ASSERT_EQ(static_cast<int>(classes[k].size()), piecewise_max_independent(c.g, left))
                << c.name << ": class " << k + 1;
            for (int v : classes[k])
                left[v - 1] = false;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Setups, SparsePieces, testing::ValuesIn(solver_setups()),
                         [](const testing::TestParamInfo<engine_setup> &info) { return std::string(info.param.name); });

std::string sparse_param_name(const testing::TestParamInfo<sparse_param> &info)
{
    const auto [setup_index, case_index, relabel] = info.param;
    return std::string(solver_setups()[setup_index].name) + "_" + sparse_cases()[case_index].name +
        (relabel ? "_relabelled" : "_in_order");
}

INSTANTIATE_TEST_SUITE_P(Table, SparseSolver,
                         testing::Combine(testing::Range(size_t{0}, solver_setups().size()),
                                          testing::Range(size_t{0}, sparse_cases().size()), testing::Bool()),
                         sparse_param_name);

} // namespace
