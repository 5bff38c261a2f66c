// What every benchmark here shares: each case runs beside its floor (the least work that could
// do the same job) in the same iterations, so a busy machine slows both alike and the ratio
// stays meaningful. Reported per case: Time (the case's wall time, mean), floor_ms (the
// floor's median wall time), x_floor (the case's median wall time over the floor's), cpu_ms
// (the case's median CPU time) and x_cpu (the same ratio in CPU time, steadier on a busy
// machine when neither side waits for the disk).
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace bench {

struct Elapsed {
  double wall_s;
  double cpu_s;  // this thread's CPU time
};

inline double thread_cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

template <class F>
Elapsed timed(F&& f) {
  const double cpu0 = thread_cpu_seconds();
  const auto t0 = std::chrono::steady_clock::now();
  f();
  const auto t1 = std::chrono::steady_clock::now();
  return {std::chrono::duration<double>(t1 - t0).count(), thread_cpu_seconds() - cpu0};
}

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
  std::nth_element(v.begin(), mid, v.end());
  return *mid;
}

inline void nothing() {}

// One benchmark loop: per iteration, prepare and time the floor, then prepare and time the case.
// Preparation is never timed. Register the benchmark with UseManualTime().
template <class FloorPrepare, class Floor, class CasePrepare, class Case>
void run_beside_floor(benchmark::State& state, FloorPrepare floor_prepare, Floor floor,
                      CasePrepare case_prepare, Case op) {
  std::vector<double> floors, floor_cpus, cases, cpus;
  for (auto _ : state) {
    floor_prepare();
    const Elapsed f = timed(floor);
    floors.push_back(f.wall_s);
    floor_cpus.push_back(f.cpu_s);
    case_prepare();
    const Elapsed e = timed(op);
    cases.push_back(e.wall_s);
    cpus.push_back(e.cpu_s);
    state.SetIterationTime(e.wall_s);
  }
  const double f = median(floors), fc = median(floor_cpus), c = median(cpus);
  state.counters["floor_ms"] = f * 1e3;
  state.counters["x_floor"] = f > 0 ? median(cases) / f : 0;
  state.counters["cpu_ms"] = c * 1e3;
  state.counters["x_cpu"] = fc > 0 ? c / fc : 0;
}

// The report goes to the real standard output while the code under test writes its console
// lines (start lines, debug listings) to /dev/null. Create it first thing in main, so set-up
// lines are silenced too, then run the registered benchmarks through it.
class Report {
 public:
  Report();
  ~Report();
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  int run(int argc, char** argv);

 private:
  int report_fd_ = -1;
};

// Registers a case that reports its own times (run_beside_floor), in milliseconds, run a fixed
// number of times so every case and its floor see the same iterations.
void add_case(const std::string& name, std::function<void(benchmark::State&)> run, int iterations);

}  // namespace bench
