// Words and lines of a graph file, as every format's reader sees them.
//
// The bytes come from an input_stream (unpacked on the way) in large
// blocks. A word is a maximal run of non-whitespace bytes; it is never held
// whole (a number of a million digits is legal input to reject), only what
// the checks and the messages need. Whitespace is the C locale's: blank,
// tab, newline, vertical tab, form feed, return; lines end at '\n', so a
// Windows line ending is a return (whitespace) and a newline.
#ifndef HUEWEAVER_TEXT_READER_H
#define HUEWEAVER_TEXT_READER_H

#include <cstddef>
#include <cstdint>

#include "graph_reader.h"
#include "input_stream.h"

constexpr size_t text_block_size = 1 << 16;
constexpr size_t shown_limit = 32;

struct text_reader {
    input_stream *source;
    size_t pos;
    size_t len;
    long line;   // 1-based line of the next unread byte
    bool at_end; // no byte left
    bool failed; // the source failed (see source->state): a read error, damaged data, no memory
    unsigned char block[text_block_size];
};

struct word {
    long line;                        // line the word starts on
    unsigned char shown[shown_limit]; // its first bytes, as read
    size_t shown_length;
    size_t length;      // its whole length in bytes
    bool is_number;     // an optional sign, one or more decimal digits, nothing else
    bool negative;      // is_number with a '-' sign
    bool in_range;      // is_number and fits a signed 32-bit int
    int value;          // valid when in_range
    uint64_t magnitude; // is_number: the digits' value, held at UINT64_MAX when larger
};

// Starts reading source at its first byte, line 1.
void reader_start(text_reader &reader, input_stream *source);

// True when a byte is available at reader.block[reader.pos].
bool has_byte(text_reader &reader);

// True when at least count bytes are available from reader.pos on, in one
// piece (count is at most a few dozen).
bool has_bytes(text_reader &reader, size_t count);

inline bool is_space(unsigned char c)
{
    // One comparison for the common printable bytes.
    return c <= ' ' && (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r');
}

// Skips whitespace; when same_line is set, stops in front of a line break.
void skip_space(text_reader &reader, bool same_line);

// Skips the rest of the current line, up to (not past) its '\n'.
void skip_to_line_end(text_reader &reader);

// Skips blank lines and comment lines (those whose first non-blank byte is
// one of comment_marks) up to the next other content. False at the end of
// the file.
bool skip_to_content(text_reader &reader, const char *comment_marks);

// Reads the next word into w. False at the end of the file (or, with
// same_line, at the end of the current line) and on a read error.
bool read_word(text_reader &reader, word &w, bool same_line = false);

// The common case of read_word and a range check after it, without a word
// record: skips whitespace as read_word does (same_line likewise), then
// takes a word of 1 to 18 decimal digits, no sign, whose value is within
// [low, high] and which ends inside the block held, and puts its value in
// *value. Anything else (a sign, another byte, more digits, a value out of
// range, a word running past the block, the end of the line or file) is
// left unread, only the whitespace before it consumed, for read_word and
// the checks to read and judge as they always have. Either way reader.line
// is afterwards the line of the word (or of the end of the whitespace).
inline bool read_plain_number(text_reader &reader, bool same_line, uint64_t low, uint64_t high, uint64_t *value)
{
    constexpr int max_digits = 18; // below 10^18, within INT64_MAX
    const unsigned char *at = reader.block + reader.pos;
    const unsigned char *const end = reader.block + reader.len;
    long line = reader.line;
    for (; at != end && is_space(*at); ++at) {
        if (*at == '\n') {
            if (same_line)
                break;
            ++line;
        }
    }
    reader.pos = static_cast<size_t>(at - reader.block);
    reader.line = line;
    uint64_t number = 0;
    const unsigned char *digit = at;
    for (; digit != end && digit - at <= max_digits; ++digit) {
        const unsigned d = static_cast<unsigned>(*digit) - '0';
        if (d > 9)
            break;
        number = number * 10 + d;
    }
    if (digit == at || digit == end || digit - at > max_digits || !is_space(*digit) || number < low || number > high)
        return false;
    reader.pos = static_cast<size_t>(digit - reader.block);
    *value = number;
    return true;
}

// Two words of read_plain_number on the current line, both within [low,
// high], into *first and *second; or, on false, nothing read at all: the
// reader is back where it was, for the general path to read the line.
inline bool read_plain_pair(text_reader &reader, uint64_t low, uint64_t high, uint64_t *first, uint64_t *second)
{
    const size_t start = reader.pos;
    const long line = reader.line;
    if (read_plain_number(reader, true, low, high, first) && read_plain_number(reader, true, low, high, second))
        return true;
    reader.pos = start;
    reader.line = line;
    return false;
}

// True when w is exactly text.
bool word_is(const word &w, const char *text);

// A word as it is shown in a message: at most shown_limit bytes of it, every
// byte outside printable ASCII written as \xHH.
struct shown_text {
    char text[shown_limit * 4 + 1];
};
shown_text show(const word &w);

// Writes why the file is rejected into result->detail; always false, for
// the caller to hand on.
[[gnu::format(printf, 2, 3)]] bool reject(load_result *result, const char *format, ...);

// Checks that w is a whole number within 32 bits; else fills the reason.
bool check_number(const word &w, load_result *result);

// Checks a well-formed endpoint against 1..n; a negative n checks nothing.
bool check_endpoint(const word &w, int n, load_result *result);

// Checks that w is a whole number of at least 0 within 32 bits (a count);
// else fills the reason ("line L: WHAT N is negative" for a negative one).
bool check_count(const word &w, const char *what, load_result *result);

// Checks that w is a whole number from 0 to INT64_MAX (an id, a count of
// edges); else fills the reason ("line L: WHAT WORD is negative" for a
// negative one).
bool check_wide_count(const word &w, const char *what, load_result *result);

// Reads the next field of the current line into w; fills the reason ("line
// L: missing field on TYPE line") when the line has no more fields.
bool read_field(text_reader &reader, word &w, long line, const char *type, load_result *result);

// Fails when the current line has a field left over ("line L: extra field
// 'WORD' on TYPE line").
bool check_line_end(text_reader &reader, const char *type, load_result *result);

#endif
