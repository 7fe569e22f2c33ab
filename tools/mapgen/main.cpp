// qgt-mapgen: writes the Delphi-style map file of a module from its symbols
// and DWARF line tables. Run after linking each add-in library:
//
//   qgt-mapgen <module> [--output <map>] [--source-root <folder>]
//
// Exit code 0 on success, 1 on bad usage, 2 when the map cannot be made.
#include "ElfReader.h"
#include "MapWriter.h"

#include <cstring>
#include <functional>
#include <iostream>
#include <string>

namespace {

struct Arguments {
    std::string module;
    std::string output;
    qgt::mapgen::ReadOptions options;
};

struct Option {
    const char *name;
    std::function<void(Arguments &, const std::string &)> apply;
};

const Option kOptions[] = {
    {"--output", [](Arguments &a, const std::string &v) { a.output = v; }},
    {"--source-root", [](Arguments &a, const std::string &v) { a.options.sourceRoot = v; }},
};

bool parse(int argc, char **argv, Arguments &arguments)
{
    for (int i = 1; i < argc; ++i) {
        const Option *option = nullptr;
        for (const Option &candidate : kOptions) {
            if (std::strcmp(argv[i], candidate.name) == 0)
                option = &candidate;
        }
        if (option != nullptr) {
            if (++i == argc)
                return false;
            option->apply(arguments, argv[i]);
        } else if (argv[i][0] != '-' && arguments.module.empty()) {
            arguments.module = argv[i];
        } else {
            return false;
        }
    }
    return !arguments.module.empty();
}

} // namespace

int main(int argc, char **argv)
{
    Arguments arguments;
    if (!parse(argc, argv, arguments)) {
        std::cerr << "usage: qgt-mapgen <module> [--output <map>] [--source-root <folder>]\n";
        return 1;
    }
    try {
        const std::string output =
            arguments.output.empty() ? qgt::mapgen::defaultMapPath(arguments.module) : arguments.output;
        qgt::mapgen::writeMapFile(qgt::mapgen::readModule(arguments.module, arguments.options), output);
    } catch (const std::exception &error) {
        std::cerr << "qgt-mapgen: " << error.what() << '\n';
        return 2;
    }
    return 0;
}
