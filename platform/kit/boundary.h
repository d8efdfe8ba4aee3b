// The error boundary of the protocol: every call from the host runs inside Guarded, so that no
// exception crosses into the host. An error becomes a result code, and its message is kept for
// the host's error_text.
#pragma once

#include <new>
#include <stdexcept>
#include <string>

#include "platform/forms/form.h"
#include "platform/kit/stream.h"
#include "platform/protocol.h"

namespace kit {

// Keeps a message without ever raising: a message that cannot be stored is dropped.
inline void KeepMessage(std::string& error, const char* text) noexcept {
  try {
    error = text;
  } catch (...) {
    error.clear();
  }
}

// Runs `body` (which answers a MervoResult). On an exception: stores its message in `error` and
// answers the result code of its kind. A success leaves `error` empty.
template <class Body>
MervoResult Guarded(std::string& error, Body&& body) noexcept {
  try {
    error.clear();
    return body();
  } catch (const EDXStreamError& e) {
    KeepMessage(error, e.what());
    return MERVO_E_STREAM;
  } catch (const forms::EFormInputRefused& e) {
    KeepMessage(error, e.what());
    return MERVO_E_REFUSED;
  } catch (const std::bad_alloc&) {
    KeepMessage(error, "Out of memory");
    return MERVO_E_OUT_OF_MEMORY;
  } catch (const std::invalid_argument& e) {
    KeepMessage(error, e.what());
    return MERVO_E_INVALID_ARG;
  } catch (const std::exception& e) {
    KeepMessage(error, e.what());
    return MERVO_E_FAIL;
  } catch (...) {
    KeepMessage(error, "An unknown error was raised");
    return MERVO_E_FAIL;
  }
}

// For the entry points, which have no object to keep a message on.
template <class Body>
MervoResult Guarded(Body&& body) noexcept {
  std::string error;
  return Guarded(error, static_cast<Body&&>(body));
}

}  // namespace kit
