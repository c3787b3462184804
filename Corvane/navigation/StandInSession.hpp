#pragma once

#include "SignInState.hpp"

namespace Corvane {

// The session the router is given until the sign-in session exists: someone is signed in.
class StandInSession : public SignInState {
  Q_OBJECT
 public:
  using SignInState::SignInState;
  bool isSignedIn() const override { return true; }
};

}  // namespace Corvane
