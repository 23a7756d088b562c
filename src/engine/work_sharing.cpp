// Sharing a bitset search out across threads (see work_sharing.h).
#include "work_sharing.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "parallel.h"

namespace {

// Most searches the tie-break asks for end within a few hundred nodes, and
// waking the team for those costs more than it saves. So a search first
// runs here alone, for parallel_trial_nodes nodes (engine_options.h)
// divided by the words of a row, as a node's work grows with them, or for
// parallel_trial_microseconds, whichever ends first: what a node costs
// depends on more than its words, and the clock caps what a trial of
// costly nodes, spent again once it is outlasted, can cost. Returns
// true when it ended within the trial, with its outcome in
// c and `stopped` (what expand returned); false when it outlasted it: then
// lv(0).p and the stack are as they were, and c keeps the best set the
// trial found, which the parallel search starts from. Nothing else a search
// writes outlives it (every level below the root is made afresh by its
// parent).
bool trial_then_parallel(searcher &s, int cnt, search_context &c, bool &stopped)
{
    const int nw = s.rows().words();
    const int top0 = s.top();
    std::vector<bit_word> root(s.lv(0).p.begin(), s.lv(0).p.end());
    const long long us = s.options().parallel_trial_microseconds;
    s.set_trial_end(s.nodes + std::max(1LL, s.options().parallel_trial_nodes / nw),
                    us > 0 ? std::chrono::steady_clock::now() + std::chrono::microseconds(us)
                           : std::chrono::steady_clock::time_point::max());
    struct end_trial {
        searcher &s;
        ~end_trial() { s.set_trial_end(-1); }
    } guard{s};
    try {
        stopped = s.expand(0, cnt, c);
    } catch (const trial_over &) {
        s.set_top(top0);
        bits_copy(s.lv(0).p.data(), root.data(), nw);
        return false;
    }
    return true;
}

} // namespace

bool run_search(searcher &s, int cnt, search_context &c)
{
    const engine_options &options = s.options();
    // Inside an item of parallel work a team would run its tasks in turn on
    // this thread (parallel.h): the plain search does the same work sooner.
    if (threads_to_use(options.threads) <= 1 || s.rows().size() < options.parallel_min_vertices ||
        inside_parallel_work())
        return s.expand(0, cnt, c);
    bool stopped = false;
    if (options.parallel_trial_nodes > 0 && trial_then_parallel(s, cnt, c, stopped))
        return stopped;
    work_team team(s, options.hand_over_every_node);
    if (s.node_limit > 0)
        team.node_limit = s.node_limit - s.nodes;
    shared_best shared;
    shared.size.store(c.best, std::memory_order_relaxed);
    c.shared = &shared;
    s.work_for(&team);
    struct restore {
        searcher &s;
        search_context &c;
        work_team &team;
        ~restore()
        {
            s.work_for(nullptr);
            c.best = c.shared->size.load(std::memory_order_relaxed);
            c.shared = nullptr;
            s.nodes += team.worker_nodes();
        }
    } guard{s, c, team};
    return s.expand(0, cnt, c);
}

void search_all(searcher &s, search_context &c)
{
    node_bitset all(s.rows().size());
    all.fill();
    bits_copy(s.lv(0).p.data(), all.data(), s.rows().words());
    s.set_top(0);
    run_search(s, 0, c);
}

bool work_team::branch(searcher &s, int d, int cnt, search_context &c, int len)
{
    const int nw = s.rows().words();
    level &L = s.lv(d);
    const std::vector<int> path(s.stack() + c.base, s.stack() + s.top());
    std::vector<bit_word> rest(L.p.begin(), L.p.end());
    for (int i = len - 1; i >= 0; --i) {
        if (cnt + L.colour[i] <= best_of(c))
            break;
        const int v = L.order[i];
        const bit_word *a = s.rows().row(v);
        task t;
        t.path = path;
        t.path.push_back(v);
        t.p.resize(static_cast<std::size_t>(nw));
        for (int x = 0; x < nw; ++x)
            t.p[static_cast<std::size_t>(x)] = rest[static_cast<std::size_t>(x)] & ~a[x];
        bits_reset(t.p.data(), v);
        bits_reset(rest.data(), v);
        t.d = d + 1;
        t.cnt = cnt + 1;
        t.bound = cnt + L.colour[i];
        tasks_.put(std::move(t));
    }
    const int threads = threads_to_use(s.options().threads);
    parallel_for_each(threads, threads, [&](int) { serve(c); });
    return c.shared->stop.load(std::memory_order_relaxed);
}

// A thread's share of the work: tasks as they come, each run to the end on
// a worker, until none is left and none runs (or a task failed). Throws
// what a task throws, having stopped the queue.
void work_team::serve(search_context &c)
{
    task t;
    while (tasks_.take(t)) {
        try {
            if (!c.shared->stop.load(std::memory_order_relaxed) && t.bound > best_of(c)) {
                searcher &worker = acquire();
                struct give_back {
                    work_team &team;
                    searcher &worker;
                    ~give_back() { team.release(worker); }
                } guard{*this, worker};
                worker.run_task(t.path, t.p.data(), t.d, t.cnt, c);
            }
        } catch (...) {
            tasks_.stop();
            tasks_.ended();
            throw;
        }
        tasks_.ended();
    }
}

void work_team::hand_over(std::vector<int> path, std::vector<bit_word> p, int d, int cnt, int bound)
{
    task t;
    t.path = std::move(path);
    t.p = std::move(p);
    t.d = d;
    t.cnt = cnt;
    t.bound = bound;
    tasks_.put(std::move(t));
}

searcher &work_team::acquire()
{
    std::lock_guard<std::mutex> hold(lock_);
    if (free_.empty()) {
        // Room is made here for every searcher to come back, so that
        // release(), which runs in a destructor, never allocates.
        free_.reserve(pool_.size() + 1);
        pool_.reserve(pool_.size() + 1);
        auto worker = std::make_unique<searcher>(master_, *this);
        pool_.push_back(std::move(worker));
        return *pool_.back();
    }
    searcher *s = free_.back();
    free_.pop_back();
    return *s;
}

// Never allocates: acquire() reserved the room.
void work_team::release(searcher &s)
{
    std::lock_guard<std::mutex> hold(lock_);
    free_.push_back(&s);
}

long long work_team::worker_nodes() const
{
    long long total = 0;
    for (const auto &s : pool_)
        total += s->nodes;
    return total;
}
