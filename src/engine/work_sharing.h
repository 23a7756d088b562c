// Sharing a bitset search out across the engine's threads (parallel.h): a
// search first runs alone on a short trial; one that outlasts it starts
// again with the branches of its top levels as tasks, each on a worker
// searcher of its own, all sharing one incumbent (McCreesh and Prosser,
// "Multi-threading a state-of-the-art maximum clique algorithm", 2013). The
// outcome is the same as alone: the largest size (or reaching stop_at); only
// which set of that size is found may differ.
//
// Owns (work_team, one per parallel search, on the stack of run_search):
// the worker searchers and the count of their nodes. Borrows: the searcher
// that started the search (its rows, weights and the path it had taken),
// which outlives the team.
// Invariant: a worker is used by one task at a time (taken from the pool,
// given back); the team's node count is only added to.
#ifndef HUEWEAVER_ENGINE_WORK_SHARING_H
#define HUEWEAVER_ENGINE_WORK_SHARING_H

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "searcher.h"

// A parallel search makes tasks of the branches at depths below this, taken
// in the sequential order so that the early and most promising branches go
// first. They split the top two levels; measured here on le450_5d and
// le450_25a with two threads, the root alone came within 10 % of two levels
// (24.3 against 22.0 s, 1.05 against 1.03 s).
constexpr int parallel_depth = 1;

// Runs a search from s.lv(0).p with cnt members on the stack: on this
// thread alone, or, when the engine has several threads and the graph is
// large enough to repay them, with the branches of the top levels as tasks
// on all of them, sharing the incumbent. Returns what expand returns.
// Throws what expand throws.
bool run_search(searcher &s, int cnt, search_context &c);

// run_search over every vertex, from the incumbent in c and an empty stack.
void search_all(searcher &s, search_context &c);

// What the workers of one parallel search share besides the incumbent: the
// searchers they run on (each a worker of the one that started the search;
// a task takes one from the pool and gives it back, so that a thread
// waiting for nested tasks can't hand its worker to a second task) and the
// count of nodes against the budget.
class work_team {
public:
    explicit work_team(const searcher &master) : master_(master) {}

    // The branches of depth d of s's search node as tasks: branch i (from
    // the highest class down) takes lv(d).order[i] with the candidates the
    // sequential loop would give it -- those of lv(d).p less every vertex of
    // a later-listed branch -- and is skipped when its colour bound can't
    // beat the incumbent by the time it starts. Returns true when the search
    // should stop.
    bool branch(searcher &s, int d, int cnt, search_context &c, int len);

    // The nodes the workers have spent.
    long long worker_nodes() const;

    std::atomic<long long> nodes{0}; // reported by the workers in batches
    long long node_limit = -1;       // on nodes (< 1: none)

private:
    searcher &acquire();
    void release(searcher &s);

    const searcher &master_;
    std::mutex lock_; // guards pool_ and free_
    std::vector<std::unique_ptr<searcher>> pool_;
    std::vector<searcher *> free_;
};

#endif
