// An ensemble's setup, its work and its results as bytes, for processes that share no memory
// (the ranks of an MPI job). Numbers travel as their bytes, so a member computed on another
// rank gives the same doubles; texts that point into the catalogue (names, units) travel as
// symbols and are looked up again on arrival, since each process has its own catalogue.
#pragma once

#include <cstddef>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "study/ensemble.h"

namespace tesmo {

class WireWriter {
  public:
    template <class T>
    void Put(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        const std::size_t at = bytes_.size();
        bytes_.resize(at + sizeof(T));
        std::memcpy(bytes_.data() + at, &v, sizeof(T));
    }
    void PutString(std::string_view s);
    void PutDoubles(std::span<const double> v);

    const std::vector<char>& Bytes() const { return bytes_; }
    std::vector<char>&& Take() { return std::move(bytes_); }

  private:
    std::vector<char> bytes_;
};

class WireReader {
  public:
    explicit WireReader(std::span<const char> bytes) : bytes_(bytes) {}

    template <class T>
    T Get() {
        static_assert(std::is_trivially_copyable_v<T>);
        T v;
        Need(sizeof(T));
        std::memcpy(&v, bytes_.data() + pos_, sizeof(T));
        pos_ += sizeof(T);
        return v;
    }
    std::string GetString();
    std::vector<double> GetDoubles();
    bool AtEnd() const { return pos_ == bytes_.size(); }

  private:
    void Need(std::size_t n) const {
        if (bytes_.size() - pos_ < n) throw std::runtime_error("ensemble message is cut short");
    }
    std::span<const char> bytes_;
    std::size_t pos_ = 0;
};

// The setup and the threads each process runs it on.
std::vector<char> EncodeSetup(const EnsembleSetup& setup, int jobs);
EnsembleSetup DecodeSetup(std::span<const char> bytes, int& jobs);

void EncodeResult(WireWriter& w, const MemberResult& r);
MemberResult DecodeResult(WireReader& r);

}  // namespace tesmo
