// The tie-break's walk on a component whose maximum independent sets are
// exactly the sets that meet every clique of a cover: the clauses of that
// statement, and one question to a clause-learning search (clause_search.h)
// per decision the current set disagrees with.
//
// Why a cover settles it. Let the component's vertices be covered by
// disjoint cliques, as many as its largest independent set has members (one
// per member of a known maximum set W, cover_walk::build finds such a cover
// when it can). An independent set holds at most one vertex of a clique, so
// a set of that size holds exactly one of each; and every independent set
// that meets every clique has that size. So "some maximum set agrees with
// these decisions" is the satisfiability of: no edge with both ends in, at
// least one vertex in of every clique, and the decisions. The SAT-derived
// graphs of the PACE collection are made this way (a clique per clause and
// per variable), and keep it after the reductions; a branch and bound asked
// each decision afresh proves the same refutations again and again, where
// the clause search keeps what it learnt.
//
// A cover a few cliques larger than the largest set. Where the only cover
// known has k cliques more than a maximum set W has members (a partition
// into cliques found greedily, W found and proven maximum otherwise), a set
// of W's size is an independent set meeting all but k cliques: each clique
// gets a variable that excuses its clause, and a counter keeps at most k of
// them true (cover_sat.h's append_at_most). The statement stays clauses, and
// the walk runs on it unchanged. The BHOSLIB graph vc-exact_111 (frb30-15,
// 450 vertices): its greedy partition has 35 cliques against alpha 30, no
// reduction applies, and each of a class's few dozen questions was a
// branch and bound of a tenth of a second or more, proving again what the
// last one proved.
//
// A question the clause search over the whole walk doesn't settle within a
// thousand conflicts goes to a window of the walk: the clauses with every
// decision so far as a unit, and every vertex but the next few hundred to
// be decided eliminated where that doesn't add clauses (clause_elimination.h),
// kept until the walk is past them. On the graphs of 3-SAT formulas the
// first questions are the hard ones (each a refutation of the whole formula
// with a literal or two fixed), and the clause vertices, decided last, are
// eliminated while they are asked.
//
// Most questions whose answer is yes are settled before the clause search is
// asked: the current set is changed by a short chain of exchanges within the
// cliques (the questioned vertex in or out, each clique left without a member
// given another one whose neighbours in the set leave in turn) until it
// agrees with the question. A chain keeps the set's size and the cliques it
// meets, so it is sound with cliques unmet too. A yes from the clause search
// costs a whole model (on vc-exact_075, 4,900 branching decisions per yes,
// where a no took none: propagation refutes it), and was nearly all of the
// walk's time.
#ifndef HUEWEAVER_ENGINE_COVER_WALK_H
#define HUEWEAVER_ENGINE_COVER_WALK_H

#include <memory>
#include <vector>

#include "clause_elimination.h"
#include "clause_search.h"
#include "graph_view.h"

struct cover_walk_stats {
    long long components = 0;       // components walked this way
    long long unmet_components = 0; // of them, those on a cover with cliques unmet
    long long unmet_cliques = 0;    // the cliques those covers leave unmet
    long long decisions = 0;
    long long questions = 0;     // decisions the current set disagreed with
    long long questions_yes = 0; // of them, the preferred decision was possible
    long long exchanged = 0;     // of those, settled by exchanges, without the clause search
    long long windows = 0;       // clause searches set up (cover_walk::open_window)
    clause_search_stats search;
};

// The walk over every component that has such a cover; one clause search
// holds them all (their clauses share no variable).
class cover_walk {
public:
    // g must outlive the walk. A question first tries chains of up to
    // exchanges exchanges (< 0: never; every question to the clause search).
    // Then the clause search over the whole walk, within plain_conflicts
    // conflicts (0: never), and past them one on a window that keeps the
    // next `window` vertices to be decided (or an eighth of the walk's, if
    // more; window >= 1) and eliminates the rest where it can, set up again
    // when the walk is past them. A component's cover may have up to
    // `unmet` (>= 0) cliques more than its largest set has members. Throws
    // std::bad_alloc.
    cover_walk(const csr_graph &g, int exchanges, int window, long long plain_conflicts, int unmet = 0);

    // Looks for a cover of component (a connected component of the
    // candidates' graph g, ascending) by disjoint cliques, one around each
    // vertex v with in_witness[v] set, those forming a maximum independent
    // set of it; spends about work_limit adjacency tests at most. With
    // clique_of (per vertex of g: a class of a partition of the candidates
    // into cliques, as cover_sat.h's), that partition is the cover when it
    // has one witness vertex in each class there, and otherwise when it has
    // at most one in each and at most `unmet` classes with none, if no cover
    // around the witness is found. On success the walk takes the component
    // over and returns true. Only before start(). Throws std::bad_alloc.
    bool try_add(const std::vector<int> &component, const std::vector<unsigned char> &in_witness, long long work_limit,
                 const std::vector<int> *clique_of = nullptr);

    // The cliques unmet of the component the last successful try_add()
    // took over.
    int last_unmet() const { return components_.empty() ? 0 : components_.back().unmet; }

    // Sets the clauses up, once every component is added. Throws std::bad_alloc.
    void start();

    // Whether v belongs to a component the walk took over.
    bool manages(int v) const { return local_[static_cast<std::size_t>(v)] >= 0; }

    // Decides v (managed, undecided, no neighbour taken): the preferred way
    // when some maximum set of its component agrees with it and with every
    // earlier decision, else the other. Returns whether v joins. Throws
    // std::bad_alloc.
    bool decide(int v, bool want_in, cover_walk_stats &stats);

private:
    struct move {
        int clique, out, in; // a member out of the clique and one in (-1: none)
    };
    bool fits(int u, int w, long long &work) const;
    void apply(int clique, int out, int in);
    void rollback(std::size_t to);
    bool place(int u, int depth, long long &work, std::vector<int> &banned);
    void flip(int l);
    void unflip(std::size_t to);
    bool fill(int clique, int depth, long long &work);
    bool exchange(int l, bool in);
    void open_window(int l);
    void set_up_search();
    int partition_unmet(std::size_t base, const std::vector<int> &clique_of);
    void take_partition(std::size_t base, const std::vector<int> &clique_of);
    void add_clique_clauses();
    void witness_cliques(std::size_t base);

    // The components taken over, each a run of local vertices; unmet: the
    // cliques of its cover its largest sets miss; excuse: the variable of
    // its first clique's excuse (start(); the rest follow, then the
    // counter's), when unmet > 0.
    struct component {
        int begin, end, unmet, excuse;
    };

    const csr_graph &g_;
    std::vector<int> ids_;   // local index -> vertex of g
    std::vector<int> local_; // vertex of g -> local index, or -1
    // Per local vertex: the local vertex that names the clique holding it
    // (its witness vertex, or its first member when the witness misses it),
    // or -1; and the clique's members when it names one.
    std::vector<int> owner_;
    std::vector<std::vector<int>> group_;
    // Per variable (the local vertices first, then the excuses and counters
    // of covers with cliques unmet): the local vertices' bits are a maximum
    // set agreeing with every decision; the rest are only phases.
    std::vector<unsigned char> model_;
    std::vector<component> components_;
    int variables_ = 0;
    int unmet_;
    clause_list clauses_;                   // the edges' and the cliques' clauses, over local vertices
    std::vector<int> by_number_;            // local vertices in the order they are decided
    std::size_t next_ = 0;                  // where in by_number_ the last window opened
    std::unique_ptr<clause_search> search_; // over the whole walk, every decision a unit; none while a window is open
    std::unique_ptr<eliminated_formula> window_;
    std::vector<int> assumption_;
    std::vector<move> moves_; // the exchanges of the vertex being placed, to undo
    int exchanges_;
    int window_min_;
    long long plain_conflicts_;
    // After start(): per local vertex, 1 decided in, 0 decided out, -1 not
    // yet; the questioned vertex holds its asked value while exchanges run.
    std::vector<signed char> decided_;
    std::vector<int> flips_;    // local vertices whose model_ bit a chain flipped, to undo
    std::vector<int> banned_;   // cliques a chain has given a new member
    std::vector<int> owner_of_; // take_partition's scratch, all -1 between calls
};

#endif
