/*
 * Builds the three Q1 replies by formatting UpsState fields through small tables of member
 * pointers with fixed widths, so every reply keeps its length whatever the values hold.
 * statusReply, ratingReply and infoReply each list their fields and widths and hand them to
 * joinNumbers or paddedText, which separate the fields with single spaces. garbageLike makes the
 * junk that Responder puts in place of a reply.
 */
#include "ReplyFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace upssim {

namespace {

struct NumberField {
    double UpsState::*value;
    int width;
    int decimals;
};

struct TextField {
    std::string UpsState::*value;
    int width;
};

// Zero-padded fixed-point text of exactly `width` characters.
std::string fixedNumber(double value, int width, int decimals)
{
    // The largest value the width can show. Width 5 with 1 decimal gives 10^3 - 0.1 = 999.9, width
    // 3 with none gives 999, and width 4 with 2 decimals gives 9.99. Clamping to it keeps snprintf
    // from widening the text.
    const double largest = std::pow(10.0, width - (decimals > 0 ? decimals + 1 : 0)) - std::pow(10.0, -decimals);
    // NaN, infinities and negatives print as zeros, e.g. "000.0".
    if (!std::isfinite(value) || value < 0)
        value = 0;
    value = std::min(value, largest);
    char text[32];
    std::snprintf(text, sizeof text, "%0*.*f", width, decimals, value);
    return text;
}

std::string paddedText(const std::string& text, int width)
{
    // Longer text is cut to the width, and shorter text is padded with spaces on the right.
    std::string result = text.substr(0, static_cast<size_t>(width));
    result.resize(static_cast<size_t>(width), ' ');
    return result;
}

std::string joinNumbers(const UpsState& state, std::initializer_list<NumberField> fields)
{
    std::string result;
    for (const NumberField& field : fields) {
        if (!result.empty())
            result += ' ';
        result += fixedNumber(state.*field.value, field.width, field.decimals);
    }
    return result;
}

} // namespace

std::string statusReply(const UpsState& state)
{
    // Below 10 V the battery prints with two decimals (2.27 as "2.27"), and from 10 V on with one
    // (27.2 as "27.2"); both take four characters.
    const bool cellVoltage = state.batteryVolt < 10.0;
    std::string reply = "(" + joinNumbers(state, {
        {&UpsState::inputVolt, 5, 1},
        {&UpsState::inputFaultVolt, 5, 1},
        {&UpsState::outputVolt, 5, 1},
        {&UpsState::loadPercent, 3, 0},
        {&UpsState::frequency, 4, 1},
        {&UpsState::batteryVolt, 4, cellVoltage ? 2 : 1},
        {&UpsState::temperature, 4, 1},
    });
    reply += ' ';
    // Bit 7 comes first, so the default state, with only the beeper bit set, prints "00000001".
    for (int bit = 7; bit >= 0; --bit)
        reply += state.bits[static_cast<size_t>(bit)] ? '1' : '0';
    return reply + '\r';
}

std::string ratingReply(const UpsState& state)
{
    return "#" + joinNumbers(state, {
        {&UpsState::ratingVolt, 5, 1},
        {&UpsState::ratingCurrent, 3, 0},
        {&UpsState::ratingBattery, 5, 2},
        {&UpsState::ratingFreq, 4, 1},
    }) + '\r';
}

std::string infoReply(const UpsState& state)
{
    std::string reply = "#";
    for (const TextField& field : {TextField{&UpsState::company, 15}, TextField{&UpsState::model, 10},
                                   TextField{&UpsState::version, 10}}) {
        if (reply.size() > 1)
            reply += ' ';
        reply += paddedText(state.*field.value, field.width);
    }
    return reply + '\r';
}

std::string garbageLike(const std::string& reply, unsigned seed)
{
    static const char junk[] = "%&*+-/<=>?@[]^_{|}~abcdefxyzXYZ0123456789!$";
    std::string result(reply.size(), ' ');
    // A fixed linear congruential sequence: the same seed always gives the same junk. The junk set
    // holds neither "(" nor "#".
    unsigned value = seed * 2654435761u + 12345u;
    for (char& c : result) {
        value = value * 1103515245u + 12345u;
        c = junk[(value >> 16) % (sizeof junk - 1)];
    }
    if (!reply.empty() && reply.back() == '\r')
        result.back() = '\r';
    return result;
}

} // namespace upssim
