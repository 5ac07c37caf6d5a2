#include "model/catalogue.h"

#include <string>

#include "model/catalogue_index.h"
#include "model/symbols.h"

namespace tesmo {

namespace {

// clang-format off
constexpr std::array<VariableEntry, kNumStates> kStates = {{
    {"Cf", "C: foliar", "g C m-2 ground"},
    {"Csw", "C: sapwood", "g C m-2 ground"},
    {"Chw", "C: heartwood", "g C m-2 ground"},
    {"Cr", "C: root", "g C m-2 ground"},
    {"Nf", "N: foliar", "g N m-2 ground"},
    {"Nsw", "N: sapwood", "g N m-2 ground"},
    {"Nhw", "N: heartwood", "g N m-2 ground"},
    {"Nr", "N: root", "g N m-2 ground"},
    {"Cl", "C: labile", "g C m-2 ground"},
    {"Nl", "N: labile", "g N m-2 ground"},
    {"Cs", "C: acid soluble soil", "g C m-2 ground"},
    {"Ce", "C: extractive soil", "g C m-2 ground"},
    {"Ci", "C: acid insoluble soil", "g C m-2 ground"},
    {"Ch", "C: humus soil", "g C m-2 ground"},
    {"Na", "N: active soil", "g N m-2 ground"},
    {"Nh", "N: humus soil", "g N m-2 ground"},
    {"Nnh4", "NH4: total soil", "g N m-2 ground"},
    {"Nno3", "NO3: total soil", "g N m-2 ground"},
    {"Wr", "H2O: Root-zone", "mm H2O"},
    {"Wg", "H2O: Groundwater", "mm H2O"},
    {"Ws", "H2O: Snowpack", "mm H2O"},
    {"Laieos", "LAI: End of Grow season", "m2 leaf m-2 grd"},
    {"Jday", "Julian day", "day number"},
    {"DDa", "Cum. degree days; air", "degree C day"},
    {"DDs", "Cum. degree days; soil", "degree C day"},
    {"qUnT", "N Uptake mean cost", "g C g-1 N"},
    {"PptT", "Cum. Precipitation", "mm H2O yr-1"},
    {"PptIT", "Cum. Interception", "mm H2O yr-1"},
    {"EtT", "Cum. Evapotranspiration", "mm H2O yr-1"},
    {"QgT", "Cum. Discharge", "mm H2O yr-1"},
    {"QwT", "Cum. Water Losses", "mm H2O yr-1"},
    {"DnT", "Cum. N Deposition", "g N m-2 yr-1"},
    {"PsT", "Cum. Photosynthesis", "g C m-2 yr-1"},
    {"NPPT", "Cum. Net Primary Prod.", "g C m-2 yr-1"},
    {"NPPFT", "Cum. NPP Foliage", "g C m-2 yr-1"},
    {"NPPWT", "Cum. NPP Wood", "g C m-2 yr-1"},
    {"NPPRT", "Cum. NPP Root", "g C m-2 yr-1"},
    {"tauNT", "Cum. translocation", "g N m-2 yr-1"},
    {"RPT", "Cum. resp. plant", "g C m-2 yr-1"},
    {"RfT", "Cum. resp. Foliage", "g C m-2 yr-1"},
    {"RwT", "Cum. resp. Wood", "g C m-2 yr-1"},
    {"RrT", "Cum. resp. Root", "g C m-2 yr-1"},
    {"lambdaCfT", "Cum. litter foliar C", "g C m-2 yr-1"},
    {"lambdaCwT", "Cum. litter wood C", "g C m-2 yr-1"},
    {"lambdaCrT", "Cum. litter root C", "g C m-2 yr-1"},
    {"lambdaNfT", "Cum. litter foliar N", "g N m-2 yr-1"},
    {"lambdaNwT", "Cum. litter wood N", "g N m-2 yr-1"},
    {"lambdaNrT", "Cum. litter root N", "g N m-2 yr-1"},
    {"lambdaCT", "Cum. litter C", "g C m-2 yr-1"},
    {"lambdaNT", "Cum. litter N", "g N m-2 yr-1"},
    {"RST", "Cum. resp. soil", "g C m-2 yr-1"},
    {"NepT", "Cum. NEP", "g C m-2 yr-1"},
    {"UNT", "Cum. N uptake", "g N m-2 yr-1"},
    {"UnfixT", "Cum. N fixation", "g N m-2 yr-1"},
    {"MnT", "Cum. gross mineralizati", "g N m-2 yr-1"},
    {"InnT", "Cum. Immobilization", "g N m-2 yr-1"},
    {"NminT", "Cum. Net N min", "g N m-2 yr-1"},
    {"QnT", "Cum. N leaching", "g N m-2 yr-1"},
    {"Jdfs", "Jday Fol Sens = 999", "Julian Day"},
    {"Jdws", "Jday Wood Sens = 999", "Julian Day"},
    {"Jdrs", "Jday Root Sens = 999", "Julian Day"},
}};

constexpr std::array<VariableEntry, kNumDrivers> kDrivers = {{
    {"Ca", "CO2 Atm", "ml m-3"},
    {"Tamax", "Temp. Air Max daily", "oC"},
    {"Tamin", "Temp. Air Min daily", "oC"},
    {"Ts", "Temp. Soil mean daily", "oC"},
    {"Ppt", "H2O: precip", "mm H2O day-1"},
    {"II", "Incid Shortwave", "MJ m-2 day-1"},
    {"DNH4", "NH4: deposition", "g N m-2 day-1"},
    {"DNO3", "NO3: deposition", "g N m-2 day-1"},
    {"DlambdaCF", "Driver: Fol Litter C", "g C m-2 day-1"},
    {"DlambdaCSW", "Driver: Sapwood Litter ", "g C m-2 day-1"},
    {"DlambdaCHW", "Driver: Heartwood Litte", "g C m-2 day-1"},
    {"DlambdaCR", "Driver: Root Litter C", "g C m-2 day-1"},
    {"DlambdaNF", "Driver: Fol Litter N", "g N m-2 day-1"},
    {"DlambdaNSW", "Driver: Sapwood Litter ", "g N m-2 day-1"},
    {"DlambdaNHW", "Driver: Heartwood Litte", "g N m-2 day-1"},
    {"DlambdaNR", "Driver: Root Litter N", "g N m-2 day-1"},
    {"DNnh4", "Driver: Soil NH4", "g N m-2"},
    {"DNno3", "Driver: Soil NO3", "g N m-2"},
}};

constexpr std::array<ProcessEntry, kNumNamedProcesses> kProcesses = {{
    {"Ta", "Temp: Air mean daily", "oC", 0, 4, 0},
    {"Hd", "Day length", "hours", 1, 4, 1},
    {"Pptr", "H2O: Rainfall", "mm H2O day-1", 1, 3, 0},
    {"Ppts", "H2O: Snowfall", "mm H2O day-1", 0, 3, 0},
    {"PptI", "H2O: Interception", "mm H2O day-1", 2, 3, 0},
    {"Aw", "H2O: Available", "fraction", 2, 3, 0},
    {"PsiD", "H2O: tension deficit", "MPa", 2, 3, 0},
    {"gcW", "H2O: Canopy conductance", "m H2O sec-1", 0, 3, 0},
    {"ET", "H2O: Evapotranspiration", "mm H2O day-1", 2, 3, 0},
    {"Ms", "H2O: Snowmelt", "mm H2O day-1", 3, 3, 1},
    {"DR", "H2O: soil drainage", "mm H2O day-1", 1, 3, 0},
    {"Qg", "H2O: grnd discharge", "mm H2O day-1", 1, 3, 0},
    {"Nnh4aq", "NH4: Aqueous", "umol N L-1 H2O", 4, 3, 0},
    {"Nno3aq", "NO3: Aqueous", "umol N L-1 H2O", 2, 3, 0},
    {"Nnh4s", "NH4: sorbed", "g N m-2 ground", 0, 3, 0},
    {"Nno3s", "NO3: sorbed", "g N m-2 ground", 0, 3, 0},
    {"QNH4", "NH4: leaching", "g N m-2 day-1", 0, 3, 0},
    {"QNO3", "NO3: leaching", "g N m-2 day-1", 0, 3, 0},
    {"Cswmax", "C: Sapwood max for fol", "g C m-2", 2, 0, 0},
    {"gcC", "Canopy C conductance", "gC m3air ml-1 m-2 day-1", 1, 0, 1},
    {"LAI", "Leaf Area Index", "m2 leaf m-2 ground", 1, 0, 1},
    {"Ps", "Photosynthesis: daily", "g C m-2 day-1", 3, 0, 1},
    {"deltaPs", "Photosyn: isotopic sig", "o/oo", 3, 0, 1},
    {"tauND", "N: Transloc. Drought", "g N m-2 day-1", 1, 0, 0},
    {"tauNlambda", "N: Translocation", "g N m-2 day-1", 1, 0, 0},
    {"HU", "Uptake: temp response", "unitless", 3, 0, 0},
    {"UNH4", "NH4: uptake", "g N m-2 day-1", 5, 0, 0},
    {"UNO3", "NO3: uptake", "g N m-2 day-1", 2, 0, 0},
    {"qUn", "N Uptake cost - daily", "g C g-1 N", 1, 0, 0},
    {"Unfix", "N: Fixation daily", "g N m-2 day-1", 3, 0, 0},
    {"RUnfix", "Resp: N Fixation", "g C m-2 day-1", 0, 0, 0},
    {"HR", "Resp: temp response", "unitless", 3, 0, 0},
    {"RFmet", "Resp: tot metabolic fol", "g C m-2 day-1", 2, 0, 0},
    {"RWmet", "Resp: tot metabolic woo", "g C m-2 day-1", 2, 0, 0},
    {"RRmet", "Resp: tot metabolic roo", "g C m-2 day-1", 1, 0, 0},
    {"RFgr", "Resp: Growth foliage", "g C m-2 day-1", 1, 0, 0},
    {"RWgr", "Resp: Growth wood", "g C m-2 day-1", 0, 0, 0},
    {"RRgr", "Resp: Growth root", "g C m-2 day-1", 0, 0, 0},
    {"fL", "Labile Contributing Fra", "unitless", 1, 0, 0},
    {"RfmetL", "Resp: Labile Foliage", "g C m-2 day-1", 0, 0, 0},
    {"RwmetL", "Resp: Labile Wood", "g C m-2 day-1", 0, 0, 0},
    {"RrmetL", "Resp: Labile Root", "g C m-2 day-1", 0, 0, 0},
    {"RfmetS", "Resp: Struct. Foliage", "g C m-2 day-1", 0, 0, 0},
    {"RwmetS", "Resp: Struct. Wood", "g C m-2 day-1", 0, 0, 0},
    {"RrmetS", "Resp: Struct. Root", "g C m-2 day-1", 0, 0, 0},
    {"tauNRf", "Translocation: Resp Fol", "g N m-2 day-1", 0, 0, 0},
    {"tauNRsw", "Translocation: Resp woo", "g N m-2 day-1", 0, 0, 0},
    {"tauNRr", "Translocation: Resp roo", "g N m-2 day-1", 0, 0, 0},
    {"Pf", "Foliage Phenology", "unitless", 6, 4, 0},
    {"Pw", "Wood Phenology", "unitless", 4, 4, 0},
    {"Pr", "Root Phenology", "unitless", 4, 4, 0},
    {"FGrow", "Foliage Growing Season", "unitless", 0, 4, 0},
    {"WGrow", "Wood Growing Season", "unitless", 0, 4, 0},
    {"RGrow", "Root Growing Season", "unitless", 0, 4, 0},
    {"Af", "Allocation: Foliage Fra", "unitless", 2, 1, 0},
    {"Ar", "Allocation: Root Frac", "unitless", 0, 1, 0},
    {"Gcf", "Growth: Foliage C", "g C m-2 day-1", 3, 1, 0},
    {"Gcsw", "Growth: Sapwood C", "g C m-2 day-1", 3, 1, 0},
    {"Gchw", "Growth: Heartwood C", "g C m-2 day-1", 1, 1, 0},
    {"Gcr", "Growth: Root C", "g C m-2 day-1", 3, 1, 0},
    {"Gnf", "Growth: Foliage N", "g N m-2 day-1", 0, 1, 0},
    {"Gnsw", "Growth: Sapwood N", "g N m-2 day-1", 0, 1, 0},
    {"Gnhw", "Growth: Heartwood N", "g N m-2 day-1", 0, 1, 0},
    {"Gnr", "Growth: Root N", "g N m-2 day-1", 0, 1, 0},
    {"lambdaCFD", "Litter: drought Fol C", "g C m-2 day-1", 3, 0, 0},
    {"lambdaCRD", "Litter: drought Root C", "g C m-2 day-1", 0, 0, 0},
    {"lambdaNFD", "Litter: drought Fol N", "g N m-2 day-1", 0, 0, 0},
    {"lambdaNRD", "Litter: drought Root N", "g N m-2 day-1", 0, 0, 0},
    {"FFall", "Foliage Litter Season", "unitless", 0, 0, 0},
    {"WFall", "Wood Litter Season", "unitless", 0, 0, 0},
    {"RFall", "Root Litter Season", "unitless", 0, 0, 0},
    {"lambdaCFs", "Litter: Sens Foliage C", "g C m-2 day-1", 3, 0, 0},
    {"lambdaCSWs", "Litter: Sens Sapwood C", "g C m-2 day-1", 3, 0, 0},
    {"lambdaCHWs", "Litter: Sens Heartwood ", "g C m-2 day-1", 0, 0, 0},
    {"lambdaCRs", "Litter: Sens Root C", "g C m-2 day-1", 3, 0, 0},
    {"lambdaNFs", "Litter: Sens Foliage N", "g N m-2 day-1", 0, 0, 0},
    {"lambdaNSWs", "Litter: Sens Sapwood N", "g N m-2 day-1", 0, 0, 0},
    {"lambdaNHWs", "Litter: Sens Heartwood ", "g N m-2 day-1", 0, 0, 0},
    {"lambdaNRs", "Litter: Sens Root N", "g N m-2 day-1", 0, 0, 0},
    {"lambdaCF", "Litter: Total fol C dly", "g C m-2 day-1", 0, 0, 0},
    {"lambdaCSW", "Litter: Total SW C dly", "g C m-2 day-1", 0, 0, 0},
    {"lambdaCHW", "Litter: Total HW C dly", "g C m-2 day-1", 0, 0, 0},
    {"lambdaCR", "Litter: Total root C dl", "g C m-2 day-1", 0, 0, 0},
    {"lambdaNF", "Litter: Total fol N dly", "g N m-2 day-1", 0, 0, 0},
    {"lambdaNSW", "Litter: Total SW N dly", "g N m-2 day-1", 0, 0, 0},
    {"lambdaNHW", "Litter: Total HW N dly", "g N m-2 day-1", 0, 0, 0},
    {"lambdaNR", "Litter: Total root N dl", "g N m-2 day-1", 0, 0, 0},
    {"lambdaCW", "Litter: Total wood C dl", "g C m-2 day-1", 0, 0, 0},
    {"lambdaNW", "Litter: Total wood N dl", "g N m-2 day-1", 0, 0, 0},
    {"FClambdaE", "C input to extractives", "g C m-2 day-1", 0, 2, 1},
    {"FClambdaS", "C input to acid soluble", "g C m-2 day-1", 0, 2, 1},
    {"FClambdaI", "C input to acid insolub", "g C m-2 day-1", 0, 2, 1},
    {"FNlambdaA", "N input to active N", "g N m-2 day-1", 0, 2, 1},
    {"rSm", "Soil metabolic rate", "unitless", 4, 2, 0},
    {"FCSE", "Soil C Sol-Extr flux", "g C m-2 day-1", 1, 2, 0},
    {"FCEI", "Soil C Extr-Insol flux", "g C m-2 day-1", 1, 2, 0},
    {"FCIE", "Soil C Insol-Extr flux", "g C m-2 day-1", 1, 2, 0},
    {"FCIH", "Soil C Insol-Humus flux", "g C m-2 day-1", 1, 2, 0},
    {"RE", "Soil resp active", "g C m-2 day-1", 1, 2, 0},
    {"RH", "Soil resp humus", "g C m-2 day-1", 1, 2, 0},
    {"MNA", "N: gross active min dai", "g N m-2 day-1", 1, 2, 0},
    {"MNH", "N: gross humus min dail", "g N m-2 day-1", 0, 2, 0},
    {"FNAH", "Soil N act-humus flux", "g N m-2 day-1", 1, 2, 0},
    {"INH4", "NH4: immobilization", "g N m-2 day-1", 2, 2, 0},
    {"INO3", "NO3: immobilization", "g N m-2 day-1", 2, 2, 0},
    {"Fntri", "Nitrification", "g N m-2 day-1", 1, 2, 0},
    {"Cw", "C: Total Wood", "g C m-2 ground", 0, 0, 0},
    {"Nw", "N: Total Wood", "g N m-2 ground", 0, 0, 0},
    {"qF", "C:N Foliage", "g C g-1 N", 0, 0, 0},
    {"qSW", "C:N Sapwood", "g C g-1 N", 0, 0, 0},
    {"qHW", "C:N Heartwood", "g C g-1 N", 0, 0, 0},
    {"qW", "C:N Total wood", "g C g-1 N", 0, 0, 0},
    {"qR", "C:N Root", "g C g-1 N", 0, 0, 0},
    {"qL", "C:N Labile", "g C g-1 N", 0, 0, 0},
    {"qSia", "C:N Soil Ci/Na", "g C g-1 N", 0, 0, 0},
    {"qSh", "C:N Soil Humus", "g C g-1 N", 0, 0, 0},
    {"qrs", "Root:Shoot ratio", "unitless", 0, 2, 0},
    {"CTP", "C: total plant", "g C m-2 ground", 0, 0, 0},
    {"CTSa", "C: total active soil", "g C m-2 ground", 0, 2, 0},
    {"CTS", "C: total organic soil", "g C m-2 ground", 0, 2, 0},
    {"NTP", "N: total plant", "g N m-2 ground", 0, 0, 0},
    {"NTS", "N: total organic soil", "g N m-2 ground", 0, 2, 0},
    {"qTP", "C:N total plant", "g C g-1 N", 0, 0, 0},
    {"qTS", "C:N total soil", "g C g-1 N", 0, 2, 0},
    {"NTI", "N: total inorganic soil", "g N m-2 ground", 0, 2, 0},
    {"CTE", "C: total ecosystem", "g C m-2 ground", 0, 4, 0},
    {"NTE", "N: total ecosystem", "g N m-2 ground", 0, 4, 0},
    {"RF", "Resp: Total foliage dai", "g C m-2 day-1", 0, 0, 0},
    {"RW", "Resp: Total wood daily", "g C m-2 day-1", 0, 0, 0},
    {"RR", "Resp: Total root daily", "g C m-2 day-1", 0, 0, 0},
    {"Rp", "Resp: Total plant daily", "g C m-2 day-1", 0, 0, 0},
    {"Rs", "Resp: Total soil daily", "g C m-2 day-1", 0, 0, 0},
    {"NPPf", "NPP: foliar daily", "g C m-2 day-1", 0, 0, 0},
    {"NPPw", "NPP: wood daily", "g C m-2 day-1", 0, 0, 0},
    {"NPPr", "NPP: root daily", "g C m-2 day-1", 0, 0, 0},
    {"NPP", "NPP: daily", "g C m-2 day-1", 0, 0, 1},
    {"NEP", "NEP: daily", "g C m-2 day-1", 0, 0, 1},
    {"lambdaC", "Litter: daily total C", "g C m-2 day-1", 0, 0, 0},
    {"lambdaN", "Litter: daily total N", "g N m-2 day-1", 0, 0, 0},
    {"Dn", "N: Total daily depos.", "g N m-2 day-1", 0, 0, 0},
    {"tauN", "N: Total translocation ", "g N m-2 day-1", 0, 0, 0},
    {"Uni", "N: Inorganic uptake dly", "g N m-2 day-1", 0, 0, 0},
    {"Un", "N: Uptake daily", "g N m-2 day-1", 0, 0, 0},
    {"Mn", "N: Gross min total dail", "g N m-2 day-1", 0, 2, 0},
    {"Inn", "N: Immob total daily", "g N m-2 day-1", 0, 2, 0},
    {"Nmin", "N: Total net min daily", "g N m-2 day-1", 0, 2, 0},
    {"Qn", "N: Leaching total dly", "g N m-2 day-1", 0, 2, 0},
}};

constexpr std::array<ParameterEntry, kNumParameters> kParameters = {{
    {"Deltad", "latitude", "degrees", "Hd"},
    {"Tas", "critical Ta for snowfall", "oC", "Pptr"},
    {"bIf", "intercept/LAI", "mmH2O m2 gnd m-2 leaf day-1", "PptI"},
    {"bIsw", "intercept/sapwood", "mm H2O m2 g-1 C day-1", "PptI"},
    {"Womega", "soil H2O @ wilting", "mm H2O", "Aw"},
    {"Wf", "soil H2O @ field cap", "mm H2O", "Aw"},
    {"PsiOmega", "tension @ wilting", "MPa", "PsiD"},
    {"Psif", "tension @ field cap", "MPa", "PsiD"},
    {"alphaT", "canopy albedo", "unitless", "ET"},
    {"gAW", "boundary H2O cond", "m H2O sec-1", "ET"},
    {"rhot", "forest canopy denst", "fraction", "Ms"},
    {"alphas", "snow albedo", "fraction", "Ms"},
    {"gammat", "cover corr. factor", "unitless", "Ms"},
    {"alphaD", "drainage rate", "day-1", "DR"},
    {"alphaQ", "discharge rate", "day-1", "Qg"},
    {"rhoS", "soil bulk density", "g m-3", "Nnh4aq"},
    {"z", "soil depth", "m", "Nnh4aq"},
    {"Vsnh4max", "max NH4 sorbed", "g N g-1 dry soil", "Nnh4aq"},
    {"etaNH4", "sorbed NH4 half sat.", "umol N L-1 H2O", "Nnh4aq"},
    {"Vsno3max", "max NO3 sorbed", "g N g-1 dry soil", "Nno3aq"},
    {"etaNO3", "sorbed NO3 half sat.", "umol N L-1 H2O", "Nno3aq"},
    {"bcsw1", "sap wood coefficient", "empirical relationship", "Cswmax"},
    {"bcsw2", "sap wood exponent", "empirical relationship", "Cswmax"},
    {"omegaS", "soil hydraulic res", "sec m2 MPa mmol-1", "gcC"},
    {"mF", "Foliage C Density", "g C m-2 leaf", "LAI"},
    {"aNf", "Ps leaf N conversion", "unitless", "Ps"},
    {"Clmid", "Cl at half Ps", "g C m-2", "Ps"},
    {"epsilonPs", "Ps rate of carbo inhibit", "unitless", "Ps"},
    {"deltaCa", "isotopic signature of atm", "o/oo", "deltaPs"},
    {"aDelta", "diffusion fractionation", "o/oo", "deltaPs"},
    {"bDelta", "net carboxylation fract", "o/oo", "deltaPs"},
    {"atauD", "Drought N trans rate", "unitless", "tauND"},
    {"atau", "translocation fraction", "fraction", "tauNlambda"},
    {"TUmax", "Uptake max temp", "oC", "HU"},
    {"TUopt", "Uptake opt temp", "oC", "HU"},
    {"gammaU", "Uptake T curvature", "oC-1", "HU"},
    {"UNH4max", "max NH4 uptake", "g N m-2 day-1", "UNH4"},
    {"kNH4", "NH4 1/2 saturat", "umol N L-1 H2O", "UNH4"},
    {"thetaU", "Un Sens. to Nr", "m2 gnd g-1 C", "UNH4"},
    {"Nlmid", "Nl at half Un", "g N m-2", "UNH4"},
    {"epsilonUn", "Un rate of N inhibit", "unitless", "UNH4"},
    {"UNO3max", "max NO3 uptake", "g N m-2 day-1", "UNO3"},
    {"kNO3", "NO3 1/2 saturat", "umol N L-1 H2O", "UNO3"},
    {"gUn", "N uptake cost coeff", "gC g-1 N MJ-1", "qUn"},
    {"qUnfix", "Cost of N Fixation", "g C g-1 N", "Unfix"},
    {"gNfix", "N fixation rate", "g N g-1 Cr day-1", "Unfix"},
    {"kNfix", "Nfix cost half sat.", "g C g-1 N", "Unfix"},
    {"TRmax", "Resp max temp", "oC", "HR"},
    {"TRopt", "Resp opt temp", "oC", "HR"},
    {"gammaR", "Resp T curvature", "oC-1", "HR"},
    {"rm", "Met resp coefficient", "g C g-1 N day-1", "RFmet"},
    {"qFmin", "Min. active Fol. C/N", "g C g-1 N", "RFmet"},
    {"awr", "Wood resp corr factor", "unitless", "RWmet"},
    {"qWmin", "Min. active Wood C/N", "g C g-1 N", "RWmet"},
    {"qRmin", "Min. active Root C/N", "g C g-1 N", "RRmet"},
    {"rg", "growth resp coeff", "fraction", "RFgr"},
    {"sL", "rate of Cl cutoff", "m2 g-1 C", "fL"},
    {"Jddstart", "Day to begin DD count", "Julian day", "Pf"},
    {"DDfstart", "Degree day fol start", "oC day", "Pf"},
    {"DDfstop", "full canopy degree day", "oC day", "Pf"},
    {"JlambdaStart", "Earliest Litter Start", "Julian Day", "Pf"},
    {"TacrF", "Crit Temp for Fol fall", "oC", "Pf"},
    {"DsensF", "Duration fol senes", "days", "Pf"},
    {"DDwstart", "Degree day wood start", "oC day", "Pw"},
    {"DDwstop", "Degree day wood stop", "oC day", "Pw"},
    {"TacrW", "Crit Temp for Wood fall", "oC", "Pw"},
    {"DsensW", "Duration wood senes", "days", "Pw"},
    {"DDrstart", "Degree day root start", "oC day", "Pr"},
    {"DDrstop", "Degree day root stop", "oC day", "Pr"},
    {"TacrR", "Crit Temp for Root fall", "oC", "Pr"},
    {"DsensR", "Duration Root senes", "days", "Pr"},
    {"qLopt", "Optimum labile C:N", "g C g-1 N", "Af"},
    {"thetaG", "allocation responsiveness", "unitless", "Af"},
    {"gf", "Foliage growth rate", "day-1", "Gcf"},
    {"bGf", "Fol. N growth parameter", "unitless", "Gcf"},
    {"epsilonF", "Fol. growth sensitivity", "unitless", "Gcf"},
    {"gSW", "Sapwood growth rate", "day-1", "Gcsw"},
    {"bGsw", "Sapwood N growth par", "unitless", "Gcsw"},
    {"epsilonW", "Sapwood growth sensitivity", "unitless", "Gcsw"},
    {"gHW", "Heartwood growth rate", "day-1", "Gchw"},
    {"gr", "Root growth rate", "day-1", "Gcr"},
    {"bGr", "Root N growth parameter", "unitless", "Gcr"},
    {"epsilonR", "Root growth sensitivity", "unitless", "Gcr"},
    {"alambdaFD", "fol drought litter rate", "day-1", "lambdaCFD"},
    {"alambdaRD", "root drought litter rate", "day-1", "lambdaCFD"},
    {"Awd", "Drought avail H2O", "mm H2O", "lambdaCFD"},
    {"alambdaF", "F litter rate", "day-1", "lambdaCFs"},
    {"sigmaLambdaF", "F Litter exp", "unitless", "lambdaCFs"},
    {"Cfo", "Min. overwinter foliage", "g C m-2", "lambdaCFs"},
    {"alambdaW", "W litter rate", "day-1", "lambdaCSWs"},
    {"sigmaLambdaW", "W litter exp", "unitless", "lambdaCSWs"},
    {"Cwo", "Min. overwinter wood", "g C m-2", "lambdaCSWs"},
    {"alambdaR", "R litter rate", "day-1", "lambdaCRs"},
    {"sigmaLambdaR", "R litter exp", "unitless", "lambdaCRs"},
    {"Cro", "Min. overwinter root", "g C m-2", "lambdaCRs"},
    {"Q10XI", "Q10 for decomp", "unitless", "rSm"},
    {"sigmaXi", "Decomp H2O skewness", "unitless", "rSm"},
    {"Awxiopt", "Decomp opt available H2O", "unitless", "rSm"},
    {"Jxib", "Decomp H2O breadth", "unitless", "rSm"},
    {"aSE", "Fcse rate const", "day-1", "FCSE"},
    {"aEI", "Fcei rate const", "day-1", "FCEI"},
    {"aIE", "Fcie rate const", "day-1", "FCIE"},
    {"aIH", "Fcih rate const", "day-1", "FCIH"},
    {"beta", "resp efficiency", "fraction", "RE"},
    {"aH", "Humus resp rate", "day-1", "RH"},
    {"aA", "Na mineralization rate", "day-1", "MNA"},
    {"qShopt", "opt humus C:N ratio", "g C g-1 N", "FNAH"},
    {"VINH4max", "max NH4 imm rate", "day-1", "INH4"},
    {"kINH4", "1/2 sat for NH4 imm", "umol N L-1 H2O", "INH4"},
    {"VINO3max", "max NO3 imm rate", "day-1", "INO3"},
    {"kINO3", "1/2 sat for NO3 imm", "umol N L-1 H2O", "INO3"},
    {"aNtri", "nitr. rate", "gN LH2O umol-1N m-2 day-1", "Fntri"},
}};
// clang-format on

// The derivative entries' texts are built from the states' texts; they live here for the whole
// program so that the tables can hold views into them.
struct DerivativeTexts {
    std::array<std::string, kNumStates> names, units, symbols;
    DerivativeTexts() {
        for (int i = 0; i < kNumStates; ++i) {
            const VariableEntry& s = kStates[static_cast<std::size_t>(i)];
            const auto k = static_cast<std::size_t>(i);
            names[k].append("d").append(s.name).append("dt");
            units[k].append(s.units).append("t-1");
            symbols[k].append("d").append(s.symbol).append("dt");
        }
    }
};

const DerivativeTexts& Derivatives() {
    static const DerivativeTexts texts;
    return texts;
}

}  // namespace

const std::array<VariableEntry, kNumStates>& StateCatalogue() {
    return kStates;
}
const std::array<VariableEntry, kNumDrivers>& DriverCatalogue() {
    return kDrivers;
}
const std::array<ProcessEntry, kNumNamedProcesses>& ProcessCatalogue() {
    return kProcesses;
}
const std::array<ParameterEntry, kNumParameters>& ParameterCatalogue() {
    return kParameters;
}

const Catalogue& TheCatalogue() {
    static const Catalogue catalogue = [] {
        Catalogue c;
        DefineModel(c);
        return c;
    }();
    return catalogue;
}

void DefineModel(Catalogue& m) {
    TModelDef& def = m.ModelDef;
    def.ModelName = std::string(kModelName);
    def.Version = std::string(kModelVersion);
    def.TimeUnit = std::string(kTimeUnit);
    def.NumStates = kNumStates;

    for (int i = 1; i <= def.NumStates; ++i) {
        const VariableEntry& e = kStates[static_cast<std::size_t>(i - 1)];
        m.stat[i].name = e.name;
        m.stat[i].units = e.units;
        m.stat[i].symbol = e.symbol;
    }

    def.NumProcesses = def.NumStates + kNumNamedProcesses;
    // Each process's count is stored before the next one is handled, so the parameter offsets
    // come out as the running sum and the parameter table is filled densely from 1.
    std::size_t parIndex = 0;
    for (int p = kFirstNamedProcess; p <= def.NumProcesses; ++p) {
        const ProcessEntry& e = kProcesses[static_cast<std::size_t>(p - kFirstNamedProcess)];
        Tprocessvariable& proc = m.proc[p];
        proc.name = e.name;
        proc.units = e.units;
        proc.symbol = e.symbol;
        proc.NumParams = e.numParams;
        proc.Category = e.category;
        proc.Marker = e.marker;
        const int offset = ParCount(m, p);
        for (int j = 1; j <= e.numParams; ++j) {
            const ParameterEntry& pe = kParameters[parIndex++];
            Tparamvariable& par = m.par[offset + j];
            par.name = pe.name;
            par.units = pe.units;
            par.symbol = pe.symbol;
        }
    }

    def.NumDrivers = kNumDrivers;
    for (int i = 1; i <= def.NumDrivers; ++i) {
        const VariableEntry& e = kDrivers[static_cast<std::size_t>(i - 1)];
        m.drive[i].name = e.name;
        m.drive[i].units = e.units;
        m.drive[i].symbol = e.symbol;
    }

    const DerivativeTexts& d = Derivatives();
    for (int i = 1; i <= def.NumStates; ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        m.proc[i].name = d.names[k];
        m.proc[i].units = d.units[k];
        m.proc[i].symbol = d.symbols[k];
        m.proc[i].NumParams = 0;
        m.proc[i].Category = 0;
        m.proc[i].Marker = 0;
    }

    def.NumParameters = 0;
    for (int p = 1; p <= def.NumProcesses; ++p)
        def.NumParameters += m.proc[p].NumParams;
}

}  // namespace tesmo
