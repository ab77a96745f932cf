#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace porlak {

// What went wrong with one file: the path as the user picked it and the reason,
// usually the system's own words (strerror). The window decides how to show it.
struct Failure {
    std::filesystem::path path;
    std::string reason;
};

// Failure from the current errno, for the system call that just failed.
Failure system_failure(const std::filesystem::path& path, int error_number);

// Success, or the failure that prevented it. Both Status and Result read the same
// way: ok() on success, failure() otherwise. The failure is a Failure unless a room
// has a richer one of its own: the codec's refusal names a character and its line,
// and whoever saves words it for the file.
template <class E = Failure>
class [[nodiscard]] BasicStatus {
public:
    BasicStatus() = default;
    BasicStatus(E failure) : failure_(std::move(failure)) {}

    bool ok() const { return !failure_.has_value(); }
    const E& failure() const { return *failure_; }

private:
    std::optional<E> failure_;
};

using Status = BasicStatus<Failure>;

// A value, or the failure that prevented it.
template <class T, class E = Failure>
class [[nodiscard]] Result {
public:
    // Moved straight into place, so returning a big value costs no second move.
    Result(T&& value) : state_(std::move(value)) {}
    Result(const T& value) : state_(value) {}
    Result(E failure) : state_(std::move(failure)) {}

    bool ok() const { return std::holds_alternative<T>(state_); }
    T& value() & { return std::get<T>(state_); }
    const T& value() const& { return std::get<T>(state_); }
    // Of a result about to go, the value moved out, as a copy of it could be large.
    T&& value() && { return std::get<T>(std::move(state_)); }
    const E& failure() const { return std::get<E>(state_); }

private:
    std::variant<T, E> state_;
};

}  // namespace porlak
