// The table of the engine's knobs (see engine_options.h, where each one's
// default and measurement stand with its field).
#include "engine_options.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Reading and setting a field of engine_options as a whole number.
template <auto field>
long long get_field(const engine_options &o)
{
    // The field is a template argument, a pointer to member fixed at compile time, so each knob
    // gets a plain function of its own and all of them share one signature the table can hold. The
    // explicit cast takes bool, integer and enum fields alike: a bool reads as 0 or 1, an enum as
    // its numeric value, which is also the position of its label in the knob's list.
    return static_cast<long long>(o.*field);
}

// The inverse of get_field. It checks nothing: the caller has to hold the value against the knob's
// min and max first, as set_engine_option does.
template <auto field>
void set_field(engine_options &o, long long value)
{
    using type = std::remove_reference_t<decltype(o.*field)>;
    // Dereferencing a pointer to member gives an lvalue, so decltype yields a reference type;
    // without stripping the reference above, this comparison with bool would never hold. For a
    // bool, anything but zero counts as true. Other types are cast without a check, so a knob's
    // max must fit its field's type, or the high bits of a large value would be lost silently.
    if constexpr (std::is_same_v<type, bool>)
        o.*field = value != 0;
    else
        o.*field = static_cast<type>(value);
}

// Ties a field to its name, its inclusive range and its text. When labels are given, a label's
// position in the list, counted from 0, is the value it stands for, so they must follow the
// numeric order of the field's values: in "never,measured,always", "measured" stores 1. With
// labels left null the knob takes numbers only.
template <auto field>
engine_option knob(const char *name, long long min, long long max, const char *meaning, const char *labels = nullptr)
{
    // The values are matched to the members of engine_option by position, so a change in the order
    // there has to be made here too. Naming the two templates with this field gives ordinary
    // function pointers, with no captured state.
    return engine_option{name, min, max, meaning, labels, get_field<field>, set_field<field>};
}

// A rule of one of the rule sets (the kernel's reduction_rules, the branch
// and reduce's branch_rules), one knob each.
template <auto group, auto rule>
long long get_rule(const engine_options &o)
{
    // Two steps: group picks the rule set inside the options, rule then picks the flag inside that
    // set.
    return (o.*group).*rule ? 1 : 0;
}

// Changes one flag of the rule set and leaves its neighbours alone, so rules can be switched one
// at a time in any order.
template <auto group, auto rule>
void set_rule(engine_options &o, long long value)
{
    (o.*group).*rule = value != 0;
}

// A knob for an on/off flag that sits one level down, in a rule set. The range and labels are the
// same for each rule, so "off" and "0" both store false, "on" and "1" both store true, and "2"
// fails the range check.
template <auto group, auto rule>
engine_option rule_knob(const char *name, const char *meaning)
{
    // Group and rule are passed separately because C++ has no single pointer to member that
    // reaches a member of a member, so get_field and set_field can't serve here.
    return engine_option{name, 0, 1, meaning, "off,on", get_rule<group, rule>, set_rule<group, rule>};
}

// The value of `text` among the comma-separated labels, or -1.
long long label_value(const char *labels, const std::string &text)
{
    // A knob without labels gives the same answer as an unknown label, which sends the caller on
    // to read the text as a number.
    if (labels == nullptr)
        return -1;
    // Counts the commas passed, which makes it the value of the label being collected.
    long long index = 0;
    std::string label;
    // The loop has no end condition because the terminating zero must still be handled inside: it
    // closes the last label, and one of the two returns then leaves the loop.
    for (const char *c = labels;; ++c) {
        if (*c == ',' || *c == '\0') {
            // The whole label has to match, case included, so "On" or "alw" finds nothing. Traced
            // for "always" in "never,measured,always": the first comma compares "never" at index
            // 0, the second "measured" at 1, and the terminator "always" at 2, which is returned.
            if (label == text)
                return index;
            // Tested only after the comparison, so that the last label gets its turn before the
            // search gives up.
            if (*c == '\0')
                return -1;
            label.clear();
            ++index;
        } else {
            label += *c;
        }
    }
}

} // namespace

// Returns one table shared by the whole process. It is const and never rebuilt, so pointers to its
// entries, such as those find_engine_option hands out, stay valid until the program's static
// objects are destroyed.
const std::vector<engine_option> &engine_option_table()
{
    // Built on the first call; the language guarantees that threads arriving together see it built
    // once. A meaning that begins with "..." reads on from the entries above it, so an entry moved
    // or inserted between them changes what the text says, though lookups go by name and don't
    // mind. Where a value has a special sense, such as 0 for no limit or -1 for never, the range
    // has to include it: that is why some knobs start at -1.
    static const std::vector<engine_option> table = {
        knob<&engine_options::route>("route", route_automatic, route_sparse,
                                     "which engine finds each class: measured rules, or one forced",
                                     "automatic,dense,sparse"),
        knob<&engine_options::dense_node_budget>("dense_node_budget", 0, LLONG_MAX,
                                                 "bitset tie-break nodes per class before the sparse one takes over "
                                                 "(0: no limit)"),
        knob<&engine_options::dense_size_budget>("dense_size_budget", 0, LLONG_MAX,
                                                 "bitset nodes for a class's size before the exact solver takes it "
                                                 "(0: no limit)"),
        rule_knob<&engine_options::rules, &reduction_rules::degree>("reduce_degree",
                                                                    "reduction: degree 0, 1, and 2 in a triangle"),
        rule_knob<&engine_options::rules, &reduction_rules::fold>("reduce_fold", "reduction: folding degree 2"),
        rule_knob<&engine_options::rules, &reduction_rules::domination>("reduce_domination", "reduction: domination"),
        knob<&engine_options::bipartite>("bipartite", 0, 1, "bipartite components by a matching", "off,on"),
        knob<&engine_options::dense_vertices>("dense_vertices", 0, INT_MAX,
                                              "components of at most this many vertices go to the bitset search"),
        knob<&engine_options::dense_degree>("dense_degree", 0, INT_MAX,
                                            "... and those of this average degree or more, up to dense_limit"),
        knob<&engine_options::dense_limit>("dense_limit", 0, INT_MAX,
                                           "the most vertices a component given to the bitset search by degree has"),
        knob<&engine_options::lp_vertices>("lp_vertices", 0, INT_MAX, "the fewest vertices a clique LP is tried on"),
        knob<&engine_options::lp_max_vertices>("lp_max_vertices", 0, INT_MAX,
                                               "the most vertices a clique LP is tried on"),
        knob<&engine_options::lp_after_nodes>("lp_after_nodes", 0, LLONG_MAX,
                                              "bitset nodes before a question gets the clique LP (0: at once)"),
        knob<&engine_options::lp_branch>("lp_branch", static_cast<long long>(lp_branch_rule::never),
                                         static_cast<long long>(lp_branch_rule::always),
                                         "a branch and bound on that LP before its fixing", "never,measured,always"),
        knob<&engine_options::lp_branch_nodes>("lp_branch_nodes", 1, LLONG_MAX, "... the nodes it may take"),
        knob<&engine_options::local_search_steps>("local_search_steps", 0, LLONG_MAX,
                                                  "local-search perturbations before a clique LP"),
        knob<&engine_options::question_local_search_steps>("question_local_search_steps", 0, LLONG_MAX,
                                                           "... in the reduction log's questions once they are cheap"),
        knob<&engine_options::question_cheap_nodes>("question_cheap_nodes", 0, LLONG_MAX,
                                                    "... cheap: fewer search nodes each than this, on average"),
        knob<&engine_options::question_cheap_after>("question_cheap_after", 0, LLONG_MAX,
                                                    "... over the class's questions once there are this many"),
        knob<&engine_options::question_cover_memory>(
            "question_cover_memory", 0, 1, "... start their fractional covers where the last question's ended",
            "off,on"),
        knob<&engine_options::part_local_search_steps>(
            "part_local_search_steps", 0, 1000000, "... per vertex, at most, in a part a branch and reduce falls into"),
        knob<&engine_options::branch_reduce>(
            "branch_reduce", 0, 1, "branch and reduce on one dynamic graph, or the older branching", "off,on"),
        rule_knob<&engine_options::branch_reduce_rules, &branch_rules::degree>("branch_degree",
                                                                               "branch and reduce: degree 0 and 1"),
        rule_knob<&engine_options::branch_reduce_rules, &branch_rules::dominance>("branch_dominance",
                                                                                  "branch and reduce: dominance"),
        rule_knob<&engine_options::branch_reduce_rules, &branch_rules::fold>("branch_fold",
                                                                             "branch and reduce: folding degree 2"),
        rule_knob<&engine_options::branch_reduce_rules, &branch_rules::twin>("branch_twin",
                                                                             "branch and reduce: twins of degree 3"),
        rule_knob<&engine_options::branch_reduce_rules, &branch_rules::funnel>("branch_funnel",
                                                                               "branch and reduce: funnels"),
        knob<&engine_options::funnel_triangle_percent>(
            "funnel_triangle_percent", 0, 100,
            "... and on kernels with fewer than this % of sampled vertices in triangles (0: never)"),
        rule_knob<&engine_options::branch_reduce_rules, &branch_rules::desk>("branch_desk", "branch and reduce: desks"),
        rule_knob<&engine_options::branch_reduce_rules, &branch_rules::unconfined>(
            "branch_unconfined", "branch and reduce: unconfined vertices"),
        rule_knob<&engine_options::branch_reduce_rules, &branch_rules::lp>(
            "branch_lp", "branch and reduce: the LP relaxation's crown"),
        knob<&engine_options::branch_satellites>(
            "branch_satellites", 0, 1, "branch and reduce: satellites join with the branching vertex", "off,on"),
        knob<&engine_options::branch_dense_vertices>("branch_dense_vertices", 0, 4096,
                                                     "the most vertices of a kernel handed whole to the bitset search"),
        knob<&engine_options::branch_dense_gap_percent>("branch_dense_gap_percent", 0, 100,
                                                        "... when its clique cover is within this % of a found set"),
        knob<&engine_options::branch_cover_min_vertices>(
            "branch_cover_min_vertices", 0, INT_MAX, "the fewest kernel vertices that try a fractional clique cover"),
        knob<&engine_options::branch_cover_vertices>("branch_cover_vertices", 0, INT_MAX,
                                                     "the most kernel vertices that try a fractional clique cover"),
        knob<&engine_options::branch_cover_steps>("branch_cover_steps", 1, 1000000,
                                                  "... the subgradient steps it takes at each node"),
        knob<&engine_options::branch_cover_gap_percent>("branch_cover_gap_percent", 0, 100,
                                                        "... when within this % of a found set, on the kernel"),
        knob<&engine_options::cover_odd_cycles>("cover_odd_cycles", 0, 31,
                                                "... the longest odd cycle it adds to its cliques (below 5: none)"),
        knob<&engine_options::branch_cover_cycle_steps>("branch_cover_cycle_steps", 1, 1000000,
                                                        "... the steps at each node when it holds odd cycles"),
        knob<&engine_options::parts_inherit_cover>("parts_inherit_cover", 0, 1,
                                                   "... not in the parts of a search it didn't pay in", "off,on"),
        knob<&engine_options::cover_sat_min_vertices>("cover_sat_min_vertices", 0, INT_MAX,
                                                      "the fewest kernel vertices asked of the clause search whole"),
        knob<&engine_options::cover_sat_gap_percent>("cover_sat_gap_percent", -1, 100,
                                                     "... when its clique partition is within this % of a found set "
                                                     "(-1: never)"),
        knob<&engine_options::cover_sat_conflicts>("cover_sat_conflicts", 0, LLONG_MAX,
                                                   "... the conflicts that search may take (0: no limit)"),
        knob<&engine_options::cover_sat_unmet>("cover_sat_unmet", 0, 1000,
                                               "... and the most cliques a set asked of it may leave unmet"),
        knob<&engine_options::class_sat_gap_percent>("class_sat_gap_percent", -1, 100,
                                                     "a class's graph asked of the clause search whole when its "
                                                     "clique partition is within this % of a greedy set (-1: never)"),
        knob<&engine_options::class_sat_conflicts>("class_sat_conflicts", 0, LLONG_MAX,
                                                   "... the conflicts that search may take (0: no limit)"),
        knob<&engine_options::class_sat_unmet>("class_sat_unmet", 0, 1000,
                                               "... and the most cliques its sets may leave unmet, asked downwards"),
        knob<&engine_options::class_sat_alone_percent>("class_sat_alone_percent", 0, 100,
                                                       "... when at most this % of its cliques are single vertices"),
        knob<&engine_options::class_sat_triangle_percent>(
            "class_sat_triangle_percent", 0, 100, "... when at least this % of sampled vertices are in triangles"),
        knob<&engine_options::reduction_log>("reduction_log", 0, 1,
                                             "tie-break decisions of loose components on a reduction log", "off,on"),
        knob<&engine_options::reduction_log_vertices>("reduction_log_vertices", 0, INT_MAX,
                                                      "the fewest loose candidates a class needs for the log"),
        knob<&engine_options::log_whole_vertices>(
            "log_whole_vertices", 0, INT_MAX,
            "... components this large kept whole after a deletion if still connected"),
        knob<&engine_options::cover_walk_kernel>("cover_walk_kernel", -1, INT_MAX,
                                                 "the fewest kernel vertices walked by clauses (0: all; -1: never)"),
        knob<&engine_options::cover_walk_exchanges>("cover_walk_exchanges", -1, 16,
                                                    "the longest exchange chain a walked question tries (-1: none)"),
        knob<&engine_options::cover_walk_plain_conflicts>(
            "cover_walk_plain_conflicts", 0, LLONG_MAX,
            "conflicts a walked question may take on the whole walk before a window (0: windows only)"),
        knob<&engine_options::cover_walk_window>("cover_walk_window", 1, INT_MAX,
                                                 "the fewest vertices a walk's clause search keeps uneliminated"),
        knob<&engine_options::cover_walk_unmet>("cover_walk_unmet", 0, INT_MAX,
                                                "the most cliques of a walked cover its largest sets may miss"),
        knob<&engine_options::cover_walk_unmet_after_nodes>(
            "cover_walk_unmet_after_nodes", 0, LLONG_MAX,
            "search nodes a log question takes on average before covers with cliques unmet are walked"),
        knob<&engine_options::clique_order>("clique_order", static_cast<long long>(clique_order_rule::never),
                                            static_cast<long long>(clique_order_rule::always),
                                            "bitset positions clique by clique: never, by the measured rule, always",
                                            "never,measured,always"),
        knob<&engine_options::order_trial_nodes>("order_trial_nodes", 0, LLONG_MAX,
                                                 "bitset size-search nodes before its order is weighed again "
                                                 "(0: never)"),
        knob<&engine_options::order_trial_dives>("order_trial_dives", 1, 1000000,
                                                 "... the random paths each order's estimate takes"),
        knob<&engine_options::incremental_bound_after>("incremental_bound_after", 0, LLONG_MAX,
                                                       "the engine's bitset nodes before the incremental MaxSAT bound"),
        knob<&engine_options::threads>("threads", 0, 1024, "threads a search may use (0: the process's count)"),
        knob<&engine_options::parallel_min_vertices>("parallel_min_vertices", 0, INT_MAX,
                                                     "the fewest vertices a search shares out across threads"),
        knob<&engine_options::parallel_trial_nodes>("parallel_trial_nodes", 0, LLONG_MAX,
                                                    "bitset nodes alone (divided by a row's words) before sharing out"),
        knob<&engine_options::parallel_trial_microseconds>(
            "parallel_trial_microseconds", 0, 3600000000LL,
            "... or microseconds alone, whichever ends first (0: no cap)"),
        knob<&engine_options::hand_over_every_node>(
            "hand_over_every_node", 0, 1, "searches shared out hand work over at every node, not on demand", "off,on"),
        knob<&engine_options::speculate_questions>(
            "speculate_questions", static_cast<long long>(speculation_rule::never),
            static_cast<long long>(speculation_rule::always),
            "tie-break questions answered on another thread while it goes on as if no", "never,threads,always"),
        knob<&engine_options::speculation_min_decisions>(
            "speculation_min_decisions", 0, LLONG_MAX,
            "... the decisions taken past one before looking for its answer"),
        knob<&engine_options::speculation_min_vertices>(
            "speculation_min_vertices", 0, INT_MAX,
            "... the fewest vertices a question's component has to be set aside"),
        knob<&engine_options::speculation_searches>(
            "speculation_searches", 0, INT_MAX,
            "... the searches answering them beside the walk, at most (0: one per thread but the walk's)"),
    };
    return table;
}

// Looks a knob up by its exact name. The result points into the shared table, so the caller must
// not free it; null means that no knob has this name.
const engine_option *find_engine_option(const std::string &name)
{
    // A linear scan, in table order: if two entries ever shared a name, the later one could not be
    // reached by name.
    for (const engine_option &o : engine_option_table())
        if (name == o.name)
            return &o;
    return nullptr;
}

// Sets one knob from text, given as a label or a decimal number. On failure it returns false with
// the reason in error and leaves options as they were, since the setter runs only after the checks
// have passed. On success error is not touched, so a caller should go by the result and not by
// whether error is empty.
bool set_engine_option(engine_options &options, const std::string &name, const std::string &value, std::string &error)
{
    const engine_option *o = find_engine_option(name);
    if (o == nullptr) {
        error = "no knob named " + name;
        return false;
    }
    // Labels are tried first and numbers second, so a labelled knob takes either form: "on" and
    // "1" have the same effect.
    long long number = label_value(o->labels, value);
    // Label positions are never negative, so a negative result can only mean that no label
    // matched. It is not yet a failure: a text of "-1" comes through here as well and is parsed
    // below.
    if (number < 0) {
        char *end = nullptr;
        // strtoll sets errno on overflow but doesn't clear it on success, so an ERANGE left by
        // some earlier call would make a good number look out of range.
        errno = 0;
        // Base 10 is fixed, so "010" is ten and "0x10" stops at the x and is refused. Leading
        // blanks and a sign are accepted, as strtoll skips or reads them.
        number = std::strtoll(value.c_str(), &end, 10);
        // Each test catches what the others miss. An empty text leaves end on the terminator and
        // would pass as 0; "12k" stops at the k; and a number too big for long long comes back as
        // LLONG_MAX, which a knob whose max is LLONG_MAX would otherwise accept.
        if (value.empty() || *end != '\0' || errno == ERANGE) {
            // The labels are named only when the knob has some. The explicit std::string gives
            // both arms of the conditional a type they can share, as adding two C strings would
            // not compile.
            error = name + ": not a whole number" +
                (o->labels != nullptr ? std::string(" nor one of ") + o->labels : "") + ": " + value;
            return false;
        }
    }
    // Both ends are allowed values. The check covers labels as well as numbers, and it is the last
    // one before the setter's unchecked cast. For instance "2000" for threads, whose range is 0 to
    // 1024, stops here.
    if (number < o->min || number > o->max) {
        // Quotes the text as it was given, not the parsed number, so the user finds their own
        // spelling in the message.
        error = name + ": " + value + " is outside " + std::to_string(o->min) + ".." + std::to_string(o->max);
        return false;
    }
    // The only place where options changes. The setter came with the table entry, so a new knob
    // needs an entry there and no code here.
    o->set(options, number);
    return true;
}
