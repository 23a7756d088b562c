// The engine's threads: how many it may use, and the one way it runs work on
// them (oneTBB's work-stealing scheduler, when the build has it).
//
// Rule for shared state: work run through parallel_for_each may read
// anything that stays fixed while it runs (the graph, the bitset rows) and
// may write only its own workspace and the objects that say in their own
// comment how they are shared (an incumbent under its lock, atomics).
// With one thread nothing here starts a thread or touches the scheduler: the
// work runs on the caller's thread in index order, exactly the sequential
// program.
#ifndef HUEWEAVER_ENGINE_PARALLEL_H
#define HUEWEAVER_ENGINE_PARALLEL_H

#include <functional>

// Sets the number of threads (>= 1) for the searches that follow. Not to be
// called while a search runs. Throws std::bad_alloc.
void set_engine_threads(int threads);

// The number of threads set (1 until set).
int engine_threads();

// Whether this build has a task scheduler; without one every count behaves
// as 1.
bool engine_can_run_in_parallel();

// Runs work(i) for every i in [0, count): in parallel on the engine's
// threads when there are several, else in order on the calling thread. An
// exception from any work item is rethrown here once all have stopped
// (items not yet started are skipped).
void parallel_for_each(int count, const std::function<void(int)> &work);

#endif
