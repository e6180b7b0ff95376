// Runs every benchmark, then reports each frame benchmark as a ratio to the
// bare frame (clear, field blit, upload preparation) and what that means in
// frames per second on this machine.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions the median stands for the benchmark: this
            // machine's memory bandwidth varies from run to run.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                medians_[run.run_name.function_name] = run.real_accumulated_time / static_cast<double>(run.iterations);
                continue;
            }
            if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
            // Seconds per iteration, whatever unit the benchmark displays in.
            seconds_[run.run_name.function_name] = run.real_accumulated_time / static_cast<double>(run.iterations);
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [name, seconds] : medians_) seconds_[name] = seconds;
        auto bare = seconds_.find("BM_BareFrame");
        if (bare == seconds_.end()) return;
        std::printf("\n%-34s %10s %8s %12s\n", "frame", "time", "ratio", "frames/s");
        for (const auto& [name, seconds] : seconds_) {
            if (name.rfind("BM_BareFrame", 0) != 0 && name.rfind("BM_Frame", 0) != 0) continue;
            std::printf("%-34s %8.3f ms %8.2f %12.0f\n", name.c_str(), seconds * 1e3, seconds / bare->second,
                        1.0 / seconds);
        }
        auto start = seconds_.find("BM_StartUp");
        if (start != seconds_.end()) {
            std::printf("%-34s %8.1f ms\n", "start-up to first frame", start->second * 1e3);
        }
    }

private:
    std::map<std::string, double> seconds_;
    std::map<std::string, double> medians_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
