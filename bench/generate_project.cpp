// vantrix-generate: writes a large valid project file for benchmarks and load tests.
#include "projectgenerator.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Prints the options and their defaults to the given stream: standard output for --help, standard
// error after a usage error.
void usage(std::FILE *to)
{
    std::fputs("Usage: vantrix-generate [options] -o OUT\n"
               "Writes a valid project file of generated diagrams; the same options give the same file.\n"
               "  --diagrams N                 diagrams (default 100)\n"
               "  --operations-per-diagram M   barriers, gates and event tree branches per diagram (default 100)\n"
               "  --conditions C               conditions, at least 4 (default 10000)\n"
               "  --common-elements K          common elements (default 1000)\n"
               "  --seed S                     seed of the generated content (default 1)\n"
               "  --revision R                 a later revision: about 1 % of the barriers, conditions and\n"
               "                               common elements get another PFD or frequency (default 0: none)\n"
               "  -o, --output OUT             the file to write\n"
               "  -h, --help                   this text\n",
               to);
}

// Accepts the text only when all of it is one number of T's type: from_chars stops at the first
// other character, so a value such as 12x, an empty value, a leading + or a number beyond T's
// range all fail.
template<class T> bool parseNumber(std::string_view text, T &value)
{
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

} // namespace

// Every option except -h and --help takes the next argument as its value, and a later option
// replaces an earlier one. The exit status is 0 on success, 2 for a usage error and 1 when the
// file cannot be written.
int main(int argc, char **argv)
{
    ProjectGeneratorOptions options;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "-h" || option == "--help") {
            usage(stdout);
            return 0;
        }
        // This check runs before the option is recognised, so an unknown option given last is
        // reported as needing a value.
        if (i + 1 >= argc) {
            std::fprintf(stderr, "vantrix-generate: %s needs a value\n", argv[i]);
            usage(stderr);
            return 2;
        }
        const std::string_view value = argv[++i];
        bool ok = true;
        if (option == "--diagrams")
            ok = parseNumber(value, options.diagrams);
        else if (option == "--operations-per-diagram")
            ok = parseNumber(value, options.operationsPerDiagram);
        else if (option == "--conditions")
            ok = parseNumber(value, options.conditions);
        else if (option == "--common-elements")
            ok = parseNumber(value, options.commonElements);
        else if (option == "--seed")
            ok = parseNumber(value, options.seed);
        else if (option == "--revision")
            ok = parseNumber(value, options.revision);
        else if (option == "-o" || option == "--output")
            output = value;
        else {
            // i has already moved on to the value, so the option itself is argv[i - 1].
            std::fprintf(stderr, "vantrix-generate: unknown option %s\n", argv[i - 1]);
            usage(stderr);
            return 2;
        }
        if (!ok) {
            std::fprintf(stderr, "vantrix-generate: %s is not a number for %s\n", argv[i], argv[i - 1]);
            return 2;
        }
    }
    // The output file is required even though every other option has a default.
    if (output.empty()) {
        std::fputs("vantrix-generate: no output file (-o OUT)\n", stderr);
        usage(stderr);
        return 2;
    }
    // The range checks run only after every argument has parsed, so counts outside the allowed
    // range are reported here, before any file is created.
    if (const std::string problem = CheckGeneratorOptions(options); !problem.empty()) {
        std::fprintf(stderr, "vantrix-generate: %s\n", problem.c_str());
        return 2;
    }
    std::string error;
    if (!WriteGeneratedProject(options, output, &error)) {
        std::fprintf(stderr, "vantrix-generate: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
