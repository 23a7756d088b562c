// The branch and reduce's search (branch_reduce.h), for its four files:
// branch_reduce.cpp, the search on one thread; branch_root.cpp, its steps
// at the root before any branching; branch_choice.cpp, the branching vertex
// and what its sides take with it; and branch_share.cpp, the same search
// shared out among the engine's threads.
//
// Owns: its dynamic graph (branch_graph.h) and the incumbent. Borrows: the
// engine's search_env (options read only, node count added to) and the
// caller's counters; in a search shared out, the pool its threads share.
// Invariant between search nodes: the graph is as the path from the root
// left it, reduced; pending_ holds, shallowest first, the branch nodes of
// that path whose second side (v joins the set) is still to come.
#ifndef HUEWEAVER_ENGINE_BRANCH_SEARCH_H
#define HUEWEAVER_ENGINE_BRANCH_SEARCH_H

#include <cstddef>
#include <vector>

#include "branch_graph.h"
#include "exact_mis.h"
#include "fractional_cover.h"
#include "graph_view.h"

struct branch_pool;

// One question on one graph. Components that the graph falls into are
// solved by searches of their own (on copies of just those vertices), so
// the incumbent, best_, is always a size of this search's whole graph.
class branch_search {
public:
    // Starts from g with every vertex alive. Throws std::bad_alloc.
    branch_search(const csr_graph &g, search_env &env, exact_stats &stats);

    // A part of a search shared out: the graph as another thread's search
    // handed it over, not yet reduced, and the fractional cover's weights
    // that search had reached.
    branch_search(branch_graph &&state, cover_weights &&weights, search_env &env, exact_stats &stats);

    // branch_reduce_maximum's contract (branch_reduce.h). `root`: the search
    // of the question itself, whose kernel size is counted.
    int run(int lower, int stop_at, std::vector<int> &out, bool root);

    // The handed-over part's search (branch_share.cpp): node() against the
    // pool's incumbent, handing parts of its own tree to the pool on demand.
    void run_part(branch_pool &pool);

    // Before run: the fractional covers start from memory's weights, naming
    // the graph's vertices as memory does (cover_memory), which must
    // outlive the search. After run: memory takes the weights back.
    void remember_from(cover_memory &memory);
    void leave_weights_in(cover_memory &memory);

private:
    // A branch node of the current path whose second side is still to come:
    // the graph's mark before its first side, its branching vertex, the
    // satellites that side takes with it, and whether another thread has
    // taken the second side.
    struct pending_side {
        std::size_t mark;
        int v;
        std::vector<int> satellites;
        bool handed_over;
    };

    // branch_reduce.cpp
    void node();
    void branch_at_node();
    bool pruned();
    void improve(const std::vector<int> &alive_set);
    void alive_graph(const std::vector<int> &vertices, csr_graph &out) const;
    void whole_alive_graph(std::vector<int> &vertices, csr_graph &out);
    bool split();
    int solve_part(const csr_graph &part, int lower, int stop_at, std::vector<int> &out,
                   const std::vector<int> *vertices = nullptr);
    int name_of(int v) const
    {
        if (names_ == nullptr)
            return v;
        return v < static_cast<int>(names_->size()) ? (*names_)[static_cast<std::size_t>(v)] : names_beyond_ + v;
    }
    int sparsest_around(int v);
    void mirrors(int v, std::vector<int> &out) const;
    bool satellites(int v, std::vector<int> &out) const;
    static void take_second_side(branch_graph &graph, const pending_side &side);
    bool small_or_dense(int vertices, long long edges) const;
    // The alive graph as whole_alive_graph gives it, built once for the
    // root's tests (the funnel's triangles, the local search, the clause
    // search) while the graph stays as it is.
    struct alive_copy {
        std::vector<int> vertices;
        csr_graph graph;
        bool current = false;
    };
    alive_copy &brought_up_to_date(alive_copy &copy);
    int fractional_bound(int enough, int steps, int settled = 0);
    void bitset_search();

    // branch_root.cpp
    void take_funnel_if_apt(alive_copy &kernel);
    bool tight_to_bitset_search();
    bool settled_by_clauses(const std::vector<int> &root_set, alive_copy &alive);
    bool cover_pays();

    // branch_share.cpp
    bool branch_in_parallel();
    void sync();
    void publish();
    void hand_over();

    search_env &env_;
    const engine_options &options_;
    exact_stats &stats_;
    branch_graph graph_;
    // The reductions every node applies: the options' own, with the funnel
    // added when the root's kernel asks for it (take_funnel_if_apt); the
    // components' searches and the parts shared out inherit them.
    branch_rules rules_;
    // The incumbent: best_ is the largest size known, best_set_ a set of
    // that size when it is more than the question's lower bound. In a
    // search shared out best_ also takes in the other threads' sizes
    // (sync), whose sets only the pool holds.
    int best_ = 0;
    std::vector<int> best_set_;
    int stop_at_ = 0;
    bool done_ = false;      // stop_at reached (or, shared out, the whole search is over)
    bool use_cover_ = false; // pruned() tries the fractional cover (cover_pays)
    // cover_pays found on this search's kernel, or on the kernel of the
    // search it is a part of, that the cover doesn't pay (parts_inherit_cover).
    bool cover_refused_ = false;
    cover_weights cover_weights_; // where fractional_bound's last steps ended
    // The cover's names of the loaded graph's vertices (cover_memory), or
    // null: their own numbers. Shared read-only by the parts handed over.
    const std::vector<int> *names_ = nullptr;
    int names_beyond_ = 0;
    branch_pool *pool_ = nullptr; // set while the search is shared out
    std::vector<pending_side> pending_;
    std::vector<unsigned char> near_; // sparsest_around's marks, all 0 between calls
};

#endif
