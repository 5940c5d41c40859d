#pragma once
// The Q1 UPS protocol: the commands the program may send, the layouts of the
// three replies as data (field, position, length, conversion), the acceptance
// of a serial reply line, and the parsers that fill DataCenter::UPSReadings.

#include "core/DataCenterReadings.h"

#include <QString>

namespace DataCenter {

namespace UpsProtocol {

constexpr int StatusReplyLength = 47;   // "(" ... CR
constexpr int RatingReplyLength = 22;   // "#" ... CR
constexpr QChar CR = QChar(13);

enum class ReplyKind { None, Status, Rating, Info };

// The kind of a serial reply line (ending with its CR) by its content alone,
// whatever was asked: 47 characters beginning "(" is a status reply, a
// 22-character line beginning "#" a rating reply, any other "#" line an
// information reply.
ReplyKind classifySerialReply(const QString &line);

// A line of no kind whose end is a whole status reply behind something else
// (the unfinished part of an earlier reply, noise): that status reply. Any
// other line as it stands. One damaged reply then never takes the good reply
// after it along.
QString statusReplyBehindFragment(const QString &line);

// Hands a serial reply line to its parser; a line of no kind is dropped.
void dispatchSerialReply(const QString &line);

// True when text is one command of the protocol: Q1, F, I, T, TL, T with one
// or two digits, CT, Q, C, S with two digits, S nn R nnnn. Nothing else may
// reach the UPS (a CR inside a text would make two commands of it).
bool isCommand(const QString &text);

} // namespace UpsProtocol

void SetStatusData(const QString &line);
void SetRatingData(const QString &line);
void SetInfoData(const QString &line);

// The text without its trailing blanks (code 32 only).
QString RTrimSpace(const QString &text);

} // namespace DataCenter
