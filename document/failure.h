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

// Empty when the operation succeeded.
using Status = std::optional<Failure>;

// A value or the failure that prevented it.
template <class T>
class Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Failure failure) : state_(std::move(failure)) {}

    bool ok() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<T>(state_); }
    const T& value() const { return std::get<T>(state_); }
    const Failure& failure() const { return std::get<Failure>(state_); }

private:
    std::variant<T, Failure> state_;
};

}  // namespace porlak
