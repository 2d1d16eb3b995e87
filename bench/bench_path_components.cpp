// Cost of getPathComponents against the standard ways of splitting the same text:
// std::filesystem::path for a file path, a bare Boost.URL parse_uri for a URL. Each pair runs
// in the same process, and the Ratio benchmarks time both sides back to back.

#include <vexa/io/filesystem/core/path_components.hpp>

#include <fl/i18n.hpp>

#include "ratio.hpp"

#include <benchmark/benchmark.h>
#include <boost/url/parse.hpp>

#include <filesystem>
#include <string>

namespace {

namespace core = vexa::io::filesystem::core;

const fl::ustring filePath = u"/home/analyst/projects/model/data/run-0042/results.csv";
const fl::ustring url = u"https://data.example.org/series/2026/results.csv?version=3#summary";
const std::string urlBytes = fl::i18n::to_string(url);
// An HTTP folder: its last segment joins the parent, whose text is parsed once more.
const fl::ustring folderUrl = u"https://data.example.org/series/2026/results?version=3#summary";
const std::string folderUrlBytes = fl::i18n::to_string(folderUrl);
// Every component there is: user info, port, query and fragment besides host and path.
const fl::ustring fullUrl =
    u"https://analyst:s3cret@data.example.org:8443/series/2026/results.csv?version=3#summary";
const std::string fullUrlBytes = fl::i18n::to_string(fullUrl);

// One call of each side, so that the loops below and the ratios time the same work.
void splitFileOurs() {
    benchmark::DoNotOptimize(core::getPathComponents(filePath, false, core::FileSystemType::Unix));
}

void splitFileStd() {
    const std::filesystem::path path(filePath);
    auto parent = path.parent_path();
    auto name = path.filename();
    auto extension = path.extension();
    benchmark::DoNotOptimize(parent);
    benchmark::DoNotOptimize(name);
    benchmark::DoNotOptimize(extension);
}

void splitUrlOurs() {
    benchmark::DoNotOptimize(core::getPathComponents(url, true, core::FileSystemType::UrlAsUnix));
}

void parseUrlBare() {
    benchmark::DoNotOptimize(boost::urls::parse_uri(urlBytes));
}

void BM_PathComponentsFile(benchmark::State& state) {
    for (auto _ : state)
        splitFileOurs();
}
BENCHMARK(BM_PathComponentsFile);

void BM_StdFilesystemSplit(benchmark::State& state) {
    for (auto _ : state)
        splitFileStd();
}
BENCHMARK(BM_StdFilesystemSplit);

void BM_PathComponentsUrl(benchmark::State& state) {
    for (auto _ : state)
        splitUrlOurs();
}
BENCHMARK(BM_PathComponentsUrl);

void BM_BoostParseUri(benchmark::State& state) {
    for (auto _ : state)
        parseUrlBare();
}
BENCHMARK(BM_BoostParseUri);

// Goals: file <= 0.1; each URL <= 2.
using vexa::bench::reportRatio;

void BM_RatioFileVsStdFilesystem(benchmark::State& state) {
    reportRatio(state, splitFileOurs, splitFileStd, "std_ns");
}
BENCHMARK(BM_RatioFileVsStdFilesystem)->Iterations(1)->Unit(benchmark::kMillisecond);

// getPathComponents of a URL against parse_uri of the same text: the file URL, the HTTP
// folder URL, and the URL with every component.
void BM_RatioUrlVsParseUri(benchmark::State& state, const fl::ustring* text,
                           const std::string* bytes) {
    reportRatio(
        state,
        [text] {
            benchmark::DoNotOptimize(
                core::getPathComponents(*text, true, core::FileSystemType::UrlAsUnix));
        },
        [bytes] { benchmark::DoNotOptimize(boost::urls::parse_uri(*bytes)); }, "parse_uri_ns");
}
BENCHMARK_CAPTURE(BM_RatioUrlVsParseUri, file, &url, &urlBytes)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RatioUrlVsParseUri, folder, &folderUrl, &folderUrlBytes)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RatioUrlVsParseUri, full, &fullUrl, &fullUrlBytes)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
