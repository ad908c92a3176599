// sectormap: the map author's companion to the viewer. It reads maps exactly as
// the viewer does and checks, queries, exports or renders them.
//
// Results go to standard output or to the file of -o; errors go to standard
// error. Exit status: 0 success, 1 check found errors, 2 the map cannot be read
// or the command line is wrong.
#include "command.h"

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace {

// "a, b or c (see sectormap --help)": the commands there are, for a line that
// names a wrong one.
std::string commandChoices() {
    const std::vector<Command>& table = commandTable();
    std::string choices;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (i > 0) {
            choices += i + 1 == table.size() ? " or " : ", ";
        }
        choices += table[i].name;
    }
    return choices + " (see sectormap --help)";
}

// The one line of a command line that cannot run: the command's name and
// CLI11's reason when a command was named, else what is wrong with the first
// word.
int commandLineFault(const std::vector<CLI::App*>& commands, const CLI::ParseError& e, int argc,
                     char** argv) {
    for (CLI::App* command : commands) {
        if (command->parsed()) {
            return fail(command->get_name() + ": " + e.what());
        }
    }
    if (argc < 2) {
        return fail("a command is needed: " + commandChoices());
    }
    const std::string first = argv[1];
    return fail((first[0] == '-' ? "unknown option " : "unknown command ") + first + ": use " +
                commandChoices());
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"sectormap: check, query, export and render sector maps as the viewer reads them"};
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("sectormap ") + SECTORWALK_VERSION);
    Options o;

    const std::vector<Command>& table = commandTable();
    std::vector<CLI::App*> commands;
    for (const Command& row : table) {
        commands.push_back(app.add_subcommand(row.name, row.help));
        row.options(*commands.back(), o);
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return printed([&] { return app.exit(e); });
    } catch (const CLI::CallForVersion& e) {
        return printed([&] { return app.exit(e); });
    } catch (const CLI::ParseError& e) {
        return commandLineFault(commands, e, argc, argv);
    }
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (commands[i]->parsed()) {
            return table[i].run(o);
        }
    }
    return EXIT_UNUSABLE; // require_subcommand(1) leaves no way here
}
