#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <set>
#include <string>

#include "colouring_checker.h"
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
    free_list(result.edges);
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

} // namespace
