// A graph's reduction kept as a log of operations that deletions revise in
// place, for the tie-break's questions on graphs that the reductions solve
// (nearly) whole: social and communication networks, most of the PACE
// graphs. A question deletes one vertex or a closed neighbourhood; only the
// operations that deletion touches are undone and the vertices they had
// removed reduced again, so a question costs what it changes, not the size
// of the component it is asked in.
//
// The log holds two kinds of operation, each keyed by one vertex x:
//   take x       x has at most two neighbours, adjacent if two: x joins the
//                set, N[x] leaves the graph (reduce_degree.cpp's argument)
//   drop u by x  N[x] lies within N[u] for a neighbour u: u leaves the graph
//                (reduce_domination.cpp's argument)
// Applied in log order to the graph they were logged on, they leave the
// kernel; alpha(graph) = (number of takes) + alpha(kernel).
//
// Why deletions can be handled locally (the invariant the code keeps): let
// the operations be valid on G in their order. Deleting a vertex z that keys
// none of them, they stay valid on G - z in the same order and leave the
// kernel minus z: a take's key keeps at most the neighbours it had (a
// triangle's tip that loses one neighbour has degree 1), and N[x] - z lies
// within N[u] - z. So a deletion invalidates exactly the operations keyed by
// a deleted vertex. An invalid operation no longer removes its vertices; each
// of them is back in the graph from the time it was removed, which can break
// a later operation whose key is next to it (a take's key gains a neighbour;
// a drop's x gains one that u may lack). Those are invalidated in turn, and
// nothing else is: every other operation sees the neighbourhood of its key
// as before. What the valid operations leave is the old kernel, plus every
// vertex back, minus the deleted ones; it is reduced again by the same rules
// (new operations go to the end of the log) and its components that changed
// are solved exactly.
//
// The set the log stands for -- every valid take's key, and a maximum set of
// each kernel component -- is a maximum independent set of the current
// graph: valid takes are pairwise non-adjacent (each removed its neighbours
// before any later take), and the kernel holds no neighbour of a take.
//
// Every change goes on a trail, so a question's deletion can be undone when
// its answer is no.
#ifndef HUEWEAVER_ENGINE_REDUCTION_LOG_H
#define HUEWEAVER_ENGINE_REDUCTION_LOG_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "exact_mis.h"
#include "graph_view.h"

// Counters, for benchmarks; added to by every call.
struct reduction_log_stats {
    long long deletions = 0;       // calls of remove()
    long long invalidated = 0;     // operations undone by deletions
    long long resurrected = 0;     // vertices back in the graph for that
    long long operations = 0;      // operations logged, the first reduction's included
    long long kernel_solves = 0;   // kernel components solved exactly
    long long kernel_vertices = 0; // their vertices
    long long cheap_questions = 0; // solves asked with the cheap questions' local search
    long long undone = 0;          // deletions undone
    long long carried = 0;         // deletions whose set was carried over, nothing solved
    long long kept_whole = 0;      // components a deletion left whole without splitting them again
};

class reduction_log {
public:
    // g and env are borrowed and must outlive the log; the exact solver,
    // with env's options, solves the kernel's components. Throws
    // std::bad_alloc.
    reduction_log(const csr_graph &g, search_env &env, reduction_log_stats &stats, exact_stats &exact);

    // Reduces the whole graph and solves what is left. Returns alpha(g).
    // Called once, first. With maximum_set (vertices of g, ascending or not,
    // forming a largest independent set of g, as a search of the whole
    // graph has found it), nothing is solved: that set is carried through
    // the ops as carry_set carries one after a deletion, and so meets every
    // kernel component in a largest set of it. Throws std::bad_alloc.
    int build(const std::vector<int> *maximum_set = nullptr);

    // alpha of the current graph: g minus every vertex deleted so far.
    int alpha() const { return taken_ + kernel_alpha_; }

    // Whether v is in the maximum set the log stands for (never a deleted v).
    bool in_set(int v) const { return in_set_[static_cast<std::size_t>(v)] != 0; }

    // Whether v is in the kernel: alive after every valid op.
    bool in_kernel(int v) const { return status_[static_cast<std::size_t>(v)] == alive; }

    // Whether v has been deleted.
    bool is_deleted(int v) const { return status_[static_cast<std::size_t>(v)] == deleted; }

    // Deletes vertices[0..count) (distinct, none deleted before) from the
    // graph and revises the log, solving every kernel component the deletion
    // changed. Returns the new alpha. Throws std::bad_alloc (the log is then
    // unusable, as after any throw below).
    int remove(const int *vertices, int count);

    // The tie-break's deletion: target must be at least alpha after deleting
    // the vertices (taking v, the deletion N[v], leaves at most alpha() - 1;
    // dropping v at most alpha()). Deletes them when what is left has an
    // independent set of target members and returns true; otherwise leaves
    // the log as it was and returns false. When the log's set keeps target
    // members without them, that set carries over and nothing is solved;
    // otherwise the changed kernel components are, the largest only as far
    // as the question needs.
    bool remove_if_reaches(const int *vertices, int count, int target);

    // A deletion's question set aside, to be answered elsewhere (the
    // tie-break's speculation, tie_break_speculation.cpp): the changed
    // kernel component it comes down to, as a graph of its own, and what
    // exact_maximum must find there for the answer yes.
    struct question {
        csr_graph graph;
        int lower = 0;          // exact_maximum's lower: the answer is yes when
        int stop_at = 0;        // it finds stop_at (= lower + 1) members
        bool cheap = false;     // the log's questions are cheap so far (question_cheap_nodes)
        std::vector<int> names; // the log's own vertex of each of graph's, for a cover_memory
    };

    // remove_if_reaches(vertices, count, target), unless its answer needs an
    // exact question of its largest changed component: then that question
    // is set aside in q and the log left as it was. Returns 1 (removed: the
    // graph reaches target without them), 0 (it doesn't: the log as it was)
    // or 2 (set aside). Throws std::bad_alloc.
    int remove_or_set_aside(const int *vertices, int count, int target, question &q);

    // remove_if_reaches(vertices, count, target) for a question set aside
    // (remove_or_set_aside, with the log as it was then) and answered yes:
    // `found` is the set of at least q.stop_at members that q.graph's search
    // found, which becomes the changed component's set instead of a search
    // of it (a smaller `found`, as remove_if_reaches gives: the component is
    // searched). Throws std::bad_alloc.
    bool remove_with_set(const int *vertices, int count, int target, const std::vector<int> &found);

    // Whether the questions asked so far are cheap: over question_cheap_after
    // of them, fewer than question_cheap_nodes search nodes each on average.
    bool questions_cheap() const;

    // The questions asked so far (and set aside, count_question), and the
    // search nodes they took in all.
    long long questions() const { return questions_; }
    long long question_nodes() const { return question_nodes_; }

    // The seconds a question's search has taken on average so far (0 before
    // the first).
    double question_seconds() const
    {
        return questions_ == 0 ? 0 : question_seconds_ / static_cast<double>(questions_);
    }

    // Counts a question set aside and answered elsewhere, with the search
    // nodes and seconds it took, towards the cheap questions' rule and the
    // questions' average time.
    void count_question(long long nodes, double seconds)
    {
        ++questions_;
        question_nodes_ += nodes;
        question_seconds_ += seconds;
    }

    // A point to come back to, and the way back: undo(mark()) after any
    // number of remove() calls restores the log exactly, unless commit()
    // came between.
    std::size_t mark() const { return trail_.size(); }
    void undo(std::size_t to);

    // Forgets the way back to every mark so far, for a caller whose
    // deletions are final (the tie-break's decisions): the trail and the
    // members of dissolved kernel components would otherwise grow with
    // every deletion (vc-exact_089's first class: 9,070 questions on
    // components of 20,000 vertices, 1.6 GB of trail and members). Throws
    // std::bad_alloc.
    void commit();

private:
    enum : int { alive = -1, deleted = -2 }; // status_, else the id of the op that removed the vertex
    enum op_kind : unsigned char { op_take, op_drop };
    struct op {
        int key;
        int dropped; // op_drop: the vertex it removed
        int removed; // start of its removed vertices in removed_
        int next;    // the previous op with the same key (a list from head_), or -1
        op_kind kind;
        bool valid;
    };
    struct component {
        int alpha;
        int begin, end; // its vertices in members_
        bool dissolved;
    };
    enum trail_kind : unsigned char { t_status, t_invalid, t_op, t_in_set, t_component_of, t_component, t_dissolve };
    struct trail_entry {
        trail_kind kind;
        int a, b;
    };

    void set_status(int v, int s);
    void set_in_set(int v, unsigned char value);
    void push(int v);
    void push_neighbours(int v);
    bool adjacent(int a, int b) const;
    int log_op(op_kind kind, int key, int dropped);
    bool try_take(int x);
    bool try_drop(int x);
    void reduce_queue();
    void invalidate(int o);
    int removed_end(int o) const;
    void cascade();
    std::size_t delete_and_reduce(const int *vertices, int count);
    void gather(std::size_t from);
    int split_region();
    void add_component(int begin);
    bool region_stays_whole();
    int split_and_solve(bool leave_largest);
    int delete_and_settle(const int *vertices, int count, int target, std::size_t from, int &largest, int &left);
    int solve_component(int c, int lower, int stop_at);
    void record_set(int c, const std::vector<int> &found);
    void mark_removed(std::size_t from);
    void carry_set(const int *vertices, int count);

    const csr_graph &g_;
    search_env &env_;
    const engine_options &options_;
    reduction_log_stats &stats_;
    exact_stats &exact_;

    std::vector<int> status_;           // per vertex
    std::vector<int> deg_;              // alive neighbours, kept for every vertex
    std::vector<std::uint64_t> sketch_; // of each closed neighbourhood in g_ (graph_view.h)
    std::vector<unsigned char> in_set_;
    std::vector<int> head_; // per vertex: the newest op keyed by it, or -1
    std::vector<op> ops_;
    std::vector<int> removed_;      // the removed vertices of every op, in op order
    std::vector<int> component_of_; // per alive vertex: its kernel component
    std::vector<component> components_;
    std::vector<int> members_;
    int taken_ = 0;        // valid takes
    int first_new_op_ = 0; // the first op the current deletion logged
    int kernel_alpha_ = 0; // sum over live components
    // The one component the last gather dissolved, when it dissolved only
    // one; else -1. Read once, by the next split_region.
    int single_dissolved_ = -1;
    int region_fresh_ = 0; // region_'s first vertices, those new to the kernel (gather)
    // The questions asked of components so far, and their search nodes:
    // whether they are cheap (engine_options::question_cheap_nodes).
    long long questions_ = 0;
    long long question_nodes_ = 0;
    double question_seconds_ = 0; // ... and their time (question_seconds)
    // The fractional cover's weights where the last question's search left
    // them, under the log's names of the vertices: the next question is
    // mostly about the same component (engine_options::question_cover_memory).
    cover_memory question_memory_;

    std::vector<trail_entry> trail_;
    std::vector<int> queue_; // vertices to look at again
    std::vector<unsigned char> queued_;
    std::vector<int> work_; // invalid ops whose vertices are not yet back
    std::vector<unsigned> seen_;
    unsigned stamp_ = 0;
    std::vector<int> local_of_; // all -1 between uses (induce)
    std::vector<int> scratch_, region_, found_, sort_buffer_, around_;
    csr_graph sub_;
};

#endif
