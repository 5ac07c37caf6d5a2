// The model's catalogue, written once: every driver, state, named process and parameter with
// its symbol, name and units, in the order of the tables. Everything else that knows the
// catalogue is expanded from these lists: the catalogue's tables (catalogue.cpp), the counts
// (catalogue.h), the symbol -> index constants (catalogue_index.h), the members of the
// equations' named quantities and their copies to and from the tables (quantities.h,
// equations.cpp), and, through `tesmo-cli catalogue --json`, the example tools.
//
// Each list calls X once per entry, X(symbol, name, units, ...), in table order. The position in
// a list is the entry's index (1-based; the named processes start after the state derivatives),
// and parameter, driver and output files store values by that position: moving, inserting or
// removing an entry changes every file layout and the results. Names and units are kept exactly
// as the files carry them, cut-off words and trailing blanks included.
//
// Processes: X(symbol, name, units, category, marker). The category is a ProcessCategory
// (catalogue.h), the colour group of the process's page in the parameter editor; the marker is 0
// or 1 and is stored in the table only. A process's parameter count is not written here: it is
// the number of parameters that name it as their owner.
//
// Parameters: X(symbol, name, units, owning process). Parameters come grouped by owner, in
// process order, because a process's parameters are stored one after another.
#pragma once

// clang-format off

// Drivers, drive[1..18]: the value columns of a driver file.
#define TESMO_DRIVERS(X) \
    X(Ca,         "CO2 Atm",                 "ml m-3") \
    X(Tamax,      "Temp. Air Max daily",     "oC") \
    X(Tamin,      "Temp. Air Min daily",     "oC") \
    X(Ts,         "Temp. Soil mean daily",   "oC") \
    X(Ppt,        "H2O: precip",             "mm H2O day-1") \
    X(II,         "Incid Shortwave",         "MJ m-2 day-1") \
    X(DNH4,       "NH4: deposition",         "g N m-2 day-1") \
    X(DNO3,       "NO3: deposition",         "g N m-2 day-1") \
    X(DlambdaCF,  "Driver: Fol Litter C",    "g C m-2 day-1") \
    X(DlambdaCSW, "Driver: Sapwood Litter ", "g C m-2 day-1") \
    X(DlambdaCHW, "Driver: Heartwood Litte", "g C m-2 day-1") \
    X(DlambdaCR,  "Driver: Root Litter C",   "g C m-2 day-1") \
    X(DlambdaNF,  "Driver: Fol Litter N",    "g N m-2 day-1") \
    X(DlambdaNSW, "Driver: Sapwood Litter ", "g N m-2 day-1") \
    X(DlambdaNHW, "Driver: Heartwood Litte", "g N m-2 day-1") \
    X(DlambdaNR,  "Driver: Root Litter N",   "g N m-2 day-1") \
    X(DNnh4,      "Driver: Soil NH4",        "g N m-2") \
    X(DNno3,      "Driver: Soil NO3",        "g N m-2")

// State variables, stat[1..61]. The process table opens with their derivatives, proc[1..61],
// named "d" + name + "dt", with units + "t-1" and symbol "d" + symbol + "dt".
#define TESMO_STATES(X) \
    X(Cf,        "C: foliar",               "g C m-2 ground") \
    X(Csw,       "C: sapwood",              "g C m-2 ground") \
    X(Chw,       "C: heartwood",            "g C m-2 ground") \
    X(Cr,        "C: root",                 "g C m-2 ground") \
    X(Nf,        "N: foliar",               "g N m-2 ground") \
    X(Nsw,       "N: sapwood",              "g N m-2 ground") \
    X(Nhw,       "N: heartwood",            "g N m-2 ground") \
    X(Nr,        "N: root",                 "g N m-2 ground") \
    X(Cl,        "C: labile",               "g C m-2 ground") \
    X(Nl,        "N: labile",               "g N m-2 ground") \
    X(Cs,        "C: acid soluble soil",    "g C m-2 ground") \
    X(Ce,        "C: extractive soil",      "g C m-2 ground") \
    X(Ci,        "C: acid insoluble soil",  "g C m-2 ground") \
    X(Ch,        "C: humus soil",           "g C m-2 ground") \
    X(Na,        "N: active soil",          "g N m-2 ground") \
    X(Nh,        "N: humus soil",           "g N m-2 ground") \
    X(Nnh4,      "NH4: total soil",         "g N m-2 ground") \
    X(Nno3,      "NO3: total soil",         "g N m-2 ground") \
    X(Wr,        "H2O: Root-zone",          "mm H2O") \
    X(Wg,        "H2O: Groundwater",        "mm H2O") \
    X(Ws,        "H2O: Snowpack",           "mm H2O") \
    X(Laieos,    "LAI: End of Grow season", "m2 leaf m-2 grd") \
    X(Jday,      "Julian day",              "day number") \
    X(DDa,       "Cum. degree days; air",   "degree C day") \
    X(DDs,       "Cum. degree days; soil",  "degree C day") \
    X(qUnT,      "N Uptake mean cost",      "g C g-1 N") \
    X(PptT,      "Cum. Precipitation",      "mm H2O yr-1") \
    X(PptIT,     "Cum. Interception",       "mm H2O yr-1") \
    X(EtT,       "Cum. Evapotranspiration", "mm H2O yr-1") \
    X(QgT,       "Cum. Discharge",          "mm H2O yr-1") \
    X(QwT,       "Cum. Water Losses",       "mm H2O yr-1") \
    X(DnT,       "Cum. N Deposition",       "g N m-2 yr-1") \
    X(PsT,       "Cum. Photosynthesis",     "g C m-2 yr-1") \
    X(NPPT,      "Cum. Net Primary Prod.",  "g C m-2 yr-1") \
    X(NPPFT,     "Cum. NPP Foliage",        "g C m-2 yr-1") \
    X(NPPWT,     "Cum. NPP Wood",           "g C m-2 yr-1") \
    X(NPPRT,     "Cum. NPP Root",           "g C m-2 yr-1") \
    X(tauNT,     "Cum. translocation",      "g N m-2 yr-1") \
    X(RPT,       "Cum. resp. plant",        "g C m-2 yr-1") \
    X(RfT,       "Cum. resp. Foliage",      "g C m-2 yr-1") \
    X(RwT,       "Cum. resp. Wood",         "g C m-2 yr-1") \
    X(RrT,       "Cum. resp. Root",         "g C m-2 yr-1") \
    X(lambdaCfT, "Cum. litter foliar C",    "g C m-2 yr-1") \
    X(lambdaCwT, "Cum. litter wood C",      "g C m-2 yr-1") \
    X(lambdaCrT, "Cum. litter root C",      "g C m-2 yr-1") \
    X(lambdaNfT, "Cum. litter foliar N",    "g N m-2 yr-1") \
    X(lambdaNwT, "Cum. litter wood N",      "g N m-2 yr-1") \
    X(lambdaNrT, "Cum. litter root N",      "g N m-2 yr-1") \
    X(lambdaCT,  "Cum. litter C",           "g C m-2 yr-1") \
    X(lambdaNT,  "Cum. litter N",           "g N m-2 yr-1") \
    X(RST,       "Cum. resp. soil",         "g C m-2 yr-1") \
    X(NepT,      "Cum. NEP",                "g C m-2 yr-1") \
    X(UNT,       "Cum. N uptake",           "g N m-2 yr-1") \
    X(UnfixT,    "Cum. N fixation",         "g N m-2 yr-1") \
    X(MnT,       "Cum. gross mineralizati", "g N m-2 yr-1") \
    X(InnT,      "Cum. Immobilization",     "g N m-2 yr-1") \
    X(NminT,     "Cum. Net N min",          "g N m-2 yr-1") \
    X(QnT,       "Cum. N leaching",         "g N m-2 yr-1") \
    X(Jdfs,      "Jday Fol Sens = 999",     "Julian Day") \
    X(Jdws,      "Jday Wood Sens = 999",    "Julian Day") \
    X(Jdrs,      "Jday Root Sens = 999",    "Julian Day")

// Named processes, proc[62..208].
#define TESMO_PROCESSES(X) \
    X(Ta,         "Temp: Air mean daily",    "oC",                      Climate, 0) \
    X(Hd,         "Day length",              "hours",                   Climate, 1) \
    X(Pptr,       "H2O: Rainfall",           "mm H2O day-1",            Water,   0) \
    X(Ppts,       "H2O: Snowfall",           "mm H2O day-1",            Water,   0) \
    X(PptI,       "H2O: Interception",       "mm H2O day-1",            Water,   0) \
    X(Aw,         "H2O: Available",          "fraction",                Water,   0) \
    X(PsiD,       "H2O: tension deficit",    "MPa",                     Water,   0) \
    X(gcW,        "H2O: Canopy conductance", "m H2O sec-1",             Water,   0) \
    X(ET,         "H2O: Evapotranspiration", "mm H2O day-1",            Water,   0) \
    X(Ms,         "H2O: Snowmelt",           "mm H2O day-1",            Water,   1) \
    X(DR,         "H2O: soil drainage",      "mm H2O day-1",            Water,   0) \
    X(Qg,         "H2O: grnd discharge",     "mm H2O day-1",            Water,   0) \
    X(Nnh4aq,     "NH4: Aqueous",            "umol N L-1 H2O",          Water,   0) \
    X(Nno3aq,     "NO3: Aqueous",            "umol N L-1 H2O",          Water,   0) \
    X(Nnh4s,      "NH4: sorbed",             "g N m-2 ground",          Water,   0) \
    X(Nno3s,      "NO3: sorbed",             "g N m-2 ground",          Water,   0) \
    X(QNH4,       "NH4: leaching",           "g N m-2 day-1",           Water,   0) \
    X(QNO3,       "NO3: leaching",           "g N m-2 day-1",           Water,   0) \
    X(Cswmax,     "C: Sapwood max for fol",  "g C m-2",                 Plant,   0) \
    X(gcC,        "Canopy C conductance",    "gC m3air ml-1 m-2 day-1", Plant,   1) \
    X(LAI,        "Leaf Area Index",         "m2 leaf m-2 ground",      Plant,   1) \
    X(Ps,         "Photosynthesis: daily",   "g C m-2 day-1",           Plant,   1) \
    X(deltaPs,    "Photosyn: isotopic sig",  "o/oo",                    Plant,   1) \
    X(tauND,      "N: Transloc. Drought",    "g N m-2 day-1",           Plant,   0) \
    X(tauNlambda, "N: Translocation",        "g N m-2 day-1",           Plant,   0) \
    X(HU,         "Uptake: temp response",   "unitless",                Plant,   0) \
    X(UNH4,       "NH4: uptake",             "g N m-2 day-1",           Plant,   0) \
    X(UNO3,       "NO3: uptake",             "g N m-2 day-1",           Plant,   0) \
    X(qUn,        "N Uptake cost - daily",   "g C g-1 N",               Plant,   0) \
    X(Unfix,      "N: Fixation daily",       "g N m-2 day-1",           Plant,   0) \
    X(RUnfix,     "Resp: N Fixation",        "g C m-2 day-1",           Plant,   0) \
    X(HR,         "Resp: temp response",     "unitless",                Plant,   0) \
    X(RFmet,      "Resp: tot metabolic fol", "g C m-2 day-1",           Plant,   0) \
    X(RWmet,      "Resp: tot metabolic woo", "g C m-2 day-1",           Plant,   0) \
    X(RRmet,      "Resp: tot metabolic roo", "g C m-2 day-1",           Plant,   0) \
    X(RFgr,       "Resp: Growth foliage",    "g C m-2 day-1",           Plant,   0) \
    X(RWgr,       "Resp: Growth wood",       "g C m-2 day-1",           Plant,   0) \
    X(RRgr,       "Resp: Growth root",       "g C m-2 day-1",           Plant,   0) \
    X(fL,         "Labile Contributing Fra", "unitless",                Plant,   0) \
    X(RfmetL,     "Resp: Labile Foliage",    "g C m-2 day-1",           Plant,   0) \
    X(RwmetL,     "Resp: Labile Wood",       "g C m-2 day-1",           Plant,   0) \
    X(RrmetL,     "Resp: Labile Root",       "g C m-2 day-1",           Plant,   0) \
    X(RfmetS,     "Resp: Struct. Foliage",   "g C m-2 day-1",           Plant,   0) \
    X(RwmetS,     "Resp: Struct. Wood",      "g C m-2 day-1",           Plant,   0) \
    X(RrmetS,     "Resp: Struct. Root",      "g C m-2 day-1",           Plant,   0) \
    X(tauNRf,     "Translocation: Resp Fol", "g N m-2 day-1",           Plant,   0) \
    X(tauNRsw,    "Translocation: Resp woo", "g N m-2 day-1",           Plant,   0) \
    X(tauNRr,     "Translocation: Resp roo", "g N m-2 day-1",           Plant,   0) \
    X(Pf,         "Foliage Phenology",       "unitless",                Climate, 0) \
    X(Pw,         "Wood Phenology",          "unitless",                Climate, 0) \
    X(Pr,         "Root Phenology",          "unitless",                Climate, 0) \
    X(FGrow,      "Foliage Growing Season",  "unitless",                Climate, 0) \
    X(WGrow,      "Wood Growing Season",     "unitless",                Climate, 0) \
    X(RGrow,      "Root Growing Season",     "unitless",                Climate, 0) \
    X(Af,         "Allocation: Foliage Fra", "unitless",                Growth,  0) \
    X(Ar,         "Allocation: Root Frac",   "unitless",                Growth,  0) \
    X(Gcf,        "Growth: Foliage C",       "g C m-2 day-1",           Growth,  0) \
    X(Gcsw,       "Growth: Sapwood C",       "g C m-2 day-1",           Growth,  0) \
    X(Gchw,       "Growth: Heartwood C",     "g C m-2 day-1",           Growth,  0) \
    X(Gcr,        "Growth: Root C",          "g C m-2 day-1",           Growth,  0) \
    X(Gnf,        "Growth: Foliage N",       "g N m-2 day-1",           Growth,  0) \
    X(Gnsw,       "Growth: Sapwood N",       "g N m-2 day-1",           Growth,  0) \
    X(Gnhw,       "Growth: Heartwood N",     "g N m-2 day-1",           Growth,  0) \
    X(Gnr,        "Growth: Root N",          "g N m-2 day-1",           Growth,  0) \
    X(lambdaCFD,  "Litter: drought Fol C",   "g C m-2 day-1",           Plant,   0) \
    X(lambdaCRD,  "Litter: drought Root C",  "g C m-2 day-1",           Plant,   0) \
    X(lambdaNFD,  "Litter: drought Fol N",   "g N m-2 day-1",           Plant,   0) \
    X(lambdaNRD,  "Litter: drought Root N",  "g N m-2 day-1",           Plant,   0) \
    X(FFall,      "Foliage Litter Season",   "unitless",                Plant,   0) \
    X(WFall,      "Wood Litter Season",      "unitless",                Plant,   0) \
    X(RFall,      "Root Litter Season",      "unitless",                Plant,   0) \
    X(lambdaCFs,  "Litter: Sens Foliage C",  "g C m-2 day-1",           Plant,   0) \
    X(lambdaCSWs, "Litter: Sens Sapwood C",  "g C m-2 day-1",           Plant,   0) \
    X(lambdaCHWs, "Litter: Sens Heartwood ", "g C m-2 day-1",           Plant,   0) \
    X(lambdaCRs,  "Litter: Sens Root C",     "g C m-2 day-1",           Plant,   0) \
    X(lambdaNFs,  "Litter: Sens Foliage N",  "g N m-2 day-1",           Plant,   0) \
    X(lambdaNSWs, "Litter: Sens Sapwood N",  "g N m-2 day-1",           Plant,   0) \
    X(lambdaNHWs, "Litter: Sens Heartwood ", "g N m-2 day-1",           Plant,   0) \
    X(lambdaNRs,  "Litter: Sens Root N",     "g N m-2 day-1",           Plant,   0) \
    X(lambdaCF,   "Litter: Total fol C dly", "g C m-2 day-1",           Plant,   0) \
    X(lambdaCSW,  "Litter: Total SW C dly",  "g C m-2 day-1",           Plant,   0) \
    X(lambdaCHW,  "Litter: Total HW C dly",  "g C m-2 day-1",           Plant,   0) \
    X(lambdaCR,   "Litter: Total root C dl", "g C m-2 day-1",           Plant,   0) \
    X(lambdaNF,   "Litter: Total fol N dly", "g N m-2 day-1",           Plant,   0) \
    X(lambdaNSW,  "Litter: Total SW N dly",  "g N m-2 day-1",           Plant,   0) \
    X(lambdaNHW,  "Litter: Total HW N dly",  "g N m-2 day-1",           Plant,   0) \
    X(lambdaNR,   "Litter: Total root N dl", "g N m-2 day-1",           Plant,   0) \
    X(lambdaCW,   "Litter: Total wood C dl", "g C m-2 day-1",           Plant,   0) \
    X(lambdaNW,   "Litter: Total wood N dl", "g N m-2 day-1",           Plant,   0) \
    X(FClambdaE,  "C input to extractives",  "g C m-2 day-1",           Soil,    1) \
    X(FClambdaS,  "C input to acid soluble", "g C m-2 day-1",           Soil,    1) \
    X(FClambdaI,  "C input to acid insolub", "g C m-2 day-1",           Soil,    1) \
    X(FNlambdaA,  "N input to active N",     "g N m-2 day-1",           Soil,    1) \
    X(rSm,        "Soil metabolic rate",     "unitless",                Soil,    0) \
    X(FCSE,       "Soil C Sol-Extr flux",    "g C m-2 day-1",           Soil,    0) \
    X(FCEI,       "Soil C Extr-Insol flux",  "g C m-2 day-1",           Soil,    0) \
    X(FCIE,       "Soil C Insol-Extr flux",  "g C m-2 day-1",           Soil,    0) \
    X(FCIH,       "Soil C Insol-Humus flux", "g C m-2 day-1",           Soil,    0) \
    X(RE,         "Soil resp active",        "g C m-2 day-1",           Soil,    0) \
    X(RH,         "Soil resp humus",         "g C m-2 day-1",           Soil,    0) \
    X(MNA,        "N: gross active min dai", "g N m-2 day-1",           Soil,    0) \
    X(MNH,        "N: gross humus min dail", "g N m-2 day-1",           Soil,    0) \
    X(FNAH,       "Soil N act-humus flux",   "g N m-2 day-1",           Soil,    0) \
    X(INH4,       "NH4: immobilization",     "g N m-2 day-1",           Soil,    0) \
    X(INO3,       "NO3: immobilization",     "g N m-2 day-1",           Soil,    0) \
    X(Fntri,      "Nitrification",           "g N m-2 day-1",           Soil,    0) \
    X(Cw,         "C: Total Wood",           "g C m-2 ground",          Plant,   0) \
    X(Nw,         "N: Total Wood",           "g N m-2 ground",          Plant,   0) \
    X(qF,         "C:N Foliage",             "g C g-1 N",               Plant,   0) \
    X(qSW,        "C:N Sapwood",             "g C g-1 N",               Plant,   0) \
    X(qHW,        "C:N Heartwood",           "g C g-1 N",               Plant,   0) \
    X(qW,         "C:N Total wood",          "g C g-1 N",               Plant,   0) \
    X(qR,         "C:N Root",                "g C g-1 N",               Plant,   0) \
    X(qL,         "C:N Labile",              "g C g-1 N",               Plant,   0) \
    X(qSia,       "C:N Soil Ci/Na",          "g C g-1 N",               Plant,   0) \
    X(qSh,        "C:N Soil Humus",          "g C g-1 N",               Plant,   0) \
    X(qrs,        "Root:Shoot ratio",        "unitless",                Soil,    0) \
    X(CTP,        "C: total plant",          "g C m-2 ground",          Plant,   0) \
    X(CTSa,       "C: total active soil",    "g C m-2 ground",          Soil,    0) \
    X(CTS,        "C: total organic soil",   "g C m-2 ground",          Soil,    0) \
    X(NTP,        "N: total plant",          "g N m-2 ground",          Plant,   0) \
    X(NTS,        "N: total organic soil",   "g N m-2 ground",          Soil,    0) \
    X(qTP,        "C:N total plant",         "g C g-1 N",               Plant,   0) \
    X(qTS,        "C:N total soil",          "g C g-1 N",               Soil,    0) \
    X(NTI,        "N: total inorganic soil", "g N m-2 ground",          Soil,    0) \
    X(CTE,        "C: total ecosystem",      "g C m-2 ground",          Climate, 0) \
    X(NTE,        "N: total ecosystem",      "g N m-2 ground",          Climate, 0) \
    X(RF,         "Resp: Total foliage dai", "g C m-2 day-1",           Plant,   0) \
    X(RW,         "Resp: Total wood daily",  "g C m-2 day-1",           Plant,   0) \
    X(RR,         "Resp: Total root daily",  "g C m-2 day-1",           Plant,   0) \
    X(Rp,         "Resp: Total plant daily", "g C m-2 day-1",           Plant,   0) \
    X(Rs,         "Resp: Total soil daily",  "g C m-2 day-1",           Plant,   0) \
    X(NPPf,       "NPP: foliar daily",       "g C m-2 day-1",           Plant,   0) \
    X(NPPw,       "NPP: wood daily",         "g C m-2 day-1",           Plant,   0) \
    X(NPPr,       "NPP: root daily",         "g C m-2 day-1",           Plant,   0) \
    X(NPP,        "NPP: daily",              "g C m-2 day-1",           Plant,   1) \
    X(NEP,        "NEP: daily",              "g C m-2 day-1",           Plant,   1) \
    X(lambdaC,    "Litter: daily total C",   "g C m-2 day-1",           Plant,   0) \
    X(lambdaN,    "Litter: daily total N",   "g N m-2 day-1",           Plant,   0) \
    X(Dn,         "N: Total daily depos.",   "g N m-2 day-1",           Plant,   0) \
    X(tauN,       "N: Total translocation ", "g N m-2 day-1",           Plant,   0) \
    X(Uni,        "N: Inorganic uptake dly", "g N m-2 day-1",           Plant,   0) \
    X(Un,         "N: Uptake daily",         "g N m-2 day-1",           Plant,   0) \
    X(Mn,         "N: Gross min total dail", "g N m-2 day-1",           Soil,    0) \
    X(Inn,        "N: Immob total daily",    "g N m-2 day-1",           Soil,    0) \
    X(Nmin,       "N: Total net min daily",  "g N m-2 day-1",           Soil,    0) \
    X(Qn,         "N: Leaching total dly",   "g N m-2 day-1",           Soil,    0)

// Parameters, par[1..112].
#define TESMO_PARAMETERS(X) \
    X(Deltad,       "latitude",                   "degrees",                     Hd) \
    X(Tas,          "critical Ta for snowfall",   "oC",                          Pptr) \
    X(bIf,          "intercept/LAI",              "mmH2O m2 gnd m-2 leaf day-1", PptI) \
    X(bIsw,         "intercept/sapwood",          "mm H2O m2 g-1 C day-1",       PptI) \
    X(Womega,       "soil H2O @ wilting",         "mm H2O",                      Aw) \
    X(Wf,           "soil H2O @ field cap",       "mm H2O",                      Aw) \
    X(PsiOmega,     "tension @ wilting",          "MPa",                         PsiD) \
    X(Psif,         "tension @ field cap",        "MPa",                         PsiD) \
    X(alphaT,       "canopy albedo",              "unitless",                    ET) \
    X(gAW,          "boundary H2O cond",          "m H2O sec-1",                 ET) \
    X(rhot,         "forest canopy denst",        "fraction",                    Ms) \
    X(alphas,       "snow albedo",                "fraction",                    Ms) \
    X(gammat,       "cover corr. factor",         "unitless",                    Ms) \
    X(alphaD,       "drainage rate",              "day-1",                       DR) \
    X(alphaQ,       "discharge rate",             "day-1",                       Qg) \
    X(rhoS,         "soil bulk density",          "g m-3",                       Nnh4aq) \
    X(z,            "soil depth",                 "m",                           Nnh4aq) \
    X(Vsnh4max,     "max NH4 sorbed",             "g N g-1 dry soil",            Nnh4aq) \
    X(etaNH4,       "sorbed NH4 half sat.",       "umol N L-1 H2O",              Nnh4aq) \
    X(Vsno3max,     "max NO3 sorbed",             "g N g-1 dry soil",            Nno3aq) \
    X(etaNO3,       "sorbed NO3 half sat.",       "umol N L-1 H2O",              Nno3aq) \
    X(bcsw1,        "sap wood coefficient",       "empirical relationship",      Cswmax) \
    X(bcsw2,        "sap wood exponent",          "empirical relationship",      Cswmax) \
    X(omegaS,       "soil hydraulic res",         "sec m2 MPa mmol-1",           gcC) \
    X(mF,           "Foliage C Density",          "g C m-2 leaf",                LAI) \
    X(aNf,          "Ps leaf N conversion",       "unitless",                    Ps) \
    X(Clmid,        "Cl at half Ps",              "g C m-2",                     Ps) \
    X(epsilonPs,    "Ps rate of carbo inhibit",   "unitless",                    Ps) \
    X(deltaCa,      "isotopic signature of atm",  "o/oo",                        deltaPs) \
    X(aDelta,       "diffusion fractionation",    "o/oo",                        deltaPs) \
    X(bDelta,       "net carboxylation fract",    "o/oo",                        deltaPs) \
    X(atauD,        "Drought N trans rate",       "unitless",                    tauND) \
    X(atau,         "translocation fraction",     "fraction",                    tauNlambda) \
    X(TUmax,        "Uptake max temp",            "oC",                          HU) \
    X(TUopt,        "Uptake opt temp",            "oC",                          HU) \
    X(gammaU,       "Uptake T curvature",         "oC-1",                        HU) \
    X(UNH4max,      "max NH4 uptake",             "g N m-2 day-1",               UNH4) \
    X(kNH4,         "NH4 1/2 saturat",            "umol N L-1 H2O",              UNH4) \
    X(thetaU,       "Un Sens. to Nr",             "m2 gnd g-1 C",                UNH4) \
    X(Nlmid,        "Nl at half Un",              "g N m-2",                     UNH4) \
    X(epsilonUn,    "Un rate of N inhibit",       "unitless",                    UNH4) \
    X(UNO3max,      "max NO3 uptake",             "g N m-2 day-1",               UNO3) \
    X(kNO3,         "NO3 1/2 saturat",            "umol N L-1 H2O",              UNO3) \
    X(gUn,          "N uptake cost coeff",        "gC g-1 N MJ-1",               qUn) \
    X(qUnfix,       "Cost of N Fixation",         "g C g-1 N",                   Unfix) \
    X(gNfix,        "N fixation rate",            "g N g-1 Cr day-1",            Unfix) \
    X(kNfix,        "Nfix cost half sat.",        "g C g-1 N",                   Unfix) \
    X(TRmax,        "Resp max temp",              "oC",                          HR) \
    X(TRopt,        "Resp opt temp",              "oC",                          HR) \
    X(gammaR,       "Resp T curvature",           "oC-1",                        HR) \
    X(rm,           "Met resp coefficient",       "g C g-1 N day-1",             RFmet) \
    X(qFmin,        "Min. active Fol. C/N",       "g C g-1 N",                   RFmet) \
    X(awr,          "Wood resp corr factor",      "unitless",                    RWmet) \
    X(qWmin,        "Min. active Wood C/N",       "g C g-1 N",                   RWmet) \
    X(qRmin,        "Min. active Root C/N",       "g C g-1 N",                   RRmet) \
    X(rg,           "growth resp coeff",          "fraction",                    RFgr) \
    X(sL,           "rate of Cl cutoff",          "m2 g-1 C",                    fL) \
    X(Jddstart,     "Day to begin DD count",      "Julian day",                  Pf) \
    X(DDfstart,     "Degree day fol start",       "oC day",                      Pf) \
    X(DDfstop,      "full canopy degree day",     "oC day",                      Pf) \
    X(JlambdaStart, "Earliest Litter Start",      "Julian Day",                  Pf) \
    X(TacrF,        "Crit Temp for Fol fall",     "oC",                          Pf) \
    X(DsensF,       "Duration fol senes",         "days",                        Pf) \
    X(DDwstart,     "Degree day wood start",      "oC day",                      Pw) \
    X(DDwstop,      "Degree day wood stop",       "oC day",                      Pw) \
    X(TacrW,        "Crit Temp for Wood fall",    "oC",                          Pw) \
    X(DsensW,       "Duration wood senes",        "days",                        Pw) \
    X(DDrstart,     "Degree day root start",      "oC day",                      Pr) \
    X(DDrstop,      "Degree day root stop",       "oC day",                      Pr) \
    X(TacrR,        "Crit Temp for Root fall",    "oC",                          Pr) \
    X(DsensR,       "Duration Root senes",        "days",                        Pr) \
    X(qLopt,        "Optimum labile C:N",         "g C g-1 N",                   Af) \
    X(thetaG,       "allocation responsiveness",  "unitless",                    Af) \
    X(gf,           "Foliage growth rate",        "day-1",                       Gcf) \
    X(bGf,          "Fol. N growth parameter",    "unitless",                    Gcf) \
    X(epsilonF,     "Fol. growth sensitivity",    "unitless",                    Gcf) \
    X(gSW,          "Sapwood growth rate",        "day-1",                       Gcsw) \
    X(bGsw,         "Sapwood N growth par",       "unitless",                    Gcsw) \
    X(epsilonW,     "Sapwood growth sensitivity", "unitless",                    Gcsw) \
    X(gHW,          "Heartwood growth rate",      "day-1",                       Gchw) \
    X(gr,           "Root growth rate",           "day-1",                       Gcr) \
    X(bGr,          "Root N growth parameter",    "unitless",                    Gcr) \
    X(epsilonR,     "Root growth sensitivity",    "unitless",                    Gcr) \
    X(alambdaFD,    "fol drought litter rate",    "day-1",                       lambdaCFD) \
    X(alambdaRD,    "root drought litter rate",   "day-1",                       lambdaCFD) \
    X(Awd,          "Drought avail H2O",          "mm H2O",                      lambdaCFD) \
    X(alambdaF,     "F litter rate",              "day-1",                       lambdaCFs) \
    X(sigmaLambdaF, "F Litter exp",               "unitless",                    lambdaCFs) \
    X(Cfo,          "Min. overwinter foliage",    "g C m-2",                     lambdaCFs) \
    X(alambdaW,     "W litter rate",              "day-1",                       lambdaCSWs) \
    X(sigmaLambdaW, "W litter exp",               "unitless",                    lambdaCSWs) \
    X(Cwo,          "Min. overwinter wood",       "g C m-2",                     lambdaCSWs) \
    X(alambdaR,     "R litter rate",              "day-1",                       lambdaCRs) \
    X(sigmaLambdaR, "R litter exp",               "unitless",                    lambdaCRs) \
    X(Cro,          "Min. overwinter root",       "g C m-2",                     lambdaCRs) \
    X(Q10XI,        "Q10 for decomp",             "unitless",                    rSm) \
    X(sigmaXi,      "Decomp H2O skewness",        "unitless",                    rSm) \
    X(Awxiopt,      "Decomp opt available H2O",   "unitless",                    rSm) \
    X(Jxib,         "Decomp H2O breadth",         "unitless",                    rSm) \
    X(aSE,          "Fcse rate const",            "day-1",                       FCSE) \
    X(aEI,          "Fcei rate const",            "day-1",                       FCEI) \
    X(aIE,          "Fcie rate const",            "day-1",                       FCIE) \
    X(aIH,          "Fcih rate const",            "day-1",                       FCIH) \
    X(beta,         "resp efficiency",            "fraction",                    RE) \
    X(aH,           "Humus resp rate",            "day-1",                       RH) \
    X(aA,           "Na mineralization rate",     "day-1",                       MNA) \
    X(qShopt,       "opt humus C:N ratio",        "g C g-1 N",                   FNAH) \
    X(VINH4max,     "max NH4 imm rate",           "day-1",                       INH4) \
    X(kINH4,        "1/2 sat for NH4 imm",        "umol N L-1 H2O",              INH4) \
    X(VINO3max,     "max NO3 imm rate",           "day-1",                       INO3) \
    X(kINO3,        "1/2 sat for NO3 imm",        "umol N L-1 H2O",              INO3) \
    X(aNtri,        "nitr. rate",                 "gN LH2O umol-1N m-2 day-1",   Fntri)

// clang-format on
