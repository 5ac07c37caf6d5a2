/*
 * Packs an ensemble setup and member results into flat byte buffers and reads them back.
 * WireWriter appends fixed-size values as their raw bytes, and strings and double arrays as a
 * uint64 count followed by the bytes. WireReader reads the values back in the same order, and Need
 * checks that enough bytes remain. EncodeSetup and DecodeSetup must visit the same fields in the
 * same order with the same types. Targets and outputs travel as symbols and are rebuilt on decode
 * by lookup and parsing. Because values are copied raw, both ends must share the same
 * representation of doubles and of the enums.
 */
#include "study/memberwire.h"

#include "model/catalogue.h"
#include "study/studyerror.h"

namespace tesmo {

// RunSettings is sent as its raw bytes with Put, which needs a trivially copyable type.
static_assert(std::is_trivially_copyable_v<RunSettings>);

void WireWriter::PutString(std::string_view s) {
    // A uint64 count keeps the prefix the same width whatever the size of size_t.
    Put<std::uint64_t>(s.size());
    bytes_.insert(bytes_.end(), s.begin(), s.end());
}

void WireWriter::PutDoubles(std::span<const double> v) {
    Put<std::uint64_t>(v.size());
    const auto* p = reinterpret_cast<const char*>(v.data());
    bytes_.insert(bytes_.end(), p, p + v.size_bytes());
}

std::string WireReader::GetString() {
    const auto n = static_cast<std::size_t>(Get<std::uint64_t>());
    // Checks the bytes remain before the string is built from them.
    Need(n);
    std::string s(bytes_.data() + pos_, n);
    pos_ += n;
    return s;
}

std::vector<double> WireReader::GetDoubles() {
    const auto n = static_cast<std::size_t>(Get<std::uint64_t>());
    // Compares the count with the remaining bytes divided by sizeof(double), so a huge count
    // cannot overflow n * sizeof(double) before the check.
    if (n > (bytes_.size() - pos_) / sizeof(double)) Need(n * sizeof(double));
    std::vector<double> v(n);
    std::memcpy(v.data(), bytes_.data() + pos_, n * sizeof(double));
    pos_ += n * sizeof(double);
    return v;
}

std::vector<char> EncodeSetup(const EnsembleSetup& setup, int jobs) {
    WireWriter w;
    w.Put<std::int32_t>(jobs);
    for (int i = 1; i <= kNumParameters; ++i)
        w.Put(setup.site.par[i].value);
    for (int i = 1; i <= kNumStates; ++i) {
        w.Put(setup.site.stat[i].value);
        w.Put(setup.site.stat[i].HoldConstant);
        w.Put(setup.site.stat[i].Reset);
    }
    w.Put(setup.site.residual);
    w.Put(setup.runSettings);

    const DriverSeries& d = *setup.drivers;
    w.Put<std::int32_t>(d.NumDrivers());
    w.PutString(d.Source());
    w.Put<std::uint64_t>(d.Rows());
    for (std::size_t r = 0; r < d.Rows(); ++r) {
        w.Put(d.Time(r));
        // Each row carries its own count; DecodeSetup rejects a row whose count differs from the
        // number of drivers.
        w.PutDoubles({d.Values(r), static_cast<std::size_t>(d.NumDrivers())});
    }

    w.Put(setup.aggregate);
    w.Put<std::uint64_t>(setup.targets.size());
    for (const MemberTarget& t : setup.targets)
        w.PutString(t.symbol);
    w.Put<std::uint64_t>(setup.outputs.size());
    for (const EnsembleOutput& o : setup.outputs) {
        w.PutString(o.symbol);
        // The statistic travels apart from the symbol; on decode it is appended as ":name" only
        // when the setup aggregates.
        w.Put(o.statistic);
    }
    return w.Take();
}

EnsembleSetup DecodeSetup(std::span<const char> bytes, int& jobs) {
    WireReader r(bytes);
    EnsembleSetup setup;
    jobs = r.Get<std::int32_t>();
    for (int i = 1; i <= kNumParameters; ++i)
        setup.site.par[i].value = r.Get<double>();
    for (int i = 1; i <= kNumStates; ++i) {
        setup.site.stat[i].value = r.Get<double>();
        setup.site.stat[i].HoldConstant = r.Get<bool>();
        setup.site.stat[i].Reset = r.Get<bool>();
    }
    setup.site.residual = r.Get<double>();
    setup.runSettings = r.Get<RunSettings>();

    const int n = r.Get<std::int32_t>();
    // The driver count is read in the statement before, so the string is the next field as
    // EncodeSetup wrote it.
    auto drivers = std::make_shared<DriverSeries>(n, r.GetString());
    const auto rows = r.Get<std::uint64_t>();
    for (std::uint64_t k = 0; k < rows; ++k) {
        const double time = r.Get<double>();
        const std::vector<double> values = r.GetDoubles();
        if (values.size() != static_cast<std::size_t>(n)) {
            throw std::runtime_error("ensemble message: a driver row of the wrong length");
        }
        drivers->AddRow(time, values.data());
    }
    setup.drivers = std::move(drivers);

    setup.aggregate = r.Get<Aggregate>();
    const auto targets = r.Get<std::uint64_t>();
    for (std::uint64_t k = 0; k < targets; ++k) {
        const std::string symbol = r.GetString();
        const std::optional<MemberTarget> t = FindMemberTarget(symbol);
        // An unknown symbol throws with the message of the symbol check.
        if (!t) throw EStudyError(CheckMemberTargetSymbol(symbol));
        setup.targets.push_back(*t);
    }
    const auto outputs = r.Get<std::uint64_t>();
    for (std::uint64_t k = 0; k < outputs; ++k) {
        std::string text = r.GetString();
        const auto statistic = r.Get<Statistic>();
        if (setup.aggregate != Aggregate::None) {
            text += ':';
            text += StatisticName(statistic);
        }
        // Rebuilds each output by the same parsing used for text written by hand.
        setup.outputs.push_back(ParseEnsembleOutput(text, setup.aggregate));
    }
    return setup;
}

// Writes the member, status, message, times and values; DecodeResult reads them back in this
// order.
void EncodeResult(WireWriter& w, const MemberResult& r) {
    w.Put<std::uint64_t>(r.member);
    w.Put(r.status);
    w.PutString(r.message);
    w.PutDoubles(r.times);
    w.PutDoubles(r.values);
}

MemberResult DecodeResult(WireReader& r) {
    MemberResult m;
    m.member = static_cast<std::size_t>(r.Get<std::uint64_t>());
    m.status = r.Get<MemberStatus>();
    m.message = r.GetString();
    m.times = r.GetDoubles();
    m.values = r.GetDoubles();
    return m;
}

}  // namespace tesmo
