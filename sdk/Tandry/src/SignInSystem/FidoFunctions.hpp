#pragma once

#include "Tandry/Runtime/SystemLibrary.hpp"

#include <fido.h>

#include <string>

namespace Tandry {

// The functions of libfido2 that passkeys call, looked up when a security key is first asked for
// (see `Runtime::SystemLibrary`).
// clang-format off
#define TANDRY_FIDO_FUNCTIONS(X) \
  X(fido_assert_allow_cred) X(fido_assert_authdata_len) X(fido_assert_authdata_ptr) X(fido_assert_count) \
  X(fido_assert_free) X(fido_assert_id_len) X(fido_assert_id_ptr) X(fido_assert_new) \
  X(fido_assert_set_clientdata_hash) X(fido_assert_set_rp) X(fido_assert_set_uv) X(fido_assert_sig_len) \
  X(fido_assert_sig_ptr) X(fido_assert_user_id_len) X(fido_assert_user_id_ptr) X(fido_cred_attstmt_len) \
  X(fido_cred_attstmt_ptr) X(fido_cred_authdata_raw_len) X(fido_cred_authdata_raw_ptr) X(fido_cred_exclude) \
  X(fido_cred_fmt) X(fido_cred_free) X(fido_cred_id_len) X(fido_cred_id_ptr) X(fido_cred_new) \
  X(fido_cred_set_clientdata_hash) X(fido_cred_set_rk) X(fido_cred_set_rp) X(fido_cred_set_type) \
  X(fido_cred_set_user) X(fido_cred_set_uv) X(fido_dev_cancel) X(fido_dev_close) X(fido_dev_free) \
  X(fido_dev_get_assert) X(fido_dev_info_free) X(fido_dev_info_manifest) X(fido_dev_info_new) \
  X(fido_dev_info_path) X(fido_dev_info_ptr) X(fido_dev_make_cred) X(fido_dev_new) X(fido_dev_open) \
  X(fido_init) X(fido_strerr)
// clang-format on

struct FidoFunctions {
  TANDRY_FIDO_FUNCTIONS(TANDRY_FUNCTION_SLOT)
};

// The functions, or nullptr when libfido2 cannot be loaded, with why in `failure`.
const FidoFunctions* fidoFunctions(std::string* failure = nullptr);

}  // namespace Tandry
