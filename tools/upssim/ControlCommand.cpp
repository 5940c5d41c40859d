/*
 * Turns one control line into a deferred action. `parseAction` splits the line into words, picks a
 * handler by the first word, and checks every value, throwing `ParseError` on the first problem. A
 * valid line becomes a closure that holds the checked values and touches the `Simulation` only
 * when `ControlCommand::apply` runs it, so a rejected line changes nothing and a good one can be
 * applied later. Most closures come from `ok` and answer "ok"; "state" answers with the status
 * line. `ControlCommand::parse` is the only place `ParseError` is caught and turned into error
 * text.
 */
#include "ControlCommand.h"

#include "ReplyFormat.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

namespace upssim {

namespace {

using Action = std::function<std::string(Simulation&)>;

// Thrown by every checking helper below; `text` becomes the reason reported for the rejected line.
struct ParseError {
    std::string text;
};

// Blank-separated words; leading, trailing and repeated blanks or tabs yield no empty words.
std::vector<std::string> splitWords(const std::string& line)
{
    std::istringstream stream(line);
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

// The text after the first `count` words and the one blank that follows
// them, kept as it stands (blanks included).
std::string textAfterWords(const std::string& line, size_t count)
{
    // Each pass skips the blanks before a word and then the word itself, leaving `pos` on the
    // blank after it. For "set model  Big UPS" with count 2, `pos` ends on the first blank after
    // "model" and the result is " Big UPS", so the second blank is kept. If the line ends right
    // after the counted words, `find_first_of` gives npos and the result is empty.
    size_t pos = 0;
    for (size_t i = 0; i < count; ++i) {
        pos = line.find_first_not_of(" \t", pos);
        pos = line.find_first_of(" \t", pos);
        if (pos == std::string::npos)
            return {};
    }
    return line.substr(pos + 1);
}

// A whole word must parse: an empty text, trailing characters such as "12V", or an infinite or NaN
// value are rejected.
double number(const std::string& text)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(value))
        throw ParseError{"not a number: " + text};
    return value;
}

// Zero is allowed; only values below it are rejected.
double nonNegative(const std::string& text)
{
    const double value = number(text);
    if (value < 0)
        throw ParseError{"must not be negative: " + text};
    return value;
}

// Exact, case-sensitive match only: "On" or "1" is an error.
bool onOff(const std::string& text)
{
    if (text == "on")
        return true;
    if (text == "off")
        return false;
    throw ParseError{"expected on or off, got: " + text};
}

// "\r", "\n", "\t", "\\" and "\xHH" in the text of "send".
std::string unescape(const std::string& text)
{
    std::string result;
    // Plain characters are copied; a backslash consumes the next character, and for \x also the
    // two after it.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            result += text[i];
            continue;
        }
        // A backslash as the last character has nothing to escape, so the whole text is rejected.
        if (++i == text.size())
            throw ParseError{"lone backslash at the end"};
        switch (text[i]) {
        case 'r': result += '\r'; break;
        case 'n': result += '\n'; break;
        case 't': result += '\t'; break;
        case '\\': result += '\\'; break;
        case 'x': {
            // `substr` gives fewer than two characters at the end of the text, and the size check
            // catches that. The `*end` check rejects a non-hex character, so "\x4g" fails while
            // "\x41" adds one byte of value 0x41.
            const std::string hex = text.substr(i + 1, 2);
            char* end = nullptr;
            const long value = std::strtol(hex.c_str(), &end, 16);
            if (hex.size() != 2 || *end != '\0')
                throw ParseError{"\\x needs two hex digits"};
            result += static_cast<char>(value);
            i += 2;
            break;
        }
        default:
            throw ParseError{std::string("unknown escape \\") + text[i]};
        }
    }
    return result;
}

// Wraps a state change so that every such command answers "ok" once the change is done.
Action ok(std::function<void(Simulation&)> change)
{
    return [change = std::move(change)](Simulation& simulation) {
        change(simulation);
        return std::string("ok");
    };
}

// Sets the `LinkFaults` flag named by the member pointer to `on`, so one helper serves every
// on/off fault switch.
Action faultSwitch(bool LinkFaults::*flag, bool on)
{
    return ok([flag, on](Simulation& s) { s.faults.*flag = on; });
}

// Text fields are looked up before the word count is checked, because their value is the rest of
// the line and may hold blanks. "set model" with nothing after it sets an empty model.
Action setCommand(const std::vector<std::string>& words, const std::string& line)
{
    static const std::map<std::string, double UpsState::*> numbers = {
        {"input", &UpsState::inputVolt},         {"fault", &UpsState::inputFaultVolt},
        {"output", &UpsState::outputVolt},       {"load", &UpsState::loadPercent},
        {"freq", &UpsState::frequency},          {"battery", &UpsState::batteryVolt},
        {"temp", &UpsState::temperature},        {"ratingvolt", &UpsState::ratingVolt},
        {"ratingcurrent", &UpsState::ratingCurrent}, {"ratingbattery", &UpsState::ratingBattery},
        {"ratingfreq", &UpsState::ratingFreq},
    };
    static const std::map<std::string, std::string UpsState::*> texts = {
        {"company", &UpsState::company}, {"model", &UpsState::model}, {"version", &UpsState::version},
    };
    if (words.size() < 2)
        throw ParseError{"set needs a field"};
    const std::string& field = words[1];
    if (auto text = texts.find(field); text != texts.end()) {
        const std::string value = textAfterWords(line, 2);
        return ok([member = text->second, value](Simulation& s) { s.ups.state().*member = value; });
    }
    // Numeric fields, "bits" and the single bits all need exactly one value word.
    if (words.size() != 3)
        throw ParseError{"set " + field + " needs one value"};
    const std::string& value = words[2];
    if (auto member = numbers.find(field); member != numbers.end()) {
        const double v = nonNegative(value);
        return ok([member = member->second, v](Simulation& s) { s.ups.state().*member = v; });
    }
    // The first character is b7, so "10000001" sets `bits[7]` and `bits[0]` and clears the other
    // six.
    if (field == "bits") {
        if (value.size() != 8 || value.find_first_not_of("01") != std::string::npos)
            throw ParseError{"bits needs eight characters 0 or 1, b7 first"};
        return ok([value](Simulation& s) {
            for (size_t i = 0; i < 8; ++i)
                s.ups.state().bits[7 - i] = value[i] == '1';
        });
    }
    // Only "b0" to "b7" reach here; the digit becomes the index into `bits`, for example "b6"
    // gives index 6.
    if (field.size() == 2 && field[0] == 'b' && field[1] >= '0' && field[1] <= '7') {
        if (value != "0" && value != "1")
            throw ParseError{"a status bit is 0 or 1"};
        const size_t index = static_cast<size_t>(field[1] - '0');
        return ok([index, on = value == "1"](Simulation& s) { s.ups.state().bits[index] = on; });
    }
    throw ParseError{"unknown field: " + field};
}

// "split on" takes zero to two values and "split off" none; any word other than on or off is
// already rejected by `onOff`.
Action splitCommand(const std::vector<std::string>& words)
{
    if (words.size() < 2 || words.size() > 4)
        throw ParseError{"split on [pause-ms [first-length]] | split off"};
    if (!onOff(words[1])) {
        if (words.size() != 2)
            throw ParseError{"split off takes no more values"};
        return faultSwitch(&LinkFaults::split, false);
    }
    // Defaults come from a default-built `LinkFaults` (700 ms pause, `splitAt` -1 for half the
    // reply). The cast drops any fraction, so "12.9" gives 12.
    const int pause = words.size() > 2 ? static_cast<int>(nonNegative(words[2])) : LinkFaults{}.splitPauseMs;
    const int at = words.size() > 3 ? static_cast<int>(nonNegative(words[3])) : -1;
    return ok([pause, at](Simulation& s) {
        s.faults.split = true;
        s.faults.splitPauseMs = pause;
        s.faults.splitAt = at;
    });
}

// "once half|noise|short|garbage|field|split [pause-ms]": damages the next
// status reply alone.
Action onceCommand(const std::vector<std::string>& words)
{
    // Keys are the words the operator types after "once".
    static const std::map<std::string, OneShotFault> faults = {
        {"half", OneShotFault::Half},   {"noise", OneShotFault::Noise},     {"short", OneShotFault::Short},
        {"garbage", OneShotFault::Garbage}, {"field", OneShotFault::Field}, {"split", OneShotFault::Split},
    };
    const auto fault = words.size() >= 2 ? faults.find(words[1]) : faults.end();
    // A missing or unknown fault name is rejected. Only "split" may take a third word (the pause);
    // every other fault allows exactly two words.
    if (fault == faults.end() || words.size() > (fault->second == OneShotFault::Split ? 3u : 2u))
        throw ParseError{"once half|noise|short|garbage|field | once split [pause-ms]"};
    // Only "once split" can give a pause. Every other one-shot fault resets `oncePauseMs` to the
    // default of 1600.
    const int pause = words.size() == 3 ? static_cast<int>(nonNegative(words[2])) : LinkFaults{}.oncePauseMs;
    return ok([fault = fault->second, pause](Simulation& s) {
        s.faults.once = fault;
        s.faults.oncePauseMs = pause;
    });
}

// "after <command> silent|garbage": that fault once the UPS has carried
// out the command.
Action afterCommand(const std::vector<std::string>& words)
{
    // Maps the fault word to the `LinkFaults` flag that is switched on once the named command has
    // been carried out.
    static const std::map<std::string, bool LinkFaults::*> faults = {
        {"silent", &LinkFaults::silent}, {"garbage", &LinkFaults::garbage}};
    // Exactly three words are required; otherwise the lookup is skipped and the line is rejected.
    const auto fault = words.size() == 3 ? faults.find(words[2]) : faults.end();
    if (fault == faults.end())
        throw ParseError{"after <command> silent|garbage"};
    // The command word is kept as typed, to be compared later with a command received from the
    // monitor.
    return ok([command = words[1], flag = fault->second](Simulation& s) {
        s.faults.afterCommand = command;
        s.faults.afterFault = flag;
    });
}

// "any" stores 0, which means every terminal speed is served.
Action baudCommand(const std::string& value)
{
    static const int speeds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    if (value == "any")
        return ok([](Simulation& s) { s.faults.baud = 0; });
    const double wanted = number(value);
    for (int speed : speeds) {
        // The value is compared as a number, so "9600.0" also selects 9600. A value not in the
        // list, such as 300, falls through to the error.
        if (speed == wanted)
            return ok([speed](Simulation& s) { s.faults.baud = speed; });
    }
    throw ParseError{"unsupported speed: " + value};
}

// `count` includes the verb, so `expectWords(words, 2)` means one value. The caller has already
// rejected an empty line, so `words[0]` exists.
void expectWords(const std::vector<std::string>& words, size_t count)
{
    if (words.size() != count)
        throw ParseError{words[0] + " takes " + std::to_string(count - 1) + " value(s)"};
}

// Commands of the form "<verb> <value>".
const std::map<std::string, std::function<Action(const std::string&)>>& oneValueCommands()
{
    // Built once on first use. Each entry checks its one value and throws `ParseError` or returns
    // the action; the caller has already checked that there is exactly one value.
    static const std::map<std::string, std::function<Action(const std::string&)>> commands = {
        {"mains", [](const std::string& value) {
             if (value == "fail")
                 return ok([](Simulation& s) { s.ups.failMains(); });
             if (value == "ok")
                 return ok([](Simulation& s) { s.ups.restoreMains(); });
             throw ParseError{"mains fail | mains ok"};
         }},
        {"battery", [](const std::string& value) {
             if (value == "low")
                 return ok([](Simulation& s) { s.ups.setBatteryLow(); });
             if (value == "ok")
                 return ok([](Simulation& s) { s.ups.setBatteryOk(); });
             throw ParseError{"battery low | battery ok"};
         }},
        {"type", [](const std::string& value) {
             if (value != "online" && value != "standby")
                 throw ParseError{"type online | type standby"};
             return ok([standby = value == "standby"](Simulation& s) { s.ups.setStandbyType(standby); });
         }},
        {"overload", [](const std::string& value) {
             return ok([on = onOff(value)](Simulation& s) { s.ups.setOverload(on); });
         }},
        {"shutdownbit", [](const std::string& value) {
             return ok([on = onOff(value)](Simulation& s) { s.ups.setReportsShutdownBit(on); });
         }},
        {"drain", [](const std::string& value) {
             return ok([minutes = nonNegative(value)](Simulation& s) { s.ups.setDrainMinutes(minutes); });
         }},
        {"delay", [](const std::string& value) {
             return ok([ms = static_cast<int>(nonNegative(value))](Simulation& s) { s.faults.delayMs = ms; });
         }},
        {"speed", [](const std::string& value) {
             const double factor = number(value);
             if (factor <= 0)
                 throw ParseError{"speed must be above 0"};
             return ok([factor](Simulation& s) { s.speed = factor; });
         }},
        {"baud", baudCommand},
        {"silent", [](const std::string& value) { return faultSwitch(&LinkFaults::silent, onOff(value)); }},
        {"garbage", [](const std::string& value) { return faultSwitch(&LinkFaults::garbage, onOff(value)); }},
        {"echo", [](const std::string& value) { return faultSwitch(&LinkFaults::echo, onOff(value)); }},
        {"norating", [](const std::string& value) { return faultSwitch(&LinkFaults::noRating, onOff(value)); }},
        {"noinfo", [](const std::string& value) { return faultSwitch(&LinkFaults::noInfo, onOff(value)); }},
    };
    return commands;
}

// Verbs with their own syntax are tested first; anything else must be a one-value command from the
// table.
Action parseAction(const std::string& line)
{
    const std::vector<std::string> words = splitWords(line);
    if (words.empty())
        throw ParseError{"empty command"};
    const std::string& verb = words[0];
    if (verb == "set")
        return setCommand(words, line);
    if (verb == "send") {
        // Everything after "send" and one blank is unescaped, so further blanks are sent as they
        // are.
        const std::string bytes = unescape(textAfterWords(line, 1));
        return ok([bytes](Simulation& s) { s.rawSends.push_back({0, bytes}); });
    }
    if (verb == "split")
        return splitCommand(words);
    if (verb == "once")
        return onceCommand(words);
    if (verb == "after")
        return afterCommand(words);
    if (verb == "state") {
        expectWords(words, 1);
        // Built directly instead of through `ok`, because the answer is the status line.
        // `pop_back` drops its final character (the CR, per the syntax text) so the answer stays
        // one line.
        return [](Simulation& s) {
            std::string reply = statusReply(s.ups.state());
            reply.pop_back();
            return "state " + reply;
        };
    }
    if (verb == "cancel") {
        expectWords(words, 1);
        return ok([](Simulation& s) { s.ups.cancelShutdown(); });
    }
    if (verb == "drop") {
        expectWords(words, 2);
        return ok([command = words[1]](Simulation& s) { s.faults.dropCommand = command; });
    }
    if (verb == "quit") {
        expectWords(words, 1);
        return ok([](Simulation& s) { s.quitRequested = true; });
    }
    if (verb == "selftest") {
        if (words.size() > 2)
            throw ParseError{"selftest [seconds]"};
        // Without a value the test lasts 10 seconds; "selftest 0" is accepted.
        const double seconds = words.size() == 2 ? nonNegative(words[1]) : 10;
        return ok([seconds](Simulation& s) { s.ups.startTest(seconds); });
    }

    // An unknown verb is reported before the word count is checked.
    const auto oneValue = oneValueCommands().find(verb);
    if (oneValue == oneValueCommands().end())
        throw ParseError{"unknown command: " + verb};
    expectWords(words, 2);
    return oneValue->second(words[1]);
}

} // namespace

std::optional<ControlCommand> ControlCommand::parse(const std::string& line, std::string* error)
{
    // Only `ParseError` is caught; any other exception passes to the caller. `error` may be null,
    // and then the reason is dropped.
    try {
        return ControlCommand(parseAction(line));
    } catch (const ParseError& e) {
        if (error)
            *error = e.text;
        return std::nullopt;
    }
}

// Appended by `Options::usage` to the --help text.
const char* ControlCommand::syntax()
{
    return R"(Control commands (one a line, on standard input or the --control FIFO; each
is answered on standard output with "ok", "state ..." or "error: <reason>"):
  set input|fault|output|load|freq|battery|temp <number>
  set ratingvolt|ratingcurrent|ratingbattery|ratingfreq <number>
  set company|model|version <text>      (the rest of the line, blanks kept)
  set bits <b7..b0>                     e.g. set bits 10000001
  set b0..b7 0|1                        b7 utility fail, b6 battery low, b5 bypass,
                                        b4 UPS fail, b3 standby type, b2 test,
                                        b1 shutdown active, b0 beeper on
  mains fail | mains ok                 fail: b7 on, fault = input, input 0,
                                        battery drains; ok: input back, b7 and b6 off
  battery low | battery ok              low: b6 on, battery at its low voltage;
                                        ok: b6 off, battery full
  overload on|off                       load 110 % / the load before
  selftest [seconds]                    b2 on for that long (default 10)
  cancel                                the UPS's own button: the shutdown it holds is
                                        cancelled as by C (nothing is logged as received)
  type online|standby                   b3 and a full battery of that type
  drain <minutes>                       full-to-low time on battery (default 10, 0 = none)
  shutdownbit on|off                    off: Q1 never reports b1, as many UPSs do
                                        (its shutdowns work the same; "state" shows b1)
  silent on|off                         log commands but neither act nor answer
  garbage on|off                        answer junk of the reply's length (CR kept)
  after <command> silent|garbage        that fault once the next <command> received
                                        was carried out (e.g. after S01R0001 garbage)
  drop <command>                        the next <command> is lost on its way: logged as
                                        received, neither carried out nor answered
  split on [pause-ms [first-length]]    reply in two writes (default 700 ms, half)
  split off
  once half|noise|short|garbage|field   damage the next status reply alone: its first
                                        half without CR, junk in front of it, two
                                        characters short, junk of its length, a letter
                                        in its output voltage (2x0.0)
  once split [pause-ms]                 the next status reply in two writes
                                        (default 1600 ms)
  echo on|off                           send the command and CR back before the reply
  norating on|off                       do not answer F
  noinfo on|off                         do not answer I
  delay <ms>                            wait before every reply (default 0)
  baud <n>|any                          answer only while the terminal is set to n baud
  speed <factor>                        simulated time runs <factor> times as fast
  send <text>                           write text to the terminal; \r \n \t \\ \xHH
  state                                 print "state " and the status reply without CR
                                        (b1 as the UPS holds it)
  quit                                  end upssim
)";
}

} // namespace upssim
