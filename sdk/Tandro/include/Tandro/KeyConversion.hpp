#pragma once

#include <string>
#include <string_view>

// How member names travel: the program's camelCase names as the backend's snake_case keys.
namespace Tandro::KeyConversion {

// createdAt → created_at, requestURL → request_url: words split where a lower-case letter meets an
// upper-case one, and before the last capital of a run of capitals that a lower-case letter follows.
std::string toSnakeCase(std::string_view name);
// user_id → userId, _private_key_ → _privateKey_, user__id → userId; a key of one word stays as it
// is. An acronym does not come back (request_url gives requestUrl), so a member named with one
// declares its key as requestUrl.
std::string fromSnakeCase(std::string_view key);

}  // namespace Tandro::KeyConversion
