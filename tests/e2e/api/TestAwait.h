#pragma once

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>
#include "support/AwaitTask.h"

#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

// The error of type Error that `call` throws; records a test failure for any other outcome.
template <typename Error, typename Call>
Error expectThrow(Call&& call) {
  try {
    call();
  } catch (const Error& error) {
    return error;
  } catch (const std::exception& other) {
    ADD_FAILURE() << "unexpected error: " << other.what();
    throw;
  }
  ADD_FAILURE() << "call succeeded";
  throw std::logic_error("expected an error");
}
