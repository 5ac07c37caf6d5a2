"""An ensemble of the example site on a Dask cluster: 24 members varying two parameters by
+-20 % on a Latin hypercube, run on two worker processes, summarised as yearly NEP.

    python3 examples/python/dask_ensemble.py [--scheduler tcp://HOST:8786]

Without --scheduler a LocalCluster with two worker processes is started on this machine; with
it the members go to that cluster (its workers need the package tesmo installed).
"""

import argparse
import pathlib

import numpy as np
import pandas as pd
from dask.distributed import Client, LocalCluster

import tesmo
import tesmo.dask

EXAMPLES = pathlib.Path(__file__).resolve().parents[1]


def latin_hypercube(center, members, spread, seed):
    rng = np.random.default_rng(seed)
    columns = {}
    for symbol, value in center.items():
        strata = (rng.permutation(members) + rng.random(members)) / members
        columns[symbol] = value * (1 - spread + 2 * spread * strata)
    return pd.DataFrame(columns, index=pd.RangeIndex(members, name="member"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--scheduler", help="address of a running Dask scheduler")
    parser.add_argument("--members", type=int, default=24)
    args = parser.parse_args()

    site = tesmo.Site.read(EXAMPLES / "newyork.par", EXAMPLES / "newyork.drr")
    design = latin_hypercube({s: site.parameters[s] for s in ("aNf", "Deltad")}, args.members,
                             0.2, seed=1)
    if args.scheduler:
        with Client(args.scheduler) as client:
            out = tesmo.dask.ensemble(site, design, client, stop=1461, outputs=["NEP"])
    else:
        with LocalCluster(n_workers=2, threads_per_worker=1, dashboard_address=None) as cluster, \
                Client(cluster) as client:
            out = tesmo.dask.ensemble(site, design, client, stop=1461, outputs=["NEP"])

    nep = out["NEP"].groupby([out.index.get_level_values("member"),
                              out.index.get_level_values("date").year]).sum().unstack()
    print(f"yearly NEP ({out.attrs['units']['NEP']}, summed over days) by member:")
    print(design.join(nep).round(2).to_string())
    if out.attrs["failures"]:
        print("failed members:", out.attrs["failures"])


if __name__ == "__main__":
    main()
