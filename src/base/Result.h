#pragma once

#include "UiText.h"

#include <QMetaType>

#include <utility>
#include <variant>

// Why an operation did not give what was asked of it: its kind, for the code
// that decides what comes next, and its texts, for the user (in the source
// language; a front end translates them).
struct Failure {
    enum class Kind {
        Stopped,   // the user or the front end asked the operation to stop
        LineLost,  // the serial line is gone: nothing sent can be answered
        NoAnswer,  // the converter did not answer, or not with a valid answer
        Refused,   // the input (values, a file, a script) cannot be used as it is
    };

    Kind kind = Kind::Refused;
    UiText text;
    // The explanation under the text (an error box's informative text); may be empty.
    UiText detail;

    static Failure stopped(UiText text = {}) { return {Kind::Stopped, std::move(text), {}}; }
    static Failure lineLost(UiText text) { return {Kind::LineLost, std::move(text), {}}; }
    static Failure noAnswer(UiText text = {}) { return {Kind::NoAnswer, std::move(text), {}}; }
    static Failure refused(UiText text, UiText detail = {})
    {
        return {Kind::Refused, std::move(text), std::move(detail)};
    }
};
Q_DECLARE_METATYPE(Failure)

// The value an operation gives, or the Failure that kept it from giving one.
// Both convert implicitly, so a function returns either as it is.
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : m_state(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    const T &value() const & { return std::get<0>(m_state); }
    T &value() & { return std::get<0>(m_state); }
    T &&value() && { return std::get<0>(std::move(m_state)); }
    const T &operator*() const & { return value(); }
    const T *operator->() const { return &value(); }

    // Only when !ok().
    const Failure &failure() const { return std::get<1>(m_state); }
    Failure::Kind kind() const { return failure().kind; }

private:
    std::variant<T, Failure> m_state;
};

// An operation that gives nothing but success.
struct Done {};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Done) {}
    Result(Failure failure) : m_failed(true), m_failure(std::move(failure)) {}
    // A result of any value type, with its value dropped.
    template <typename T>
    Result(const Result<T> &other)
    {
        if (!other.ok()) {
            m_failed = true;
            m_failure = other.failure();
        }
    }

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }

    // Only when !ok().
    const Failure &failure() const { return m_failure; }
    Failure::Kind kind() const { return m_failure.kind; }

private:
    bool m_failed = false;
    Failure m_failure;
};
