// A small clause-learning satisfiability search, for the tie-break's
// questions on graphs whose largest independent sets are exactly the sets
// meeting every clique of a cover (see cover_walk.h): a question there is
// whether some such set agrees with the decisions so far and one more, and a
// search that learns from its conflicts answers a long run of such questions
// far faster than a branch and bound started afresh for each.
//
// The method is the standard one (conflict-driven clause learning: Marques-
// Silva and Sakallah's GRASP, 1999; Moskewicz et al.'s Chaff, 2001, for the
// two watched literals and the activity order; Een and Sorensson's MiniSat,
// 2003, for learning from the first unique implication point, assumptions
// and phase saving). Variables are 0..n-1; literal 2v is v true, 2v + 1 v
// false.
//
// Invariants: every live clause of two literals or more is watched by its
// first two (a removed clause's watchers go when next met, or when the
// arena is compacted); the trail
// holds every assigned literal in assignment order, each at its decision
// level, with its reason (the clause that forced it, or none for decisions
// and units).
#ifndef HUEWEAVER_ENGINE_CLAUSE_SEARCH_H
#define HUEWEAVER_ENGINE_CLAUSE_SEARCH_H

#include <cstdint>
#include <vector>

struct clause_search_stats {
    long long solves = 0;
    long long decisions = 0;
    long long conflicts = 0;
    long long reductions = 0; // times the less active half of the learnt clauses went
};

class clause_search {
public:
    enum result { satisfiable, unsatisfiable, undecided };

    // Throws std::bad_alloc.
    explicit clause_search(int variables);

    static int literal(int v, bool value) { return 2 * v + (value ? 0 : 1); }

    // Adds a clause over literals (none repeated). False once the clauses are
    // known to contradict each other. Only between solves. Throws
    // std::bad_alloc.
    bool add_clause(const int *literals, int count);

    // Whether the clauses and the assumptions can all hold. On satisfiable,
    // value() gives a model until the next call. Gives up with undecided
    // after conflict_limit conflicts (< 1: never). Throws std::bad_alloc.
    result solve(const std::vector<int> &assumptions, long long conflict_limit, clause_search_stats &stats);

    bool value(int v) const { return model_[static_cast<std::size_t>(v)] != 0; }

    // Suggests the value a decision on v tries first (the last model's, by
    // default).
    void set_phase(int v, bool value) { phase_[static_cast<std::size_t>(v)] = value ? 1 : 0; }

private:
    struct watcher {
        int clause;  // the clause's reference in arena_, or -1 for a binary clause
        int blocker; // the other literal of a binary clause, or a literal of the clause
    };
    enum : signed char { unassigned = -1 };

    signed char lit_value(int lit) const;
    void assign(int lit, int reason);
    int propagate(); // a conflicting clause (>= 0), -2 for a conflicting binary, or -1
    void analyze(int conflict, std::vector<int> &learnt, int &backjump);
    void reason_literals(int v, std::vector<int> &out) const;
    void minimize(std::vector<int> &learnt);
    bool redundant(int v, unsigned levels);
    void backtrack(int level);
    int pick_branch();
    void bump(int v);
    void heap_up(int i);
    void heap_down(int i);
    void heap_insert(int v);
    int heap_pop();
    int attach(const std::vector<int> &literals, bool learnt);
    void bump_clause(int ref);
    void reduce_learnt();
    void collect_garbage();

    // A clause lives in arena_ at its reference r: arena_[r] is its size,
    // arena_[r + 1] its kind, arena_[r + 2] a learnt clause's activity (a
    // float's bits), then its literals. One block, in the order the
    // clauses came, so that a visit from a watcher touches one place.
    static constexpr int header = 3;
    enum clause_kind : int { original_clause, learnt_clause, removed_clause };

    int n_;
    bool contradiction_ = false;
    std::vector<int> arena_;
    std::vector<int> learnts_;                  // references of the live learnt clauses
    std::size_t garbage_ = 0;                   // arena words of removed clauses
    std::vector<std::vector<watcher>> watches_; // per literal: clauses watching its negation's falsity
    std::vector<signed char> assigns_;          // per variable: 0, 1 or unassigned
    std::vector<int> level_, reason_;           // per variable
    std::vector<int> trail_, trail_lim_;
    std::size_t qhead_ = 0;
    std::vector<double> activity_;
    double var_inc_ = 1, clause_inc_ = 1;
    std::vector<int> heap_, heap_index_; // activity order of the variables
    std::vector<unsigned char> phase_, seen_, model_;
    std::vector<int> stack_, cleared_, antecedent_, kept_; // minimize's scratch
    int conflict_binary_[2] = {0, 0};                      // the two literals of a conflicting binary clause
    long long learnt_count_ = 0, next_reduce_ = 4000;
    long long literals_ = 0;        // of the clauses added (two or more literals)
    long long learnt_literals_ = 0; // of the live learnt clauses in the arena
};

#endif
