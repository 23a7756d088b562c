#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "colouring_checker.h"
#include "vector.h"

namespace {

std::string dump(const edge_node *list)
{
    testing::internal::CaptureStdout();
    print_list(list);
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

TEST(EdgeList, LookupsMatchEitherOrientation)
{
    edge_node *list = make_edge_list({{1, 2}, {2, 3}});
    struct {
        int a, b, expected;
    } const cases[] = {{1, 2, 1}, {2, 1, 1}, {3, 2, 1}, {1, 3, 0}, {3, 3, 0}, {0, 0, 0}};
    for (auto c : cases)
        EXPECT_EQ(exists_in_list(c.a, c.b, list), c.expected) << c.a << "," << c.b;

    edge_node *loop = make_edge_list({{1, 2}, {3, 3}});
    EXPECT_EQ(exists_in_list(3, 3, loop), 1);
    EXPECT_EQ(compare_node(3, 1, loop), 0);
    EXPECT_EQ(compare_node(2, 1, loop), 1);
    free_list(list);
    free_list(loop);
}

TEST(EdgeList, AppendKeepsHeadAndOrder)
{
    edge_node *head = make_edge_list({{1, 2}, {2, 3}, {3, 4}});
    edge_node *added = add_node(head, 4, 5);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(find_last_node(head), added);
    EXPECT_EQ(head->link->link->link, added);
    EXPECT_EQ(added->from, 4);
    EXPECT_EQ(added->to, 5);
    EXPECT_EQ(added->link, nullptr);

    edge_node *alone = add_node(nullptr, 7, 8);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->link, nullptr);
    free_list(head);
    free_list(alone);
}

TEST(EdgeList, Dumps)
{
    edge_node *list = make_edge_list({{1, 2}, {2, 3}});
    EXPECT_EQ(dump(list), "NODE -- from: 1 - to: 2\nLAST_NODE -- :from: 2 - to: 3\n");
    EXPECT_EQ(dump(nullptr), "Empty list");
    free_list(list);
}

} // namespace
