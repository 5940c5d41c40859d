#pragma once
// The Q1 UPS protocol: the commands the program may send, the layouts of the
// three replies as data (field, position, length, conversion), the acceptance
// of a serial reply line, and the parsers that fill DataCenter::UPSReadings.

#include "core/DataCenterReadings.h"

#include <QString>
#include <span>

namespace DataCenter {

// One numeric field of a reply: 1-based position and length in the line,
// and the record field it is read into (a single, or a 16-bit integer that
// takes the value rounded half to even).
struct ReplyField {
    int position;
    int length;
    float UPSReadingsRecord::*single;
    qint16 UPSReadingsRecord::*integer;
};

// One status bit: its 1-based position in the status reply and its flag.
struct StatusBitField {
    int position;
    qint16 UPSReadingsRecord::*flag;
};

// A text field of the fixed-layout information reply.
struct TextField {
    int position;
    int length;
    QString UPSReadingsRecord::*text;
};

namespace UpsProtocol {

constexpr int StatusReplyLength = 47;   // "(" ... CR
constexpr int RatingReplyLength = 22;   // "#" ... CR
constexpr int InfoReplyLength = 39;     // "#" ... CR, fixed layout
constexpr QChar CR = QChar(13);

std::span<const ReplyField> statusFields();
std::span<const StatusBitField> statusBits();
std::span<const ReplyField> ratingFields();
std::span<const TextField> infoFields();

enum class ReplyKind { None, Status, Rating, Info };

// The kind of a serial reply line (ending with its CR) by its content alone,
// whatever was asked: 47 characters beginning "(" is a status reply, a
// 22-character line beginning "#" a rating reply, any other "#" line an
// information reply.
ReplyKind classifySerialReply(const QString &line);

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
