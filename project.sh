#!/bin/sh
# Builds, runs and tests the gauge modules and the stand-in panel host.
#
#   ./project.sh main    install what the main job needs, build the host and the DLLs, run it
#   ./project.sh test    install what is missing, build every preset, run every test
#   ./project.sh bench   install what is missing, build native and win32, run the benchmarks
#   ./project.sh references   build the native preset, draw the render tests' reference pictures
#   ./project.sh deps | build | dist | fuzz   the single steps (fuzz [SECONDS]: the fuzz targets)
set -eu
cd "$(dirname "$0")"

# The presets the tests build and run; the main job builds parts of two of them (build_main).
test_presets="native sanitize win32 win64"
# What the main job needs; then what only the tests, the benchmarks and the fuzzing need.
main_packages="cmake ninja-build g++ pkg-config g++-mingw-w64-i686 libcairo2-dev
libfontconfig1-dev fonts-liberation fonts-dseg fonts-dejavu-core libelf-dev nlohmann-json3-dev
libcli11-dev libcpp-httplib-dev libwebp-dev libunicorn-dev libpng-dev"
test_packages="g++-mingw-w64-x86-64 wine64 python3-pefile googletest libgtest-dev clang
libclang-rt-14-dev libbenchmark-dev chromium"

say() { printf '\n== %s\n' "$*"; }

# deps [main]: installs what is missing of the main job's packages, or of every package.
deps() {
    packages=$main_packages
    [ "${1:-}" = main ] || packages="$packages $test_packages"
    missing=""
    for package in $packages; do
        dpkg -s "$package" >/dev/null 2>&1 || missing="$missing $package"
    done
    if [ "${1:-}" != main ]; then
        # Node and npm drive the browser test; a machine that has them from elsewhere keeps
        # its own.
        command -v node >/dev/null 2>&1 || missing="$missing nodejs"
        command -v npm >/dev/null 2>&1 || missing="$missing npm"
    fi
    if [ -n "$missing" ]; then
        say "installing:$missing"
        sudo_cmd=""
        [ "$(id -u)" -eq 0 ] || sudo_cmd=sudo
        $sudo_cmd apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq $missing
    fi
    [ "${1:-}" != main ] || return 0
    # playwright-core, as package-lock.json pins it; it drives the system's Chromium and
    # downloads no browser of its own.
    say "installing the browser test's npm packages"
    npm ci --no-audit --no-fund --loglevel=error
}

# build PRESET...: the presets, each with its tests.
build() {
    for preset in "$@"; do
        say "building $preset"
        cmake --preset "$preset" -DQX_TESTS=ON >/dev/null
        cmake --build --preset "$preset"
    done
}

# What the main job runs, without any test: the stand-in host of the native preset (the traces
# and previews are of the DLLs, on its emulator) and the 32-bit DLLs of the win32 preset.
build_main() {
    say "building the stand-in host (native)"
    cmake --preset native -DQX_TESTS=OFF >/dev/null
    cmake --build --preset native --target panelhost
    say "building the 32-bit DLLs (win32)"
    cmake --preset win32 -DQX_TESTS=OFF >/dev/null
    cmake --build --preset win32
}

dist() {
    say "main job: the 32-bit gauge modules in dist/"
    mkdir -p dist
    for dll in build/win32/gauges/*/*.dll; do
        cp "$dll" dist/
        echo "dist/$(basename "$dll")"
    done
    # The traces and previews are of the DLLs in dist/, which the stand-in host runs on its
    # emulator.
    say "each gauge's DLL through the stand-in host"
    for module in dist/*.dll; do
        gauge=$(basename "$module" .dll)
        scenario="gauges/$gauge/scenarios/default.scn"
        set -- --frames 3
        [ -f "$scenario" ] && set -- --scenario "$scenario"
        build/native/host/panelhost run "$module" "$@" --output "dist/$gauge.trace.jsonl"
        echo "dist/$gauge.trace.jsonl: $(wc -l <"dist/$gauge.trace.jsonl") trace lines"
    done
    say "previews of the DLLs in dist/previews/"
    scripts/previews --modules dist build/native dist/previews
}

# The benchmarks of the optimised native build: build/bench.json (Google Benchmark's JSON, three
# repetitions of each) and build/bench.md (its tables, as in docs/performance.md).
bench() {
    say "building native, and the DLLs the benchmarks run on the emulator"
    cmake --preset native >/dev/null
    cmake --build --preset native --target gauge_bench
    cmake --preset win32 >/dev/null
    cmake --build --preset win32
    say "benchmarks (a few minutes)"
    build/native/bench/gauge_bench --benchmark_repetitions=3 \
        --benchmark_display_aggregates_only=true \
        --benchmark_out=build/bench.json --benchmark_out_format=json
    scripts/bench-report build/bench.json >build/bench.md
    say "results in build/bench.json, tables in build/bench.md"
}

run_tests() {
    for preset in $test_presets; do
        say "testing $preset"
        ctest --preset "$preset"
    done
    fuzz "${FUZZ_SECONDS:-60}"
}

fuzz() {
    say "fuzzing, ${1:-60} seconds a target"
    scripts/fuzz --seconds "${1:-60}"
}

# The steps run one after the other, not joined by &&: inside an && list the shell ignores
# `set -e`, and a failed build would be followed by tests of whatever was built before.
case "${1:-}" in
main)
    deps main
    build_main
    dist
    ;;
test)
    deps
    build $test_presets fuzz
    run_tests
    ;;
bench)
    deps
    bench
    ;;
references)
    build native
    scripts/references build/native
    ;;
deps) deps ;;
build) build $test_presets fuzz ;;
dist) dist ;;
fuzz) fuzz "${2:-60}" ;;
*)
    sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
