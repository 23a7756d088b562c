// The reduction log against brute force: after it is built (its kernel
// solved, or a largest set given and carried through), after every deletion
// (solved, or the tie-break's, answered and carried over, or set aside,
// answered by a search of its own graph and given the set found), after every
// undo and every commit (its components' storage compacted), its alpha is the
// largest independent set of what is left and its set is one such set.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "brute_force.h"
#include "graph_view.h"
#include "reduction_log.h"

namespace {

struct small_graph {
    int n = 0;
    std::vector<unsigned> row; // bit u of row[v]: u adjacent to v
};

small_graph random_graph(std::mt19937 &rng, int n, double p)
{
    small_graph g{n, std::vector<unsigned>(static_cast<std::size_t>(n), 0)};
    std::bernoulli_distribution edge(p);
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b)
            if (edge(rng)) {
                g.row[static_cast<std::size_t>(a)] |= 1u << b;
                g.row[static_cast<std::size_t>(b)] |= 1u << a;
            }
    return g;
}

csr_graph to_csr(const small_graph &g)
{
    csr_graph c;
    c.size = g.n;
    c.start.assign(1, 0);
    for (int v = 0; v < g.n; ++v) {
        for (int u = 0; u < g.n; ++u)
            if (g.row[static_cast<std::size_t>(v)] >> u & 1)
                c.adj.push_back(u);
        c.start.push_back(static_cast<int>(c.adj.size()));
    }
    return c;
}

// The largest independent set within the vertices of `within`.
int brute_alpha(const small_graph &g, unsigned within)
{
    return brute_max_independent(std::vector<vertex_mask>(g.row.begin(), g.row.end()), within);
}

// A largest independent set of g, drawn at random among all of them.
std::vector<int> random_maximum_set(const small_graph &g, std::mt19937 &rng)
{
    std::vector<unsigned> best;
    int most = -1;
    for (unsigned s = 0; s < 1u << g.n; ++s) {
        bool independent = true;
        for (int v = 0; v < g.n && independent; ++v)
            independent = !(s >> v & 1) || (g.row[static_cast<std::size_t>(v)] & s) == 0;
        if (!independent)
            continue;
        const int size = __builtin_popcount(s);
        if (size > most) {
            most = size;
            best.clear();
        }
        if (size == most)
            best.push_back(s);
    }
    const unsigned pick = best[rng() % best.size()];
    std::vector<int> set;
    for (int v = 0; v < g.n; ++v)
        if (pick >> v & 1)
            set.push_back(v);
    return set;
}

// Checks the log's answer against the graph left: alpha exact, and its set a
// maximum independent set of the vertices not deleted.
void check(const small_graph &g, const reduction_log &log, unsigned left, const char *when)
{
    ASSERT_EQ(log.alpha(), brute_alpha(g, left)) << when;
    unsigned set = 0;
    for (int v = 0; v < g.n; ++v)
        if (log.in_set(v))
            set |= 1u << v;
    EXPECT_EQ(set & ~left, 0u) << when << ": a deleted vertex in the set";
    EXPECT_EQ(__builtin_popcount(set), log.alpha()) << when;
    for (int v = 0; v < g.n; ++v) {
        if (set >> v & 1) {
            EXPECT_EQ(g.row[static_cast<std::size_t>(v)] & set, 0u) << when << ": not independent at " << v;
        }
    }
}

struct rule_case {
    const char *name;
    bool degree, domination;
    int whole_vertices = 256; // engine_options::log_whole_vertices
};

void PrintTo(const rule_case &c, std::ostream *out) { *out << c.name; }

class ReductionLog : public testing::TestWithParam<rule_case> {};

TEST_P(ReductionLog, DeletionsAndUndoKeepTheMaximum)
{
    search_env env;
    env.options.rules.degree = GetParam().degree;
    env.options.rules.domination = GetParam().domination;
    env.options.log_whole_vertices = GetParam().whole_vertices;
    std::mt19937 rng(7);
    long long kept_whole = 0;
    for (int round = 0; round < 400; ++round) {
        const int n = 1 + static_cast<int>(rng() % 16);
        const double p = std::uniform_real_distribution<double>(0.05, 0.6)(rng);
        const small_graph g = random_graph(rng, n, p);
        const csr_graph c = to_csr(g);
        reduction_log_stats stats;
        exact_stats exact;
        reduction_log log(c, env, stats, exact);
        const unsigned all = n == 32 ? ~0u : (1u << n) - 1;
        // Half the logs start from a largest set given to them, any of the
        // graph's, carried through the ops instead of their kernel solved.
        const bool given = round % 2 != 0;
        const std::vector<int> known = given ? random_maximum_set(g, rng) : std::vector<int>{};
        ASSERT_EQ(log.build(given ? &known : nullptr), brute_alpha(g, all));
        if (given) {
            EXPECT_EQ(stats.kernel_solves, 0) << "a kernel solved although a largest set was given";
        }
        check(g, log, all, given ? "after build from a given set" : "after build");
        unsigned left = all;
        // Marks of the deletions made, to undo back to at random.
        std::vector<std::pair<std::size_t, unsigned>> marks;
        while (left != 0) {
            std::vector<int> alive;
            for (int v = 0; v < n; ++v)
                if (left >> v & 1)
                    alive.push_back(v);
            const int v = alive[rng() % alive.size()];
            const auto deletion = [&](bool take) {
                std::vector<int> gone{v};
                if (take)
                    for (int u = 0; u < n; ++u)
                        if ((left >> u & 1) && (g.row[static_cast<std::size_t>(v)] >> u & 1))
                            gone.push_back(u);
                return gone;
            };
            const auto without = [&](const std::vector<int> &gone) {
                unsigned rest = left;
                for (int u : gone)
                    rest &= ~(1u << u);
                return rest;
            };
            if (rng() % 2) {
                // Any deletion, solved exactly.
                const std::vector<int> gone = deletion(rng() % 2 != 0);
                marks.emplace_back(log.mark(), left);
                left = without(gone);
                const int alpha = log.remove(gone.data(), static_cast<int>(gone.size()));
                ASSERT_EQ(alpha, log.alpha());
                check(g, log, left, "after a deletion");
            } else {
                // The tie-break's: the preferred choice when a maximum set allows it,
                // else the other, which always does.
                const bool want_in = rng() % 2 != 0;
                const int alpha = log.alpha();
                const std::vector<int> preferred = deletion(want_in);
                const bool possible = brute_alpha(g, without(preferred)) == alpha - (want_in ? 1 : 0);
                marks.emplace_back(log.mark(), left);
                const int target = alpha - (want_in ? 1 : 0);
                bool done = false;
                if (rng() % 2) {
                    done = log.remove_if_reaches(preferred.data(), static_cast<int>(preferred.size()), target);
                } else {
                    // Set aside, answered by a search of the question's own
                    // graph, and the set found given back.
                    reduction_log::question q;
                    const int settled =
                        log.remove_or_set_aside(preferred.data(), static_cast<int>(preferred.size()), target, q);
                    if (settled == 2) {
                        check(g, log, left, "after a question set aside");
                        ASSERT_EQ(q.stop_at, q.lower + 1);
                        ASSERT_EQ(static_cast<int>(q.names.size()), q.graph.size);
                        std::vector<int> found;
                        search_env aside_env;
                        exact_stats aside_stats;
                        done = exact_maximum(q.graph, q.lower, q.stop_at, found, aside_env, aside_stats) >= q.stop_at;
                        if (done) {
                            ASSERT_TRUE(log.remove_with_set(preferred.data(), static_cast<int>(preferred.size()),
                                                            target, found));
                        }
                    } else {
                        done = settled == 1;
                    }
                }
                ASSERT_EQ(done, possible);
                if (done) {
                    left = without(preferred);
                } else {
                    check(g, log, left, "after a question answered no");
                    const std::vector<int> other = deletion(!want_in);
                    ASSERT_TRUE(
                        log.remove_if_reaches(other.data(), static_cast<int>(other.size()), alpha - (want_in ? 0 : 1)));
                    left = without(other);
                }
                check(g, log, left, "after a decision");
            }
            if (rng() % 5 == 0) {
                // The deletions so far made final: no undo goes back before.
                log.commit();
                marks.clear();
                check(g, log, left, "after a commit");
            } else if (rng() % 3 == 0 && !marks.empty()) {
                const auto back = marks[rng() % marks.size()];
                log.undo(back.first);
                left = back.second;
                while (!marks.empty() && marks.back().first >= back.first)
                    marks.pop_back();
                check(g, log, left, "after an undo");
            }
        }
        kept_whole += stats.kept_whole;
    }
    // The components kept whole are met, where the threshold lets them be.
    if (GetParam().whole_vertices == 0) {
        EXPECT_GT(kept_whole, 0);
    }
}

// The log's sort of a component's members, by radix from a thousand on:
// std::sort's order on every size around the switch and for vertex ranges
// of one, two and three digits (the top one partly used).
TEST(SortVertices, MatchesStdSort)
{
    std::mt19937 rng(11);
    for (const std::size_t count :
         {std::size_t{0}, std::size_t{1}, std::size_t{1023}, std::size_t{1024}, std::size_t{5000}})
        for (const int bound : {1, 2048, 2049, 1 << 22, (1 << 22) + 1, 2147483647}) {
            SCOPED_TRACE(std::to_string(count) + " vertices below " + std::to_string(bound));
            std::vector<int> v(count);
            for (int &x : v)
                x = static_cast<int>(rng() % static_cast<unsigned>(bound));
            std::vector<int> expected = v, buffer;
            std::sort(expected.begin(), expected.end());
            sort_vertices(v.data(), v.size(), bound, buffer);
            EXPECT_EQ(v, expected);
        }
}

INSTANTIATE_TEST_SUITE_P(Rules, ReductionLog,
                         testing::Values(rule_case{"all", true, true}, rule_case{"degree", true, false},
                                         rule_case{"domination", false, true}, rule_case{"none", false, false},
                                         // Components of any size kept whole when still
                                         // connected after a deletion.
                                         rule_case{"all_kept_whole", true, true, 0},
                                         rule_case{"none_kept_whole", false, false, 0}),
                         [](const testing::TestParamInfo<rule_case> &info) { return std::string(info.param.name); });

} // namespace
