#pragma once
// A sign-in state that is always signed in, for tests of what shows once someone is.
#include "SignInState.hpp"

namespace CorvaneTesting {

class SignedIn : public Corvane::SignInState {
 public:
  bool isSignedIn() const override { return true; }
};

}  // namespace CorvaneTesting
