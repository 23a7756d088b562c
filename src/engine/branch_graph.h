// The graph of the branch and reduce (branch_reduce.h): one graph for the
// whole search, changed in place by the reductions and the branching and
// changed back through an undo trail, so that a search node costs what it
// changes, not a copy of what is left.
//
// Vertices keep their numbers for the whole search. A vertex is alive, or
// has left the graph as a member of the set being built (in), as a vertex
// no set of the search holds (out), or folded into a vertex that stands for
// it (a modification decides it when the set is lifted). Rows are sorted
// and may hold vertices that have left; deg_[v] counts v's alive
// neighbours, for every v, alive or not.
//
// Two kinds of modification change rows, both kept on a stack that the
// trail pops:
//   fold S into NS   S independent, NS = N(S) independent, |NS| = |S| + 1,
//                    and some maximum set holds S or NS: S and NS leave,
//                    NS[0] comes back adjacent to N(NS) - S - NS, and
//                    alpha(G) = alpha(G') + |S| (branch_rule_fold.cpp)
//   A or B           some maximum set meets A + B in exactly A or exactly B
//                    (|A| = |B|): the common neighbours of A and B leave,
//                    A and B leave, N(A) - B and N(B) - A are joined
//                    completely, and alpha(G) = alpha(G') + |A|
//                    (branch_rule_funnel.cpp)
// Each rule is a member function in a file of its own, branch_rule_*.cpp,
// with the argument that it keeps the maximum size.
#ifndef HUEWEAVER_ENGINE_BRANCH_GRAPH_H
#define HUEWEAVER_ENGINE_BRANCH_GRAPH_H

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine_options.h"
#include "graph_view.h"

// Counters of what the rules did, for benchmarks; added to by every call.
struct branch_rule_stats {
    long long degree = 0, dominance = 0, fold = 0, twin = 0, funnel = 0, desk = 0, unconfined = 0, lp = 0;

    branch_rule_stats &operator+=(const branch_rule_stats &other)
    {
        degree += other.degree;
        dominance += other.dominance;
        fold += other.fold;
        twin += other.twin;
        funnel += other.funnel;
        desk += other.desk;
        unconfined += other.unconfined;
        lp += other.lp;
        return *this;
    }
};

class branch_graph {
public:
    // Starts from g with every vertex alive. Throws std::bad_alloc.
    void load(const csr_graph &g);

    int size() const { return n_; }
    int alive() const { return alive_count_; }
    // Members fixed so far: alpha(loaded graph) = offset() + alpha(alive graph).
    int offset() const { return offset_; }
    bool is_alive(int v) const { return state_[at(v)] == alive_state; }
    int degree(int v) const { return deg_[at(v)]; }
    // v's row: its neighbours, sorted, with some that have left among them.
    const std::vector<int> &row(int v) const { return adj_[at(v)]; }

    // The alive vertices, ascending; valid until the next vertex leaves or
    // the next undo. Kept from call to call while no vertex leaves or comes
    // back: a search node's bounds, LP rule and split each went over every
    // vertex, alive or not, and deep in a search the alive ones are a fifth
    // of them (BAY's first class, two threads: 49.4 s against 50.0 s, after
    // the LP rule's passes had gone over the alive ones alone). Throws
    // std::bad_alloc.
    const std::vector<int> &alive_vertices();

    // Whether alive or not, a and b are adjacent in the current rows.
    bool adjacent(int a, int b) const;

    // About the bytes a copy of this graph takes (the rows, the per-vertex
    // arrays, the trail and what it keeps), for a search that weighs how
    // many copies it can afford.
    std::size_t footprint() const;

    // A point to come back to: undo(mark()) restores the graph as it is now.
    std::size_t mark() const { return trail_.size(); }
    void undo(std::size_t to);

    // v leaves the graph outside the set, or as a member of it (its
    // neighbours then leave outside). v must be alive. Throws std::bad_alloc.
    void remove(int v);
    void take(int v);

    // Applies the rules until none applies. Only the vertices touched since
    // the last call are looked at, but the LP rule looks at the whole graph
    // whenever anything changed. Throws std::bad_alloc.
    void reduce(const branch_rules &rules, branch_rule_stats &stats);

    // Marks every alive vertex as touched, so that the next reduce looks at
    // all of them.
    void touch_all();

    // An upper bound on alpha of the alive graph: the LP relaxation's,
    // from a maximum matching of the bipartite double cover (kept from the
    // last LP rule or computed now). Throws std::bad_alloc.
    int lp_bound();

    // An upper bound on alpha of the alive graph: the number of cliques of
    // a greedy partition. Throws std::bad_alloc.
    int clique_cover_bound();

    // Given an independent set of the alive graph, the independent set of
    // the loaded graph it stands for, offset() members larger, ascending.
    // Throws std::bad_alloc.
    void lift(const std::vector<int> &alive_set, std::vector<int> &out) const;

private:
    static std::size_t at(int v) { return static_cast<std::size_t>(v); }
    enum : signed char { alive_state = -1, out_state = 0, in_state = 1, folded_state = 2 };
    enum trail_kind : unsigned char { t_left, t_row, t_modification };
    struct trail_entry {
        trail_kind kind;
        int v;
    };
    enum mod_kind : unsigned char { m_fold, m_alternative };
    // fold: pool_[first, first + a) is S, then a + 1 entries NS.
    // alternative: A (a entries), B (a entries), then the rest N(A) - B.
    struct modification {
        mod_kind kind;
        int a;
        std::size_t first, last; // in pool_
    };

    void leave(int v, signed char state);
    void set_row(int v, std::vector<int> &&row);
    void touch(int v);
    void touch_neighbours(int v);
    void fold(const std::vector<int> &s, const std::vector<int> &ns);
    void alternative(const std::vector<int> &a, const std::vector<int> &b);
    void alive_neighbours(int v, std::vector<int> &out) const;
    bool is_clique(const std::vector<int> &vertices) const;

    // The rules (branch_rule_*.cpp); each returns true when it changed the
    // graph at v.
    bool reduce_degree(int v);
    bool reduce_dominance(int v);
    bool reduce_fold(int v);
    bool reduce_twin(int v);
    bool reduce_funnel(int v);
    bool reduce_desk(int v);
    bool reduce_unconfined(int v);
    bool reduce_lp();
    void maximum_matching();

    int n_ = 0;
    std::vector<std::vector<int>> adj_;
    std::vector<signed char> state_;
    std::vector<int> deg_;
    // Per vertex: a sketch (graph_view.h) of every row it has had, and
    // itself; so of a superset of its closed neighbourhood, however the
    // trail has moved.
    std::vector<std::uint64_t> sketch_;
    int alive_count_ = 0;
    int offset_ = 0;

    std::vector<trail_entry> trail_;
    std::vector<std::vector<int>> saved_rows_; // popped by t_row entries
    std::vector<modification> mods_;
    std::vector<int> pool_;

    // Touched vertices, waiting for the local rules.
    std::vector<int> queue_;
    std::vector<unsigned char> queued_;
    bool changed_since_lp_ = true;

    // The LP rule's matching of the double cover: v's left copy is matched
    // to mate_l_[v]'s right copy. Kept across nodes and repaired on use.
    std::vector<int> mate_l_, mate_r_;
    int matched_ = 0;             // pairs of the last maximum matching
    bool matching_fresh_ = false; // no change since it was found
    std::vector<int> lp_index_, lp_low_, lp_next_, lp_stack_;
    // alive_vertices() while alive_fresh_; the vertices that left since the
    // last maximum_matching, whose pairs it drops if they are still out.
    std::vector<int> alive_list_, left_since_matching_;
    bool alive_fresh_ = false;
    std::vector<std::pair<int, int>> lp_calls_;
    std::vector<signed char> lp_side_;

    // Scratch.
    mutable std::vector<unsigned> stamp_of_;
    mutable unsigned stamp_ = 0;
    std::vector<int> s1_, s2_, s3_, s4_;
    std::vector<int> count_;
    unsigned next_stamp() const;
};

#endif
