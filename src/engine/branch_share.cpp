// One branch and reduce shared out among the engine's threads (parallel.h)
// by splitting work on demand (McCreesh and Prosser, "Multi-threading a
// state-of-the-art maximum clique algorithm", 2013, there for a
// maximum-clique search).
//
// The search starts on one thread; the other threads wait in a pool. A
// search that sees a thread waiting hands over, at its next node, the
// shallowest second side still pending on its path (branch_search's
// pending_): a copy of its graph taken back to that branch node (undo on
// the copy) with the branching vertex (and its satellites) taken. The
// waiting thread searches that part to the end with a search of its own
// and hands parts over in turn. The shallowest side is the largest piece
// of the tree left, so few hand-overs keep every thread busy; and since no
// piece is cut in advance, uneven trees balance as they run. On
// vc-exact_067 cut in advance into 16 parts four levels down, the part
// that drops the four vertices of largest degree held 70 % of the tree's
// nodes and took 10 of its 12 seconds.
//
// Parts are copies, not the decisions that lead to a node: the LP rule
// keeps its matching from node to node, so a node reached again by the same
// decisions may be reduced differently, and then the parts would no longer
// cover the tree. The threads share one incumbent, by which each prunes as
// it rises; every part's sets are sets of the whole graph (each copy holds
// the whole trail), so the largest set found is the graph's largest (or one
// of stop_at members). The size is the same on every number of threads;
// which set of that size comes back may differ.
//
// On many cores: every waiting thread is served by whichever search meets
// it first, each with the shallowest side that search has left, so the work
// spreads as a tree of hand-overs, not through one owner; a hand-over costs
// one copy, and the copies are bounded per thread (copies_bytes). Across
// machines the same split would send a part as its alive graph (small once
// reduced) with the offset and the steps that lift its sets, and the
// incumbent as one number, raised by whoever beats it.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <utility>

#include "branch_search.h"
#include "parallel.h"
#include "work_queue.h"

namespace {

// The copies a search shared out may hold at once (one per thread: the part
// each searches, or waits for) stay within this many bytes; a larger graph
// stays on one thread. It keeps the copies inside the fixed 30 MB of the
// engine's memory bound.
constexpr std::size_t copies_bytes = std::size_t{24} << 20;

} // namespace

// What the threads of one search shared out share. Owner: the
// branch_in_parallel call, on its stack. `size` is read at any time and
// written, with `set`, under `lock`.
// Invariants: size only grows, and `set` is a set of the loaded graph of
// `size` members whenever size is more than the question's lower bound.
// The queue starts with the first search busy, and is stopped when stop_at
// is reached or a search fails.
// A part of the search handed to another thread: the graph at its root,
// and the fractional cover's weights of the search that handed it over
// (its root is a sibling's, so they are a near start there too).
struct handed_part {
    branch_graph graph;
    cover_weights weights;
};

struct branch_pool {
    explicit branch_pool(bool every_node) : parts(1, every_node) {}

    std::atomic<int> size{0};
    int stop_at = 0;
    bool use_cover = false;                  // the first search's choice, for every part
    bool cover_refused = false;              // ... and the no its parts keep (cover_pays)
    branch_rules rules;                      // the first search's reductions, for every part
    const std::vector<int> *names = nullptr; // ... and its cover's names (cover_memory)
    int names_beyond = 0;
    std::mutex lock; // guards set, and size's writes
    std::vector<int> set;
    work_queue<handed_part> parts; // handed over, shallowest first

    // A thread's share of the work: parts as they are handed over, each
    // searched to the end, until none is left and no search runs (or the
    // work is stopped). Throws what a search throws, having stopped the
    // work.
    void serve(search_env &env, exact_stats &stats);
};

void branch_pool::serve(search_env &env, exact_stats &stats)
{
    handed_part part;
    while (parts.take(part)) {
        try {
            branch_search s(std::move(part.graph), std::move(part.weights), env, stats);
            s.run_part(*this);
        } catch (...) {
            parts.stop();
            parts.ended();
            throw;
        }
        parts.ended();
    }
}

// In a search shared out, takes in what the other threads have found: the
// size to beat, and whether the work is over.
void branch_search::sync()
{
    if (pool_ == nullptr)
        return;
    best_ = std::max(best_, pool_->size.load(std::memory_order_relaxed));
    if (pool_->parts.stopped())
        done_ = true;
}

// In a search shared out, hands a new incumbent (best_, best_set_) and the
// early stop to the other threads.
void branch_search::publish()
{
    if (pool_ == nullptr)
        return;
    {
        const std::lock_guard<std::mutex> hold(pool_->lock);
        if (best_ > pool_->size.load(std::memory_order_relaxed)) {
            pool_->set = best_set_;
            pool_->size.store(best_, std::memory_order_relaxed);
        }
    }
    if (done_)
        pool_->parts.stop();
}

// When a thread waits for work: hands it the shallowest second side pending
// on this search's path, which the branch node then skips.
void branch_search::hand_over()
{
    if (!pool_->parts.wanted())
        return;
    const auto side =
        std::find_if(pending_.begin(), pending_.end(), [](const pending_side &p) { return !p.handed_over; });
    if (side == pending_.end())
        return;
    handed_part part{graph_, use_cover_ ? cover_weights_ : cover_weights{}};
    part.graph.undo(side->mark);
    take_second_side(part.graph, *side);
    side->handed_over = true;
    ++stats_.parts_handed_over;
    pool_->parts.put(std::move(part));
}

void branch_search::run_part(branch_pool &pool)
{
    pool_ = &pool;
    stop_at_ = pool.stop_at;
    use_cover_ = pool.use_cover;
    cover_refused_ = pool.cover_refused;
    rules_ = pool.rules;
    names_ = pool.names;
    names_beyond_ = pool.names_beyond;
    node();
}

// node()'s work at the root, shared out among the engine's threads; false,
// with nothing done, where it stays on this thread: one thread, a graph
// smaller than parallel_min_vertices or too large to copy, or a search
// already inside shared work.
bool branch_search::branch_in_parallel()
{
    const int threads = threads_to_use(options_.threads);
    if (threads <= 1 || pool_ != nullptr || graph_.alive() < options_.parallel_min_vertices || inside_parallel_work())
        return false;
    if (graph_.footprint() > copies_bytes / static_cast<std::size_t>(threads))
        return false;
    branch_pool pool(options_.hand_over_every_node);
    pool.size.store(best_, std::memory_order_relaxed);
    pool.set = best_set_;
    pool.stop_at = stop_at_;
    pool.use_cover = use_cover_;
    pool.cover_refused = cover_refused_;
    pool.rules = rules_;
    pool.names = names_;
    pool.names_beyond = names_beyond_;
    std::vector<exact_stats> thread_stats(static_cast<std::size_t>(threads));
    parallel_for_each(threads, threads, [&](int i) {
        if (i == 0) {
            pool_ = &pool;
            try {
                branch_at_node();
            } catch (...) {
                pool_ = nullptr;
                pool.parts.stop();
                pool.parts.ended();
                throw;
            }
            pool_ = nullptr;
            pool.parts.ended();
        }
        pool.serve(env_, thread_stats[static_cast<std::size_t>(i)]);
    });
    for (const exact_stats &s : thread_stats)
        add_stats(stats_, s);
    best_ = pool.size.load(std::memory_order_relaxed);
    best_set_ = std::move(pool.set);
    done_ = stop_at_ >= 1 && best_ >= stop_at_;
    return true;
}
