#include "parallel.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include <pthread.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <signal.h>

namespace {

// One parallel_for_each: lives on the caller's stack. next hands out the
// items; error is the first exception, written under the team's lock; at
// most `helpers` of the team join it (counted in joined, under the lock).
struct job {
    const std::function<void(int)> *work;
    int count;
    int helpers;
    int joined = 0;
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr error;
};

// True on a thread while it runs an item: a nested parallel_for_each then
// stays on that thread.
thread_local bool inside_item = false;

// The team. Owner: this file; parallel_for_each starts and grows it,
// set_engine_threads stops it, only while no job runs. Shared state, all
// under lock: current (the job the helpers may join; cleared before its
// caller returns), busy (helpers inside the current job), generation
// (counts jobs, so that a helper joins each once, or passes over one that
// has its helpers), stopping.
class team {
public:
    ~team() { stop(); }

    // Starts helpers until there are at least `helpers` of them or the
    // system refuses; returns how many run.
    int start(int helpers)
    {
        // The helpers must not take the progress display's signals: only
        // the main thread's handler erases the line and re-raises.
        sigset_t blocked, old;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGINT);
        sigaddset(&blocked, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &blocked, &old);
        try {
            threads_.reserve(static_cast<std::size_t>(helpers));
            while (static_cast<int>(threads_.size()) < helpers)
                threads_.emplace_back([this] { serve(); });
        } catch (const std::system_error &) {
        } catch (const std::bad_alloc &) {
        }
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        return static_cast<int>(threads_.size());
    }

    void stop()
    {
        {
            std::lock_guard<std::mutex> hold(lock_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread &t : threads_)
            t.join();
        threads_.clear();
        stopping_ = false;
    }

    int size() const { return static_cast<int>(threads_.size()); }

    void run(job &j)
    {
        {
            std::lock_guard<std::mutex> hold(lock_);
            current_ = &j;
            ++generation_;
        }
        wake_.notify_all();
        work_on(j);
        std::unique_lock<std::mutex> hold(lock_);
        current_ = nullptr;
        idle_.wait(hold, [this] { return busy_ == 0; });
    }

private:
    void serve()
    {
        unsigned long seen = 0;
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            wake_.wait(hold, [&] { return stopping_ || (current_ != nullptr && generation_ != seen); });
            if (stopping_)
                return;
            seen = generation_;
            job &j = *current_;
            if (j.joined >= j.helpers)
                continue;
            ++j.joined;
            ++busy_;
            hold.unlock();
            work_on(j);
            hold.lock();
            if (--busy_ == 0)
                idle_.notify_all();
        }
    }

    void work_on(job &j)
    {
        inside_item = true;
        for (int i = j.next.fetch_add(1); i < j.count; i = j.next.fetch_add(1)) {
            if (j.failed.load())
                continue;
            try {
                (*j.work)(i);
            } catch (...) {
                std::lock_guard<std::mutex> hold(lock_);
                if (!j.failed.load()) {
                    j.error = std::current_exception();
                    j.failed.store(true);
                }
            }
        }
        inside_item = false;
    }

    std::vector<std::thread> threads_;
    std::mutex lock_;
    std::condition_variable wake_, idle_;
    job *current_ = nullptr;
    unsigned long generation_ = 0;
    int busy_ = 0;
    bool stopping_ = false;
};

team helpers;
int thread_count = 1;  // as set
int helpers_tried = 0; // the most helpers start_team() has tried to start since the team was stopped

// The C library's allocator gives each thread that allocates an arena of
// its own, up to eight per core, and an arena keeps what was freed in it for
// its thread to reuse; and once a large block has been freed, blocks up to
// that size (up to 32 MB) come from the arenas too instead of being mapped
// and unmapped. With a search on every core that memory adds up: COL's
// colouring (2027-01-05) peaked at 172 MB on 8 threads and 211 MB on 15,
// against 120 MB on 2 and a bound of 167 MB (30 MB + 150 bytes per node and
// edge). Blocks of 256 KB or more mapped each time and at most 8 arenas:
// 150 MB on 15 threads, and BAY's colouring 0.97 and 1.02 of the time on 8
// and 2 threads (paired, the same report). At most 2 arenas alone: 143 MB,
// but BAY 1.36 times as long on 8 threads (4 arenas: 1.11; the mapping
// alone left COL at 168 MB). Set before the team's first thread starts, as
// a setting of the process's allocator, where the process's threads are.
constexpr int allocator_arenas = 8;
constexpr int allocator_map_bytes = 256 << 10;

void tune_allocator()
{
#if defined(__GLIBC__)
    static const bool once = [] {
        mallopt(M_ARENA_MAX, allocator_arenas);
        mallopt(M_MMAP_THRESHOLD, allocator_map_bytes);
        return true;
    }();
    (void)once;
#endif
}

// Grows the team to `wanted` helpers, once per size: at the first work
// shared out, so that a run whose searches all end within their trial never
// starts a thread (measured: starting and joining one costs about 0.6 ms,
// 6 % of a 10 ms run). Never throws; the team may be smaller than asked, or
// empty.
void start_team(int wanted)
{
    if (wanted <= helpers_tried)
        return;
    helpers_tried = wanted;
    // Starting a thread allocates, and a failure there is reported by an
    // exception, which itself needs memory to be thrown at all; with none
    // to spare, stay on the threads there are without trying.
    void *room = std::malloc(std::size_t{1} << 16);
    if (room == nullptr)
        return;
    std::free(room);
    tune_allocator();
    helpers.start(wanted);
}

} // namespace

int set_engine_threads(int threads)
{
    helpers.stop();
    thread_count = threads <= 1 ? 1 : threads;
    helpers_tried = 0;
    return thread_count;
}

int engine_threads() { return thread_count; }

bool inside_parallel_work() { return inside_item; }

void parallel_for_each(int threads, int count, const std::function<void(int)> &work)
{
    if (threads <= 1 || count <= 1 || inside_item) {
        for (int i = 0; i < count; ++i)
            work(i);
        return;
    }
    start_team(threads - 1);
    job j;
    j.work = &work;
    j.count = count;
    j.helpers = threads - 1;
    helpers.run(j);
    if (j.error)
        std::rethrow_exception(j.error);
}
