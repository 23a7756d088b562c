// Which format a graph file is read as.
//
// In order, the first rule that applies decides:
//  1. the format asked for (--format NAME);
//  2. a name ending in .graph or .metis, also followed by .gz, .xz or .bz2:
//     METIS, whose header "N M" can't be told from an edge by content;
//  3. the first non-blank content (after unpacking):
//     - "%%MatrixMarket": Matrix Market;
//     - '#' or '%': an edge list (its comment lines);
//     - 'c' or 'p': the DIMACS family, whose 'p' line tells DIMACS edge
//       files ("p edge", "p col") from PACE and road graphs ("p td", "p tw",
//       "p sp");
//     - anything else: the plain format, which a file starting with a number
//       has always been read as (and whose messages say what is wrong with
//       any other file).
#ifndef HUEWEAVER_GRAPH_FORMAT_H
#define HUEWEAVER_GRAPH_FORMAT_H

#include "graph_reader.h"
#include "text_reader.h"

// The names --format takes, as a message lists them.
constexpr const char *format_name_list = "plain, dimacs, pace, metis, edges, mtx";

// The format called name (one of format_name_list); false for any other.
bool format_from_name(const char *name, graph_format *format);

// format_metis for a file name the METIS rule takes, else format_detect.
graph_format format_from_file_name(const char *name);

// The format the content asks for, from the reader's first non-blank bytes;
// the reader is left in front of them. format_dimacs stands for the whole
// DIMACS family.
graph_format format_from_content(text_reader &reader);

#endif
