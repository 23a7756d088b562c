// The bytes of a graph file, unpacked on the way when they are compressed.
//
// A stream is recognised by its first bytes, whatever the file is called:
// gzip (1F 8B), xz (FD '7zXZ' 00) and bzip2 ('BZh' and a block-size digit)
// are unpacked while they are read, with zlib, liblzma and libbz2; anything
// else is handed on as it is. Streams of one kind written one after another
// (pigz, pbzip2, `cat a.gz b.gz`) read as their concatenation, as the
// command-line tools read them.
//
// Reading never blocks on more than the caller asked for plus one buffer of
// compressed input, so the reader can stop at the first bad line of a file
// whose unpacked size is unbounded.
#ifndef HUEWEAVER_INPUT_STREAM_H
#define HUEWEAVER_INPUT_STREAM_H

#include <cstddef>
#include <cstdio>

enum input_kind {
    input_plain = 0,
    input_gzip,
    input_xz,
    input_bzip2,
};

enum input_state {
    input_ok = 0,       // bytes may follow
    input_end,          // every byte was handed out
    input_read_error,   // the file could not be read
    input_corrupt,      // the compressed data is damaged or not what its first bytes promise
    input_truncated,    // the compressed data stops before its end marker
    input_out_of_memory // the unpacker ran out of memory (or past the memory limit)
};

// Size of the compressed-input buffer (and of the first read, which decides
// the kind).
constexpr size_t input_buffer_size = 1 << 17;

struct unpack_ahead;

struct input_stream {
    std::FILE *file;
    input_kind kind;
    input_state state;
    size_t memory_limit;  // for the xz unpacker's dictionary
    void *decoder;        // the library's stream record, or null for plain input
    bool decoder_started; // the decoder holds a stream in progress
    bool file_at_end;     // the file has no byte left
    unpack_ahead *ahead;  // the unpacker's own thread, or null: unpacking happens in input_read
    size_t in_pos;        // unread compressed (or, for plain, raw) bytes: in[in_pos, in_len)
    size_t in_len;
    unsigned char in[input_buffer_size];
};

// Starts reading file (left open; the caller closes it) and decides its
// kind from its first bytes. memory_limit bounds what an xz unpacker may
// allocate (0: no bound of its own). Afterwards stream->state is input_ok,
// input_end (an empty file), input_read_error or input_out_of_memory.
void input_open(input_stream *stream, std::FILE *file, size_t memory_limit);

// From now on, unpacks compressed input on a thread of its own, a few blocks
// ahead of input_read (unpack_ahead.h); when no thread can be had, or the
// input is not compressed, nothing changes. While the thread runs, the
// stream's state may be read only once input_read has returned fewer bytes
// than asked for.
void input_unpack_ahead(input_stream *stream);

// Fills out with up to capacity unpacked bytes and returns how many; fewer
// than capacity only at the end of the data or on a failure, 0 once nothing
// more comes. stream->state then says which.
size_t input_read(input_stream *stream, unsigned char *out, size_t capacity);

// Releases the unpacker's memory; the file stays open.
void input_close(input_stream *stream);

// "gzip", "xz", "bzip2" (for messages); "plain" for uncompressed input.
const char *input_kind_name(input_kind kind);

#endif
