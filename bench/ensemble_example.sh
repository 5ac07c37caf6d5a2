#!/usr/bin/env bash
# The studies of the bundled example at full size, with their wall time and peak memory (not
# part of CI: minutes of work):
#   1. a Sobol analysis of 10 parameters with N = 1024: 12 288 four-year runs (target: at most
#      5 minutes on 2 cores);
#   2. an ensemble of 10 000 members (one year each, results by year to CSV): peak memory
#      (target: at most 100 MB);
#   3. an ensemble of four-year members (MPI_MEMBERS, default 256) on 1 MPI rank and on 2 ranks,
#      one thread each (target: 2 ranks at least 1.8 times as fast), where tesmo-cli is built
#      with MPI. The MPI job's start (about 0.4 s) is in both times, so the members must be many
#      enough that the start does not decide the ratio: 256 four-year members take about 10 s.
#      1 and 2 ranks alternate MPI_REPEATS times (default 3) and the ratio is that of the best
#      times: on a shared machine a neighbour slows a core for minutes at a time, and the best
#      time is the one nearest the machine's own speed.
#
#   bench/ensemble_example.sh [BUILD_DIR]      (default build/release)
#   MPI_ONLY=1 bench/ensemble_example.sh       (the MPI part alone)
#
# The machine's load average is printed with each figure: a shared machine slows all of them.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
cli=$build/src/app/cli/tesmo-cli
[[ -x $cli ]] || { echo "ensemble_example: build $cli first" >&2; exit 2; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
site=(--par examples/newyork.par --drivers examples/newyork.drr)

# Wall seconds and peak resident MB of a command, with the load before it.
# The wall time is left in $wall.
measure() {
    local label=$1
    shift
    local load
    load=$(cut -d' ' -f1 /proc/loadavg)
    /usr/bin/time -f "%e %M" -o "$dir/time" "$@" >/dev/null 2>"$dir/err" ||
        { cat "$dir/err" >&2; exit 1; }
    read -r wall kb <"$dir/time"
    printf '%-58s %8.2f s %7.1f MB   (load %s)\n' "$label" "$wall" "$(echo "$kb / 1024" | bc -l)" \
        "$load"
}

free=()
for p in mF aNf Clmid rm rg gf alphaQ Q10XI beta UNH4max; do free+=(--free "$p"); done

if [[ -z ${MPI_ONLY:-} ]]; then
    measure "sobol, 10 parameters, N = 1024 (12 288 runs), 2 threads" \
        "$cli" sensitivity --method sobol --n 1024 "${free[@]}" "${site[@]}" --jobs 2 \
        --out "$dir/sobol" --no-plot -q
    tail -1 "$dir/err" || true

    measure "ensemble, 10 000 one-year members (LHS), CSV, 2 threads" \
        "$cli" ensemble "${site[@]}" --stop 366 --sample lhs --n 10000 "${free[@]}" --jobs 2 \
        --out "$dir/big.csv" -q
fi

if command -v mpirun >/dev/null && grep -q "^TESMO_MPI:BOOL=ON" "$build/CMakeCache.txt"; then
    export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
    members=${MPI_MEMBERS:-256}
    run=(ensemble "${site[@]}" --sample lhs --n "$members" "${free[@]}" --jobs 1 -q)
    best1= best2=
    for ((i = 1; i <= ${MPI_REPEATS:-3}; ++i)); do
        measure "ensemble, $members four-year members, 1 MPI rank x 1 thread" \
            mpirun --allow-run-as-root --oversubscribe -n 1 "$cli" "${run[@]}" --out "$dir/m1.csv"
        best1=$(echo "$wall ${best1:-$wall}" | awk '{print ($1 < $2) ? $1 : $2}')
        measure "ensemble, $members four-year members, 2 MPI ranks x 1 thread" \
            mpirun --allow-run-as-root --oversubscribe -n 2 "$cli" "${run[@]}" --out "$dir/m2.csv"
        best2=$(echo "$wall ${best2:-$wall}" | awk '{print ($1 < $2) ? $1 : $2}')
        cmp "$dir/m1.csv" "$dir/m2.csv" || { echo "1 and 2 ranks differ" >&2; exit 1; }
    done
    echo "1 and 2 ranks: the same bytes; best times $best1 s and $best2 s:" \
        "$(echo "$best1 / $best2" | bc -l | cut -c1-4) times as fast on 2 ranks"
fi
