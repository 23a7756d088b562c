// The engine's threads: how many it may use, and the one way it runs work on
// them.
//
// A fixed team of threads is started when work is first shared out and
// parked until work comes; parallel_for_each hands its items out in index order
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

#include <functional>

// Sets the number of threads (>= 1) for the searches that follow, joining
// the team's threads if it was running; the team itself starts at the first
// work shared out, with fewer threads when the system refuses more or
// memory runs out (that work then runs on the threads there are). Returns
// the number set. Not to be called while a search runs; never throws.
int set_engine_threads(int threads);

// The number of threads set (1 until set).
int engine_threads();

// Searches of graphs with fewer vertices than this stay on one thread: they
// end before tasks would pay for themselves. Both parallel searches go by
// it: the bitset search's graph, and the branch and reduce's first branch
// node. 64 by default; tests lower it to 0 to run the parallel searches on
// small graphs.
extern int parallel_min_vertices;

// A search of up to 64 vertices first runs alone for this many nodes (a
// larger one for this many divided by the 64-bit words of its rows) and is
// shared out among the threads only if it outlasts them (most end sooner,
// and then the team is never woken). 0: shared out from the start; tests
// use that and small values to reach the parallel paths on small graphs.
extern long long parallel_trial_nodes;

// Runs work(i) for every i in [0, count): on the engine's threads when there
// are several and the caller is not itself inside an item, else in order on
// the calling thread. When an item throws, the items not yet started are
// skipped and the first exception is rethrown here once every thread has
// let go of the work.
void parallel_for_each(int count, const std::function<void(int)> &work);

#endif
