// Compressing test files at run time, so that the compressed fixtures are
// made from readable text by the reference libraries themselves.
#ifndef HUEWEAVER_TESTS_COMPRESS_H
#define HUEWEAVER_TESTS_COMPRESS_H

#include <string>

enum class packing { none, gzip, xz, bzip2 };

// text compressed as one stream of the given kind (none: text itself), at
// each tool's fastest level: bzip2's smallest blocks, so larger texts take
// several.
std::string pack(const std::string &text, packing kind);

// "plain", "gzip", "xz", "bzip2", for test traces; ".gz" and the like for
// file names ("" for none).
const char *packing_name(packing kind);
const char *packing_suffix(packing kind);

#endif
