/*
 * Parses the command line into an `Options` struct; option text is only stored here, and its
 * meaning is left to the callers.
 */
#include "Options.h"

#include "ControlCommand.h"

#include <map>

namespace upssim {

std::optional<Options> Options::parse(int argc, char** argv, std::string* error)
{
    Options options;
    // Maps each path option to the field it fills, so all four share the same value handling.
    const std::map<std::string, std::string Options::*> paths = {
        {"--link", &Options::linkPath}, {"--log", &Options::logPath},
        {"--control", &Options::controlPath}, {"--scenario", &Options::scenarioPath},
    };
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // "--help" does not stop parsing; later options are still read and checked.
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            continue;
        }
        const auto path = paths.find(argument);
        // Anything that is neither a path option nor "--command" is an error, including a stray
        // word that is not an option.
        if (path == paths.end() && argument != "--command") {
            *error = "unknown option: " + argument;
            return std::nullopt;
        }
        if (i + 1 >= argc) {
            *error = argument + " needs a value";
            return std::nullopt;
        }
        // The next argument is taken as the value even if it starts with "--". A repeated path
        // option keeps its last value, while "--command" values accumulate in order.
        const std::string value = argv[++i];
        if (path != paths.end())
            options.*path->second = value;
        else
            options.commands.push_back(value);
    }
    return options;
}

std::string Options::usage()
{
    // The control command syntax is appended so that --help shows both.
    return std::string(R"(Usage: upssim [--link PATH] [--log FILE] [--control FIFO] [--scenario FILE]
              [--command CMD]...

Plays a UPS speaking the Q1 protocol on a pseudo-terminal. The first
line on standard output is the terminal device to open (e.g. /dev/pts/5).
It answers Q1, F and I, carries out T, TL, T<nn>, CT, Q, S<nn>, S<nn>R<nnnn>
and C (commands end with CR) and echoes other commands back.

  --link PATH      also make PATH a symbolic link to the device (an existing
                   symlink is replaced; removed again at the end)
  --log FILE       log every command received: "YYYY-MM-DDTHH:MM:SS.mmm<TAB>Q1"
  --control FIFO   read control commands from this FIFO as well (created if
                   missing, removed at the end if upssim created it)
  --scenario FILE  lines "<seconds> <control command>" applied at that many
                   seconds (real time) after the start; "#" starts a comment
  --command CMD    a control command applied before the device line is
                   printed (repeatable)

Default state: on-line UPS, "(230.0 230.0 230.0 025 50.0 2.27 25.0 00000001",
rating "#230.0 004 24.00 50.0", identity "Korva Sim", "SIM-1000", "1.00".
T runs a 10 s self-test (b2), T<nn> nn minutes (01-99), TL until the battery is low;
S<nn> sets b1 and turns the output off after nn minutes (".n" = n tenths);
R<nnnn> turns it back on nnnn minutes later (9999: never); C cancels or
restores at once; Q toggles the beeper bit b0. The battery voltage is one
cell on an on-line UPS (2.27 V full, 1.75 V low) and the whole battery on a
standby one (13.6 V full, 10.5 V low per 12 V block of the rated voltage); it
drains while on battery or testing and sets b6 when it reaches low on battery.
Simulated time ("speed") drives tests, shutdown delays and the drain; reply
delays, split pauses and scenario times are real time. Unprintable bytes
and "\" are logged as \xHH.
upssim runs until "quit", SIGTERM or SIGINT; the end of standard input does
not stop it.

)") + ControlCommand::syntax();
}

} // namespace upssim
