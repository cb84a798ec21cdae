#pragma once

#include <exception>
#include <stop_token>

/// Thrown by every cancellable operation when its stop token was triggered. Callers that
/// cancelled on purpose catch it and report nothing.
class CancellationError : public std::exception {
public:
    const char* what() const noexcept override { return "The operation was cancelled."; }
};

/// Throws CancellationError when a stop was requested on the token; a default token never stops.
inline void throwIfCancelled(const std::stop_token& stop) {
    if (stop.stop_requested())
        throw CancellationError();
}
