// A value or the text of what went wrong: how every fallible call of the
// local service reports, so that bad input never travels as an exception.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace local_service {

template <class T>
struct Result {
    std::optional<T> value;
    std::string error;

    static Result ok(T v) { return Result{std::move(v), {}}; }
    static Result fail(std::string why) { return Result{std::nullopt, std::move(why)}; }
    explicit operator bool() const { return value.has_value(); }
    T& operator*() { return *value; }
    const T& operator*() const { return *value; }
    T* operator->() { return &*value; }
    const T* operator->() const { return &*value; }
};

}  // namespace local_service
