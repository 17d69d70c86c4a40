#!/usr/bin/env bash
# fuzz/run.sh SECONDS [TARGET...]: builds the libFuzzer targets with clang and runs each for
# SECONDS, all at once, starting from the seed corpus. New inputs go to fuzz/out/<target>/,
# crashes to fuzz/out/artifacts/. Prints executions and findings per target.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: fuzz/run.sh SECONDS [TARGET...]}
shift || true
source scripts/setup.sh
kx_install_missing clang libclang-rt-14-dev
kx_build fuzz
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=($(cd build-fuzz/fuzz && find . -maxdepth 1 -type f -executable -name 'fuzz_*' -printf '%f\n' | sort))
mkdir -p fuzz/out/artifacts
export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp"
pids=()
for t in "${targets[@]}"; do
    name=${t#fuzz_}
    mkdir -p "fuzz/out/$name"
    ./build-fuzz/fuzz/"$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix=fuzz/out/artifacts/"$name"- "fuzz/out/$name" "fuzz/corpus/$name" \
        >"fuzz/out/$name.log" 2>&1 &
    pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
    wait "${pids[$i]}" || status=1
    t=${targets[$i]}; name=${t#fuzz_}
    runs=$(grep -E '^stat::number_of_executed_units' "fuzz/out/$name.log" | awk '{print $2}')
    found=$(ls fuzz/out/artifacts 2>/dev/null | grep -c "^$name-" || true)
    echo "$t: executions=${runs:-?} findings=$found corpus=$(ls "fuzz/out/$name" | wc -l)"
done
exit $status
