// The program as a user runs it, on every format it reads: the same graph
// written in each gives the same report, malformed files of each end in
// their own message, and the sample and published graphs colour properly.
#include "cli_support.h"

namespace {

// A graph written in one of the formats the program reads.
struct graph_writer {
    // Label that goes into the failure trace, next to the graph's name.
    const char *name;
    // Where options is empty, the program has only this name and the content to go by. Plain and
    // edge list share graph.txt, PACE and road arcs share graph.gr, so those pairs must be told
    // apart by what is in the file.
    const char *file_name;            // the file's name (before a compression suffix)
    std::vector<std::string> options; // the arguments before the path
    // When set, the test leaves out graphs with a node on no edge, and turns the ids in the report
    // back into node numbers before comparing.
    bool needs_edges_for_nodes;       // nodes on no edge don't exist in it
    // False for the Matrix Market writers: a diagonal entry there must leave the report as it was,
    // so a graph with a self-loop could not match the plain file's report.
    bool keeps_self_loops;
    // A plain function pointer, so the lambdas in the table must stay without captures.
    std::string (*write)(int n, const edge_pairs &edges);
};

// The node's id in the edge lists written here: far apart, large, and in the
// nodes' order, so that the report lists the same classes in the same order.
unsigned long long edge_list_id(int k) { return 1000003ULL * static_cast<unsigned long long>(k) + 17; }

// The distinct pairs of edges, smaller endpoint first, in order.
edge_pairs distinct_pairs(const edge_pairs &edges)
{
    // The key is the pair with its endpoints ordered, so 1 2 and 2 1 count as the same edge. The
    // result keeps the order of first appearance and is not sorted: {1,2} {2,1} {2,3} {3,2} {4,5}
    // {1,2} gives {1,2} {2,3} {4,5}.
    std::set<std::pair<int, int>> seen;
    edge_pairs out;
    for (auto [a, b] : edges)
        if (seen.insert({std::min(a, b), std::max(a, b)}).second)
            out.emplace_back(std::min(a, b), std::max(a, b));
    return out;
}

// Each node's neighbours in a METIS file: both directions, a self-loop once.
std::vector<std::vector<int>> adjacency(int n, const edge_pairs &edges)
{
    // Indexed by node number from 1; slot 0 stays empty.
    std::vector<std::vector<int>> lists(static_cast<size_t>(n) + 1);
    for (auto [a, b] : distinct_pairs(edges)) {
        lists[static_cast<size_t>(a)].push_back(b);
        // Without this test a self-loop would be put twice into the same list.
        if (a != b)
            lists[static_cast<size_t>(b)].push_back(a);
    }
    return lists;
}

// The order matters to EveryFormatReportsAlike: entry 0 writes the reference file and entry 2 the
// PACE text sent through standard input. Add new writers at the end, or change those two indices
// as well.
const graph_writer graph_writers[] = {
    {"plain",
     "graph.txt",
     {},
     false,
     true,
     [](int n, const edge_pairs &edges) {
         // Edges go out exactly as given, repeats, reversed pairs and self-loops included, so the
         // reference run also has to cope with them.
         std::string out = std::to_string(n) + "\n";
         for (auto [a, b] : edges)
             out += std::to_string(a) + " " + std::to_string(b) + "\n";
         return out;
     }},
    {"DIMACS",
     "graph.col",
     {},
     false,
     true,
     [](int n, const edge_pairs &edges) {
         // The count on the p line is the number of e lines, repeats included, not the number of
         // distinct edges.
         std::string out = "c a graph\np edge " + std::to_string(n) + " " + std::to_string(edges.size()) + "\n";
         for (auto [a, b] : edges)
             out += "e " + std::to_string(a) + " " + std::to_string(b) + "\n";
         return out;
     }},
    {"PACE",
     "graph.gr",
     {},
     false,
     true,
     [](int n, const edge_pairs &edges) {
         // A comment line follows each edge, so comments are read in the middle of the edges and
         // not just at the top.
         std::string out = "c a graph\np td " + std::to_string(n) + " " + std::to_string(edges.size()) + "\n";
         for (auto [a, b] : edges)
             out += std::to_string(a) + " " + std::to_string(b) + "\nc between\n";
         return out;
     }},
    {"road arcs",
     "graph.gr",
     {},
     false,
     true,
     [](int n, const edge_pairs &edges) {
         // Each edge becomes two arcs, one each way, hence the doubled count. The weights differ,
         // 7 and 9, and must not show in the report. A self-loop comes out as the same arc twice.
         std::string out = "p sp " + std::to_string(n) + " " + std::to_string(2 * edges.size()) + "\n";
         for (auto [a, b] : edges)
             out += "a " + std::to_string(a) + " " + std::to_string(b) + " 7\na " + std::to_string(b) + " " +
                 std::to_string(a) + " 9\n";
         return out;
     }},
    {"METIS by name",
     "graph.graph",
     {},
     false,
     true,
     [](int n, const edge_pairs &edges) {
         // The header must count distinct edges, because the reader compares it with what the node
         // lines give. A self-loop counts as one: {1,2} {3,3} on three nodes gives the header 3 2.
         std::string out =
             "% a graph\n" + std::to_string(n) + " " + std::to_string(distinct_pairs(edges).size()) + "\n";
         const auto lists = adjacency(n, edges);
         for (int i = 1; i <= n; ++i) {
             for (int j : lists[static_cast<size_t>(i)])
                 out += std::to_string(j) + " ";
             // A node without neighbours still gets its line, though an empty one: a node line's
             // position tells which node it belongs to, so leaving it out would shift all later
             // nodes.
             out += "\n";
         }
         return out;
     }},
    {"METIS with weights, asked for",
     "graph.txt",
     {"--format", "metis"},
     false,
     true,
     [](int n, const edge_pairs &edges) {
         // The digits 111 switch on vertex sizes, vertex weights and edge weights, and the 2 asks
         // for two weights per vertex.
         std::string out = std::to_string(n) + " " + std::to_string(distinct_pairs(edges).size()) + " 111 2\n";
         const auto lists = adjacency(n, edges);
         for (int i = 1; i <= n; ++i) {
             // One vertex size, 1, and then the two vertex weights, 5 and 6. None of these is a
             // neighbour, even where a node with that number exists.
             out += "1 5 6";
             for (int j : lists[static_cast<size_t>(i)]) {
                 // Each neighbour follows a tab and carries the edge weight 3, so tabs and spaces
                 // are mixed within one line.
                 out += '\t';
                 out += std::to_string(j);
                 out += " 3";
             }
             // Lines end in a carriage return and a newline, and a comment stands after each node
             // line; the reader must not count the comment as a node.
             out += "\r\n% between\n";
         }
         return out;
     }},
    {"edge list",
     "graph.txt",
     {},
     true,
     true,
     [](int, const edge_pairs &edges) {
         // The file holds no node count, so a node on no edge would leave no trace in it; that is
         // why this writer sets needs_edges_for_nodes.
         std::string out = "# a graph\n# FromNodeId\tToNodeId\n";
         for (auto [a, b] : edges)
             out += std::to_string(edge_list_id(a)) + "\t" + std::to_string(edge_list_id(b)) + "\n";
         return out;
     }},
    {"Matrix Market, symmetric",
     "graph.mtx",
     {},
     false,
     false,
     [](int n, const edge_pairs &edges) {
         // The symmetric layout stores each pair just once, so repeats and reversed copies are
         // dropped first.
         const edge_pairs pairs = distinct_pairs(edges);
         std::string out = "%%MatrixMarket matrix coordinate pattern symmetric\n% a graph\n" + std::to_string(n) + " " +
             std::to_string(n) + " " + std::to_string(pairs.size()) + "\n";
         // Symmetric files hold the lower triangle, row not below column in number, so the larger
         // endpoint goes first: the pair 1 2 is written as 2 1.
         for (auto [a, b] : pairs)
             out += std::to_string(b) + " " + std::to_string(a) + "\n";
         return out;
     }},
    {"Matrix Market, general with a diagonal",
     "graph.mtx",
     {},
     false,
     false,
     [](int n, const edge_pairs &edges) {
         // The entries are gathered before the header is written, since the size line that
         // precedes them needs their number.
         std::string entries;
         size_t count = 0;
         for (auto [a, b] : edges) {
             // Both directions are stored with different values, one of them negative. Only the
             // position of an entry may count, and repeated edges give repeated entries.
             entries += std::to_string(a) + " " + std::to_string(b) + " 1.5\n" + std::to_string(b) + " " +
                 std::to_string(a) + " -2\n";
             count += 2;
         }
         // Diagonal entries at the odd nodes, with an explicit value of 0; for n = 5 they are 1, 3
         // and 5. The report must still equal that of the plain file, which has no self-loops. The
         // count goes up in the loop header together with the entries.
         for (int i = 1; i <= n; i += 2, ++count)
             entries += std::to_string(i) + " " + std::to_string(i) + " 0\n";
         return "%%MatrixMarket matrix coordinate real general\n" + std::to_string(n) + " " + std::to_string(n) + " " +
             std::to_string(count) + "\n" + entries;
     }},
};

// A report of an edge list written with edge_list_id, with each id in the
// class lines turned back into its node number.
std::string ids_to_numbers(const std::string &report)
{
    std::istringstream lines(report);
    std::string out;
    const std::string prefix = "Nodes with common color:";
    for (std::string line; std::getline(lines, line);) {
        // Only class lines hold ids; other lines are copied as they are, so a number elsewhere in
        // the report is not converted.
        if (line.compare(0, prefix.size(), prefix) == 0) {
            std::istringstream ids(line.substr(prefix.size()));
            line = prefix;
            for (unsigned long long id; ids >> id;) {
                line += ' ';
                // Undoes edge_list_id: node 3 was written as 3000026, and (3000026 - 17) / 1000003
                // is 3 again.
                line += std::to_string((id - 17) / 1000003);
            }
        }
        out += line + "\n";
    }
    return out;
}

// The same graph written in every format gives the report of the plain
// file, byte for byte (an edge list's with its ids for node numbers); so do
// the files compressed each way (for two of the graphs: the enumeration's
// report and the engine's), and a compressed file on standard input.
TEST_F(Cli, EveryFormatReportsAlike)
{
    // The seed is fixed and the generator's sequence is laid down by the standard, so the same
    // graph is built on each run.
    std::mt19937 random(2468);
    edge_pairs random_edges;
    for (int a = 1; a <= 20; ++a)
        for (int b = a + 1; b <= 20; ++b)
            if (random() % 100 < 25)
                random_edges.emplace_back(b, a);
    // Closes a ring 1-2-...-20-1 (k = 20 gives 20 % 20 + 1 = 1). It puts each node on an edge,
    // without which the edge list might have to be left out, and may repeat a random edge in the
    // other direction.
    for (int k = 1; k <= 20; ++k)
        random_edges.emplace_back(k, k % 20 + 1);
    struct {
        const char *name;
        int n;
        edge_pairs edges;
        bool packed_too = false; // also compressed each way
    } const graphs[] = {
        {"path", 4, {{1, 2}, {2, 3}, {3, 4}}, true},
        {"repeats both ways", 5, {{1, 2}, {2, 1}, {2, 3}, {3, 2}, {4, 5}, {1, 2}}},
        {"no edges", 3, {}},
        {"no nodes", 0, {}},
        {"self-loop", 3, {{1, 2}, {3, 3}}},
        {"wheel", 7, {{1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 2}}},
        {"isolated node in the middle", 5, {{1, 2}, {4, 5}, {2, 4}}},
        {"random, 20 nodes", 20, random_edges, true},
    };
    for (const auto &g : graphs) {
        SCOPED_TRACE(g.name);
        // The plain file is the yardstick: each other format is compared with this one run, not
        // with a stored report.
        write("reference.txt", graph_writers[0].write(g.n, g.edges));
        const run_result reference = run_program(dir, {"reference.txt"});
        // Distinct nodes that occur on some edge; a self-loop puts its node here too. If there are
        // n of them, no node is isolated. With no nodes at all 0 equals 0, so the edge list is
        // still tried, as a file of comments alone.
        std::set<int> on_edges;
        bool self_loop = false;
        for (auto [a, b] : g.edges) {
            on_edges.insert(a);
            on_edges.insert(b);
            self_loop = self_loop || a == b;
        }
        for (const graph_writer &writer : graph_writers) {
            // Skips a format that can't express the graph. For the graph with an isolated node,
            // four of five nodes are on edges, so the edge list is left out; the self-loop graph
            // is left out of both Matrix Market forms.
            if ((writer.needs_edges_for_nodes && static_cast<int>(on_edges.size()) != g.n) ||
                (!writer.keeps_self_loops && self_loop))
                continue;
            SCOPED_TRACE(writer.name);
            const std::string text = writer.write(g.n, g.edges);
            for (packing kind : {packing::none, packing::gzip, packing::xz, packing::bzip2}) {
                if (kind != packing::none && !g.packed_too)
                    continue;
                SCOPED_TRACE(packing_name(kind));
                // The compression suffix comes after the format's own extension, which therefore
                // stays in the name.
                const std::string name = std::string(writer.file_name) + packing_suffix(kind);
                write(name, pack(text, kind));
                std::vector<std::string> args = writer.options;
                args.push_back(name);
                run_result got = run_program(dir, args);
                // The edge list's report names the large ids, so it has to be translated before a
                // byte for byte comparison makes sense.
                if (writer.needs_edges_for_nodes)
                    got.out = ids_to_numbers(got.out);
                EXPECT_EQ(got.out, reference.out);
                EXPECT_EQ(got.status, reference.status);
                // Several writers share a file name, so each starts without the file of the one
                // before.
                fs::remove(dir / name);
            }
        }
        // Standard input has no file name, so both the compression and the format must be
        // recognised from the bytes. This is done for each graph, also those that are not packed
        // above.
        const std::string packed = pack(graph_writers[2].write(g.n, g.edges), packing::xz);
        const run_result piped = run_program(dir, {"-"}, nullptr, {input::piped, packed});
        EXPECT_EQ(piped.out, reference.out);
    }
}

// Files the new readers refuse: exactly one line, naming the file and the
// line where there is one, and status 255.
TEST_F(Cli, MalformedFilesOfEveryFormat)
{
    const std::string mm = "%%MatrixMarket matrix coordinate ";
    // A whole, valid gzip file. The cases below cut three bytes off its end or append text to it,
    // so the data before the damage is good.
    const std::string packed = pack("# a graph\n1 2\n2 3\n", packing::gzip);
    // These bytes follow a gzip magic and method byte in the last case. The seed is fixed because
    // the expected message depends on them: other bytes could fail in another way.
    std::string random_bytes(300, '\0');
    std::mt19937 random(99);
    for (char &c : random_bytes)
        c = static_cast<char>(random());
    struct {
        const char *name;
        std::vector<std::string> options; // before the path
        const char *file_name;
        // A std::string rather than a C string, because the compressed cases can contain zero
        // bytes; the xz one passes its length explicitly for that reason.
        std::string file;
        // Just the part that differs between cases; invalid() builds the full expected output from
        // it and the file name.
        std::string reason;
    } const cases[] = {
        // PACE and road graphs.
        {"PACE node above N", {}, "g.gr", "p td 3 2\n1 2\n2 4\n", "line 3: node 4 is not in 1..3"},
        {"PACE node zero", {}, "g.gr", "c x\np tw 3 2\n0 2\n", "line 3: node 0 is not in 1..3"},
        {"PACE extra field", {}, "g.gr", "p td 3 2\n1 2 3\n", "line 2: extra field '3' on edge line"},
        {"PACE lone node", {}, "g.gr", "p td 3 2\n1\n", "line 2: edge has only one node"},
        {"PACE word for a node", {}, "g.gr", "p td 3 2\n1 x\n", "line 2: 'x' is not a whole number"},
        {"PACE malformed first node", {}, "g.gr", "p td 3 2\n1x 2\n", "line 2: '1x' is not a whole number"},
        {"PACE node beyond 32 bits", {}, "g.gr", "p td 3 2\n4294967296 2\n", "line 2: 4294967296 is out of range"},
        {"PACE with an e line", {}, "g.gr", "p td 3 2\ne 1 2\n", "line 2: unknown line type 'e'"},
        {"PACE second p line", {}, "g.gr", "p td 3 2\n1 2\np td 3 2\n", "line 3: second 'p' line"},
        {"PACE negative count", {}, "g.gr", "p td -1 0\n", "line 1: node count -1 is negative"},
        {"PACE missing count", {}, "g.gr", "p td 3\n", "line 1: missing field on 'p' line"},
        {"PACE edge before the p line",
         {"--format", "pace"},
         "g.txt",
         "c x\n1 2\n",
         "line 2: edge before the 'p' line"},
        {"PACE asked for, DIMACS given",
         {"--format", "pace"},
         "g.txt",
         "p edge 3 1\n",
         "line 1: unknown format 'edge' on 'p' line"},
        {"road arc missing weight", {}, "g.gr", "p sp 3 1\na 1 2\n", "line 2: missing field on 'a' line"},
        {"road arc word for weight", {}, "g.gr", "p sp 3 1\na 1 2 x\n", "line 2: 'x' is not a whole number"},
        {"road arc extra field", {}, "g.gr", "p sp 3 1\na 1 2 3 4\n", "line 2: extra field '4' on 'a' line"},
        {"road arc node above N", {}, "g.gr", "p sp 3 1\na 1 5 3\n", "line 2: node 5 is not in 1..3"},
        {"road file with a bare edge", {}, "g.gr", "p sp 3 1\n1 2\n", "line 2: unknown line type '1'"},
        // METIS.
        {"METIS empty", {}, "g.graph", "", "no header line"},
        {"METIS only comments", {}, "g.graph", "% nothing\n\n", "no header line"},
        {"METIS word for N", {}, "g.graph", "x 1\n", "line 1: 'x' is not a whole number"},
        {"METIS no M", {}, "g.graph", "% c\n3\n", "line 2: missing field on the header line"},
        {"METIS negative N", {}, "g.graph", "-3 1\n", "line 1: node count -3 is negative"},
        {"METIS negative M", {}, "g.graph", "3 -1\n", "line 1: edge count -1 is negative"},
        {"METIS format digit", {}, "g.graph", "3 2 2\n", "line 1: unknown METIS format '2'"},
        {"METIS format too long", {}, "g.graph", "3 2 1000\n", "line 1: unknown METIS format '1000'"},
        {"METIS no vertex weights", {}, "g.graph", "3 2 10 0\n", "line 1: vertex weight count 0 is not at least 1"},
        {"METIS extra header field", {}, "g.graph", "3 2 10 1 5\n", "line 1: extra field '5' on the header line"},
        {"METIS too few lines", {}, "g.graph", "3 2\n2\n1 3\n", "the file ends after 2 of the 3 node lines"},
        {"METIS too few lines, last one blank",
         {},
         "g.graph",
         "3 1\n2\n1",
         "the file ends after 2 of the 3 node lines"},
        {"METIS too many lines", {}, "g.graph", "2 1\n2\n1\n\n1\n", "line 5: more node lines than the 2 of the header"},
        {"METIS neighbour above N", {}, "g.graph", "2 1\n3\n1\n", "line 2: node 3 is not in 1..2"},
        {"METIS listed from below only",
         {},
         "g.graph",
         "3 2\n2 3\n1\n\n",
         "line 2: node 1 lists 3, but node 3 does not list 1"},
        {"METIS listed from above only",
         {},
         "g.graph",
         "3 2\n2\n1 3\n1\n",
         "line 4: node 3 lists 1, but node 1 does not list 3"},
        {"METIS asymmetry before a bad line",
         {},
         "g.graph",
         "3 2\n2\n1 3\n1 x\n",
         "line 4: node 3 lists 1, but node 1 does not list 3"},
        {"METIS edge count",
         {},
         "g.graph",
         "% c\n3 3\n2\n1 3\n2\n",
         "line 2: the header says 3 edges, the node lines give 2"},
        {"METIS missing edge weight", {}, "g.graph", "2 1 1\n2\n1 5\n", "line 2: missing edge weight"},
        {"METIS missing vertex weight", {}, "g.graph", "2 1 10\n\n7 1\n", "line 2: missing vertex weight"},
        {"METIS missing vertex size", {}, "g.graph", "2 0 100\n\n\n", "line 2: missing vertex size"},
        {"METIS word for a weight", {}, "g.graph", "2 1 1\n2 x\n1 5\n", "line 2: 'x' is not a whole number"},
        {"METIS asked for",
         {"--format=metis"},
         "g.txt",
         "2 1\n2\n2\n",
         "line 2: node 1 lists 2, but node 2 does not list 1"},
        // Edge lists.
        {"edge list negative id", {}, "g.txt", "# x\n1 -2\n", "line 2: node -2 is negative"},
        {"edge list id beyond 2^63 - 1",
         {},
         "g.txt",
         "# x\n1 9223372036854775808\n",
         "line 2: 9223372036854775808 is out of range"},
        {"edge list third column", {}, "g.txt", "% x\n1 2 3\n", "line 2: extra field '3' on edge line"},
        {"edge list comment after a pair", {}, "g.txt", "# x\n1 2 # y\n", "line 2: extra field '#' on edge line"},
        {"edge list lone id", {}, "g.txt", "# x\n1 2\n1\n", "line 3: edge has only one node"},
        {"edge list decimal id", {}, "g.txt", "# x\n1 2.5\n", "line 2: '2.5' is not a whole number"},
        // Matrix Market.
        {"MM array",
         {},
         "g.mtx",
         "%%MatrixMarket matrix array real general\n",
         "line 1: 'array' matrices can't be read (only coordinate)"},
        {"MM complex",
         {},
         "g.mtx",
         mm + "complex general\n",
         "line 1: 'complex' matrices can't be read (only pattern, real, integer)"},
        {"MM hermitian",
         {},
         "g.mtx",
         mm + "real hermitian\n",
         "line 1: 'hermitian' matrices can't be read (only general, symmetric, skew-symmetric)"},
        {"MM vector",
         {},
         "g.mtx",
         "%%MatrixMarket vector coordinate real general\n",
         "line 1: 'vector' objects can't be read (only matrix)"},
        {"MM unknown word",
         {},
         "g.mtx",
         mm + "real sideways\n",
         "line 1: unknown word 'sideways' on the %%MatrixMarket line"},
        {"MM short header", {}, "g.mtx", mm + "real\n", "line 1: missing field on the %%MatrixMarket line"},
        {"MM long header", {}, "g.mtx", mm + "real general x\n", "line 1: extra field 'x' on the %%MatrixMarket line"},
        {"MM not square",
         {},
         "g.mtx",
         mm + "pattern general\n3 4 1\n1 2\n",
         "line 2: the matrix is not square (3 rows, 4 columns)"},
        {"MM no size line", {}, "g.mtx", mm + "pattern general\n% c\n", "no size line"},
        {"MM negative size", {}, "g.mtx", mm + "pattern general\n3 -3 1\n", "line 2: column count -3 is negative"},
        {"MM short size line", {}, "g.mtx", mm + "pattern general\n3 3\n", "line 2: missing field on the size line"},
        {"MM too few entries",
         {},
         "g.mtx",
         mm + "pattern general\n3 3 2\n1 2\n",
         "the file ends after 1 of the 2 entries"},
        {"MM too many entries",
         {},
         "g.mtx",
         mm + "pattern general\n3 3 1\n1 2\n2 3\n",
         "line 4: more entries than the 1 of the size line"},
        {"MM entry without value",
         {},
         "g.mtx",
         mm + "real general\n3 3 1\n1 2\n",
         "line 3: missing field on an entry line"},
        {"MM pattern entry with value",
         {},
         "g.mtx",
         mm + "pattern general\n3 3 1\n1 2 5\n",
         "line 3: extra field '5' on an entry line"},
        {"MM row zero", {}, "g.mtx", mm + "pattern general\n3 3 1\n0 2\n", "line 3: node 0 is not in 1..3"},
        {"MM asked for, none given", {"--format", "mtx"}, "g.txt", "3 3 1\n", "line 1: no %%MatrixMarket line"},
        // Compression.
        {"gzip cut short", {}, "g.txt", packed.substr(0, packed.size() - 3), "truncated gzip data"},
        {"gzip then garbage", {}, "g.txt", packed + "garbage after it", "corrupt gzip data"},
        {"gzip magic then garbage", {}, "g.txt", "\x1f\x8bgarbage", "corrupt gzip data"},
        {"xz magic then garbage",
         {},
         "g.txt",
         std::string("\xfd"
                     "7zXZ\0garbage after the magic",
                     27),
         "corrupt xz data"},
        {"bzip2 magic then garbage", {}, "g.txt", "BZh9garbage after the magic", "corrupt bzip2 data"},
        {"bzip2 magic alone", {}, "g.txt", "BZh9", "truncated bzip2 data"},
        {"random bytes after the gzip magic", {}, "g.txt", "\x1f\x8b\x08" + random_bytes, "corrupt gzip data"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        write(c.file_name, c.file);
        std::vector<std::string> args = c.options;
        args.push_back(c.file_name);
        const run_result got = run_program(dir, args);
        // The whole output is compared, so a report begun before the error was found would fail
        // here. The message belongs on standard output, and standard error must stay empty.
        EXPECT_EQ(got.out, invalid(c.reason, c.file_name));
        EXPECT_EQ(got.status, 255);
        EXPECT_EQ(got.err, "");
        fs::remove(dir / c.file_name);
    }
}

// A graph file read by the test itself, in either format (well-formed files
// only), as the ground truth for the checkers.
void read_graph(const fs::path &path, int &n, edge_pairs &edges)
{
    std::ifstream in(path);
    std::string first;
    in >> first;
    // A DIMACS file starts with a comment or its p line; anything else is taken as the plain
    // format, whose first word is the node count.
    if (first != "c" && first != "p") {
        n = std::stoi(first);
        // Extraction skips line breaks as well as spaces, so the pairs are read to the end of the
        // file without regard to lines.
        for (int a, b; in >> a >> b;)
            edges.emplace_back(a, b);
        return;
    }
    // The word already read serves as the first line's type. Each later type is read at the end of
    // a round, and when that fails at the end of the file the condition stops the loop.
    for (std::string type = first; in; in >> type) {
        if (type == "p") {
            std::string format;
            int m = 0;
            in >> format >> n >> m;
        } else if (type == "e") {
            int a = 0, b = 0;
            in >> a >> b;
            edges.emplace_back(a, b);
        } else
            std::getline(in, type);
    }
}

// The examples and a few published DIMACS graphs, end to end.
TEST_F(Cli, SampleGraphsColourProperly)
{
    // Covers both layouts that read_graph knows: the examples are plain files, the fixtures
    // DIMACS.
    const fs::path samples[] = {
        fs::path(HUEWEAVER_EXAMPLES) / "path.txt",     fs::path(HUEWEAVER_EXAMPLES) / "cycle5.txt",
        fs::path(HUEWEAVER_EXAMPLES) / "petersen.txt", fs::path(HUEWEAVER_EXAMPLES) / "queen5_5.txt",
        fs::path(HUEWEAVER_FIXTURES) / "myciel3.col",  fs::path(HUEWEAVER_FIXTURES) / "queen5_5.col",
    };
    for (const fs::path &path : samples) {
        SCOPED_TRACE(path.string());
        int n = 0;
        edge_pairs edges;
        read_graph(path, n, edges);
        // With no nodes the checks below would have nothing to look at.
        ASSERT_GT(n, 0);
        run_result got = run_program(dir, {path.string()});
        ASSERT_EQ(got.status, 0);
        auto classes = parse_report(got.out, n);
        // An ASSERT, because classes is dereferenced right after; the raw report is shown when it
        // can't be parsed.
        ASSERT_TRUE(classes.has_value()) << got.out;
        // The checkers return a description of the problem, so a failure prints it; an empty
        // string means none was found.
        EXPECT_EQ(check_colouring(n, edges, *classes), "");
        EXPECT_EQ(check_greedy_maximum(n, edges, *classes), "");
    }
}

// A published PACE graph (`.gr.xz`) read by the test itself, through
// liblzma and its own reading of the `p td` layout, as ground truth for the
// checkers. False when the file is not there or not whole.
bool read_pace_xz(const fs::path &path, int &n, edge_pairs &edges)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // The extra parentheses around the first argument are needed: without them the line would
    // declare a function instead of a string.
    const std::string packed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    lzma_stream stream = LZMA_STREAM_INIT;
    // UINT64_MAX sets no memory limit. LZMA_CONCATENATED accepts several xz streams in a row, and
    // then the end is reported only if LZMA_FINISH is passed, as it is below.
    if (lzma_stream_decoder(&stream, UINT64_MAX, LZMA_CONCATENATED) != LZMA_OK)
        return false;
    stream.next_in = reinterpret_cast<const std::uint8_t *>(packed.data());
    // The whole file is handed over at once, so there is no refilling and LZMA_FINISH is right
    // from the first call.
    stream.avail_in = packed.size();
    std::string text;
    std::vector<char> block(1 << 16);
    lzma_ret status = LZMA_OK;
    // Each round decodes at most 64 KiB. LZMA_OK means that there may be more; the loop ends on
    // LZMA_STREAM_END or on an error, which is also how a file cut short comes out, once the
    // decoder can make no progress.
    while (status == LZMA_OK) {
        stream.next_out = reinterpret_cast<std::uint8_t *>(block.data());
        stream.avail_out = block.size();
        status = lzma_code(&stream, LZMA_FINISH);
        // Appends just the bytes written in this round; the last block is usually not full.
        text.append(block.data(), block.size() - stream.avail_out);
    }
    // Comes before the status is looked at, so the decoder's memory is freed on failure too.
    lzma_end(&stream);
    if (status != LZMA_STREAM_END)
        return false;
    std::istringstream lines(text);
    // Cleared here so that a file without a p line ends in the false return below, whatever the
    // caller passed in.
    n = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first == "c")
            continue;
        // The edge count after n is left unread; the edges are taken as they come.
        if (first == "p") {
            std::string format;
            words >> format >> n;
            continue;
        }
        int b = 0;
        words >> b;
        // PACE edge lines have no type letter, so the first word is already a node.
        edges.emplace_back(std::stoi(first), b);
    }
    return n > 0;
}

// Published PACE 2019 graphs that the program colours within a second, read
// as they come (xz): every class independent, the classes disjoint and
// covering, and the first class the published independence number (the
// README of the shared graphs). The later classes' maximality is checked on
// small graphs elsewhere; here it would need an exact solver of the test's
// own. Skipped where the shared graphs are not kept.
TEST_F(Cli, PublishedPaceGraphsGetTheirPublishedFirstClass)
{
    const struct {
        const char *name;
        int nodes;
        // The published independence number, which the first class must reach exactly.
        int alpha;
    } graphs[] = {{"vc-exact_001", 6160, 3574},
                  {"vc-exact_003", 60541, 48351},
                  {"vc-exact_007", 8794, 4397},
                  {"vc-exact_021", 24765, 19655}};
    std::string place;
    std::istringstream places(HUEWEAVER_REAL_GRAPHS);
    // The setting is a list of directories separated by colons. The first one with a pace2019
    // folder is taken, and the search stops there.
    for (std::string p; std::getline(places, p, ':') && place.empty();)
        if (fs::exists(fs::path(p) / "pace2019"))
            place = p;
    if (place.empty())
        GTEST_SKIP() << "the shared PACE graphs are not here";
    for (const auto &g : graphs) {
        SCOPED_TRACE(g.name);
        const fs::path path = fs::path(place) / "pace2019" / (std::string(g.name) + ".gr.xz");
        int n = 0;
        edge_pairs edges;
        // Once the folder has been found, a missing or damaged file in it is a failure and no
        // longer a reason to skip.
        ASSERT_TRUE(read_pace_xz(path, n, edges));
        // Tests the reader above against the published size before its edges are used as ground
        // truth.
        ASSERT_EQ(n, g.nodes);
        run_result got = run_program(dir, {path.string()});
        ASSERT_EQ(got.status, 0) << got.out;
        auto classes = parse_report(got.out, n);
        // Just the first 200 characters are shown, since a report on up to 60541 nodes would flood
        // the log.
        ASSERT_TRUE(classes.has_value()) << got.out.substr(0, 200);
        EXPECT_EQ(check_colouring(n, edges, *classes), "");
        // front() on an empty list is undefined, so the test must stop here if there are no
        // classes.
        ASSERT_FALSE(classes->empty());
        // The colouring check covers that the class is independent; together with the published
        // size this makes it a largest one, with no exact search needed in the test.
        EXPECT_EQ(static_cast<int>(classes->front().size()), g.alpha);
    }
}

} // namespace
