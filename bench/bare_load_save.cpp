// bare-load-save: pugixml alone loading and saving a file, the yardstick the command-line tool's
// round trip and dump are measured against (paired, whole process).
#include <pugixml.hpp>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fputs("Usage: bare-load-save IN OUT\n", stderr);
        return 2;
    }
    pugi::xml_document document;
    const pugi::xml_parse_result result = document.load_file(argv[1], pugi::parse_full | pugi::parse_ws_pcdata);
    if (!result) {
        std::fprintf(stderr, "%s: %s\n", argv[1], result.description());
        return 1;
    }
    if (!document.save_file(argv[2], "", pugi::format_raw)) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
