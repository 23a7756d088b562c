// A formula solved once, after bounded variable elimination (Een and Biere,
// "Effective preprocessing in SAT through variable and clause elimination",
// SAT 2005; the preprocessing of MiniSat's SatELite).
//
// Eliminating a variable x replaces the clauses that hold x and those that
// hold not-x by every resolvent of one of each on x: the formula without x
// is satisfiable exactly when the one with x is, and a model of it extends
// to one with x (below). It is done only where it doesn't add clauses.
//
// Why here. A cover's clauses (cover_sat.h) give every vertex a variable,
// but on the graph of a 3-SAT formula only the variables' own vertices
// carry the problem: a clause's vertex sits in one clique and a few edges,
// and eliminating it folds its clause into a clause over the literals'
// vertices, until what is left is the 3-SAT formula itself (vc-exact_177:
// 5,066 variables to 330). The clause search then runs on that, where a
// conflict costs a tenth as much and comes far sooner.
//
// Model extension (the variables in the reverse order of their
// elimination): x is false unless one of its clauses that holds x has
// every other literal false; then x is true, and every clause that holds
// not-x is satisfied without it, since its resolvent with that clause was
// in the formula (or a tautology) and the model satisfies it.
#ifndef HUEWEAVER_ENGINE_CLAUSE_ELIMINATION_H
#define HUEWEAVER_ENGINE_CLAUSE_ELIMINATION_H

#include <memory>
#include <vector>

#include "clause_search.h"

// Clauses back to back (literals as clause_search's): clause c is
// lits[start[c] .. start[c + 1]). One block for a formula of many short
// clauses, where a vector each would cost more than its literals.
struct clause_list {
    std::vector<int> lits;
    std::vector<int> start{0};

    int size() const { return static_cast<int>(start.size()) - 1; }
    const int *begin(int c) const { return lits.data() + start[static_cast<std::size_t>(c)]; }
    const int *end(int c) const { return lits.data() + start[static_cast<std::size_t>(c) + 1]; }
    int length(int c) const { return start[static_cast<std::size_t>(c) + 1] - start[static_cast<std::size_t>(c)]; }
    // Throws std::bad_alloc.
    void add(const int *literals, int count)
    {
        lits.insert(lits.end(), literals, literals + count);
        start.push_back(static_cast<int>(lits.size()));
    }
    void clear()
    {
        lits.clear();
        start.assign(1, 0);
    }
};

// A formula with its variables eliminated as far as the limits allow but
// for the frozen ones, and a clause search over what is left.
class eliminated_formula {
public:
    // `clauses` and the unit clauses `units` are over variables
    // 0..variables-1 (literals as clause_search's, none repeated in a
    // clause); frozen[v] (when frozen is not empty) keeps v; about
    // work_limit literals of resolvents are written at most. phase[v], when
    // not empty, is the value a decision on v tries first. Throws
    // std::bad_alloc.
    eliminated_formula(int variables, const clause_list &clauses, const std::vector<int> &units,
                       const std::vector<unsigned char> &frozen, const std::vector<unsigned char> &phase,
                       long long work_limit);
    ~eliminated_formula();
    eliminated_formula(const eliminated_formula &) = delete;
    eliminated_formula &operator=(const eliminated_formula &) = delete;

    // Whether the clauses are known to contradict each other.
    bool contradiction() const { return contradiction_; }

    // The search over the variables left, numbered 0..left()-1; add
    // clauses and solve there.
    clause_search &search() { return *search_; }
    int left() const { return static_cast<int>(old_of_.size()); }

    // v's variable in search() (v not eliminated), or -1.
    int variable_of(int v) const { return new_of_[static_cast<std::size_t>(v)]; }

    // After a satisfiable solve: a model of the original clauses (and of
    // what was added to search()), a value per variable.
    void model(std::vector<unsigned char> &out) const;

private:
    class eliminator;
    std::unique_ptr<eliminator> eliminator_; // after the elimination, what extending a model needs
    std::unique_ptr<clause_search> search_;
    std::vector<int> old_of_, new_of_;
    bool contradiction_ = false;
};

// Whether `clauses` can all hold, solved once on an eliminated_formula with
// nothing frozen: satisfiable with a model in `model`, unsatisfiable, or
// undecided once conflict_limit conflicts passed (< 1: no limit). Throws
// std::bad_alloc.
clause_search::result solve_after_elimination(int variables, const clause_list &clauses,
                                              const std::vector<unsigned char> &phase, long long work_limit,
                                              long long conflict_limit, std::vector<unsigned char> &model,
                                              clause_search_stats &stats);

#endif
