// The engine's threads: how many the process may use, and the one way work
// runs on them.
//
// A team of threads is started when work is first shared out and parked
// until work comes; parallel_for_each hands its items out in index order
// from an atomic counter, to the team and the calling thread alike, so the
// items first in order (the most promising branches of a search) start
// first and a thread that finishes early takes the next. The team is the
// standard library's threads rather than a task scheduler's: oneTBB was
// measured here, and its start-up ends the process (std::terminate inside
// the library) when an allocation fails there, where this program must end
// with its own message; and it warns on standard error when asked for more
// threads than the machine has cores.
//
// Rule for shared state: work run through parallel_for_each may read
// anything that stays fixed while it runs (the graph, the bitset rows) and
// may write only its own workspace and the objects that say in their own
// comment how they are shared (an incumbent under its lock, atomics). A
// parallel_for_each called from inside an item runs its items on the
// calling thread, in order. With one thread nothing here starts a thread:
// the work runs on the caller's thread in index order, exactly the
// sequential program.
#ifndef HUEWEAVER_ENGINE_PARALLEL_H
#define HUEWEAVER_ENGINE_PARALLEL_H

#include <atomic>
#include <functional>

// Sets the process's number of threads (>= 1): what a search uses whose
// options ask for 0 (engine_options::threads), joining the team's threads
// if it was running. The team itself starts at the first work shared out,
// with fewer threads when the system refuses more or memory runs out (that
// work then runs on the threads there are). Returns the number set. Not to
// be called while a search runs; never throws.
int set_engine_threads(int threads);

// The process's number of threads (1 until set).
int engine_threads();

// The threads a search uses whose options ask for `wanted`: that many, or
// the process's number when wanted is 0.
inline int threads_to_use(int wanted) { return wanted > 0 ? wanted : engine_threads(); }

// Runs work(i) for every i in [0, count): on `threads` threads (the caller's
// and threads - 1 of the team, which grows to that many at the first such
// call) when threads > 1 and the caller is not itself inside an item, else
// in order on the calling thread. When an item throws, the items not yet
// started are skipped and the first exception is rethrown here once every
// thread has let go of the work.
void parallel_for_each(int threads, int count, const std::function<void(int)> &work);

// Whether a flag that another thread sets to call work off has been set
// (null: no flag, never). Work that reads one stops at its next step, and
// its caller throws away what it left.
inline bool called_off(const std::atomic<bool> *flag)
{
    return flag != nullptr && flag->load(std::memory_order_relaxed);
}

// Whether the calling thread is running an item of parallel_for_each, where
// a nested call would run its items in order on this thread: a search can
// then skip preparing work for other threads.
bool inside_parallel_work();

#endif
