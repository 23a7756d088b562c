#include <gtest/gtest.h>

#include <cstdio>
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

} // namespace
