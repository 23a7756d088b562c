#include "unpack_ahead.h"

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include <pthread.h>

#include "input_stream.h"

namespace {

// Four blocks of 256 KiB: enough to ride out the unevenness of both sides
// (an xz block boundary, a burst of index growth), little memory.
constexpr size_t ahead_blocks = 4;
constexpr size_t ahead_block_size = size_t{1} << 18;

} // namespace

// A ring of blocks: `filled` of them, from `first` on, wait for the reader,
// which has taken `taken` bytes of the first. The unpacker fills the next
// free block outside the lock and publishes it under the lock.
struct unpack_ahead {
    input_stream *stream;
    unpack_function unpack;
    std::mutex lock;
    std::condition_variable has_data; // a block was filled, or the unpacker stopped
    std::condition_variable has_room; // a block was emptied, or the reader stops
    unsigned char *blocks[ahead_blocks];
    size_t lengths[ahead_blocks];
    size_t first;
    size_t filled;
    size_t taken;
    bool finished; // the unpacker has stopped: stream->state is final
    bool stopping; // the reader wants no more
    std::thread worker;
};

namespace {

// The unpacker's loop: fills free blocks until the data ends, unpacking
// fails, or the reader stops.
void unpack_loop(unpack_ahead *ahead)
{
    std::unique_lock<std::mutex> hold(ahead->lock);
    for (;;) {
        ahead->has_room.wait(hold, [ahead] { return ahead->filled < ahead_blocks || ahead->stopping; });
        if (ahead->stopping)
            break;
        const size_t at = (ahead->first + ahead->filled) % ahead_blocks;
        hold.unlock();
        const size_t length = ahead->unpack(ahead->stream, ahead->blocks[at], ahead_block_size);
        const bool more = ahead->stream->state == input_ok;
        hold.lock();
        ahead->lengths[at] = length;
        if (length > 0)
            ++ahead->filled;
        if (!more)
            break;
        ahead->has_data.notify_one();
    }
    ahead->finished = true;
    ahead->has_data.notify_one();
}

void release(unpack_ahead *ahead)
{
    for (unsigned char *block : ahead->blocks)
        std::free(block);
    ahead->~unpack_ahead();
    std::free(ahead);
}

} // namespace

unpack_ahead *ahead_start(input_stream *stream, unpack_function unpack)
{
    void *memory = std::malloc(sizeof(unpack_ahead));
    if (memory == nullptr)
        return nullptr;
    auto *ahead = new (memory) unpack_ahead();
    ahead->stream = stream;
    ahead->unpack = unpack;
    for (unsigned char *&block : ahead->blocks)
        if ((block = static_cast<unsigned char *>(std::malloc(ahead_block_size))) == nullptr) {
            release(ahead);
            return nullptr;
        }
    // The unpacker must not take the progress display's signals: only the
    // main thread's handler erases the line and re-raises.
    sigset_t blocked;
    sigset_t old;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &blocked, &old);
    bool started = true;
    try {
        ahead->worker = std::thread(unpack_loop, ahead);
    } catch (const std::system_error &) {
        started = false;
    } catch (const std::bad_alloc &) {
        started = false;
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (!started) {
        release(ahead);
        return nullptr;
    }
    return ahead;
}

size_t ahead_read(unpack_ahead *ahead, unsigned char *out, size_t capacity)
{
    size_t done = 0;
    std::unique_lock<std::mutex> hold(ahead->lock);
    while (done < capacity) {
        ahead->has_data.wait(hold, [ahead] { return ahead->filled > 0 || ahead->finished; });
        if (ahead->filled == 0)
            break;
        const size_t at = ahead->first;
        const size_t length = std::min(capacity - done, ahead->lengths[at] - ahead->taken);
        std::memcpy(out + done, ahead->blocks[at] + ahead->taken, length);
        done += length;
        ahead->taken += length;
        if (ahead->taken == ahead->lengths[at]) {
            ahead->first = (at + 1) % ahead_blocks;
            --ahead->filled;
            ahead->taken = 0;
            ahead->has_room.notify_one();
        }
    }
    return done;
}

void ahead_stop(unpack_ahead *ahead)
{
    {
        std::lock_guard<std::mutex> hold(ahead->lock);
        ahead->stopping = true;
    }
    ahead->has_room.notify_one();
    ahead->worker.join();
    release(ahead);
}
