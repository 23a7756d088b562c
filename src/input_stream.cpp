/*
 * Pulls a file through one fixed buffer and hands out its bytes, unpacked where needed. input_open
 * fills the buffer, picks the kind from its first bytes and prepares a decoder; input_read then
 * calls the reader for that kind, directly or through the unpacking thread. The readers share the
 * window in[in_pos, in_len), file_at_end and state, and once state leaves input_ok no further
 * unpacking happens. input_close comes last and stops the thread before it releases the decoder
 * that thread works with.
 */
#include "input_stream.h"

#include <algorithm>
#include <bzlib.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <lzma.h>
#include <zlib.h>

#include "unpack_ahead.h"

namespace {

constexpr unsigned char gzip_magic[] = {0x1f, 0x8b};
constexpr unsigned char xz_magic[] = {0xfd, '7', 'z', 'X', 'Z', 0x00};
// Six bytes cover the two-byte gzip and four-byte bzip2 tests as well, so one have_bytes call
// serves every kind.
constexpr size_t longest_magic = sizeof xz_magic;

// Reads more of the file behind the unread bytes, moving those to the front
// first when the buffer's tail is short. Sets file_at_end at the end and
// state on a read error.
void refill(input_stream *stream)
{
    if (stream->file_at_end)
        return;
    // The regions may overlap, hence memmove. With in_pos 131070 and in_len 131072, two bytes go
    // to the front and 131070 become free. Pointers into the buffer taken before a refill no
    // longer match afterwards.
    if (stream->in_pos > 0) {
        std::memmove(stream->in, stream->in + stream->in_pos, stream->in_len - stream->in_pos);
        stream->in_len -= stream->in_pos;
        stream->in_pos = 0;
    }
    // There must be room here, since a read of zero bytes would be taken for the end of the file.
    // Callers keep to this by refilling only when few or no bytes are unread.
    size_t got = std::fread(stream->in + stream->in_len, 1, input_buffer_size - stream->in_len, stream->file);
    stream->in_len += got;
    // The last bytes can arrive together with the end, so file_at_end says nothing about the
    // buffer, which may still hold unread data.
    if (got == 0 || std::feof(stream->file) || std::ferror(stream->file)) {
        stream->file_at_end = true;
        if (std::ferror(stream->file))
            stream->state = input_read_error;
    }
}

// True when at least count unread bytes are in the buffer (reading more when
// needed); false when the file ends first.
bool have_bytes(input_stream *stream, size_t count)
{
    // Each refill either adds bytes or sets file_at_end, so the loop ends, provided count is no
    // larger than the buffer.
    while (stream->in_len - stream->in_pos < count && !stream->file_at_end)
        refill(stream);
    return stream->in_len - stream->in_pos >= count;
}

bool starts_with(const input_stream *stream, const unsigned char *magic, size_t length)
{
    // The length is tested first, so the comparison stays within the bytes really read.
    return stream->in_len - stream->in_pos >= length && std::memcmp(stream->in + stream->in_pos, magic, length) == 0;
}

// bzip2's "BZh" and the block size, '1' to '9'.
bool starts_bzip2(const input_stream *stream)
{
    const unsigned char *p = stream->in + stream->in_pos;
    return stream->in_len - stream->in_pos >= 4 && p[0] == 'B' && p[1] == 'Z' && p[2] == 'h' && p[3] >= '1' &&
        p[3] <= '9';
}

// True when the unread bytes begin another stream of the kind being read
// (gzip or bzip2; liblzma handles xz's itself). Otherwise false with the
// state set: the end when nothing is left, damage when something else is.
// Data after the last stream is refused rather than ignored: it is a damaged
// or mislabelled file, not a graph.
bool another_member(input_stream *stream)
{
    // The result is ignored because a short remainder can still be valid; each signature test
    // checks its own length. Filling first matters when a signature straddles the end of the
    // buffer.
    have_bytes(stream, longest_magic);
    if (stream->state != input_ok)
        return false;
    if (stream->in_pos == stream->in_len) {
        stream->state = input_end;
        return false;
    }
    // Kinds can't be mixed: a bzip2 stream behind a gzip one counts as damage.
    bool same = stream->kind == input_gzip ? starts_with(stream, gzip_magic, sizeof gzip_magic) : starts_bzip2(stream);
    if (!same)
        stream->state = input_corrupt;
    return same;
}

// True when compressed bytes are buffered for the unpacker (reading more when
// none are, which at the end of the file leaves none); false on a failure.
bool input_ahead(input_stream *stream)
{
    if (stream->in_pos == stream->in_len)
        refill(stream);
    // True with an empty buffer at the end of the file is intended: the decoder may still hold
    // output to deliver, and the readers detect truncation after that call.
    return stream->state == input_ok;
}

// The plain kind: the buffered bytes first, then straight from the file.
size_t read_plain(input_stream *stream, unsigned char *out, size_t capacity)
{
    // Drains what input_open buffered while looking for a signature. With 131072 bytes buffered
    // and a capacity of 200000, the remaining 68928 are read straight into out, without a second
    // copy.
    size_t done = std::min(capacity, stream->in_len - stream->in_pos);
    std::memcpy(out, stream->in + stream->in_pos, done);
    stream->in_pos += done;
    if (done < capacity && !stream->file_at_end) {
        const size_t wanted = capacity - done;
        const size_t got = std::fread(out + done, 1, wanted, stream->file);
        done += got;
        if (got < wanted) {
            stream->file_at_end = true;
            if (std::ferror(stream->file))
                stream->state = input_read_error;
        }
    }
    // The check of state keeps a read error from being overwritten by a normal end.
    if (done == 0 && stream->state == input_ok)
        stream->state = input_end;
    return done;
}

size_t read_gzip(input_stream *stream, unsigned char *out, size_t capacity)
{
    auto *z = static_cast<z_stream *>(stream->decoder);
    z->next_out = out;
    // capacity has to fit zlib's unsigned int, because the byte count returned is worked out from
    // avail_out.
    z->avail_out = static_cast<uInt>(capacity);
    while (z->avail_out > 0 && stream->state == input_ok) {
        // decoder_started is false between members, so this step runs before the first one and
        // again after each that ends.
        if (!stream->decoder_started) {
            if (!another_member(stream))
                break;
            // A reset reuses the inflate state made in start_decoder instead of allocating one per
            // member.
            if (inflateReset(z) != Z_OK) {
                stream->state = input_corrupt;
                break;
            }
            stream->decoder_started = true;
        }
        if (!input_ahead(stream))
            break;
        // Set anew on each round, since a refill may have moved the unread bytes.
        z->next_in = stream->in + stream->in_pos;
        z->avail_in = static_cast<uInt>(stream->in_len - stream->in_pos);
        int status = inflate(z, Z_NO_FLUSH);
        // Whatever inflate left unread stays in the window. With in_len 1000 and 40 bytes left,
        // in_pos becomes 960, where a following member would begin.
        stream->in_pos = stream->in_len - z->avail_in;
        // The end of a member is not the end of the data; another_member decides that on the next
        // round. Z_BUF_ERROR only means no progress and is not fatal by itself. Truncation needs
        // output room left over, because a full out may mean that inflate has more to give.
        if (status == Z_STREAM_END)
            stream->decoder_started = false;
        else if (status == Z_MEM_ERROR)
            stream->state = input_out_of_memory;
        else if (status != Z_OK && status != Z_BUF_ERROR)
            stream->state = input_corrupt;
        else if (z->avail_in == 0 && stream->file_at_end && z->avail_out > 0)
            stream->state = input_truncated;
    }
    return capacity - z->avail_out;
}

size_t read_xz(input_stream *stream, unsigned char *out, size_t capacity)
{
    auto *x = static_cast<lzma_stream *>(stream->decoder);
    x->next_out = out;
    x->avail_out = capacity;
    while (x->avail_out > 0 && stream->state == input_ok) {
        if (!input_ahead(stream))
            break;
        x->next_in = stream->in + stream->in_pos;
        x->avail_in = stream->in_len - stream->in_pos;
        // LZMA_FINISH tells liblzma that no input follows what it is given, which it needs to know
        // before it can report the end of concatenated streams. file_at_end is never cleared
        // again, so later calls keep using it.
        const bool last = stream->file_at_end;
        lzma_ret status = lzma_code(x, last ? LZMA_FINISH : LZMA_RUN);
        stream->in_pos = stream->in_len - x->avail_in;
        switch (status) {
        case LZMA_OK:
            break;
        case LZMA_STREAM_END:
            stream->state = input_end;
            break;
        case LZMA_MEM_ERROR:
        case LZMA_MEMLIMIT_ERROR:
            stream->state = input_out_of_memory;
            break;
        case LZMA_BUF_ERROR:
            // No progress with the whole file given: it stops early.
            stream->state = input_truncated;
            break;
        default:
            stream->state = input_corrupt;
            break;
        }
    }
    return capacity - x->avail_out;
}

size_t read_bzip2(input_stream *stream, unsigned char *out, size_t capacity)
{
    auto *b = static_cast<bz_stream *>(stream->decoder);
    b->next_out = reinterpret_cast<char *>(out);
    b->avail_out = static_cast<unsigned>(capacity);
    while (b->avail_out > 0 && stream->state == input_ok) {
        if (!stream->decoder_started) {
            if (!another_member(stream))
                break;
            // Unlike zlib's reset, each bzip2 stream gets its own init and end pair on the same
            // record.
            int status = BZ2_bzDecompressInit(b, 0, 0);
            if (status != BZ_OK) {
                stream->state = status == BZ_MEM_ERROR ? input_out_of_memory : input_corrupt;
                break;
            }
            stream->decoder_started = true;
        }
        if (!input_ahead(stream))
            break;
        b->next_in = reinterpret_cast<char *>(stream->in + stream->in_pos);
        b->avail_in = static_cast<unsigned>(stream->in_len - stream->in_pos);
        int status = BZ2_bzDecompress(b);
        stream->in_pos = stream->in_len - b->avail_in;
        // Clearing decoder_started after the end call also keeps input_close from ending the same
        // stream twice. The truncation test below stops the loop, as libbz2 answers BZ_OK even
        // when it has no input to work on.
        if (status == BZ_STREAM_END) {
            BZ2_bzDecompressEnd(b);
            stream->decoder_started = false;
        } else if (status == BZ_MEM_ERROR)
            stream->state = input_out_of_memory;
        else if (status != BZ_OK)
            stream->state = input_corrupt;
        else if (b->avail_in == 0 && stream->file_at_end && b->avail_out > 0)
            stream->state = input_truncated;
    }
    return capacity - b->avail_out;
}

// Makes the library's stream record for the kind. False when memory runs
// out (or the library refuses to start).
bool start_decoder(input_stream *stream)
{
    switch (stream->kind) {
    case input_plain:
        return true;
    case input_gzip: {
        // Zeroed memory leaves the allocator fields null, which makes zlib use its default
        // allocator.
        auto *z = static_cast<z_stream *>(std::calloc(1, sizeof(z_stream)));
        if (z == nullptr)
            return false;
        stream->decoder = z;
        // 16 + the largest window: a gzip wrapper, and nothing else.
        if (inflateInit2(z, 16 + MAX_WBITS) != Z_OK) {
            std::free(z);
            stream->decoder = nullptr;
            return false;
        }
        return true;
    }
    case input_xz: {
        auto *x = static_cast<lzma_stream *>(std::malloc(sizeof(lzma_stream)));
        if (x == nullptr)
            return false;
        *x = LZMA_STREAM_INIT;
        stream->decoder = x;
        const uint64_t limit = stream->memory_limit == 0 ? UINT64_MAX : stream->memory_limit;
        if (lzma_stream_decoder(x, limit, LZMA_CONCATENATED) != LZMA_OK) {
            std::free(x);
            stream->decoder = nullptr;
            return false;
        }
        stream->decoder_started = true;
        return true;
    }
    case input_bzip2: {
        // Only the record is made here; read_bzip2 starts the library when it reaches a stream.
        auto *b = static_cast<bz_stream *>(std::calloc(1, sizeof(bz_stream)));
        if (b == nullptr)
            return false;
        stream->decoder = b;
        return true;
    }
    }
    return false;
}

} // namespace

void input_open(input_stream *stream, std::FILE *file, size_t memory_limit)
{
    stream->file = file;
    stream->kind = input_plain;
    stream->state = input_ok;
    stream->memory_limit = memory_limit;
    stream->decoder = nullptr;
    stream->decoder_started = false;
    stream->ahead = nullptr;
    stream->file_at_end = false;
    stream->in_pos = 0;
    stream->in_len = 0;
    // Asks for six bytes but usually gets a full buffer. A shorter file is fine and simply matches
    // fewer signatures.
    have_bytes(stream, longest_magic);
    if (stream->state != input_ok)
        return;
    // The three signatures differ in their first byte, so the order of the tests doesn't matter.
    if (starts_with(stream, gzip_magic, sizeof gzip_magic))
        stream->kind = input_gzip;
    else if (starts_with(stream, xz_magic, sizeof xz_magic))
        stream->kind = input_xz;
    else if (starts_bzip2(stream))
        stream->kind = input_bzip2;
    if (!start_decoder(stream))
        stream->state = input_out_of_memory;
}

namespace {

// input_read without a thread of its own.
size_t unpack_here(input_stream *stream, unsigned char *out, size_t capacity)
{
    // A capacity of zero must return here, or read_plain would take the empty result for the end
    // of the data.
    if (stream->state != input_ok || capacity == 0)
        return 0;
    switch (stream->kind) {
    case input_plain:
        return read_plain(stream, out, capacity);
    case input_gzip:
        return read_gzip(stream, out, capacity);
    case input_xz:
        return read_xz(stream, out, capacity);
    case input_bzip2:
        return read_bzip2(stream, out, capacity);
    }
    return 0;
}

} // namespace

void input_unpack_ahead(input_stream *stream)
{
    // The thread is given unpack_here rather than input_read, which would lead back to the thread
    // itself once ahead is set. A null result leaves input_read unpacking in place.
    if (stream->kind != input_plain && stream->state == input_ok && stream->ahead == nullptr)
        stream->ahead = ahead_start(stream, unpack_here);
}

size_t input_read(input_stream *stream, unsigned char *out, size_t capacity)
{
    return stream->ahead != nullptr ? ahead_read(stream->ahead, out, capacity) : unpack_here(stream, out, capacity);
}

void input_close(input_stream *stream)
{
    // The thread has to stop first, as it may be using the decoder and the buffer.
    if (stream->ahead != nullptr) {
        ahead_stop(stream->ahead);
        stream->ahead = nullptr;
    }
    // Covers plain input, a failed start and a repeated close.
    if (stream->decoder == nullptr)
        return;
    switch (stream->kind) {
    case input_plain:
        break;
    case input_gzip:
        inflateEnd(static_cast<z_stream *>(stream->decoder));
        break;
    case input_xz:
        lzma_end(static_cast<lzma_stream *>(stream->decoder));
        break;
    case input_bzip2:
        // Between streams libbz2 holds nothing to release; only the record remains, freed below.
        if (stream->decoder_started)
            BZ2_bzDecompressEnd(static_cast<bz_stream *>(stream->decoder));
        break;
    }
    std::free(stream->decoder);
    stream->decoder = nullptr;
}

const char *input_kind_name(input_kind kind)
{
    switch (kind) {
    case input_plain:
        return "plain";
    case input_gzip:
        return "gzip";
    case input_xz:
        return "xz";
    case input_bzip2:
        return "bzip2";
    }
    return "plain";
}
