// The simplex tableau of the clique LP (lp_tableau.h) on random packing
// LPs, each answer checked independently of the tableau (primal and dual
// feasible, equal objectives) and against a solve from scratch: rows added
// to a solved tableau, variables fixed and released as a branch and bound
// does, rows dropped.
#include "lp_tableau.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace {

// A packing LP of random rows over n variables (every variable in some
// row), right-hand sides near 1.
struct packing_lp {
    int n = 0;
    std::vector<std::vector<int>> rows;
    std::vector<double> b;
};

packing_lp random_packing(std::mt19937 &rng, int n, int rows)
{
    packing_lp lp;
    lp.n = n;
    std::uniform_int_distribution<int> size(1, 6), var(0, n - 1);
    for (int i = 0; i < rows + n; ++i) {
        std::vector<int> r;
        if (i < n)
            r = {i, var(rng)}; // every variable covered
        const int k = i < n ? 0 : size(rng);
        for (int j = 0; j < k; ++j)
            r.push_back(var(rng));
        std::sort(r.begin(), r.end());
        r.erase(std::unique(r.begin(), r.end()), r.end());
        lp.rows.push_back(r);
        lp.b.push_back(1.0 + 1e-7 * (i % 13));
    }
    return lp;
}

// x checked against lp: >= 0 and within every row. Returns its objective.
double check_feasible(const packing_lp &lp, const std::vector<double> &x)
{
    double primal = 0;
    for (int j = 0; j < lp.n; ++j) {
        EXPECT_GE(x[static_cast<std::size_t>(j)], -1e-9) << "x" << j;
        primal += x[static_cast<std::size_t>(j)];
    }
    for (std::size_t i = 0; i < lp.rows.size(); ++i) {
        double sum = 0;
        for (int v : lp.rows[i])
            sum += x[static_cast<std::size_t>(v)];
        EXPECT_LE(sum, lp.b[i] + 1e-7) << "row " << i;
    }
    return primal;
}

// The LP's optimum from x and y, checked independently of the tableau:
// x feasible, y >= 0 covering every variable (dual feasible), and the two
// objectives equal. Returns the optimum.
double check_optimal(const packing_lp &lp, const std::vector<double> &x, const std::vector<double> &y)
{
    const double primal = check_feasible(lp, x);
    double dual = 0;
    std::vector<double> cover(static_cast<std::size_t>(lp.n), 0.0);
    for (std::size_t i = 0; i < lp.rows.size(); ++i) {
        for (int v : lp.rows[i])
            cover[static_cast<std::size_t>(v)] += y[i];
        EXPECT_GE(y[i], 0.0) << "row " << i;
        dual += y[i] * lp.b[i];
    }
    for (int j = 0; j < lp.n; ++j)
        EXPECT_GE(cover[static_cast<std::size_t>(j)], 1.0 - 1e-7) << "variable " << j;
    EXPECT_NEAR(primal, dual, 1e-6);
    return primal;
}

// The optimum of lp solved from the slack basis, checked by check_optimal.
double optimum_from_scratch(const packing_lp &lp)
{
    lp_tableau scratch(lp.n);
    for (std::size_t i = 0; i < lp.rows.size(); ++i)
        scratch.add_row(lp.rows[i], lp.b[i]);
    EXPECT_TRUE(scratch.solve());
    std::vector<double> x, y;
    scratch.primal(x);
    scratch.duals(y);
    return check_optimal(lp, x, y);
}

// check(lp) on four random packing LPs of each n variables and extra rows,
// under a trace that names them; stops at a fatal failure.
template <class Check>
void on_random_packings(std::mt19937 &rng, std::initializer_list<int> ns, std::initializer_list<int> extras,
                        Check check)
{
    for (int n : ns)
        for (int extra : extras)
            for (int rep = 0; rep < 4; ++rep) {
                const packing_lp lp = random_packing(rng, n, extra);
                SCOPED_TRACE("n = " + std::to_string(n) + ", rows " + std::to_string(lp.rows.size()) + ", rep " +
                             std::to_string(rep));
                check(lp);
                if (::testing::Test::HasFatalFailure())
                    return;
            }
}

// Rows added to a solved tableau, as the clique LP adds its cuts, violate
// its x; the dual simplex goes on from that basis to the same optimum as a
// solve of every row from the slack basis.
TEST(LpTableau, RowsAddedToASolvedTableauReachTheOptimumFromScratch)
{
    std::mt19937 rng(20270105);
    int warm = 0;
    on_random_packings(rng, {3, 8, 20, 50}, {0, 5, 40, 120}, [&](const packing_lp &lp) {
        const int n = lp.n;
        const double optimum = optimum_from_scratch(lp);
        // The first n rows (they bound every variable) and half the rest
        // first, the others added after a solve.
        lp_tableau t(n);
        const std::size_t first = static_cast<std::size_t>(n) + (lp.rows.size() - static_cast<std::size_t>(n)) / 2;
        for (std::size_t i = 0; i < first; ++i)
            t.add_row(lp.rows[i], lp.b[i]);
        ASSERT_TRUE(t.solve());
        const long long before = t.pivots();
        for (std::size_t i = first; i < lp.rows.size(); ++i)
            t.add_row(lp.rows[i], lp.b[i]);
        ASSERT_TRUE(t.solve());
        warm += t.pivots() > before;
        std::vector<double> x, y;
        t.primal(x);
        t.duals(y);
        EXPECT_NEAR(check_optimal(lp, x, y), optimum, 1e-6);
    });
    EXPECT_GT(warm, 20); // most added rows did move the basis
}

// A crash start, with variables in any order and any of them (some
// blocked by those before, some twice): the basis stays feasible, x moves
// off zero, and the solve from there reaches the optimum from scratch.
TEST(LpTableau, ACrashStartReachesTheOptimumFromScratch)
{
    std::mt19937 rng(20270104);
    int moved = 0;
    on_random_packings(rng, {3, 8, 20, 50}, {0, 5, 40, 120}, [&](const packing_lp &lp) {
        const int n = lp.n;
        const double optimum = optimum_from_scratch(lp);
        lp_tableau t(n);
        for (std::size_t i = 0; i < lp.rows.size(); ++i)
            t.add_row(lp.rows[i], lp.b[i]);
        std::vector<int> vars;
        std::uniform_int_distribution<int> var(0, n - 1);
        for (int k = 0; k < n; ++k)
            vars.push_back(var(rng));
        t.crash(vars);
        std::vector<double> x, y;
        t.primal(x);
        moved += check_feasible(lp, x) > 0.5;
        ASSERT_TRUE(t.solve());
        t.primal(x);
        t.duals(y);
        EXPECT_NEAR(check_optimal(lp, x, y), optimum, 1e-6);
    });
    EXPECT_GT(moved, 50); // the crash did start away from x = 0
}

// Variables fixed at zero and released again, in the last-in first-out
// order of a branch and bound, on one tableau: after every change its solve
// reaches the optimum of the LP without the fixed variables, solved from
// scratch (their columns given a row of their own with right-hand side 0),
// and keeps every fixed variable at zero.
TEST(LpTableau, FixingsAndReleasesReachTheOptimumWithoutTheFixedVariables)
{
    std::mt19937 rng(20270104);
    int moved = 0;
    for (int n : {3, 8, 20, 40}) {
        for (int extra : {0, 10, 60}) {
            for (int rep = 0; rep < 4; ++rep) {
                const packing_lp lp = random_packing(rng, n, extra);
                lp_tableau t(n);
                for (std::size_t i = 0; i < lp.rows.size(); ++i)
                    t.add_row(lp.rows[i], lp.b[i]);
                ASSERT_TRUE(t.solve());
                std::vector<int> stack;
                std::uniform_int_distribution<int> var(0, n - 1), coin(0, 2);
                for (int step = 0; step < 30; ++step) {
                    if (!stack.empty() && (coin(rng) == 0 || static_cast<int>(stack.size()) == n)) {
                        t.release(stack.back());
                        stack.pop_back();
                    } else {
                        const int j = var(rng);
                        if (t.fixed(j))
                            continue;
                        t.fix_zero(j);
                        stack.push_back(j);
                    }
                    SCOPED_TRACE("n = " + std::to_string(n) + ", rows " + std::to_string(lp.rows.size()) + ", rep " +
                                 std::to_string(rep) + ", step " + std::to_string(step));
                    const long long before = t.pivots();
                    ASSERT_TRUE(t.solve());
                    moved += t.pivots() > before;
                    std::vector<double> x;
                    t.primal(x);
                    double value = 0;
                    for (int j = 0; j < n; ++j) {
                        if (t.fixed(j)) {
                            EXPECT_NEAR(x[static_cast<std::size_t>(j)], 0.0, 1e-9) << "x" << j;
                        }
                        value += x[static_cast<std::size_t>(j)];
                    }
                    packing_lp without = lp;
                    for (int j : stack) {
                        without.rows.push_back({j});
                        without.b.push_back(0.0);
                    }
                    EXPECT_NEAR(value, optimum_from_scratch(without), 1e-6);
                }
            }
        }
    }
    EXPECT_GT(moved, 200); // most changes did move the basis
}

// Rows whose slack is basic leave a solved tableau, others are added after
// them, as the LP's branch and bound does: the tableau's optimum is that of
// the rows it still holds, solved from scratch, and its duals are per row
// id, zero for the rows dropped.
TEST(LpTableau, RowsDroppedLeaveTheOptimumOfTheRowsKept)
{
    std::mt19937 rng(20270106);
    int dropped = 0;
    for (int n : {3, 8, 20, 40}) {
        for (int extra : {10, 60}) {
            for (int rep = 0; rep < 4; ++rep) {
                const packing_lp lp = random_packing(rng, n, extra);
                SCOPED_TRACE("n = " + std::to_string(n) + ", rows " + std::to_string(lp.rows.size()) + ", rep " +
                             std::to_string(rep));
                lp_tableau t(n);
                const std::size_t first =
                    lp.rows.size() / 2 > static_cast<std::size_t>(n) ? lp.rows.size() / 2 : lp.rows.size();
                for (std::size_t i = 0; i < first; ++i)
                    t.add_row(lp.rows[i], lp.b[i]);
                ASSERT_TRUE(t.solve());
                // The first n rows bound one variable each and stay.
                for (int i = t.rows() - 1; i >= 0; --i)
                    if (t.slack_row(i) >= n && t.value(i) > 1e-3) {
                        t.drop_row(i);
                        ++dropped;
                    }
                for (std::size_t i = first; i < lp.rows.size(); ++i)
                    t.add_row(lp.rows[i], lp.b[i]);
                ASSERT_TRUE(t.solve());
                packing_lp kept;
                kept.n = n;
                for (int k = 0; k < t.added(); ++k)
                    if (t.holds(k)) {
                        kept.rows.push_back(lp.rows[static_cast<std::size_t>(k)]);
                        kept.b.push_back(lp.b[static_cast<std::size_t>(k)]);
                    }
                std::vector<double> x, y, y_kept;
                t.primal(x);
                t.duals(y);
                ASSERT_EQ(static_cast<int>(y.size()), t.added());
                for (int k = 0; k < t.added(); ++k)
                    if (t.holds(k))
                        y_kept.push_back(y[static_cast<std::size_t>(k)]);
                    else
                        EXPECT_EQ(y[static_cast<std::size_t>(k)], 0.0) << "row " << k;
                const double value = check_optimal(kept, x, y_kept);
                EXPECT_NEAR(value, optimum_from_scratch(kept), 1e-6);
            }
        }
    }
    EXPECT_GT(dropped, 20);
}

} // namespace
