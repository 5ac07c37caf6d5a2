"""Reading and rewriting parameter files and reading output rows, for the example-site tools.

A parameter file holds one line per state, then one per parameter, in catalogue order, each
value in columns 26-48. Values are matched by position, so this module carries the catalogue's
symbol order and rewrites only the value fields: names, units, the header and the residual line
stay exactly as they are.
"""

import math
import os

STATES = """Cf Csw Chw Cr Nf Nsw Nhw Nr Cl Nl Cs Ce Ci Ch Na Nh Nnh4 Nno3 Wr Wg Ws Laieos Jday
DDa DDs qUnT PptT PptIT EtT QgT QwT DnT PsT NPPT NPPFT NPPWT NPPRT tauNT RPT RfT RwT RrT
lambdaCfT lambdaCwT lambdaCrT lambdaNfT lambdaNwT lambdaNrT lambdaCT lambdaNT RST NepT UNT
UnfixT MnT InnT NminT QnT Jdfs Jdws Jdrs""".split()

PARAMETERS = """Deltad Tas bIf bIsw Womega Wf PsiOmega Psif alphaT gAW rhot alphas gammat alphaD
alphaQ rhoS z Vsnh4max etaNH4 Vsno3max etaNO3 bcsw1 bcsw2 omegaS mF aNf Clmid epsilonPs deltaCa
aDelta bDelta atauD atau TUmax TUopt gammaU UNH4max kNH4 thetaU Nlmid epsilonUn UNO3max kNO3 gUn
qUnfix gNfix kNfix TRmax TRopt gammaR rm qFmin awr qWmin qRmin rg sL Jddstart DDfstart DDfstop
JlambdaStart TacrF DsensF DDwstart DDwstop TacrW DsensW DDrstart DDrstop TacrR DsensR qLopt
thetaG gf bGf epsilonF gSW bGsw epsilonW gHW gr bGr epsilonR alambdaFD alambdaRD Awd alambdaF
sigmaLambdaF Cfo alambdaW sigmaLambdaW Cwo alambdaR sigmaLambdaR Cro Q10XI sigmaXi Awxiopt Jxib
aSE aEI aIE aIH beta aH aA qShopt VINH4max kINH4 VINO3max kINO3 aNtri""".split()

NUM_DRIVERS = 18
VALUE_COLUMNS = slice(25, 48)


class ParFileError(Exception):
    pass


def format_value(v):
    """The 23-character value field: blank or "-", d.14 digits, "E", sign, 4 exponent digits."""
    if not math.isfinite(v):
        raise ParFileError(f"cannot store {v} in a parameter file")
    if v == 0:
        v = 0.0
    mantissa, exponent = f"{abs(v):.14E}".split("E")
    sign = "-" if v < 0 else " "
    return f"{sign}{mantissa}E{exponent[0]}{exponent[1:].lstrip('0').rjust(4, '0')}"


def line_of(symbol):
    """0-based line index of a state or parameter in a parameter file."""
    if symbol in STATES:
        return 1 + STATES.index(symbol)
    if symbol in PARAMETERS:
        return 1 + len(STATES) + PARAMETERS.index(symbol)
    raise ParFileError(f"{symbol} is neither a state nor a parameter")


class ParFile:
    def __init__(self, path):
        self.path = path
        with open(path, "rb") as f:
            self.lines = f.read().decode("latin-1").split("\r\n")
        if self.lines and self.lines[-1] == "":
            self.lines.pop()
        expected = 1 + len(STATES) + len(PARAMETERS) + 1
        if len(self.lines) != expected:
            raise ParFileError(f"{path}: {len(self.lines)} lines, expected {expected}")

    def get(self, symbol):
        i = line_of(symbol)
        try:
            return float(self.lines[i][VALUE_COLUMNS])
        except ValueError:
            raise ParFileError(f"{self.path}, line {i + 1}: not a number") from None

    def set(self, symbol, value):
        i = line_of(symbol)
        line = self.lines[i]
        self.lines[i] = line[:25] + format_value(value) + line[48:]

    def save(self, path=None):
        path = path or self.path
        tmp = path + ".tmp"
        with open(tmp, "wb") as f:
            f.write("".join(l + "\r\n" for l in self.lines).encode("latin-1"))
        os.replace(tmp, path)


def last_output_row(path):
    """The time and the state values of the last data row of an output file."""
    last = None
    with open(path, "rb") as f:
        for n, raw in enumerate(f, start=1):
            if n > 2 and raw.strip():
                last = (n, raw)
    if last is None:
        raise ParFileError(f"{path}: no data rows")
    n, raw = last
    try:
        values = [float(x) for x in raw.split()]
    except ValueError:
        raise ParFileError(f"{path}, line {n}: not a number") from None
    if len(values) < 1 + NUM_DRIVERS + len(STATES):
        raise ParFileError(f"{path}, line {n}: the row is too short")
    states = values[1 + NUM_DRIVERS:1 + NUM_DRIVERS + len(STATES)]
    if not all(math.isfinite(v) for v in states):
        raise ParFileError(f"{path}, line {n}: a state is not finite")
    return values[0], dict(zip(STATES, states))
