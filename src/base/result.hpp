// Result<T>: a value or an error text for the user. The one way fallible
// operations report failure; never throws except on misuse (value() of an
// error, error() of a value), which is a programming fault.
#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace tarnwick {

// The failure side of a Result: a full sentence (or reader error) for the user.
struct Error {
    std::string text;
};

// Builds the failure side: `return fail("Could not reach the server");`.
inline Error fail(std::string text) { return Error{std::move(text)}; }

template <class T>
class Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}   // NOLINT: implicit on purpose
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { assert(ok()); return std::get<0>(state_); }
    const T& value() const& { assert(ok()); return std::get<0>(state_); }
    T&& value() && { assert(ok()); return std::get<0>(std::move(state_)); }

    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    // The error text; only meaningful when !ok().
    const std::string& error() const { assert(!ok()); return std::get<1>(state_).text; }

private:
    std::variant<T, Error> state_;
};

}  // namespace tarnwick
