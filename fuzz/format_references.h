// Reference readers for the fuzz target: the PACE, METIS, edge-list and
// Matrix Market formats and the choice between the formats, written from
// their documentation alone (README, manual page), line by line and word by
// word over the whole text in memory, sharing nothing with the program's
// streaming readers. They decide whether a text is accepted and, when it is,
// the graph it gives; the exact wording of a refusal is checked by shape
// (format_reason_well_formed), not against a second implementation.
#ifndef HUEWEAVER_FUZZ_FORMAT_REFERENCES_H
#define HUEWEAVER_FUZZ_FORMAT_REFERENCES_H

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class ref_format { plain, dimacs, pace, metis, edges, mtx };

// The format a text is read as: `asked` when the option gave one, else by
// the file name's METIS rule, else by the first non-blank content.
ref_format detect_reference_format(std::string_view text, bool metis_name);

struct reference_graph {
    bool known = false; // false: the reference does not judge this text (a DIMACS edge file)
    bool ok = false;
    int n = 0;
    std::set<std::pair<int, int>> edges; // smaller endpoint first
    std::vector<unsigned long long> ids; // edge lists: the ids in increasing order
};

// The graph a text in the format gives, or the refusal. The DIMACS family is
// taken as PACE (the DIMACS layouts are left unjudged, known = false) unless
// only_pace is set, when "p edge" and "p col" are refused.
reference_graph read_pace_reference(std::string_view text, bool only_pace);
reference_graph read_metis_reference(std::string_view text);
reference_graph read_edges_reference(std::string_view text);
reference_graph read_mtx_reference(std::string_view text);

// Helpers for reading reasons and reports. take: s starts with prefix, which
// is taken off. take_int: a run of decimal digits (a leading '-' allowed)
// below 2^64 taken off into value (INT64_MAX for those past it).
// quoted_word_ok: w is a word as a reason quotes it, printable ASCII without
// blanks, at most 32 bytes of the file (an \xHH escape standing for one).
bool take(std::string_view &s, std::string_view prefix);
bool take_int(std::string_view &s, long long &value);
bool quoted_word_ok(std::string_view w);

// True when d (a refusal's reason) has one of the shapes the new readers and
// the unpacker give; lines is the number of lines the text has (for
// "line L: " prefixes), or 0 when the text is not known.
bool format_reason_well_formed(std::string_view d, long lines);

#endif
