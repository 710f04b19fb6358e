// Fits the simulated logs of generate.mjs with our trainer and compares with the reference fit:
// wall time on all cores and on one, the reference's time, and the log loss of both parameter
// sets on the held-out cards. Prepare the logs once:
//
//   cd bench/fit && npm install
//   node generate.mjs --answers 10000 --seed 7 --out out/10k
//   node generate.mjs --answers 100000 --seed 11 --out out/100k
//
// then run build/bench/fit/tessalo_fit_bench [folder ...] (default: out/10k out/100k).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "fit/review_csv.h"
#include "fsrs/loss.h"
#include "fsrs/train.h"
#include "optimize.h"
#include "build_paths.h"

namespace tessalo {
namespace {

using core::fsrs::Parameters;

// The median time of the repeats and the parameters of the last repeat that trained, or all zeros
// if none did.
struct Run {
  double milliseconds = 0;
  Parameters parameters{};
};

// The median of `repeats` fits on `threads` threads.
Run fit(const core::ReviewLog& log, const core::SchedulerConfig& config, std::size_t threads,
        int repeats) {
  std::vector<double> times;
  Run run;
  for (int i = 0; i < repeats; ++i) {
    const auto started = std::chrono::steady_clock::now();
    // compare passes 0 for the all-cores run and 1 for the single-core run; the count goes
    // straight to core::fsrs::train.
    auto outcome = core::optimize::train(log, config, [threads](auto items, auto card_numbers) {
      return core::fsrs::train(items, card_numbers, {.threads = threads});
    });
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count());
    // A failed training is only reported: its time still counts toward the median, and run keeps
    // the parameters of an earlier repeat.
    if (auto* trained = std::get_if<core::optimize::Training>(&outcome)) {
      std::copy(trained->parameters.begin(), trained->parameters.end(), run.parameters.begin());
    } else {
      std::fprintf(stderr, "our fit did not train\n");
    }
  }
  std::sort(times.begin(), times.end());
  // With 5 sorted times, index 5 / 2 = 2 is the middle one; with an even count it picks the upper
  // of the two middle times.
  run.milliseconds = times[times.size() / 2];
  return run;
}

bool compare(const std::string& folder) {
  const std::string base = std::string(tessalo_fit_dir) + "/" + folder;
  std::ifstream reference_file(base + "/reference.json");
  auto train_log = testing::read_review_csv(base + "/train.csv");
  auto held_out_log = testing::read_review_csv(base + "/heldout.csv");
  // If any of the three files is missing, this folder counts as failed and main returns 1.
  if (!reference_file || !train_log || !held_out_log) {
    std::fprintf(stderr, "%s: no simulated log; see the comment at the top of fit_bench.cpp\n",
                 base.c_str());
    return false;
  }
  const auto reference = nlohmann::json::parse(reference_file);
  core::SchedulerConfig config;
  config.day_start_offset_min = reference.at("day_start_offset_min").get<std::int64_t>();
  Parameters reference_parameters{};
  const auto listed = reference.at("reference_parameters").get<std::vector<float>>();
  // Copies exactly as many values as Parameters holds, so the list must have at least that many.
  std::copy_n(listed.begin(), reference_parameters.size(), reference_parameters.begin());
  const double reference_ms = reference.at("reference_wall_ms").get<double>();

  const Run all_cores = fit(*train_log, config, 0, 5);
  const Run one_core = fit(*train_log, config, 1, 3);
  // The held-out items use the same config, so both parameter sets are scored on identical items.
  const auto held_out = core::optimize::training_set(*held_out_log, config).items;
  const double ours = core::fsrs::mean_log_loss(all_cores.parameters, held_out);
  const double theirs = core::fsrs::mean_log_loss(reference_parameters, held_out);
  Parameters true_parameters{};
  const auto truth = reference.at("true_parameters").get<std::vector<float>>();
  std::copy_n(truth.begin(), true_parameters.size(), true_parameters.begin());

  std::printf("%s: %zu answers to fit, %zu held-out answers\n", folder.c_str(), train_log->len(),
              held_out_log->len());
  std::printf("  ours, %u cores   %9.1f ms\n", std::thread::hardware_concurrency(),
              all_cores.milliseconds);
  std::printf("  ours, 1 core     %9.1f ms\n", one_core.milliseconds);
  std::printf("  reference        %9.1f ms\n", reference_ms);
  std::printf("  time ratio       %9.3f (ours on all cores / reference)\n",
              all_cores.milliseconds / reference_ms);
  std::printf("  held-out log loss: ours %.5f, reference %.5f (%+.3f %%)\n", ours, theirs,
              (ours / theirs - 1) * 100);
  std::printf("  (for scale: the simulated learner's own parameters %.5f, the defaults %.5f)\n",
              core::fsrs::mean_log_loss(true_parameters, held_out),
              core::fsrs::mean_log_loss(core::fsrs::default_parameter_values, held_out));
  // An exact comparison of the arrays, so any difference in a single float prints NO.
  std::printf("  same parameters on 1 core and on all: %s\n",
              all_cores.parameters == one_core.parameters ? "yes" : "NO");
  return true;
}

}  // namespace
}  // namespace tessalo

int main(int argc, char** argv) {
  std::vector<std::string> folders(argv + 1, argv + argc);
  if (folders.empty()) folders = {"out/10k", "out/100k"};
  bool all = true;
  // compare comes first so that every folder still runs after a failure; with all first, && would
  // skip the rest.
  for (const auto& folder : folders) all = tessalo::compare(folder) && all;
  return all ? 0 : 1;
}
