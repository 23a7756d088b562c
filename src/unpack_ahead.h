// Unpacking compressed input on a thread of its own, a few blocks ahead of
// the reader, so that on two cores the unpacking (xz and bzip2 take as long
// as the reading, or longer) runs beside the parsing and indexing instead of
// before it.
//
// The thread only calls the stream's own unpacking function; the reader
// takes the blocks it filled, in order. Once the unpacker stops (at the end
// of the data or on a failure) the stream's state is final and may be read.
// Starting is only ever an offer: when the thread or its blocks can't be
// had, the caller goes on unpacking in its own thread.
#ifndef HUEWEAVER_UNPACK_AHEAD_H
#define HUEWEAVER_UNPACK_AHEAD_H

#include <cstddef>

struct input_stream;

// Fills out with up to capacity unpacked bytes of stream; fewer only at the
// end of the data or on a failure (stream->state says which).
using unpack_function = size_t (*)(input_stream *stream, unsigned char *out, size_t capacity);

struct unpack_ahead;

// Starts unpacking stream with unpack on a thread of its own, or returns
// null (nothing started) when no thread or memory can be had.
unpack_ahead *ahead_start(input_stream *stream, unpack_function unpack);

// The next unpacked bytes, up to capacity, waiting for them as needed: like
// unpack itself, fewer than capacity only at the end or on a failure, and 0
// once nothing more comes.
size_t ahead_read(unpack_ahead *ahead, unsigned char *out, size_t capacity);

// Stops the thread (after the block it is unpacking, if any), waits for it
// and releases everything.
void ahead_stop(unpack_ahead *ahead);

#endif
