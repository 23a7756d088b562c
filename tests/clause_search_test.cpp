// The clause-learning search against brute force on small random formulas,
// with and without assumptions, and across many solves of one instance; and
// on formulas large enough that learnt clauses are dropped and the clause
// store compacted under it: a pigeonhole formula (unsatisfiable), and
// planted 3-SAT formulas solved again and again under assumptions.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "clause_elimination.h"
#include "clause_search.h"

namespace {

using formula = std::vector<std::vector<int>>;

bool holds(const formula &f, unsigned assignment)
{
    for (const auto &c : f) {
        bool any = false;
        for (int lit : c)
            any = any || ((assignment >> (lit >> 1) & 1) != 0) == ((lit & 1) == 0);
        if (!any)
            return false;
    }
    return true;
}

// Whether some assignment of n variables satisfies f and the assumptions.
bool brute_satisfiable(const formula &f, int n, const std::vector<int> &assumptions)
{
    for (unsigned a = 0; a < (1u << n); ++a) {
        bool ok = true;
        for (int lit : assumptions)
            ok = ok && ((a >> (lit >> 1) & 1) != 0) == ((lit & 1) == 0);
        if (ok && holds(f, a))
            return true;
    }
    return false;
}

// A random formula of `clauses` clauses over n variables, each of one to
// max_width literals of distinct variables.
formula random_clauses(int n, int clauses, int max_width, std::mt19937 &rng)
{
    formula f;
    for (int c = 0; c < clauses; ++c) {
        const int width = 1 + static_cast<int>(rng() % std::min(n, max_width));
        std::vector<int> vars(static_cast<std::size_t>(n));
        for (int v = 0; v < n; ++v)
            vars[static_cast<std::size_t>(v)] = v;
        std::shuffle(vars.begin(), vars.end(), rng);
        std::vector<int> clause;
        for (int k = 0; k < width; ++k)
            clause.push_back(clause_search::literal(vars[static_cast<std::size_t>(k)], rng() % 2 != 0));
        f.push_back(clause);
    }
    return f;
}

TEST(ClauseSearch, AgreesWithBruteForceUnderAssumptions)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 3000; ++round) {
        const int n = 1 + static_cast<int>(rng() % 12);
        const int clauses = static_cast<int>(rng() % (5 * n + 1));
        const formula f = random_clauses(n, clauses, 4, rng);
        clause_search s(n);
        bool contradiction = false;
        for (const auto &clause : f)
            contradiction = !s.add_clause(clause.data(), static_cast<int>(clause.size())) || contradiction;
        if (contradiction) {
            EXPECT_FALSE(brute_satisfiable(f, n, {})) << "round " << round;
            continue;
        }
        // Several solves of the one instance, each with other assumptions.
        clause_search_stats stats;
        for (int query = 0; query < 4; ++query) {
            std::vector<int> assumptions;
            for (int v = 0; v < n; ++v)
                if (rng() % 3 == 0)
                    assumptions.push_back(clause_search::literal(v, rng() % 2 != 0));
            const clause_search::result r = s.solve(assumptions, -1, stats);
            const bool expected = brute_satisfiable(f, n, assumptions);
            ASSERT_EQ(r == clause_search::satisfiable, expected) << "round " << round << " query " << query;
            if (r == clause_search::satisfiable) {
                unsigned model = 0;
                for (int v = 0; v < n; ++v)
                    model |= (s.value(v) ? 1u : 0u) << v;
                EXPECT_TRUE(holds(f, model)) << "round " << round;
                for (int lit : assumptions)
                    EXPECT_EQ(s.value(lit >> 1), (lit & 1) == 0) << "round " << round;
            }
        }
    }
}

// The same formulas solved once after variable elimination: the answer is
// brute force's, and a model (extended to the eliminated variables)
// satisfies every clause. Longer clauses than above, and formulas near and
// past the threshold, so that eliminations both succeed and are refused.
TEST(ClauseElimination, AgreesWithBruteForceAndExtendsItsModels)
{
    std::mt19937 rng(13);
    int satisfiable = 0, unsatisfiable = 0;
    for (int round = 0; round < 4000; ++round) {
        const int n = 1 + static_cast<int>(rng() % 12);
        const int clauses = static_cast<int>(rng() % (6 * n + 1));
        const formula f = random_clauses(n, clauses, 5, rng);
        std::vector<unsigned char> phase;
        if (round % 2 == 0)
            for (int v = 0; v < n; ++v)
                phase.push_back(static_cast<unsigned char>(rng() % 2));
        std::vector<unsigned char> model;
        clause_search_stats stats;
        const long long work = round % 5 == 0 ? 3 : 1 << 20; // now and then cut short
        clause_list list;
        for (const auto &c : f)
            list.add(c.data(), static_cast<int>(c.size()));
        const clause_search::result r = solve_after_elimination(n, list, phase, work, -1, model, stats);
        const bool expected = brute_satisfiable(f, n, {});
        ASSERT_EQ(r == clause_search::satisfiable, expected) << "round " << round;
        ASSERT_NE(r, clause_search::undecided);
        (expected ? satisfiable : unsatisfiable) += 1;
        if (r != clause_search::satisfiable)
            continue;
        ASSERT_EQ(static_cast<int>(model.size()), n);
        unsigned assignment = 0;
        for (int v = 0; v < n; ++v)
            assignment |= (model[static_cast<std::size_t>(v)] != 0 ? 1u : 0u) << v;
        ASSERT_TRUE(holds(f, assignment)) << "round " << round;
    }
    EXPECT_GT(satisfiable, 500);
    EXPECT_GT(unsatisfiable, 500);
}

// Pigeons 0..p-1 into holes 0..h-1: each pigeon in some hole, no two in one.
formula pigeonhole(int p, int h)
{
    formula f;
    for (int i = 0; i < p; ++i) {
        std::vector<int> some;
        for (int j = 0; j < h; ++j)
            some.push_back(clause_search::literal(i * h + j, true));
        f.push_back(some);
    }
    for (int j = 0; j < h; ++j)
        for (int a = 0; a < p; ++a)
            for (int b = a + 1; b < p; ++b)
                f.push_back({clause_search::literal(a * h + j, false), clause_search::literal(b * h + j, false)});
    return f;
}

bool satisfied_by(const formula &f, const clause_search &s)
{
    for (const auto &c : f) {
        bool any = false;
        for (int lit : c)
            any = any || s.value(lit >> 1) == ((lit & 1) == 0);
        if (!any)
            return false;
    }
    return true;
}

// Nine pigeons don't fit in eight holes; the refutation takes thousands of
// conflicts, so the learnt clauses are thinned on the way.
TEST(ClauseSearch, RefutesThePigeonholeFormulaThinningItsLearntClauses)
{
    const formula f = pigeonhole(9, 8);
    clause_search s(72);
    for (const auto &c : f)
        ASSERT_TRUE(s.add_clause(c.data(), static_cast<int>(c.size())));
    clause_search_stats stats;
    EXPECT_EQ(s.solve({}, -1, stats), clause_search::unsatisfiable);
    EXPECT_GT(stats.reductions, 0);
    // A limit below what the refutation needs leaves it undecided.
    clause_search again(72);
    for (const auto &c : f)
        again.add_clause(c.data(), static_cast<int>(c.size()));
    clause_search_stats few;
    EXPECT_EQ(again.solve({}, 50, few), clause_search::undecided);
}

// A 3-SAT formula of 4.2 clauses a variable that a hidden assignment
// satisfies, solved 200 times under assumptions: those the hidden
// assignment agrees with must be satisfiable, and every model must satisfy
// the formula and its assumptions. The solves share one search, so its
// learnt clauses are thinned and its store compacted between them.
TEST(ClauseSearch, PlantedFormulasUnderManyAssumptions)
{
    std::mt19937 rng(12);
    clause_search_stats stats;
    for (int instance = 0; instance < 3; ++instance) {
        const int n = 180;
        std::vector<bool> hidden(n);
        for (int v = 0; v < n; ++v)
            hidden[static_cast<std::size_t>(v)] = rng() % 2 != 0;
        formula f;
        while (static_cast<int>(f.size()) < 42 * n / 10) {
            std::vector<int> clause;
            bool kept = false;
            while (clause.size() < 3) {
                const int v = static_cast<int>(rng() % n);
                bool repeat = false;
                for (int lit : clause)
                    repeat = repeat || lit >> 1 == v;
                if (repeat)
                    continue;
                const bool value = rng() % 2 != 0;
                kept = kept || value == hidden[static_cast<std::size_t>(v)];
                clause.push_back(clause_search::literal(v, value));
            }
            if (kept)
                f.push_back(clause);
        }
        clause_search s(n);
        for (const auto &c : f)
            ASSERT_TRUE(s.add_clause(c.data(), static_cast<int>(c.size())));
        for (int query = 0; query < 200; ++query) {
            const bool agreeing = query % 2 == 0;
            std::vector<int> assumptions;
            for (int k = 0; k < 12; ++k) {
                const int v = static_cast<int>(rng() % n);
                const bool value = agreeing ? hidden[static_cast<std::size_t>(v)] : rng() % 2 != 0;
                bool repeat = false;
                for (int lit : assumptions)
                    repeat = repeat || lit >> 1 == v;
                if (!repeat)
                    assumptions.push_back(clause_search::literal(v, value));
            }
            const clause_search::result r = s.solve(assumptions, -1, stats);
            if (agreeing) {
                ASSERT_EQ(r, clause_search::satisfiable) << "instance " << instance << " query " << query;
            }
            if (r != clause_search::satisfiable)
                continue;
            ASSERT_TRUE(satisfied_by(f, s)) << "instance " << instance << " query " << query;
            for (int lit : assumptions)
                ASSERT_EQ(s.value(lit >> 1), (lit & 1) == 0);
        }
    }
    EXPECT_GT(stats.reductions, 0);
}

} // namespace
