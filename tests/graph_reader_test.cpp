#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "colouring_checker.h"
#include "compress.h"
#include "graph_reader.h"

namespace {

struct loaded {
    load_status status;
    int n;
    edge_pairs edges;
    std::string detail;
};

loaded load_text(const std::string &text)
{
    // A temporary file rather than a memory stream: the reader's block
    // handling is the same either way, and an empty text needs a real file.
    std::FILE *file = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), file);
    std::rewind(file);
    load_result result{};
    load_graph_stream(file, &result);
    std::fclose(file);
    loaded out{result.status, result.node_count, {}, result.detail};
    for (const edge_node *e = result.edges; e != nullptr; e = e->link)
        out.edges.emplace_back(e->from, e->to);
    free_edge_blocks(result.edge_blocks);
    return out;
}

TEST(GraphReader, BuildsEachUnorderedPairOnceInFileOrder)
{
    struct {
        const char *text;
        int n;
        edge_pairs edges;
    } const cases[] = {
        {"3\n1 2\n2 1\n1 2\n", 3, {{1, 2}}},
        {"3\n1 2\n1 3\n", 3, {{1, 2}, {1, 3}}},
        {"3\n3 3\n", 3, {{3, 3}}},
        {"3 1 2 2 3", 3, {{1, 2}, {2, 3}}},
        {"3\n1\n2\n", 3, {{1, 2}}},
        {"3\n", 3, {}},
        {"3", 3, {}},
        // A negative count checks no endpoint; -1 -1 is the one pair whose
        // key is all ones.
        {"-1\n-1 -1\n5 -1\n-1 -1\n-1 5\n", -1, {{-1, -1}, {5, -1}}},
    };
    for (const auto &c : cases) {
        loaded got = load_text(c.text);
        EXPECT_EQ(got.status, load_ok) << c.text << got.detail;
        EXPECT_EQ(got.n, c.n) << c.text;
        EXPECT_EQ(got.edges, c.edges) << c.text;
    }
}

TEST(GraphReader, NumbersKeepTheirDecimalMeaning)
{
    loaded got = load_text("+0004\r\n1\t+2\f3\v004\r\n");
    EXPECT_EQ(got.status, load_ok) << got.detail;
    EXPECT_EQ(got.n, 4);
    EXPECT_EQ(got.edges, (edge_pairs{{1, 2}, {3, 4}}));

    // A negative count keeps its pairs unchecked against a range.
    got = load_text("-2\n5 -7\n");
    EXPECT_EQ(got.status, load_ok) << got.detail;
    EXPECT_EQ(got.n, -2);
    EXPECT_EQ(got.edges, (edge_pairs{{5, -7}}));

    got = load_text("2147483647\n2147483647 1\n");
    EXPECT_EQ(got.status, load_ok) << got.detail;
    EXPECT_EQ(got.edges, (edge_pairs{{2147483647, 1}}));
}

TEST(GraphReader, WordsAcrossReadBlocksAndLongWords)
{
    // Pad so that a number straddles the reader's 64 KiB blocks.
    for (size_t pad : {65530u, 65533u, 65535u, 65536u, 131071u}) {
        std::string text = std::string(pad, ' ') + "41234\n";
        loaded got = load_text(text);
        EXPECT_EQ(got.status, load_ok) << pad;
        EXPECT_EQ(got.n, 41234) << pad;
    }
    loaded got = load_text("3\n" + std::string(200000, '9') + " 1\n");
    EXPECT_EQ(got.status, load_invalid);
    EXPECT_EQ(got.detail, "line 2: " + std::string(32, '9') + " is out of range");
}

TEST(GraphReader, IndexDropsRepeatsAcrossGrowthLikeTheListLookup)
{
    // Enough pairs to grow the index several times, with repeats in both
    // orientations and the sentinel-like key of the pair (-1, -1).
    std::mt19937 random(7);
    std::string plain = "-5\n";
    std::set<std::pair<int, int>> seen;
    edge_pairs expected;
    for (int i = 0; i < 20000; ++i) {
        int a = static_cast<int>(random() % 300) - 2;
        int b = static_cast<int>(random() % 300) - 2;
        if (i % 1000 == 0)
            a = b = -1;
        plain += std::to_string(a) + " " + std::to_string(b) + "\n";
        if (seen.insert({std::min(a, b), std::max(a, b)}).second)
            expected.emplace_back(a, b);
    }
    loaded got = load_text(plain);
    ASSERT_EQ(got.status, load_ok) << got.detail;
    EXPECT_EQ(got.edges, expected);
}

TEST(GraphReader, DimacsLinesAndRepeats)
{
    loaded got = load_text("c a comment\n\np col 4 9\nc another\ne 1 2\r\ne 2 1\n  e\t3 4  \n\ne 1\r 2\nc end");
    EXPECT_EQ(got.status, load_ok) << got.detail;
    EXPECT_EQ(got.n, 4);
    EXPECT_EQ(got.edges, (edge_pairs{{1, 2}, {3, 4}}));

    got = load_text("p edge 3 0\n");
    EXPECT_EQ(got.status, load_ok) << got.detail;
    EXPECT_EQ(got.n, 3);
    EXPECT_TRUE(got.edges.empty());
}

struct read_as {
    graph_format format = format_detect;
    const char *name = nullptr; // the file's name, for the METIS rule
    size_t memory_limit = 0;
    bool unpack_ahead = false;
};

struct loaded_graph {
    load_status status;
    int n;
    edge_pairs edges;
    std::vector<unsigned long long> ids; // empty when the nodes are 1..n
    std::string detail;
};

// Loads bytes through a temporary file, as read_as says.
loaded_graph load_bytes(const std::string &bytes, const read_as &how = {})
{
    std::FILE *file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    load_result result{};
    const load_options options{how.format, how.name, how.memory_limit, how.unpack_ahead};
    load_graph_stream(file, &result, &options);
    std::fclose(file);
    loaded_graph out{result.status, result.node_count, {}, {}, result.detail};
    for (const edge_node *e = result.edges; e != nullptr; e = e->link)
        out.edges.emplace_back(e->from, e->to);
    if (result.node_ids != nullptr)
        out.ids.assign(result.node_ids, result.node_ids + result.node_count);
    free_edge_blocks(result.edge_blocks);
    std::free(result.node_ids);
    return out;
}

// Each format read from a small file: the nodes, the edges in the order the
// list holds them (file order, first occurrence kept) and the ids.
TEST(GraphReader, EachFormatGivesItsGraph)
{
    struct {
        const char *name;
        read_as how;
        std::string text;
        int n;
        edge_pairs edges;
        std::vector<unsigned long long> ids = {};
    } const cases[] = {
        // PACE and road graphs.
        {"PACE td", {}, "c vertex cover\np td 4 3\n1 2\n2 3\n3 4\n", 4, {{1, 2}, {2, 3}, {3, 4}}},
        {"PACE tw, comments and blanks between, repeats",
         {},
         "p tw 3 2\nc mid\n\n1 2\r\n2 1\n  3\t2\n",
         3,
         {{1, 2}, {3, 2}}},
        {"road arcs, both directions one edge",
         {},
         "c road\np sp 3 4\na 1 2 7\na 2 1 7\na 2 3 0\na 3 2 99999999999\n",
         3,
         {{1, 2}, {2, 3}}},
        {"PACE without edges", {}, "p td 3 0\n", 3, {}},
        {"PACE self-loop kept", {}, "p td 2 1\n1 1\n", 2, {{1, 1}}},
        {"PACE asked for", {format_pace}, "p td 2 1\n1 2\n", 2, {{1, 2}}},
        {"DIMACS asked for", {format_dimacs}, "p edge 2 1\ne 1 2\n", 2, {{1, 2}}},
        // METIS, by name or on request.
        {"METIS by name", {format_detect, "g.graph"}, "% a path\n3 2\n2\n1 3\n2\n", 3, {{1, 2}, {2, 3}}},
        {"METIS by compressed name", {format_detect, "dir.x/g.metis.bz2"}, "3 2\n2\n1 3\n2", 3, {{1, 2}, {2, 3}}},
        {"METIS asked for", {format_metis}, "3 2\r\n2\r\n1 3\r\n2\r\n", 3, {{1, 2}, {2, 3}}},
        {"METIS blank lines are nodes", {format_metis}, "5 1\n5\n\n% not a node\n \t\n\n1\n", 5, {{1, 5}}},
        {"METIS last node isolated", {format_metis}, "3 1\n2\n1\n\n", 3, {{1, 2}}},
        {"METIS blanks and comments after the last node", {format_metis}, "2 1\n2\n1\n\n% end\n\n", 2, {{1, 2}}},
        {"METIS edge weights", {format_metis}, "3 2 1\n2 5\n1 5 3 7\n2 7\n", 3, {{1, 2}, {2, 3}}},
        {"METIS vertex weights", {format_metis}, "2 1 10\n7 2\n7 1\n", 2, {{1, 2}}},
        {"METIS two vertex weights and edge weights",
         {format_metis},
         "3 2 011 2\n4 4 2 5\n1 1 1 5 3 7\n9 9 2 7\n",
         3,
         {{1, 2}, {2, 3}}},
        {"METIS vertex sizes", {format_metis}, "2 1 100\n3 2\n3 1\n", 2, {{1, 2}}},
        {"METIS repeated neighbour", {format_metis}, "2 1\n2 2\n1\n", 2, {{1, 2}}},
        {"METIS self-loop", {format_metis}, "2 2\n1 2\n1\n", 2, {{1, 1}, {1, 2}}},
        {"METIS no nodes", {format_metis}, "0 0\n", 0, {}},
        // Edge lists: nodes are the ids that occur, numbered by rank.
        {"SNAP", {}, "# Nodes: 3 Edges: 2\n# FromNodeId\tToNodeId\n0\t1\n1\t2\n", 3, {{1, 2}, {2, 3}}, {0, 1, 2}},
        {"KONECT, sparse ids, repeats", {}, "% sym unweighted\n10 5\n5 10\n7 10\n", 3, {{3, 1}, {2, 3}}, {5, 7, 10}},
        {"ids up to 2^63 - 1",
         {},
         "# big\n9223372036854775807 0\n4294967296 9223372036854775806\n",
         4,
         {{4, 1}, {2, 3}},
         {0, 4294967296ULL, 9223372036854775806ULL, 9223372036854775807ULL}},
        {"comments only", {}, "# nothing\n\n% at all\n", 0, {}},
        {"self-loop", {}, "# loop\n3 3\n", 1, {{1, 1}}, {3}},
        {"edge list asked for", {format_edges}, "1 2\n2 3\n", 3, {{1, 2}, {2, 3}}, {1, 2, 3}},
        {"empty edge list asked for", {format_edges}, "", 0, {}},
        // Matrix Market.
        {"pattern symmetric",
         {},
         "%%MatrixMarket matrix coordinate pattern symmetric\n% comment\n3 3 3\n2 1\n3 2\n3 3\n",
         3,
         {{2, 1}, {3, 2}}},
        {"real general, both triangles and an explicit zero",
         {},
         "%%MatrixMarket matrix coordinate real general\n3 3 4\n1 2 0.5\n2 1 -1e3\n2 3 0\n1 1 4\n",
         3,
         {{1, 2}, {2, 3}}},
        {"integer skew-symmetric, words in any case",
         {},
         "%%matrixmarket MATRIX Coordinate INTEGER Skew-Symmetric\n2 2 1\n2 1 -3\n",
         2,
         {{2, 1}}},
        {"empty matrix", {format_mtx}, "%%MatrixMarket matrix coordinate pattern general\n0 0 0\n", 0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        loaded_graph got = load_bytes(c.text, c.how);
        ASSERT_EQ(got.status, load_ok) << got.detail;
        EXPECT_EQ(got.n, c.n);
        EXPECT_EQ(got.edges, c.edges);
        EXPECT_EQ(got.ids, c.ids);
    }
}

// How compressed files are unpacked: in the reading thread, or ahead of it
// on a thread of their own; the results must not differ.
const bool unpack_ways[] = {false, true};

const char *unpack_way(bool ahead) { return ahead ? "unpacked ahead" : "unpacked in the reading thread"; }

// Compressed files, whatever their names, read as the text they hold: one
// stream, streams one after another, and from the first block on.
TEST(GraphReader, CompressedFilesReadAsTheirText)
{
    const std::string text = "# a star and a path\n100 1\n100 2\n100 3\n3 4\n4 5\n";
    const loaded_graph expected = load_bytes(text);
    ASSERT_EQ(expected.status, load_ok) << expected.detail;
    const std::string half_one = "# a star and a path\n100 1\n100 2\n";
    const std::string half_two = "100 3\n3 4\n4 5\n";
    // Large enough to take many reads of compressed input and of text, with
    // words across every kind of boundary.
    std::string big = "# many\n";
    for (int i = 0; i < 60000; ++i)
        big += std::to_string(i) + "\t" + std::to_string((i * 7919) % 60000) + "\n";
    const loaded_graph plain = load_bytes(big);
    ASSERT_EQ(plain.status, load_ok) << plain.detail;
    EXPECT_EQ(plain.n, 60000);
    for (bool ahead : unpack_ways) {
        SCOPED_TRACE(unpack_way(ahead));
        const read_as how{format_detect, nullptr, 0, ahead};
        for (packing kind : {packing::gzip, packing::xz, packing::bzip2}) {
            SCOPED_TRACE(packing_name(kind));
            for (const std::string &bytes : {pack(text, kind), pack(half_one, kind) + pack(half_two, kind),
                                             pack(half_one, kind) + pack("", kind) + pack(half_two, kind)}) {
                loaded_graph got = load_bytes(bytes, how);
                ASSERT_EQ(got.status, load_ok) << got.detail;
                EXPECT_EQ(got.n, expected.n);
                EXPECT_EQ(got.edges, expected.edges);
                EXPECT_EQ(got.ids, expected.ids);
            }
            // A compressed METIS file goes by its name as well.
            loaded_graph metis = load_bytes(pack("2 1\n2\n1\n", kind), {format_detect, "a.graph", 0, ahead});
            EXPECT_EQ(metis.status, load_ok) << metis.detail;
            EXPECT_EQ(metis.edges, (edge_pairs{{1, 2}}));
            loaded_graph got = load_bytes(pack(big, kind), how);
            ASSERT_EQ(got.status, load_ok) << got.detail;
            EXPECT_EQ(got.edges, plain.edges);
        }
    }
}

// Damaged compressed data: the reason names the compression, and outranks
// what the text before the damage looked like.
TEST(GraphReader, DamagedCompressedData)
{
    const std::string text = "c a graph\np edge 3 2\ne 1 2\ne 2 3\n";
    for (bool ahead : unpack_ways) {
        SCOPED_TRACE(unpack_way(ahead));
        const read_as how{format_detect, nullptr, 0, ahead};
        for (packing kind : {packing::gzip, packing::xz, packing::bzip2}) {
            SCOPED_TRACE(packing_name(kind));
            const std::string name = packing_name(kind);
            const std::string whole = pack(text, kind);
            // Cut inside the data, or just before the end marker's last byte.
            for (size_t keep : {whole.size() / 2, whole.size() - 1}) {
                loaded_graph got = load_bytes(whole.substr(0, keep), how);
                EXPECT_EQ(got.status, load_invalid);
                EXPECT_EQ(got.detail, "truncated " + name + " data") << keep;
            }
            // A byte changed anywhere after the header: in the trailing
            // checks, where every byte of text is out before the damage
            // shows, or in the data, which may unpack to garbage first.
            for (size_t from_end = 1; from_end < whole.size() - 12; ++from_end) {
                std::string damaged = whole;
                damaged[damaged.size() - from_end] ^= 0x55;
                loaded_graph got = load_bytes(damaged, how);
                EXPECT_EQ(got.status, load_invalid) << from_end;
                EXPECT_TRUE(got.detail == "corrupt " + name + " data" || got.detail == "truncated " + name + " data")
                    << from_end << ": " << got.detail;
            }
            // Something other than another stream after the end.
            loaded_graph got = load_bytes(whole + "e 3 1\ne 1 3\ne 2 1\n", how);
            EXPECT_EQ(got.status, load_invalid);
            EXPECT_EQ(got.detail, "corrupt " + name + " data");
            // The first bytes alone.
            got = load_bytes(whole.substr(0, kind == packing::xz ? 6 : kind == packing::bzip2 ? 4 : 2), how);
            EXPECT_EQ(got.status, load_invalid);
            EXPECT_EQ(got.detail, "truncated " + name + " data");
        }
    }
}

// What the loader keeps is bounded by its budget: the file's edges, the
// index, the id table and the METIS line table all count.
TEST(GraphReader, MemoryBudgetStopsTheLoad)
{
    std::ostringstream plain;
    std::ostringstream edges;
    std::ostringstream metis;
    const int n = 20000;
    plain << n << "\n";
    edges << "# a path\n";
    metis << n << " " << n - 1 << "\n";
    for (int i = 1; i < n; ++i) {
        plain << i << " " << i + 1 << "\n";
        edges << i * 1000003ULL << " " << (i + 1) * 1000003ULL << "\n";
    }
    for (int i = 1; i <= n; ++i)
        metis << (i > 1 ? std::to_string(i - 1) + " " : "") << (i < n ? std::to_string(i + 1) : "") << "\n";
    struct {
        const char *name;
        std::string text;
        read_as how;
    } const cases[] = {
        {"plain", plain.str(), {}},
        {"edge list", edges.str(), {}},
        {"METIS", metis.str(), {format_metis}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (packing kind : {packing::none, packing::gzip}) {
            for (bool ahead : unpack_ways) {
                SCOPED_TRACE(std::string(packing_name(kind)) + ", " + unpack_way(ahead));
                const std::string bytes = pack(c.text, kind);
                read_as how = c.how;
                how.unpack_ahead = ahead;
                EXPECT_EQ(load_bytes(bytes, how).status, load_ok);
                // The list's elements take 16 bytes an edge, and finding
                // repeated pairs more again.
                how.memory_limit = 16 * n;
                loaded_graph got = load_bytes(bytes, how);
                EXPECT_EQ(got.status, load_no_memory);
                EXPECT_TRUE(got.edges.empty());
            }
        }
    }
}

// Many pairs, most of them repeats in either orientation, spread over
// several blocks of the list and several partitions of the search for
// repeats: the list keeps each pair's first occurrence, in file order, in
// the plain and the DIMACS format alike.
TEST(GraphReader, RepeatsDroppedAtScaleKeepingFirstOccurrences)
{
    std::mt19937 random(7);
    for (int nodes : {40, 300}) {
        SCOPED_TRACE(std::to_string(nodes) + " nodes");
        std::ostringstream plain;
        std::ostringstream dimacs;
        plain << nodes << "\n";
        dimacs << "p edge " << nodes << " 0\n";
        std::set<std::pair<int, int>> seen;
        edge_pairs expected;
        std::uniform_int_distribution<int> node(1, nodes);
        for (int i = 0; i < 30000; ++i) {
            const int a = node(random);
            const int b = node(random);
            plain << a << " " << b << "\n";
            dimacs << "e " << a << " " << b << "\n";
            if (seen.insert({std::min(a, b), std::max(a, b)}).second)
                expected.emplace_back(a, b);
        }
        for (const std::string &text : {plain.str(), dimacs.str()}) {
            loaded_graph got = load_bytes(text);
            EXPECT_EQ(got.status, load_ok) << got.detail;
            EXPECT_EQ(got.edges, expected);
        }
    }
}

// A file that repeats a few pairs far more often than the budget could
// hold them all loads like the few pairs: the repeats are dropped as the
// list nears the bound, not only at the end.
TEST(GraphReader, RepeatsPastTheBudgetStillLoad)
{
    std::string text = "3\n";
    for (int i = 0; i < 400000; ++i)
        text += i % 3 == 0 ? "1 2\n" : i % 3 == 1 ? "3 2\n" : "2 1\n";
    read_as how;
    how.memory_limit = 2u << 20; // the pairs as read take 6.4 MB
    loaded_graph got = load_bytes(text, how);
    EXPECT_EQ(got.status, load_ok) << got.detail;
    EXPECT_EQ(got.edges, (edge_pairs{{1, 2}, {3, 2}}));
}

// Edge-list ids: the nodes are numbered by the ids' order, whatever order
// they come in and however large they are (ids spread over all 63 bits, and
// over only a few, to give the sort every combination of digits to skip).
TEST(GraphReader, EdgeListIdsNumberedInTheirOrder)
{
    std::mt19937_64 random(2024);
    for (int shift : {0, 20, 40, 56}) {
        SCOPED_TRACE("ids below 2^" + std::to_string(63 - shift));
        std::string text = "# random ids\n";
        std::vector<std::pair<unsigned long long, unsigned long long>> pairs;
        std::set<unsigned long long> ids;
        for (int i = 0; i < 3000; ++i) {
            unsigned long long a = (random() >> 1) >> shift;
            unsigned long long b = i % 3 == 0 ? pairs.empty() ? a : pairs.back().first : (random() >> 1) >> shift;
            pairs.emplace_back(a, b);
            ids.insert(a);
            ids.insert(b);
            text += std::to_string(a) + " " + std::to_string(b) + "\n";
        }
        loaded_graph got = load_bytes(text);
        ASSERT_EQ(got.status, load_ok) << got.detail;
        const std::vector<unsigned long long> sorted(ids.begin(), ids.end());
        ASSERT_EQ(got.ids, sorted);
        std::map<unsigned long long, int> rank;
        for (size_t k = 0; k < sorted.size(); ++k)
            rank[sorted[k]] = static_cast<int>(k + 1);
        std::set<std::pair<int, int>> seen;
        edge_pairs expected;
        for (auto [a, b] : pairs)
            if (seen.insert({std::min(rank[a], rank[b]), std::max(rank[a], rank[b])}).second)
                expected.emplace_back(rank[a], rank[b]);
        EXPECT_EQ(got.edges, expected);
    }
}

// One published PACE file, read where the shared graphs are kept (never
// copied here): the node and edge counts of its header and table.
TEST(GraphReader, PublishedPaceFile)
{
    std::string found;
    std::istringstream places(HUEWEAVER_REAL_GRAPHS);
    for (std::string place; std::getline(places, place, ':') && found.empty();) {
        const std::string path = place + "/pace2019/vc-exact_005.gr.xz";
        if (std::FILE *file = std::fopen(path.c_str(), "r")) {
            std::fclose(file);
            found = path;
        }
    }
    if (found.empty())
        GTEST_SKIP() << "the shared PACE graphs are not here";
    load_result result{};
    load_graph_file(found.c_str(), &result);
    ASSERT_EQ(result.status, load_ok) << result.detail;
    EXPECT_EQ(result.node_count, 200);
    EXPECT_EQ(result.node_ids, nullptr);
    size_t edges = 0;
    for (const edge_node *e = result.edges; e != nullptr; e = e->link, ++edges) {
        EXPECT_TRUE(e->from >= 1 && e->from <= 200 && e->to >= 1 && e->to <= 200 && e->from != e->to);
    }
    // 819 edge lines, 21 of which repeat an earlier pair.
    EXPECT_EQ(edges, 798u);
    free_edge_blocks(result.edge_blocks);
}

} // namespace
