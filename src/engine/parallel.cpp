#include "parallel.h"

#include <memory>

#ifdef HUEWEAVER_HAVE_TBB
#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#endif

namespace {

int thread_count = 1;

#ifdef HUEWEAVER_HAVE_TBB
// Holds the scheduler to thread_count threads for as long as it is set.
std::unique_ptr<tbb::global_control> parallelism;
// The searches recurse once per branching level; worker threads get the
// same room as a main thread usually has, and more.
std::unique_ptr<tbb::global_control> stack_size;
constexpr std::size_t worker_stack_bytes = 16u << 20;
#endif

}  // namespace

void set_engine_threads(int threads)
{
    thread_count = threads < 1 ? 1 : threads;
#ifdef HUEWEAVER_HAVE_TBB
    parallelism.reset();
    if (thread_count > 1) {
        parallelism = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism,
                                                            static_cast<std::size_t>(thread_count));
        if (!stack_size)
            stack_size = std::make_unique<tbb::global_control>(tbb::global_control::thread_stack_size,
                                                               worker_stack_bytes);
    }
#endif
}

int engine_threads()
{
#ifdef HUEWEAVER_HAVE_TBB
    return thread_count;
#else
    return 1;
#endif
}

bool engine_can_run_in_parallel()
{
#ifdef HUEWEAVER_HAVE_TBB
    return true;
#else
    return false;
#endif
}

void parallel_for_each(int count, const std::function<void(int)> &work)
{
#ifdef HUEWEAVER_HAVE_TBB
    if (thread_count > 1 && count > 1) {
        // One item a task, split from the front, so that the items first in
        // order (the most promising branches) start first.
        tbb::parallel_for(
            tbb::blocked_range<int>(0, count, 1),
            [&](const tbb::blocked_range<int> &range) {
                for (int i = range.begin(); i != range.end(); ++i)
                    work(i);
            },
            tbb::simple_partitioner());
        return;
    }
#endif
    for (int i = 0; i < count; ++i)
        work(i);
}
