#pragma once

#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

namespace quindle {

// A value, or the error that kept it from being made: how a call of the system layer that
// produces something answers. A call that only succeeds or fails returns std::error_code.
template <class T> class Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(std::error_code error) : state_(std::in_place_index<1>, error) {}
    template <class E, std::enable_if_t<std::is_error_code_enum_v<E>, int> = 0>
    Result(E error) : state_(std::in_place_index<1>, make_error_code(error)) {}

    explicit operator bool() const { return state_.index() == 0; }
    T& operator*() { return std::get<0>(state_); }
    const T& operator*() const { return std::get<0>(state_); }
    T* operator->() { return &std::get<0>(state_); }
    const T* operator->() const { return &std::get<0>(state_); }
    // Empty when there is a value.
    std::error_code error() const {
        const std::error_code* error = std::get_if<1>(&state_);
        return error != nullptr ? *error : std::error_code{};
    }

private:
    std::variant<T, std::error_code> state_;
};

} // namespace quindle
