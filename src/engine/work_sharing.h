// Sharing a bitset search out across the engine's threads (parallel.h): a
// search first runs alone on a short trial; one that outlasts it starts
// again with the branches of its top level as tasks, each on a worker
// searcher of its own, all sharing one incumbent. When the tasks run out
// and a thread waits, a worker past its task's first nodes (hand_over_after,
// searcher.h) hands it, at its next node, the branches still to come in the
// shallowest loop on its path, as a task of their own
// (work splitting on demand: McCreesh and Prosser, "Multi-threading a
// state-of-the-art maximum clique algorithm", 2013). The outcome is the
// same as alone: the largest size (or reaching stop_at); only which set of
// that size is found may differ.
//
// Owns (work_team, one per parallel search, on the stack of run_search):
// the worker searchers, the tasks not yet taken and the count of the
// workers' nodes. Borrows: the searcher that started the search (its rows,
// weights and the path it had taken), which outlives the team.
// Invariants: a worker is used by one task at a time (taken from the pool,
// given back); the team's node count is only added to; every set the
// search has still to consider lies in a task waiting, a task running, or
// a loop not handed over. Only a worker hands over: the searcher that
// started the search goes on alone below a root with one branch, where no
// thread would take what it queued.
//
// On many cores each waiting thread is served by whichever worker meets it
// first, with the largest piece that worker has left, so the work spreads
// without one owner; across machines a task is a small message (the path's
// members and a row of candidates) and the incumbent one number.
#ifndef HUEWEAVER_ENGINE_WORK_SHARING_H
#define HUEWEAVER_ENGINE_WORK_SHARING_H

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "searcher.h"
#include "work_queue.h"

// A parallel search makes tasks of the branches at depths below this, taken
// in the sequential order so that the early and most promising branches go
// first. They split the top two levels; measured here on le450_5d and
// le450_25a with two threads, the root alone came within 10 % of two levels
// (24.3 against 22.0 s, 1.05 against 1.03 s).
constexpr int parallel_depth = 1;

// Runs a search from s.lv(0).p with cnt members on the stack: on this
// thread alone, or, when the engine has several threads, the graph is
// large enough to repay them and the caller is not itself inside parallel
// work (where a team would run its tasks in turn on this thread), with the
// branches of the top levels as tasks on all of them, sharing the
// incumbent. Returns what expand returns.
// Throws what expand throws.
bool run_search(searcher &s, int cnt, search_context &c);

// run_search over every vertex, from the incumbent in c and an empty stack.
void search_all(searcher &s, search_context &c);

// What the workers of one parallel search share besides the incumbent: the
// searchers they run on (each a worker of the one that started the search;
// a task takes one from the pool and gives it back, so that a thread
// waiting for nested tasks can't hand its worker to a second task), the
// tasks not yet taken, and the count of nodes against the budget.
class work_team {
public:
    work_team(const searcher &master, bool every_node) : master_(master), tasks_(0, every_node) {}

    // Runs the search of depth d of s's search node on every thread: first
    // its branches (from the highest class down) as tasks -- branch i takes
    // lv(d).order[i] with the candidates the sequential loop would give it,
    // those of lv(d).p less every vertex of a later-listed branch -- then
    // what the workers hand over, until no task is left or waits. A task is
    // skipped when its bound can't beat the incumbent by the time it
    // starts. Returns true when the search should stop. Throws what a task
    // throws, once every thread has let go.
    bool branch(searcher &s, int d, int cnt, search_context &c, int len);

    // Whether a thread waits for a task that no queued task will give it
    // (with every_node: whenever none is queued). Read by every worker at
    // each node.
    bool wanted() const { return tasks_.wanted(); }

    // A worker's hand-over: a task with `path` on the stack, candidates p at
    // depth d, cnt members, and at most `bound` members in any set of it.
    // Throws std::bad_alloc.
    void hand_over(std::vector<int> path, std::vector<bit_word> p, int d, int cnt, int bound);

    // The nodes the workers have spent.
    long long worker_nodes() const;

    std::atomic<long long> nodes{0}; // reported by the workers in batches
    long long node_limit = -1;       // on nodes (< 1: none)

private:
    struct task {
        std::vector<int> path;
        std::vector<bit_word> p;
        int d = 0;
        int cnt = 0;
        int bound = 0;
    };

    void serve(search_context &c);
    searcher &acquire();
    void release(searcher &s);

    const searcher &master_;
    std::mutex lock_; // guards pool_ and free_
    std::vector<std::unique_ptr<searcher>> pool_;
    std::vector<searcher *> free_;
    // Stopped when a task fails; the search's own early stop is the
    // incumbent's (shared_best::stop), which makes the tasks left skip.
    work_queue<task> tasks_;
};

#endif
