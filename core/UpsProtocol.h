#pragma once
// The Q1 UPS protocol: the commands the program may send, the layouts of the
// three replies as data (field, position, form, conversion), the acceptance
// of a serial reply line, and the parsers that fill DataCenter::UPSReadings.
// Only a whole reply is read: one damaged on its way (a field not written
// in its form, a status bit other than 0 or 1, a blank between fields
// missing, a CR or NUL inside) changes nothing.

#include "core/DataCenterReadings.h"

#include <QString>

namespace DataCenter {

namespace UpsProtocol {

constexpr int StatusReplyLength = 47;   // "(" ... CR
constexpr int RatingReplyLength = 22;   // "#" ... CR
constexpr QChar CR = QChar(13);

enum class ReplyKind { None, Status, Rating, Info, Damaged };

// The kind of a serial reply line (ending with its CR) by its content alone,
// whatever was asked: 47 characters beginning "(" is a status reply, a
// 22-character line beginning "#" a rating reply, any other "#" line an
// information reply. A line of one of these kinds that is not whole is
// Damaged: no parser takes it.
ReplyKind classifySerialReply(const QString &line);

// The reply a USB report carries: its characters up to and including the
// first CR (the zero bytes after it only fill the report); the whole
// report when it holds no CR.
QString replyInReport(const QString &report);

// True when line is a whole status reply, as SetStatusData takes it.
bool isWholeStatusReply(const QString &line);

// A line of no kind whose end is a whole status reply behind something else
// (the unfinished part of an earlier reply, noise): that status reply. Any
// other line as it stands. One damaged reply then never takes the good reply
// after it along.
QString statusReplyBehindFragment(const QString &line);

// Hands a serial reply line to its parser; a line of no kind, or a
// damaged one, is dropped.
void dispatchSerialReply(const QString &line);

// True when text is one command of the protocol: Q1, F, I, T, TL, T with one
// or two digits, CT, Q, C, S with two digits, S nn R nnnn. Nothing else may
// reach the UPS (a CR inside a text would make two commands of it).
bool isCommand(const QString &text);

} // namespace UpsProtocol

// The parsers: each reads a whole reply (ending with its CR) into
// UPSReadings and returns true; a damaged reply changes nothing and gives
// false. A numeric field is whole when it is written in its form, digits
// and the point where the form has them ("230.0" for MMM.M; the battery
// voltage as S.SS or SS.S; the temperature may begin with a minus), or is
// the form's dashes ("---.-"), which a UPS sends for a value it does not
// measure and which reads 0.
bool SetStatusData(const QString &line);
bool SetRatingData(const QString &line);
// The information reply: "#", its texts and its CR, with no other CR and
// no NUL in it.
bool SetInfoData(const QString &line);

// The text without its trailing blanks (code 32 only).
QString RTrimSpace(const QString &text);

} // namespace DataCenter
