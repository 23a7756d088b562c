/*
 * Works out from a graph file's text, by simple and slow means, which graph a reader should give
 * or that it should refuse, and separately checks the wording of error reasons. The format is
 * picked first; each reader then cuts the text into lines and words, views that are good only
 * while the text lives. A result has three states: not judged (known unset), refused (known alone)
 * and accepted (known and ok). Edges are kept in a set, smaller node first, so repeats and
 * reversed copies collapse. The reason checks use none of the readers and eat a message piece by
 * piece from the front.
 */
#include "format_references.h"

#include <algorithm>
#include <cstdint>
#include <map>

namespace {

// The bytes are listed by value, so the locale has no say. Counting '\r' as blank makes the end of
// a CRLF line vanish when words are split.
bool blank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The text's lines, without their '\n'; a final '\n' ends the last line
// rather than starting an empty one.
std::vector<std::string_view> lines_of(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        // When the last line has no '\n', start lands one past the size and the loop ends.
        // "a\n\nb\n" gives "a", "" and "b"; the empty line must survive because METIS gives it a
        // meaning.
        start = end + 1;
    }
    return lines;
}

// A blank line gives no words, so callers that look at words[0] must first know the line holds
// something.
std::vector<std::string_view> words_of(std::string_view line)
{
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        if (blank(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        size_t start = i;
        while (i < line.size() && !blank(static_cast<unsigned char>(line[i])))
            ++i;
        words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The line without its leading blanks.
std::string_view stripped(std::string_view line)
{
    size_t i = 0;
    while (i < line.size() && blank(static_cast<unsigned char>(line[i])))
        ++i;
    return line.substr(i);
}

// A line that holds nothing, or a comment starting with mark.
bool blank_or_comment(std::string_view line, char mark)
{
    std::string_view rest = stripped(line);
    return rest.empty() || rest[0] == mark;
}

// The sign is kept apart from the magnitude, so "-0" can be told from a true negative and the
// whole unsigned 64-bit range fits. Read magnitude only when ok is set and huge is not.
struct number {
    bool ok = false; // an optional sign and one or more digits, nothing else
    bool negative = false;
    bool huge = false; // beyond 2^64 - 1
    uint64_t magnitude = 0;
};

// A word that breaks off at a non-digit may leave negative, huge and magnitude filled in; only ok
// tells whether it was a number.
number parse(std::string_view w)
{
    number out;
    size_t i = 0;
    if (i < w.size() && (w[i] == '+' || w[i] == '-')) {
        out.negative = w[i] == '-';
        ++i;
    }
    if (i == w.size())
        return out;
    for (; i < w.size(); ++i) {
        if (w[i] < '0' || w[i] > '9')
            return out;
        const uint64_t d = static_cast<uint64_t>(w[i] - '0');
        // The test comes before the multiplication, which would wrap. With magnitude
        // 1844674407370955161 the digit 5 still fits (2^64 - 1 exactly) and 6 does not. The loop
        // goes on after an overflow so that a later non-digit still makes the word no number at
        // all.
        if (out.magnitude > (UINT64_MAX - d) / 10)
            out.huge = true;
        else
            out.magnitude = out.magnitude * 10 + d;
    }
    out.ok = true;
    return out;
}

// A whole number within 32 bits, into value.
bool int32(std::string_view w, long long &value)
{
    number v = parse(w);
    // The negative side reaches one further: -2147483648 passes, 2147483648 does not. On failure
    // value keeps what it had.
    if (!v.ok || v.huge || v.magnitude > (v.negative ? 2147483648ULL : 2147483647ULL))
        return false;
    value = v.negative ? -static_cast<long long>(v.magnitude) : static_cast<long long>(v.magnitude);
    return true;
}

// With n = 0 no word passes. value may have been overwritten even when the answer is false, so use
// it only after true.
bool node_in(std::string_view w, long long n, long long &value) { return int32(w, value) && value >= 1 && value <= n; }

// Only w is folded, and only in ASCII, so text must be given in lower case.
bool folded_equal(std::string_view w, std::string_view text)
{
    if (w.size() != text.size())
        return false;
    for (size_t i = 0; i < w.size(); ++i) {
        char c = w[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != text[i])
            return false;
    }
    return true;
}

// Setting known without ok is what tells a refusal from a default reference_graph, which means no
// verdict.
reference_graph refused()
{
    reference_graph g;
    g.known = true;
    return g;
}

// ids stays empty here; the edge-list reader, whose nodes are renumbered, fills it in afterwards.
reference_graph accepted(long long n, std::set<std::pair<int, int>> edges)
{
    reference_graph g;
    g.known = true;
    g.ok = true;
    g.n = static_cast<int>(n);
    g.edges = std::move(edges);
    return g;
}

// A self-loop comes out as {a, a} and is kept; a reader that wants it dropped must do so before
// inserting.
std::pair<int, int> ordered(long long a, long long b)
{
    return {static_cast<int>(std::min(a, b)), static_cast<int>(std::max(a, b))};
}

} // namespace

ref_format detect_reference_format(std::string_view text, bool metis_name)
{
    // The name decides before the content is looked at, since a METIS header is just numbers and
    // would otherwise be taken for plain.
    if (metis_name)
        return ref_format::metis;
    size_t i = 0;
    while (i < text.size() && blank(static_cast<unsigned char>(text[i])))
        ++i;
    if (i == text.size())
        return ref_format::plain;
    const std::string_view rest = text.substr(i);
    // This must come before the test for '%', which would take the banner for an edge list's
    // comment.
    if (rest.size() >= 14 && folded_equal(rest.substr(0, 14), "%%matrixmarket"))
        return ref_format::mtx;
    if (rest[0] == '#' || rest[0] == '%')
        return ref_format::edges;
    if (rest[0] == 'c' || rest[0] == 'p')
        return ref_format::dimacs;
    return ref_format::plain;
}

// Until the problem line is met, only blank and comment lines may come before it; after it, every
// other line must be an edge or arc, so a second problem line is refused.
reference_graph read_pace_reference(std::string_view text, bool only_pace)
{
    bool have_problem = false;
    bool arcs = false;
    long long n = 0;
    std::set<std::pair<int, int>> edges;
    for (std::string_view line : lines_of(text)) {
        const std::string_view rest = stripped(line);
        if (rest.empty() || rest[0] == 'c')
            continue;
        const auto words = words_of(rest);
        if (!have_problem) {
            if (words[0] != "p" || words.size() != 4)
                return refused();
            if (words[1] == "edge" || words[1] == "col") {
                if (only_pace)
                    return refused();
                // The verdict is left open as soon as the header is seen, whatever the lines after
                // it hold.
                return reference_graph{}; // DIMACS: not judged here
            }
            long long m = 0;
            // The edge count m only has to fit 32 bits; it is not compared with the number of
            // lines that follow.
            if ((words[1] != "td" && words[1] != "tw" && words[1] != "sp") || !int32(words[2], n) ||
                !int32(words[3], m) || n < 0)
                return refused();
            have_problem = true;
            arcs = words[1] == "sp";
            continue;
        }
        long long a = 0;
        long long b = 0;
        // After td or tw a line is "U V"; after sp it is "a U V W", where W may be a whole number
        // of any length. The arc's direction and weight are then dropped.
        if (!arcs) {
            if (words.size() != 2 || !node_in(words[0], n, a) || !node_in(words[1], n, b))
                return refused();
        } else if (words.size() != 4 || words[0] != "a" || !node_in(words[1], n, a) || !node_in(words[2], n, b) ||
                   !parse(words[3]).ok)
            return refused();
        edges.insert(ordered(a, b));
    }
    if (!have_problem)
        return refused();
    return accepted(n, std::move(edges));
}

reference_graph read_metis_reference(std::string_view text)
{
    const auto lines = lines_of(text);
    size_t at = 0;
    while (at < lines.size() && blank_or_comment(lines[at], '%'))
        ++at;
    if (at == lines.size())
        return refused();
    const auto header = words_of(lines[at++]);
    long long n = 0;
    // A header of one word gets an empty number, whose ok is false, so the test below refuses it
    // without reading header[1].
    const number m = header.size() >= 2 ? parse(header[1]) : number{};
    if (header.size() < 2 || header.size() > 4 || !int32(header[0], n) || n < 0 || !m.ok || m.huge ||
        (m.negative && m.magnitude != 0) || m.magnitude > INT64_MAX)
        return refused();
    bool sizes = false;
    bool weighted = false;
    bool edge_weights = false;
    long long constraints = 1;
    if (header.size() >= 3) {
        const std::string_view format = header[2];
        if (format.empty() || format.size() > 3 || format.find_first_not_of("01") != std::string_view::npos)
            return refused();
        // The digits are read from the right, so shorter formats lack the leading ones: "1" means
        // edge weights, "11" vertex and edge weights, "100" vertex sizes alone.
        edge_weights = format.back() == '1';
        weighted = format.size() >= 2 && format[format.size() - 2] == '1';
        sizes = format.size() == 3 && format[0] == '1';
    }
    if (header.size() == 4 && (!int32(header[3], constraints) || constraints < 1))
        return refused();
    // A fourth header word must be valid even when the format has no vertex weights, but then it
    // adds no words to the node lines.
    const long long weights = weighted ? constraints : 0;

    std::set<std::pair<long long, long long>> arcs;
    std::set<std::pair<int, int>> edges;
    for (long long node = 1; node <= n;) {
        if (at == lines.size())
            return refused();
        const std::string_view line = lines[at++];
        // Only comments are skipped here. A blank line counts as a node without neighbours, so
        // skipping it would shift every later node by one.
        if (!stripped(line).empty() && stripped(line)[0] == '%')
            continue;
        const auto words = words_of(line);
        size_t w = 0;
        // Steps over the size and the weights ahead of the neighbours: format "110" with 2
        // constraints means 3 words.
        for (long long k = 0; k < (sizes ? 1 : 0) + weights; ++k, ++w)
            if (w == words.size() || !parse(words[w]).ok)
                return refused();
        while (w < words.size()) {
            long long v = 0;
            if (!node_in(words[w++], n, v))
                return refused();
            if (edge_weights && (w == words.size() || !parse(words[w++]).ok))
                return refused();
            // arcs keeps the direction for the symmetry check below, while edges holds the
            // undirected graph that is returned.
            arcs.insert({node, v});
            edges.insert(ordered(node, v));
        }
        ++node;
    }
    for (; at < lines.size(); ++at)
        if (!blank_or_comment(lines[at], '%'))
            return refused();
    // An edge must be listed by both its ends. A self-loop is its own mirror and passes.
    for (auto [a, b] : arcs)
        if (!arcs.count({b, a}))
            return refused();
    // The header counts an undirected edge once: a triangle has six listings in its node lines and
    // m = 3. Repeated listings count once too.
    if (edges.size() != m.magnitude)
        return refused();
    return accepted(n, std::move(edges));
}

reference_graph read_edges_reference(std::string_view text)
{
    std::vector<std::pair<uint64_t, uint64_t>> pairs;
    for (std::string_view line : lines_of(text)) {
        const std::string_view rest = stripped(line);
        if (rest.empty() || rest[0] == '#' || rest[0] == '%')
            continue;
        const auto words = words_of(rest);
        if (words.size() != 2)
            return refused();
        uint64_t ids[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            const number v = parse(words[static_cast<size_t>(k)]);
            // Ids run from 0 to 2^63 - 1, and "-0" is read as 0.
            if (!v.ok || v.huge || (v.negative && v.magnitude != 0) || v.magnitude > INT64_MAX)
                return refused();
            ids[k] = v.magnitude;
        }
        pairs.emplace_back(ids[0], ids[1]);
    }
    // The map sorts the ids, so ranks can be given only once all pairs are in. Ids 7, 100 and 3
    // become nodes 2, 3 and 1, and ids[k - 1] is the original id of node k.
    std::map<uint64_t, int> rank;
    for (auto [a, b] : pairs) {
        rank[a] = 0;
        rank[b] = 0;
    }
    reference_graph g = accepted(static_cast<long long>(rank.size()), {});
    int next = 0;
    for (auto &[id, r] : rank) {
        r = ++next;
        g.ids.push_back(id);
    }
    for (auto [a, b] : pairs)
        g.edges.insert(ordered(rank[a], rank[b]));
    return g;
}

reference_graph read_mtx_reference(std::string_view text)
{
    const auto lines = lines_of(text);
    size_t at = 0;
    // Comments can't be skipped here as they are below, because the banner itself starts with '%'.
    while (at < lines.size() && stripped(lines[at]).empty())
        ++at;
    if (at == lines.size())
        return refused();
    const auto banner = words_of(lines[at++]);
    auto one_of = [](std::string_view w, std::initializer_list<std::string_view> texts) {
        return std::any_of(texts.begin(), texts.end(), [&](std::string_view t) { return folded_equal(w, t); });
    };
    if (banner.size() != 5 || !folded_equal(banner[0], "%%matrixmarket") || !folded_equal(banner[1], "matrix") ||
        !folded_equal(banner[2], "coordinate") || !one_of(banner[3], {"pattern", "real", "double", "integer"}) ||
        !one_of(banner[4], {"general", "symmetric", "skew-symmetric"}))
        return refused();
    // Entries of a pattern matrix are "I J"; the other kinds carry a value as a third word.
    const size_t fields = folded_equal(banner[3], "pattern") ? 2 : 3;
    while (at < lines.size() && blank_or_comment(lines[at], '%'))
        ++at;
    if (at == lines.size())
        return refused();
    const auto size = words_of(lines[at++]);
    long long rows = 0;
    long long columns = 0;
    long long entries = 0;
    if (size.size() != 3 || !int32(size[0], rows) || !int32(size[1], columns) || !int32(size[2], entries) || rows < 0 ||
        columns < 0 || entries < 0 || rows != columns)
        return refused();
    std::set<std::pair<int, int>> edges;
    long long read = 0;
    for (; at < lines.size(); ++at) {
        if (blank_or_comment(lines[at], '%'))
            continue;
        const auto words = words_of(lines[at]);
        long long i = 0;
        long long j = 0;
        // Reaching the promised count with another entry still to come is a refusal. Since the
        // matrix is square, rows bounds the column as well.
        if (read == entries || words.size() != fields || !node_in(words[0], rows, i) || !node_in(words[1], rows, j))
            return refused();
        // Counted before the diagonal is dropped and without regard to repeats, so the size line
        // is checked against the entries written, not the edges kept.
        ++read;
        if (i != j)
            edges.insert(ordered(i, j));
    }
    if (read != entries)
        return refused();
    return accepted(rows, std::move(edges));
}

// --- Shapes of the new reasons ------------------------------------------------

bool take(std::string_view &s, std::string_view prefix)
{
    // substr clamps to the length of s, so a text shorter than the prefix simply fails. On failure
    // s is unchanged, but a chain of takes may have eaten its first pieces, so callers start again
    // from a fresh copy.
    if (s.substr(0, prefix.size()) != prefix)
        return false;
    s.remove_prefix(prefix.size());
    return true;
}

// Accepts a '-' but no '+'. On failure, with no digits or a magnitude past 2^64 - 1, both s and
// value are left alone.
bool take_int(std::string_view &s, long long &value)
{
    size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
    const size_t start = i;
    std::uint64_t magnitude = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        const unsigned digit = static_cast<unsigned>(s[i++] - '0');
        if (magnitude > (UINT64_MAX - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
    }
    if (i == start)
        return false;
    // The program prints counts of up to 2^64 - 1 (a METIS header's edges);
    // those past long long stand as its largest value, which every check
    // here compares only with small numbers.
    value = magnitude > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<long long>(magnitude);
    if (s[0] == '-')
        value = -value;
    s.remove_prefix(i);
    return true;
}

bool quoted_word_ok(std::string_view w)
{
    if (w.empty())
        return false;
    // Counts the bytes the word stands for, not its characters: an escape of the form \xNN takes
    // four characters but counts as one byte, so a\x00b counts as 3.
    size_t bytes = 0;
    for (size_t i = 0; i < w.size(); ++bytes) {
        const unsigned char c = static_cast<unsigned char>(w[i]);
        if (c <= 0x20 || c >= 0x7f)
            return false;
        i += (c == '\\' && i + 3 < w.size() && w[i + 1] == 'x') ? 4 : 1;
    }
    return bytes <= 32;
}

namespace {

// s is "'WORD'" + tail.
bool quoted_then(std::string_view s, std::string_view tail)
{
    // The tail is matched from the end, not at the next quote, so a word that itself holds a quote
    // still passes. The length test leaves room for the closing quote.
    if (!take(s, "'") || s.size() < tail.size() + 1 || s.substr(s.size() - tail.size()) != tail)
        return false;
    s.remove_suffix(tail.size());
    return !s.empty() && s.back() == '\'' && quoted_word_ok(s.substr(0, s.size() - 1));
}

// s is WORD + tail.
bool word_then(std::string_view s, std::string_view tail)
{
    return s.size() > tail.size() && s.substr(s.size() - tail.size()) == tail &&
        quoted_word_ok(s.substr(0, s.size() - tail.size()));
}

// Takes what follows "line N: " and tries one shape after another. rest is set back to d before
// each, since a failed attempt may have eaten part of it.
bool line_reason(std::string_view d)
{
    static const std::string_view fixed[] = {"missing vertex size", "missing vertex weight", "missing edge weight",
                                             "no %%MatrixMarket line"};
    for (std::string_view f : fixed)
        if (d == f)
            return true;
    static const std::string_view line_types[] = {"edge",     "'a'",      "the header",
                                                  "the size", "an entry", "the %%MatrixMarket"};
    std::string_view rest = d;
    if (take(rest, "missing field on "))
        for (std::string_view t : line_types)
            if (rest == std::string(t) + " line" && t != "edge")
                return true;
    rest = d;
    if (take(rest, "extra field "))
        for (std::string_view t : line_types)
            if (quoted_then(rest, " on " + std::string(t) + " line"))
                return true;
    rest = d;
    // The sign is tested on its own because word_then takes any printable word. The number is not
    // converted, so it may have any length.
    if (take(rest, "node ") && !rest.empty() && rest[0] == '-' && word_then(rest, " is negative"))
        return true;
    rest = d;
    if (take(rest, "edge count ") && !rest.empty() && rest[0] == '-' && word_then(rest, " is negative"))
        return true;
    long long a = 0;
    long long b = 0;
    for (std::string_view what : {"row count ", "column count ", "entry count "}) {
        rest = d;
        if (take(rest, what) && take_int(rest, a) && a < 0 && rest == " is negative")
            return true;
    }
    rest = d;
    if (take(rest, "unknown METIS format ") && quoted_then(rest, ""))
        return true;
    rest = d;
    if (take(rest, "vertex weight count ") && take_int(rest, a) && a < 1 && rest == " is not at least 1")
        return true;
    rest = d;
    if (take(rest, "more node lines than the ") && take_int(rest, a) && a >= 0 && rest == " of the header")
        return true;
    rest = d;
    if (take(rest, "more entries than the ") && take_int(rest, a) && a >= 0 && rest == " of the size line")
        return true;
    rest = d;
    long long c = 0;
    long long e = 0;
    // The numbers must also agree: in "node 1 lists 2, but node 2 does not list 1" the first
    // equals the last and the middle two are equal.
    if (take(rest, "node ") && take_int(rest, a) && take(rest, " lists ") && take_int(rest, b) &&
        take(rest, ", but node ") && take_int(rest, c) && take(rest, " does not list ") && take_int(rest, e) &&
        rest.empty() && a == e && b == c && a >= 1 && b >= 1)
        return true;
    rest = d;
    if (take(rest, "the header says ") && take_int(rest, a) && take(rest, " edges, the node lines give ") &&
        take_int(rest, b) && rest.empty() && a != b)
        return true;
    rest = d;
    if (take(rest, "the matrix is not square (") && take_int(rest, a) && take(rest, " rows, ") && take_int(rest, b) &&
        take(rest, " columns)") && rest.empty() && a != b)
        return true;
    rest = d;
    if (take(rest, "unknown word ") && quoted_then(rest, " on the %%MatrixMarket line"))
        return true;
    // Each text is the tail after a quoted word, as in "'array' matrices can't be read (only
    // coordinate)".
    for (std::string_view refusal :
         {" matrices can't be read (only coordinate)", " matrices can't be read (only pattern, real, integer)",
          " matrices can't be read (only general, symmetric, skew-symmetric)", " objects can't be read (only matrix)"})
        if (quoted_then(d, refusal))
            return true;
    return false;
}

} // namespace

// A positive lines is the highest line number a reason may name; zero or less turns that bound
// off. Reasons about the file as a whole carry no line number and are tried first.
bool format_reason_well_formed(std::string_view d, long lines)
{
    for (std::string_view kind : {"gzip", "xz", "bzip2"})
        if (d == "corrupt " + std::string(kind) + " data" || d == "truncated " + std::string(kind) + " data")
            return true;
    if (d == "no header line" || d == "no size line")
        return true;
    std::string_view rest = d;
    long long a = 0;
    long long b = 0;
    if (take(rest, "the file ends after ") && take_int(rest, a) && take(rest, " of the ") && take_int(rest, b) &&
        (rest == " node lines" || rest == " entries") && a >= 0 && a < b)
        return true;
    rest = d;
    long long line = 0;
    if (!take(rest, "line ") || !take_int(rest, line) || line < 1 || (lines > 0 && line > lines) || !take(rest, ": "))
        return false;
    return line_reason(rest);
}
