// Record types and fixed-capacity tables of the model.
//
// Every table is 1-based and has a fixed capacity, because files, copies and the equations
// address entries by position. Names, units and symbols are views into the catalogue's static
// storage, so each record is trivially copyable and a whole-table copy is a plain memcpy.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace tesmo {

inline constexpr int kStateCapacity = 65;
inline constexpr int kProcessCapacity = 250;
inline constexpr int kParameterCapacity = 200;
inline constexpr int kDriverCapacity = 20;

struct TModelDef {
    std::string ModelName;
    std::string Version;
    std::string TimeUnit;
    int32_t NumDrivers = 0;
    int32_t NumStates = 0;
    int32_t NumProcesses = 0;
    int32_t NumParameters = 0;
};

// One parameter or one driver.
struct Tparamvariable {
    std::string_view name;
    double value = 0.0;
    std::string_view units;
    std::string_view symbol;
};

struct Tstatevariable {
    std::string_view name;
    double value = 0.0;
    std::string_view units;
    std::string_view symbol;
    bool HoldConstant = false;  // derivative 0, discrete updates leave the value alone
    bool Reset = false;         // restored from the start-of-run values by a special run
};

struct Tprocessvariable {
    std::string_view name;
    double value = 0.0;
    std::string_view units;
    std::string_view symbol;
    int32_t NumParams = 0;
    uint8_t Category = 0;  // colour group of the process's page in the parameter editor
    uint8_t Marker = 0;
};

// A 1-based array with capacity N: valid indices are 1..N; slot 0 exists only so that the
// indices need no translation.
template <typename T, int N>
struct Table1 {
    static constexpr int capacity = N;
    std::array<T, N + 1> items{};

    T& operator[](int i) {
        assert(i >= 1 && i <= N);
        return items[static_cast<std::size_t>(i)];
    }
    const T& operator[](int i) const {
        assert(i >= 1 && i <= N);
        return items[static_cast<std::size_t>(i)];
    }
};

using statearray = Table1<Tstatevariable, kStateCapacity>;
using ProcessTable = Table1<Tprocessvariable, kProcessCapacity>;
using ParameterTable = Table1<Tparamvariable, kParameterCapacity>;
using DriverTable = Table1<Tparamvariable, kDriverCapacity>;

// The state vector handed to the integrator: entries 1..NumStates are used.
using StateVector = std::array<double, kStateCapacity + 1>;

static_assert(std::is_trivially_copyable_v<Tparamvariable>);
static_assert(std::is_trivially_copyable_v<Tstatevariable>);
static_assert(std::is_trivially_copyable_v<Tprocessvariable>);
static_assert(std::is_trivially_copyable_v<statearray>);
static_assert(std::is_trivially_copyable_v<ProcessTable>);

}  // namespace tesmo
