// The branch and bound on the clique LP (lp_branch.h) against brute force:
// every answer it gives must be the exact one (or a set of the early stop's
// size), on one tableau reused question after question, which it must
// leave with nothing fixed; a budget too small to decide must give no
// answer at all, never a wrong one.
#include "brute_force.h"
#include "clique_lp.h"
#include "exact_answer.h"
#include "graph_view.h"
#include "lp_branch.h"
#include "test_graphs.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Nothing of the tableau is left fixed.
void expect_nothing_fixed(const clique_lp_model &model)
{
    for (int j = 0; j < model.tableau.variables(); ++j)
        EXPECT_FALSE(model.tableau.fixed(j)) << "x" << j;
}

// The threads a search runs on, and whether it hands a subtree over at
// every node where it can (so that small trees are shared out too).
struct sharing {
    int threads;
    bool every_node;
};

const sharing ways[] = {{1, false}, {2, false}, {2, true}, {3, true}};

std::string describe(const sharing &w)
{
    return std::to_string(w.threads) + " threads" + (w.every_node ? ", handing over at every node" : "");
}

} // namespace

// Every size question a caller asks, on random graphs the clique LP takes:
// nothing to beat, alpha - 1 and alpha to beat, and early stops below
// alpha, each on the same model in turn, on one thread and shared out.
TEST(LpBranch, AnswersEveryQuestionAsBruteForceDoes)
{
    for (const sharing &way : ways) {
        SCOPED_TRACE(describe(way));
        std::mt19937 rng(20270104);
        int solved = 0, branched = 0;
        long long handed_over = 0;
        for (int n = 1; n <= 22; ++n) {
            for (int density : {10, 30, 50, 70, 90}) {
                for (int rep = 0; rep < 4; ++rep) {
                    const edge_pairs edges = random_edges(n, density, rng);
                    const csr_graph g = make_csr(n, edges);
                    lp_dual dual;
                    clique_lp_model model;
                    if (!clique_lp(g, 1024, dual, &model))
                        continue;
                    ++solved;
                    SCOPED_TRACE(describe_graph(n, edges));
                    const std::vector<vertex_mask> adj = neighbour_masks(g);
                    const int alpha = brute_max_independent(adj, all_of(n));
                    for (int lower : {0, alpha - 1, alpha}) {
                        if (lower < 0)
                            continue;
                        SCOPED_TRACE("lower " + std::to_string(lower));
                        std::vector<int> out;
                        lp_branch_stats stats;
                        const int size =
                            lp_branch_maximum(g, model, lower, 0, 1000000, out, stats, way.threads, way.every_node);
                        branched += stats.nodes > 1;
                        handed_over += stats.handed_over;
                        ASSERT_GE(size, 0) << "undecided";
                        check_exact_answer(adj, alpha, lower, size, out);
                        if (HasFatalFailure())
                            return;
                        expect_nothing_fixed(model);
                    }
                    for (int stop_at = 1; stop_at < alpha; ++stop_at) {
                        std::vector<int> out;
                        lp_branch_stats stats;
                        const int size =
                            lp_branch_maximum(g, model, 0, stop_at, 1000000, out, stats, way.threads, way.every_node);
                        ASSERT_GE(size, stop_at) << "stop at " << stop_at;
                        ASSERT_LE(size, alpha);
                        ASSERT_EQ(static_cast<int>(out.size()), size);
                        vertex_mask set = 0;
                        for (int v : out)
                            set |= vertex_mask{1} << v;
                        for (int v : out)
                            ASSERT_EQ(adj[static_cast<std::size_t>(v)] & set, 0u) << "stop at " << stop_at;
                    }
                    expect_nothing_fixed(model);
                }
            }
        }
        EXPECT_GT(solved, 300);
        EXPECT_GT(branched, 30); // many questions took more than the root
        if (way.every_node) {
            EXPECT_GT(handed_over, 30);
        } else if (way.threads == 1) {
            EXPECT_EQ(handed_over, 0);
        }
    }
}

// Budgets of one node and of a few: the search either decides exactly or
// says it could not, with nothing in out; a graph whose root LP is
// fractional (odd cycles, a queen graph) can't be decided at the root.
TEST(LpBranch, ABudgetTooSmallGivesNoAnswerRatherThanAWrongOne)
{
    std::mt19937 rng(20270105);
    std::vector<std::pair<int, edge_pairs>> graphs = {{5, cycle(5)}, {7, cycle(7)}, {25, queens(5)}};
    for (int rep = 0; rep < 40; ++rep)
        graphs.push_back({18, random_edges(18, 40, rng)});
    for (const sharing &way : ways) {
        SCOPED_TRACE(describe(way));
        int undecided = 0;
        for (const auto &[n, edges] : graphs) {
            const csr_graph g = make_csr(n, edges);
            lp_dual dual;
            clique_lp_model model;
            if (!clique_lp(g, 1024, dual, &model))
                continue;
            SCOPED_TRACE(describe_graph(n, edges));
            const std::vector<vertex_mask> adj = neighbour_masks(g);
            const int alpha = brute_max_independent(adj, all_of(n));
            for (long long budget : {1, 3, 10}) {
                std::vector<int> out;
                lp_branch_stats stats;
                const int size =
                    lp_branch_maximum(g, model, alpha - 1, 0, budget, out, stats, way.threads, way.every_node);
                EXPECT_LE(stats.nodes, budget);
                if (size < 0) {
                    ++undecided;
                    EXPECT_TRUE(out.empty());
                } else {
                    check_exact_answer(adj, alpha, alpha - 1, size, out);
                }
                expect_nothing_fixed(model);
            }
        }
        EXPECT_GT(undecided, 5);
    }
}
