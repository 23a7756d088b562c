// The tie-break driver for large and sparse graphs: the largest independent
// set of the candidates that the enumeration meets first, decided vertex by
// vertex in number order, each decision asked of the one connected component
// it can change.
#ifndef HUEWEAVER_ENGINE_TIE_BREAK_H
#define HUEWEAVER_ENGINE_TIE_BREAK_H

#include <vector>

#include <memory>

#include "cover_walk.h"
#include "exact_mis.h"
#include "graph_view.h"
#include "reduction_log.h"

// Counters of the tie-break, for benchmarks.
struct tie_break_stats {
    long long decisions = 0;     // vertices decided
    long long loose = 0;         // candidates outside the paired (Konig-Egervary) part
    long long disagreements = 0; // the witness disagreed with the preferred decision
    long long swaps = 0;         // of those, settled by exchanging one member
    long long closures = 0;      // settled by following the pairing's implications
    long long closures_yes = 0;  // of those, the preferred decision was possible
    long long closure_vertices = 0;
    long long searches = 0;     // settled by an exact search of the component
    long long searches_yes = 0; // of those, the preferred decision was possible
    long long searched_vertices = 0;
    int largest_component = 0;         // of the components searched
    long long logged = 0;              // decisions settled on the reduction log (loose components)
    long long log_questions = 0;       // of them, asked of the log
    long long log_questions_yes = 0;   // of those, the preferred decision was possible
    long long speculations = 0;        // log questions answered on another thread meanwhile
    long long speculations_undone = 0; // of them, answered yes: the decisions since taken back
    long long speculations_join = 0;   // of the speculations, those asking whether the vertex can join
    long long speculations_join_undone = 0;
    reduction_log_stats log;
    cover_walk_stats cover;
    exact_stats exact; // of every exact search, the first one included
};

// Scratch of the driver over the whole graph, reused from class to class.
class tie_break {
public:
    // g must outlive the driver. Throws std::bad_alloc.
    explicit tie_break(const csr_graph &g);

    // The largest independent set among candidates[0..count) (ascending,
    // distinct vertices of g) that the enumeration meets first; its members,
    // ascending, go to chosen and its size is returned. maximum_set, when not
    // null, is a largest independent set of the candidates, given as indices
    // into candidates, to start from instead of finding one. Its exact
    // questions are asked as env says (exact_maximum). Throws
    // std::bad_alloc.
    int first_met(const int *candidates, int count, std::vector<int> &chosen, search_env &env, tie_break_stats &stats,
                  const std::vector<int> *maximum_set = nullptr);

private:
    enum : unsigned char { outside = 0, undecided, taken, dropped };

    void decide(int v, int &size, std::vector<int> &chosen, search_env &env, tie_break_stats &stats);
    void settle(int v, bool in, int &size, std::vector<int> &chosen);
    void set_state(int v, unsigned char s);
    bool on_log(int v) const;
    // The kinds of question set aside (speculates).
    enum class aside_kind { none, stay_out, join };
    aside_kind speculates(int v, int size) const;
    bool aside_pays(const engine_options &options);
    int log_deletion(int v, bool in);
    int ask_aside(int v, aside_kind kind, reduction_log::question &q, tie_break_stats &stats);
    void take_no_on_log(int v, aside_kind kind);
    int speculate(const int *candidates, int count, int i, aside_kind first_kind, int &size, std::vector<int> &chosen,
                  search_env &env, tie_break_stats &stats);
    void pair_with_witness(const int *candidates, int count, tie_break_stats &stats);
    void unpair(int v);
    bool swap_in(int v);
    int closure(int v, bool include, long long budget, tie_break_stats &stats);
    bool search(int v, bool include, search_env &env, tie_break_stats &stats);
    void build_log(const int *candidates, int count, search_env &env, tie_break_stats &stats);
    bool decide_on_log(int v, bool want_in, bool alone, tie_break_stats &stats);
    void start_cover_walk(const engine_options &options, tie_break_stats &stats);
    void partition_loose(const engine_options &options);
    void start_unmet_walk(const engine_options &options, tie_break_stats &stats);
    bool unmet_walk_pays(const engine_options &options) const;
    std::unique_ptr<cover_walk> walk_components(const engine_options &options, int unmet, tie_break_stats &stats);
    unsigned next_stamp();

    const csr_graph &g_;
    std::vector<unsigned char> state_;   // per vertex of g
    std::vector<unsigned char> witness_; // a maximum set consistent with the decisions
    // Per vertex: its class in a partition of the class into cliques, when
    // there is one this class (class_partitioned_); else -1. The class's
    // size search gives one that bounds it exactly (class_maximum; in sub_'s
    // numbering, partition_), or partition_loose() one of its loose part.
    std::vector<int> class_clique_;
    std::vector<int> partition_;
    bool class_partitioned_ = false;
    std::vector<int> mate_;            // the pairing: a matching of the undecided vertices, or -1
    std::vector<unsigned char> loose_; // the vertex's component was not Konig-Egervary when paired
    std::vector<int> local_of_;        // all -1 between uses (see induce)
    std::vector<unsigned> seen_;
    unsigned stamp_ = 0;
    std::vector<int> component_, nodes_, found_, changed_;
    std::vector<signed char> side_;
    std::vector<int> local_mate_;
    // The class's graph (vertex i is candidates[i]) until the log is built;
    // from then on scratch for search, which induces each component in it.
    csr_graph sub_;
    // The reduction log of the loose components, over loose_sub_ (vertex i
    // is loose_ids_[i]); log_id_ maps back, -1 elsewhere. Only while a
    // class's walk runs.
    csr_graph loose_sub_;
    std::vector<int> loose_ids_;
    std::vector<int> log_id_;
    std::unique_ptr<reduction_log> log_;
    std::unique_ptr<cover_walk> cover_; // the loose components walked by clauses, if any
    // ... and those walked on covers with cliques unmet, once the log's
    // questions proved expensive (start_unmet_walk), tried once a class.
    std::unique_ptr<cover_walk> unmet_cover_;
    bool unmet_tried_ = false;
    std::vector<int> deleting_;
    // While a question is answered on another thread (speculate): what
    // settle and unpair change, to be taken back when the answer is yes.
    struct undo_entry {
        int v;
        int old;
        bool mate; // mate_[v] was old, else state_[v]
    };
    bool speculating_ = false;
    std::vector<undo_entry> undo_;
    // The fractional cover's weights where each search beside the walk left
    // them with its last question (as the log keeps its own questions',
    // question_cover_memory): one per search, by its number.
    std::vector<cover_memory> aside_memories_;
    // This round's questions set aside that were answered, and of them
    // yes; the questions still to ask as usual, and the last pause's length
    // (aside_pays).
    long long aside_answers_ = 0;
    long long aside_yes_ = 0;
    long long aside_skip_ = 0;
    long long aside_pause_ = 0;
};

#endif
