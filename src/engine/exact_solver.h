// The exact solver's parts (exact_mis.h), for its three files:
// exact_mis.cpp, a question reduced, split into components and each routed
// (bipartite, bitset search, branch and reduce); exact_lp_fixing.cpp, the
// clique LP's reduced-cost fixing before the bitset search; and
// exact_branching.cpp, the older branching on induced copies (when the
// branch and reduce is off) with its split among the threads.
#ifndef HUEWEAVER_ENGINE_EXACT_SOLVER_H
#define HUEWEAVER_ENGINE_EXACT_SOLVER_H

#include <atomic>
#include <vector>

#include "clique_lp.h"
#include "dense_search.h"
#include "engine_options.h"
#include "exact_mis.h"
#include "graph_view.h"
#include "lp_branch.h"

// One level deeper for as long as it lives.
struct descend {
    int &depth;
    explicit descend(int &d) : depth(d) { ++depth; }
    ~descend() { --depth; }
    descend(const descend &) = delete;
    descend &operator=(const descend &) = delete;
};

// The incumbent of one branch node whose subtrees are solved on the
// engine's threads (exact_solver::branch_in_parallel), in that node's terms: the
// size of the largest set any subtree has found so far, counting the vertex
// a subtree takes. Owner: the branch_in_parallel call, on its stack; the
// subtrees' solvers raise `best` (atomic maximum) and read it, nothing else.
struct shared_incumbent {
    std::atomic<int> best{0};
    int stop_at = 0; // the node's stop_at: once best reaches it, every subtree may stop

    void raise(int size)
    {
        int now = best.load(std::memory_order_relaxed);
        while (size > now && !best.compare_exchange_weak(now, size, std::memory_order_relaxed)) {
        }
    }
};

// On offsets. A subtree of a parallel branch node prunes by the incumbent
// the others share. Its subproblems can compare with it only where their
// sets extend to sets of the node by a known number of members: `offset`,
// passed down with each question, counts the members the path from the node
// holds (the taken vertex, a kernel's fixed members, the other components'
// sizes); it is -1 where that number isn't known yet, in every component
// but the last, whose sizes must come out exact and so are never pruned by
// the incumbent. Outside a parallel node (shared_ null) an offset >= 0 only
// marks a subproblem on such a path, one that may itself become a parallel
// node.
class exact_solver {
public:
    exact_solver(search_env &env, exact_stats &stats) : env_(env), options_(env.options), stats_(stats) {}

    // exact_maximum's contract, with lower >= -1 (-1 accepts the empty set);
    // offset as above.
    int solve(const csr_graph &g, int lower, int stop_at, std::vector<int> &out, int offset = -1,
              cover_memory *memory = nullptr);

private:
    // exact_lp_fixing.cpp: the clique LP's reduced costs.
    int trial_then_lp(const csr_graph &g, int lower, int stop_at, std::vector<int> &out);
    int lp_fix(const csr_graph &g, const lp_dual &dual, int lower, int stop_at, std::vector<int> &out);
    bool lp_branch_first();
    void count_branch(const lp_branch_stats &branch, bool decided);
    int branch_or_fix(const csr_graph &g, clique_lp_model &model, const lp_dual &dual, int lower, int stop_at,
                      std::vector<int> &out);
    int search_child(const csr_graph &g, const weight_bound &weights, int lower, int stop_at, std::vector<int> &out);
    // exact_mis.cpp
    int solve_connected(const csr_graph &g, int lower, int stop_at, std::vector<int> &out, int offset,
                        cover_memory *memory = nullptr);
    // exact_branching.cpp: the branching on induced copies, when the branch
    // and reduce is off.
    int branch_from_greedy(const csr_graph &g, int lower, int stop_at, std::vector<int> &out, int offset);
    int branch(const csr_graph &g, int lower, int stop_at, std::vector<int> &out, int offset);
    int branch_in_parallel(const csr_graph &g, int v, int lower, int stop_at, std::vector<int> &out);
    int floor_of(int lower, int offset) const;
    void publish(int size, int offset);

    search_env &env_;
    const engine_options &options_;
    exact_stats &stats_;
    int depth_ = 0;
    int lp_depth_ = 0;                   // clique LPs on the current path (see lp_fix)
    shared_incumbent *shared_ = nullptr; // set in the solvers of a parallel node's subtrees
};

#endif
