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
// way: ok() on success, failure() otherwise.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Failure failure) : failure_(std::move(failure)) {}

    bool ok() const { return !failure_.has_value(); }
    const Failure& failure() const { return *failure_; }

private:
    std::optional<Failure> failure_;
};

// A value, or the failure that prevented it.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Failure failure) : state_(std::move(failure)) {}

    bool ok() const { return std::holds_alternative<T>(state_); }
    T& value() { return std::get<T>(state_); }
    const T& value() const { return std::get<T>(state_); }
    const Failure& failure() const { return std::get<Failure>(state_); }

private:
    std::variant<T, Failure> state_;
};

}  // namespace porlak
