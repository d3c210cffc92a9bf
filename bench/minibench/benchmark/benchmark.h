// The part of Google Benchmark's interface the benchmarks here use, for builds that
// cannot have the library (the Windows build): each benchmark runs its fixed number of
// iterations once, timed by the wall clock, and prints its time and counters.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace benchmark {

// Accepted so that calls to Unit compile; run() prints milliseconds whatever was asked for.
enum TimeUnit { kNanosecond, kMicrosecond, kMillisecond, kSecond };

class Counter {
  public:
    enum Flags { kDefaults = 0, kIsRate = 1 };
    // The implicit conversion from double lets a benchmark write counters["points"] = double(n),
    // and the default value lets the map create a missing entry.
    Counter(double v = 0, Flags f = kDefaults) : value(v), flags(f) {}
    double value;
    Flags flags;
};

class State {
  public:
    struct [[maybe_unused]] Value {};
    struct Iterator {
        State* s;
        uint64_t left;
        // The operand is ignored: the loop ends when left reaches 0 or the benchmark has failed,
        // and that last comparison also stops the clock. With 3 iterations the body runs at left =
        // 3, 2 and 1.
        bool operator!=(const Iterator&) const {
            if (left > 0 && !s->failed) return true;
            s->stop();
            return false;
        }
        void operator++() { --left; }
        Value operator*() const { return {}; }
    };

    State(std::vector<int64_t> args, uint64_t iters) : args_(std::move(args)), iters_(iters) {}
    // The clock starts here, so whatever a benchmark does before its loop is not timed.
    Iterator begin() {
        start_ = std::chrono::steady_clock::now();
        return {this, iters_};
    }
    Iterator end() { return {this, 0}; }
    // Throws std::out_of_range when the benchmark was registered without that argument.
    int64_t range(size_t i = 0) const { return args_.at(i); }
    uint64_t iterations() const { return iters_; }
    void SetItemsProcessed(int64_t) {}
    // Only sets the flag. The current pass runs to its end unless the caller leaves it, and the
    // next comparison ends the loop; called after the loop, it just adds the error to the printed
    // line.
    void SkipWithError(const char* why) {
        failed = true;
        error = why;
    }
    double seconds() const { return seconds_; }

    std::map<std::string, Counter> counters;
    bool failed = false;
    std::string error;

  private:
    void stop() {
        // Keeps the time of the first stop if the iterator is compared again.
        if (stopped_) return;
        stopped_ = true;
        seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
    std::vector<int64_t> args_;
    uint64_t iters_;
    std::chrono::steady_clock::time_point start_;
    double seconds_ = 0;
    bool stopped_ = false;
};

namespace internal {

class Benchmark {
  public:
    Benchmark(const char* name, void (*fn)(State&)) : name_(name), fn_(fn) {}
    Benchmark* Arg(int64_t a) {
        args_.push_back(a);
        return this;
    }
    Benchmark* ArgName(const char* n) {
        argName_ = n;
        return this;
    }
    Benchmark* Iterations(uint64_t n) {
        iters_ = n;
        return this;
    }
    Benchmark* UseRealTime() { return this; }
    Benchmark* Unit(TimeUnit) { return this; }

    void run() const {
        std::vector<int64_t> runs = args_;
        // -1 marks a run without an argument, so values given to Arg must not be negative.
        if (runs.empty()) runs.push_back(-1);
        for (int64_t a : runs) {
            std::string name = name_;
            // Gives names such as BM_AllSignPoints/signs:50000, or without the "signs:" when no
            // ArgName was set.
            if (a >= 0) name += "/" + (argName_.empty() ? "" : argName_ + ":") + std::to_string(a);
            State st(a >= 0 ? std::vector<int64_t>{a} : std::vector<int64_t>{}, iters_);
            fn_(st);
            std::printf("%-34s %12.1f ms", name.c_str(), st.seconds() * 1000);
            for (const auto& [k, c] : st.counters) {
                // A rate is divided by the measured seconds: 1500 over 2 s prints as 750. With no
                // time measured the plain value is printed.
                double v = c.flags & Counter::kIsRate && st.seconds() > 0 ? c.value / st.seconds()
                                                                          : c.value;
                std::printf("  %s=%.4g", k.c_str(), v);
            }
            if (st.failed) std::printf("  ERROR: %s", st.error.c_str());
            std::printf("\n");
            std::fflush(stdout);
        }
    }

  private:
    std::string name_;
    void (*fn_)(State&);
    std::vector<int64_t> args_;
    std::string argName_;
    uint64_t iters_ = 1;
};

// A static inside the function exists by the first registration, which happens during static
// initialisation, before main.
inline std::vector<Benchmark*>& all() {
    static std::vector<Benchmark*> v;
    return v;
}

inline Benchmark* add(const char* name, void (*fn)(State&)) {
    // Allocated singly and not deleted, so the pointers held by the registering variables stay
    // valid as the vector grows.
    all().push_back(new Benchmark(name, fn));
    return all().back();
}

}  // namespace internal

template <class T>
inline void DoNotOptimize(T const& v) {
    // Empty assembly that names v as an input and memory as changed, so the compiler must really
    // produce the value.
    asm volatile("" : : "r,m"(v) : "memory");
}

inline void Initialize(int*, char**) {}
inline void RunSpecifiedBenchmarks() {
    for (auto* b : internal::all()) b->run();
}
inline void Shutdown() {}

}  // namespace benchmark

// The second level makes __LINE__ expand before it is pasted, giving each registration its own
// variable name; two on one line would clash.
#define TB_MINIBENCH_CAT2(a, b) a##b
#define TB_MINIBENCH_CAT(a, b) TB_MINIBENCH_CAT2(a, b)
#define BENCHMARK(fn)                                                           \
    [[maybe_unused]] static ::benchmark::internal::Benchmark* TB_MINIBENCH_CAT( \
        tbMinibench_, __LINE__) = ::benchmark::internal::add(#fn, fn)
#define BENCHMARK_MAIN()                       \
    int main(int argc, char** argv) {          \
        ::benchmark::Initialize(&argc, argv);  \
        ::benchmark::RunSpecifiedBenchmarks(); \
        ::benchmark::Shutdown();               \
        return 0;                              \
    }
