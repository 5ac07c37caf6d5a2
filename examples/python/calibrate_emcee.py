"""A Bayesian calibration of two parameters of the example site with emcee, against synthetic
observations: a twin experiment whose true values are known.

    python3 examples/python/calibrate_emcee.py [--walkers 12] [--steps 150] [--threads 2]

The observations are weekly means of daily photosynthesis (Ps) and leaf area (LAI) over 2012,
made by the model itself with its own values of aNf (photosynthetic capacity per unit leaf N)
and mF (foliage carbon per leaf area), plus Gaussian noise of 5 % of each series' mean. The
calibration starts from values 20-30 % off, with flat priors from half to twice the start,
and should find the true values within their posterior spread. Each evaluation is one
in-process run of a year; the walkers run on Python threads, which run models in parallel
because a run releases the GIL.
"""

import argparse
import concurrent.futures
import pathlib

import emcee
import numpy as np

import tesmo

EXAMPLES = pathlib.Path(__file__).resolve().parents[1]
FREE = ["aNf", "mF"]
OBSERVED = ["Ps", "LAI"]
STOP = 366


def weekly(site):
    return site.run(1, STOP, outputs=OBSERVED).resample("7D").mean()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--walkers", type=int, default=12)
    parser.add_argument("--steps", type=int, default=150)
    parser.add_argument("--threads", type=int, default=2)
    parser.add_argument("--seed", type=int, default=7)
    args = parser.parse_args()
    rng = np.random.default_rng(args.seed)

    site = tesmo.Site.read(EXAMPLES / "newyork.par", EXAMPLES / "newyork.drr")
    truth = np.array([site.parameters[s] for s in FREE])
    clean = weekly(site)
    sigma = 0.05 * clean.abs().mean()
    observations = clean + rng.normal(size=clean.shape) * sigma.to_numpy()

    start = truth * np.array([0.8, 1.3])
    low, high = start / 2, start * 2

    def log_probability(theta):
        if np.any(theta <= low) or np.any(theta >= high):
            return -np.inf
        member = site.copy()
        for symbol, value in zip(FREE, theta):
            member.parameters[symbol] = float(value)
        try:
            model = weekly(member)
        except tesmo.ModelError:
            return -np.inf  # a run that fails is outside the model's domain
        residuals = (model - observations) / sigma
        return -0.5 * float(np.nansum(residuals.to_numpy() ** 2))

    p0 = start * (1 + 0.05 * rng.standard_normal((args.walkers, len(FREE))))
    with concurrent.futures.ThreadPoolExecutor(args.threads) as pool:
        sampler = emcee.EnsembleSampler(args.walkers, len(FREE), log_probability, pool=pool)
        sampler.run_mcmc(p0, args.steps, progress=False)

    chain = sampler.get_chain(discard=args.steps // 2, flat=True)
    print(f"{args.walkers} walkers x {args.steps} steps, acceptance "
          f"{np.mean(sampler.acceptance_fraction):.2f}")
    print(f"{'':8}{'true':>10}{'start':>10}{'mean':>10}{'sd':>10}{'2.5%':>10}{'97.5%':>10}")
    for k, symbol in enumerate(FREE):
        q = np.percentile(chain[:, k], [2.5, 97.5])
        print(f"{symbol:8}{truth[k]:10.4g}{start[k]:10.4g}{chain[:, k].mean():10.4g}"
              f"{chain[:, k].std():10.4g}{q[0]:10.4g}{q[1]:10.4g}")


if __name__ == "__main__":
    main()
