"""Ensembles on a Dask cluster: chunks of members go to the workers, and each worker runs its
chunk in its own process with the model's threads, as ``tesmo.ensemble`` does locally.

    from dask.distributed import Client, LocalCluster
    import tesmo, tesmo.dask
    client = Client(LocalCluster(n_workers=2, threads_per_worker=1))
    result = tesmo.dask.ensemble(site, design, client, stop=1462, outputs=["NEP"])

The site (with its drivers) is sent to each worker once; the workers need the ``tesmo``
package importable, as on the client.
"""

from __future__ import annotations

import math

from . import ensembles, runs


def _run_chunk(site, chunk, start, stop, outputs, options, jobs):
    outcomes = ensembles.run_members(site, chunk, start, stop, outputs, options, jobs)
    return outcomes


def ensemble(site, design, client, start=1, stop=None, outputs=None, *, chunk_size=None,
             jobs=1, index=None, **options):
    """``tesmo.ensemble`` on the workers of a Dask ``client``.

    The members are sent in chunks of ``chunk_size`` (by default about four chunks per
    worker thread), each chunk a task that runs its members in the worker's process on
    ``jobs`` threads. The result, member order, failures and warnings are those of
    ``tesmo.ensemble`` with the same arguments, value for value. Options are checked here
    before anything is sent.
    """
    design = ensembles.design_frame(design)
    runs.make_options("ensemble", start, stop, options)  # refuse bad options before sending
    symbols = runs.chosen_symbols(runs.output_list(outputs))
    members = list(design.index)
    if chunk_size is None:
        threads = max(1, sum(client.nthreads().values()))
        chunk_size = max(1, math.ceil(len(design) / (4 * threads)))
    if int(chunk_size) < 1:
        raise ValueError("chunk_size: 1 or more")
    chunk_size = int(chunk_size)
    outcomes = []
    if len(design):
        [remote_site] = client.scatter([site], broadcast=True)
        futures = [client.submit(_run_chunk, remote_site, design.iloc[i:i + chunk_size], start,
                                 stop, outputs, options, jobs, pure=False)
                   for i in range(0, len(design), chunk_size)]
        try:
            for part in client.gather(futures):
                outcomes.extend(part)
        except BaseException:
            client.cancel(futures)
            raise
    return ensembles.combine(outcomes, members, symbols, site.origin, index)
