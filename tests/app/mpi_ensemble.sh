#!/bin/sh
# An ensemble and a Morris screening run by two MPI ranks give the same bytes as one process
# on threads. Exits 77 (skipped) where tesmo-cli or mpirun has no MPI.
#   mpi_ensemble.sh TESMO_CLI MPIEXEC EXAMPLES_DIR
set -eu
cli=$1
mpiexec=$2
examples=$3
if [ -z "$mpiexec" ] || [ "$mpiexec" = "NONE" ] || ! command -v "$mpiexec" >/dev/null 2>&1; then
    echo "skipped: no MPI launcher"
    exit 77
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# mpirun refuses root unless told, and two ranks on fewer cores need oversubscription.
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
export OMPI_MCA_rmaps_base_oversubscribe=1
launch="$mpiexec -n 2"
if "$mpiexec" --version 2>/dev/null | grep -qi "open mpi"; then
    launch="$mpiexec --allow-run-as-root --oversubscribe -n 2"
fi

site="--par $examples/newyork.par --drivers $examples/newyork.drr --stop 731"
printf 'mF,aNf,Wr\n40,1.5,200\n0,1.5,200\n45,1.2,180\n38,1.8,150\n50,1.4,220\n42,1.6,190\n' \
    >"$dir/members.csv"

for out in r.csv r.nc; do
    "$cli" ensemble $site --design "$dir/members.csv" --jobs 2 --out "$dir/threads-$out" -q
    $launch "$cli" ensemble $site --design "$dir/members.csv" --jobs 1 --out "$dir/mpi-$out" -q
    cmp "$dir/threads-$out" "$dir/mpi-$out"
    cmp "$dir/threads-r.status.csv" "$dir/mpi-r.status.csv"
done

# Many short members: a rank holds many at a time and asks for them in batches, and rank 0's
# window of results turns over many times.
short="ensemble --par $examples/newyork.par --drivers $examples/newyork.drr --stop 5 \
    --sample lhs --n 600 --free mF --free aNf --seed 3 -q"
"$cli" $short --jobs 2 --out "$dir/threads-short.csv"
$launch "$cli" $short --jobs 1 --out "$dir/mpi-short.csv"
cmp "$dir/threads-short.csv" "$dir/mpi-short.csv"
cmp "$dir/threads-short.status.csv" "$dir/mpi-short.status.csv"

morris="sensitivity --method morris --free mF --free aNf --trajectories 3 --bootstrap 50 \
    --outputs NEP,ET --no-plot -q"
"$cli" $morris $site --jobs 2 --out "$dir/threads"
$launch "$cli" $morris $site --jobs 1 --out "$dir/mpi"
for f in NEP.csv ET.csv runs.csv runs.status.csv; do
    cmp "$dir/threads.$f" "$dir/mpi.$f"
done

# The run really was spread over two ranks.
$launch "$cli" ensemble $site --design "$dir/members.csv" --jobs 1 --out "$dir/x.csv" 2>&1 |
    grep -q "2 MPI ranks"
echo "mpirun -n 2 gives the same files as threads"
