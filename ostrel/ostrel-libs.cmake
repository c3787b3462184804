# Libraries of the agent engine beyond nlohmann-json and threads.
find_package(PkgConfig REQUIRED)
pkg_check_modules(OSTREL_RE2 REQUIRED IMPORTED_TARGET re2)
target_link_libraries(ostrel-core PUBLIC PkgConfig::OSTREL_RE2)
