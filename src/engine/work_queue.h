// The queue through which the threads of one search shared out on demand
// hand work to each other (McCreesh and Prosser, "Multi-threading a
// state-of-the-art maximum clique algorithm", 2013). Both parallel searches
// use it: the bitset search (work_sharing.h), whose items are a path and a
// row of candidates, and the branch and reduce (branch_share.cpp), whose
// items are graph copies. Each keeps its own incumbent; the queue only
// moves work and says when it is over.
//
// Protocol: every thread of the search calls take() until it returns false,
// and each item taken, and each search running when the queue was made, ends
// with one call of ended(). A running search reads wanted() at each node and,
// while it is true, hands its largest piece of pending work to put().
//
// Invariants, under the lock: busy counts the searches taken (or running
// from the start) and not yet ended; waiting counts the threads inside
// take(); wanted = waiting - queued items, or 1 with every_node while nothing
// is queued (the tests' mode that hands work over at every node). The work
// is over when nothing is queued and nothing is busy, or once stop() ran;
// every set the search has still to consider then lies in no item.
#ifndef HUEWEAVER_ENGINE_WORK_QUEUE_H
#define HUEWEAVER_ENGINE_WORK_QUEUE_H

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

template <class Item>
class work_queue {
public:
    // `busy`: the searches already running that will call ended(); items
    // may be put() before the threads start.
    work_queue(int busy, bool every_node) : busy_(busy), every_node_(every_node) { count_wanted(); }

    // Whether a thread waits for work that nothing queued will give it.
    // Read by every search at each node, without the lock: a stale answer
    // only hands work over one node late or once too often.
    bool wanted() const { return wanted_.load(std::memory_order_relaxed) > 0; }

    // Whether stop() has run: every search may end at its next node.
    bool stopped() const { return stopped_.load(std::memory_order_relaxed); }

    // Queues an item for a waiting thread. Throws std::bad_alloc (the queue
    // unchanged).
    void put(Item &&item)
    {
        const std::lock_guard<std::mutex> hold(lock_);
        items_.push_back(std::move(item));
        count_wanted();
        changed_.notify_one();
    }

    // Waits for an item and moves the oldest into `out`; the caller is then
    // busy until it calls ended(). False, with nothing taken, when the work
    // is over. Item's move assignment must not throw.
    bool take(Item &out)
    {
        std::unique_lock<std::mutex> hold(lock_);
        ++waiting_;
        count_wanted();
        changed_.wait(hold, [this] { return !items_.empty() || busy_ == 0 || stopped(); });
        --waiting_;
        if (stopped() || items_.empty()) {
            count_wanted();
            return false;
        }
        out = std::move(items_.front());
        items_.pop_front();
        ++busy_;
        count_wanted();
        return true;
    }

    // One busy search has ended. When it was the last, the threads waiting
    // with nothing queued leave. Never throws.
    void ended()
    {
        const std::lock_guard<std::mutex> hold(lock_);
        if (--busy_ == 0)
            changed_.notify_all();
    }

    // Ends the work early (the search reached its target, or one failed):
    // every waiting thread leaves, and whatever is queued is dropped by
    // the threads that would have taken it. Never throws.
    void stop()
    {
        const std::lock_guard<std::mutex> hold(lock_);
        stopped_.store(true, std::memory_order_relaxed);
        changed_.notify_all();
    }

private:
    // Under lock_, or before the threads start.
    void count_wanted()
    {
        const int queued = static_cast<int>(items_.size());
        wanted_.store(every_node_ && queued == 0 ? 1 : waiting_ - queued, std::memory_order_relaxed);
    }

    std::mutex lock_;                 // guards items_, waiting_, busy_
    std::condition_variable changed_; // an item, the end of the work, or stop()
    std::deque<Item> items_;          // handed over, oldest (shallowest) first
    int waiting_ = 0;
    int busy_;
    const bool every_node_;
    std::atomic<int> wanted_{0};
    std::atomic<bool> stopped_{false};
};

#endif
