# Libraries of the agent engine beyond nlohmann-json and threads.
find_package(PkgConfig REQUIRED)
pkg_check_modules(OSTREL_RE2 REQUIRED IMPORTED_TARGET re2)
target_link_libraries(ostrel-core PUBLIC PkgConfig::OSTREL_RE2)
# libcurl for the chat-completions providers (system trust store, streamed bodies).
find_package(CURL REQUIRED)
target_link_libraries(ostrel-core PUBLIC CURL::libcurl)
# libseccomp for the filter that keeps sandboxed commands from making sockets.
pkg_check_modules(OSTREL_SECCOMP REQUIRED IMPORTED_TARGET libseccomp)
target_link_libraries(ostrel-core PUBLIC PkgConfig::OSTREL_SECCOMP)
