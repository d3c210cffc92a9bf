// "Index Data Files": every table's reindex program in a fixed order, the refresh of the
// usage rows and the sweep of work files.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/table_registry.h"

namespace tb::frame {

struct AppContext;

inline constexpr const char* kIndexingCompleted = "Indexing completed";

using IndexProgram = std::function<void(const ReindexEnv& env)>;

struct IndexStep {
    std::string name;      // the table (or the program) the step runs
    IndexProgram program;  // set for the steps that are not a table's reindex
};

// A step that is a program of a subsystem (the refresh of the usage rows), at its place
// in the run among the tables' (TableDef::indexStep). A name registered already, or a step
// a table or another program holds, throws std::logic_error.
void addIndexProgram(std::string name, int step, IndexProgram program);

// The program at step; empty when none is.
std::string indexProgramAt(int step);

// The steps in the order they run: the registered tables with a place in the run and the
// registered programs, by their places, and last the sweep of work files.
std::vector<IndexStep> indexSteps();

// A table the run could not index, with the reason.
struct IndexRefusal {
    std::string table;
    std::string reason;
};

// Runs every step. Returns the tables refused (in use elsewhere, damaged) and the work
// files the sweep had to leave.
std::vector<IndexRefusal> runIndexSteps(const ReindexEnv& env);

// The whole program: the run, then "Indexing completed" (or the list of tables left
// unindexed) and ALT+S into the keyboard buffer.
void nqxbidx(const ReindexEnv& env);
void nqxbidx(AppContext& app);

}  // namespace tb::frame
