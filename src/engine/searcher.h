// The bitset branch and bound itself: one search node after another, each
// reducing its candidates, splitting them into components, covering them by
// cliques (clique_cover.h), filtering the branching vertices (MaxSAT,
// maxsat_filter.h) and branching from the highest class down. A search node
// runs on one searcher; a search shared out across threads runs on one
// searcher per task (work_sharing.h), each a worker of the one that started
// it.
//
// Owns: the search's scratch -- a level of candidate and branching arrays
// per recursion depth, the stack of members taken, the cover's and the
// filter's scratch, the node count. Borrows: the rows and the weights (read
// only, shared by every searcher of a search), the engine's search_env (its
// options read only; its node count added to, from every thread), and
// while it works for a parallel search its team.
// Invariant between search nodes: stack entries 0..top()-1 are the members
// of the path being searched; levels below the current depth are free.
#ifndef HUEWEAVER_ENGINE_SEARCHER_H
#define HUEWEAVER_ENGINE_SEARCHER_H

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

#include "bit_rows.h"
#include "clique_cover.h"
#include "engine_options.h"
#include "maxsat_filter.h"
#include "node_bitset.h"

// The incumbent of a search run on several threads. Owner: the search that
// set it up (run_search). size and stop are read by every worker at any
// time; size, stop and the incumbent's members (the context's best_set) are
// written only under `lock`, and size only grows.
struct shared_best {
    std::atomic<int> size{0};
    std::atomic<bool> stop{false};
    std::mutex lock;
};

// One search's incumbent. The search looks for sets larger than best and
// stops at once when it reaches stop_at; best_set holds the members of the
// incumbent (those pushed on the stack above `base`). With `shared` set,
// best is shared->size, kept there for all the workers of one search.
class search_context {
public:
    // The largest size of a whole class, from a start set of `start` members
    // (already in members): shown on the progress line as it grows.
    static search_context for_class(int start, int stop_at, int *members);
    // "Is there a set of t members?": stops at the first one.
    static search_context for_question(int t, int *members);
    // The maximum of one component, solved on its own from nothing, at most
    // bound; its members go above the stack's current top, `base`.
    static search_context for_component(int bound, int base, int *members);
    // A set of more than `start` members, at most stop_at; `weighted` when
    // the caller's weight bound holds for what it looks for (dense_maximum):
    // the whole stack from position 0 plus what it adds. Not for the exact
    // solves of single components, which need their maximum rather than a
    // set beating the incumbent.
    static search_context for_maximum(int start, int stop_at, int *members, bool weighted);

    int best;
    int stop_at;
    int base;
    int *best_set;
    bool publish;
    bool weighted;
    shared_best *shared = nullptr;

private:
    search_context(int best_, int stop_at_, int base_, int *best_set_, bool publish_, bool weighted_)
        : best(best_), stop_at(stop_at_), base(base_), best_set(best_set_), publish(publish_), weighted(weighted_)
    {}
};

// The size a search node must beat.
inline int best_of(const search_context &c)
{
    return c.shared != nullptr ? c.shared->size.load(std::memory_order_relaxed) : c.best;
}

// The weight bound of dense_maximum, by search position: every independent
// set S has |S| <= total - sum over S of weight[v].
struct position_weights {
    double total = 0;
    std::vector<double> weight;
};

// Workspace of one recursion depth, allocated the first time the depth is
// reached. All arrays are sized for the whole candidate set.
struct level {
    std::vector<bit_word> p;     // the candidates at this depth
    std::vector<bit_word> tmp;   // colouring scratch
    std::vector<int> order;      // branching nodes in ascending colour
    std::vector<int> colour;     // colour of order[i]
    std::vector<bit_word> comps; // component sets when the candidates split
    std::vector<int> best_set;   // incumbent of a component search started here

    // The branch loop at this depth of a search shared out (work_sharing.h):
    // the index of the branch being searched below it (-1: none, or not
    // shared), the stack's top and the members counted when the loop
    // began, and whether the branches still to come were handed to another
    // thread (the loop then ends after the branch it is in). Set at each
    // node on entry, so only the depths on the current path are meaningful.
    int branching = -1;
    int loop_top = 0;
    int loop_cnt = 0;
    bool handed_over = false;
};

// Thrown by a searcher on trial when it outlasts its nodes (work_sharing.h).
struct trial_over {};

// A task hands work over to a waiting thread only once it has run this many
// nodes. In the short parallel searches of tiers 1 and 2 a hand-over (a
// fresh node, coloured again, and a thread woken) costs more than the wait
// it saves: handing over from a task's first node made tier 2 1.13 times
// slower (queen15_15 1.24, school1_nsh 1.17 in 30 paired runs), and after
// 1,024 nodes 4-FullIns_4 and 3-Insertions_5 were still 1.1 to 1.2 times
// slower; at this many they run as before, while the long searches the
// hand-over is for (le450_25c, minutes of tasks) keep it.
constexpr long long hand_over_after = 16384;

class work_team;

class searcher {
public:
    // A searcher of rows' graph for the engine of env; weights, when not
    // null, is a weight bound on its sets (for contexts that are
    // `weighted`). All three must outlive it. Throws std::bad_alloc.
    searcher(const bit_rows &rows, search_env &env, const position_weights *weights);

    // A worker for a parallel search that `master` started: the same rows
    // and weights, a workspace of its own. Throws std::bad_alloc.
    searcher(const searcher &master, work_team &team);

    // Depth-d search node: the candidates are lv(d).p, cnt members are taken
    // (the stack above c.base). Looks for sets larger than best_of(c),
    // updating the incumbent; returns true when c.stop_at was reached and
    // everything should stop. Restores top() before returning; lv(d).p is
    // consumed. Throws dense_budget_exceeded past node_limit, trial_over
    // past the trial's end, std::bad_alloc.
    bool expand(int d, int cnt, search_context &c);

    // Runs a task of a parallel search: the members on the path so far are
    // `path`, the candidates `p` at depth d, and the incumbent is c's. While
    // it runs, it hands the branches its shallowest loop has still to come
    // to the team when a thread waits (work_sharing.h).
    bool run_task(const std::vector<int> &path, const bit_word *p, int d, int cnt, const search_context &c);

    // The workspace of depth d, made on first use. Throws std::bad_alloc.
    level &lv(int d);

    const bit_rows &rows() const { return rows_; }
    const engine_options &options() const { return env_.options; }

    // The stack of members taken: entries 0..top()-1. A search restores it;
    // a caller starting one sets the top it starts from.
    int top() const { return top_; }
    void set_top(int top) { top_ = top; }
    const int *stack() const { return stack_.data(); }

    // For the work sharing, while it runs a search on this searcher: the team
    // of a parallel search (null when alone), and the node count and the
    // time at which a search on trial stops (end -1: none; the time is looked
    // at every 16 nodes).
    void work_for(work_team *team) { team_ = team; }
    work_team *team() const { return team_; }
    void set_trial_end(long long end,
                       std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max())
    {
        trial_end_ = end;
        trial_deadline_ = deadline;
    }

    // Knuth's estimate of the node count of a search of the whole graph for
    // a set larger than `best`: the mean of `dives` random paths from the
    // root, each step a search node's reduction, cover and filter
    // (tree_estimate.cpp). The same seed gives the same estimate. Adds the
    // steps taken to `work`; leaves the stack as it found it. Throws
    // std::bad_alloc.
    double estimate_tree(int best, int dives, std::uint64_t seed, long long &work);

    long long nodes = 0;       // search nodes of every search run here
    long long node_limit = -1; // at this many nodes the search gives up (< 1: never)

private:
    void count_node();
    bool weigh(bit_word *p, const search_context &c) const;
    int reduce(bit_word *p);
    bool record(int cnt, search_context &c);
    int split_components(const bit_word *p, level &L);
    bool split_worth_trying(const bit_word *p);
    void hand_over(int d, const search_context &c);

    const bit_word *row(int v) const { return adj_ + static_cast<std::size_t>(v) * nw_; }

    const bit_rows &rows_;
    const bit_word *adj_; // rows_'s rows, nw_ words each: read in the hot loops without going through rows_
    int nw_;
    search_env &env_;
    const position_weights *weights_;
    std::vector<level> levels_;   // sized m + 2 up front so references stay valid
    std::vector<int> stack_;      // members taken on the current search path
    int top_ = 0;                 // stack_ entries in use
    std::vector<bit_word> dirty_; // reduce()'s nodes to test again, nw_ words
    clique_cover cover_;
    maxsat_filter filter_;
    // How often an optional step (the split into components, the
    // reductions) was tried on candidate sets of 64 nodes or more, and how
    // often it did something: worth_trying() samples it once it rarely does.
    struct step_record {
        long long tries = 0, hits = 0, skipped = 0;
    };
    static bool worth_trying(step_record &s);
    step_record split_, reduce_;
    work_team *team_ = nullptr;
    bool worker_ = false;      // made for a team's tasks (only they hand work over)
    int task_depth_ = 0;       // the depth the running task started at: levels above it are another task's
    long long task_start_ = 0; // `nodes` when it started
    long long trial_end_ = -1;
    std::chrono::steady_clock::time_point trial_deadline_ = std::chrono::steady_clock::time_point::max();
};

#endif
