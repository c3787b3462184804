/*
 * Prints the usage for --help or without arguments, and refuses any other first argument with
 * status 2.
 */
#include <cstdio>
#include <string_view>

int main(int argc, char** argv) {
  if (argc < 2 || std::string_view(argv[1]) == "--help") {
    std::puts("usage: cvtool episode new TITLE DIR | cvtool episode show FILE");
    return argc < 2 ? 2 : 0;
  }
  std::fprintf(stderr, "cvtool: unknown command %s\n", argv[1]);
  return 2;
}
